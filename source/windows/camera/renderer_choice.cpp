#include "camera/renderer_choice.h"

#include <cstdint>
#include <cstring>

#include "camera/renderer_choice_internal.h"
#include "core/error_manager.h"
#include "documents/document.h"
#include "render/render_settings.h"
#include "renderer_opengl/renderer_opengl.h"

namespace {

int32_t preferences_document() { return dc_document_find_f(DC_FIND_FROM_START, DC_KIND_PREFERENCES); }

// The document's own 'RSTn' record, made when missing; null when it cannot be had.
RST_RENDER_NAME_HNDL name_record(int32_t document) {
    return rst_render_name_get_or_add_f(rst_render_settings_dir_get_or_add_f(document, RST_ID_SCREEN));
}

bool own_name_get(int32_t document, char* buffer) {
    RST_RENDER_NAME_HNDL record = name_record(document);
    if (!record || (*record)->name[0] == 0) return false;
    std::memcpy(buffer, (*record)->name, sizeof (*record)->name - 1);
    buffer[sizeof (*record)->name - 1] = 0;
    return true;
}

bool own_name_set(int32_t document, const char* name) {
    RST_RENDER_NAME_HNDL record = name_record(document);
    if (!record) return false;
    rst_render_name_set(record, name);
    return true;
}

} // namespace

// Renderer components are not loaded on this system: every request is served by the built-in
// renderer.
llri_low_level_renderer_intf* ric_renderer_built_in_f(const char*) { return rgl_renderer_opengl_create_f(); }

void ric_release_chosen_renderer(llri_low_level_renderer_intf* renderer) {
    if (renderer) renderer->reference_release_f();
}

llri_low_level_renderer_intf* ric_get_renderer_by_name_f(const char* name) { return ric_renderer_built_in_f(name); }

llri_low_level_renderer_intf* ric_get_chosen_renderer_f(int32_t document) {
    char name[256] = "";
    ric_current_renderer_name_get_f(document, name);
    return ric_renderer_built_in_f(name);
}

llri_low_level_renderer_intf* ric_default_renderer_get_f(int32_t document) {
    llri_low_level_renderer_intf* renderer = ric_renderer_built_in_f(nullptr);
    char name[256];
    if (renderer && renderer->name_get(name)) ric_current_renderer_name_set_f(document, name);
    return renderer;
}

bool ric_current_renderer_name_get_f(int32_t document, char* buffer) {
    const int32_t preferences = preferences_document();
    if (document == RIC_PREFERENCES_DOCUMENT) document = preferences;
    if (document == DC_NO_DOCUMENT) return false;
    if (own_name_get(document, buffer)) return true;
    return preferences != DC_NO_DOCUMENT && preferences != document && own_name_get(preferences, buffer);
}

bool ric_current_renderer_name_set_f(int32_t document, const char* name) {
    const int32_t preferences = preferences_document();
    if (preferences != DC_NO_DOCUMENT && preferences != document) own_name_set(preferences, name);
    return document != RIC_PREFERENCES_DOCUMENT && own_name_set(document, name);
}

bool ric_save_render_settings_f(int32_t document, llri_low_level_renderer_intf* renderer) {
    rst_render_settings_hndl_type settings = rst_render_settings_dir_get_or_add_f(document, RST_ID_SCREEN);
    if (!settings || !renderer) return false;
    const uint32_t size = renderer->get_configuration_data_size_f();
    if (size == 0) return true;
    if (size > INT32_MAX) { // more than any record holds
        em_error_report(HM_MEM_FULL_ERR, EM_MANAGER_PLATFORM);
        return false;
    }
    const int32_t id = renderer->id_get_f();
    DT_DATA_HNDL record = dt_data_element_hndl_find_f(settings, RST_DATA_KIND_CONFIGURATION, id);
    if (!record)
        record = dt_data_element_add_without_template_f(settings, -1, RST_DATA_KIND_CONFIGURATION,
                                                        sizeof(DT_DATA_SMALL_HEADER_TYPE), 1, DT_ELEMENT_KIND_GENERIC);
    // Not stored is a failure, whatever the renderer gives.
    if (!record) return false;
    dt_data_id_set(record, id);
    if (dt_data_element_count_set_e(record, static_cast<int32_t>(size)) || em_error_occurred_f()) return false;
    dt_data_lock(record);
    const bool given = renderer->get_configuration_data_f(dt_data_element_index_ptr_get_f(record, 0), size);
    dt_data_unlock(record);
    return given;
}

int32_t ric_default_renderer_index_pick_f(llri_low_level_renderer_intf* const* renderers, int32_t count, bool* asked) {
    *asked = false;
    for (int32_t i = 0; i < count; ++i) {
        int16_t value = 0;
        if (renderers[i] && renderers[i]->parameter_get_f(LLR_PARAMETER_DEFAULT, &value) && value == 1) {
            *asked = true;
            return i;
        }
    }
    for (int32_t i = 0; i < count; ++i)
        if (renderers[i]) return i;
    return -1;
}

/*
 * Finds, creates and hands back the renderer for a document, and keeps the choice by name in the
 * document's settings and in the preferences document. Lookups go from a stored name to a
 * component agent and from there to its renderer interface, with the built-in OpenGL renderer used
 * when there is no manager or no matching component. An agent's reference is dropped once its
 * renderer has been obtained, while the renderer stays with the caller until
 * ric_release_chosen_renderer. The index of a component that asked to be the default is shared by
 * later calls.
 */
#include "camera/renderer_choice.h"

#include <cstdint>
#include <cstring>

#include "component_manager/component_manager.h"
#include "core/error_manager.h"
#include "documents/document.h"
#include "render/render_settings.h"
#include "renderer_opengl/renderer_opengl.h"

namespace {

int32_t preferences_document() { return dc_document_find_f(DC_FIND_FROM_START, DC_KIND_PREFERENCES); }

// The document's own 'RSTn' record, made when missing (for a choice stored); null when it cannot
// be had.
RST_RENDER_NAME_HNDL name_record(int32_t document) {
    return rst_render_name_get_or_add_f(rst_render_settings_dir_get_or_add_f(document, RST_ID_SCREEN));
}

// Read without adding: asking which renderer a document names (a menu's check mark, a view
// being made) leaves the document as it was.
bool own_name_get(int32_t document, char* buffer) {
    RST_RENDER_NAME_HNDL record = rst_render_name_get_f(rst_render_settings_dir_find_f(document, RST_ID_SCREEN));
    // An empty name counts as no choice, so the caller can go on to the preferences document.
    if (!record || (*record)->name[0] == 0) return false;
    // The whole field is copied and its last byte overwritten with zero, so the result is
    // terminated even if the record is not; the buffer must be as large as the field.
    std::memcpy(buffer, (*record)->name, sizeof(*record)->name - 1);
    buffer[sizeof(*record)->name - 1] = 0;
    return true;
}

// The component index found to be the default renderer; -1 until one is.
int32_t ric_default_index = -1;

bool own_name_set(int32_t document, const char* name) {
    RST_RENDER_NAME_HNDL record = name_record(document);
    if (!record) return false;
    rst_render_name_set(record, name);
    return true;
}

} // namespace

llri_low_level_renderer_intf* ric_renderer_built_in_f(const char*) { return rgl_renderer_opengl_create_f(); }

llri_low_level_renderer_intf* ric_renderer_interface_get_f(cca_component_agent_class* agent) {
    if (!agent) return nullptr;
    cca_base_intf* interface = nullptr;
    if (!agent->interface_ptr_get_f(INTF_ID_RENDERER, &interface) || !interface) {
        char name[256];
        em_error_report_with_string("Error retrieving renderer component %s", agent->name_get_f(name));
        return nullptr;
    }
    auto* renderer = static_cast<llri_low_level_renderer_intf*>(interface);
    if (renderer->is_error_f()) {
        // The error text is fetched and reported before the interface is released, because the
        // renderer that supplies it may be gone afterwards.
        char text[256] = "";
        em_error_report_with_string("%s", renderer->error_string_get_f(text));
        agent->interface_ptr_release_f(&interface);
        return nullptr;
    }
    return renderer;
}

void ric_release_chosen_renderer(llri_low_level_renderer_intf* renderer) {
    if (!renderer) return;
    // A component's renderer goes back through its agent; the built-in one, which no agent
    // knows, is released itself (and deleted with its last reference).
    cca_component_manager_class* manager = g_component_mgr_ptr;
    cca_component_agent_class* agent = manager ? manager->get_by_id_f(renderer->id_get_f()) : nullptr;
    if (!agent) {
        renderer->reference_release_f();
        return;
    }
    // The lookup's own reference to the agent is dropped here; the renderer itself is then
    // returned through the manager.
    agent->reference_release_f();
    manager->component_release_f(renderer);
}

llri_low_level_renderer_intf* ric_get_renderer_by_name_f(const char* name) {
    if (!g_component_mgr_ptr) return ric_renderer_built_in_f(name);
    cca_component_agent_class* agent = g_component_mgr_ptr->get_by_type_and_name_f(INTF_ID_RENDERER, name);
    if (!agent) return ric_renderer_built_in_f(name);
    llri_low_level_renderer_intf* renderer = ric_renderer_interface_get_f(agent);
    agent->reference_release_f();
    return renderer;
}

llri_low_level_renderer_intf* ric_get_chosen_renderer_f(int32_t document) {
    char name[256] = "";
    // The buffer is filled by the condition itself, so the name is valid for the component lookup
    // below only when the call succeeds.
    if (!g_component_mgr_ptr || !ric_current_renderer_name_get_f(document, name)) return ric_renderer_built_in_f(name);
    cca_component_agent_class* agent = g_component_mgr_ptr->get_by_type_and_name_f(INTF_ID_RENDERER, name);
    if (!agent) return ric_renderer_built_in_f(name);
    llri_low_level_renderer_intf* renderer = ric_renderer_interface_get_f(agent);
    ric_current_renderer_name_set_f(document, agent->name_get_f(name));
    agent->reference_release_f();
    return renderer;
}

llri_low_level_renderer_intf* ric_default_renderer_get_f(int32_t document) {
    char name[256];
    cca_component_manager_class* manager = g_component_mgr_ptr;
    if (!manager) {
        llri_low_level_renderer_intf* renderer = ric_renderer_built_in_f(nullptr);
        if (renderer && renderer->name_get(name)) ric_current_renderer_name_set_f(document, name);
        return renderer;
    }
    if (ric_default_index >= 0) {
        if (cca_component_agent_class* agent = manager->get_by_type_and_index_f(INTF_ID_RENDERER, ric_default_index)) {
            llri_low_level_renderer_intf* renderer = ric_renderer_interface_get_f(agent);
            // The name is copied out while the agent is still held, since it is stored only after
            // the agent's reference has been released.
            agent->name_get_f(name);
            agent->reference_release_f();
            if (renderer) {
                ric_current_renderer_name_set_f(document, name);
                return renderer;
            }
        }
    }
    const int32_t count = manager->num_components_of_type_f(INTF_ID_RENDERER);
    if (count == 0) return ric_renderer_built_in_f(nullptr);
    // Twice over the components: first for one that asks to be the default, then for the first
    // that works at all.
    for (const bool asking : {true, false}) {
        // Reached with an index set only when the remembered component just failed. With index 2
        // remembered, the asking pass is skipped and the second pass tries 0, 1, 2 and so on,
        // taking the first that works.
        if (asking && ric_default_index >= 0) continue;
        for (int32_t i = 0; i < count; ++i) {
            cca_component_agent_class* agent = manager->get_by_type_and_index_f(INTF_ID_RENDERER, i);
            if (!agent) continue;
            llri_low_level_renderer_intf* renderer =
                agent->is_valid_f() ? ric_renderer_interface_get_f(agent) : nullptr;
            // Reset for each component, so an answer from the previous one cannot carry over into
            // the test.
            int16_t value = 0;
            if (renderer && (!asking || (renderer->parameter_get_f(LLR_PARAMETER_DEFAULT, &value) && value == 1))) {
                // Only a component that asked is remembered; one taken merely because it works is
                // searched for again on the next call.
                if (asking) ric_default_index = i;
                ric_current_renderer_name_set_f(document, agent->name_get_f(name));
                agent->reference_release_f();
                return renderer;
            }
            // A renderer that was obtained but not picked goes back through its agent before the
            // agent's reference is dropped.
            if (renderer) {
                cca_base_intf* interface = renderer;
                agent->interface_ptr_release_f(&interface);
            }
            agent->reference_release_f();
        }
    }
    return nullptr;
}

bool ric_current_renderer_name_get_f(int32_t document, char* buffer) {
    const int32_t preferences = preferences_document();
    // The mapping comes first, so a request for the preferences reads that document as its own.
    // The comparison at the end then keeps the same record from being read twice.
    if (document == RIC_PREFERENCES_DOCUMENT) document = preferences;
    if (document == DC_NO_DOCUMENT) return false;
    if (own_name_get(document, buffer)) return true;
    return preferences != DC_NO_DOCUMENT && preferences != document && own_name_get(preferences, buffer);
}

bool ric_current_renderer_name_set_f(int32_t document, const char* name) {
    const int32_t preferences = preferences_document();
    // When the document is itself the preferences document, this step is skipped and the return
    // line does the single write. A failure to store in the preferences does not affect the
    // result.
    if (preferences != DC_NO_DOCUMENT && preferences != document) own_name_set(preferences, name);
    return document != RIC_PREFERENCES_DOCUMENT && own_name_set(document, name);
}

bool ric_save_render_settings_f(int32_t document, llri_low_level_renderer_intf* renderer) {
    return ric_save_render_settings_into_f(rst_render_settings_dir_get_or_add_f(document, RST_ID_SCREEN), renderer);
}

bool ric_save_render_settings_into_f(DT_DATA_HNDL settings, llri_low_level_renderer_intf* renderer) {
    if (!settings || !renderer) return false;
    const uint32_t size = renderer->get_configuration_data_size_f();
    if (size == 0) return true;
    // The element count is a signed 32-bit number, so a size above 2147483647 would turn negative
    // in the cast below.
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
    // Elements are one byte each, so the count equals the byte size. A record found from an
    // earlier save is resized here to fit the new data.
    if (dt_data_element_count_set_e(record, static_cast<int32_t>(size)) || em_error_occurred_f()) return false;
    // The renderer writes through a raw pointer into the record, which is used only between lock
    // and unlock.
    dt_data_lock(record);
    const bool given = renderer->get_configuration_data_f(dt_data_element_index_ptr_get_f(record, 0), size);
    dt_data_unlock(record);
    return given;
}

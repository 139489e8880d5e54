/*
 * Finds, makes and fills the render settings kept in a document's data. A lookup goes from the
 * document to its settings directory by id, then to a child record by kind; the get-or-add
 * functions build whatever is missing through the shared small-record helpers. Plain getters never
 * create anything, so the setters can write only into records that an earlier get-or-add call put
 * there. Callers that need the whole set should go through
 * rst_render_settings_dir_get_with_elements_f first.
 */
#include "render/render_settings.h"

#include <cstring>

#include "core/error_manager.h"
#include "documents/document.h"
#include "render/render_internal.h"

namespace {

// Refuses to look while an error is pending, even if the child exists. Callers therefore see the
// same null for a missing record and for an earlier failure.
DT_DATA_HNDL settings_child_get(rst_render_settings_hndl_type directory, int32_t kind) {
    if (!directory || em_error_occurred_f()) return nullptr;
    return dt_data_field_hndl_get_f(directory, kind);
}

// The child of the kind, else `made` appended (null when making or appending failed).
template <class T, class Make>
zv_handle<T> settings_child_get_or_add(rst_render_settings_hndl_type directory, int32_t kind, Make make) {
    if (!directory) return nullptr;
    // An existing child is returned before the error state is looked at, unlike in
    // settings_child_get. The make function runs only when nothing was found, so a second call
    // does not add a duplicate.
    if (DT_DATA_HNDL found = dt_data_field_hndl_get_f(directory, kind)) return found.as<T>();
    zv_handle<T> made = make();
    // The append disposes the new child when it fails, so made must not be used after that. If the
    // append worked but an error is pending, the answer is still null while the child stays in the
    // directory, where a later call finds it.
    if (!made || !rnd_child_append_f(directory, made.template as<DT_DATA_HEADER_TYPE_STRUCT>()) ||
        em_error_occurred_f())
        return nullptr;
    return made;
}

// The one place that holds the defaults for both screen and export. A null handle is accepted, so
// creators can pass on a failed allocation without testing it.
void settings_attributes_defaults(RST_RENDER_ATTRIBUTES_HNDL attributes) {
    if (!attributes) return;
    RST_RENDER_ATTRIBUTES_TYPE& a = **attributes;
    a.textures = 1;
    a.antialias = 1;
    a.transparency = 1;
    a.backface_removal = 0;
    a.shader = RST_SHADING_PHONG;
    std::memset(a.unused, 0, sizeof a.unused);
}

} // namespace

rst_render_settings_hndl_type rst_render_settings_create_and_insert_f(DT_DATA_HNDL data, int32_t id) {
    if (!data) return nullptr;
    DT_DATA_HNDL directory = dt_data_directory_create_f(RST_DATA_KIND_SETTINGS);
    // A directory that could not be appended has been disposed by the helper, so nothing is left
    // to free here.
    if (!rnd_child_append_f(data, directory) || em_error_occurred_f()) return nullptr;
    dt_data_id_set(directory, id);
    return directory;
}

rst_render_settings_hndl_type rst_render_settings_dir_find_f(int32_t document, int32_t id) {
    DT_DATA_HNDL data = dc_document_data_hndl_get_f(document);
    return data ? dt_data_element_hndl_find_f(data, RST_DATA_KIND_SETTINGS, id) : DT_DATA_HNDL();
}

rst_render_settings_hndl_type rst_render_settings_dir_get_or_add_f(int32_t document, int32_t id) {
    if (DT_DATA_HNDL found = rst_render_settings_dir_find_f(document, id)) return found;
    return rst_render_settings_create_and_insert_f(dc_document_data_hndl_get_f(document), id);
}

rst_render_settings_hndl_type rst_render_settings_dir_get_with_elements_f(int32_t document, int32_t id) {
    rst_render_settings_hndl_type directory = rst_render_settings_dir_get_or_add_f(document, id);
    // The steps run in order and stop at the first failure. Records added before that stay in the
    // directory and are reused by the next call.
    if (!directory || !rst_render_attributes_get_or_add_f(directory, id) || !rst_render_props_get_or_add_f(directory) ||
        !rst_render_name_get_or_add_f(directory))
        return nullptr;
    return directory;
}

bool rst_render_settings_dispose_f(rst_render_settings_hndl_type directory) {
    dt_data_dispose(directory);
    return !em_error_occurred_f();
}

RST_RENDER_ATTRIBUTES_HNDL rst_render_attributes_get_f(rst_render_settings_hndl_type directory) {
    return settings_child_get(directory, RST_DATA_KIND_ATTRIBUTES).as<RST_RENDER_ATTRIBUTES_TYPE>();
}

RST_RENDER_PROPS_HNDL rst_render_props_get_f(rst_render_settings_hndl_type directory) {
    return settings_child_get(directory, RST_DATA_KIND_PROPS).as<RST_RENDER_PROPS_TYPE>();
}

RST_RENDER_NAME_HNDL rst_render_name_get_f(rst_render_settings_hndl_type directory) {
    return settings_child_get(directory, RST_DATA_KIND_NAME).as<RST_RENDER_SETTINGS_NAME_TYPE>();
}

RST_RENDER_ATTRIBUTES_HNDL rst_render_attributes_get_or_add_f(rst_render_settings_hndl_type directory, int32_t id) {
    return settings_child_get_or_add<RST_RENDER_ATTRIBUTES_TYPE>(directory, RST_DATA_KIND_ATTRIBUTES,
                                                                 [id] { return rst_render_attributes_create_f(id); });
}

RST_RENDER_PROPS_HNDL rst_render_props_get_or_add_f(rst_render_settings_hndl_type directory) {
    return settings_child_get_or_add<RST_RENDER_PROPS_TYPE>(directory, RST_DATA_KIND_PROPS,
                                                            rst_render_props_hndl_create_f);
}

RST_RENDER_NAME_HNDL rst_render_name_get_or_add_f(rst_render_settings_hndl_type directory) {
    return settings_child_get_or_add<RST_RENDER_SETTINGS_NAME_TYPE>(directory, RST_DATA_KIND_NAME,
                                                                    rst_render_name_create_f);
}

RST_RENDER_ATTRIBUTES_HNDL rst_render_attributes_create_f(int32_t id) {
    auto attributes = rnd_small_record_create_f(RST_DATA_KIND_ATTRIBUTES, sizeof(RST_RENDER_ATTRIBUTES_TYPE), 0, 0)
                          .as<RST_RENDER_ATTRIBUTES_TYPE>();
    // Only the export id takes the first branch; every other id gets the screen defaults. Both
    // paths currently end in the same values.
    if (id == RST_ID_EXPORT)
        rst_render_attributes_export_initialize(attributes);
    else
        rst_render_attributes_initialize(attributes);
    return attributes;
}

RST_RENDER_PROPS_HNDL rst_render_props_hndl_create_f() {
    auto props =
        rnd_small_record_create_f(RST_DATA_KIND_PROPS, sizeof(RST_RENDER_PROPS_TYPE), 0, 0).as<RST_RENDER_PROPS_TYPE>();
    rst_render_props_initialize(props);
    return props;
}

RST_RENDER_NAME_HNDL rst_render_name_create_f() {
    return rnd_small_record_create_f(RST_DATA_KIND_NAME, sizeof(RST_RENDER_SETTINGS_NAME_TYPE), 0, 0)
        .as<RST_RENDER_SETTINGS_NAME_TYPE>();
}

void rst_render_attributes_initialize(RST_RENDER_ATTRIBUTES_HNDL attributes) {
    settings_attributes_defaults(attributes);
}

void rst_render_attributes_export_initialize(RST_RENDER_ATTRIBUTES_HNDL attributes) {
    settings_attributes_defaults(attributes);
}

void rst_render_props_initialize(RST_RENDER_PROPS_HNDL props) {
    if (!props) return;
    (*props)->stage = 1;
    (*props)->background = 1;
}

void rst_render_name_set(RST_RENDER_NAME_HNDL record, const char* name) {
    if (!record || !name) return;
    char* out = (*record)->name;
    // At most 255 characters are taken, which leaves at least one byte for the terminator. A
    // 3-character name is followed by 253 zero bytes, a 300-character one is cut to 255 and
    // followed by one. Clearing the whole tail also removes what a longer earlier name left
    // behind.
    const size_t n = strnlen(name, sizeof(RST_RENDER_SETTINGS_NAME_TYPE::name) - 1);
    std::memcpy(out, name, n);
    std::memset(out + n, 0, sizeof(RST_RENDER_SETTINGS_NAME_TYPE::name) - n);
}

bool rst_render_attributes_set_f(DT_DATA_HNDL, int32_t document, int32_t id, boolean textures, boolean antialias,
                                 boolean transparency, boolean backface_removal, rst_shading_type shader) {
    // The directory is added when missing, but the attributes record is only looked up. A
    // directory made by this call is still empty, so the answer is then false and no values are
    // stored.
    RST_RENDER_ATTRIBUTES_HNDL a = rst_render_attributes_get_f(rst_render_settings_dir_get_or_add_f(document, id));
    if (!a) return false;
    (*a)->textures = textures;
    (*a)->antialias = antialias;
    (*a)->transparency = transparency;
    (*a)->backface_removal = backface_removal;
    (*a)->shader = shader;
    return true;
}

bool rst_render_props_hndl_set_f(DT_DATA_HNDL, int32_t document, int32_t id, boolean stage, boolean background) {
    // Follows the same rule as the attributes setter: the props record must already exist, and a
    // pending error also makes the lookup answer null.
    RST_RENDER_PROPS_HNDL p = rst_render_props_get_f(rst_render_settings_dir_get_or_add_f(document, id));
    if (!p) return false;
    (*p)->stage = stage;
    (*p)->background = background;
    return true;
}

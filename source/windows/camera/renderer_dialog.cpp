/*
 * Runs a modal dialog that edits render settings beside a live preview. Edits go into the handle
 * from data_modified_get_f, and the preview is given that same handle, so it shows changes before
 * they are accepted. Control changes arrive in childs_message_f, which writes them to the settings
 * and then refreshes the preview. The preview item has to be created before the renderer menu,
 * which refuses to be built without it and may ask it for the current renderer's name.
 */
#include "camera/renderer_dialog.h"

#include <cstring>

#include "camera/renderer_choice.h"
#include "core/command_manager.h"
#include "dance_commands/edit_dialogs.h"
#include "core/error_manager.h"
#include "core/strings.h"
#include "core/strings_by_number.h"
#include "platform/graphics_manager.h"
#include "render/render_settings.h"
#include "view_framework/popup_menus.h"
#include "view_framework/simple_controls.h"
#include "widgets/view_controls.h"

namespace {

constexpr int16_t kDialogFont = 0;
// Bounds the menu rows and the values accepted for storing; a row's number is also the shader
// value it stands for.
constexpr int16_t kShaderCount = 3;

// The flag an options check box edits; null without the records.
boolean* dialog_flag_of(DT_DATA_HNDL settings, int16_t item) {
    RST_RENDER_ATTRIBUTES_HNDL attributes = rst_render_attributes_get_f(settings);
    RST_RENDER_PROPS_HNDL props = rst_render_props_get_f(settings);
    // Both records must exist even though each flag lives in only one of them. The pointer
    // returned leads into the record itself, so writing through it changes the settings directly.
    if (!attributes || !props) return nullptr;
    switch (item) {
    case RRD_ITEM_BACKGROUND: return &(*props)->background;
    case RRD_ITEM_STAGE: return &(*props)->stage;
    case RRD_ITEM_TEXTURES: return &(*attributes)->textures;
    case RRD_ITEM_ANTIALIAS: return &(*attributes)->antialias;
    case RRD_ITEM_TRANSPARENCY: return &(*attributes)->transparency;
    case RRD_ITEM_BACKFACE: return &(*attributes)->backface_removal;
    default: return nullptr;
    }
}

} // namespace

rrd_renderer_dialog_class* rrd_renderer_dialog_class::create_f(DT_DATA_HNDL settings, int32_t document) {
    if (!settings) return nullptr;
    auto* dialog = new rrd_renderer_dialog_class;
    // Set before opening, because creating the preview and the renderer menu reads it.
    dialog->document_ = document;
    if (!dnc_modal_data_dialog_open_f(dialog, RRD_TITLE_COMMAND, RRD_WINDOW_KIND, RRD_TEMPLATE, settings))
        return nullptr;
    return dialog;
}

bool rrd_renderer_dialog_class::do_f(DT_DATA_HNDL settings, int32_t document) {
    rrd_renderer_dialog_class* dialog = create_f(settings, document);
    // False covers both a dialog that could not be opened and a run that did not end in OK.
    return dialog && dialog->modal_run_ok_f();
}

bool rrd_renderer_dialog_class::create_e() {
    // The font is chosen before the base class creates the dialog.
    text_font_set(kDialogFont);
    return dtd_data_dialog_class::create_e();
}

bool rrd_renderer_dialog_class::item_create_f(int16_t n) {
    switch (n) {
    case RRD_ITEM_PREVIEW: return preview_export_f(n);
    case RRD_ITEM_RENDERER: return renderer_menu_create_f(n);
    case RRD_ITEM_SHADER: {
        shader_menu_ = cmb_combo_box_class::combo_box_create_from_template_f(this, n);
        if (!shader_menu_) return false;
        char text[256];
        // Rows are appended in shader order, which lets item_values_set_e select a row directly by
        // the stored shader value.
        for (int16_t row = 0; row < kShaderCount; ++row)
            shader_menu_->row_append_string_f(st_string_get_f(text, RRD_STRING_SHADER_FIRST + row));
        return true;
    }
    case RRD_ITEM_BORDER: return bdv_border_view::border_view_create_from_template_f(this, n) != nullptr;
    default: return dtd_data_dialog_class::item_create_f(n);
    }
}

bool rrd_renderer_dialog_class::preview_export_f(int16_t id) {
    gm_2d_rect_type r{};
    if (!template_item_bounds_get_f(id, &r)) return false;
    preview_ = amv_animation_view_class::create_animation_view_f(this, id, r.top, r.left, r.bottom, r.right, document_);
    if (!preview_) return false;
    // The five view controls use consecutive item numbers starting here, so the template must keep
    // them together and in this order.
    const int16_t c = RRD_ITEM_CONTROLS_FIRST;
    if (!skv_joint_select_view_controls_add_f(preview_, c, int16_t(c + 1), int16_t(c + 2), int16_t(c + 3),
                                              int16_t(c + 4), -1))
        return false;
    DT_DATA_HNDL settings = data_modified_get_f();
    if (!settings) return false;
    // The preview gets the edited settings before its first layout and submit, so it never draws
    // here with the document's own.
    preview_->render_settings_hndl_set(settings);
    em_error_reset(); // a renderer that cannot be had falls back; the dialog goes on
    preview_->origin_changed();
    preview_->resize();
    preview_->submit_f();
    return true;
}

bool rrd_renderer_dialog_class::renderer_menu_create_f(int16_t id) {
    if (!preview_) return false;
    renderer_menu_ = cmb_combo_box_class::combo_box_create_from_template_f(this, id);
    if (!renderer_menu_) return false;
    char current[256] = {};
    // The name to select is looked for in three places: the settings being edited, then the choice
    // stored for the document or the preferences, and last the renderer the preview is actually
    // using.
    RST_RENDER_NAME_HNDL name = rst_render_name_get_f(data_modified_get_f());
    if (name && (*name)->name[0])
        st_str_copy_f(current, (*name)->name, sizeof current);
    else if (!ric_current_renderer_name_get_f(document_, current))
        if (llri_low_level_renderer_intf* renderer = preview_->renderer_get_f())
            renderer->current_renderer_name_get_f(current);
    char text[256];
    const int32_t count = g_component_mgr_ptr ? g_component_mgr_ptr->num_components_of_type_f(INTF_ID_RENDERER) : 0;
    for (int32_t i = 0; i < count; ++i) {
        cca_component_agent_class* agent = g_component_mgr_ptr->get_by_type_and_index_f(INTF_ID_RENDERER, i);
        if (!agent) continue;
        // Components that are invalid or have no name are left out, so a menu row number need not
        // equal the component index.
        if (agent->is_valid_f() && agent->name_get(text) && text[0]) renderer_menu_->row_append_string_f(text);
        agent->reference_release_f();
    }
    // Without renderer components (or a component manager) the built-in renderer is the only one.
    if (count == 0) {
        // Made only to learn its name and handed back at once.
        if (llri_low_level_renderer_intf* built_in = ric_renderer_built_in_f(nullptr)) {
            if (built_in->name_get(text)) renderer_menu_->row_append_string_f(text);
            ric_release_chosen_renderer(built_in);
        }
    }
    // A name missing from the menu, for instance of a component no longer installed, gives a
    // negative row and selects the first one.
    const int32_t row = renderer_menu_->string_find_f(current);
    renderer_menu_->row_selected_set(row < 0 ? 0 : row);
    return true;
}

bool rrd_renderer_dialog_class::item_values_set_e() {
    DT_DATA_HNDL settings = data_modified_get_f();
    RST_RENDER_ATTRIBUTES_HNDL attributes = rst_render_attributes_get_f(settings);
    // The result reports whether an error is pending, so settings that merely lack a record return
    // false here and leave the controls alone.
    if (!attributes || !rst_render_props_get_f(settings)) return em_error_occurred_f();
    // Walks the item numbers from background to backface removal; a number without a flag yields
    // null and is skipped.
    for (int16_t item = RRD_ITEM_BACKGROUND; item <= RRD_ITEM_BACKFACE; ++item)
        if (const boolean* flag = dialog_flag_of(settings, item)) item_value_set_e(item, *flag ? 1 : 0);
    if (shader_menu_) shader_menu_->row_selected_set((*rst_render_attributes_get_f(settings))->shader);
    // Run last to apply the selected renderer to the preview and set the state of the configure
    // button.
    renderer_menu_handle_f();
    return em_error_occurred_f();
}

bool rrd_renderer_dialog_class::item_values_store_f() {
    DT_DATA_HNDL settings = data_modified_get_f();
    if (!rst_render_attributes_get_f(settings) || !rst_render_props_get_f(settings)) return true;
    for (int16_t item = RRD_ITEM_BACKGROUND; item <= RRD_ITEM_BACKFACE; ++item)
        if (boolean* flag = dialog_flag_of(settings, item)) *flag = item_value_get_f(item) ? 1 : 0;
    // Without a menu the value is -1, which fails the range test and leaves the stored shader
    // unchanged; only 0 to 2 are accepted.
    const int32_t shader = shader_menu_ ? shader_menu_->value_get_f() : -1;
    if (shader >= 0 && shader < kShaderCount)
        (*rst_render_attributes_get_f(settings))->shader = static_cast<rst_shading_type>(shader);
    return true;
}

int32_t rrd_renderer_dialog_class::childs_message_f(ve_view_class* sender, int32_t message, intptr_t value) {
    // The base class goes first, and a message it handles causes no settings change or preview
    // refresh here.
    if (dtd_data_dialog_class::childs_message_f(sender, message, value)) return 1;
    DT_DATA_HNDL settings = data_modified_get_f();
    if (!settings || !sender) return 0;
    const int16_t id = int16_t(sender->id_get_f());
    bool done = true;
    switch (id) {
    case RRD_ITEM_RENDERER: done = renderer_menu_handle_f(); break;
    case RRD_ITEM_CONFIGURE: done = renderer_configure_handle_f(); break;
    case RRD_ITEM_SHADER:
        done = shader_menu_handle_f();
        // A shader change also stores the background check box again, so the flag matches what the
        // dialog shows before the preview is refreshed.
        if (boolean* flag = dialog_flag_of(settings, RRD_ITEM_BACKGROUND))
            *flag = item_value_get_f(RRD_ITEM_BACKGROUND) ? 1 : 0;
        break;
    case RRD_ITEM_BACKGROUND:
    case RRD_ITEM_STAGE:
    case RRD_ITEM_TEXTURES:
    case RRD_ITEM_ANTIALIAS:
    case RRD_ITEM_TRANSPARENCY:
    case RRD_ITEM_BACKFACE: {
        boolean* flag = dialog_flag_of(settings, id);
        done = flag != nullptr;
        if (flag) *flag = item_value_get_f(id) ? 1 : 0;
        break;
    }
    // Other items leave done true, so their messages also refresh the preview and count as
    // handled.
    default: break;
    }
    if (!done) return 0;
    preview_refresh();
    return 1;
}

void rrd_renderer_dialog_class::preview_refresh() {
    if (!preview_) return;
    preview_->render_settings_hndl_set(data_modified_get_f());
    // Clears errors raised while the settings were applied, so that they do not outlast the
    // refresh.
    em_error_reset();
    preview_->update(true);
}

bool rrd_renderer_dialog_class::renderer_menu_handle_f() {
    if (!renderer_menu_) return false;
    DT_DATA_HNDL settings = data_modified_get_f();
    char text[256] = {};
    renderer_menu_->string_get(text, sizeof text);
    // The name is stored before the preview takes the settings, since the preview is to pick its
    // renderer from them.
    if (text[0])
        if (RST_RENDER_NAME_HNDL name = rst_render_name_get_or_add_f(settings)) rst_render_name_set(name, text);
    if (preview_) {
        preview_->render_settings_hndl_set(settings);
        em_error_reset(); // the preview falls back to the default renderer
        preview_->resize();
    }
    llri_low_level_renderer_intf* renderer = preview_ ? preview_->renderer_get_f() : nullptr;
    if (!renderer) {
        item_disable(RRD_ITEM_CONFIGURE);
        return false;
    }
    char current[256] = {};
    // The preview may have ended up with another renderer than the one picked. If row 2 was chosen
    // but the renderer in use is listed in row 0, the menu is moved to row 0.
    renderer->current_renderer_name_get_f(current);
    const int32_t row = renderer_menu_->string_find_f(current);
    if (row >= 0 && row != renderer_menu_->value_get_f()) renderer_menu_->row_selected_set(row);
    item_enable_change(RRD_ITEM_CONFIGURE, renderer->has_modal_configure_f());
    return true;
}

bool rrd_renderer_dialog_class::shader_menu_handle_f() {
    RST_RENDER_ATTRIBUTES_HNDL attributes = rst_render_attributes_get_f(data_modified_get_f());
    if (!attributes || !shader_menu_) return false;
    char chosen[256] = {}, text[256];
    shader_menu_->string_get(chosen, sizeof chosen);
    // The shader is found by comparing the chosen text with each row's string, so a match with the
    // third string stores 2. Text that matches none leaves the shader as it was and still returns
    // true.
    for (int16_t row = 0; row < kShaderCount; ++row)
        if (std::strcmp(chosen, st_string_get_f(text, RRD_STRING_SHADER_FIRST + row)) == 0)
            (*attributes)->shader = static_cast<rst_shading_type>(row);
    return true;
}

bool rrd_renderer_dialog_class::renderer_configure_handle_f() {
    llri_low_level_renderer_intf* renderer = preview_ ? preview_->renderer_get_f() : nullptr;
    // The button's state is no guarantee, so the renderer's ability is checked again before its
    // dialog is opened.
    if (!renderer || !renderer->has_modal_configure_f()) return false;
    gm_cursor_set(0, 0, 0);
    // Kept in the settings edited, so that Cancel takes the configuration back with the rest.
    if (renderer->modal_configure_f(this) && !ric_save_render_settings_into_f(data_modified_get_f(), renderer))
        return false;
    // Also reached when the renderer's dialog returns false; in that case nothing has been saved,
    // and the message still counts as handled.
    preview_->touch(nullptr);
    return true;
}

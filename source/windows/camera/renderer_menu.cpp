/*
 * Builds a submenu of renderer names on demand, keeps its check mark on the renderer in use, and
 * applies a choice to a dance document. The item text is the key throughout: it is compared with
 * the stored name to place the check, and it is what a choice stores. The command handler builds
 * the submenu once and marks it on each query that finds a dance in front. A choice made with a
 * camera window in front rebinds that window's view; otherwise the name goes into the front dance
 * and the camera window command is executed. The configure command asks the window's live renderer
 * for its own dialog and saves what was accepted.
 */
#include "camera/renderer_menu.h"

#include <cstring>

#include "camera/camera_commands.h"
#include "camera/camera_window.h"
#include "camera/renderer_choice.h"
#include "core/command_manager.h"
#include "core/error_manager.h"
#include "documents/document.h"
#include "platform/graphics_manager.h"
#include "platform/menu.h"
#include "render/render_settings.h"
#include "view_framework/view_windows.h"

namespace {

// The Renderers submenu, 0 until built.
int16_t ric_renderers_menu = 0;

// The submenu carries this mark: menus made anew (a new menu bar) free its number for another
// menu, which must not be taken for it.
constexpr int32_t kRicMarkCreator = fourcc("ZELV"), kRicMarkTag = fourcc("RNDR");

// Only the presence of the mark counts, not its value. A number whose menu lost the mark reads as
// not built, so the next query makes a new submenu.
bool renderers_menu_built() {
    uint8_t mark = 0;
    return ric_renderers_menu != 0 && mn_menu_property_get_f(mn_menu_ref_get_f(ric_renderers_menu), 0, kRicMarkCreator,
                                                             kRicMarkTag, &mark, int32_t(sizeof mark));
}

// Without a component manager the count is 0, which sends the callers down the built-in renderer's
// path.
int32_t renderer_component_count() {
    return g_component_mgr_ptr ? g_component_mgr_ptr->num_components_of_type_f(INTF_ID_RENDERER) : 0;
}

// The built-in renderer's name (out: 256 bytes); empty when it cannot be made.
void built_in_name_get(char* out) {
    out[0] = 0;
    llri_low_level_renderer_intf* renderer = ric_renderer_built_in_f(nullptr);
    if (!renderer) return;
    if (!renderer->name_get(out)) out[0] = 0;
    ric_release_chosen_renderer(renderer);
}

// Fills the submenu: every renderer component that names itself, else the built-in renderer.
bool renderers_menu_fill(int16_t menu) {
    char name[256];
    // The number of registered components, not of rows appended, decides the fallback below: one
    // registered component is enough to keep the built-in renderer off the menu.
    const int32_t count = renderer_component_count();
    for (int32_t i = 0; i < count; ++i) {
        cca_component_agent_class* agent = g_component_mgr_ptr->get_by_type_and_index_f(INTF_ID_RENDERER, i);
        if (!agent) continue;
        if (agent->name_get(name) && name[0]) mn_item_append(menu, name);
        // Each agent fetched is released here on every pass, also when it gave no name, so a new
        // early exit in this loop must release it too.
        agent->reference_release_f();
    }
    if (count > 0) return true;
    built_in_name_get(name);
    if (!name[0]) return false;
    mn_item_append(menu, name);
    return true;
}

// The submenu made, filled and attached to 179's item; false (to try again later) when it cannot be.
bool renderers_menu_build() {
    if (renderers_menu_built()) return true;
    const int16_t menu = mn_menu_create(RIC_MENU_TITLE);
    if (menu == 0) {
        // The error is cleared because a failed build is not final: ric_renderers_menu stays as it
        // was and the next query tries again.
        em_error_reset();
        return false;
    }
    if (!renderers_menu_fill(menu)) {
        // A menu with no name to show is disposed before it was inserted or attached, so no empty
        // submenu reaches the menu bar.
        mn_menu_dispose(menu);
        return false;
    }
    // The mark must be set before the number is relied on, since renderers_menu_built looks for
    // it; without it each query would build another submenu.
    const uint8_t mark = 1;
    mn_menu_property_set(mn_menu_ref_get_f(menu), 0, kRicMarkCreator, kRicMarkTag, &mark, int32_t(sizeof mark));
    mn_menu_insert(menu, -1);
    cm_command_submenu_set(ACC_COMMAND_RENDERER, menu);
    cm_menu_command_function_set(menu, ric_menu_command_renderer_choose_f);
    ric_renderers_menu = menu;
    return true;
}

// The front visible document window; -1 when none.
int32_t front_document_window() { return vw_view_window_find_layer_visable_f(-1, -1, -2, 1, VW_LAYER_DOCUMENT); }

bool dance_document(int32_t document) {
    return document != DC_NO_DOCUMENT && dc_document_kind_get_f(document) == DC_KIND_DANCE;
}

// The camera window in front; -1 when the front window is another.
int32_t front_camera_window() {
    const int32_t front = front_document_window();
    return front != -1 && vw_view_window_kind_get_f(front) == VW_WINDOW_KIND_CAMERA ? front : -1;
}

} // namespace

// Asks renderers_menu_built again, so a number since reused by another menu is answered with 0.
int16_t ric_renderers_menu_get_f() { return renderers_menu_built() ? ric_renderers_menu : 0; }

uint8_t ric_command_function_renderer_choose(int16_t, intptr_t, int32_t target, char phase) {
    if (target == -1 || (phase != CM_PHASE_ENABLE && phase != CM_PHASE_RUN)) return 0;
    // A failed build still answers 1, so the command stays enabled and a later query can retry.
    if (!renderers_menu_build()) return 1;
    const int32_t front = front_document_window();
    const int32_t document = front != -1 ? vw_view_window_document_id_get_f(front) : DC_NO_DOCUMENT;
    if (dance_document(document)) ric_mark_chosen_renderer(document, ric_renderers_menu);
    return 1;
}

void ric_mark_chosen_renderer(int32_t document, int16_t menu) {
    if (!mn_menu_ref_get_f(menu)) return;
    // The front window's document while the menu serves dance windows, else the document given.
    if (dance_document(document)) {
        const int32_t front = front_document_window();
        if (front != -1) document = vw_view_window_document_id_get_f(front);
    }
    char name[256] = {};
    if (!ric_current_renderer_name_get_f(document, name) && renderer_component_count() == 0)
        built_in_name_get(name); // the only renderer there is
    // Cleared before the empty-name exit, so with no name known no item stays checked from an
    // earlier query.
    mn_menu_items_unmark_f(menu);
    if (!name[0]) return;
    const int16_t count = mn_menu_item_count_get_f(menu);
    for (int16_t item = 1; item <= count; ++item) {
        char text[256] = {};
        mn_item_string_get(menu, item, text);
        // Whole text, case included, must match. The first match ends the search, so of two
        // components with the same name the upper one is checked.
        if (std::strcmp(text, name) == 0) {
            mn_item_check(menu, item, true);
            return;
        }
    }
}

uint8_t ric_menu_command_renderer_choose_f(int16_t menu, int16_t item, char phase) {
    if (phase != CM_PHASE_ENABLE && phase != CM_PHASE_RUN) return 0;
    const int32_t camera = front_camera_window();
    if (phase == CM_PHASE_ENABLE) {
        if (camera != -1 && dance_document(vw_view_window_document_id_get_f(camera)))
            ric_mark_chosen_renderer(vw_view_window_document_id_get_f(camera), menu);
        return 1;
    }
    char name[256] = {};
    mn_item_string_get(menu, item, name);
    if (camera != -1) {
        const int32_t document = vw_view_window_document_id_get_f(camera);
        if (!dance_document(document)) return 0;
        // A swap that fails still counts as handled, but the name is not stored by the line below.
        if (!ric_swap_renderers_f(camera, name)) return 1;
        return ric_current_renderer_name_set_f(document, name) ? 1 : 0;
    }
    const int32_t front = front_document_window();
    const int32_t document = front != -1 ? vw_view_window_document_id_get_f(front) : DC_NO_DOCUMENT;
    if (!dance_document(document) || !ric_current_renderer_name_set_f(document, name)) return 0;
    // Executed only after the name is stored, so the document already holds the choice when the
    // camera window command runs.
    cm_command_execute(ACC_COMMAND_CAMERA_WINDOW);
    return 1;
}

bool ric_swap_renderers_f(int32_t window, const char* name) {
    if (window == -1) return false;
    const int32_t document = vw_view_window_document_id_get_f(window);
    acw_animation_camera_window_class* camera = acw_camera_window_get_f(window);
    amv_animation_view_class* view = camera ? camera->animation_view_get_f() : nullptr;
    if (document == DC_NO_DOCUMENT || !view) return false;
    // Choosing the renderer already stored neither stops playback nor marks the document changed;
    // only the command states are refreshed.
    char current[256] = {};
    if (ric_current_renderer_name_get_f(document, current) && std::strncmp(current, name, sizeof current) == 0) {
        cm_commands_enable_handle();
        return true;
    }
    camera->animate_stop();
    if (!ric_current_renderer_name_set_f(document, name)) return false;
    // The settings are fetched after the name was stored, so the view is handed a directory with
    // the new choice; fetched earlier, it could bind the old renderer.
    view->render_settings_hndl_set(rst_render_settings_dir_get_with_elements_f(document, RST_ID_SCREEN));
    vw_view_window_touch(window, nullptr);
    dc_document_window_titles_update_f(document);
    dc_document_changed_set(document);
    cm_commands_enable_handle();
    return true;
}

uint8_t ric_command_function_renderer_configure(int16_t, intptr_t, int32_t window, char phase) {
    if (window == -1 || (phase != CM_PHASE_ENABLE && phase != CM_PHASE_RUN)) return 0;
    acw_animation_camera_window_class* camera = acw_camera_window_get_f(window);
    llri_low_level_renderer_intf* renderer = camera ? camera->main_renderer_get_f() : nullptr;
    if (!renderer || !renderer->has_modal_configure_f()) return 0;
    if (phase == CM_PHASE_ENABLE) return 1;
    gm_cursor_set(0, 0, 0); // the dialog is the user's now, not a wait
    const int32_t document = vw_view_window_document_id_get_f(window);
    // A dialog that was not accepted ends here, with nothing saved to the document.
    if (document == DC_NO_DOCUMENT || !renderer->modal_configure_f(camera)) return 0;
    return ric_save_render_settings_f(document, renderer) ? 1 : 0;
}

/*
 * Shows a palette document's stances in a floating window and turns clicks and menu choices there
 * into commands and view settings. Messages reach the handlers through the tables set up by the
 * install, and each handler looks its palette up again from the item's document. The settings
 * record kept with the palette is the shared state: drawing and menu marks read it, while grid
 * clicks store the selected stance in it and View choices the rest. The strip's pop-up and the
 * View menu's handler both end in one routine, which applies the item, then refits and redraws the
 * window. Edit Stance carries the palette's selection over to the edit window.
 */
#include "palettes/stance_palette_window.h"

#include "view_framework/view_item_functions.h"
#include "view_framework/view_windows.h"
#include "core/strings.h"
#include "core/strings_by_number.h"
#include "dance/dance_selection.h"
#include "dance_commands/dance_commands.h"
#include "dance_windows/dance_windows.h"
#include "documents/document.h"
#include "documents/preferences.h"
#include "figure_editor/enter_body.h"
#include "palettes/stance_print.h"
#include "palettes/stance_view.h"
#include "platform/control_looks.h"
#include "platform/menu.h"

namespace {

constexpr int16_t kStripPopUpLeft = 10; // menus pop up this far left of and above the mouse
constexpr int16_t kStripPopUpUp = 8;
constexpr int16_t kStripStripTextLeft = 2;
constexpr int16_t kStripStripTextRise = 4;
constexpr int16_t kStripIconSize = 16;
constexpr int16_t kStripIconRise = 3;
constexpr int16_t kStripColourWhite = 0;
constexpr int16_t kStripHoldTolerance = 32000; // the held mouse may wander

// View menu items and the settings they stand for.
constexpr int8_t kStripViewOfItem[] = {0, 2, 1, 3, SN_VIEW_NAMES_ONLY}; // items 1..5
// Indexed by item minus 9, so item 10 gives 35; the entry becomes both the width and the height of
// a stance.
constexpr int16_t kStripSizeOfItem[] = {20, 35, 50};                    // items 9..11
// Indexed by item minus 13, so item 14 gives style 2. The same table sets the check marks and
// applies the choice, so its order must stay that of the menu.
constexpr int16_t kStripStyleOfItem[] = {8, 2, 4, 16, 1};               // items 13..17

// Searches kStripViewOfItem backwards from view to item: view 2 is at index 1 and gives item 2.
// The loop bound counts entries only because each is one byte wide. A view not in the table gives
// 0, which checks no item.
int16_t view_item_of(int8_t view) {
    for (int16_t i = 0; i < int16_t(sizeof kStripViewOfItem); ++i)
        if (kStripViewOfItem[i] == view) return int16_t(SN_VIEW_ITEM_FRONT + i);
    return 0;
}

CM_COMMAND_ENTRY_TYPE stance_entries[] = {
    {SN_COMMAND_EDIT_STANCE, sn_command_function_edit_stance, 1, 0},
    {PS_COMMAND_PRINT, ps_command_function_print, 1, 0},
    {-1, nullptr, 0, 0},
};

const FN_TABLE_RECORD_TYPE window_table[] = {
    fn_entry(VW_MESSAGE_CREATE, &sn_stance_pallete_window_function_create),
    fn_entry(VW_MESSAGE_RESIZE, &sn_stance_pallete_window_function_resize),
    fn_entry(VW_MESSAGE_MOVED, &sn_stance_pallete_window_function_moved),
    {FN_END_KEY, nullptr},
};

// Answers create, dispose and colour setup for the grid, which has nothing of its own to build or
// free because its settings live with the palette.
int32_t item_nothing(vic_view_item_class*, VW_FUNCTION_PARAMETER_TYPE*) { return 0; }

// A figure editor on the selected stance of the item's palette.
void stance_body_enter(vic_view_item_class* item) {
    // This selection lives only for the call: it is made empty, filled with the palette's selected
    // stance, handed to the figure editor and freed here whatever the editor's result was.
    DT_DATA_HNDL selection = dn_dance_selection_create_f();
    if (!selection) return;
    const int32_t document = vi_view_item_document_id_get_f(item);
    sn_stance_selection_get(document, selection);
    dn_dance_enter_body_e(document, vi_view_item_owner_window_id_get_f(item), selection, false, true);
    dn_dance_selection_dispose(selection);
}

const FN_TABLE_RECORD_TYPE grid_table[] = {
    fn_entry(VI_MESSAGE_DRAW, &sn_stance_palette_view_function_draw),
    fn_entry(VI_MESSAGE_ACTIVATE, &sn_stance_palette_view_function_activate),
    fn_entry(VI_MESSAGE_DEACTIVATE, &sn_stance_palette_view_function_deactivate),
    fn_entry(VI_MESSAGE_CREATE, &item_nothing),
    fn_entry(VI_MESSAGE_DISPOSE, &item_nothing),
    fn_entry(VI_MESSAGE_CLICK, &sn_stance_palette_view_function_click),
    fn_entry(VI_MESSAGE_CLEAR, &sn_stance_palette_view_function_clear),
    fn_entry(VI_MESSAGE_COLOR_SETUP, &item_nothing),
    {FN_END_KEY, nullptr},
};

const FN_TABLE_RECORD_TYPE strip_table[] = {
    fn_entry(VI_MESSAGE_DRAW, &sn_view_menu_view_function_draw),
    fn_entry(VI_MESSAGE_CLICK, &sn_view_menu_view_function_click),
    fn_entry(VI_MESSAGE_CLEAR, &sn_stance_palette_view_function_clear),
    {FN_END_KEY, nullptr},
};

DT_DATA_HNDL palette_of(vic_view_item_class* item) {
    return dc_document_data_hndl_get_f(vi_view_item_document_id_get_f(item));
}

// The grid's cells start at its top left.
void grid_origin_get(vic_view_item_class* item, int16_t* h, int16_t* v) { item->origin_get(h, v); }

// Marks the selection alone, without drawing the stances again, when the grid gains or loses
// activity. The last argument is true here and false in the full draw, where the cells have just
// been painted.
void selection_mark(vic_view_item_class* item, bool active) {
    int16_t h = 0, v = 0;
    grid_origin_get(item, &h, &v);
    sn_stance_selection_draw(palette_of(item), h, v, active, true);
}

// Searches with document -1 instead of a particular one, since a menu choice does not say which
// palette it is for. The result is -1 when no palette window is found.
int32_t front_palette_window_f() { return vw_view_window_find_f(-1, VW_WINDOW_KIND_STANCE_PALETTE, -2, 1); }

} // namespace

CM_COMMAND_TABLE_TYPE sn_stance_command_table = {
    0, 0,  CM_TARGET_DOCUMENT, DC_KIND_STANCE_PALETTE, VW_WINDOW_KIND_STANCE_EDIT, VW_LAYER_FLOATING, 1,
    0, {}, stance_entries};

void sn_stance_palette_window_install() {
    sn_stance_palette_operations_install();
    vwt_function_table_install(VW_WINDOW_KIND_STANCE_PALETTE, window_table);
    vit_function_table_install(SN_ITEM_KIND_GRID, grid_table);
    vit_function_table_install(SN_ITEM_KIND_STRIP, strip_table);
    ct_command_table_directory_install(CT_SN_STANCE_COMMAND_TABLE, &sn_stance_command_table);
    // This handler serves choices made from the menu itself; a click on the strip pops the menu up
    // and applies the item directly, without passing through here.
    cm_menu_command_function_set(SN_MENU_VIEW, sn_view_menu_command_function_f);
}

// ---- the window ----

void sn_stance_pallete_window_function_create(vwc_view_window_class* window, VW_FUNCTION_PARAMETER_TYPE*) {
    window->text_size_set(SN_TEXT_SIZE);
    // Without the strip the grid is not made either. The strip's height is also the grid's top, so
    // changing that one constant moves both edges together.
    if (!vio_view_item_old_class::view_item_create_f(window, SN_ITEM_STRIP, SN_ITEM_KIND_STRIP, 0, 0, SN_STRIP_HEIGHT,
                                                     0, 0, ""))
        return;
    vio_view_item_old_class::view_item_create_f(window, SN_ITEM_GRID, SN_ITEM_KIND_GRID, SN_STRIP_HEIGHT, 0, 0, 0, 0,
                                                "");
}

void sn_stance_pallete_window_function_resize(vwc_view_window_class* window, VW_FUNCTION_PARAMETER_TYPE*) {
    // The size comes from the document's stances and settings; the message's parameters are not
    // consulted.
    sn_stance_palette_size_set(window->document_id_get_f());
}

void sn_stance_pallete_window_function_moved(vwc_view_window_class* window, VW_FUNCTION_PARAMETER_TYPE*) {
    dc_document_changed_view_set(window->document_id_get_f());
}

// ---- the grid ----

int32_t sn_stance_palette_view_function_draw(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE*) {
    DT_DATA_HNDL palette = palette_of(item);
    int16_t h = 0, v = 0;
    grid_origin_get(item, &h, &v);
    gm_2d_rect_type update{};
    gm_update_rect_get(&update);
    sn_stance_draw(palette, 0, h, v, item->active_get_f(), &update);
    // Drawn after the stances so that the selection's mark lies on top of them.
    sn_stance_selection_draw(palette, h, v, item->active_get_f(), false);
    return 0;
}

int32_t sn_stance_palette_view_function_activate(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE*) {
    selection_mark(item, true);
    return 0;
}

int32_t sn_stance_palette_view_function_deactivate(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE*) {
    selection_mark(item, false);
    return 0;
}

int32_t sn_stance_palette_view_function_click(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE* parameters) {
    DT_DATA_HNDL palette = palette_of(item);
    SN_INFO_HNDL info = sn_stance_palette_info_get_f(palette);
    if (!info || !parameters) return 0;
    const gm_2d_point_type point = parameters->event.point;
    int16_t h = 0, v = 0;
    grid_origin_get(item, &h, &v);
    const int32_t hit = sn_stance_hit_get_f(palette, h, v, point);
    if (hit < 0) return 0;
    // Reads the old selection from the settings, so it has to run before the new one is stored
    // below; afterwards both numbers would be the same and the old mark could not be found.
    sn_stance_selection_move_draw(palette, h, v, (*info)->selected_stance, hit);
    (*info)->selected_stance = int16_t(hit);
    // Released within the hold the stance is applied; held, its menu offers what else to do.
    gm_2d_point_type end{};
    // A result of 1 means the button is still down when the ticks run out. With a tolerance of
    // 32000 in both directions, movement practically never ends the wait, so an early release is
    // what leads to applying the stance.
    if (gm_mouse_still_down_and_not_moved_and_not_too_much_time_f(point, &end, kStripHoldTolerance, kStripHoldTolerance,
                                                                  SN_HOLD_TICKS) != 1) {
        // The command is given only its number, not the stance, which is why the selection must
        // already be stored.
        cm_command_execute(DNC_COMMAND_ASSUME);
        return 0;
    }
    // The mouse may have wandered during the hold, so the menu is placed by its present position:
    // at h 100, v 60 it pops up at 90, 52.
    gm_2d_point_type mouse{};
    gm_mouse_get(&mouse);
    switch (mn_pop_up_menu_select(SN_MENU_STANCE, int16_t(mouse.h - kStripPopUpLeft), int16_t(mouse.v - kStripPopUpUp),
                                  SN_STANCE_ITEM_ASSUME)) {
    case SN_STANCE_ITEM_ASSUME: cm_command_execute(DNC_COMMAND_ASSUME); break;
    case SN_STANCE_ITEM_FIGURE_EDITOR: stance_body_enter(item); break;
    case SN_STANCE_ITEM_REPLACE: cm_command_execute(DNC_COMMAND_REPLACE_STANCE); break;
    // Leaving the menu without a choice applies nothing, but the clicked stance stays selected.
    default: break;
    }
    return 0;
}

// Serves both the grid and the strip, so the two change background together. With parameters only
// the rectangle they carry is cleared, otherwise the item's whole bounds.
int32_t sn_stance_palette_view_function_clear(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE* parameters) {
    SN_INFO_HNDL info = sn_stance_palette_info_get_f(palette_of(item));
    gm_2d_rect_type area{};
    if (parameters)
        area = parameters->rect;
    else
        item->bounds_get(&area);
    if (cl_controls_3d_f() && info && (*info)->stance_view != SN_VIEW_NAMES_ONLY)
        cl_control_background_rect_fill(&area);
    else
        gm_2d_rect_clear(&area);
    // Set after either kind of fill, so that what is drawn next starts from the same background
    // colour.
    gm_color_background_set(kStripColourWhite);
    return 0;
}

// ---- the View strip ----

int32_t sn_view_menu_view_function_draw(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE*) {
    SN_INFO_HNDL info = sn_stance_palette_info_get_f(palette_of(item));
    if (!info) return 0;
    gm_2d_rect_type b{};
    item->bounds_get(&b);
    gm_text_size_set(SN_TEXT_SIZE);
    gm_2d_move_to(int16_t(b.left + kStripStripTextLeft), int16_t(b.bottom - kStripStripTextRise));
    char view[256] = {}, format[256] = {}, text[256] = {};
    mn_item_string_get(SN_MENU_VIEW, view_item_of((*info)->stance_view), view);
    st_indexed_str_get_f(SN_STRING_LIST_STRIP, 0, format);
    // When the list yields no format the view's name is printed alone.
    st_nprintf_f(text, sizeof text, format[0] ? format : "%s", view);
    const int16_t width = int16_t(b.right - b.left);
    // The full text is measured first: in a strip 80 wide, a text of 95 is replaced by the bare
    // view name.
    const char* shown = gm_2d_str_measure_f(text) > width ? view : text;
    const int16_t drawn = gm_2d_str_measure_f(shown);
    gm_2d_str_draw(shown);
    gm_2d_move_to(b.left, int16_t(b.bottom - 1));
    gm_2d_line_to(b.right, int16_t(b.bottom - 1));
    // The mark is left out when it would run into the text. In a strip 80 wide, a text of 63
    // leaves room for the 16 pixel icon and one of 64 does not.
    if (drawn < width - kStripIconSize) {
        // Starting 3 above the strip's top and ending 13 below it makes the rectangle 16 high, the
        // same as its width.
        const gm_2d_rect_type icon{int16_t(b.top - kStripIconRise), int16_t(b.right - kStripIconSize),
                                   int16_t(b.top + SN_STRIP_HEIGHT), b.right};
        gm_small_icon_plot(SN_ICON_POP_UP, &icon);
    }
    return 0;
}

int32_t sn_view_menu_view_function_click(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE* parameters) {
    SN_INFO_HNDL info = sn_stance_palette_info_get_f(palette_of(item));
    if (!info || !parameters) return 0;
    // The marks are set before the menu pops up, so they show this palette's settings even if the
    // menu was last set up for another one.
    const int16_t current = sn_view_menu_setup(info);
    const gm_2d_point_type point = parameters->event.point;
    const int16_t chosen = mn_pop_up_menu_select(SN_MENU_VIEW, int16_t(point.h - kStripPopUpLeft),
                                                 int16_t(point.v - kStripPopUpUp), current);
    sn_view_menu_select_handle(item, info, chosen);
    // Run after the settings have changed, so that menu and command states are worked out from the
    // new values.
    cm_commands_enable_handle();
    return 0;
}

// ---- the View menu ----

int16_t sn_view_menu_setup(SN_INFO_HNDL info) {
    if (!info) return 0;
    // A copy is taken so that the view, names and size marks all come from one state of the
    // settings.
    const SN_STANCE_PALETTE_INFO_TYPE settings = **info;
    const int16_t current = view_item_of(settings.stance_view);
    for (int16_t item = SN_VIEW_ITEM_FRONT; item <= SN_VIEW_ITEM_NAMES_ONLY; ++item)
        mn_item_check(SN_MENU_VIEW, item, item == current);
    const bool drawings = settings.stance_view != SN_VIEW_NAMES_ONLY;
    mn_item_enable_set(SN_MENU_VIEW, SN_VIEW_ITEM_SHOW_NAMES, drawings);
    mn_item_check(SN_MENU_VIEW, SN_VIEW_ITEM_SHOW_NAMES, settings.show_names != 0);
    // Only the width is compared, as a choice sets width and height alike. A width other than 20,
    // 35 or 50 leaves all three sizes unchecked.
    for (int16_t i = 0; i < int16_t(sizeof kStripSizeOfItem / sizeof kStripSizeOfItem[0]); ++i)
        mn_item_check(SN_MENU_VIEW, int16_t(SN_VIEW_ITEM_SMALL + i), settings.stance_width == kStripSizeOfItem[i]);
    const int16_t style = sn_stance_drawing_style_get_f(info);
    for (int16_t i = 0; i <= SN_VIEW_ITEM_STYLE_LAST - SN_VIEW_ITEM_STYLE_FIRST; ++i) {
        const int16_t item = int16_t(SN_VIEW_ITEM_STYLE_FIRST + i);
        mn_item_enable_set(SN_MENU_VIEW, item, drawings);
        // In the names-only view no style is checked; the stored style is not altered and shows
        // again once a view with figures is chosen.
        mn_item_check(SN_MENU_VIEW, item, drawings && style == kStripStyleOfItem[i]);
    }
    return current;
}

void sn_view_menu_select_handle(vic_view_item_class* strip, SN_INFO_HNDL info, int16_t item) {
    if (!info) return;
    SN_STANCE_PALETTE_INFO_TYPE* settings = *info;
    // Stays true even when the chosen item equals the current setting: picking 35 again still
    // refits the window and marks the document's view changed.
    bool changed = true;
    if (item >= SN_VIEW_ITEM_FRONT && item <= SN_VIEW_ITEM_NAMES_ONLY) {
        settings->stance_view = kStripViewOfItem[item - SN_VIEW_ITEM_FRONT];
    } else if (item == SN_VIEW_ITEM_SHOW_NAMES) {
        settings->show_names = settings->show_names ? 0 : 1;
    } else if (item >= SN_VIEW_ITEM_SMALL && item <= SN_VIEW_ITEM_LARGE) {
        settings->stance_width = settings->stance_height = kStripSizeOfItem[item - SN_VIEW_ITEM_SMALL];
    } else if (item >= SN_VIEW_ITEM_STYLE_FIRST && item <= SN_VIEW_ITEM_STYLE_LAST) {
        // The setter reports an error with true, so a failed change of style skips the refit, the
        // redraw and the changed mark.
        changed = !sn_stance_drawing_style_set_e(info, kStripStyleOfItem[item - SN_VIEW_ITEM_STYLE_FIRST]);
    } else {
        changed = false;
    }
    if (!changed) return;
    const int32_t window = vi_view_item_owner_window_id_get_f(strip);
    // Refitted before it is touched, because the view, names and size settings can alter how much
    // room the stances need.
    vw_view_window_resize(window);
    vw_view_window_touch(window, nullptr);
    dc_document_changed_view_set(vw_view_window_document_id_get_f(window));
}

uint8_t sn_view_menu_command_function_f(int16_t menu, int16_t item, char phase) {
    if (phase != CM_PHASE_ENABLE && phase != CM_PHASE_RUN) return CM_PHASE_NOT_HANDLED;
    const int32_t window = front_palette_window_f();
    // Item 0 stands for the menu as a whole, which is disabled while no palette window is open.
    // This is done in both phases, before the settings are looked up.
    mn_item_enable_set(menu, 0, window != -1);
    SN_INFO_HNDL info = sn_stance_palette_info_hndl_get_f(vw_view_window_document_id_get_f(window));
    if (!info) return 0;
    if (phase == CM_PHASE_RUN) {
        sn_view_menu_select_handle(vi_view_item_hndl_get_f(window, SN_ITEM_STRIP), info, item);
        cm_commands_enable_handle();
    } else {
        sn_view_menu_setup(info);
    }
    return 1;
}

// ---- Edit Stance ----

uint8_t sn_command_function_edit_stance(int16_t command, intptr_t, int32_t document, char phase) {
    if (phase != CM_PHASE_ENABLE && phase != CM_PHASE_RUN) return CM_PHASE_NOT_HANDLED;
    int32_t editor = vw_view_window_find_f(document, VW_WINDOW_KIND_STANCE_EDIT, -2, 1);
    if (phase == CM_PHASE_ENABLE) {
        // Checked only when the editor both exists and is active; the test for -1 comes first so
        // that no missing window is queried.
        cm_command_check_set(command, editor != -1 && vw_view_window_active_get_f(editor));
        return 1;
    }
    if (editor == -1) {
        const PF_PREFERENCES_TYPE* preferences = nullptr;
        if (DT_DATA_HNDL record = pf_preferences_hndl_get_f(DT_DATA_KIND_PREFERENCES))
            preferences = reinterpret_cast<const PF_PREFERENCES_TYPE*>(*record);
        // Without a preferences record the body editor flag is false.
        dc_document_hooks.get().windows_create(document, false, false, preferences && preferences->palette_edit_body,
                                               true);
        // The window is searched for again because the creating call's outcome is not used; if
        // there is still none, the command ends below as handled.
        editor = vw_view_window_find_f(document, VW_WINDOW_KIND_STANCE_EDIT, -2, 1);
    } else {
        vw_view_window_select(editor);
    }
    if (editor == -1) return 1;
    vw_view_window_show(editor);
    DT_DATA_HNDL selection = dn_dance_window_selection_get(editor);
    if (!selection) return 0;
    // The editor takes over the palette's selection only while a palette window is open; otherwise
    // it keeps its own. The old selection is cleared first so that none of its frames remain
    // beside the new ones, and the window is told of the change only after the selection is
    // filled.
    if (vw_view_window_find_f(document, VW_WINDOW_KIND_STANCE_PALETTE, -2, 1) != -1) {
        dn_dance_selection_clear(selection);
        sn_stance_selection_get(document, selection);
        vw_view_window_selection_changed(editor);
        vw_view_window_touch(editor, nullptr);
    }
    cm_commands_enable_handle();
    return 1;
}

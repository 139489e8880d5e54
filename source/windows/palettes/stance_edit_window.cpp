/*
 * Runs the window in which a palette's stances lie side by side, each a drawn pose above its name,
 * to be selected, renamed or opened in the figure editor. The window's create message makes the
 * selection and the active data, then the strip, whose own data holds the cell sizes and the open
 * name edit. Drawing, hit tests and title rectangles all count from the strip's horizontal scroll
 * value, the id of the leftmost stance. A typed name stays in the text edit until closing,
 * deactivating, saving or disposing stores it in the palette, and while it is open no selection
 * marks are drawn.
 */
#include "palettes/stance_edit_window.h"

#include <cstring>

#include "view_framework/view_item_functions.h"
#include "view_framework/view_windows.h"
#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "core/strings.h"
#include "core/utilities.h"
#include "dance/dance_selection.h"
#include "dance/stance_palette.h"
#include "dance_windows/dance_command_lists.h"
#include "dance_commands/dance_commands.h"
#include "dance_commands/clipboard_commands.h"
#include "dance_windows/dance_selection_grid.h"
#include "dance_windows/dance_window.h"
#include "dance_windows/dance_window_state.h"
#include "dance_windows/dance_windows.h"
#include "dance_windows/window_operations.h"
#include "documents/document.h"
#include "dt_data/dt_data_variables.h"
#include "dt_data/dt_ordered_array.h"
#include "edit_motion/edit_bracket.h"
#include "figure_drawing/key_frame_draw.h"
#include "figure_editor/enter_body.h"

namespace {

// Points into the selection's block, so it is asked for anew at each use; the selection must not
// be empty, which callers check by its count.
DS_DANCER_SELECTION_TYPE* click_entry(DT_DATA_HNDL selection) {
    return &reinterpret_cast<DS_DANCE_SELECTION_TYPE*>(*selection)->dancer_selection_array[0];
}

constexpr int16_t kEditBarSize = 16;
constexpr int16_t kEditGrowBoxGap = 14;
constexpr int16_t kEditCellInset = 2;
constexpr int16_t kEditBodyInset = 4;
constexpr int16_t kEditTextSize = 9;
constexpr int16_t kEditBodyZoom = 1000;
constexpr int16_t kEditBodyStyle = 2;
constexpr int32_t kEditLastStanceId = 32000;
constexpr int32_t kEditSelectionFrames = 100;
constexpr int16_t kEditColourWhite = 0;
constexpr int16_t kEditColourBlack = 1;
constexpr uint8_t kEditReturn = 13;
constexpr uint8_t kEditEnter = 3;

const FN_TABLE_RECORD_TYPE edit_window_table[] = {
    fn_entry(VW_MESSAGE_CREATE, &se_stance_edit_window_function_create),
    fn_entry(VW_MESSAGE_DISPOSE, &se_stance_edit_window_function_dispose),
    fn_entry(VW_MESSAGE_SELECTION_SIZE, &ds_dance_selection_window_function_selection_size_get),
    fn_entry(VW_MESSAGE_SAVE_DATA, &se_stance_edit_window_function_save_data),
    fn_entry(VW_MESSAGE_ACTIVATE, &dw_dance_window_function_activate_change),
    fn_entry(VW_MESSAGE_DEACTIVATE, &dw_dance_window_function_activate_change),
    {FN_END_KEY, nullptr},
};

const FN_TABLE_RECORD_TYPE edit_view_table[] = {
    fn_entry(VI_MESSAGE_DRAW, &se_stance_edit_view_function_draw),
    fn_entry(VI_MESSAGE_ACTIVATE, &se_stance_edit_view_function_activate),
    fn_entry(VI_MESSAGE_DEACTIVATE, &se_stance_edit_view_function_deactivate),
    fn_entry(VI_MESSAGE_CREATE, &se_stance_edit_view_function_create),
    fn_entry(VI_MESSAGE_DISPOSE, &se_stance_edit_view_function_dispose),
    fn_entry(VI_MESSAGE_CLICK, &se_stance_edit_view_function_click),
    fn_entry(VI_MESSAGE_KEY, &se_stance_edit_view_function_key),
    fn_entry(VI_MESSAGE_IDLE, &se_stance_edit_view_function_idle),
    fn_entry(VI_MESSAGE_CLEAR, &se_stance_edit_view_function_clear),
    {FN_END_KEY, nullptr},
};

// Null for a null item and for one whose data is not made yet or already disposed. Callers ask
// again after steps that may have taken the strip's data away.
SE_STANCE_EDIT_DATA_HNDL data_of(vic_view_item_class* item) {
    if (!item) return {};
    const SE_STANCE_EDIT_DATA_HNDL data(static_cast<uint32_t>(item->item_data_get_f()));
    return *data ? data : SE_STANCE_EDIT_DATA_HNDL();
}

// The title's height: two lines of size 9.
int16_t title_height_get_f() {
    // The size is set before measuring, since the metrics are those of the current text settings.
    // With an ascent of 9, a descent of 2 and a leading of 1 the title is 11 * 2 + 1 = 23 high:
    // the leading counts once, between the two lines.
    gm_text_size_set(kEditTextSize);
    int16_t ascent = 0, descent = 0, leading = 0;
    gm_text_info_get(&ascent, &descent, &leading);
    return int16_t((ascent + descent) * 2 + leading);
}

// The horizontal scroll value counts stances, not pixels: at 5 the leftmost cell is stance 5.
int32_t first_id_of(vic_view_item_class* item) { return item->scroll_value_get_f(VIC_AXIS_HORIZONTAL); }

// Stores the edited name, then takes the text edit away; nothing when no name is being typed.
void name_edit_close(vic_view_item_class* item) {
    SE_STANCE_EDIT_DATA_HNDL data = data_of(item);
    if (!data) return;
    const te_text_edit_hndl edit = (*data)->text_edit;
    if (!edit) return;
    // Stored while text_edit and edited_id are still set, because the store reads both from the
    // strip's data.
    se_stance_edit_name_set_from_text_edit_e(item);
    // Storing the name updates the dance windows, so the data is looked up again before it is
    // written to.
    if (!data_of(item)) return;
    te_text_edit_deactivate(edit);
    te_text_edit_dispose(edit);
    (*data)->text_edit = nullptr;
    (*data)->edited_id = -1;
    const int32_t window = vi_view_item_owner_window_id_get_f(item);
    // The window keeps its own copy of the edit's handle; left in place it would name a disposed
    // edit.
    dw_dance_window_text_edit_hndl_set(window, nullptr);
    if (ve_view_class* parent = item->parent_get_f()) parent->keyboard_child_clear_f(true);
    vi_view_item_idle_clear(item);
}

// Opens the name of stance `id` for typing in its band, the click at the point passed on.
void name_edit_open(vic_view_item_class* item, int32_t id, const gm_2d_rect_type& band, gm_2d_point_type point,
                    bool extend) {
    // Overwrites text_edit and edited_id, so an edit already open must be closed first, as the
    // click function does. The buffer starts zeroed, so a stance without a name opens as an empty
    // text.
    SE_STANCE_EDIT_DATA_HNDL data = data_of(item);
    const int32_t window = vi_view_item_owner_window_id_get_f(item);
    te_text_edit_hndl edit = te_text_edit_create_f(&band, &band, 0);
    if (!data || !edit) return;
    char name[SN_NAME_SIZE] = {};
    se_stance_edit_name_get_f(vi_view_item_document_id_get_f(item), id, name);
    te_text_edit_text_set_e(edit, name, int32_t(std::strlen(name)));
    te_text_edit_activate(edit);
    (*data)->text_edit = edit;
    (*data)->edited_id = id;
    dw_dance_window_text_edit_hndl_set(window, edit);
    vw_view_window_keyboard_item_set(window, vi_view_item_id_get_f(item));
    // Passed on last, when the edit has its text and the keyboard, so that the click falls on the
    // name as shown.
    te_text_edit_click_e(edit, point, extend);
}

// Draws in whatever foreground colour is set: black puts the marks up, white over the same
// selection takes them away. Callers pass a copy of the strip's data, so the reference does not
// point into its block.
void selection_marks_draw(vic_view_item_class* item, DT_DATA_HNDL selection, const SE_STANCE_EDIT_DATA_TYPE& data) {
    gm_2d_rect_type bounds{};
    item->bounds_get(&bounds);
    ds_dance_selection_draw(item, selection, data.cell_width, data.cell_height, bounds.left, bounds.top, &bounds,
                            nullptr);
}

} // namespace

// This table and the next differ only in the number before the empty braces, 0 here and 1 for the
// selection commands, and in the command list installed into each.
CM_COMMAND_TABLE_TYPE se_stance_edit_command_table = {
    0, 0, CM_TARGET_WINDOW, DC_KIND_STANCE_PALETTE, VW_WINDOW_KIND_STANCE_EDIT, VW_LAYER_DOCUMENT, 1, 0, {}, nullptr};
CM_COMMAND_TABLE_TYPE se_stance_edit_selection_command_table = {
    0, 0, CM_TARGET_WINDOW, DC_KIND_STANCE_PALETTE, VW_WINDOW_KIND_STANCE_EDIT, VW_LAYER_DOCUMENT, 1, 1, {}, nullptr};

void se_stance_edit_window_install() {
    // Static, so the address handed over stays valid after the return. The window's data block is
    // freed by this window's own dispose function.
    static constexpr DW_WINDOW_OPERATIONS_TYPE operations{.keeps_data_block = true};
    dw_window_operations_install(VW_WINDOW_KIND_STANCE_EDIT, &operations);
    vwt_function_table_install(VW_WINDOW_KIND_STANCE_EDIT, edit_window_table);
    vit_function_table_install(SE_ITEM_KIND_STRIP, edit_view_table);
    dnc_command_list_install(se_stance_edit_command_table, DNC_LIST_STANCE_EDIT, nullptr);
    dnc_command_list_install(se_stance_edit_selection_command_table, DNC_LIST_STANCE_EDIT_SELECTION, nullptr);
    ct_command_table_directory_install(CT_SE_STANCE_EDIT_COMMAND_TABLE, &se_stance_edit_command_table);
    ct_command_table_directory_install(CT_SE_STANCE_EDIT_SELECTION_COMMAND_TABLE,
                                       &se_stance_edit_selection_command_table);
}

// ---- the window ----

void se_stance_edit_window_function_create(vwc_view_window_class* window, VW_FUNCTION_PARAMETER_TYPE*) {
    window->text_size_set(kEditTextSize);
    Handle block = mm_handle_create_clear_f(int32_t(sizeof(DW_DANCE_WINDOW_DATA_TYPE)));
    if (!block) return;
    // Attached to the window before the rest is made: when a later step fails and returns early,
    // the dispose function still finds the block and what was put into it.
    window->user_data_set(int32_t(block.number()));
    const DW_DANCE_WINDOW_DATA_HNDL data = block.as<DW_DANCE_WINDOW_DATA_TYPE>();
    DT_DATA_HNDL pseudo = sn_stance_key_frames_hndl_get_f(window->document_id_get_f());
    // Without the palette's key frames there is nothing to select in, and the window gets neither
    // selection nor strip.
    DT_DATA_HNDL selection = pseudo ? dn_dance_selection_create_f() : DT_DATA_HNDL();
    if (!selection) return;
    (*data)->selection = selection;
    (*data)->window_long = 0;
    if (dn_dance_selection_insert_e(selection, dt_data_id_get_f(pseudo), 0, 1)) return;
    DT_DATA_HNDL active = ac_data_active_create_f();
    if (!active) return;
    (*data)->data_active = active;
    // A stance is its pose and its name: the edits carry both.
    if (ac_data_active_set_e(active, DT_DATA_KIND_KEY_BODY_ANGLES, 1) ||
        ac_data_active_set_e(active, DT_DATA_KIND_STANCE_NAME_ARRAY, 1))
        return;
    // The strip stops 16 short of the right and bottom edges, where the scroll bars go. Its create
    // function must have run and made its data by the next line, since the horizontal bar takes
    // its step from cell_width.
    vic_view_item_class* strip = vio_view_item_old_class::view_item_create_f(window, SE_ITEM_STRIP, SE_ITEM_KIND_STRIP,
                                                                             0, 0, -kEditBarSize, -kEditBarSize, 0, "");
    SE_STANCE_EDIT_DATA_HNDL own = data_of(strip);
    if (!own) return;
    strip->text_size_set(kEditTextSize);
    // The vertical bar has the range 0 to 0, as there is a single row of stances; only the
    // horizontal one moves the strip.
    strip->scroll_initialize_e(SE_ITEM_VERTICAL_BAR, VIC_AXIS_VERTICAL, 0, -kEditBarSize, -kEditGrowBoxGap, 0, 0, 0, 0,
                               1);
    strip->scroll_initialize_e(SE_ITEM_HORIZONTAL_BAR, VIC_AXIS_HORIZONTAL, -kEditBarSize, 0, 0, -kEditGrowBoxGap, 0,
                               SE_SCROLL_RANGE, 0, (*own)->cell_width);
}

// A name still being typed is put into the palette before the data is saved; the edit stays open
// for more typing. Without a strip or an open edit nothing is stored.
void se_stance_edit_window_function_save_data(vwc_view_window_class* window, VW_FUNCTION_PARAMETER_TYPE*) {
    se_stance_edit_name_set_from_text_edit_e(vi_view_item_hndl_get_f(vw_id_get_f(window), SE_ITEM_STRIP));
}

void se_stance_edit_window_function_dispose(vwc_view_window_class* window, VW_FUNCTION_PARAMETER_TYPE*) {
    DW_DANCE_WINDOW_DATA_HNDL data = dw_dance_window_data_of_f(window);
    if (!data) return;
    // Handles in the 2-byte packed block are copied out before use.
    const DT_DATA_HNDL selection = (*data)->selection, active = (*data)->data_active;
    // What the block refers to goes before the block itself, and the window's number is zeroed
    // last so that it no longer leads to a freed block.
    dn_dance_selection_dispose(selection);
    dt_data_dispose(active);
    mm_handle_dispose(data);
    window->user_data_set(0);
}

// ---- the strip ----

int32_t se_stance_edit_view_function_create(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE*) {
    // Answers 1 when there is no memory for the strip's data and 0 when it is ready; the window's
    // create function notices the failure by the missing data.
    Handle block = mm_handle_create_clear_f(int32_t(sizeof(SE_STANCE_EDIT_DATA_TYPE)));
    if (!block) return 1;
    const SE_STANCE_EDIT_DATA_HNDL data = block.as<SE_STANCE_EDIT_DATA_TYPE>();
    int16_t title = 0;
    // Measured inside the view's port, as text metrics belong to the port being drawn in. A cell
    // is a square for the body with the title below it: a width of 100 and a title of 23 make a
    // height of 123.
    vi_in_view_port(item, [&] { title = title_height_get_f(); });
    (*data)->cell_width = SE_CELL_WIDTH;
    (*data)->cell_height = int16_t(SE_CELL_WIDTH + title);
    (*data)->view = 0;
    (*data)->text_edit = nullptr;
    (*data)->edited_id = -1;
    item->item_data_set(int32_t(block.number()));
    dw_dance_window_text_edit_hndl_set(vi_view_item_owner_window_id_get_f(item), nullptr);
    return 0;
}

// The band for stance `id` in the view's coordinates, whether or not it is in sight. With cells
// 100 wide and 123 high, bounds at 0, 0 and the scroll value at 5, stance 7 gets left 100 * 2 + 2
// = 202, top 123 - 23 - 2 = 98, bottom 121 and right 202 + 96 = 298. Without data or a document
// the rectangle is left untouched.
void se_stance_title_rect_get(vic_view_item_class* item, int32_t id, gm_2d_rect_type* rect) {
    SE_STANCE_EDIT_DATA_HNDL data = data_of(item);
    if (!data || !rect || !dc_document_data_hndl_get_f(vi_view_item_document_id_get_f(item))) return;
    const SE_STANCE_EDIT_DATA_TYPE d = **data;
    gm_2d_rect_type bounds{};
    item->bounds_get(&bounds);
    const int16_t title = int16_t(d.cell_height - d.cell_width);
    // Reckoned in 32 bits and clamped below, because a rectangle holds 16-bit values: a stance 660
    // cells away lies at 66002, which would wrap to 466 and land in sight.
    const int32_t left = bounds.left + d.cell_width * (id - first_id_of(item)) + kEditCellInset;
    const int32_t top = bounds.top + d.cell_height - title - kEditCellInset;
    *rect = {int16_t(top), int16_t(std::clamp<int32_t>(left, -32000, 32000)), int16_t(top + title),
             int16_t(std::clamp<int32_t>(left + d.cell_width - kEditBodyInset, -32000, 32000))};
}

// Walks the cells and the name array side by side, both in rising id. With names for 3 and 6,
// first 2, left 0 and cells 100 wide, cell 2 at 0 stays empty, name 3 is drawn at 100, cells 4 and
// 5 are passed, name 6 is drawn at 400, and the walk ends as no name follows. An update rectangle
// ends it earlier, at the first cell beyond its right edge.
void key_frame_text_draw(DT_DATA_HNDL pseudo_dancer, int32_t first, int16_t left, int16_t top, bool, int16_t cell_width,
                         int16_t title_width, int16_t title_height, const gm_2d_rect_type* update) {
    DT_DATA_HNDL names = dt_data_field_hndl_get_f(pseudo_dancer, DT_DATA_KIND_STANCE_NAME_ARRAY);
    // An array whose elements are not of the expected size is not read as names, since the copy
    // below takes a whole SN_STANCE_NAME_TYPE.
    if (dt_data_element_size_get_f(names) != int32_t(sizeof(SN_STANCE_NAME_TYPE)) || cell_width <= 0) return;
    int32_t index = dt_data_element_index_equal_or_greater_get_f(names, first);
    int32_t x = left;
    for (int32_t id = first; index >= 0 && (!update || x <= update->right); ++id, x += cell_width) {
        SN_STANCE_NAME_TYPE element{};
        std::memcpy(&element, dt_data_element_index_ptr_get_f(names, index), sizeof element);
        if (element.header.id == id) {
            const gm_2d_rect_type band{top, int16_t(x), int16_t(top + title_height), int16_t(x + title_width)};
            gm_2d_rect_type meets{};
            if (!update || gm_2d_rect_intersect(&band, update, &meets)) {
                // Ends the copy by force, so that a stored name filling its whole field does not
                // send strlen past it.
                element.name[SN_NAME_LENGTH_MAX] = 0;
                te_text_box_draw(element.name, int32_t(std::strlen(element.name)), &band, TE_JUST_LEFT);
            }
        }
        // Moves on only once the cell has reached the name's id; until then the same element waits
        // for its cell.
        if (id >= element.header.id) index = dt_data_element_next_get_f(names, index);
    }
}

int32_t se_stance_edit_view_function_draw(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE*) {
    const int32_t window = vi_view_item_owner_window_id_get_f(item);
    DT_DATA_HNDL pseudo = sn_stance_key_frames_hndl_get_f(vi_view_item_document_id_get_f(item));
    DT_DATA_HNDL selection = dn_dance_window_selection_get(window);
    SE_STANCE_EDIT_DATA_HNDL data = data_of(item);
    if (!pseudo || !selection || !data) return 0;
    // A copy, so that the calls below do not depend on the data block staying in place.
    const SE_STANCE_EDIT_DATA_TYPE d = **data;
    gm_2d_rect_type bounds{}, update{};
    item->bounds_get(&bounds);
    gm_update_rect_get(&update);
    const int32_t first = first_id_of(item);
    const int16_t body = int16_t(d.cell_width - kEditBodyInset);
    // The bodies start at the scroll value and run on to a fixed last id; the update rectangle is
    // passed so that drawing can keep to what needs it.
    ky_key_frame_body_draw(pseudo, first, kEditLastStanceId, int16_t(bounds.left + kEditCellInset),
                           int16_t(bounds.top + kEditCellInset), d.cell_width, body, body, kEditBodyZoom, d.view,
                           &update, 1.0f, kEditBodyStyle, false);
    gm_color_foreground_set(kEditColourBlack);
    gm_2d_rect_type band{};
    // Only the first band is worked out; key_frame_text_draw steps the others from it by the cell
    // width.
    se_stance_title_rect_get(item, first, &band);
    key_frame_text_draw(pseudo, first, band.left, band.top, false, d.cell_width, int16_t(band.right - band.left),
                        int16_t(band.bottom - band.top), &update);
    if (!d.text_edit) selection_marks_draw(item, selection, d);
    if (d.text_edit) {
        // The edit's rectangles are set anew at each draw, because scrolling moves its stance:
        // when the scroll value goes from 5 to 7, the band shifts left by two cells.
        se_stance_title_rect_get(item, d.edited_id, &band);
        te_text_edit_rects_set_f(d.text_edit, &band, &band);
        te_text_edit_update(d.text_edit, &band);
    }
    return 0;
}

int32_t se_stance_edit_view_function_click(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE* parameters) {
    SE_STANCE_EDIT_DATA_HNDL data = data_of(item);
    const int32_t window = vi_view_item_owner_window_id_get_f(item);
    const int32_t document = vi_view_item_document_id_get_f(item);
    DT_DATA_HNDL selection = dn_dance_window_selection_get(window);
    if (!data || !selection || !parameters) return 0;
    gm_text_size_set(kEditTextSize);
    gm_color_foreground_set(kEditColourBlack);
    const gm_2d_point_type point = parameters->event.point;
    const bool extend = (parameters->event.modifiers & UT_SHIFT_KEY) != 0;
    gm_2d_rect_type bounds{};
    item->bounds_get(&bounds);
    // Looks through the title bands from the leftmost stance on. A band starting beyond the right
    // edge means that the click hit no title: any open name is then stored and closed, and the
    // click goes on to the selection below.
    for (int32_t id = first_id_of(item);; ++id) {
        gm_2d_rect_type band{};
        se_stance_title_rect_get(item, id, &band);
        if (band.left > bounds.right) {
            name_edit_close(item);
            break;
        }
        if (!gm_2d_point_in_rect(point, &band)) continue;
        // A click in the name already being typed only moves the caret or, with shift, extends the
        // marked text; closing and reopening would lose the edit's state.
        if (const te_text_edit_hndl edit = (*data)->text_edit; edit && (*data)->edited_id == id) {
            te_text_edit_click_e(edit, point, extend);
        } else {
            name_edit_close(item);
            if (!data_of(item)) return 0;
            // The marks go while a name is typed: the selection is emptied below.
            const SE_STANCE_EDIT_DATA_TYPE d = **data;
            // Erased by drawing the same marks in white, which works only while the selection
            // still holds them.
            gm_color_foreground_set(kEditColourWhite);
            selection_marks_draw(item, selection, d);
            gm_color_foreground_set(kEditColourBlack);
            name_edit_open(item, id, band, point, extend);
        }
        cm_commands_enable_handle();
        break;
    }
    if (!data_of(item)) return 0;
    // Copied afresh, since the loop may have opened or closed an edit. If a new edit could not be
    // made, text_edit is null here and the click is treated as one on the selection.
    const SE_STANCE_EDIT_DATA_TYPE d = **data;
    if (d.text_edit) {
        vi_view_item_idle_set(item, 0);
        dn_dance_selection_clear(selection);
        // Needed again after the call in the loop, because emptying the selection changes which
        // commands apply.
        cm_commands_enable_handle();
        return 0;
    }
    vi_view_item_idle_clear(item);
    const int32_t time = parameters->event.time;
    // A second press on the selected stance within the double-click time opens the figure editor
    // on it.
    const bool in_time = dn_dance_selection_count_get_f(selection) > 0 &&
                         ut_double_click_check_f(click_entry(selection)->last_click_time, time);
    // Start and time are both read before the click is handled, as handling it may move the
    // selection.
    const int32_t stance_before = dn_dance_selection_start_get_f(selection);
    const bool changed = ds_dance_selection_click_f(item, selection, point, d.cell_width, d.cell_height, bounds.left,
                                                    bounds.top, &bounds, extend, nullptr, kEditSelectionFrames);
    const bool selected = dn_dance_selection_count_get_f(selection) > 0;
    // Stamped for the next press, on the entry as the click has left it.
    if (selected) click_entry(selection)->last_click_time = time;
    // Two quick presses on different stances do not count: after 4 and then 5, the start was 4 and
    // is now 5. This comes before the test of `changed`, because a second press on the same stance
    // may change nothing.
    if (in_time && selected && !extend && dn_dance_selection_start_get_f(selection) == stance_before) {
        dn_dance_enter_body_e(document, window, selection, false, true);
        return 0;
    }
    if (!changed) return 0;
    cm_commands_enable_handle();
    // Other windows on the palette follow this selection and go to its first stance; this window
    // is left out of the frame change. An emptied selection is not passed on.
    if (dn_dance_selection_count_get_f(selection) > 0) {
        dw_dance_windows_selection_synchonize(document, window, selection, VW_WINDOW_KIND_ANY);
        dw_dance_window_current_frame_set_all_except(window, dn_dance_selection_start_get_f(selection));
    }
    return 0;
}

int32_t se_stance_edit_view_function_key(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE* parameters) {
    SE_STANCE_EDIT_DATA_HNDL data = data_of(item);
    const te_text_edit_hndl edit = data ? (*data)->text_edit : te_text_edit_hndl();
    // With no name open the key is marked as not handled, leaving it to others; with one open,
    // every key is taken.
    if (!edit || !parameters) {
        if (parameters) parameters->key.handled = 0;
        return 0;
    }
    parameters->key.handled = 1;
    // Made unsigned so that characters above 127 do not turn negative where char is signed.
    const auto character = static_cast<uint8_t>(parameters->key.character);
    if (character == kEditReturn || character == kEditEnter) {
        name_edit_close(item);
        item->touch(nullptr);
        return 0;
    }
    te_text_edit_key_e(edit, character);
    return 0;
}

int32_t se_stance_edit_view_function_idle(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE*) {
    if (SE_STANCE_EDIT_DATA_HNDL data = data_of(item))
        if (const te_text_edit_hndl edit = (*data)->text_edit) te_text_edit_idle(edit);
    return 0;
}

int32_t se_stance_edit_view_function_activate(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE*) {
    SE_STANCE_EDIT_DATA_HNDL data = data_of(item);
    const te_text_edit_hndl edit = data ? (*data)->text_edit : te_text_edit_hndl();
    if (!edit) return 0;
    // Starts the idle calls that deactivating stopped; the edit itself was kept open.
    vi_view_item_idle_set(item, 0);
    te_text_edit_activate(edit);
    return 0;
}

int32_t se_stance_edit_view_function_deactivate(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE*) {
    SE_STANCE_EDIT_DATA_HNDL data = data_of(item);
    const te_text_edit_hndl edit = data ? (*data)->text_edit : te_text_edit_hndl();
    if (!edit) return 0;
    vi_view_item_idle_clear(item);
    // Stores the name but, unlike name_edit_close, keeps the edit and edited_id, so typing can go
    // on when the window is active again.
    se_stance_edit_name_set_from_text_edit_e(item);
    te_text_edit_deactivate(edit);
    return 0;
}

int32_t se_stance_edit_view_function_dispose(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE*) {
    SE_STANCE_EDIT_DATA_HNDL data = data_of(item);
    if (!data) return 0;
    if (const te_text_edit_hndl edit = (*data)->text_edit) {
        // The last chance to keep a name being typed: its text must be read before the edit is
        // disposed, and the edit before the block holding its handle.
        se_stance_edit_name_set_from_text_edit_e(item);
        te_text_edit_dispose(edit);
        dw_dance_window_text_edit_hndl_set(vi_view_item_owner_window_id_get_f(item), nullptr);
    }
    mm_handle_dispose(data);
    item->item_data_set(0);
    return 0;
}

int32_t se_stance_edit_view_function_clear(vic_view_item_class*, VW_FUNCTION_PARAMETER_TYPE* parameters) {
    // Clearing fills with the background colour, so white is set first.
    gm_color_background_set(kEditColourWhite);
    if (parameters) gm_2d_rect_clear(&parameters->rect);
    return 0;
}

// ---- names ----

bool se_stance_edit_name_get_f(int32_t document, int32_t id, char* name) {
    // False for a document without data as well as for a stance without a name.
    DT_DATA_HNDL palette = dc_document_data_hndl_get_f(document);
    return palette && sn_stance_name_get_f(palette, id, name);
}

// Renames a stance as one undoable command and answers the error state. An equal name leaves the
// undo state and the changed mark alone, which matters because deactivating and saving store the
// name even when nothing was typed.
bool se_stance_edit_name_set_e(int32_t document, int32_t window, int32_t id, const char* name) {
    DT_DATA_HNDL palette = dc_document_data_hndl_get_f(document);
    if (!palette || !name) return em_error_occurred_f();
    const dt_stamp_type stamp = dc_document_command_stamp_next_get_f(document);
    char current[SN_NAME_SIZE] = {};
    sn_stance_name_get_f(palette, id, current);
    char wanted[SN_NAME_SIZE] = {};
    // Cut to the stored size before comparing, so that an overlong name whose kept part is already
    // stored does not count as a change.
    st_str_copy_f(wanted, name, SN_NAME_SIZE);
    if (std::strcmp(current, wanted) != 0) {
        // True means failure: the undo is cleared and the edit rolled back under the document's
        // current command. On success the undo is set to the same stamp the change was made with.
        if (sn_stance_name_set_e(palette, id, wanted, stamp)) {
            dc_document_undo_clear(document);
            de_dance_edit_rollback(document);
        } else {
            dc_document_undo_set(document, stamp);
            dc_document_changed_set(document);
            dc_document_command_set(document, SN_COMMAND_RENAME);
        }
    }
    // Done in every case, also after an equal name or a rollback, so the windows show what the
    // palette now holds.
    dn_dance_windows_update(document, window, nullptr, nullptr, VW_WINDOW_KIND_ANY);
    return em_error_occurred_f();
}

bool se_stance_edit_name_set_from_text_edit_e(vic_view_item_class* item) {
    SE_STANCE_EDIT_DATA_HNDL data = data_of(item);
    const te_text_edit_hndl edit = data ? (*data)->text_edit : te_text_edit_hndl();
    if (!edit) return em_error_occurred_f();
    const int32_t id = (*data)->edited_id;
    char name[SN_NAME_SIZE] = {};
    // At most SN_NAME_LENGTH_MAX characters are copied into a zeroed buffer, which leaves a
    // terminator behind them. An emptied edit has length 0 and stores an empty name.
    const int16_t length = std::min<int16_t>(te_text_edit_text_size_get_f(edit), SN_NAME_LENGTH_MAX);
    if (Handle text = te_text_edit_text_get_e(edit); text && length > 0)
        std::memcpy(name, *text.as<char>(), size_t(length));
    return se_stance_edit_name_set_e(vi_view_item_document_id_get_f(item), vi_view_item_owner_window_id_get_f(item), id,
                                     name);
}

/*
 * Runs the modal dialog that edits a dance's stage floor record, draws its preview, and adds the
 * command that opens it. While the dialog is up, changes go straight into the record from
 * data_modified_get_f, and the stage and camera windows are updated after handled messages, so a
 * cancel has to rebuild the floor's geometry from the record put back. Control messages arrive in
 * childs_message_f, which stores the new value, refreshes the preview and updates the windows. The
 * preview holds no floor of its own: it finds the dialog through the root view and draws that same
 * record.
 */
#include "stage_maker/stage_maker.h"

#include <cstring>

#include "camera/camera_commands.h"
#include "core/command_manager.h"
#include "dance_windows/dance_command_lists.h"
#include "dance_commands/edit_dialogs.h"
#include "core/environment_state.h"
#include "core/error_manager.h"
#include "core/strings_by_number.h"
#include "dance/dancer.h"
#include "dance/stage_floor.h"
#include "dance_windows/dance_windows.h"
#include "documents/document.h"
#include "documents/preferences.h"
#include "figure_drawing/stage_floor_draw.h"
#include "platform/graphics_manager.h"
#include "platform/standard_dialogs.h"
#include "skeleton/joint_selection.h"
#include "view_framework/numeric_edits.h"
#include "view_framework/simple_controls.h"
#include "view_framework/view_windows.h"

namespace {

constexpr int16_t kMakerFont = 0;
constexpr int16_t kMakerDigits = 2;
constexpr uint32_t kMakerTwoColours = 2;
// The group borders: the item whose rectangle they frame, from first to last, and their title.
struct maker_group {
    // Both ends are included, and the loop in create_e walks every item number between them, so
    // renumbering the template's items changes what a border surrounds.
    int16_t id, first, last, title;
};
constexpr maker_group kMakerGroups[] = {
    {SMC_ITEM_SIZE_GROUP, 5, SMC_ITEM_UNITS, SMC_TEXT_SIZE_GROUP},
    {SMC_ITEM_PATTERN_GROUP, SMC_ITEM_GRID, SMC_ITEM_PLAIN, SMC_TEXT_PATTERN_GROUP},
    {SMC_ITEM_CELLS_GROUP, SMC_ITEM_ACROSS_LABEL, SMC_ITEM_BACK, SMC_TEXT_LINES_GROUP},
};
constexpr int16_t kMakerGroupMargin = 8;

// Gives null for a null record or one smaller than a whole floor structure, so callers test the
// result before reading fields. The pointer leads into the handle's block, which is why code here
// fetches it again after calls that may work on the record instead of keeping it.
SF_STAGE_FLOOR_TYPE_STRUCT* maker_floor_of(DT_DATA_HNDL record) {
    return record && hm_handle_size(record.number()) >= SF_STAGE_FLOOR_SIZE ? *record.as<SF_STAGE_FLOOR_TYPE_STRUCT>()
                                                                            : nullptr;
}

// Null when the root of the view is not this dialog; the preview then falls back to plain
// behaviour.
smc_stage_maker_class* maker_of(ve_view_class* view) {
    return dynamic_cast<smc_stage_maker_class*>(view->root_get_f());
}

// Picks a colour with the prompt of list 1210 and applies it to the floor; false when the floor
// could not take it.
bool maker_colour_choose_f(DT_DATA_HNDL floor, int16_t prompt, int16_t which, const gm_color_type& from) {
    char text[256];
    st_indexed_str_get_f(SMC_STRING_LIST, prompt, text);
    gm_color_type chosen{};
    // Leaving the colour dialog without a choice counts as success: the floor is untouched and the
    // caller goes on to its usual redraw.
    if (!di_dialog_color_get_f(&chosen, &from, text)) return true;
    return sf_stage_floor_change_color_f(floor, which, &chosen);
}

} // namespace

// Running -------------------------------------------------------------------------------------------

smc_stage_maker_class* smc_stage_maker_class::create_f(DT_DATA_HNDL floor, int32_t document) {
    auto* dialog = new smc_stage_maker_class;
    dialog->document_ = document;
    if (!dnc_modal_data_dialog_open_f(dialog, SMC_COMMAND, VW_WINDOW_KIND_STAGE_MAKER, SMC_TEMPLATE, floor))
        return nullptr;
    return dialog;
}

bool smc_stage_maker_class::do_f(DT_DATA_HNDL floor, int32_t document) {
    // A dialog that could not be opened gives false, the same answer as a cancel, so the caller
    // does not mark the document changed.
    smc_stage_maker_class* dialog = create_f(floor, document);
    return dialog && dialog->modal_run_ok_f();
}

int32_t smc_stage_maker_class::modal_handle_f() {
    // The id is read before the base call, since handling an event may close the dialog. Looking
    // the window up by that id afterwards shows whether this object is still there before its
    // members are used again.
    const int32_t id = id_get_f();
    const int32_t result = dtd_data_dialog_class::modal_handle_f();
    // Cancel copied the record back, yet the camera windows went on drawing the floor built from
    // the abandoned sizes: its parts are built anew from the record put back, as a size change does.
    if (vw_view_window_obj_get_f(id) == this && result == item_id_cancel_get_f())
        sf_stage_floor_create_geometry_f(data_modified_get_f());
    return result;
}

// Answers true on failure, unlike item_create_f, which answers true on success. The base builds
// the template's items first; the borders are then laid around the rectangles of those items.
bool smc_stage_maker_class::create_e() {
    text_font_set(kMakerFont);
    if (dtd_data_dialog_class::create_e()) return true;
    for (const maker_group& g : kMakerGroups) {
        // Grows from the first item found. Starting the union from the empty rectangle instead
        // would stretch the border towards the window's origin.
        gm_2d_rect_type around{};
        bool any = false;
        for (int16_t n = g.first; n <= g.last; ++n) {
            gm_2d_rect_type r{};
            if (!template_item_bounds_get_f(n, &r)) continue;
            if (any)
                gm_2d_rect_union(&around, &r, &around);
            else
                around = r;
            any = true;
        }
        if (!any) continue;
        // A negative inset enlarges the rectangle: items spanning 20 to 100 get a border from 12
        // to 108.
        gm_2d_rect_inset(&around, -kMakerGroupMargin, -kMakerGroupMargin);
        char title[256];
        st_indexed_str_get_f(SMC_STRING_LIST, g.title, title);
        if (!bdv_border_view::create_border_view_f(this, g.id, around.top, around.left, around.bottom, around.right,
                                                   title))
            return true;
    }
    // The cells group's title follows the pattern, now that the group exists.
    pattern_items_set(data_modified_get_f());
    size_calc();
    return em_error_occurred_f();
}

bool smc_stage_maker_class::item_create_f(int16_t n) {
    // Without a record every item is left to the base, as the special fields below exist only to
    // edit a floor.
    if (!data_modified_get_f()) return dtd_data_dialog_class::item_create_f(n);
    switch (n) {
    case SMC_ITEM_WIDTH:
    case SMC_ITEM_DEPTH: {
        auto* field = fte_float_edit_view_class::float_edit_view_create_from_template_f(this, n);
        if (!field) return false;
        field->units_set(pf_preferences_units_get_f());
        field->range_set(SMC_SIZE_MIN, SMC_SIZE_MAX);
        return true;
    }
    case SMC_ITEM_ACROSS:
    case SMC_ITEM_BACK: {
        auto* field = lge_long_edit_view_class::long_edit_view_create_from_template_f(this, n);
        if (!field) return false;
        field->range_set(SMC_COUNT_MIN, SMC_COUNT_MAX);
        return true;
    }
    case SMC_ITEM_PREVIEW: {
        gm_2d_rect_type r{};
        if (!template_item_bounds_get_f(n, &r)) return false;
        auto* preview = new smc_stage_view_class;
        // The init call answers true on failure; the half-made view is then disposed here and the
        // item reported as not created.
        if (preview->init_view_item_e(this, n, SMC_PREVIEW_KIND, r.top, r.left, r.bottom, r.right, 0, nullptr)) {
            preview->dispose();
            return false;
        }
        return true;
    }
    case SMC_ITEM_FRAME_1:
    case SMC_ITEM_FRAME_2: return bdv_border_view::border_view_create_from_template_f(this, n) != nullptr;
    default: return dtd_data_dialog_class::item_create_f(n);
    }
}

// Items and record ------------------------------------------------------------------------------------

bool smc_stage_maker_class::item_values_set_e() {
    DT_DATA_HNDL floor = data_modified_get_f();
    SF_STAGE_FLOOR_TYPE_STRUCT* f = maker_floor_of(floor);
    if (!f) return em_error_occurred_f();
    char units[256];
    item_string_set_e(SMC_ITEM_UNITS, pf_preferences_units_name_get_f(units));
    // The record takes on the units of the preferences, matching the units name just shown and the
    // units given to the width and depth fields.
    f->units = pf_preferences_units_get_f();
    pattern_items_set(floor);
    // Fetched again because pattern_items_set worked on the dialog and the record in between.
    f = maker_floor_of(floor);
    if (auto* width = dynamic_cast<fte_float_edit_view_class*>(child_find_f(SMC_ITEM_WIDTH)))
        width->float_set(f->stage_width, kMakerDigits);
    if (auto* depth = dynamic_cast<fte_float_edit_view_class*>(child_find_f(SMC_ITEM_DEPTH)))
        depth->float_set(f->stage_depth, kMakerDigits);
    if (!en_has_color) item_hide(SMC_ITEM_STAGE_COLOUR);
    if (auto* across = dynamic_cast<lge_long_edit_view_class*>(child_find_f(SMC_ITEM_ACROSS)))
        across->value_set(f->patterns_across);
    if (auto* back = dynamic_cast<lge_long_edit_view_class*>(child_find_f(SMC_ITEM_BACK)))
        back->value_set(f->patterns_back);
    item_value_set_e(SMC_ITEM_BORDER, f->border);
    return em_error_occurred_f();
}

// Brings the pattern-dependent items in line with the record. For a checkerboard the three radio
// buttons become 0, 1, 0, the counts are shown under the squares title and the border box appears;
// for plain the counts, their group and the border box are hidden. It may run before the cells
// group exists, so missing children are passed over.
void smc_stage_maker_class::pattern_items_set(DT_DATA_HNDL floor) {
    const SF_STAGE_FLOOR_TYPE_STRUCT* f = maker_floor_of(floor);
    if (!f) return;
    // Copied out of the record first, so the many item calls below do not depend on the pointer
    // staying good.
    const char pattern = f->pattern;
    const bool border = f->border;
    item_value_set_e(SMC_ITEM_GRID, pattern == SF_PATTERN_GRID);
    item_value_set_e(SMC_ITEM_CHECKERBOARD, pattern == SF_PATTERN_CHECKERBOARD);
    item_value_set_e(SMC_ITEM_PLAIN, pattern == SF_PATTERN_PLAIN);
    for (int16_t id : {SMC_ITEM_GRID, SMC_ITEM_CHECKERBOARD, SMC_ITEM_PLAIN})
        if (ve_view_class* radio = child_find_f(id)) radio->touch(nullptr);
    stage_item_touch();
    for (int16_t id :
         {SMC_ITEM_ACROSS_LABEL, SMC_ITEM_BACK_LABEL, SMC_ITEM_ACROSS, SMC_ITEM_BACK, SMC_ITEM_CELLS_GROUP}) {
        if (pattern != SF_PATTERN_PLAIN)
            item_show(id);
        else
            item_hide(id);
    }
    if (auto* group = dynamic_cast<vic_view_item_class*>(child_find_f(SMC_ITEM_CELLS_GROUP)))
        group->title_set_indexed_string(SMC_STRING_LIST,
                                        pattern == SF_PATTERN_GRID ? SMC_TEXT_LINES_GROUP : SMC_TEXT_SQUARES_GROUP);
    if (pattern == SF_PATTERN_CHECKERBOARD)
        item_show(SMC_ITEM_BORDER);
    else
        item_hide(SMC_ITEM_BORDER);
    // The border flag is only shown here, never cleared, so it survives a switch to another
    // pattern and is back when the checkerboard returns.
    item_value_set_e(SMC_ITEM_BORDER, border);
}

void smc_stage_maker_class::stage_item_touch() {
    if (ve_view_class* preview = child_find_f(SMC_ITEM_PREVIEW)) {
        preview->touch(nullptr);
        preview->update(true);
    }
}

// Copies the four fields into the record and rebuilds the floor from it. A field that cannot be
// read leaves its stored value alone, and the preview is touched only for a value that differs:
// with 40 stored, typing 40 again changes nothing, while 50 is stored and redrawn.
bool smc_stage_maker_class::fields_store_f() {
    DT_DATA_HNDL floor = data_modified_get_f();
    if (!maker_floor_of(floor)) return false;
    float size = 0.0f;
    const auto size_store = [&](int16_t id, float SF_STAGE_FLOOR_TYPE_STRUCT::*field) {
        auto* edit = dynamic_cast<fte_float_edit_view_class*>(child_find_f(id));
        if (!edit || !edit->float_get_f(&size) || maker_floor_of(floor)->*field == size) return;
        maker_floor_of(floor)->*field = size;
        stage_item_touch();
    };
    size_store(SMC_ITEM_WIDTH, &SF_STAGE_FLOOR_TYPE_STRUCT::stage_width);
    size_store(SMC_ITEM_DEPTH, &SF_STAGE_FLOOR_TYPE_STRUCT::stage_depth);
    bool read = false;
    const auto count_store = [&](int16_t id, int16_t SF_STAGE_FLOOR_TYPE_STRUCT::*field) {
        auto* edit = dynamic_cast<lge_long_edit_view_class*>(child_find_f(id));
        int32_t count = 0;
        read = edit && edit->long_get_f(&count);
        if (!read || maker_floor_of(floor)->*field == count) return;
        maker_floor_of(floor)->*field = int16_t(count);
        stage_item_touch();
    };
    count_store(SMC_ITEM_ACROSS, &SF_STAGE_FLOOR_TYPE_STRUCT::patterns_across);
    count_store(SMC_ITEM_BACK, &SF_STAGE_FLOOR_TYPE_STRUCT::patterns_back);
    // The stamp rises on each pass that reaches this point, even when no field differed. The
    // geometry is built after the stores so that it follows the new sizes and counts.
    ++maker_floor_of(floor)->data_header.stamp;
    return sf_stage_floor_create_geometry_f(floor) && read;
}

bool smc_stage_maker_class::item_values_store_f() { return fields_store_f(); }

// Only tests that the fields can be read; the values read are dropped. The first failure stops
// further reading, so a single message is shown however many fields are wrong.
bool smc_stage_maker_class::item_values_validate_f() {
    float size = 0.0f;
    int32_t count = 0;
    bool valid = true;
    for (int16_t id : {SMC_ITEM_WIDTH, SMC_ITEM_DEPTH}) {
        auto* edit = dynamic_cast<fte_float_edit_view_class*>(child_find_f(id));
        valid = valid && edit && edit->float_get_f(&size);
    }
    for (int16_t id : {SMC_ITEM_ACROSS, SMC_ITEM_BACK}) {
        auto* edit = dynamic_cast<lge_long_edit_view_class*>(child_find_f(id));
        // Hidden with the plain pattern, the counts are not the user's to mend.
        valid = valid && (!edit || !edit->visable_get_f() || edit->long_get_f(&count));
    }
    if (!valid) em_error_report_with_indexed_string(SMC_TEXT_OUT_OF_RANGE, SMC_STRING_LIST);
    return valid;
}

int32_t smc_stage_maker_class::childs_message_f(ve_view_class* sender, int32_t message, intptr_t value) {
    DT_DATA_HNDL floor = data_modified_get_f();
    if (!floor || !sender) return 0;
    // The base has first say, and a message it takes ends here without the window updates below.
    if (dtd_data_dialog_class::childs_message_f(sender, message, value)) return 1;
    DT_DATA_HNDL figure = sf_stage_floor_figure_get_or_create_f(floor);
    DT_DATA_HNDL skeleton = sf_stage_floor_skeleton_get_f(floor);
    JTS_SELECTION_HNDL joints = skeleton ? jts_joint_selection_create_f(skeleton) : JTS_SELECTION_HNDL();
    DT_DATA_HNDL colours = figure ? dr_dancer_joints_color_table_get_f(figure) : DT_DATA_HNDL();
    jts_joint_selection_dispose(joints);
    if (!figure || !skeleton || !joints || !colours) return 0;
    switch (sender->id_get_f()) {
    case SMC_ITEM_BACKGROUND_COLOUR:
    case SMC_ITEM_STAGE_COLOUR: {
        const bool background = sender->id_get_f() == SMC_ITEM_BACKGROUND_COLOUR;
        const SF_STAGE_FLOOR_TYPE_STRUCT* f = maker_floor_of(floor);
        if (!maker_colour_choose_f(floor, background ? SMC_TEXT_BACKGROUND_COLOUR : SMC_TEXT_STAGE_COLOUR,
                                   background ? 3 : 0, background ? f->background_color : f->stage_color))
            return 0;
        stage_item_touch();
        break;
    }
    case SMC_ITEM_WIDTH:
    case SMC_ITEM_DEPTH:
    case SMC_ITEM_ACROSS:
    case SMC_ITEM_BACK:
        if (fields_store_f()) stage_item_touch();
        break;
    case SMC_ITEM_GRID:
    case SMC_ITEM_CHECKERBOARD:
    case SMC_ITEM_PLAIN: {
        const int32_t id = sender->id_get_f();
        const char pattern = id == SMC_ITEM_GRID           ? SF_PATTERN_GRID
                             : id == SMC_ITEM_CHECKERBOARD ? SF_PATTERN_CHECKERBOARD
                                                           : SF_PATTERN_PLAIN;
        const bool changed = maker_floor_of(floor)->pattern != pattern;
        // Stored before pattern_items_set, which reads the pattern back from the record to choose
        // what to show.
        maker_floor_of(floor)->pattern = pattern;
        if (changed) pattern_items_set(floor);
        break;
    }
    case SMC_ITEM_BORDER: {
        SF_STAGE_FLOOR_TYPE_STRUCT* f = maker_floor_of(floor);
        f->border = f->border ? 0 : 1;
        item_value_set_e(SMC_ITEM_BORDER, f->border);
        stage_item_touch();
        break;
    }
    case SMC_ITEM_FLOOR_TEXTURE:
    case SMC_ITEM_BACKDROP_TEXTURE: {
        const bool ok = sender->id_get_f() == SMC_ITEM_FLOOR_TEXTURE
                            ? acc_stage_floor_add_texture_f(floor, document_)
                            : acc_stage_background_add_texture_f(floor, document_);
        if (!ok) return 0;
        stage_item_touch();
        break;
    }
    case SMC_ITEM_DEFAULT: pf_preferences_hndl_set_use_id_e(floor); break;
    default: break;
    }
    // Reached by each case that did not return early, including senders with no case of their own,
    // so the open windows follow the edit before the dialog is closed.
    for (int16_t kind : {VW_WINDOW_KIND_STAGE, VW_WINDOW_KIND_CAMERA})
        dn_dance_windows_update(document_, -1, nullptr, nullptr, kind);
    return 1;
}

// The preview --------------------------------------------------------------------------------------------

void smc_stage_view_class::color_setup() {
    smc_stage_maker_class* maker = maker_of(this);
    const SF_STAGE_FLOOR_TYPE_STRUCT* f = maker ? maker_floor_of(maker->data_modified_get_f()) : nullptr;
    if (!f) {
        vic_view_item_class::color_setup();
        return;
    }
    gm_color_foreground_set(1);
    // With two colours or fewer the floor's own background colour cannot be shown, so an indexed
    // colour stands in for the RGB one.
    if (gm_colors_available_current_get_f() <= kMakerTwoColours)
        gm_color_background_set(1);
    else
        gm_color_rgb_background_set(&f->background_color);
}

void smc_stage_view_class::draw() {
    smc_stage_maker_class* maker = maker_of(this);
    DT_DATA_HNDL floor = maker ? maker->data_modified_get_f() : DT_DATA_HNDL();
    if (!floor) return;
    gm_2d_rect_type b{};
    bounds_get(&b);
    // Clearing paints with the background set in color_setup, which puts the floor's background
    // colour behind the drawing.
    gm_2d_rect_clear(&b);
    gm_2d_rect_frame(&b);
    // Keeps the floor inside the item's rectangle; the pop must match it before the base draws.
    gm_clip_push_set(&b);
    sf_stage_floor_draw(floor, &b);
    gm_clip_pop();
    // Drawing the floor may leave another foreground colour, so it is set back before the base
    // draws.
    gm_color_foreground_set(1);
    vic_view_item_class::draw();
}

namespace {

// Stage Maker stands in the lists of the windows that show the dance's floor.
constexpr DNC_COMMAND_ROW_TYPE kSharedRows[] = {
    {DNC_LIST_STAGE | DNC_LIST_PRINT_PREVIEW | DNC_LIST_CAMERA | DNC_LIST_FIGURE_EDITOR,
     {SMC_COMMAND, sg_stage_command_function_stage_maker, 0, 0}},
};

} // namespace

uint8_t sg_stage_command_function_stage_maker(int16_t, intptr_t, int32_t window, char phase) {
    if (phase != CM_PHASE_ENABLE && phase != CM_PHASE_RUN) return CM_PHASE_NOT_HANDLED;
    // The command is enabled without looking for a floor; running it on a window that has none
    // answers 0 and does nothing.
    if (phase == CM_PHASE_ENABLE) return 1;
    DT_DATA_HNDL floor = dw_dance_window_stage_floor_get_f(window);
    if (!floor) return 0;
    const int32_t document = vw_view_window_document_id_get_f(window);
    // Only an accepted dialog marks the document changed. The redraws below run after a cancel as
    // well, because the windows may still show the floor as it was during editing.
    if (smc_stage_maker_class::do_f(floor, document)) dc_document_changed_set(document);
    vw_view_window_touch(window, nullptr);
    for (int16_t kind :
         {VW_WINDOW_KIND_STAGE, VW_WINDOW_KIND_PRINT_PREVIEW, VW_WINDOW_KIND_CAMERA, VW_WINDOW_KIND_FIGURE_EDITOR})
        dn_dance_windows_update(document, window, nullptr, nullptr, kind);
    return 1;
}

void smc_stage_maker_install() { dnc_command_rows_install(kSharedRows); }

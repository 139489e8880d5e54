/*
 * Lets the user dress one part of a figure with a picture, its placement and tiling, a material
 * and a colour, working live on the dancer's own records. The controls are built from the template
 * and filled from the records of the joint selected in joints_. A change arrives in
 * childs_message_f, which saves the records for undo, lets item_change_f write the new value and
 * then redraws the preview and, if needed, the dance windows. Switching joint only changes that
 * selection and fills the controls again. Since nothing waits for OK, undoing a cancelled dialog
 * is up to the edit its caller opened.
 */
#include "camera/texture_dialog.h"

#include <cmath>
#include <cstring>

#include "camera/figure_select_dialog.h"
#include "camera/image_files.h"
#include "camera/joint_selection_view.h"
#include "core/error_manager.h"
#include "core/strings_by_number.h"
#include "dance/dance.h"
#include "dance/dance_selection.h"
#include "dance/dancer.h"
#include "dance/stage_floor.h"
#include "dance_windows/dance_windows.h"
#include "documents/document.h"
#include "dt_data/dt_undo.h"
#include "file/folders.h"
#include "platform/graphics_manager.h"
#include "platform/standard_dialogs.h"
#include "host/events/events.h"
#include "graphics_filters/image_file_read.h"
#include "render/pixmap.h"
#include "skeleton/joint_data.h"
#include "skeleton/skeleton.h"
#include "skeleton/skeleton_joint_ranges.h"
#include "view_framework/control_view.h"
#include "view_framework/directory_combo_box.h"
#include "view_framework/joint_selection_combo_box.h"
#include "view_framework/numeric_edits.h"
#include "view_framework/popup_menus.h"
#include "view_framework/simple_controls.h"
#include "view_framework/up_down_and_slider.h"
#include "view_framework/view_windows.h"
#include "widgets/view_controls.h"

namespace {

constexpr int16_t kTextureFont = 0;
constexpr int16_t kTwoDecimals = 2, kOneDecimal = 1;
constexpr float kMoveLimit = 100.0f, kScaleLimit = 1000.0f, kDegreesLimit = 360.0f;
// These maxima limit the number fields and also stand for the full width of the matching sliders.
constexpr float kShininessMax = 10.0f, kTransparencyMax = 1.0f;
// The rotation step is in radians, as the record is: 0.1 shows as about 5.73 degrees in the field.
constexpr float kRotateStep = 0.1f, kScaleStep = 0.1f, kMoveStep = 0.03f;
constexpr float kDegreesPerRadian = 57.29578f;
// The row number is stored as the mapping type, so the order here must follow the values of
// jot_joint_mapping_type: choosing 17015, the third row, stores 2.
constexpr int32_t kMappingStrings[] = {17012, 17013, 17015, 17016};
constexpr int16_t kTextItems[] = {26, 27, 28};
// Hidden for the stage figure, where the dialog stays on the joint it was opened with.
constexpr int16_t kStageHidden[] = {TED_ITEM_JOINT_MENU, TED_ITEM_COLOUR, TED_ITEM_JOINT_LABEL};
// The texture items: enabled while the joint's texture has a picture.
constexpr int16_t kTextureItems[] = {3,  4,  9,  10, 11, 12, 13, 14, 15, 16, 17, 23, 24, 25, 26,
                                     27, 28, 29, 30, 31, 32, 33, 35, 36, 42, 43, 44, 45, 46};
// The number fields, their arrows and ranges.
struct texture_field {
    // The arrows number is the template item of the up-down control that item_create_f attaches to
    // the field.
    int16_t id, arrows;
    float minimum, maximum;
    int16_t digits;
};
// Looked up by id when a field is created and when it is shown, so a number field needs a row here
// to get its range, arrows and digits.
constexpr texture_field kFields[] = {
    {TED_ITEM_MOVE_X, 42, -kMoveLimit, kMoveLimit, kTwoDecimals},
    {TED_ITEM_MOVE_Y, 43, -kMoveLimit, kMoveLimit, kTwoDecimals},
    {TED_ITEM_SCALE_X, 44, -kScaleLimit, kScaleLimit, kTwoDecimals},
    {TED_ITEM_SCALE_Y, 45, -kScaleLimit, kScaleLimit, kTwoDecimals},
    {TED_ITEM_ROTATION, 46, -kDegreesLimit, kDegreesLimit, kTwoDecimals},
    {TED_ITEM_SHININESS, 47, 0.0f, kShininessMax, kOneDecimal},
    {TED_ITEM_TRANSPARENCY, 48, 0.0f, kTransparencyMax, kOneDecimal},
};

// The preview's bars: zoom 10000 in -36000..32000 step 50, scrolls -1000..1000 step 1.
constexpr SKV_VIEW_CONTROLS_SETTINGS_TYPE kPreviewControls{10000, -36000, 32000, 50, 0, -1000, 1000, 1, 0, 0, 0, 0};

// The joint menu with its rows' names unindented: the closed menu draws its row from the left
// edge, and on a deep skeleton the depth indentation pushes the name out of the box.
class texture_joint_menu : public jsc_joint_selection_combo_box_class {
public:
    // Only the pointer moves past the leading spaces, the caller's text stays as it is; a null
    // text is passed on unchanged.
    int32_t row_append_string_f(const char* text) override {
        while (text && *text == ' ') ++text;
        return jsc_joint_selection_combo_box_class::row_append_string_f(text);
    }
};

// Selects the menu's row naming the joint; nothing when the joint is not listed.
void texture_joint_menu_show(jsc_joint_selection_combo_box_class* menu, SK_SKELETON_HNDL skeleton, int16_t joint) {
    // Each row's name is turned back into a joint id and compared with the wanted one. The search
    // stops before the menu's "none" row.
    char name[256];
    for (int32_t row = 0; row < menu->none_row_get_f(); ++row)
        if (menu->row_string_get(row, name, sizeof name) &&
            skj_joint_id_get_by_display_name_f(skeleton, name) == joint) {
            menu->row_selected_set(row);
            return;
        }
}

// Brings an angle in radians into the range from 0 up to TED_ROTATION_MODULO. The remainder of
// fmod keeps the sign of the angle, so a negative one is raised by one modulus: -0.1 becomes
// TED_ROTATION_MODULO - 0.1.
float rotation_reduce(float radians) {
    float r = std::fmod(radians, TED_ROTATION_MODULO);
    return r < 0 ? r + TED_ROTATION_MODULO : r;
}

} // namespace

// Running --------------------------------------------------------------------------------------------

ted_texture_dialog_class* ted_texture_dialog_class::create_f(DT_DATA_HNDL dancer, JTS_SELECTION_HNDL joints,
                                                             int32_t document, const char* title) {
    if (!dancer || !joints) return nullptr;
    SK_SKELETON_HNDL skeleton = dr_dancer_skeleton_get_f(dancer);
    // Only a selection of exactly one joint is passed through the gathering; a larger one is taken
    // as the caller made it.
    if (jts_joints_selected_count_get_f(joints) == 1) jts_joint_selection_deformed_gather(skeleton, joints);
    auto* dialog = new ted_texture_dialog_class;
    dialog->dancer_ = dancer;
    // The caller's handle itself is kept, not a copy. It must outlive the dialog, the joint menu
    // rewrites it, and the caller disposes it afterwards.
    dialog->joints_ = joints;
    dialog->document_ = document;
    if (dialog->dialog_dialog_from_template_init_e(TED_WINDOW_KIND, DIC_STYLE_MOVABLE_MODAL, title, TED_TEMPLATE) == -1)
        return nullptr;
    // The window may have been made although an error is pending, in which case it is taken down
    // again here.
    if (em_error_occurred_f()) {
        dialog->dispose();
        return nullptr;
    }
    return dialog;
}

bool ted_texture_dialog_class::do_f(DT_DATA_HNDL dancer, JTS_SELECTION_HNDL joints, int32_t document,
                                    const char* title) {
    ted_texture_dialog_class* dialog = create_f(dancer, joints, document, title);
    if (!dialog) return false;
    // The records already hold the user's changes when this returns, whichever button ended the
    // dialog. On false the caller has to roll them back, as the stage commands do by ending their
    // edit with an error pending.
    const bool ok = dialog->modal_run_ok_f();
    if (ok) dc_document_changed_set(document);
    return ok;
}

void ted_texture_dialog_class::dispose() {
    // Only the dance selection belongs to the dialog. The joints are left alone because they are
    // the caller's.
    dn_dance_selection_dispose(dance_selection_);
    dance_selection_ = {};
    dft_dialog_from_template_class::dispose();
}

// Returns true on failure, as the other methods ending in _e do here, while item_create_f returns
// true on success.
bool ted_texture_dialog_class::create_e() {
    text_font_set(kTextureFont);
    // Made before the base class creates the items, because the preview is built from this
    // selection.
    dance_selection_ = dn_dance_selection_create_f();
    if (!dance_selection_ || dn_dance_selection_set_e(dance_selection_, dr_dancer_id_get_f(dancer_), 0, 0)) return true;
    if (dft_dialog_from_template_class::create_e()) return true;
    for (int16_t id : kTextItems)
        if (ve_view_class* text = child_find_f(id)) text->text_size_set(TED_TEXT_SIZE);
    if (preview_) {
        preview_->zoom_to_fit_f(AMV_CONTENTS_SELECTED);
        // The floor is seen from above, its front towards the viewer.
        if (stage_figure_f() && joint_get_f() == 0) {
            preview_->simple_view_change(2);
            preview_->rotate_track_do(nullptr, 180.0f, 1);
        }
    }
    return em_error_occurred_f();
}

bool ted_texture_dialog_class::item_create_f(int16_t n) {
    // A number field is made complete in one go: the control, its range, a first value that sets
    // the digits, and its arrows. The arrows' own item numbers therefore have nothing left to
    // create further down.
    for (const texture_field& f : kFields) {
        if (f.id != n) continue;
        auto* field = fte_float_edit_view_class::float_edit_view_create_from_template_f(this, n);
        if (!field) return false;
        field->range_set(f.minimum, f.maximum);
        field->float_set(0.0f, f.digits);
        return udc_up_down_control_class::up_down_control_create_and_attach_f(this, f.arrows, field, true) != nullptr;
    }
    switch (n) {
    case TED_ITEM_FILE_MENU:
        file_menu_ = dcb_directory_combo_box_class::directory_combo_box_create_from_template_f(this, n);
        return file_menu_ != nullptr;
    case TED_ITEM_PREVIEW: {
        gm_2d_rect_type r{};
        if (!template_item_bounds_get_f(n, &r)) return false;
        preview_ = tdv_texture_dialog_view_class::create_texture_dialog_view_view_f(
            this, n, r.top, r.left, r.bottom, r.right, document_, dance_selection_, joints_, "");
        if (!preview_) return false;
        // The preview gets its own duplicate of the dance selection, so disposing the dialog's one
        // does not take it away. The joints are passed as the shared handle.
        preview_->dance_display_hndl_set(dt_data_duplicate_f(dance_selection_));
        preview_->joints_display_hndl_set(joints_);
        // The bars and buttons around the preview take five consecutive item numbers starting
        // here, so the template has to keep them in a row.
        const int16_t c = TED_ITEM_CONTROLS_FIRST;
        return skv_view_controls_add_init_f(preview_, c, int16_t(c + 1), int16_t(c + 2), int16_t(c + 3), int16_t(c + 4),
                                            -1, &kPreviewControls);
    }
    case TED_ITEM_JOINT_MENU: {
        gm_2d_rect_type r{};
        if (!template_item_bounds_get_f(n, &r)) return false;
        // The function passed in reports failure with true, like create_e. The skeleton is set
        // only once the box itself exists.
        joint_menu_ = ctv_create_f<texture_joint_menu>([&](texture_joint_menu* menu) {
            if (menu->combo_box_init_e(this, n, r.top, r.left, r.bottom, r.right)) return true;
            menu->skeleton_change(dr_dancer_skeleton_get_f(dancer_));
            return em_error_occurred_f();
        });
        return joint_menu_ != nullptr;
    }
    case TED_ITEM_MAPPING: {
        auto* menu = cmb_combo_box_class::combo_box_create_from_template_f(this, n);
        if (!menu) return false;
        char text[256];
        for (int32_t id : kMappingStrings) menu->row_append_string_f(st_string_get_f(text, id));
        return true;
    }
    case TED_ITEM_SHININESS_SLIDER:
    case TED_ITEM_TRANSPARENCY_SLIDER: {
        slv_slider_view_class* slider = slv_slider_view_class::slider_view_create_from_template_f(this, n);
        if (!slider) return false;
        slider->min_set(0);
        // A slider counts in steps of its own width, so values are scaled both ways. On a slider
        // 200 wide, shininess 2.5 of 10 stands at 50, and 50 reads back as 2.5.
        slider->max_set(slider->width_get_f());
        (n == TED_ITEM_SHININESS_SLIDER ? shininess_slider_ : transparency_slider_) = slider;
        return true;
    }
    case TED_ITEM_MODE_MOVE:
    case TED_ITEM_MODE_SCALE:
    case TED_ITEM_MODE_ROTATE: {
        // Icons, items and mode numbers run in the same order: the distance from
        // TED_ITEM_MODE_MOVE selects the icon and is also the mode the button stands for.
        auto* button = icb_icon_button_class::icon_button_create_from_template_f(
            this, n, int16_t(TED_ICON_FIRST + n - TED_ITEM_MODE_MOVE), true, true, "", ICB_TITLE_NONE);
        if (!button) return false;
        button->value_set(n - TED_ITEM_MODE_MOVE == mode_);
        return true;
    }
    case TED_ITEM_FRAME_1:
    case TED_ITEM_FRAME_2: return bdv_border_view::border_view_create_from_template_f(this, n) != nullptr;
    default:
        // The arrows come with their fields.
        if (n >= TED_ITEM_UP_DOWN_FIRST && n < TED_ITEM_RELOAD) return true;
        return dft_dialog_from_template_class::item_create_f(n);
    }
}

bool ted_texture_dialog_class::item_values_set_e() {
    items_fill();
    return em_error_occurred_f();
}

// The records ------------------------------------------------------------------------------------------

int16_t ted_texture_dialog_class::joint_get_f() {
    // The first selected joint is replaced by the start joint of its range, and that is where the
    // texture and material are looked up and inserted. Code that needs the records should use this
    // number and not the selected joint. No selection gives -1.
    const int16_t joint = jts_joint_selected_get_f(joints_);
    if (joint < 0) return -1;
    return sjr_joint_range_start_joint_get_f(dr_dancer_skeleton_get_f(dancer_), joint);
}

// Looked up afresh on each call, since inserting, removing or rolling back can change which record
// the joint has.
JOT_JOINT_TEXTURE_HNDL ted_texture_dialog_class::texture_get_f() {
    return jot_joint_texture_get_from_dancer_f(dancer_, joint_get_f());
}

JOM_JOINT_MATERIAL_HNDL ted_texture_dialog_class::material_get_f() {
    return jom_joint_material_get_from_dancer_f(dancer_, joint_get_f());
}

bool ted_texture_dialog_class::stage_figure_f() { return dr_dancer_id_get_f(dancer_) == SF_FLOOR_FIGURE_ID; }

// Counts a change of the joint's texture and does nothing when there is none. Remove and Revert
// call it before the record is deleted or rolled back, the value edits after writing.
void ted_texture_dialog_class::stamp_raise() {
    if (JOT_JOINT_TEXTURE_HNDL texture = texture_get_f()) ++(*texture)->changed_stamp;
}

void ted_texture_dialog_class::field_show(int16_t id, float value) {
    // An id without a row in the table, or a control that was not created, is passed over
    // silently.
    for (const texture_field& f : kFields)
        if (f.id == id)
            if (auto* field = dynamic_cast<fte_float_edit_view_class*>(child_find_f(id)))
                field->float_set(value, f.digits);
}

void ted_texture_dialog_class::texture_items_enable(bool enabled) {
    // Remembered because childs_message_f needs it to decide whether the mouse in the preview
    // works on the texture.
    texture_items_enabled_ = enabled;
    for (int16_t id : kTextureItems) item_enable_change(id, enabled);
}

// Makes the controls show the selected joint. It runs after creation and again whenever the joint
// or its records are replaced, and it may itself add records to the dancer.
void ted_texture_dialog_class::items_fill() {
    const int16_t joint = joint_get_f();
    if (joint < 0) return;
    // A joint without a material or texture gets a new one here, as the editing code reads and
    // writes both. If that fails, the controls keep what they showed.
    if (!material_get_f()) {
        JOM_JOINT_MATERIAL_HNDL material = jom_joint_material_create_f();
        if (!material || !jom_material_hndl_insert_f(material, dancer_, joint)) return;
    }
    if (!texture_get_f()) {
        JOT_JOINT_TEXTURE_HNDL texture = jot_joint_texture_create_f();
        if (!texture || !jot_texture_hndl_insert_f(texture, dancer_, joint)) return;
    }
    // Local copies, so that the control calls below do not work through pointers into the records.
    const JOT_JOINT_TEXTURE_TYPE_STRUCT t = **texture_get_f();
    const JOM_JOINT_MATERIAL_TYPE_STRUCT m = **material_get_f();
    field_show(TED_ITEM_MOVE_X, t.translation.x);
    field_show(TED_ITEM_MOVE_Y, t.translation.y);
    field_show(TED_ITEM_SCALE_X, t.scale.x);
    field_show(TED_ITEM_SCALE_Y, t.scale.y);
    // The record holds radians and the field shows degrees: 1.5708 appears as 90.00.
    field_show(TED_ITEM_ROTATION, t.rotation * kDegreesPerRadian);
    field_show(TED_ITEM_SHININESS, m.shininess);
    field_show(TED_ITEM_TRANSPARENCY, m.transparency);
    item_value_set_e(TED_ITEM_REPEAT_U, t.map_style_x);
    item_value_set_e(TED_ITEM_REPEAT_V, t.map_style_y);
    item_value_set_e(TED_ITEM_TILE, t.mapping_style != 0);
    // The two repeat boxes matter only to a tiled texture, so they are shown only while tiling is
    // on.
    for (int16_t id : {TED_ITEM_REPEAT_U, TED_ITEM_REPEAT_V}) {
        if (t.mapping_style != 0)
            item_show(id);
        else
            item_hide(id);
    }
    if (auto* mapping = dynamic_cast<cmb_combo_box_class*>(child_find_f(TED_ITEM_MAPPING)))
        mapping->row_selected_set(t.mapping_type);
    if (shininess_slider_)
        shininess_slider_->value_set(int32_t(m.shininess / kShininessMax * shininess_slider_->width_get_f()));
    if (transparency_slider_)
        transparency_slider_->value_set(
            int32_t(m.transparency / kTransparencyMax * transparency_slider_->width_get_f()));
    // The menu is rebuilt first, because the row chosen below must be a row of the new list.
    file_menu_fill();
    PIX_PIXMAP_HNDL pixmap = pix_pixmap_get_f(texture_get_f());
    FM_FILE_IDENTIFIER_TYPE file{};
    if (pixmap && file_menu_ && pix_pixmap_identifier_set_from_path_f(pixmap, &file)) {
        // A picture that is not in the list yet is appended and therefore gets the last row: with
        // 13 rows after adding, that is row 12.
        int32_t row = file_menu_->file_find_f(&file);
        if (row < 0) {
            file_menu_->file_add_f(&file);
            row = file_menu_->row_count_get_f() - 1;
        }
        file_menu_->row_selected_set(row);
    } else if (file_menu_) {
        // Row 0 says that there is no texture. It is also shown when the picture's file cannot be
        // determined.
        file_menu_->row_selected_set(0);
    }
    em_error_reset(); // a picture whose file is gone still dresses the part
    texture_items_enable(pixmap != nullptr);
    if (joint_menu_) texture_joint_menu_show(joint_menu_, dr_dancer_skeleton_get_f(dancer_), joint);
    if (stage_figure_f())
        for (int16_t id : kStageHidden) item_hide(id);
}

void ted_texture_dialog_class::file_menu_fill() {
    if (!file_menu_) return;
    file_menu_->empty_list();
    char text[256];
    // These two rows must stay first and in this order, since item_change_f recognises them by the
    // numbers 0 and 1. File rows start at 2.
    file_menu_->row_append_string_f(st_string_get_f(text, TED_STRING_NO_TEXTURE));
    file_menu_->row_append_string_f(st_string_get_f(text, TED_STRING_OTHER));
    FM_FILE_IDENTIFIER_TYPE folder{};
    DIR_DIRECTORY_IDENTIFIER_TYPE directory{};
    if (pix_pixmap_texture_directory_get_f(&folder) && dir_file_to_directory_identifier_f(&folder, &directory))
        file_menu_->directory_files_add_f(&directory, 0);
    // The pictures the document already uses.
    const int32_t dancers = dn_dancer_count_get_f(document_);
    // Runs one past the last dancer to include the stage figure: with 3 dancers, 0 to 2 are the
    // dancers and 3 is the stage figure. That one is only searched for, not created, so it may be
    // none.
    for (int32_t i = 0; i <= dancers; ++i) {
        DT_DATA_HNDL dancer =
            i < dancers ? dn_dancer_hndl_indexed_get_f(document_, i) : sf_stage_floor_figure_find_f(document_);
        DT_DATA_HNDL array = dancer ? jat_attributes_array_get_f(dancer) : DT_DATA_HNDL();
        const int32_t groups = array ? dt_data_element_count_get_f(array) : 0;
        for (int32_t n = 0; n < groups; ++n) {
            PIX_PIXMAP_HNDL pixmap = jot_joint_texture_pixmap_get_f(jat_attrib_group_get_f(array, n));
            FM_FILE_IDENTIFIER_TYPE file{};
            // A file already listed, from the texture folder or from another joint, is not added
            // twice.
            if (pixmap && pix_pixmap_identifier_set_from_path_f(pixmap, &file) && file_menu_->file_find_f(&file) < 0)
                file_menu_->file_add_f(&file);
        }
    }
    // A missing folder or file only shortens the list. Left pending, its error would make
    // item_values_set_e report failure.
    em_error_reset();
}

// Puts the picture of a file on the current joint. With share set, a pixmap the document already
// has may be reused; without it the file is always read from disk.
bool ted_texture_dialog_class::texture_from_file_f(const FM_FILE_IDENTIFIER_TYPE* file, bool share) {
    JOT_JOINT_TEXTURE_HNDL texture = texture_get_f();
    if (!texture || !jat_attrib_group_get_from_dancer_f(dancer_, joint_get_f())) return false;
    // Kept for the reload button, even if reading the file fails below.
    file_ = *file;
    PIX_PIXMAP_HNDL pixmap{};
    const int32_t first = vw_view_window_find_f(document_, VW_WINDOW_KIND_ANY, -2, 0);
    // A shared picture starts at the current frame of the document's first window found, or at 0
    // without one. An unshared one does not get a start frame set.
    const int32_t frame = share && first != -1 ? dw_dance_window_current_frame_get_f(first) : 0;
    if (share) {
        // The start frame is stored in the pixmap, so the same file alone is not enough to share
        // it. A pixmap starting at frame 30 is not reused at frame 50; the file is read again. A
        // match is held by an added reference.
        PIX_PIXMAP_HNDL found = drt_document_pixmap_search_f(document_, file);
        if (found && pix_pixmap_animation_frame_start_get_f(found) == frame)
            pixmap = dt_data_reference_add_f(found, DT_REF_KIND_STORE_ORIGINAL_DATA_ON_DISK);
    }
    if (!pixmap) {
        pixmap = iif_image_file_read_f(file);
        if (pixmap && share) pix_pixmap_animation_frame_start_set_e(pixmap, frame);
    }
    if (!pixmap) {
        // The error left by the reader is replaced by the dialog's own message.
        em_error_reset();
        char text[256];
        em_error_report_with_string("%s", st_string_get_f(text, TED_STRING_UNREADABLE));
        return false;
    }
    // Fetched again after the file work, so that the pixmap goes to the record the joint has now.
    texture = texture_get_f();
    if (!jot_joint_texture_set_pixmap(texture, pixmap)) return false;
    // Recorded as an insertion under the texture once it is attached, so that undoing takes the
    // new picture out again.
    dtu_data_undo_insert_f(texture.as<DT_DATA_HEADER_TYPE_STRUCT>(), pixmap);
    items_fill();
    return true;
}

// Messages ---------------------------------------------------------------------------------------------

int32_t ted_texture_dialog_class::childs_message_f(ve_view_class* sender, int32_t message, intptr_t value) {
    // The base class sees each message first; one it handles goes no further.
    if (dft_dialog_from_template_class::childs_message_f(sender, message, value)) return 1;
    if (!sender) return 0;
    // Answered before any record is touched, so that merely moving the mouse leaves nothing on the
    // undo list.
    if (message == TED_MESSAGE_CURSOR) {
        if (mode_ != TED_MODE_NONE && pix_pixmap_get_f(texture_get_f()))
            gm_cursor_set(int16_t(TED_CURSOR_FIRST + mode_), 0, 0);
        em_error_reset();
        return 1;
    }
    const int16_t joint = joint_get_f();
    jat_joint_attrib_group_array_hndl_type group = jat_attrib_group_get_from_dancer_f(dancer_, joint);
    JOT_JOINT_TEXTURE_HNDL texture = texture_get_f();
    JOM_JOINT_MATERIAL_HNDL material = material_get_f();
    // item_change_f uses the texture and material without checking them, so a message is dropped
    // unless both exist.
    if (!group || !texture || !material) return 0;
    // The texture is saved with the document from now on, and both records come back on undo.
    dt_data_memory_only_set(texture.as<DT_DATA_HEADER_TYPE_STRUCT>(), false);
    // Both must be saved before the change is made, because undo needs the old values. If either
    // cannot be saved, the change is refused.
    if (!dtu_data_undo_add_f(group, texture.as<DT_DATA_HEADER_TYPE_STRUCT>()) ||
        !dtu_data_undo_add_f(group, material.as<DT_DATA_HEADER_TYPE_STRUCT>()))
        return 0;
    const int16_t id = int16_t(sender->id_get_f());
    // False means that the dance windows need no update and Revert stays as it is; only the
    // preview is redrawn.
    if (!item_change_f(id, message, value)) {
        if (preview_) preview_->update(true);
        return 1;
    }
    item_enable(TED_ITEM_REVERT);
    if (preview_) {
        // Worked out again after every change, since the change may have switched the mode or
        // removed the picture. The override is off only while a mode is chosen and the texture
        // items are enabled.
        preview_->mouse_override_set(!(mode_ != TED_MODE_NONE && texture_items_enabled_));
        preview_->update(true);
    }
    for (int16_t kind : {VW_WINDOW_KIND_STAGE, VW_WINDOW_KIND_CAMERA})
        dn_dance_windows_update(document_, -1, nullptr, nullptr, kind);
    return 1;
}

// Writes the change of one control into the records; both must exist. True lets the caller enable
// Revert and redraw the dance windows. The cases that end with break share the stamp at the end,
// the others return their own answer.
bool ted_texture_dialog_class::item_change_f(int16_t id, int32_t message, intptr_t value) {
    // These pointers are for the cases that write a value directly. Cases that delete, replace or
    // roll back a record look it up again instead, because the pointers may no longer fit.
    JOT_JOINT_TEXTURE_TYPE_STRUCT* t = *texture_get_f();
    JOM_JOINT_MATERIAL_TYPE_STRUCT* m = *material_get_f();
    // False when the control is missing or gives no number; the record then keeps its old value.
    auto field_value = [this](int16_t field_id, float* out) {
        auto* field = dynamic_cast<fte_float_edit_view_class*>(child_find_f(field_id));
        return field && field->float_get_f(out);
    };
    float v = 0;
    switch (id) {
    case TED_ITEM_REVERT:
        stamp_raise();
        dtu_data_changes_rollback_f(dancer_);
        items_fill();
        item_disable(TED_ITEM_REVERT);
        // Returning true would make the caller enable the Revert button again right after it was
        // disabled.
        return false;
    case TED_ITEM_REMOVE:
        stamp_raise();
        jot_texture_hndl_delete_f(texture_get_f(), dancer_, joint_get_f());
        // Also gives the joint a new texture record without a picture, so that later messages
        // still find one.
        items_fill();
        return true;
    case TED_ITEM_FILE_MENU: {
        const int32_t row = file_menu_ ? file_menu_->value_get_f() : -1;
        FM_FILE_IDENTIFIER_TYPE file{};
        if (row == 0) {
            jot_texture_hndl_delete_f(texture_get_f(), dancer_, joint_get_f());
            items_fill();
            return false; // only the preview follows
        }
        // A file picked through the prompt is read anew, while the listed files below may share a
        // pixmap the document has.
        if (row == 1) {
            if (!cui_prompt_for_image_f(&file) || !texture_from_file_f(&file, false)) return false;
        } else if (!file_menu_->file_get_f(&file, row) || !texture_from_file_f(&file, true)) {
            return false;
        }
        item_enable(TED_ITEM_REMOVE);
        stamp_raise();
        return true;
    }
    case TED_ITEM_CHOOSE: {
        FM_FILE_IDENTIFIER_TYPE file{};
        if (!cui_prompt_for_image_f(&file) || !texture_from_file_f(&file, true)) return false;
        stamp_raise();
        return true;
    }
    case TED_ITEM_RELOAD:
        // An empty name means that no file has been used in this dialog yet. Sharing is off,
        // otherwise the pixmap already in memory could be found instead of the file being read
        // again.
        if (!file_.name[0] || !texture_from_file_f(&file_, false)) return false;
        stamp_raise();
        return true;
    case TED_ITEM_COPY:
        copy_from_joint();
        stamp_raise();
        return true;
    case TED_ITEM_COLOUR: colour_choose(); return true;
    case TED_ITEM_JOINT_MENU: {
        const int16_t joint = joint_menu_ ? joint_menu_->joint_selected_get_f() : -1;
        if (joint < 0) return false;
        // The menu's joint replaces the whole selection. This has to come before items_fill, which
        // reads the joint from it; the preview is told separately and zooms to the new part.
        jts_joints_selection_set_all(joints_, false);
        jts_joint_selection_set(joints_, joint, true);
        if (preview_) {
            preview_->joints_selection_set_e(joints_);
            preview_->joints_display_hndl_set(joints_);
            preview_->zoom_to_fit_f(AMV_CONTENTS_SELECTED);
        }
        items_fill();
        return true;
    }
    case TED_ITEM_MOVE_X:
        if (!field_value(id, &v)) return false;
        t->translation.x = v;
        break;
    case TED_ITEM_MOVE_Y:
        if (!field_value(id, &v)) return false;
        t->translation.y = v;
        break;
    case TED_ITEM_SCALE_X:
        if (!field_value(id, &v)) return false;
        t->scale.x = v;
        break;
    case TED_ITEM_SCALE_Y:
        if (!field_value(id, &v)) return false;
        t->scale.y = v;
        break;
    case TED_ITEM_ROTATION:
        if (!field_value(id, &v)) return false;
        // The field allows -360 to 360 degrees, the record holds reduced radians. An entry of -90
        // becomes -1.5708 and is then raised by TED_ROTATION_MODULO.
        t->rotation = rotation_reduce(v / kDegreesPerRadian);
        break;
    case TED_ITEM_MAPPING: {
        auto* mapping = dynamic_cast<cmb_combo_box_class*>(child_find_f(id));
        const int32_t row = mapping ? mapping->value_get_f() : -1;
        // No chosen row, or one beyond the list, must not be stored as a mapping type.
        if (row < 0 || row >= int32_t(std::size(kMappingStrings))) return false;
        t->mapping_type = static_cast<jot_joint_mapping_type>(row);
        break;
    }
    case TED_ITEM_TILE:
        t->mapping_style = static_cast<jot_joint_mapping_style>(item_value_get_f(id) ? 1 : 0);
        for (int16_t repeat : {TED_ITEM_REPEAT_U, TED_ITEM_REPEAT_V}) {
            if (t->mapping_style)
                item_show(repeat);
            else
                item_hide(repeat);
        }
        break;
    case TED_ITEM_REPEAT_U: t->map_style_x = item_value_get_f(id) ? 1 : 0; break;
    case TED_ITEM_REPEAT_V: t->map_style_y = item_value_get_f(id) ? 1 : 0; break;
    case TED_ITEM_SHININESS_SLIDER:
    case TED_ITEM_TRANSPARENCY_SLIDER: {
        const bool shine = id == TED_ITEM_SHININESS_SLIDER;
        slv_slider_view_class* slider = shine ? shininess_slider_ : transparency_slider_;
        const float range = shine ? kShininessMax : kTransparencyMax;
        const int32_t steps = slider ? slider->width_get_f() : 0;
        // A missing slider or one without width would lead to a division by zero below.
        if (steps <= 0) return false;
        const float chosen = float(slider->value_get_f()) / float(steps) * range;
        (shine ? m->shininess : m->transparency) = chosen;
        field_show(shine ? TED_ITEM_SHININESS : TED_ITEM_TRANSPARENCY, chosen);
        // Returns without raising the stamp, which belongs to the texture; only the material has
        // changed here.
        return true;
    }
    case TED_ITEM_SHININESS:
    case TED_ITEM_TRANSPARENCY: {
        if (!field_value(id, &v)) return false;
        const bool shine = id == TED_ITEM_SHININESS;
        (shine ? m->shininess : m->transparency) = v;
        // The slider follows the typed value: shininess 4 on a slider 200 wide gives 4 / 10 * 200
        // = 80.
        if (slv_slider_view_class* slider = shine ? shininess_slider_ : transparency_slider_)
            slider->value_set(int32_t(v / (shine ? kShininessMax : kTransparencyMax) * slider->width_get_f()));
        return true;
    }
    case TED_ITEM_MODE_MOVE:
    case TED_ITEM_MODE_SCALE:
    case TED_ITEM_MODE_ROTATE:
        // Clicking the lit button switches it off and leaves no mode, so dragging then changes
        // nothing.
        mode_set(item_value_get_f(id) ? int16_t(id - TED_ITEM_MODE_MOVE) : int16_t(TED_MODE_NONE));
        return true;
    case TED_ITEM_PREVIEW:
        // Message 0 starts a drag and the release message ends it; steps arriving outside the two
        // are ignored. drag_step raises the stamp itself, so this case does not go through the
        // shared end.
        if (message == 0) tracking_ = true;
        if (message == FJS_MESSAGE_RELEASE) {
            gm_cursor_set(0, 0, 0);
            tracking_ = false;
        }
        if (message == FJS_MESSAGE_DRAG_STEP && tracking_ && value) {
            const auto* step = reinterpret_cast<const gm_2d_point_type*>(value);
            drag_step(step->h, step->v, (he_modifiers_get_f() & HE_SHIFT_KEY) != 0);
        }
        return true;
    default: return false;
    }
    stamp_raise();
    return true;
}

void ted_texture_dialog_class::mode_set(int16_t mode) {
    // Each button is set by comparing its place with the mode, so at most one is lit.
    mode_ = mode;
    for (int16_t id = TED_ITEM_MODE_MOVE; id <= TED_ITEM_MODE_ROTATE; ++id)
        item_value_set_e(id, id - TED_ITEM_MODE_MOVE == mode_);
}

void ted_texture_dialog_class::drag_step(int16_t dh, int16_t dv, bool shift) {
    JOT_JOINT_TEXTURE_HNDL texture = texture_get_f();
    // Without a picture there is nothing to place. The error is cleared so that the drag does not
    // leave one pending.
    if (!texture || !pix_pixmap_get_f(texture)) {
        em_error_reset();
        return;
    }
    JOT_JOINT_TEXTURE_TYPE_STRUCT* t = *texture;
    // Fixed steps per mouse event, whatever the distance: fine control with a slow hand.
    const float h = dh > 0 ? 1.0f : dh < 0 ? -1.0f : 0.0f;
    // Vertical distances grow downwards on screen, so the sign is turned: dv = -7 gives 1, dv = 7
    // gives -1.
    const float up = dv < 0 ? 1.0f : dv > 0 ? -1.0f : 0.0f;
    switch (mode_) {
    // The horizontal part comes first and the vertical part follows in a second switch, so a
    // diagonal step applies both. Without a mode the function leaves here, before any stamp is
    // raised.
    case TED_MODE_ROTATE: t->rotation = rotation_reduce(t->rotation + kRotateStep * h); break;
    case TED_MODE_SCALE: t->scale.x += kScaleStep * h; break;
    case TED_MODE_MOVE: t->translation.x += kMoveStep * h; break;
    default: return;
    }
    ++t->changed_stamp;
    switch (mode_) {
    // Moving up turns against moving right. A step right and down adds 0.1 twice, while a step
    // right and up cancels out.
    case TED_MODE_ROTATE: t->rotation = rotation_reduce(t->rotation - kRotateStep * up); break;
    case TED_MODE_SCALE:
        t->scale.y += kScaleStep * up;
        // Shift evens out the two scales on upward steps, taking the one nearer to zero. With x at
        // 1.5 and y raised from 1.2 to 1.3, x becomes 1.3; with x at 1.0, y would become 1.0.
        if (shift && up > 0) {
            if (std::fabs(t->scale.x) > std::fabs(t->scale.y))
                t->scale.x = t->scale.y;
            else
                t->scale.y = t->scale.x;
        }
        break;
    default: t->translation.y += kMoveStep * up; break;
    }
    ++t->changed_stamp;
    // The result is copied before the fields are updated, so showing one value does not depend on
    // the pointer into the record.
    const JOT_JOINT_TEXTURE_TYPE_STRUCT shown = *t;
    field_show(TED_ITEM_MOVE_X, shown.translation.x);
    field_show(TED_ITEM_MOVE_Y, shown.translation.y);
    field_show(TED_ITEM_SCALE_X, shown.scale.x);
    field_show(TED_ITEM_SCALE_Y, shown.scale.y);
    field_show(TED_ITEM_ROTATION, shown.rotation * kDegreesPerRadian);
}

void ted_texture_dialog_class::colour_choose() {
    SK_SKELETON_HNDL skeleton = dr_dancer_skeleton_get_f(dancer_);
    DT_DATA_HNDL table = dr_dancer_joints_color_table_get_f(dancer_);
    // childs_message_f saves only the texture and material, so the colour table has to be saved
    // for undo here, before it is changed.
    if (!skeleton || !table || !dtu_data_undo_add_f(dancer_, table)) return;
    table = dr_dancer_joints_color_table_get_f(dancer_);
    gm_color_type current{}, chosen{};
    // The colour dialog opens with the colour of the part's start joint, but the chosen one goes
    // to all selected joints.
    skj_joint_color_table_entry_get(skeleton, joint_get_f(), table, &current);
    char prompt[256];
    st_indexed_str_get_f(TED_COLOUR_PROMPT_LIST, 1, prompt);
    if (di_dialog_color_get_f(&chosen, &current, prompt))
        skj_joint_color_table_selected_set(skeleton, joints_, table, &chosen);
}

void ted_texture_dialog_class::copy_from_joint() {
    // Both selections are temporary and only receive the answer of the figure dialog. They are
    // disposed at the end on every path, also after Cancel.
    DT_DATA_HNDL chosen_dancers = dn_dance_selection_create_f();
    JTS_SELECTION_HNDL chosen_joints = jts_joint_selection_create_f(dr_dancer_skeleton_get_f(dancer_));
    if (chosen_dancers && chosen_joints &&
        fsd_figure_select_dialog_class::do_f(document_, chosen_dancers, chosen_joints, TED_COPY_PROMPT)) {
        // Only the first chosen dancer counts. An id of -1 leaves no source and so no joint, and
        // then the texture, material and colour steps below each find nothing to copy.
        const int32_t id = dn_dance_selection_dancer_id_get_f(chosen_dancers, 0);
        DT_DATA_HNDL source = id == -1 ? DT_DATA_HNDL() : dn_dancer_hndl_get_f(document_, id);
        // The chosen dancer's own skeleton names its part.
        const int16_t picked = jts_joint_selected_get_f(chosen_joints);
        const int16_t joint = source && picked >= 0
                                  ? sjr_joint_range_start_joint_get_f(dr_dancer_skeleton_get_f(source), picked)
                                  : int16_t(-1);
        JOT_JOINT_TEXTURE_HNDL from_texture =
            joint >= 0 ? jot_joint_texture_get_from_dancer_f(source, joint) : JOT_JOINT_TEXTURE_HNDL();
        JOM_JOINT_MATERIAL_HNDL from_material =
            joint >= 0 ? jom_joint_material_get_from_dancer_f(source, joint) : JOM_JOINT_MATERIAL_HNDL();
        if (from_texture && texture_get_f()) {
            // The whole texture record is taken over, with placement, tiling and mapping. The
            // picture is set afterwards with a reference of its own, so that both joints hold it.
            dt_data_copy_e(from_texture.as<DT_DATA_HEADER_TYPE_STRUCT>(),
                           texture_get_f().as<DT_DATA_HEADER_TYPE_STRUCT>());
            // The picture itself is shared, not copied.
            if (PIX_PIXMAP_HNDL shared = pix_pixmap_get_f(from_texture))
                jot_joint_texture_set_pixmap(texture_get_f(),
                                             dt_data_reference_add_f(shared, DT_REF_KIND_STORE_ORIGINAL_DATA_ON_DISK));
        }
        if (from_material && material_get_f())
            dt_data_copy_e(from_material.as<DT_DATA_HEADER_TYPE_STRUCT>(),
                           material_get_f().as<DT_DATA_HEADER_TYPE_STRUCT>());
        DT_DATA_HNDL table = dr_dancer_joints_color_table_get_f(dancer_);
        // The colour is read from the source's single joint through the source's skeleton, but
        // written to every selected joint of this dancer. Its table is saved for undo first and
        // fetched again for writing.
        DT_DATA_HNDL from_table = joint >= 0 ? dr_dancer_joints_color_table_get_f(source) : DT_DATA_HNDL();
        gm_color_type colour{};
        if (table && from_table && dtu_data_undo_add_f(dancer_, table) &&
            skj_joint_color_table_entry_get(dr_dancer_skeleton_get_f(source), joint, from_table, &colour))
            skj_joint_color_table_selected_set(dr_dancer_skeleton_get_f(dancer_), joints_,
                                               dr_dancer_joints_color_table_get_f(dancer_), &colour);
        // A source part without some of these records is no failure, so errors from the lookups
        // are dropped before the controls are filled with the new values.
        em_error_reset();
        items_fill();
    }
    dn_dance_selection_dispose(chosen_dancers);
    jts_joint_selection_dispose(chosen_joints);
}

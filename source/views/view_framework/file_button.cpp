/*
 * Keeps one file shortcut in an icon button and turns presses, drops and window records into
 * changes or messages about it. file_set_f is the one place that fills the shortcut; creation
 * calls it directly, while drops and restore_e come through file_change_f, which also redraws and
 * clears fixed_. empty_ is the shared guard: while it is set, file_ and display_ count as holding
 * nothing, and drawing, messages, help and saving all test it first.
 */
#include "view_framework/file_button.h"

#include <cstring>

#include "core/environment_state.h"
#include "core/error_manager.h"
#include "file/file_formats.h"
#include "file/file_paths.h"

namespace {

constexpr const char* kFileButtonHelpEmpty = "Command click to add shortcut to the selected disk, folder or file";
constexpr const char* kFileButtonHelpApplication = "Lists the open animations and palettes";
constexpr const char* kFileButtonHelpFull = "Command click to remove shortcut";

void file_button_text_copy(char* buffer, int16_t size, const char* text) {
    if (!buffer || size <= 0) return;
    // strncpy writes no terminator when the text fills the space, so the last byte is set by hand:
    // a size of 5 keeps four characters.
    std::strncpy(buffer, text, size_t(size - 1));
    buffer[size - 1] = 0;
}

} // namespace

fbn_file_button_class* fbn_file_button_class::file_button_create_f(ve_view_class* parent, int16_t item_id, int16_t top,
                                                                   int16_t left, int16_t bottom, int16_t right,
                                                                   const FM_FILE_IDENTIFIER_TYPE* file, uint8_t value,
                                                                   uint8_t maximum, uint8_t, int16_t title_position) {
    return ctv_create_f<fbn_file_button_class>([&](fbn_file_button_class* button) {
        return button->file_button_init_e(parent, item_id, top, left, bottom, right, file, value, maximum,
                                          title_position);
    });
}

fbn_file_button_class* fbn_file_button_class::file_button_create_from_template_f(
    ven_view_enclosure_class* enclosure, int16_t item, const FM_FILE_IDENTIFIER_TYPE* file, uint8_t value,
    uint8_t maximum, uint8_t unused, int16_t title_position) {
    gm_2d_rect_type r{};
    // The lookup fills in the title, but only the bounds are used; the button is created with an
    // empty title.
    char title[256];
    if (!ctv_template_item_get_f(enclosure, item, &r, title)) return nullptr;
    return file_button_create_f(enclosure, item, r.top, r.left, r.bottom, r.right, file, value, maximum, unused,
                                title_position);
}

bool fbn_file_button_class::file_button_init_e(ve_view_class* parent, int16_t item_id, int16_t top, int16_t left,
                                               int16_t bottom, int16_t right, const FM_FILE_IDENTIFIER_TYPE* file,
                                               uint8_t value, uint8_t maximum, int16_t title_position) {
    button_value_ = value;
    title_position_ = title_position;
    // Set before file_set_f runs, because its call to empty() would otherwise dispose display data
    // that was never filled.
    empty_ = 1;
    if (icon_button_init_e(parent, item_id, top, left, bottom, right, 0, value != 0, maximum != 0, "",
                           icb_title_position_type(title_position), false))
        return true;
    // Decided by the argument alone: a file given at creation counts as fixed even if it has no
    // icon and the button stays empty.
    fixed_ = file != nullptr;
    // The call above passed only whether there is a maximum; the number itself goes in here.
    max_set(maximum);
    file_set_f(file);
    return em_error_occurred_f();
}

// ---- the shortcut ----

bool fbn_file_button_class::file_set_f(const FM_FILE_IDENTIFIER_TYPE* file) {
    // Releases the old display data before the lookup below writes new data over it.
    empty();
    if (!file) return true;
    file_ = *file;
    // file_ is already stored at this point, but without display data empty_ stays 1 and the
    // stored identifier is not used.
    if (fid_file_identifier_display_data_get_f(&display_, file, ffr_file_format_get_f(file), nullptr, false))
        empty_ = 0;
    return true;
}

// Null is allowed and leaves an empty button that is no longer fixed. The new file is set before
// the redraw so that its icon is the one drawn.
bool fbn_file_button_class::file_change_f(const FM_FILE_IDENTIFIER_TYPE* file) {
    file_set_f(file);
    clear(nullptr);
    update(true);
    fixed_ = 0;
    return true;
}

bool fbn_file_button_class::file_get_f(FM_FILE_IDENTIFIER_TYPE* out) const {
    if (empty_) return false;
    *out = file_;
    return true;
}

void fbn_file_button_class::empty() {
    // Makes repeated calls harmless: the display data is disposed once for each time it was
    // filled. fixed_ is left as it was.
    if (empty_) return;
    fid_file_identifier_display_data_dispose(&display_);
    empty_ = 1;
}

void fbn_file_button_class::icon_draw() {
    if (empty_) return;
    gm_2d_rect_type b{};
    bounds_get(&b);
    fid_file_identifier_display_icon_draw(&display_, &b);
}

void fbn_file_button_class::dispose() {
    // The display data belongs to this class, so it is released before the base class disposes the
    // rest.
    empty();
    icb_icon_button_class::dispose();
}

// ---- events ----

bool fbn_file_button_class::drag_file_acceptable_f(DragRef, const gm_2d_point_type*, const FM_FILE_IDENTIFIER_TYPE*) {
    // The file is not looked at, so one without an icon is accepted too and then leaves the button
    // empty.
    return true;
}

bool fbn_file_button_class::drag_file_receive_e(DragRef, const gm_2d_point_type*, const FM_FILE_IDENTIFIER_TYPE* file) {
    // A drop without a file keeps the present shortcut.
    if (file) file_change_f(file);
    return em_error_occurred_f();
}

int32_t fbn_file_button_class::parent_message_send_f(int32_t, intptr_t) {
    if (empty_) return ve_view_class::parent_message_send_f(FBN_MESSAGE_EMPTY, 0);
    // The value points at the button's own member, not at a copy, so it holds only while the
    // button lives and its shortcut is unchanged.
    return ve_view_class::parent_message_send_f(FBN_MESSAGE_OPEN, reinterpret_cast<intptr_t>(&file_));
}

int32_t fbn_file_button_class::mouse_right_down_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) {
    ve_view_class::mouse_down_f(point, modifiers, time);
    if (empty_) {
        // Calls the base version by name, because this class's own override would replace the
        // message with FBN_MESSAGE_EMPTY.
        ve_view_class::parent_message_send_f(FBN_MESSAGE_SET, 0);
    } else {
        empty();
        clear(nullptr);
        update(true);
    }
    return VE_MOUSE_HANDLED;
}

int16_t fbn_file_button_class::help_description_get_f(char* buffer, int16_t size, const gm_2d_point_type*) {
    FM_FILE_IDENTIFIER_TYPE application;
    en_application_file_identifier_get(&application);
    if (empty_)
        file_button_text_copy(buffer, size, kFileButtonHelpEmpty);
    else if (fm_file_identifiers_equal(&file_, &application))
        file_button_text_copy(buffer, size, kFileButtonHelpApplication);
    else
        file_button_text_copy(buffer, size, kFileButtonHelpFull);
    return 0;
}

bool fbn_file_button_class::help_name_get_f(char* buffer, int16_t size) {
    if (empty_) return icb_icon_button_class::help_name_get_f(buffer, size);
    if (!buffer || size <= 0) return true;
    // Leaves a terminated text even if the lookup below writes nothing.
    buffer[0] = 0;
    if (fixed_)
        fmi_file_identifier_name_get_f(&file_, buffer, size);
    else
        fm_file_identifier_path_get_f(&file_, buffer, size);
    return true;
}

// ---- saved with the window ----

bool fbn_file_button_class::save_e(DT_DATA_HNDL record) {
    // A fixed shortcut comes back from the creation call, so only a shortcut set later needs a
    // place in the record.
    if (empty_ || fixed_ || !record) return em_error_occurred_f();
    DT_DATA_HNDL directory = dt_data_field_hndl_get_f(record, FBN_SAVE_KIND);
    if (!directory)
        directory = dt_data_element_add_without_template_f(record, -1, FBN_SAVE_KIND,
                                                           int32_t(sizeof(DT_DATA_HEADER_TYPE_STRUCT)),
                                                           int32_t(sizeof(DT_DATA_HNDL)), DT_ELEMENT_KIND_DATA_HNDL);
    if (!directory) return em_error_occurred_f();
    FP_FILE_PATH_TYPE path = fp_file_path_create_f();
    if (!path) return em_error_occurred_f();
    bool failed = fp_file_path_set_e(path, &file_);
    if (!failed) {
        // The item id is the key restore_e searches by, so a button must keep its id between
        // saving and restoring.
        dt_data_id_set(path, id_get_f());
        failed = dt_data_element_hndl_insert_e(directory, path, 0);
    }
    // Until the insert succeeds the path belongs to this method, so a failure at either step must
    // release it here.
    if (failed) dt_data_dispose(path);
    return em_error_occurred_f();
}

bool fbn_file_button_class::restore_e(DT_DATA_HNDL record) {
    DT_DATA_HNDL directory = record ? dt_data_field_hndl_get_f(record, FBN_SAVE_KIND) : DT_DATA_HNDL();
    FP_FILE_PATH_TYPE path =
        directory ? dt_data_element_hndl_find_f(directory, DT_DATA_KIND_FILE_PATH, id_get_f()) : FP_FILE_PATH_TYPE();
    // A missing record, directory or entry ends up here as a null path. Only a result of 1 from
    // the update goes on; anything else leaves the present shortcut alone.
    if (!path || fp_file_path_update_e(path) != 1) return em_error_occurred_f();
    FM_FILE_IDENTIFIER_TYPE file;
    fmi_file_identifier_null_set(&file);
    if (fp_file_identifier_set_e(path, &file)) return true;
    // Going through file_change_f clears fixed_, so the restored shortcut is saved again with the
    // window next time.
    file_change_f(&file);
    return em_error_occurred_f();
}

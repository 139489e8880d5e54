// The file button: a small icon button holding one shortcut to a disk, folder or file. Pressed,
// it asks its parent to open the file ('OPEN', value: the file's identifier), or, empty,
// sends message 0. A command-click on an empty button asks the parent to set it to the current
// selection ('FSET'); on a full one it empties it. A file dropped on it replaces the shortcut.
// A shortcut given at creation is fixed (never saved, named in help by its file name); one set
// later is the user's, saved with the window under 'FBND' (a stored file path whose id is the
// button's item id) and named in help by its full path.
#pragma once

#include <cstdint>

#include "view_framework/simple_controls.h"
#include "file/file_manager.h"
#include "platform/file_display.h"

constexpr int32_t FBN_MESSAGE_OPEN = fourcc("OPEN");
constexpr int32_t FBN_MESSAGE_SET = fourcc("FSET");
constexpr int32_t FBN_MESSAGE_EMPTY = 0;
// The window-save directory of the user's shortcuts.
constexpr int32_t FBN_SAVE_KIND = fourcc("FBND");

class fbn_file_button_class : public icb_icon_button_class {
public:
    // A self-drawn icon button (value and maximum as given, the title position stored) holding
    // the file, fixed, or empty for null; the third byte carries nothing. Null after an error.
    static fbn_file_button_class* file_button_create_f(ve_view_class* parent, int16_t item_id, int16_t top,
                                                       int16_t left, int16_t bottom, int16_t right,
                                                       const FM_FILE_IDENTIFIER_TYPE* file, uint8_t value,
                                                       uint8_t maximum, uint8_t unused, int16_t title_position);
    // The same in the template item's bounds; null without its bounds or title.
    static fbn_file_button_class* file_button_create_from_template_f(ven_view_enclosure_class* enclosure, int16_t item,
                                                                     const FM_FILE_IDENTIFIER_TYPE* file, uint8_t value,
                                                                     uint8_t maximum, uint8_t unused,
                                                                     int16_t title_position);
    bool file_button_init_e(ve_view_class* parent, int16_t item_id, int16_t top, int16_t left, int16_t bottom,
                            int16_t right, const FM_FILE_IDENTIFIER_TYPE* file, uint8_t value, uint8_t maximum,
                            int16_t title_position);

    // Empties the button, then holds the file (null: stays empty) with its icon; the button
    // stays empty when the file has no icon. No redraw; true.
    bool file_set_f(const FM_FILE_IDENTIFIER_TYPE* file);
    // file_set_f, redrawn, and the shortcut becomes the user's; true.
    bool file_change_f(const FM_FILE_IDENTIFIER_TYPE* file);
    // The file; false when empty.
    bool file_get_f(FM_FILE_IDENTIFIER_TYPE* out) const;
    bool empty_get_f() const { return empty_ != 0; }
    bool fixed_get_f() const { return fixed_ != 0; }
    // Lets go of the file's icon; the button is then empty.
    void empty();

    // The file's icon in the bounds; nothing when empty.
    void icon_draw() override;
    // Empties the button first.
    void dispose() override;
    // Any file may be dropped; it replaces the shortcut.
    bool drag_file_acceptable_f(DragRef drag, const gm_2d_point_type* point,
                                const FM_FILE_IDENTIFIER_TYPE* file) override;
    bool drag_file_receive_e(DragRef drag, const gm_2d_point_type* point, const FM_FILE_IDENTIFIER_TYPE* file) override;
    // Whatever the icon button says, the parent hears 'OPEN' with the file, or 0 when empty.
    int32_t parent_message_send_f(int32_t message, intptr_t value) override;
    // Command-click: the parent hears 'FSET' when empty; a full button empties. Handled (0).
    int32_t mouse_right_down_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) override;
    // What a command-click does here; 0.
    int16_t help_description_get_f(char* buffer, int16_t size, const gm_2d_point_type* point) override;
    // A fixed shortcut's file name, a user's full path; empty: the view's own help name.
    bool help_name_get_f(char* buffer, int16_t size) override;
    // A user shortcut becomes the first path of the record's 'FBND' directory (made when
    // missing), with the item id as its id. Returns the error state.
    bool save_e(DT_DATA_HNDL record) override;
    // Takes the user shortcut saved for this item id when its file is found again; otherwise
    // the button keeps what it had. Returns the error state.
    bool restore_e(DT_DATA_HNDL record) override;

private:
    uint8_t button_value_{};
    int32_t title_position_{};
    FM_FILE_IDENTIFIER_TYPE file_{};
    uint8_t empty_ = 1;
    FID_FILE_IDENTIFIER_DISPLAY_DATA_TYPE display_{};
    uint8_t fixed_{};
};

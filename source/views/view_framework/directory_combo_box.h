// The directory combo box: a pop-up list of places, each row a file or folder with its icon
// and name. It lists a file followed by its enclosing folders outward to the volume and then
// the desktop, or the mounted volumes, whose changes it watches: a volume mounted that it does
// not list is announced to the parent as 'DCBN' (value: the volume's identifier), a listed one
// gone as 'DCBG'; the parent rebuilds the rows. Choosing a row sends the parent the row.
#pragma once

#include <cstdint>

#include "view_framework/popup_menus.h"
#include "dt_data/dt_data.h"
#include "file/file_manager.h"
#include "platform/file_display.h"

constexpr int32_t DCB_MESSAGE_VOLUME_NEW = fourcc("DCBN");
constexpr int32_t DCB_MESSAGE_VOLUME_GONE = fourcc("DCBG");

enum : int32_t {
    DCB_ROW_FILE = 0,
    DCB_ROW_TEXT = 1,
};

#pragma pack(push, 2)
// One row: the row records form one record of these (data kind 0, element kind 1).
struct DCB_ROW_RECORD_TYPE {
    int32_t kind;                                  // DCB_ROW_FILE or DCB_ROW_TEXT
    FM_FILE_IDENTIFIER_TYPE file;                  // a text row: an identifier with an empty name
    FID_FILE_IDENTIFIER_DISPLAY_DATA_TYPE display; // file rows only
};
#pragma pack(pop)
static_assert(sizeof(DCB_ROW_RECORD_TYPE) == 272);
static_assert(offsetof(DCB_ROW_RECORD_TYPE, file) == 4 && offsetof(DCB_ROW_RECORD_TYPE, display) == 268);

class dcb_directory_combo_box_class : public cmb_combo_box_class {
public:
    // An empty combo box, not watching volumes; null after an error.
    static dcb_directory_combo_box_class* directory_combo_box_create_f(ve_view_class* parent, int16_t item_id,
                                                                       int16_t top, int16_t left, int16_t bottom,
                                                                       int16_t right);
    // The same in the bounds of the enclosure's template item; null without its bounds or title.
    static dcb_directory_combo_box_class* directory_combo_box_create_from_template_f(
        ven_view_enclosure_class* enclosure, int16_t item);
    // The combo box, volume count 0 and no check yet. Returns the error state.
    bool directory_combo_box_init_e(ve_view_class* parent, int16_t item_id, int16_t top, int16_t left, int16_t bottom,
                                    int16_t right);

    // Copies the current file; true.
    bool current_file_get_f(FM_FILE_IDENTIFIER_TYPE* out) const;
    // Makes the file current and lists it with its parents, row 0 selected; true.
    bool current_file_change_f(const FM_FILE_IDENTIFIER_TYPE* file);
    // The same for a folder; false (nothing changed) when it cannot be read as an item.
    bool directory_change_f(const DIR_DIRECTORY_IDENTIFIER_TYPE* folder);
    bool current_directory_change_f(const DIR_DIRECTORY_IDENTIFIER_TYPE* folder) { return directory_change_f(folder); }
    // Empties the list, lists the current file and its parents, selects row 0; true.
    bool file_list_rebuild_f();
    // The file, then (unless it is the desktop) its enclosing folders outward to the top of its
    // volume, then the desktop; true.
    bool file_and_parents_add_f(const FM_FILE_IDENTIFIER_TYPE* file);
    // Lists every mounted volume and watches them from now on (through the mount table's
    // changes, host/files/folder_watch.h).
    void volumes_add_f();
    // Lists the folder's items in catalogue order, leaving out names beginning with "." and,
    // for a format other than 0, files of other formats; false at the first that cannot be
    // added.
    bool directory_files_add_f(const DIR_DIRECTORY_IDENTIFIER_TYPE* folder, int32_t format);
    // Adds a file row with the file's display name; true also for an invisible file, which is
    // left out; false when the row record cannot be made. Its icon is worked out when the rows
    // are first shown or read (row_icons_complete): the closed box shows a name alone.
    bool file_add_f(const FM_FILE_IDENTIFIER_TYPE* file);
    // Gives every row still without its icon the icon of its file's format, in the row record
    // and the menu.
    void row_icons_complete();
    // A text row (kind 1, no file); the row count, 0 when the row record cannot be made.
    int32_t row_append_string_f(const char* text) override;
    // A separator, kept as a text row so that row records and menu rows stay in step.
    int32_t row_separator_append_f() override;
    // Lets go of every row's icon and empties the rows.
    void empty_list() override;

    // Row lookups: false or -1 past the last row, the output then untouched. The record's icon
    // is complete.
    bool file_data_get_f(DCB_ROW_RECORD_TYPE* out, int32_t row);
    int32_t row_kind_get_f(int32_t row);
    // True for a file row whose name is not empty.
    bool file_get_f(FM_FILE_IDENTIFIER_TYPE* out, int32_t row);
    // The first file row naming the same file; -1 when none.
    int32_t file_find_f(const FM_FILE_IDENTIFIER_TYPE* file);
    // Selects the file's row, else row 0; whether it was found.
    bool file_select_f(const FM_FILE_IDENTIFIER_TYPE* file);
    // Selects the row of the volume holding the file (row 0 when not listed); whether found.
    bool file_volume_select_f(const FM_FILE_IDENTIFIER_TYPE* file);
    // The selected row's file; false without a selection or on a text row.
    bool file_selected_get_f(FM_FILE_IDENTIFIER_TYPE* out);

    // Compares the listed volumes with the mounted ones (only for a volume list) and tells the
    // parent what changed.
    void mounted_volumes_change_check();
    int32_t volume_count_get_f() const { return volume_count_; }

    // The rows' icons are completed, then the menu pops up.
    bool click_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) override;
    // The volume check when the mount table changed.
    void file_system_changed() override;
    // The control's activation, then the volume check.
    void activate() override;
    // The rows go first.
    void dispose() override;

private:
    FM_FILE_IDENTIFIER_TYPE current_file_{};
    DT_DATA_HNDL rows_{};
    uint32_t mounts_seen_{}; // the mount table's changes at the last look
    int32_t volume_count_{};
    int32_t unseen_count_{};
    int32_t icons_done_{}; // rows before this one have their icons

    // The row records, made on first use; null when they cannot be made.
    DT_DATA_HNDL rows_get_f();
    // The row's record as it stands (its icon perhaps not yet worked out).
    bool record_get_f(DCB_ROW_RECORD_TYPE* out, int32_t row) const;
    // Appends the record of a row without a file; false when it cannot be made.
    bool text_row_record_add_f();
};

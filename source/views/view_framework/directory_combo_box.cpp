/*
 * Keeps two lists in step: the row records in rows_ and the menu rows of the underlying combo box,
 * record i belonging to row i. Rows are appended by file_add_f or the text row overrides, which
 * make the record first and the menu row only if that worked. Icons wait until click_f or
 * file_data_get_f calls row_icons_complete, and empty_list releases them and empties both lists. A
 * list filled by volumes_add_f is compared with the mounted volumes on activation or when the
 * mount count moves, and the parent is told of differences.
 */
#include "view_framework/directory_combo_box.h"

#include <vector>

#include "core/error_manager.h"
#include "core/utilities.h"
#include "file/file_formats.h"
#include "file/file_paths.h"
#include "file/folders.h"
#include "host/files/folder_watch.h"
#include "platform/menu.h"

namespace {

constexpr int16_t kDirectoryRowNameSize = 256;
// Enclosing folders followed at most (a guard against a folder chain that loops).
constexpr int32_t kDirectoryParentsAtMost = 1024;

} // namespace

dcb_directory_combo_box_class* dcb_directory_combo_box_class::directory_combo_box_create_f(ve_view_class* parent,
                                                                                           int16_t item_id, int16_t top,
                                                                                           int16_t left, int16_t bottom,
                                                                                           int16_t right) {
    return ctv_create_f<dcb_directory_combo_box_class>([&](dcb_directory_combo_box_class* combo) {
        return combo->directory_combo_box_init_e(parent, item_id, top, left, bottom, right);
    });
}

dcb_directory_combo_box_class* dcb_directory_combo_box_class::directory_combo_box_create_from_template_f(
    ven_view_enclosure_class* enclosure, int16_t item) {
    gm_2d_rect_type r{};
    char title[256];
    if (!ctv_template_item_get_f(enclosure, item, &r, title)) return nullptr;
    return directory_combo_box_create_f(enclosure, item, r.top, r.left, r.bottom, r.right);
}

// A volume count of 0 makes mounted_volumes_change_check return at once, so the box watches
// nothing until volumes_add_f has run.
bool dcb_directory_combo_box_class::directory_combo_box_init_e(ve_view_class* parent, int16_t item_id, int16_t top,
                                                               int16_t left, int16_t bottom, int16_t right) {
    fmi_file_identifier_null_set(&current_file_);
    volume_count_ = 0;
    return combo_box_init_e(parent, item_id, top, left, bottom, right);
}

// The list is emptied before rows_ is freed, because empty_list needs the records to release each
// file row's display data. Clearing rows_ lets a later empty_list call pass over the freed handle.
void dcb_directory_combo_box_class::dispose() {
    if (rows_) {
        empty_list();
        dt_data_dispose(rows_);
        rows_ = DT_DATA_HNDL();
    }
    cmb_combo_box_class::dispose();
}

DT_DATA_HNDL dcb_directory_combo_box_class::rows_get_f() {
    if (!rows_)
        rows_ = dt_data_create_without_template_f(0, int32_t(sizeof(DT_DATA_HEADER_TYPE_STRUCT)),
                                                  int32_t(sizeof(DCB_ROW_RECORD_TYPE)), DT_ELEMENT_KIND_GENERIC);
    return rows_;
}

// ---- what is listed ----

bool dcb_directory_combo_box_class::current_file_get_f(FM_FILE_IDENTIFIER_TYPE* out) const {
    *out = current_file_;
    return true;
}

bool dcb_directory_combo_box_class::current_file_change_f(const FM_FILE_IDENTIFIER_TYPE* file) {
    current_file_ = *file;
    file_list_rebuild_f();
    row_selected_set(0);
    return true;
}

bool dcb_directory_combo_box_class::directory_change_f(const DIR_DIRECTORY_IDENTIFIER_TYPE* folder) {
    FM_FILE_IDENTIFIER_TYPE file;
    fmi_file_identifier_null_set(&file);
    if (!dir_directory_to_file_identifier_f(folder, &file)) return false;
    return current_file_change_f(&file);
}

bool dcb_directory_combo_box_class::file_list_rebuild_f() {
    empty_list();
    file_and_parents_add_f(&current_file_);
    row_selected_set(0);
    return true;
}

// For a file a in folder B on volume V the rows are a, B, V, desktop. For V itself the first
// folder found is V again, so the loop ends at once and the rows are V, desktop. A virtual file
// goes straight from its own row to the desktop. Items that file_add_f finds invisible get no row.
bool dcb_directory_combo_box_class::file_and_parents_add_f(const FM_FILE_IDENTIFIER_TYPE* file) {
    file_add_f(file);
    if (vol_desktop_indentifier_check_f(file)) return true;
    if (!dir_directory_virtual_file_id_f(file)) {
        DIR_DIRECTORY_IDENTIFIER_TYPE folder{};
        dir_file_identifier_directory_get_f(file, &folder);
        for (int32_t i = 0; i < kDirectoryParentsAtMost; ++i) {
            FM_FILE_IDENTIFIER_TYPE item;
            fmi_file_identifier_null_set(&item);
            if (!dir_directory_to_file_identifier_f(&folder, &item)) break;
            if (fmi_file_identifiers_equal_f(&item, file)) break; // a volume is its own folder
            file_add_f(&item);
            if (!dir_directory_parent_get_f(&folder, &folder)) break;
        }
    }
    FM_FILE_IDENTIFIER_TYPE desktop;
    vol_desktop_indentifier_get_f(&desktop);
    file_add_f(&desktop);
    return true;
}

// Appends to whatever is listed, so a caller that wants the volumes alone empties the list first.
// volume_count_ is the number mounted_volumes_change_check later counts down from, and storing the
// mount count keeps file_system_changed quiet until it moves again.
void dcb_directory_combo_box_class::volumes_add_f() {
    volume_count_ = 0;
    vol_desktop_traverse_f(
        [](FM_FILE_IDENTIFIER_TYPE* volume, void* user) {
            auto* self = static_cast<dcb_directory_combo_box_class*>(user);
            self->file_add_f(volume);
            ++self->volume_count_;
            return true;
        },
        this, true);
    mounts_seen_ = hf_mounts_changes_count_f();
}

bool dcb_directory_combo_box_class::directory_files_add_f(const DIR_DIRECTORY_IDENTIFIER_TYPE* folder, int32_t format) {
    int32_t index = 0;
    FM_FILE_IDENTIFIER_TYPE file;
    fmi_file_identifier_null_set(&file);
    while (dir_file_next_get_f(folder, &index, nullptr, &file)) {
        if (file.name[0] == '.') continue;
        if (format != 0 && ffr_file_format_get_f(&file) != format) continue;
        if (!file_add_f(&file)) return false;
    }
    return true;
}

bool dcb_directory_combo_box_class::file_add_f(const FM_FILE_IDENTIFIER_TYPE* file) {
    DT_DATA_HNDL rows = rows_get_f();
    if (!rows) return false;
    if (!fm_file_visable_get_f(file)) return true;
    DCB_ROW_RECORD_TYPE row{};
    row.kind = DCB_ROW_FILE;
    row.file = *file;
    // The record goes in with its display zeroed, for row_icons_complete to fill. Returning on
    // failure keeps the menu from getting a row that has no record.
    if (dt_data_elements_insert_e(rows, &row, -1, 1)) return false;
    char name[kDirectoryRowNameSize];
    fid_file_identifier_display_name_get_f(&row.display, file, name, kDirectoryRowNameSize);
    // The base version is named because this class's own override would append a second, text
    // record for the same row.
    cmb_combo_box_class::row_append_string_f(name);
    return true;
}

// icons_done_ marks how far earlier calls came: with 5 rows done and 2 appended since, only
// records 5 and 6 are handled. Text rows are stepped over but still counted.
void dcb_directory_combo_box_class::row_icons_complete() {
    const int32_t count = rows_ ? dt_data_element_count_get_f(rows_) : 0;
    for (; icons_done_ < count; ++icons_done_) {
        auto* record = reinterpret_cast<DCB_ROW_RECORD_TYPE*>(dt_data_element_index_ptr_get_f(rows_, icons_done_));
        if (record->kind != DCB_ROW_FILE) continue;
        // A folder's format may take a listing of it (a picture sequence), so it is asked here.
        const FM_FILE_IDENTIFIER_TYPE file = record->file;
        FID_FILE_IDENTIFIER_DISPLAY_DATA_TYPE display{};
        fid_file_identifier_display_data_get_f(&display, &file, ffr_file_format_get_f(&file), nullptr, false);
        // The pointer is fetched again because the lookups in between may have moved the record
        // block; the identifier was copied for the same reason.
        record = reinterpret_cast<DCB_ROW_RECORD_TYPE*>(dt_data_element_index_ptr_get_f(rows_, icons_done_));
        record->display = display;
        if (display.icon) mn_item_icon_set_by_id(menu_id_get_f(), int16_t(icons_done_ + 1), int16_t(display.icon));
    }
}

bool dcb_directory_combo_box_class::click_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) {
    row_icons_complete();
    return cmb_combo_box_class::click_f(point, modifiers, time);
}

bool dcb_directory_combo_box_class::text_row_record_add_f() {
    DT_DATA_HNDL rows = rows_get_f();
    if (!rows) return false;
    DCB_ROW_RECORD_TYPE row{};
    row.kind = DCB_ROW_TEXT;
    fmi_file_identifier_null_set(&row.file);
    return !dt_data_elements_insert_e(rows, &row, -1, 1);
}

int32_t dcb_directory_combo_box_class::row_append_string_f(const char* text) {
    return text_row_record_add_f() ? cmb_combo_box_class::row_append_string_f(text) : 0;
}

// Without a record of its own, a separator would put each later menu row one ahead of its record.
int32_t dcb_directory_combo_box_class::row_separator_append_f() {
    return text_row_record_add_f() ? cmb_combo_box_class::row_separator_append_f() : 0;
}

void dcb_directory_combo_box_class::empty_list() {
    if (rows_) {
        for (int32_t row = 0; row < dt_data_element_count_get_f(rows_); ++row) {
            auto* record = reinterpret_cast<DCB_ROW_RECORD_TYPE*>(dt_data_element_index_ptr_get_f(rows_, row));
            if (record->kind == DCB_ROW_FILE) fid_file_identifier_display_data_dispose(&record->display);
        }
        dt_data_element_count_set_e(rows_, 0);
    }
    // Without this reset, 3 new rows after a list of 5 would find the mark at 5 and get no icons.
    icons_done_ = 0;
    cmb_combo_box_class::empty_list();
}

// ---- rows ----

bool dcb_directory_combo_box_class::record_get_f(DCB_ROW_RECORD_TYPE* out, int32_t row) const {
    // Negative rows stop here, so the -1 that file_find_f gives for not found is harmless as a
    // row; rows past the end are left to dt_data_element_get_f.
    return rows_ && row >= 0 && dt_data_element_get_f(rows_, out, row, int16_t(sizeof *out));
}

// Completes the icons first, unlike the other lookups, which read the record as it stands, so
// searching for a file works out no formats.
bool dcb_directory_combo_box_class::file_data_get_f(DCB_ROW_RECORD_TYPE* out, int32_t row) {
    row_icons_complete();
    return record_get_f(out, row);
}

int32_t dcb_directory_combo_box_class::row_kind_get_f(int32_t row) {
    DCB_ROW_RECORD_TYPE record;
    return record_get_f(&record, row) ? record.kind : -1;
}

bool dcb_directory_combo_box_class::file_get_f(FM_FILE_IDENTIFIER_TYPE* out, int32_t row) {
    DCB_ROW_RECORD_TYPE record;
    if (!record_get_f(&record, row) || record.kind != DCB_ROW_FILE || record.file.name[0] == 0) return false;
    *out = record.file;
    return true;
}

// Goes from the top, so the lowest of several equal rows wins. Text rows do not match because
// file_get_f refuses them.
int32_t dcb_directory_combo_box_class::file_find_f(const FM_FILE_IDENTIFIER_TYPE* file) {
    const int32_t count = rows_ ? dt_data_element_count_get_f(rows_) : 0;
    for (int32_t row = 0; row < count; ++row) {
        FM_FILE_IDENTIFIER_TYPE listed;
        if (file_get_f(&listed, row) && fmi_file_identifiers_equal_f(&listed, file)) return row;
    }
    return -1;
}

bool dcb_directory_combo_box_class::file_select_f(const FM_FILE_IDENTIFIER_TYPE* file) {
    const int32_t row = file_find_f(file);
    row_selected_set(row >= 0 ? row : 0);
    return row >= 0;
}

bool dcb_directory_combo_box_class::file_volume_select_f(const FM_FILE_IDENTIFIER_TYPE* file) {
    FM_FILE_IDENTIFIER_TYPE volume;
    fmi_file_identifier_null_set(&volume);
    if (!vol_file_volume_indentifier_get_f(file, &volume)) {
        row_selected_set(0);
        return false;
    }
    return file_select_f(&volume);
}

bool dcb_directory_combo_box_class::file_selected_get_f(FM_FILE_IDENTIFIER_TYPE* out) {
    const int32_t row = row_selected_get_f();
    return row >= 0 && file_get_f(out, row);
}

// ---- watching the volumes ----

void dcb_directory_combo_box_class::mounted_volumes_change_check() {
    if (volume_count_ < 1) return;
    struct look {
        dcb_directory_combo_box_class* self;
        std::vector<FM_FILE_IDENTIFIER_TYPE> new_ones;
    } seen{this, {}};
    // Drops by one for each mounted volume that is listed. With A, B and C listed and A, B and D
    // mounted it goes from 3 to 1, D lands in new_ones, and the parent gets a new message for D,
    // then one gone message.
    unseen_count_ = volume_count_;
    vol_desktop_traverse_f(
        [](FM_FILE_IDENTIFIER_TYPE* volume, void* user) {
            auto* l = static_cast<look*>(user);
            if (l->self->file_find_f(volume) < 0)
                l->new_ones.push_back(*volume);
            else
                --l->self->unseen_count_;
            return true;
        },
        &seen, true);
    // The parent hears after the look: it may rebuild the rows in answer.
    const bool gone = unseen_count_ > 0;
    // The identifiers are copies in a local, so the pointer sent stays good even if the parent
    // empties the rows, but only until this function returns. gone is a local too, since another
    // check started by the parent's answer would overwrite unseen_count_.
    for (const FM_FILE_IDENTIFIER_TYPE& volume : seen.new_ones)
        parent_message_send_f(DCB_MESSAGE_VOLUME_NEW, reinterpret_cast<intptr_t>(&volume));
    if (gone) parent_message_send_f(DCB_MESSAGE_VOLUME_GONE, 0);
}

// The count is tested only for being different, so wrapping round does not matter. It is stored
// before the check so that a call arriving while the parent answers does not look at the same
// change again.
void dcb_directory_combo_box_class::file_system_changed() {
    const uint32_t mounts = hf_mounts_changes_count_f();
    if (volume_count_ < 1 || mounts == mounts_seen_) return;
    mounts_seen_ = mounts;
    mounted_volumes_change_check();
}

void dcb_directory_combo_box_class::activate() {
    cmb_combo_box_class::activate();
    mounted_volumes_change_check();
}

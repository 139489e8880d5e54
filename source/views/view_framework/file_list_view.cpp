/*
 * Fills an array of file records from one of four sources and shows one list row per record. A
 * display call stores the mode, and `file_list_rebuild_f` dispatches on it, so the same source can
 * be listed again after a filter, a sort or an outside change. A rebuild empties the array, sends
 * candidates through `file_add_f`, where the filters sit, and calls `changed` to bring the list's
 * row count into line. Because `changed` selects row 0, code that keeps a selection reads it
 * before the rebuild and restores it afterwards. `changes_follow` chooses between folder watching
 * and idle polling by mode.
 */
#include "view_framework/file_list_view.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <vector>

#include "view_framework/control_view.h"
#include "view_framework/view_windows.h"
#include "core/error_manager.h"
#include "core/strings.h"
#include "core/strings_by_number.h"
#include "documents/document.h"
#include "documents/preferences.h"
#include "dt_data/dt_data_file.h"
#include "dt_data/dt_data_traverse.h"
#include "file/file_formats.h"
#include "file/file_paths.h"
#include "file/folders.h"
#include "host/files/files.h"
#include "host/files/folder_watch.h"
#include "platform/file_dialogs.h"
#include "platform/graphics_manager.h"

namespace {

constexpr int16_t kFlvStyleItalic = 2;
constexpr gm_color_type kFlvNoteGrey{32768, 32768, 32768, 0};

// The result points into the array's own storage, so each caller copies the field it wants at once
// and holds no pointer across an insertion or a change of count.
const FLV_FILE_DATA_TYPE* flv_row_at(DT_DATA_HNDL rows, int32_t row) {
    return reinterpret_cast<const FLV_FILE_DATA_TYPE*>(dt_data_element_index_ptr_get_f(rows, row));
}

// Seconds of a date, read unsigned as the program's clock is.
uint32_t flv_date_seconds_f(ut_date_time_type date) {
    // The parameter has no alignment beyond what its type asks for, so the conversion is given a
    // copy on a four-byte boundary.
    alignas(4) const ut_date_time_type aligned = date;
    int32_t seconds = 0;
    ut_date_to_secs(&aligned, &seconds);
    // Counts from 2^31 up arrive negative in the signed variable. Read unsigned, -2147483648
    // becomes 2147483648 and sorts after 2147483647 instead of before zero.
    return uint32_t(seconds);
}

} // namespace

// ---- making ----

flv_file_list_view_class* flv_file_list_view_class::file_list_view_create_f(ve_view_class* parent, int16_t id,
                                                                            int16_t top, int16_t left, int16_t bottom,
                                                                            int16_t right) {
    return ctv_create_f<flv_file_list_view_class>([&](flv_file_list_view_class* view) {
        return view->file_list_view_init_e(parent, id, top, left, bottom, right);
    });
}

flv_file_list_view_class* flv_file_list_view_class::file_list_view_create_from_template_f(
    ven_view_enclosure_class* enclosure, int16_t item) {
    gm_2d_rect_type r{};
    char title[256];
    if (!ctv_template_item_get_f(enclosure, item, &r, title)) return nullptr;
    return file_list_view_create_f(enclosure, item, r.top, r.left, r.bottom, r.right);
}

// True means failure here, the reverse of the listing calls. The row array is made now because a
// folder rebuild returns false without one.
bool flv_file_list_view_class::file_list_view_init_e(ve_view_class* parent, int16_t id, int16_t top, int16_t left,
                                                     int16_t bottom, int16_t right) {
    fmi_file_identifier_null_set(&folder_item_);
    idle_interval_set(FLV_IDLE_TICKS);
    if (custom_list_view_init_e(parent, id, top, left, bottom, right, 0, 1, false, true)) return true;
    if (!file_list_data_get_f()) return true;
    cell_height_change(FLV_CELL_HEIGHT);
    if (em_error_occurred_f()) return true;
    // Starts the polling clock, so the first idle check waits a full interval.
    last_idle_check_ = ut_ticks_get_f();
    return false;
}

// ---- choosing what to show ----

bool flv_file_list_view_class::desktop_display_f() {
    // The mode has to be set before `changes_follow`, which decides from it what to watch. Nothing
    // is sorted: rows keep the order of the traversal.
    mode_ = FLV_MODE_DESKTOP;
    empty_list();
    // The lambda captures nothing so that it can serve as a plain callback; the view travels
    // through the untyped argument instead.
    vol_desktop_traverse_f([](FM_FILE_IDENTIFIER_TYPE* item,
                              void* view) { return static_cast<flv_file_list_view_class*>(view)->file_add_f(item); },
                           this, false);
    changed();
    changes_follow();
    return true;
}

// A null folder keeps the one set earlier and only switches the view back to folder mode, which
// lists that folder again.
bool flv_file_list_view_class::directory_change_f(const DIR_DIRECTORY_IDENTIFIER_TYPE* folder) {
    if (folder) folder_ = *folder;
    mode_ = FLV_MODE_FOLDER;
    return file_list_rebuild_f();
}

// Works on a copy of the selected file, so following an alias leaves the row as it was. A
// selection that is no folder returns false before the mode or the rows are touched.
bool flv_file_list_view_class::sub_directory_display_f() {
    FM_FILE_IDENTIFIER_TYPE file;
    if (!file_selected_get_f(&file)) return false;
    fm_alias_file_resolve_f(&file);
    DIR_DIRECTORY_IDENTIFIER_TYPE folder{};
    if (!dir_file_to_directory_identifier_f(&file, &folder)) return false;
    directory_change_f(&folder);
    return true;
}

bool flv_file_list_view_class::file_path_array_display_f(DT_DATA_HNDL paths) {
    // The new reference first: the array may be the one already shown.
    DT_DATA_HNDL held =
        paths ? dt_data_reference_add_f(paths, DT_REF_KIND_STORE_ORIGINAL_DATA_ON_DISK) : DT_DATA_HNDL();
    if (paths_) dt_data_dispose(paths_);
    paths_ = held;
    mode_ = FLV_MODE_FILE_PATH_ARRAY;
    changes_follow();
    return file_path_array_rebuild_f();
}

bool flv_file_list_view_class::document_file_paths_display_f(int32_t document) {
    DT_DATA_HNDL found = dts_data_search_f(dc_document_data_hndl_get_f(document), DT_DATA_KIND_FILE_PATH, 1);
    if (!found) return false;
    const bool any = dt_data_element_count_get_f(found) > 0;
    if (any) {
        // The flag is read while the paths are being listed, so it has to be up before this call.
        show_missing_ = true;
        file_path_array_display_f(found);
        show_missing_ = false;
    }
    // Releases the handle the search returned, on both outcomes. The list is unaffected, as
    // `file_path_array_display_f` added a reference of its own.
    dt_data_dispose(found);
    return any;
}

bool flv_file_list_view_class::open_files_display_f() {
    mode_ = FLV_MODE_OPEN_DOCUMENTS;
    changes_follow();
    // Forced, because the rows present may still come from another source and the comparison with
    // the open windows would mean nothing.
    return open_files_rebuild_f(true);
}

// ---- filter and sort ----

void flv_file_list_view_class::current_map_item_change(int16_t item) {
    // The new item must be stored first, since the rebuild filters each file by it.
    map_item_ = item;
    current_container_rebuild_f();
}

// Calls the plain rebuild, so in folder mode the selection goes to row 0 and does not follow the
// selected file, unlike `current_map_item_change`.
bool flv_file_list_view_class::sort_change_f(flv_sort_by_type key, flv_sort_direction_type direction) {
    sort_by_ = key;
    sort_direction_ = direction;
    return file_list_rebuild_f();
}

// ---- rows and files ----

DT_DATA_HNDL flv_file_list_view_class::file_list_data_get_f() {
    if (!rows_)
        rows_ = dt_data_create_without_template_f(FLV_DATA_KIND_ROWS, DT_DATA_HEADER_SIZE,
                                                  int32_t(sizeof(FLV_FILE_DATA_TYPE)), DT_ELEMENT_KIND_GENERIC);
    return rows_;
}

bool flv_file_list_view_class::file_data_get_f(FLV_FILE_DATA_TYPE* out, int32_t row) {
    return rows_ && dt_data_element_get_f(rows_, out, row, int16_t(sizeof(FLV_FILE_DATA_TYPE)));
}

bool flv_file_list_view_class::file_get_f(FM_FILE_IDENTIFIER_TYPE* out, int32_t row) {
    // The range is tested here because the pointer from `flv_row_at` is dereferenced straight
    // away.
    if (!rows_ || row < 0 || row >= dt_data_element_count_get_f(rows_)) return false;
    *out = flv_row_at(rows_, row)->file_identifier;
    return true;
}

int32_t flv_file_list_view_class::file_find_f(const FM_FILE_IDENTIFIER_TYPE* file) {
    const int32_t count = dt_data_element_count_get_f(rows_);
    for (int32_t row = 0; row < count; ++row) {
        // The identifier is copied out of the packed row before it is compared. The search is
        // linear, so a path list of n files, each looked up before it is added, costs on the order
        // of n squared comparisons.
        const FM_FILE_IDENTIFIER_TYPE listed = flv_row_at(rows_, row)->file_identifier;
        if (fm_file_identifiers_equal(&listed, file)) return row;
    }
    return -1;
}

bool flv_file_list_view_class::file_select_f(const FM_FILE_IDENTIFIER_TYPE* file) {
    const int32_t row = file_find_f(file);
    row_selected_set(row == -1 ? 0 : row);
    return row != -1;
}

bool flv_file_list_view_class::file_selected_get_f(FM_FILE_IDENTIFIER_TYPE* out) {
    const int32_t row = row_selected_get_f();
    return row >= 0 && file_get_f(out, row);
}

bool flv_file_list_view_class::directory_get_f(DIR_DIRECTORY_IDENTIFIER_TYPE* out) const {
    *out = folder_;
    return true;
}

bool flv_file_list_view_class::current_container_file_get_f(FM_FILE_IDENTIFIER_TYPE* out) {
    return dir_directory_to_file_identifier_f(&folder_, out);
}

bool flv_file_list_view_class::row_string_get(int32_t row, char* buffer, int16_t size) {
    FM_FILE_IDENTIFIER_TYPE file;
    // A size of zero or less, or a row out of range, leaves the buffer untouched.
    if (size <= 0 || !file_get_f(&file, row)) return false;
    fmi_file_identifier_name_get_f(&file, buffer, size);
    return true;
}

void flv_file_list_view_class::changed() {
    row_count_set_e(dt_data_element_count_get_f(rows_));
    row_selected_set(0);
    // The whole list is drawn again: rows may take the place of the note an empty list showed.
    touch(nullptr);
}

void flv_file_list_view_class::empty_list() {
    const int32_t count = dt_data_element_count_get_f(rows_);
    for (int32_t row = 0; row < count; ++row) {
        // Display data is disposed row by row while the records still exist; setting the element
        // count to zero first would lose the only handles to it.
        FID_FILE_IDENTIFIER_DISPLAY_DATA_TYPE display = flv_row_at(rows_, row)->display_data;
        fid_file_identifier_display_data_dispose(&display);
    }
    // The list's count drops before the array's, so the list does not count rows whose records are
    // already gone.
    row_count_set_e(0);
    if (rows_) dt_data_element_count_set_e(rows_, 0);
}

// ---- building ----

bool flv_file_list_view_class::file_add_f(const FM_FILE_IDENTIFIER_TYPE* file) {
    // A skipped file still returns true: false would end the caller's walk, and one hidden item
    // must not cut off the rest of a folder.
    if (!ut_shift_key_down_f() && !fm_file_visable_get_f(file)) return true;
    char name[256];
    // The test for a blank name runs on a trimmed copy, and the row keeps the name as given. A
    // name of three spaces trims to nothing and is skipped.
    st_str_copy_f(name, file->name, sizeof name);
    st_str_trailing_spaces_remove(name);
    if (!name[0]) return true;
    DT_DATA_HNDL rows = file_list_data_get_f();
    if (!rows) return false;
    FLV_FILE_DATA_TYPE row{};
    row.file_identifier = *file;
    row.format = ffr_file_format_get_f(file);
    row.alias = fm_file_is_alias_get_f(file) ? 1 : 0;
    // The filter comes before the display data is fetched, because `empty_list` disposes that data
    // only for files that became rows.
    if (!file_display_check_f(file, row.format)) return true;
    fid_file_identifier_display_data_get_f(&row.display_data, file, row.format, nullptr, false);
    // The date-times are filled where their words are aligned, then copied into the row.
    alignas(4) ut_date_time_type created{}, modified{};
    // Preset to unknown: if the call below leaves these fields alone, `cell_draw` finds the year
    // -1 and draws no date.
    modified.year = -1;
    modified.hour = -1;
    fm_file_dates_get_f(file, &created, &modified);
    row.creation_date = created;
    row.modification_date = modified;
    dt_data_element_insert_e(rows, reinterpret_cast<const char*>(&row), -1);
    return true;
}

bool flv_file_list_view_class::file_display_check_f(const FM_FILE_IDENTIFIER_TYPE* file, int32_t format) {
    // Folders and aliases pass whatever the map says, so a filter cannot hide the rows that
    // `sub_directory_display_f` needs to go deeper.
    if (!kind_map_ || dir_directory_file_identifier_f(file) || fm_file_is_alias_get_f(file)) return true;
    // Zero means the caller has not looked the format up, as in `open_files_do_f`.
    if (format == 0) format = ffr_file_format_get_f(file);
    return fmd_kind_active_menu_map_item_format_active_get_f(kind_map_, map_item_, format);
}

bool flv_file_list_view_class::file_list_rebuild_f() {
    switch (mode_) {
    case FLV_MODE_DESKTOP: return desktop_display_f();
    case FLV_MODE_FILE_PATH_ARRAY: return file_path_array_rebuild_f();
    case FLV_MODE_OPEN_DOCUMENTS: return open_files_rebuild_f(true);
    case FLV_MODE_FOLDER: break;
    default: return true;
    }
    if (!rows_) return false;
    empty_list();
    // Two indexes stand for virtual folders whose contents come from documents or preferences, so
    // they are handled before any directory is walked.
    switch (dir_directory_index_get_f(&folder_)) {
    case FLV_FOLDER_PALETTE_MENUS:
        for (int32_t d = dc_document_find_f(DC_FIND_FROM_START, DC_KIND_PALETTE_MENU); d != DC_NO_DOCUMENT;
             d = dc_document_find_f(d, DC_KIND_PALETTE_MENU)) {
            FM_FILE_IDENTIFIER_TYPE file;
            dc_document_file_identifier_get_f(d, &file);
            file_add_f(&file);
        }
        changed();
        changes_follow();
        return true;
    case FLV_FOLDER_RECENT_PLACES:
        // This switches the mode to the path array. Later rebuilds read the stored paths directly
        // and do not come through here until a folder is displayed again.
        file_path_array_display_f(pf_preferences_hndl_get_f(PF_DATA_KIND_RECENT_PLACES));
        return true;
    default: break;
    }
    directory_contents_add(&folder_);
    if (dt_data_element_count_get_f(rows_) > 0) rows_sort();
    changed();
    // Recorded at each listing, so `file_system_changed` can still test the last known place of a
    // folder that can no longer be looked up.
    if (!current_container_file_get_f(&folder_item_)) fmi_file_identifier_null_set(&folder_item_);
    changes_follow();
    return true;
}

bool flv_file_list_view_class::current_container_rebuild_f() {
    // The selected file is copied out first, because the rebuild drops the record it came from.
    FM_FILE_IDENTIFIER_TYPE selected;
    const bool had = file_selected_get_f(&selected);
    const bool rebuilt = file_list_rebuild_f();
    if (rebuilt) {
        if (had)
            file_select_f(&selected);
        else
            row_selected_set(0);
    }
    return rebuilt;
}

bool flv_file_list_view_class::file_path_array_rebuild_f() {
    if (!paths_) return false;
    empty_list();
    const int32_t count = dt_data_element_count_get_f(paths_);
    for (int32_t i = 0; i < count; ++i) {
        FP_FILE_PATH_TYPE path = dt_data_element_hndl_get_f(paths_, i);
        if (!path) continue;
        FM_FILE_IDENTIFIER_TYPE file;
        const bool found = fp_file_path_indentifier_get_f(path, &file) != 0;
        // The search covers the rows added so far, so paths A, B, A give the rows A, B. A false
        // from `file_add_f` means there is no row array, and going on would be pointless.
        if ((found || show_missing_) && file_find_f(&file) == -1 && !file_add_f(&file)) break;
    }
    changed();
    // Idle polling compares this byte size with the current one to decide whether to list the
    // paths again.
    paths_size_ = dt_data_file_size_needed_get_f(paths_);
    return true;
}

bool flv_file_list_view_class::open_files_do_f(flv_open_files_do_action_type action) {
    em_error_reset();
    int32_t n = 0;
    for (int32_t w = vw_view_window_find_f(-1, VW_WINDOW_KIND_ANY, -2, 1); w != -1;
         w = vw_view_window_find_f(-1, VW_WINDOW_KIND_ANY, w, 1)) {
        vwc_view_window_class* window = vw_view_window_obj_get_f(w);
        if (!window || window->kind_get_f() == VW_WINDOW_KIND_FILE_BROWSER) continue;
        FM_FILE_IDENTIFIER_TYPE file;
        window->file_identifier_get_f(&file);
        // The same filter applies when checking and when adding; otherwise a window hidden by the
        // filter would count as missing from the rows at every check.
        if (!file.name[0] || !file_display_check_f(&file, 0)) continue;
        const int32_t row = file_find_f(&file);
        if (action == FLV_OPEN_FILES_ADD) {
            if (row != -1) continue;
            file_add_f(&file);
            em_error_reset();
            ++n;
            continue;
        }
        // While checking, `n` is both the number of distinct files matched and the row where the
        // next new file must be. With rows A, B, C and windows A, A, B, the second A is found at
        // row 0, below 1, and passed over; B matches row 1.
        if (row == -1 || row > n) return true;
        if (row == n) ++n;
    }
    // A check gets here only if each file was where it was expected. In the example above `n` ends
    // at 2 against 3 rows: C has no window any more, so the list differs.
    return action == FLV_OPEN_FILES_ADD || row_count_get_f() != n;
}

bool flv_file_list_view_class::open_files_rebuild_f(bool force) {
    FM_FILE_IDENTIFIER_TYPE selected;
    const bool had = file_selected_get_f(&selected);
    const int32_t selected_row = row_selected_get_f();
    // An unforced call leaves a matching list alone, so polling neither redraws it nor moves the
    // selection.
    if (!force && !open_files_do_f(FLV_OPEN_FILES_CHECK)) return true;
    empty_list();
    open_files_do_f(FLV_OPEN_FILES_ADD);
    changed();
    if (had) {
        if (file_find_f(&selected) != -1) {
            file_select_f(&selected);
        } else {
            // The selected file is gone, so its position is kept as nearly as possible: row 5 with
            // three rows left becomes row 2, and with no rows left the result is -1. The selection
            // no longer stands for the same file, which is why `selection_changed` follows.
            row_selected_set(std::min(selected_row, row_count_get_f() - 1));
            selection_changed(nullptr, 0);
        }
    }
    return true;
}

void flv_file_list_view_class::directory_contents_add(const DIR_DIRECTORY_IDENTIFIER_TYPE* folder) {
    int32_t index = 0;
    FM_FILE_IDENTIFIER_TYPE item;
    while (dir_file_next_get_f(folder, &index, nullptr, &item))
        if (!file_add_f(&item)) break;
    // The search state behind `index` is released both after a complete walk and after an early
    // stop.
    dir_directory_search_ref_dispose(index);
}

void flv_file_list_view_class::rows_sort() {
    const int32_t count = dt_data_element_count_get_f(rows_);
    std::vector<FLV_FILE_DATA_TYPE> rows(static_cast<size_t>(count));
    if (!dt_data_elements_get_f(rows_, rows.data(), 0, count, count * int32_t(sizeof(FLV_FILE_DATA_TYPE)))) return;
    // Row numbers are sorted instead of the 338-byte records. Names b, a, b give the order 1, 0,
    // 2, and the records are moved once at the end.
    std::vector<int32_t> order(static_cast<size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    const bool decreasing = sort_direction_ == FLV_SORT_DECREASING;
    if (sort_by_ == FLV_SORT_BY_DATE) {
        // Dates are converted once per row here, not at each comparison.
        std::vector<uint32_t> seconds(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i) seconds[size_t(i)] = flv_date_seconds_f(rows[size_t(i)].modification_date);
        std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
            return decreasing ? seconds[size_t(a)] > seconds[size_t(b)] : seconds[size_t(a)] < seconds[size_t(b)];
        });
    } else {
        std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
            const char* x = rows[size_t(a)].file_identifier.name;
            const char* y = rows[size_t(b)].file_identifier.name;
            // Decreasing order swaps the operands and does not reverse the result, so equal names
            // keep the folder's order in both directions.
            return decreasing ? st_str_compare_f(y, x) < 0 : st_str_compare_f(x, y) < 0;
        });
    }
    std::vector<FLV_FILE_DATA_TYPE> sorted;
    sorted.reserve(size_t(count));
    // Records move as plain copies together with their display data. The order is a permutation,
    // so each row's data still has exactly one owner when the array is overwritten.
    for (int32_t i : order) sorted.push_back(rows[size_t(i)]);
    dt_data_elements_set(rows_, sorted.data(), 0, count);
}

void flv_file_list_view_class::watch_set(const std::string& path) {
    // A live watch on the same path is kept. A path whose watch could not be made, leaving -1, is
    // tried again.
    if (path == watched_path_ && (folder_watch_ != -1 || path.empty())) return;
    hf_folder_watch_remove(folder_watch_);
    folder_watch_ = path.empty() ? -1 : hf_folder_watch_add_f(path);
    watched_path_ = path;
}

void flv_file_list_view_class::changes_follow() {
    // A folder of its own (not the virtual ones that list documents or places) is watched.
    DIR_DIRECTORY_IDENTIFIER_TYPE watched = folder_;
    // The identifier's fields are packed: the host fills aligned ones.
    int16_t volume = 0;
    int32_t id = 0;
    // The desktop's folder is asked of the host, as `folder_` holds only the folder of mode 1. If
    // the host cannot name it, no folder is watched, but the mount count is still recorded below.
    const bool desktop = mode_ == FLV_MODE_DESKTOP && hf_special_folder(fourcc("desk"), false, volume, id) == HF_NO_ERR;
    if (desktop) watched = {volume, id};
    std::string path;
    if ((mode_ != FLV_MODE_FOLDER && !desktop) ||
        hf_folder_path(watched.volume_ref_num, watched.directory_id, path) != HF_NO_ERR)
        path.clear();
    watch_set(path);
    if (mode_ == FLV_MODE_DESKTOP) mounts_seen_ = hf_mounts_changes_count_f();
    idle_change(mode_ == FLV_MODE_FILE_PATH_ARRAY || mode_ == FLV_MODE_OPEN_DOCUMENTS);
}

// ---- overrides ----

void flv_file_list_view_class::dispose() {
    // The order matters: `empty_list` needs the row array to reach the display data and still sets
    // the list's row count, so the array goes after it and the base class last.
    watch_set("");
    empty_list();
    if (paths_) dt_data_dispose(paths_);
    paths_ = DT_DATA_HNDL();
    dt_data_dispose(rows_);
    rows_ = DT_DATA_HNDL();
    clv_custom_list_view::dispose();
}

void flv_file_list_view_class::idle() {
    const int32_t now = ut_ticks_get_f();
    // The unsigned difference stays right when the tick counter wraps: from 0x7FFFFFF0 to
    // 0x80000010 is 32 ticks. The check runs only once more than 120 have passed.
    if (uint32_t(now) - uint32_t(last_idle_check_) <= uint32_t(FLV_IDLE_TICKS)) return;
    if (mode_ == FLV_MODE_OPEN_DOCUMENTS) open_files_rebuild_f(false);
    last_idle_check_ = now;
    if (mode_ == FLV_MODE_FILE_PATH_ARRAY && paths_) {
        const int32_t size = dt_data_file_size_needed_get_f(paths_);
        if (size != paths_size_) {
            current_container_rebuild_f();
            paths_size_ = size;
        }
    }
}

void flv_file_list_view_class::file_system_changed() {
    if (mode_ == FLV_MODE_DESKTOP) {
        const bool mounts = hf_mounts_changes_count_f() != mounts_seen_;
        if (hf_folder_watch_changed_f(folder_watch_) || mounts) current_container_rebuild_f();
        return;
    }
    if (mode_ != FLV_MODE_FOLDER || !hf_folder_watch_changed_f(folder_watch_)) return;
    // The folder where it is now, else where it was when listed: gone when neither holds it.
    FM_FILE_IDENTIFIER_TYPE folder;
    if (current_container_file_get_f(&folder)) folder_item_ = folder;
    // A folder without an item of its own has a null identifier here; it cannot be tested for
    // existence and is simply listed again.
    if (!fmi_file_identifier_not_real_file_f(&folder_item_) && !dir_file_exists_f(&folder_item_)) {
        // No rebuild follows, so the old rows stay until the parent shows something else.
        parent_message_send_f(FLV_MESSAGE_FOLDER_GONE, 0);
        return;
    }
    current_container_rebuild_f();
}

void flv_file_list_view_class::draw() {
    clv_custom_list_view::draw();
    if (row_count_get_f() > 0 || !visable_f()) return;
    // An empty list reads as empty rather than as a list still to come.
    const char* note = FLV_TEXT_EMPTY;
    gm_2d_rect_type view{};
    list_view_rect_get(&view);
    int16_t ascent = 0, descent = 0, leading = 0;
    gm_text_info_get(&ascent, &descent, &leading);
    const int16_t width = gm_2d_str_measure_f(note);
    gm_color_rgb_foreground_set(&kFlvNoteGrey);
    // The note is centred but starts at least 4 pixels in: a view from 0 to 200 and a 50-pixel
    // note give 75, while a view 40 wide gives 4. The baseline lies three line heights down.
    gm_2d_move_to(int16_t(std::max<int>(view.left + 4, (view.left + view.right - width) / 2)),
                  int16_t(view.top + 3 * (ascent + descent)));
    gm_2d_str_draw_to_fit(note, int16_t(view.right - view.left - 8), true);
    color_setup();
}

void flv_file_list_view_class::cell_draw(int32_t column, int32_t row, const gm_2d_rect_type* rect, bool selected) {
    int16_t ascent = 0, descent = 0, leading = 0;
    gm_text_info_get(&ascent, &descent, &leading);
    gm_2d_rect_clear(rect);
    // The highlight goes on before the icon and text, which are drawn over it.
    if (selected) cell_hilite(column, row, rect, selected);
    FLV_FILE_DATA_TYPE data;
    if (!file_data_get_f(&data, row)) return;
    const int16_t height = int16_t(rect->bottom - rect->top);
    gm_2d_rect_type icon{};
    // An 18-pixel cell leaves 1 pixel above and below the 16-pixel icon. In a cell of 16 or less
    // the icon shrinks: 12 pixels high gives an 11-pixel square, since the width is taken from the
    // height.
    icon.top = height > FLV_ICON_SIZE ? int16_t(rect->top + (height - FLV_ICON_SIZE) / 2) : int16_t(rect->top + 1);
    icon.bottom = height > FLV_ICON_SIZE ? int16_t(icon.top + FLV_ICON_SIZE) : rect->bottom;
    icon.left = int16_t(rect->left + 2);
    icon.right = int16_t(icon.left + (icon.bottom - icon.top));
    char name[256];
    fid_file_identifier_display_name_get_f(&data.display_data, &data.file_identifier, name, sizeof name);
    fid_file_identifier_display_icon_draw(&data.display_data, &icon);
    const int16_t baseline = int16_t(rect->top + ascent + (height - ascent) / 2);
    if (data.alias) gm_text_style_set(kFlvStyleItalic);
    gm_2d_move_to(int16_t(icon.right + 2), baseline);
    // With a 16-pixel icon the name gets 154 pixels. It starts 20 pixels into the cell and ends by
    // 174, short of the date at 188.
    gm_2d_str_draw_to_fit(name, int16_t(FLV_NAME_WIDTH - (icon.right - icon.left)), true);
    // Back to the plain style, so that an alias's date is not drawn in italic too.
    gm_text_style_set(0);
    alignas(4) const ut_date_time_type modified = data.modification_date;
    if (modified.year == -1) return;
    char text[UT_DATE_TEXT_LIMIT + 16];
    ut_date2string(&modified, text);
    if (modified.hour != -1) {
        char time[16];
        ut_time2string(&modified, time);
        std::strcat(text, ", ");
        std::strcat(text, time);
    }
    gm_2d_move_to(int16_t(icon.right + FLV_NAME_WIDTH), baseline);
    gm_2d_str_draw(text);
}

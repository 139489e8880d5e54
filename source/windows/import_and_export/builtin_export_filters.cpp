/*
 * Three document-export filters, each made of a registration function and an entry that is called
 * with a selector. The entries act themselves on ZV_SELECTOR_OUTPUT, where a2 carries the document
 * and a3 the destination file, and leave the questions about the dialog to one shared function.
 * Model info and Gather Media Files put a status window around their work and answer 0 or
 * SIF_ANSWER_FAILED. Gathering copies the media first, re-points the stored paths in memory and
 * saves last, so the saved file refers to the copies.
 */
#include "import_and_export/builtin_export_filters.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "view_framework/window_save.h"
#include "core/error_manager.h"
#include "core/status.h"
#include "core/strings.h"
#include "core/strings_by_number.h"
#include "dance/animation_file_reader.h"
#include "documents/document.h"
#include "dt_data/dt_data_traverse.h"
#include "external_code_interface/filter_entry.h"
#include "external_code_interface/filter_registry.h"
#include "file/file_formats.h"
#include "file/file_paths.h"
#include "file/folders.h"
#include "skeleton/skeleton_info_file.h"

namespace {

// Also passed as the size of a file identifier's name field in gmf_gather_media_files_f, so it
// must not exceed that field.
constexpr int16_t kBefNameSize = 256;
constexpr int16_t kBefTitlesList = 2060; // 2 the status window's title, 3 the copying action
constexpr int16_t kBefTitleItem = 2, kBefCopyingItem = 3;
constexpr int32_t kCameraWindowSaveId = fourcc("WS30");
constexpr char kModelInfoName[] = "Model Info";
constexpr char kModelInfoExtension[] = "zvi";
constexpr char kGatherName[] = "Gather Media Files";
// The dot belongs to the constant because it is appended straight to the bare name: "Waltz"
// becomes "Waltz.media".
constexpr char kMediaFolderExtension[] = ".media";
// Files are compared in pieces of this size, so the memory needed is two blocks however long the
// files are.
constexpr int32_t kBefCompareBlock = 65536;

// The media a dance refers to: pictures, movies and sounds, by extension.
constexpr const char* kMediaExtensions[] = {"png",  "jpg",  "jpeg", "tif", "tiff", "bmp",  "gif", "pict", "pct",
                                            "mov",  "mp4",  "m4v",  "avi", "mpg",  "mpeg", "qt",  "wav",  "aif",
                                            "aiff", "aifc", "mp3",  "m4a", "ogg",  "flac", "mid", "midi", "au"};

// The answers the three entries share: no panel items (1 unless told), no sizes, no in-betweens.
int32_t common_answer_f(int32_t selector, int32_t panel_answer, int32_t frame_range_answer) {
    // The two answers passed in are those on which the entries differ: model info and gathering
    // give 1 and 0, the native filter gives "not handled" for both.
    switch (selector) {
    case ZV_SELECTOR_PANEL_INITIALIZE: return panel_answer;
    case ZV_SELECTOR_DIMENSIONS_SHOWN: return 0;
    case ZV_SELECTOR_INBETWEENS_HIDDEN: return 1;
    case ZV_SELECTOR_FRAME_RANGE_SHOWN: return frame_range_answer;
    default: return EXC_ANSWER_NOT_HANDLED;
    }
}

// A status window titled "Export" with Cancel, its job the format's registered name.
void export_status_open(int32_t format) {
    // Both start empty, so a lookup that writes nothing still leaves a valid string.
    char title[kBefNameSize] = "";
    char job[kBefNameSize] = "";
    st_indexed_str_get_f(kBefTitlesList, kBefTitleItem, title);
    ffr_file_format_name_get_f(format, job, kBefNameSize);
    if (stw_status_initialize_e(title, 1) == 0) stw_status_job_type_name_set_e(job);
}

// Judges by the name's extension alone, ignoring case, and never reads the content: "Photo.JPG"
// passes, "notes.txt" and a name without an extension do not.
bool media_file_f(const FM_FILE_IDENTIFIER_TYPE* file) {
    char extension[16] = "";
    if (!fme_file_extension_get_f(file->name, extension)) return false;
    for (const char* known : kMediaExtensions)
        if (st_str_equal_ignore_case_f(extension, known)) return true;
    return false;
}

// Whether two files hold the same bytes.
bool same_contents_f(const FM_FILE_IDENTIFIER_TYPE* a, const FM_FILE_IDENTIFIER_TYPE* b) {
    // The error count is put back at the end, so a file that cannot be opened or read merely
    // counts as different and leaves no error behind.
    const int16_t errors = em_error_count_get_f();
    // The second file is opened only once the first is; -1 marks one that is not open, which the
    // closing lines below rely on.
    const int32_t ra = fm_file_open_f(a, 1), rb = ra == -1 ? -1 : fm_file_open_f(b, 1);
    bool same = ra != -1 && rb != -1 && fm_file_length_get_f(ra) == fm_file_length_get_f(rb);
    std::vector<char> ba(kBefCompareBlock), bb(kBefCompareBlock);
    // Works through the remaining length: 150000 bytes are read as 65536, 65536 and 18928. Two
    // empty files skip the loop and count as the same; unequal lengths skip it too, with the
    // answer already false.
    for (int32_t left = same ? fm_file_length_get_f(ra) : 0; same && left > 0;) {
        const int32_t n = left < kBefCompareBlock ? left : kBefCompareBlock;
        same = fm_file_read_f(ra, ba.data(), n) == n && fm_file_read_f(rb, bb.data(), n) == n &&
               std::memcmp(ba.data(), bb.data(), size_t(n)) == 0;
        left -= n;
    }
    if (ra != -1) fm_file_close(ra);
    if (rb != -1) fm_file_close(rb);
    em_error_count_set(errors);
    return same;
}

// The copy's identifier in the media folder: the file's own name, or, when another file of
// this gathering took that name or a different file stands there already, "name 2.ext",
// "name 3.ext" ... False when no name can be made.
bool copy_identifier_get_f(const DIR_DIRECTORY_IDENTIFIER_TYPE* folder, const FM_FILE_IDENTIFIER_TYPE* source,
                           std::map<std::string, std::string>& taken, FM_FILE_IDENTIFIER_TYPE* out) {
    // The claim is recorded under the full path, since two files in different folders can share a
    // name.
    char source_path[1024] = "";
    fm_file_identifier_path_get_f(source, source_path, sizeof source_path);
    char base[kBefNameSize] = "";
    char extension[16] = "";
    fme_file_extension_remove(source->name, base, kBefNameSize);
    const bool has_extension = fme_file_extension_get_f(source->name, extension) && extension[0];
    // Two different files called "clap.wav" end up as "clap.wav" and "clap 2.wav". After number
    // 999 the search gives up.
    for (int32_t n = 1; n < 1000; ++n) {
        char name[kBefNameSize] = "";
        if (n == 1)
            st_str_copy_f(name, source->name, kBefNameSize);
        else if (has_extension)
            st_nprintf_f(name, kBefNameSize, "%s %ld.%s", base, long(n), extension);
        else
            st_nprintf_f(name, kBefNameSize, "%s %ld", base, long(n));
        if (!dir_directory_child_file_identifier_get_f(folder, name, out)) return false;
        // Claims of this run are looked at before the disk. A name held by the same source is
        // handed out again, so a file referred to twice gets one copy; a name held by another
        // source moves on to the next number, even if the bytes are equal.
        auto claimed = taken.find(name);
        if (claimed != taken.end()) {
            if (claimed->second == source_path) return true;
            continue;
        }
        // A file there from an earlier gathering is the copy when it is this file or holds its bytes.
        if (fm_file_exists_f(out) && !fm_file_identifiers_equal(out, source) && !same_contents_f(out, source)) continue;
        taken.emplace(name, source_path);
        return true;
    }
    return false;
}

} // namespace

// ---- model info ----

void sif_skeleton_info_export_filter_register() {
    // Two registries are filled: the filter registry makes the entry reachable, and the format
    // registry supplies the name that export_status_open later shows.
    flt_filter_format_register_e(FLT_FILTER_KIND_EXPORT, SIF_FORMAT, false, SIF_ICON, kModelInfoName,
                                 sif_skeleton_info_filter_f, 0, 0, nullptr);
    ffr_file_format_add_f(SIF_FORMAT, kModelInfoName);
    ffr_file_format_extension_default_set_f(SIF_FORMAT, kModelInfoExtension);
}

int32_t sif_skeleton_info_filter_f(int32_t selector, intptr_t a1, intptr_t a2, intptr_t a3, intptr_t, intptr_t,
                                   intptr_t, intptr_t, intptr_t) {
    if (selector == ZV_SELECTOR_ITEM_HIT) return EXC_ANSWER_NOT_HANDLED;
    // The arguments travel as integers wide enough for a pointer and are cast back here: options,
    // document, destination file.
    if (selector == ZV_SELECTOR_OUTPUT)
        return sif_skeleton_info_export_do_f(reinterpret_cast<void*>(a1), static_cast<int32_t>(a2),
                                             reinterpret_cast<FM_FILE_IDENTIFIER_TYPE*>(a3));
    return common_answer_f(selector, 1, 0);
}

// The window is opened before the file is tested, so the one stw_status_end at the bottom matches
// it on both outcomes.
int32_t sif_skeleton_info_export_do_f(void*, int32_t document, FM_FILE_IDENTIFIER_TYPE* file) {
    export_status_open(SIF_FORMAT);
    int32_t answer = SIF_ANSWER_FAILED;
    // Type and creator are stamped only on a file that was really written; a null file falls
    // through to the failed answer.
    if (file && ski_skeleton_info_save_to_file_f(document, file)) {
        fm_file_type_and_creator_set_e(file, SIF_FORMAT, FM_CREATOR);
        answer = 0;
    }
    stw_status_end();
    return answer;
}

// ---- the native document ----

void zvo_zva_output_filter_register() {
    // Unlike the model info registration, this adds no format: it reads the name the format
    // registry holds for ZVO_FORMAT.
    char name[kBefNameSize] = "";
    ffr_file_format_name_get_f(ZVO_FORMAT, name, kBefNameSize);
    flt_filter_format_register_e(FLT_FILTER_KIND_EXPORT, ZVO_FORMAT, false, ZVO_ICON, name, zvo_zva_output_filter_f, 0,
                                 0, nullptr);
}

int32_t zvo_zva_output_filter_f(int32_t selector, intptr_t, intptr_t a2, intptr_t a3, intptr_t, intptr_t, intptr_t,
                                intptr_t, intptr_t) {
    if (selector == ZV_SELECTOR_OUTPUT) {
        dc_document_save_as_file_e(static_cast<int32_t>(a2), reinterpret_cast<FM_FILE_IDENTIFIER_TYPE*>(a3));
        return 0;
    }
    if (selector == ZV_SELECTOR_PANEL_INITIALIZE) return EXC_ANSWER_NOT_HANDLED;
    // With "not handled" passed twice, the shared function answers only the frame size (0) and the
    // in-betweens (1) for this filter.
    return common_answer_f(selector, EXC_ANSWER_NOT_HANDLED, EXC_ANSWER_NOT_HANDLED);
}

// ---- Gather Media Files ----

void gmf_gather_media_files_export_filter_register() {
    // Kind and format are the same as the native filter's, so those two values alone do not tell
    // the two registrations apart; name and entry do.
    flt_filter_format_register_e(FLT_FILTER_KIND_EXPORT, ZVO_FORMAT, false, GMF_ICON, kGatherName,
                                 gmf_gather_media_files_filter_f, 0, 0, nullptr);
}

int32_t gmf_gather_media_files_filter_f(int32_t selector, intptr_t a1, intptr_t a2, intptr_t a3, intptr_t, intptr_t,
                                        intptr_t, intptr_t, intptr_t) {
    if (selector == ZV_SELECTOR_ITEM_HIT) return EXC_ANSWER_NOT_HANDLED;
    if (selector == ZV_SELECTOR_OUTPUT)
        return gmf_gather_media_files_export_do_f(reinterpret_cast<void*>(a1), static_cast<int32_t>(a2),
                                                  reinterpret_cast<FM_FILE_IDENTIFIER_TYPE*>(a3));
    return common_answer_f(selector, 1, 0);
}

int32_t gmf_gather_media_files_export_do_f(void*, int32_t document, FM_FILE_IDENTIFIER_TYPE* file) {
    // Tested before the status window opens, so this early return has nothing to close.
    if (!file || !dc_document_data_hndl_get_f(document)) return SIF_ANSWER_FAILED;
    export_status_open(ZVO_FORMAT);
    // The saved file reopens with the windows open now.
    const int16_t errors = em_error_count_get_f();
    ws_window_save_document_windows_save_e(document, 0);
    ws_window_save_document_windows_save_e(document, kCameraWindowSaveId);
    // Errors from saving the window layout are dropped: losing it is no reason to fail the export.
    em_error_count_set(errors);
    int32_t answer = 0;
    FM_FILE_IDENTIFIER_TYPE own{};
    // Saving onto the document's own file changes the open document in place, paths included. For
    // another target the work is done on a duplicate.
    if (dc_document_file_identifier_get_f(document, &own) && fm_file_identifiers_equal(&own, file)) {
        if (gmf_gather_media_files_f(document, file) == 1)
            dc_document_save_existing_e(document);
        else
            answer = SIF_ANSWER_FAILED;
    } else {
        const int32_t copy = dc_document_duplicate_f(document);
        if (copy == -1) {
            answer = SIF_ANSWER_FAILED;
        } else {
            // Gathering has to come before the save, because the save writes the paths as they
            // stand at that moment.
            if (gmf_gather_media_files_f(copy, file) == 1)
                dc_document_save_as_file_e(copy, file);
            else
                answer = SIF_ANSWER_FAILED;
            // The duplicate exists only for this save and is disposed whether or not the gathering
            // worked.
            dc_document_dispose_f(copy, false);
        }
    }
    stw_status_end();
    return answer;
}

// Walks the document's stored paths one by one: find the file, make sure the folder exists, choose
// a copy name, copy, then re-point the path. The path records belong to the document, so it is
// changed in memory and must still be saved by the caller.
uint8_t gmf_gather_media_files_f(int32_t document, const FM_FILE_IDENTIFIER_TYPE* target) {
    DT_DATA_HNDL root = dc_document_data_hndl_get_f(document);
    if (!root) return 1;
    DT_DATA_HNDL paths = dts_data_search_f(root, DT_DATA_KIND_FILE_PATH, 1);
    if (!paths) return 0;
    // Starting from the target's identifier keeps its location; only the name is changed, so the
    // folder lands beside the target.
    FM_FILE_IDENTIFIER_TYPE folder_file = *target;
    char base[kBefNameSize] = "";
    fme_file_extension_remove(target->name, base, kBefNameSize);
    st_nprintf_f(folder_file.name, kBefNameSize, "%s%s", base, kMediaFolderExtension);
    const int32_t count = dt_data_element_count_get_f(paths);
    stw_status_range_change_e(0, count);
    std::map<std::string, std::string> taken; // copy name -> the file it holds, in this gathering
    char copying[kBefNameSize] = "";
    st_indexed_str_get_f(kBefTitlesList, kBefCopyingItem, copying);
    uint8_t answer = 1;
    for (int32_t i = 0; i < count && answer == 1; ++i) {
        // Counted before any of the skips below, so the progress reaches the full range even when
        // few files are copied.
        stw_status_progress_increment_e(1);
        FP_FILE_PATH_TYPE path = dt_data_element_hndl_get_f(paths, i);
        FM_FILE_IDENTIFIER_TYPE file{};
        // A path that leads to no existing file is passed over and left as it is; this is not a
        // failure.
        if (fp_file_path_indentifier_get_f(path, &file) != 1 || !fm_file_exists_f(&file)) continue;
        DIR_DIRECTORY_IDENTIFIER_TYPE folder{};
        // Made at the first stored path whose file exists, so a document without such files gets
        // no folder. Later rounds find it there.
        if (!dir_file_exists_f(&folder_file) && !dir_directory_create_f(&folder_file)) {
            answer = 0;
            break;
        }
        if (!dir_file_to_directory_identifier_f(&folder_file, &folder)) {
            answer = 0;
            break;
        }
        // Paths to animation files and non-media keep pointing at the original place.
        if (amf_animation_file_check_f(&file, 0) || !media_file_f(&file)) continue;
        FM_FILE_IDENTIFIER_TYPE copy{};
        if (!copy_identifier_get_f(&folder, &file, taken, &copy)) {
            answer = 0;
            break;
        }
        stw_status_action_name_set_e(copying);
        stw_status_action_object_name_set_e(file.name);
        // A file gathered before already is its copy.
        if (!fm_file_identifiers_equal(&file, &copy) && !(fm_file_exists_f(&copy) && same_contents_f(&copy, &file)))
            fm_file_copy_e(&file, &copy);
        // Tested before the path is changed, so a failed copy leaves its path on the original
        // file. The loop ends with the answer still 1 and the error pending.
        if (em_error_occurred_f()) break;
        fp_file_path_set_e(path, &copy);
    }
    // The failures above break out instead of returning so that the search result is released
    // here.
    dt_data_dispose(paths);
    return answer;
}

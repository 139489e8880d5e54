/*
 * Keeps a document's reference to a file usable after a restart or a move by storing two
 * descriptions of it: the volume and folder ids of one run, and the names of volume, folders and
 * file. A record's run stamp decides which is tried first: ids are used at once when the stamp
 * matches this run's, otherwise the names are walked down from the volume's root. Whatever finds
 * the file hands its folder to fp_file_path_change_e, which rewrites ids, stamp and names
 * together. The stamp must therefore be set by fp_file_path_initialize before records are stored
 * or resolved. Directories of numbered records and the volume walks build on the same host
 * lookups.
 */
#include "file/file_paths.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <set>
#include <string>
#include <vector>

#include "core/environment_state.h"
#include "core/error_manager.h"
#include "core/strings.h"
#include "core/strings_by_number.h"
#include "file/file_manager_internal.h"
#include "file/folders.h"
#include "host/files/files.h"
#include "host/resources/resources.h"

// Compared with a record's own stamp in fp_file_path_update_e; equality is what allows the stored
// ids to be used without going through the names.
uint32_t fp_time_stamp = 0;
int16_t fp_application_directory_ref_num = 0;

namespace {

constexpr int16_t kNameLength = 32;
constexpr int32_t kPathsDesktopName = 15162;
constexpr int16_t kFlatVolumeSignature = -11561; // 0xD2D7: a volume without folders
constexpr size_t kPathsPathLimit = 1024;

void no_dialog(const char*) {}
int16_t no_event() { return 0; }
void no_dispose() {}
bool alert_cancels(const char*) { return false; }
bool nothing_chosen(FM_FILE_IDENTIFIER_TYPE*) { return false; }

// The pointer is good only while the record's block stays in place, so take it from the handle
// again after a call that may resize the record.
FP_FILE_PATH_TYPE_STRUCT* path_fields(FP_FILE_PATH_TYPE record) {
    return reinterpret_cast<FP_FILE_PATH_TYPE_STRUCT*>(*record);
}

// The directory path, empty when the record has no elements.
std::string directory_path(FP_FILE_PATH_TYPE record) {
    // The count includes the closing zero: ":Outer:Inner" has 12 characters and a count of 13. The
    // bounded length also keeps the read inside the elements if no zero is there.
    int32_t n = dt_data_element_count_get_f(record);
    if (n <= 0) return {};
    const char* path = path_fields(record)->directory_path;
    return std::string(path, strnlen(path, static_cast<size_t>(n)));
}

// An empty path is stored as one element, the zero, so the count becomes 1 and not 0. When the
// resize reports an error nothing is written.
void directory_path_set(FP_FILE_PATH_TYPE record, const std::string& path) {
    if (dt_data_element_count_set_e(record, static_cast<int32_t>(path.size() + 1))) return;
    std::memcpy(path_fields(record)->directory_path, path.c_str(), path.size() + 1);
}

// The length is bounded because the field need not hold a zero; a name filling the field is read
// as 32 bytes.
std::string stored_name(FP_FILE_PATH_TYPE record) {
    return std::string(path_fields(record)->file_name, strnlen(path_fields(record)->file_name, kNameLength));
}

// The forms a stored name may have on disk: its own bytes, then, for a record of an older run
// that kept names as Mac Roman text, that text in the host's bytes.
std::vector<std::string> name_forms(const std::string& stored) {
    // The stored bytes come first, so they win when both forms exist on disk. A plain ASCII name
    // reads the same in Mac Roman and gives one form; a name with byte 0x8E gives a second, where
    // that byte has become C3 A9.
    std::vector<std::string> forms{stored};
    std::string older = hr_mac_roman_to_utf8(stored);
    if (older != stored) forms.push_back(older);
    return forms;
}

// Whether the file named `name` (stored) is an item of the folder; the platform code. `found`
// gets the name it has there.
int16_t lookup(int16_t volume, int32_t folder, const std::string& name, std::string* found = nullptr) {
    // The first form equals the name, so a failed first try always replaces this value. A complete
    // miss thus returns the error for the stored bytes, not that of the older reading, and `found`
    // is left alone.
    int16_t first = HF_NO_ERR;
    for (const std::string& form : name_forms(name)) {
        HF_CATALOG_INFO info;
        const int16_t code = hf_catalog_get(volume, folder, form, info);
        if (code == HF_NO_ERR) {
            if (found) *found = form;
            return code;
        }
        if (form == name) first = code;
    }
    return first;
}

// The name the stored file has in the folder: the stored bytes unless only their older reading is there.
std::string name_in(int16_t volume, int32_t folder, const std::string& stored) {
    // Preset because lookup writes only on success: for a file that is not there the stored bytes
    // come back, and callers can use the result without a test.
    std::string found = stored;
    lookup(volume, folder, stored, &found);
    return found;
}

// Volume name + directory path + ":" + file name, in the host's bytes.
std::string full_text(FP_FILE_PATH_TYPE record) {
    const FP_FILE_PATH_TYPE_STRUCT* f = path_fields(record);
    // Volume "Disk", path ":Outer:Inner" and file "Note" give "Disk:Outer:Inner:Note". In the root
    // the path is empty and the result is "Disk:Note".
    return std::string(f->volume_name, strnlen(f->volume_name, kNameLength)) + directory_path(record) + ":" +
           stored_name(record);
}

// A stored name as text for the user.
std::string name_text(const std::string& stored) {
    char text[256];
    return fm_file_name_text_get_f(stored.c_str(), text, sizeof text);
}

// These codes let fp_file_path_update_e go on to search by names. Any other error ends that update
// as not found, with the record unchanged.
bool missing_code(int16_t code) {
    return code == HF_NO_SUCH_VOLUME_ERR || code == HF_FILE_NOT_FOUND_ERR || code == HF_DIR_NOT_FOUND_ERR;
}

// The folder a colon path (":Outer:Inner", Mac Roman) names below a folder; false when missing.
bool folder_below(DIR_DIRECTORY_IDENTIFIER_TYPE base, const std::string& path, DIR_DIRECTORY_IDENTIFIER_TYPE* out,
                  char separator = ':') {
    // An item can be no longer than the path, so this limit guarantees that each one fits the
    // buffer below with its zero.
    if (path.size() >= kPathsPathLimit) return false;
    int16_t separators = str_str_item_count_get_f(path.c_str(), separator);
    char item[kPathsPathLimit];
    // The bound is inclusive because n separators divide a text into n + 1 items: ":Outer:Inner"
    // has two separators and the items "", "Outer" and "Inner".
    for (int16_t n = 0; n <= separators; ++n) {
        str_str_item_get(path.c_str(), n, item, separator);
        // Passes over the empty item before the leading colon. An empty path therefore yields the
        // base folder itself, which is how a file in a volume's root is resolved.
        if (!item[0]) continue;
        FM_FILE_IDENTIFIER_TYPE child;
        fmi_file_identifier_null_set(&child);
        child.volume_ref_num = base.volume_ref_num;
        child.directory_id = base.directory_id;
        // Each folder name goes through name_in too, so a path kept as Mac Roman text can be
        // followed level by level.
        fm_host_name_set(&child, name_in(base.volume_ref_num, base.directory_id, item));
        // The folder found becomes the base of the next level. A name that is missing or belongs
        // to a plain file stops the walk, and the caller's `out` is not written.
        if (!dir_file_to_directory_identifier_f(&child, &base)) return false;
    }
    *out = base;
    return true;
}

// The application folder of the searches: the reference kept at start with folder id 0,
// which is the default folder while that reference is 0.
bool application_folder(DIR_DIRECTORY_IDENTIFIER_TYPE* out) {
    int16_t volume;
    int32_t folder;
    // With a nonzero reference, fp_file_path_locate_file_f skips its whole search near the
    // application and goes straight to the volumes.
    if (fp_application_directory_ref_num != 0 || hf_default_get(volume, folder) != HF_NO_ERR) return false;
    out->volume_ref_num = volume;
    out->directory_id = folder;
    return true;
}

std::string innermost_folder(FP_FILE_PATH_TYPE record) {
    char name[256];
    fp_file_path_parent_directory_name_get_f(record, name, sizeof name);
    return name;
}

// Depth first over every volume for a file (not a folder) of that name; 1 found (out set),
// 0 not found, 2 the user asked to locate by hand, 3 cancelled.
int16_t search_volumes(const std::string& name, DIR_DIRECTORY_IDENTIFIER_TYPE* out) {
    for (int16_t index = 1; index <= hf_volume_count(); ++index) {
        HF_VOLUME_INFO volume;
        if (hf_volume_by_index(index, volume) != HF_NO_ERR || !volume.browsable) continue;
        // The pending folders are held in a list of their own instead of by recursion, so a deep
        // folder tree does not use up the call stack.
        std::vector<int32_t> stack{HF_ROOT_ID};
        while (!stack.empty()) {
            int32_t folder = stack.back();
            stack.pop_back();
            // Asked once for each folder, before it is examined, so the user can end a long walk
            // between two folders. Event 1 becomes result 2, and any other nonzero event becomes
            // 3.
            if (int16_t event = fp_locate_hooks.get().dialog_event_get()) return event == 1 ? 2 : 3;
            HF_CATALOG_INFO info;
            std::string found;
            // The lookup settles which form of the name is on disk; the second call reads that
            // item's details, so that a folder with the file's name is not taken for the file.
            if (lookup(volume.reference, folder, name, &found) == HF_NO_ERR &&
                hf_catalog_get(volume.reference, folder, found, info) == HF_NO_ERR && !info.is_folder) {
                *out = {volume.reference, folder};
                return 1;
            }
            std::string path;
            // The path is needed by the skip test below. A folder that yields none has been
            // checked for the file itself, but its subfolders are not entered.
            if (hf_folder_path(volume.reference, folder, path) != HF_NO_ERR) continue;
            std::vector<int32_t> children;
            // Items are numbered from 1 and the first error ends the list. Aliases are not
            // entered, since one pointing at an outer folder would make the walk go round for
            // ever.
            for (int32_t i = 1; hf_catalog_get_indexed(volume.reference, folder, i, info) == HF_NO_ERR; ++i)
                if (info.is_folder && !info.is_alias && !hf_search_skips(path, info.name))
                    children.push_back(info.own_id);
            // Pushed in reverse because the stack is emptied from the back: for children A, B, C
            // the order pushed is C, B, A, so A and everything below it is searched before B.
            stack.insert(stack.end(), children.rbegin(), children.rend());
        }
    }
    return 0;
}

} // namespace

// The functions stand in the order of the struct's fields, so a new hook must be added at the same
// position in both.
constinit hk_hook_table<FP_LOCATE_HOOKS> fp_locate_hooks{
    {no_dialog, no_event, no_dispose, alert_cancels, nothing_chosen}};

void fp_file_path_initialize() {
    // The sum is formed in 64 bits and then cut to the 32 bits a record stores. A count of seconds
    // from 1904 passes that range in 2040 and starts again from zero; since stamps are only
    // compared for equality, their order does not matter.
    fp_time_stamp = static_cast<uint32_t>(static_cast<int64_t>(std::time(nullptr)) + HF_EPOCH_OFFSET);
    // A copy taken at this moment, so the environment must have its reference ready before this
    // step.
    fp_application_directory_ref_num = en_application_directory_ref_num;
}

FP_FILE_PATH_TYPE fp_file_path_create_f() { return dt_data_create_f(DT_DATA_KIND_FILE_PATH, 0, 0); }

bool fp_file_path_set_e(FP_FILE_PATH_TYPE record, const FM_FILE_IDENTIFIER_TYPE* id) {
    if (!record) return em_error_occurred_f();
    FP_FILE_PATH_TYPE_STRUCT* f = path_fields(record);
    // The name is stored here because fp_file_path_change_e never touches it. That call moves a
    // record to another folder while the file keeps its name.
    st_str_copy_f(f->file_name, id->name, kNameLength);
    f->directory_id = id->directory_id;
    f->volume_ref_num = id->volume_ref_num;
    return fp_file_path_change_e(record, id->volume_ref_num, id->directory_id);
}

bool fp_file_path_change_e(FP_FILE_PATH_TYPE record, int16_t volume, int32_t directory_id) {
    if (!record) return em_error_occurred_f();
    path_fields(record)->time_stamp = fp_time_stamp;
    path_fields(record)->directory_id = directory_id;
    path_fields(record)->volume_ref_num = volume;
    // Emptied before the volume is read, so that a failure below cannot leave the former folder's
    // path beside the new ids.
    directory_path_set(record, "");
    HF_VOLUME_INFO info;
    if (hf_volume_by_reference(volume, info) != HF_NO_ERR) return em_error_occurred_f();
    // Stores the reference the host reports, not the argument, so later comparisons use the host's
    // own value.
    path_fields(record)->volume_ref_num = info.reference;
    st_str_copy_f(path_fields(record)->volume_name, info.name.c_str(), kNameLength);
    // A file in the root keeps the empty path set above; the chain is read only for folders below
    // it.
    if (directory_id != HF_ROOT_ID) directory_path_set(record, fm_folder_chain_get(volume, directory_id));
    return em_error_occurred_f();
}

int16_t fp_file_path_update_e(FP_FILE_PATH_TYPE record) {
    if (!record) return 0;
    // Failures are expected while several places are tried, so the error count is put back at the
    // end and the caller sees just the 0 or 1.
    int16_t errors = em_error_count_get_f();
    std::string name = stored_name(record);
    int16_t found = 0;
    // Starts as a "missing" code so that a record stamped by another run goes directly to the
    // search by names. Its ids may belong to quite different folders now.
    int16_t code = HF_NO_SUCH_VOLUME_ERR;
    if (path_fields(record)->time_stamp == fp_time_stamp)
        code = lookup(path_fields(record)->volume_ref_num, path_fields(record)->directory_id, name);
    if (code == HF_NO_ERR) {
        found = 1;
    } else if (missing_code(code)) {
        HF_VOLUME_INFO volume;
        std::string volume_name(path_fields(record)->volume_name,
                                strnlen(path_fields(record)->volume_name, kNameLength));
        bool mounted = false;
        // Stops asking once a form has matched, so a later miss cannot overwrite the volume
        // already found.
        for (const std::string& form : name_forms(volume_name))
            if (!mounted) mounted = hf_volume_by_name(form, volume) == HF_NO_ERR;
        if (mounted) {
            // The folder names first: a record that travelled from another machine (or run)
            // holds folder ids that mean nothing here, and only a folder this run met answers
            // to its id, so the id is a cheap second try for a folder moved since.
            DIR_DIRECTORY_IDENTIFIER_TYPE by_names;
            if (folder_below({volume.reference, HF_ROOT_ID}, directory_path(record), &by_names) &&
                lookup(by_names.volume_ref_num, by_names.directory_id, name) == HF_NO_ERR) {
                // Besides the ids this renews the stamp, so the next update in this run succeeds
                // on its first lookup.
                fp_file_path_change_e(record, by_names.volume_ref_num, by_names.directory_id);
                found = 1;
            } else if (lookup(volume.reference, path_fields(record)->directory_id, name) == HF_NO_ERR) {
                fp_file_path_change_e(record, volume.reference, path_fields(record)->directory_id);
                found = 1;
            }
        }
    }
    em_error_count_set(errors);
    return found;
}

// Tries cheap places first and the user last: the folders near the application, then every
// browsable volume, then a choice by hand. It does not try the stored location itself; that is the
// work of fp_file_path_update_e.
int16_t fp_file_path_locate_file_f(FP_FILE_PATH_TYPE record) {
    if (!record) return 3;
    std::string name = stored_name(record);
    std::string path = directory_path(record);
    DIR_DIRECTORY_IDENTIFIER_TYPE application{}, candidate{};
    bool found = false;
    // Tests one folder for the file and remembers it in `candidate`, which afterwards is the last
    // folder that succeeded. The record itself stays unchanged until the search is decided.
    auto holds = [&](DIR_DIRECTORY_IDENTIFIER_TYPE folder) {
        if (lookup(folder.volume_ref_num, folder.directory_id, name) != HF_NO_ERR) return false;
        candidate = folder;
        return true;
    };
    if (application_folder(&application)) {
        // The order is fixed by the short circuit: the application's folder, then the root of its
        // volume. The tests below run only while nothing is found.
        found = holds(application) || holds({application.volume_ref_num, HF_ROOT_ID});
        DIR_DIRECTORY_IDENTIFIER_TYPE folder;
        if (!found && !path.empty() && folder_below(application, path, &folder)) found = holds(folder);
        std::string innermost = innermost_folder(record);
        // For a stored path ":Outer:Inner" this tries "Inner" directly below the application's
        // folder, which finds a file whose inner folder was moved there without the outer one.
        if (!found && !innermost.empty() && folder_below(application, ":" + innermost, &folder)) {
            DIR_DIRECTORY_IDENTIFIER_TYPE parent;
            // If the name belongs to an alias, `folder` is the alias's target, so the parent tried
            // here need not be the application's folder.
            found = holds(folder) || (dir_directory_parent_get_f(&folder, &parent) && holds(parent));
        }
    }
    if (found) {
        fp_file_path_change_e(record, candidate.volume_ref_num, candidate.directory_id);
        return 1;
    }
    fp_locate_hooks.get().dialog_show(name_text(name).c_str());
    int16_t answer = search_volumes(name, &candidate);
    // Taken down before the answer is examined, so the alert or the open dialog does not appear
    // over the search dialog.
    fp_locate_hooks.get().dialog_dispose();
    if (answer == 1) {
        fp_file_path_change_e(record, candidate.volume_ref_num, candidate.directory_id);
        return 1;
    }
    // The alert follows a search that ran to its end without a result; a user who cancelled is not
    // asked again. Agreeing to the alert is treated like asking for a choice by hand during the
    // search.
    if (answer == 0 && fp_locate_hooks.get().not_found_alert(name_text(name).c_str())) answer = 2;
    if (answer == 2) return fp_file_path_manual_locate_f(record) ? 1 : 3;
    return 3;
}

bool fp_file_path_manual_locate_f(FP_FILE_PATH_TYPE record) {
    FM_FILE_IDENTIFIER_TYPE chosen;
    fmi_file_identifier_null_set(&chosen);
    // The record is tested first, so no dialog opens when there would be nowhere to store the
    // choice.
    if (!record || !fp_locate_hooks.get().file_choose(&chosen)) return false;
    fp_file_path_set_e(record, &chosen);
    return true;
}

bool fp_file_path_search_array_for_file_f(FP_FILE_PATH_TYPE record, DT_DATA_HNDL directory) {
    if (!record || !directory) return false;
    std::string name = stored_name(record);
    int32_t n = dt_data_element_count_get_f(directory);
    for (int32_t i = 0; i < n; ++i) {
        FP_FILE_PATH_TYPE other = dt_data_element_hndl_get_f(directory, i);
        // The record's own folder is no news to the search, and children of other kinds have no
        // path fields to read.
        if (!other || other == record || dt_data_kind_get_f(other) != DT_DATA_KIND_FILE_PATH) continue;
        // Brings the other record's ids up to date, since ids from an earlier run cannot be used
        // for the lookup below. As a side effect, the directory's records may be rewritten even
        // when this search fails.
        fp_file_path_update_e(other);
        int16_t volume = path_fields(other)->volume_ref_num;
        int32_t folder = path_fields(other)->directory_id;
        if (lookup(volume, folder, name) == HF_NO_ERR) {
            // The record keeps its own file name and takes over only the neighbour's folder.
            fp_file_path_change_e(record, volume, folder);
            return true;
        }
    }
    return false;
}

bool fp_file_path_file_find_f(FP_FILE_PATH_TYPE record, const FM_FILE_IDENTIFIER_TYPE* places, int32_t count,
                              FM_FILE_IDENTIFIER_TYPE* found) {
    if (!record) return false;
    // The stored location wins over the places, which are consulted only when it no longer leads
    // to the file.
    if (fp_file_path_update_e(record) == 1) {
        fp_file_identifier_set_e(record, found);
        return true;
    }
    std::string name = stored_name(record);
    std::string innermost = innermost_folder(record);
    FM_FILE_IDENTIFIER_TYPE application;
    en_application_file_identifier_get(&application);
    for (int32_t i = 0; i < count; ++i) {
        FM_FILE_IDENTIFIER_TYPE place;
        fmi_file_identifier_copy_e(&places[i], &place);
        // Works on the copy, so an alias in the caller's list stays an alias there.
        if (fm_file_is_alias_get_f(&place)) fm_alias_file_resolve_f(&place);
        // By default the search looks beside the place, in the folder that holds it. A place that
        // is itself a folder is searched inside instead. One with an empty name already stands for
        // its folder, and the application keeps the folder around it.
        DIR_DIRECTORY_IDENTIFIER_TYPE spot{place.volume_ref_num, place.directory_id};
        if (place.name[0] && !fm_file_identifiers_equal(&place, &application) &&
            dir_directory_file_identifier_f(&place))
            dir_file_to_directory_identifier_f(&place, &spot);
        FM_FILE_IDENTIFIER_TYPE candidate;
        fmi_file_identifier_null_set(&candidate);
        candidate.volume_ref_num = spot.volume_ref_num;
        candidate.directory_id = spot.directory_id;
        fm_host_name_set(&candidate, name_in(spot.volume_ref_num, spot.directory_id, name));
        bool exists = fm_file_exists_f(&candidate);
        DIR_DIRECTORY_IDENTIFIER_TYPE inner;
        // Second try at each place: for a record with path ":Docs:Art" and a place P, the file is
        // sought in P and then in P's subfolder "Art".
        if (!exists && !innermost.empty() && folder_below(spot, ":" + innermost, &inner)) {
            candidate.volume_ref_num = inner.volume_ref_num;
            candidate.directory_id = inner.directory_id;
            fm_host_name_set(&candidate, name_in(inner.volume_ref_num, inner.directory_id, name));
            exists = fm_file_exists_f(&candidate);
        }
        if (exists) {
            fp_file_path_set_e(record, &candidate);
            fmi_file_identifier_copy_e(&candidate, found);
            return true;
        }
    }
    return false;
}

int16_t fp_file_path_indentifier_get_f(FP_FILE_PATH_TYPE record, FM_FILE_IDENTIFIER_TYPE* id) {
    int16_t result = fp_file_path_update_e(record);
    // For a null record the update has already answered 0, and the caller's identifier stays as it
    // was.
    if (!record) return result;
    if (result) {
        fp_file_identifier_set_e(record, id);
    } else {
        fmi_file_identifier_null_set(id);
        fm_host_name_set(id, stored_name(record));
    }
    return result;
}

void fp_file_path_missing_log(FP_FILE_PATH_TYPE record) {
    if (!record) return;
    // Run state, as the stamp is: a file is named once however often it is looked for.
    static std::set<std::string> logged;
    // The stored text is the key, not the ids: two records naming the same place share one entry,
    // while a file of the same name in another folder gets its own.
    const std::string text = full_text(record);
    if (!logged.insert(text).second) return;
    em_log_printf("File not found: %s", name_text(text).c_str());
}

bool fp_file_identifier_set_e(FP_FILE_PATH_TYPE record, FM_FILE_IDENTIFIER_TYPE* id) {
    if (record) {
        // Does not check that the file exists or that the ids belong to this run, so run
        // fp_file_path_update_e first when that matters. A null record leaves the identifier
        // unchanged.
        fm_host_name_set(
            id, name_in(path_fields(record)->volume_ref_num, path_fields(record)->directory_id, stored_name(record)));
        id->volume_ref_num = path_fields(record)->volume_ref_num;
        id->directory_id = path_fields(record)->directory_id;
    }
    return em_error_occurred_f();
}

void fp_file_path_file_name_get(FP_FILE_PATH_TYPE record, char* out, int16_t length) {
    st_str_copy_f(out, stored_name(record).c_str(), length);
}

void fp_file_path_folder_text_get(FP_FILE_PATH_TYPE record, char* out, int32_t length) {
    const std::string volume_name(path_fields(record)->volume_name,
                                  strnlen(path_fields(record)->volume_name, kNameLength));
    std::string text = volume_name;
    HF_VOLUME_INFO volume;
    // The volume is sought by name because its reference may stem from another run. If neither
    // form is mounted, the text begins with the bare volume name.
    for (const std::string& form : name_forms(volume_name))
        if (hf_volume_by_name(form, volume) == HF_NO_ERR) {
            text = volume.mount_path;
            break;
        }
    const std::string path = directory_path(record);
    const char separator = fp_file_path_separator_get_f(record);
    for (size_t start = 0; start < path.size();) {
        size_t end = path.find(separator, start);
        if (end == std::string::npos) end = path.size();
        // Skips empty pieces and adds "/" only where none stands yet: mount point "/Volumes/Disk"
        // with ":Outer:Inner" gives "/Volumes/Disk/Outer/Inner", and mount point "/" gives
        // "/Outer/Inner" without a doubled slash.
        if (end > start) text.append(text.empty() || text.back() == '/' ? "" : "/").append(path, start, end - start);
        start = end + 1;
    }
    // The copy takes a 16-bit length, so a larger one is capped first; 40000 cut to 16 bits would
    // turn into -25536.
    st_str_copy_f(out, hr_utf8_to_mac_roman(text).c_str(), static_cast<int16_t>(std::min<int32_t>(length, INT16_MAX)));
}

void fp_file_path_volume_name_get(FP_FILE_PATH_TYPE record, char* out, int16_t length) {
    std::string name(path_fields(record)->volume_name, strnlen(path_fields(record)->volume_name, kNameLength));
    st_str_copy_f(out, name.c_str(), length);
}

void fp_file_path_directory_path_get(FP_FILE_PATH_TYPE record, char* out, int16_t length) {
    st_str_copy_f(out, directory_path(record).c_str(), length);
}

int16_t fp_file_path_os_get_f(FP_FILE_PATH_TYPE record) {
    const char* volume = path_fields(record)->volume_name;
    // Recognises a volume name such as "C:". The test further down covers a record whose volume
    // name is empty and whose path begins with the drive, as in "C:\Outer".
    if (volume[0] && volume[1] == ':') return 1;
    std::string path = directory_path(record);
    return !volume[0] && path.size() > 1 && path[1] == ':' ? 1 : 0;
}

char fp_file_path_separator_get_f(FP_FILE_PATH_TYPE record) { return fp_file_path_os_get_f(record) ? '\\' : ':'; }

char* fp_file_path_parent_directory_name_get_from_string_f(const char* path, char separator, char* out,
                                                           int32_t length) {
    // A path that ends in a separator gives an empty result, since the last name is whatever
    // follows it: ":Outer:Inner" gives "Inner", ":Outer:" gives "".
    const char* last = std::strrchr(path, separator);
    return st_str_copy_f(out, last ? last + 1 : path, static_cast<int16_t>(length > INT16_MAX ? INT16_MAX : length));
}

char* fp_file_path_parent_directory_name_get_f(FP_FILE_PATH_TYPE record, char* out, int32_t length) {
    return fp_file_path_parent_directory_name_get_from_string_f(directory_path(record).c_str(),
                                                                fp_file_path_separator_get_f(record), out, length);
}

// ---- Directories of numbered paths ----

namespace {

// Null stands both for a missing directory and for a number no child has, so the callers need a
// single test.
FP_FILE_PATH_TYPE numbered(DT_DATA_HNDL directory, int32_t number) {
    return directory ? dt_data_element_hndl_find_f(directory, DT_DATA_KIND_FILE_PATH, number) : nullptr;
}

} // namespace

void fpd_file_path_directory_file_id_set(DT_DATA_HNDL directory, int32_t number, const FM_FILE_IDENTIFIER_TYPE* id) {
    if (!directory) return;
    // The new contents are completed in a record of their own before the directory is touched.
    FP_FILE_PATH_TYPE temporary = fp_file_path_create_f();
    if (!temporary) return;
    fp_file_path_set_e(temporary, id);
    // The number must be set before the copy or insertion below, since later calls find the child
    // by it.
    dt_data_id_set(temporary, number);
    if (FP_FILE_PATH_TYPE existing = numbered(directory, number))
        dt_data_copy_e(temporary, existing);
    else
        dt_data_element_insert_duplicate_e(directory, temporary, -1);
    // Reached from both branches: the directory receives its own copy, and the temporary record
    // still belongs to this function.
    dt_data_dispose(temporary);
}

bool fpd_file_path_directory_file_id_get_f(DT_DATA_HNDL directory, int32_t number, FM_FILE_IDENTIFIER_TYPE* id) {
    FP_FILE_PATH_TYPE record = numbered(directory, number);
    if (!record) return false;
    // The result is not examined: true from this function means that a child with the number
    // exists, not that its file was found. For a missing file the identifier carries the last
    // stored ids.
    fp_file_path_update_e(record);
    fp_file_identifier_set_e(record, id);
    return true;
}

FP_FILE_PATH_TYPE fpd_file_path_directory_file_identifier_find_f(DT_DATA_HNDL directory,
                                                                 const FM_FILE_IDENTIFIER_TYPE* id) {
    if (!directory) return nullptr;
    int32_t n = dt_data_element_count_get_f(directory);
    for (int32_t i = 0; i < n; ++i) {
        FP_FILE_PATH_TYPE child = dt_data_element_hndl_get_f(directory, i);
        if (!child || dt_data_kind_get_f(child) != DT_DATA_KIND_FILE_PATH) continue;
        FM_FILE_IDENTIFIER_TYPE stored;
        fmi_file_identifier_null_set(&stored);
        // The test for 1 comes first because an unresolved child fills `stored` with a null
        // identifier and a name, which must not count as a match.
        if (fp_file_path_indentifier_get_f(child, &stored) == 1 && fmi_file_identifiers_equal_f(&stored, id))
            return child;
    }
    return nullptr;
}

bool fpd_file_path_directory_file_path_string_get_f(DT_DATA_HNDL directory, int32_t number, char* out) {
    // Emptied first, so each early return leaves a valid empty string. The text is built from the
    // stored names without an update and can therefore name a file that is gone.
    out[0] = 0;
    FP_FILE_PATH_TYPE record = numbered(directory, number);
    if (!record) return false;
    if (!path_fields(record)->volume_name[0] && !path_fields(record)->file_name[0]) return false;
    st_str_copy_f(out, full_text(record).c_str(), 256);
    return true;
}

// ---- Volumes ----

bool vol_volumes_traverse_f(VOL_TRAVERSE_FUNCTION fn, void* user) {
    for (int16_t index = 1; index <= hf_volume_count(); ++index) {
        HF_VOLUME_INFO volume;
        if (hf_volume_by_index(index, volume) != HF_NO_ERR || !volume.browsable) continue;
        FM_FILE_IDENTIFIER_TYPE item;
        fmi_file_identifier_null_set(&item);
        fm_host_name_set(&item, volume.name);
        item.volume_ref_num = volume.reference;
        // This id marks the item as a volume, not something inside a folder; dir_file_exists_f and
        // dir_directory_file_identifier_f accept it without asking the host.
        item.directory_id = HF_VOLUME_ITEM_ID;
        if (!fn(&item, user)) return false;
    }
    return true;
}

bool vol_desktop_traverse_f(VOL_TRAVERSE_FUNCTION fn, void* user, bool volumes_only) {
    if (!vol_volumes_traverse_f(fn, user)) return false;
    if (volumes_only) return true;
    int16_t volume;
    int32_t folder;
    // A desktop folder that cannot be had is not a failure: the volumes have been delivered by
    // then, so the answer stays true.
    if (hf_special_folder(fourcc("desk"), false, volume, folder) != HF_NO_ERR) return true;
    DIR_DIRECTORY_IDENTIFIER_TYPE desktop{volume, folder};
    FM_FILE_IDENTIFIER_TYPE item;
    fmi_file_identifier_null_set(&item);
    int32_t index = 0;
    // The index starts at 0 and is advanced by the call itself. A stop requested here just ends
    // the loop, unlike one during the volumes, which makes the result false.
    while (dir_file_next_get_f(&desktop, &index, nullptr, &item))
        if (!fn(&item, user)) break;
    return true;
}

bool vol_file_volume_indentifier_get_f(const FM_FILE_IDENTIFIER_TYPE* id, FM_FILE_IDENTIFIER_TYPE* out) {
    HF_VOLUME_INFO volume;
    if (hf_volume_by_reference(id->volume_ref_num, volume) != HF_NO_ERR) return false;
    fm_host_name_set(out, volume.name);
    out->volume_ref_num = id->volume_ref_num;
    out->directory_id = HF_VOLUME_ITEM_ID;
    return true;
}

bool vol_desktop_indentifier_get_f(FM_FILE_IDENTIFIER_TYPE* id) {
    fmi_file_identifier_null_set(id);
    // Starts empty so that the item gets an empty name, not stray bytes, if the string cannot be
    // read.
    char name[256] = "";
    st_string_get_f(name, kPathsDesktopName);
    fmi_file_identifier_name_set_f(id, name);
    id->volume_ref_num = 0;
    id->directory_id = DIR_VIRTUAL_DESKTOP_ID;
    return true;
}

bool vol_desktop_indentifier_check_f(const FM_FILE_IDENTIFIER_TYPE* id) {
    FM_FILE_IDENTIFIER_TYPE desktop;
    vol_desktop_indentifier_get_f(&desktop);
    return fm_file_identifiers_equal(id, &desktop);
}

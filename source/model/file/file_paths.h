// Stored file paths: the record (typed-data kind 26) a document keeps for a file it refers
// to, holding the volume reference and folder id of the run that set it plus the volume's
// name, the file's name and the chain of folder names, so the file is found again after a
// restart or a move. Also directories of numbered file paths, and the volume operations.
// Names are kept in the host's bytes, as identifiers hold them (at most 31 bytes each); a
// record of an older run that kept them as Mac Roman text still finds its file.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/hook_table.h"
#include "dt_data/dt_data.h"
#include "file/file_manager.h"

#pragma pack(push, 2)
struct FP_FILE_PATH_TYPE_STRUCT {
    DT_DATA_HEADER_TYPE_STRUCT header;
    int16_t file_kind;      // not set here; 0 in a new record
    int32_t directory_id;   // the folder holding the file, in the run named by time_stamp
    int16_t volume_ref_num; // the volume's reference in that run
    uint32_t time_stamp;    // the run stamp of the run that last set the record
    char volume_name[32];   // at most 31 bytes
    char file_name[32];     // at most 31 bytes
    char directory_path[1]; // the elements: ":Outer:Inner" and a zero the count includes
};
#pragma pack(pop)
static_assert(offsetof(FP_FILE_PATH_TYPE_STRUCT, file_kind) == 84);
static_assert(offsetof(FP_FILE_PATH_TYPE_STRUCT, directory_id) == 86);
static_assert(offsetof(FP_FILE_PATH_TYPE_STRUCT, volume_ref_num) == 90);
static_assert(offsetof(FP_FILE_PATH_TYPE_STRUCT, time_stamp) == 92);
static_assert(offsetof(FP_FILE_PATH_TYPE_STRUCT, volume_name) == 96);
static_assert(offsetof(FP_FILE_PATH_TYPE_STRUCT, file_name) == 128);
static_assert(offsetof(FP_FILE_PATH_TYPE_STRUCT, directory_path) == 160);

using FP_FILE_PATH_TYPE = DT_DATA_HNDL; // a record of kind DT_DATA_KIND_FILE_PATH

// Run state: the stamp of this run (seconds since 1904 at start) and the application folder's
// reference (0: the default folder).
extern uint32_t fp_time_stamp;
extern int16_t fp_application_directory_ref_num;

// The user-interface services the locate search uses; the defaults show nothing, answer
// "cancel" to the alert and choose no file.
struct FP_LOCATE_HOOKS {
    void (*dialog_show)(const char* file_name); // dialog 1450 with the name as parameter 0
    int16_t (*dialog_event_get)();              // 0 nothing, 1 locate by hand, 2 cancel
    void (*dialog_dispose)();
    bool (*not_found_alert)(const char* file_name);    // alert 1451: true to locate by hand
    bool (*file_choose)(FM_FILE_IDENTIFIER_TYPE* out); // an open dialog showing all files
};
extern hk_hook_table<FP_LOCATE_HOOKS> fp_locate_hooks;

// Sets the run stamp and the application folder reference (start-up step).
void fp_file_path_initialize();
// A new record of kind 26 with id 0 and no elements; null on failure.
FP_FILE_PATH_TYPE fp_file_path_create_f();
// Stores the identifier's name (31 characters), folder and volume, then refreshes the record.
bool fp_file_path_set_e(FP_FILE_PATH_TYPE record, const FM_FILE_IDENTIFIER_TYPE* id);
// Refreshes the record for (volume, folder): this run's stamp, the volume's name, the folder chain.
bool fp_file_path_change_e(FP_FILE_PATH_TYPE record, int16_t volume, int32_t directory_id);
// Finds the file silently, never walking a volume: by this run's ids, else on the volume of its
// name by the folder names, else by a folder id this run met; 1 found (the record refreshed), 0
// not. Reports nothing.
int16_t fp_file_path_update_e(FP_FILE_PATH_TYPE record);
// Finds the file near the application, then by searching every volume and asking the user;
// 1 found, 3 not found or cancelled.
int16_t fp_file_path_locate_file_f(FP_FILE_PATH_TYPE record);
// Lets the user choose the file; true when chosen (the record then names it).
bool fp_file_path_manual_locate_f(FP_FILE_PATH_TYPE record);
// Looks for the record's file name in the folder of every other path of the directory.
bool fp_file_path_search_array_for_file_f(FP_FILE_PATH_TYPE record, DT_DATA_HNDL directory);
// Finds the file inside or beside the given places; true (record set, found filled) when found.
bool fp_file_path_file_find_f(FP_FILE_PATH_TYPE record, const FM_FILE_IDENTIFIER_TYPE* places, int32_t count,
                              FM_FILE_IDENTIFIER_TYPE* found);
// Updates, then copies the stored file into id; the null identifier with the stored name when
// the file was not found. Returns the update's result.
int16_t fp_file_path_indentifier_get_f(FP_FILE_PATH_TYPE record, FM_FILE_IDENTIFIER_TYPE* id);
// Notes in the log that the record's file (volume, folders and name) was not found; once a run
// for each such file.
void fp_file_path_missing_log(FP_FILE_PATH_TYPE record);
// Copies the stored name, volume and folder into id (kind untouched); returns the error state.
bool fp_file_identifier_set_e(FP_FILE_PATH_TYPE record, FM_FILE_IDENTIFIER_TYPE* id);
// The parts, cut to length - 1.
void fp_file_path_file_name_get(FP_FILE_PATH_TYPE record, char* out, int16_t length);
void fp_file_path_volume_name_get(FP_FILE_PATH_TYPE record, char* out, int16_t length);
// The folder the record names as a person writes it, as text for the user: the volume's mount
// point (its name when it is not mounted), then the folder names, "/" between them; cut to
// length - 1.
void fp_file_path_folder_text_get(FP_FILE_PATH_TYPE record, char* out, int32_t length);
void fp_file_path_directory_path_get(FP_FILE_PATH_TYPE record, char* out, int16_t length);
// 1 for a record written on a drive-letter file system, else 0; its separator ('\' or ':').
int16_t fp_file_path_os_get_f(FP_FILE_PATH_TYPE record);
char fp_file_path_separator_get_f(FP_FILE_PATH_TYPE record);
// The text after the last separator (the whole text without one), cut to length - 1.
char* fp_file_path_parent_directory_name_get_from_string_f(const char* path, char separator, char* out, int32_t length);
// The innermost folder name of the record's directory path.
char* fp_file_path_parent_directory_name_get_f(FP_FILE_PATH_TYPE record, char* out, int32_t length);

// Directories of numbered file paths (children of kind 26 told apart by id).
void fpd_file_path_directory_file_id_set(DT_DATA_HNDL directory, int32_t number, const FM_FILE_IDENTIFIER_TYPE* id);
bool fpd_file_path_directory_file_id_get_f(DT_DATA_HNDL directory, int32_t number, FM_FILE_IDENTIFIER_TYPE* id);
// The first child whose file resolves and equals id; null when none.
FP_FILE_PATH_TYPE fpd_file_path_directory_file_identifier_find_f(DT_DATA_HNDL directory,
                                                                 const FM_FILE_IDENTIFIER_TYPE* id);
// Volume name + directory path + ":" + file name into out (256 bytes); false (empty) when both
// names are empty or there is no such child.
bool fpd_file_path_directory_file_path_string_get_f(DT_DATA_HNDL directory, int32_t number, char* out);

// Volumes. The function answers true to go on.
typedef bool (*VOL_TRAVERSE_FUNCTION)(FM_FILE_IDENTIFIER_TYPE* item, void* user);
// Calls fn for every volume users keep files on, as an item (name, reference, id 1), in index
// order; false as soon as fn answers false.
bool vol_volumes_traverse_f(VOL_TRAVERSE_FUNCTION fn, void* user);
// The volumes, then (unless volumes_only) the items of the user's desktop folder; false only
// when the volume walk was stopped.
bool vol_desktop_traverse_f(VOL_TRAVERSE_FUNCTION fn, void* user, bool volumes_only);
// The volume holding the file, as an item; false (out untouched) when it cannot be read.
bool vol_file_volume_indentifier_get_f(const FM_FILE_IDENTIFIER_TYPE* id, FM_FILE_IDENTIFIER_TYPE* out);
// The desktop overview as an item: volume 0, folder 11, named by string 15162. True.
bool vol_desktop_indentifier_get_f(FM_FILE_IDENTIFIER_TYPE* id);
bool vol_desktop_indentifier_check_f(const FM_FILE_IDENTIFIER_TYPE* id);

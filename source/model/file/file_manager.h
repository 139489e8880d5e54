// File identifiers and file access: naming files and folders by (volume, folder id, name),
// extensions, colon paths and platform paths, Finder facts, byte access to open files, and
// creating, deleting, copying and searching files. An identifier's name holds the host's own
// bytes for the file (UTF-8 as a rule, any bytes a disk name has), so every file can be named
// whatever its name; only texts shown to or typed by the user are the program's Mac Roman (with
// wide characters for what Mac Roman lacks, host/resources), and
// fmi_file_identifier_name_get_f / _set_f speak that text. Colon paths and platform paths are
// in the host's bytes too. Platform failures are reported as errors of manager 0 carrying the
// platform's code (host/files).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/types.h"

struct HF_CATALOG_INFO;
struct HF_RESOURCE;
struct ut_date_time_type;

#pragma pack(push, 2)
struct FM_FILE_IDENTIFIER_TYPE {
    char name[256];         // the item's own name, at most 255 characters
    int16_t volume_ref_num; // 20000 with directory id -1: the null identifier; 0: virtual
    int32_t directory_id;   // the folder that holds the item (1 for a volume, 2 for a root)
    int16_t file_kind;      // 0..20, or -1 for none
};

struct DIR_DIRECTORY_IDENTIFIER_TYPE {
    int16_t volume_ref_num;
    int32_t directory_id;
};
#pragma pack(pop)
static_assert(sizeof(FM_FILE_IDENTIFIER_TYPE) == 264);
static_assert(offsetof(FM_FILE_IDENTIFIER_TYPE, volume_ref_num) == 256);
static_assert(offsetof(FM_FILE_IDENTIFIER_TYPE, directory_id) == 258);
static_assert(offsetof(FM_FILE_IDENTIFIER_TYPE, file_kind) == 262);
static_assert(sizeof(DIR_DIRECTORY_IDENTIFIER_TYPE) == 6);

constexpr int16_t FM_NULL_VOLUME = 20000;
constexpr int16_t FM_FILE_KIND_NONE = -1;
constexpr int16_t FM_FILE_KIND_COUNT = 21;
constexpr int16_t FM_EXTENSION_LENGTH = 10; // at most 9 characters and the NUL
constexpr int32_t FM_CREATOR = fourcc("QRVT");

// Open modes of fm_file_open_f.
enum : int16_t { FM_READ_WRITE = 0, FM_READ_ONLY = 1, FM_WRITE_ONLY = 2 };
// Position modes of fm_file_position_set_e.
enum : int16_t { FM_FROM_START = 0, FM_FROM_MARK = 1, FM_FROM_END = 2 };

// Error codes of the file manager's table (manager 5).
enum : int32_t {
    FM_ERROR_FILE_KIND_SET = 1, // type and creator could not be set; message takes name (%s), folder (%ld)
};

// ---- Names and texts ----
// A file name as text for the user (Mac Roman, wide characters for the others; bytes that are
// not UTF-8 become '?'), cut to length - 1 bytes (length >= 1); returns out.
char* fm_file_name_text_get_f(const char* name, char* out, int32_t length);
// The file name a text (Mac Roman; null is empty) stands for, into out (256 bytes). A name whose
// disk form would pass 255 bytes is shortened before its extension: true when it was.
bool fm_file_name_from_text_f(const char* text, char* out);

// ---- Identifier basics ----
// The name as text for the user (fm_file_name_text_get_f), cut to length - 1; always true.
bool fmi_file_identifier_name_get_f(const FM_FILE_IDENTIFIER_TYPE* id, char* out, int32_t length);
// Sets the name from a text (fm_file_name_from_text_f; null gives the empty name); 0, or 1
// when the name had to be shortened to keep its extension.
int16_t fmi_file_identifier_name_set_f(FM_FILE_IDENTIFIER_TYPE* id, const char* name);
// Copies the whole record; returns the error state.
bool fmi_file_identifier_copy_e(const FM_FILE_IDENTIFIER_TYPE* source, FM_FILE_IDENTIFIER_TYPE* destination);
// Empty name, volume 20000, directory -1, kind -1.
void fmi_file_identifier_null_set(FM_FILE_IDENTIFIER_TYPE* id);
// True exactly for volume 20000 with directory -1.
bool fmi_file_identifier_not_real_file_f(const FM_FILE_IDENTIFIER_TYPE* id);
// The running application's identifier (environment state).
void fmi_file_identifier_current_application_get(FM_FILE_IDENTIFIER_TYPE* id);
// fm_file_identifiers_equal, or both are folders whose directory identifiers name the same folder.
bool fmi_file_identifiers_equal_f(const FM_FILE_IDENTIFIER_TYPE* a, const FM_FILE_IDENTIFIER_TYPE* b);
// Same volume and directory id and the same name; names that differ only in ASCII case are
// equal only where they name one file (a file system that ignores case).
bool fm_file_identifiers_equal(const FM_FILE_IDENTIFIER_TYPE* a, const FM_FILE_IDENTIFIER_TYPE* b);
// The name's extension into out (10 bytes); false (out empty) when there is none.
bool fmi_file_identifier_extension_get_f(const FM_FILE_IDENTIFIER_TYPE* id, char* out);
// Replaces the name's extension with `extension` (joined as fme_file_extension_add does); true.
bool fmi_file_identifier_extension_set_f(FM_FILE_IDENTIFIER_TYPE* id, const char* extension);

// ---- Extensions of plain names ----
// The text after the last '.', trimmed, at most 9 characters, into out (10 bytes); false and
// an empty out when there is none (no '.', or only blanks after it).
bool fme_file_extension_get_f(const char* name, char* out);
bool fme_file_extension_get_from_identifier_f(const FM_FILE_IDENTIFIER_TYPE* id, char* out);
// out = base + extension when the extension starts with '.', else base + "." + extension; cut to length - 1.
void fme_file_extension_add(char* out, int16_t length, const char* base, const char* extension);
// The name without its extension and its dot (a name without one is copied whole, cut); the
// out is left empty when that part is empty or has length - 1 characters or more.
void fme_file_extension_remove(const char* name, char* out, int16_t length);
// The name's extension equals `extension` (no dot) ignoring case; no extension matches only "".
bool fme_file_extension_equal_f(const char* name, const char* extension);
bool fme_file_extension_equal_identifier_f(const FM_FILE_IDENTIFIER_TYPE* id, const char* extension);

// ---- Paths ----
// From a platform path: an existing item's name, volume and folder, true; otherwise the whole
// text (cut to 255) becomes the name with volume and folder 0, false.
bool fm_file_identifier_path_set_f(FM_FILE_IDENTIFIER_TYPE* id, const char* path);
// The same, answering why a path names no item: 0, or the platform code (-43 nothing there,
// -120 no such folder, -1410 a name too long, -5101 a loop of links ...); reports nothing.
int16_t fm_file_identifier_path_resolve_f(FM_FILE_IDENTIFIER_TYPE* id, const char* path);
// The item's platform path (or its folder's path, '/', and the name when the item does not
// exist yet), cut to length - 1; false (reported) when the folder has no path.
bool fm_file_identifier_path_get_f(const FM_FILE_IDENTIFIER_TYPE* id, char* out, int32_t length);
// The same path as text (Mac Roman) for the user and the log; empty and false (nothing
// reported) when it cannot be had.
bool fm_file_identifier_path_text_get_f(const FM_FILE_IDENTIFIER_TYPE* id, char* out, int32_t length);
// A path (Mac Roman text) as a person writes it in a message: the home folder as "~"; longer
// than `characters` bytes, whole folders from its middle give way to an ellipsis
// ("/tmp/\xC9/Documents/Missing One.zva"), its first folder and its last name kept whole (a last
// name too long for that is shortened in its middle). out holds characters + 1 bytes.
char* fm_path_text_shorten_f(char* out, const char* path, int16_t characters);
// Names a file in the first error's message, the one the user is shown: string `format`
// filled with the text name (shortened in its middle to FM_MESSAGE_NAME_LENGTH) and the
// message as it was. Nothing when no error is recorded.
void fm_error_message_file_name(const char* name, int32_t format);
// The same with the last component of a platform path (the host's bytes) as the name.
void fm_error_message_path_name(const char* path, int32_t format);
constexpr int16_t FM_MESSAGE_NAME_LENGTH = 40;
// Text: "<name> cannot be opened. <reason>".
constexpr int32_t FM_STRING_CANNOT_OPEN = 15170;
// From a file:// URL (percent escapes decoded) through fm_file_identifier_path_set_f; false when
// the URL is not a local file URL. Volume and folder are zeroed first.
bool fiu_url_to_file_identifier_f(const char* url, FM_FILE_IDENTIFIER_TYPE* id);
// The colon path Volume:Folder:...:Name (256-byte out) through a stored file path; false when it
// cannot be made; leaves the error stack as it found it.
bool fm_file_id_to_path_name_f(const FM_FILE_IDENTIFIER_TYPE* id, char* out);
// Colon path (Volume:Folder:Name, :Folder:Name or Name) to an identifier; 0 or the platform
// code (also reported): -37 for an empty text, -35 for an unknown volume, -120 for a missing folder.
int16_t fm_file_path_to_identifier_f(const char* path, FM_FILE_IDENTIFIER_TYPE* id);
// Turns every '\' into '/' in place; returns path.
char* fm_file_path_native_make(char* path);
// Changes nothing; returns the error state.
bool fm_file_identifier_set_e(FM_FILE_IDENTIFIER_TYPE* id, const char* name, int16_t file_kind);
// A colon path (with a ':'), else a platform path, into the identifier; true.
bool fm_path_name_to_file_id_f(const char* path, FM_FILE_IDENTIFIER_TYPE* id);

// ---- File facts ----
// Type and creator (zeroed first): files their own, 'DESK', 'hdsk', 'srvr', 'CDRM', 'fdrp',
// 'fdna' or 'APPL' for the others. Reports nothing; returns the error state.
bool fm_file_type_and_creator_get_e(const FM_FILE_IDENTIFIER_TYPE* id, int32_t* type, int32_t* creator);
// Replaces the file's type and creator; failures reported.
bool fm_file_type_and_creator_set_e(const FM_FILE_IDENTIFIER_TYPE* id, int32_t type, int32_t creator);
// Type and creator from the identifier's kind (resources 'FREF' 400 + kind, 'BNDL' 128);
// adds error 1 of manager 5 when any error is on the stack afterwards.
bool fm_file_kind_set_e(const FM_FILE_IDENTIFIER_TYPE* id);
// Stores fm_file_kind_get_f(name, type) as the kind when the type could be read.
bool fm_file_identifier_file_kind_retrieve_e(FM_FILE_IDENTIFIER_TYPE* id);
// The kind whose type equals `type` (0 and 'TEXT' never decide), else the first kind whose
// extension ends the name (case ignored), else -1.
int16_t fm_file_kind_get_f(const char* name, int32_t type);
// The file type of a kind ('FREF' 400 + kind), 0 when the resource is missing.
int32_t fm_file_kind_type_get_f(int16_t kind);
// True when the item is a file (folders are tested with dir_file_exists_f).
bool fm_file_exists_f(const FM_FILE_IDENTIFIER_TYPE* id);
// Fills the catalog facts; returns the platform code (0 on success); reports nothing.
int16_t fm_file_info_get_f(const FM_FILE_IDENTIFIER_TYPE* id, HF_CATALOG_INFO* info);
// The item's creation and modification dates as local date-times, each only when its out is
// given; false (outs untouched) when the item cannot be read. Reports nothing.
bool fm_file_dates_get_f(const FM_FILE_IDENTIFIER_TYPE* id, ut_date_time_type* created, ut_date_time_type* modified);
// The alias flag; false for the desktop, volumes and unreadable items.
bool fm_file_is_alias_get_f(const FM_FILE_IDENTIFIER_TYPE* id);
// False for names starting with '.' and for items flagged invisible; true otherwise.
bool fm_file_visable_get_f(const FM_FILE_IDENTIFIER_TYPE* id);
// The stationery flag; false when the file cannot be read.
bool fm_file_stationery_get_f(const FM_FILE_IDENTIFIER_TYPE* id);
// The reference of an access path already open to the file; -1 when none or unreadable.
int32_t fm_reference_number_get_f(const FM_FILE_IDENTIFIER_TYPE* id);
// Replaces an alias by its target (chains followed); false when not an alias or unresolvable.
bool fm_alias_file_resolve_f(FM_FILE_IDENTIFIER_TYPE* id);
// True when `bytes` more (less what the file holds now) fit on its volume; else -34 reported.
bool fm_file_disk_space_check_f(const FM_FILE_IDENTIFIER_TYPE* id, uint32_t bytes);
// The default folder's volume and directory id into id (name untouched); failure reported.
bool fm_default_get_e(FM_FILE_IDENTIFIER_TYPE* id);
// Makes (volume, directory id) of id the default folder; failure reported.
bool fm_default_set_e(const FM_FILE_IDENTIFIER_TYPE* id);

// ---- Open files ----
// Opens the file (mode 0 read/write, 1 read, 2 write, else any); the reference, or -1 reported.
int32_t fm_file_open_f(const FM_FILE_IDENTIFIER_TYPE* id, int16_t mode);
// Reads up to count bytes at the position; the number read; a short read (end of file) reported -39.
int32_t fm_file_read_f(int32_t reference, void* buffer, int32_t count);
// Writes count bytes at the position; the number written; failure reported.
int32_t fm_file_write_f(int32_t reference, const void* buffer, int32_t count);
// One line (CR or LF ends it, at most length - 1 characters) into out; null at the end of the
// file, after a read error and for length < 2. Never reads past the end.
char* fm_file_gets_f(int32_t reference, char* out, int16_t length);
// Formats at most 999 characters and writes them without a terminator; returns the error state.
bool fm_file_printf_e(int32_t reference, const char* format, ...);
// Mode 0 from the start, 1 from the position, 2 from the end; returns the error state.
bool fm_file_position_set_e(int32_t reference, int32_t offset, int16_t mode);
// The position / the length in bytes; failure reported (0 then).
int32_t fm_file_position_get_f(int32_t reference);
int32_t fm_file_length_get_f(int32_t reference);
// Sets the file's length; returns the error state.
bool fm_file_eof_set(int32_t reference, int32_t length);
// Flushes the file, then its volume; failures reported.
void fm_file_flush(int32_t reference);
// Closes the file and flushes its volume; leaves the error stack as it found it.
void fm_file_close(int32_t reference);
// Renames the item in its folder to `name` (the host's bytes); an item of that name is never
// replaced (-48 reported). Returns the error state.
bool fm_file_rename_e(const FM_FILE_IDENTIFIER_TYPE* id, const char* name);
// Holds the open file locked against other programs' writing until it is closed; -49 reported
// when another holds it. Returns the error state.
bool fm_file_lock_e(int32_t reference);
// Brings id (where the open file was) to where the file is now when it was renamed or moved
// while open: 0, or -43 when it was deleted (id then unchanged). Reports nothing.
int16_t fm_file_open_follow_f(int32_t reference, FM_FILE_IDENTIFIER_TYPE* id);

// ---- Whole files and searches ----
// Replaces any file of that name with an empty one, then sets its type from its kind.
bool fm_file_create_e(const FM_FILE_IDENTIFIER_TYPE* id);
// Deletes the file; a failure is not recorded; returns the error state.
bool fm_file_delete_e(const FM_FILE_IDENTIFIER_TYPE* id);
// The resources of one type in the file's resource fork (its companion "._name"), in map order;
// the platform's error (-193 no fork, -199 a damaged map) reported under manager 0. The error state.
bool fm_file_resources_get_e(const FM_FILE_IDENTIFIER_TYPE* id, int32_t type, std::vector<HF_RESOURCE>& out);
// Copies source over destination (nothing when they are the same item); failure reported.
bool fm_file_copy_e(const FM_FILE_IDENTIFIER_TYPE* source, const FM_FILE_IDENTIFIER_TYPE* destination);

// Saving through a temporary file: an empty file made exclusively under a name of its own
// (HF_TEMPORARY_PREFIX and eight letters) beside the file `target` names (beside what a symbolic
// link points at), with that file's permissions and facts and the type of target's kind; its
// identifier into `temporary`. Failure reported, nothing left behind.
bool fm_file_temporary_create_e(const FM_FILE_IDENTIFIER_TYPE* target, FM_FILE_IDENTIFIER_TYPE* temporary);
// Syncs the temporary file, renames it over the target (what a link points at) and syncs the
// folder; *replaced tells whether the rename was done. Failure reported.
bool fm_file_temporary_replace_e(const FM_FILE_IDENTIFIER_TYPE* temporary, const FM_FILE_IDENTIFIER_TYPE* target,
                                 bool* replaced);
// The same for a new file: never over an item of target's name (-48 reported, the temporary
// left as it was); *placed tells whether the rename was done.
bool fm_file_temporary_place_e(const FM_FILE_IDENTIFIER_TYPE* temporary, const FM_FILE_IDENTIFIER_TYPE* target,
                               bool* placed);

// Writing through a staging folder, for writers that write their file in place: an empty folder
// under a temporary name beside the file `target` names, held until disposed; `staged` names the
// file of target's name inside it. Failure reported, nothing left behind.
bool fm_file_staging_create_e(const FM_FILE_IDENTIFIER_TYPE* target, FM_FILE_IDENTIFIER_TYPE* staged);
// Puts the staged file over the target (synced, renamed; what a link points at), then whatever
// else the writer left beside it; *replaced tells whether the target was. Failure reported.
bool fm_file_staging_commit_e(const FM_FILE_IDENTIFIER_TYPE* staged, const FM_FILE_IDENTIFIER_TYPE* target,
                              bool* replaced);
// Removes the staging folder of `staged` with whatever it still holds; nothing reported.
void fm_file_staging_dispose(const FM_FILE_IDENTIFIER_TYPE* staged);

// A folder-search test: non-zero stops the search with that answer (1 = found).
typedef int16_t (*FM_FILE_SEARCH_TEST)(FM_FILE_IDENTIFIER_TYPE* item, int32_t type, int32_t creator, int32_t user);
// Calls test on every item of the folder (and of its subfolders when descend); the first
// non-zero answer (item copied to found), or 2 when every item was tried.
int16_t fm_file_search_f(const DIR_DIRECTORY_IDENTIFIER_TYPE* folder, FM_FILE_SEARCH_TEST test, int32_t user,
                         bool descend, FM_FILE_IDENTIFIER_TYPE* found);

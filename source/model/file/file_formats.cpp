/*
 * Keeps a run-time registry of file formats and uses it to decide which format a file has. The
 * registry is one dt_data directory with a record per format: the format code is the record's
 * kind, the name and icons sit in a fixed block, and the extensions are the record's elements.
 * fm_file_kind_formats_register fills it at start-up, first from the two kind tables and then from
 * a list of extra rows. Adding a name or an extension creates a missing record, while the icon
 * setters and the getters only look one up. Searches run in registration order, so that order
 * decides which format answers a shared extension.
 */
#include "file/file_formats.h"

#include <cstring>

#include "core/strings.h"
#include "core/strings_by_number.h"
#include "file/picture_sequences.h"

// Indexed by file kind, in step with the extension table below: entry 1 here, 'DAN2', goes with
// ".zva" there. A new kind needs an entry at the same index in both.
const int32_t fm_file_kind_format_table[FM_FILE_KIND_COUNT] = {
    fourcc("APPL"), fourcc("DAN2"), fourcc("STN2"), fourcc("STMN"), fourcc(".seq"), fourcc(".mnu"), fourcc("RQRV"),
    fourcc(".log"), fourcc("PICS"), fourcc("PICT"), fourcc(".scm"), fourcc("xxxx"), fourcc("MooV"), fourcc("DANC"),
    fourcc("STNC"), fourcc(".scp"), fourcc("SMDL"), fourcc("PPIC"), fourcc("pref"), fourcc("ZVHS"), fourcc("JOB ")};

// Kinds 1 and 13 share ".zva", and 2 and 14 share ".zvp". Searches by extension stop at the lower
// kind.
const char* const fm_file_extention_directory[FM_FILE_KIND_COUNT] = {
    nullptr, ".zva", ".zvp", ".zvm", ".seq", ".mnu",  nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, ".mov", ".zva", ".zvp", ".scp", nullptr, ".mod",  nullptr, ".zvs",  ".zvjob"};

// The registry, made on first use and kept until the program ends.
DT_DATA_HNDL ffr_file_format_extension_directory_hndl;

namespace {

constexpr int16_t kKindNamesList = 410;
constexpr int32_t kKindIconBase = 300;

#pragma pack(push, 2)
// The fixed part of a registry record, after the record header.
struct FFR_FORMAT_FIELDS {
    char name[256];
    int32_t small_icon;
    int32_t large_icon;
};
#pragma pack(pop)
// 256 bytes of name and two 4-byte icons. record_make sizes new records from this struct, so
// padding or a new field would change the record layout.
static_assert(sizeof(FFR_FORMAT_FIELDS) == 264);


// Steps over the record header to the fixed block. The pointer is worked out again from the handle
// at each use; no caller here holds it across another registry call.
FFR_FORMAT_FIELDS* fields(DT_DATA_HNDL record) {
    return reinterpret_cast<FFR_FORMAT_FIELDS*>(reinterpret_cast<char*>(*record) + DT_DATA_HEADER_SIZE);
}

// A linear search by format code. It can create the empty directory, but never a record; null
// means not registered.
DT_DATA_HNDL record_of(int32_t format) {
    DT_DATA_HNDL directory = ffr_file_format_extension_directory_hndl_get_f();
    if (!directory) return nullptr;
    int32_t n = dt_data_element_count_get_f(directory);
    for (int32_t i = 0; i < n; ++i) {
        DT_DATA_HNDL child = dt_data_element_hndl_get_f(directory, i);
        if (child && dt_data_kind_get_f(child) == format) return child;
    }
    return nullptr;
}

// Reuses the existing record, which keeps each format code to one record. Each element is a fixed
// FM_EXTENSION_LENGTH bytes, which is why extensions are cut to that size before they are stored.
DT_DATA_HNDL record_make(int32_t format) {
    if (DT_DATA_HNDL existing = record_of(format)) return existing;
    DT_DATA_HNDL directory = ffr_file_format_extension_directory_hndl_get_f();
    if (!directory) return nullptr;
    return dt_data_element_add_without_template_f(directory, -1, format,
                                                  DT_DATA_HEADER_SIZE + static_cast<int32_t>(sizeof(FFR_FORMAT_FIELDS)),
                                                  FM_EXTENSION_LENGTH, DT_ELEMENT_KIND_GENERIC);
}

// The extension without a leading '.', cut to 9 characters.
void extension_normalise(const char* extension, char out[FM_EXTENSION_LENGTH]) {
    // One dot is dropped, so "scp" and ".scp" are stored and compared as the same text.
    if (*extension == '.') ++extension;
    st_str_copy_f(out, extension, FM_EXTENSION_LENGTH);
}

bool lists_extension(DT_DATA_HNDL record, const char* extension) {
    int32_t n = dt_data_element_count_get_f(record);
    for (int32_t i = 0; i < n; ++i)
        if (st_str_equal_ignore_case_f(dt_data_element_index_ptr_get_f(record, i), extension)) return true;
    return false;
}

} // namespace

int32_t fm_file_kind_format_get_f(int16_t kind) {
    return kind < 0 || kind >= FM_FILE_KIND_COUNT ? 0 : fm_file_kind_format_table[kind];
}

char* fm_file_kind_name_get_f(int16_t kind, char* out) { return st_indexed_str_get_f(kKindNamesList, kind, out); }

DT_DATA_HNDL ffr_file_format_extension_directory_hndl_get_f() {
    // A failed creation leaves the handle null, so the next call tries again.
    if (!ffr_file_format_extension_directory_hndl)
        ffr_file_format_extension_directory_hndl = dt_data_directory_create_f(FFR_DIRECTORY_KIND);
    return ffr_file_format_extension_directory_hndl;
}

bool ffr_file_format_add_f(int32_t format, const char* name) {
    DT_DATA_HNDL record = record_make(format);
    if (!record) return false;
    // For a format that is already registered this replaces the name and leaves its extensions and
    // icons alone. A null name is stored as an empty one.
    st_str_copy_f(fields(record)->name, name ? name : "", 256);
    return true;
}

int32_t ffr_file_format_count_get_f() {
    DT_DATA_HNDL directory = ffr_file_format_extension_directory_hndl_get_f();
    return directory ? dt_data_element_count_get_f(directory) : 0;
}

int32_t ffr_file_format_get_by_index_f(int32_t, int32_t index) {
    // 0 is also the code of the registered "Unknown" format, so a loop over the registry should
    // end at the count and not at the first 0.
    if (index < 0 || index >= ffr_file_format_count_get_f()) return 0;
    DT_DATA_HNDL child = dt_data_element_hndl_get_f(ffr_file_format_extension_directory_hndl_get_f(), index);
    return child ? dt_data_kind_get_f(child) : 0;
}

bool ffr_file_format_name_get_f(int32_t format, char* out, int16_t length) {
    DT_DATA_HNDL record = record_of(format);
    st_str_copy_f(out, record ? fields(record)->name : "", length);
    return record != nullptr;
}

int32_t ffr_file_format_extension_count_get_f(int32_t format) {
    DT_DATA_HNDL record = record_of(format);
    return record ? dt_data_element_count_get_f(record) : 0;
}

bool ffr_file_format_extension_get_f(int32_t format, int32_t index, char* out) {
    DT_DATA_HNDL record = record_of(format);
    if (!record || index < 0) return false;
    // The default getter ends here for a format registered without extensions: index 0 is not
    // below a count of 0.
    if (index >= dt_data_element_count_get_f(record)) {
        out[0] = 0;
        return false;
    }
    st_str_copy_f(out, dt_data_element_index_ptr_get_f(record, index), FM_EXTENSION_LENGTH);
    return true;
}

bool ffr_file_format_extension_default_get_f(int32_t format, char* out) {
    return ffr_file_format_extension_get_f(format, 0, out);
}

bool ffr_file_format_extension_insert_f(int32_t format, const char* extension, int32_t index) {
    DT_DATA_HNDL record = record_make(format);
    if (!record || !extension) return false;
    // Zero-filled because the whole fixed-size element is handed over, including the bytes after
    // the terminator.
    char element[FM_EXTENSION_LENGTH] = {};
    extension_normalise(extension, element);
    int32_t n = dt_data_element_count_get_f(record);
    // With two extensions listed, -1 and 5 both become 2, which appends.
    if (index < 0 || index > n) index = n;
    return !dt_data_element_insert_e(record, element, index);
}

bool ffr_file_format_extension_set_f(int32_t format, const char* extension) {
    if (!extension) return false;
    char element[FM_EXTENSION_LENGTH];
    extension_normalise(extension, element);
    // The test is which format answers the extension, not whether this one lists it. ".zva"
    // answers 'DAN2', so setting it for 'DANC' still appends it to 'DANC'.
    if (ffr_file_extension_format_get_f(element) == format && record_of(format)) return true;
    return ffr_file_format_extension_insert_f(format, element, -1);
}

bool ffr_file_format_extension_default_set_f(int32_t format, const char* extension) {
    if (!extension) return false;
    char element[FM_EXTENSION_LENGTH];
    extension_normalise(extension, element);
    char current[FM_EXTENSION_LENGTH];
    if (ffr_file_format_extension_default_get_f(format, current) && st_str_equal_ignore_case_f(current, element))
        return true;
    // Inserting at 0 pushes the former default to index 1 instead of replacing it.
    return ffr_file_format_extension_insert_f(format, element, 0);
}

int32_t ffr_file_extension_format_get_f(const char* extension) {
    if (!extension) return 0;
    char element[FM_EXTENSION_LENGTH];
    extension_normalise(extension, element);
    // The count call also creates the directory when needed, so the loop can use the global handle
    // directly.
    int32_t n = ffr_file_format_count_get_f();
    for (int32_t i = 0; i < n; ++i) {
        DT_DATA_HNDL child = dt_data_element_hndl_get_f(ffr_file_format_extension_directory_hndl, i);
        if (child && lists_extension(child, element)) return dt_data_kind_get_f(child);
    }
    return 0;
}

bool ffr_file_extension_and_format_equal_f(const char* extension, int32_t format) {
    DT_DATA_HNDL record = record_of(format);
    if (!record || !extension) return false;
    char element[FM_EXTENSION_LENGTH];
    // No dot is dropped here: ".exe" does not match a stored "exe".
    st_str_copy_f(element, extension, FM_EXTENSION_LENGTH);
    return lists_extension(record, element);
}

int32_t ffr_file_format_icon_small_get_f(int32_t format) {
    DT_DATA_HNDL record = record_of(format);
    if (!record) return 0;
    // A stored icon of 0 counts as not set and falls through to the icon of format 0, which is 351
    // after start-up.
    if (int32_t icon = fields(record)->small_icon) return icon;
    DT_DATA_HNDL unknown = record_of(0);
    return unknown ? fields(unknown)->small_icon : 0;
}

int32_t ffr_file_format_icon_large_get_f(int32_t format) {
    DT_DATA_HNDL record = record_of(format);
    return record ? fields(record)->large_icon : 0;
}

void ffr_file_format_icon_small_set(int32_t format, int32_t icon) {
    // Unregistered formats are ignored without notice, so the format has to be added before its
    // icon is set.
    if (DT_DATA_HNDL record = record_of(format)) fields(record)->small_icon = icon;
}

void ffr_file_format_icon_large_set(int32_t format, int32_t icon) {
    if (DT_DATA_HNDL record = record_of(format)) fields(record)->large_icon = icon;
}

int32_t ffr_file_format_get_f(const FM_FILE_IDENTIFIER_TYPE* id) {
    int32_t type = 0, creator = 0;
    fm_file_type_and_creator_get_e(id, &type, &creator);
    // A folder of numbered pictures is a picture sequence, as a file of picture resources was.
    if (type == fourcc("fdrp") && psq_folder_is_sequence_f(id)) return fourcc("PICS");
    // 'TEXT' says too little about a file, so the extension is tried first: a 'TEXT' file named
    // "a.scp" answers '.scp', and one with an unlisted extension still answers 'TEXT'.
    if (type != fourcc("TEXT") && type != 0 && record_of(type)) return type;
    char extension[FM_EXTENSION_LENGTH];
    if (fme_file_extension_get_from_identifier_f(id, extension))
        if (int32_t format = ffr_file_extension_format_get_f(extension)) return format;
    if (type == 0 && id->file_kind != FM_FILE_KIND_NONE) return fm_file_kind_format_get_f(id->file_kind);
    return type;
}

void fm_file_kind_formats_register() {
    char name[256];
    // Kind 0 is left out; its format, 'APPL', gets its name, icon and extensions from the rows
    // below.
    for (int16_t kind = 1; kind < FM_FILE_KIND_COUNT; ++kind) {
        int32_t format = fm_file_kind_format_table[kind];
        if (!fm_file_kind_name_get_f(kind, name)) name[0] = 0;
        ffr_file_format_add_f(format, name);
        if (const char* extension = fm_file_extention_directory[kind])
            ffr_file_format_extension_set_f(format, extension);
        // Kind 13 starts with icon 313, which its row below changes to 301.
        ffr_file_format_icon_small_set(format, kKindIconBase + kind);
    }
    // Appended after "zva" and "zvp", which stay the defaults.
    ffr_file_format_extension_set_f(fourcc("DAN2"), "yqa");
    ffr_file_format_extension_set_f(fourcc("STN2"), "yqp");

    struct Row {
        int32_t format;
        const char* name; // null: already registered, only the icon changes
        int32_t icon;
        const char* extensions[2];
    };
    const Row rows[] = {
        {fourcc("shlb"), "Plug-in", 0, {"so", "DLL"}},
        {fourcc("DANC"), nullptr, 301, {}},
        {fourcc("STNC"), nullptr, 302, {}},
        {fourcc("fdrp"), "Folder", 350, {}},
        {fourcc("famn"), "Folder", 350, {}},
        {fourcc("fash"), "Folder", 350, {}},
        {0, "Unknown", 351, {}},
        {fourcc("APPL"), "Application", 352, {"exe", "app"}},
        {fourcc("flpy"), "Floppy Disk", 355, {}},
        {fourcc("hdsk"), "Hard Disk", 354, {}},
        {fourcc("CDRM"), "CD-ROM", 357, {}},
        {fourcc("srvr"), "Server", 356, {}},
        {fourcc("DESK"), "Desktop", 358, {}},
        {fourcc("faam"), "Folder", 350, {}},
        {fourcc("fact"), "Folder", 350, {}},
        {fourcc("fasy"), "Folder", 350, {}},
        {fourcc("faet"), "Folder", 350, {}},
        {fourcc("fdna"), "Folder", 360, {}},
        {fourcc("PICT"), nullptr, 359, {}},
        {fourcc("PICS"), nullptr, 359, {}},
        {fourcc("trak"), "CD Audio Track", 370, {"cdda", nullptr}},
        // Scripts are written ".scp"; those named ".script" open as scripts too.
        {fourcc(".scp"), nullptr, 0, {"script", nullptr}},
        {fourcc("****"), "All Files", 0, {}},
        {fourcc("ALL!"), "All Known Files", 0, {}},
    };
    // The rows run after the kinds because those with a null name rely on a record that already
    // exists. Calling add with null would blank its name, hence the test. An icon of 0 leaves the
    // kind's icon in place, so '.scp' keeps 315.
    for (const Row& row : rows) {
        if (row.name) ffr_file_format_add_f(row.format, row.name);
        for (const char* extension : row.extensions)
            if (extension) ffr_file_format_extension_set_f(row.format, extension);
        if (row.icon) ffr_file_format_icon_small_set(row.format, row.icon);
    }
}

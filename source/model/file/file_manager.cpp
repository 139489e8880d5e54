// Identifiers, extensions, paths and file facts. Open files and whole-file operations are in
// file_access.cpp.
#include "file/file_manager.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "core/environment_state.h"
#include "core/error_manager.h"
#include "core/strings.h"
#include "core/strings_by_number.h"
#include "core/utilities.h"
#include "file/file_formats.h"
#include "file/file_manager_internal.h"
#include "file/folders.h"
#include "host/files/files.h"
#include "host/resources/resources.h"

#include <nlohmann/json.hpp>

namespace {

constexpr int32_t kTypeText = fourcc("TEXT");
constexpr int32_t kTypeResourceBase = 400;
constexpr int16_t kPathNameLength = 256;
constexpr int16_t kStoredNameLength = 32; // a stored path keeps 31 characters of a name
// Bounds the climb from folder to parent, so a loop in the catalog cannot hang it.
constexpr int kFolderChainLimit = 1024;

// A resource holding a four-character code as its first four characters; 0 when missing.
int32_t code_resource(const char* type, int32_t number) {
    const nlohmann::json* j = hr_resource_get(type, number);
    if (!j || !j->is_string()) return 0;
    // Converted before measuring, because in Mac Roman each character is one byte, while UTF-8 may
    // spend several on one. Text beyond the fourth character is ignored.
    std::string text = hr_utf8_to_mac_roman(j->get<std::string>());
    if (text.size() < 4) return 0;
    char code[5] = {text[0], text[1], text[2], text[3], 0};
    return fourcc(code);
}

std::string mac_roman(const std::string& utf8) { return hr_utf8_to_mac_roman(utf8); }

// Answers whether the item was found, be it a file or a folder. Access denied counts as found, and
// the code is passed back so that a caller can tell the two apart.
bool is_folder_catalog(const FM_FILE_IDENTIFIER_TYPE* id, HF_CATALOG_INFO& info, int16_t& code) {
    code = hf_catalog_get(id->volume_ref_num, id->directory_id, fm_host_name(id), info);
    return code == HF_NO_ERR || code == HF_ACCESS_DENIED_ERR;
}

} // namespace

// ---- Shared helpers ----

std::string fm_host_name(const FM_FILE_IDENTIFIER_TYPE* id) { return std::string(id->name, strnlen(id->name, 255)); }

void fm_host_name_set(FM_FILE_IDENTIFIER_TYPE* id, const std::string& host_name) {
    st_str_copy_f(id->name, host_name.c_str(), sizeof id->name);
}

char* fm_file_name_text_get_f(const char* name, char* out, int32_t length) {
    // Identifiers hold names in the host's UTF-8, while text for display is Mac Roman. The length
    // is capped before the cast, since 70000 would wrap to 4464 in 16 bits.
    return st_str_copy_f(out, mac_roman(name).c_str(), static_cast<int16_t>(length > 256 ? 256 : length));
}

bool fm_file_name_from_text_f(const char* text, char* out) {
    std::string name = hr_mac_roman_to_utf8(text ? text : "");
    // The fit is checked after the conversion, because a single Mac Roman character can grow to
    // several bytes in UTF-8. The result tells whether the name had to be cut.
    const bool cut = hf_name_fit(name);
    st_str_copy_f(out, name.c_str(), 256);
    return cut;
}

// True means failure, so callers write "if (fm_report(...))" for the error path. A code of 0
// leaves the error manager untouched.
bool fm_report(int16_t code) {
    if (code) em_error_report(code, EM_MANAGER_PLATFORM);
    return code != 0;
}

bool fm_desktop_identifier_f(const FM_FILE_IDENTIFIER_TYPE* id) {
    return id->volume_ref_num == 0 && id->directory_id == DIR_VIRTUAL_DESKTOP_ID;
}

// ---- Identifier basics ----

bool fmi_file_identifier_name_get_f(const FM_FILE_IDENTIFIER_TYPE* id, char* out, int32_t length) {
    fm_file_name_text_get_f(fm_host_name(id).c_str(), out, length);
    return true;
}

// 1 tells that the name was cut to fit and 0 that it went in whole; neither is a file system error
// code.
int16_t fmi_file_identifier_name_set_f(FM_FILE_IDENTIFIER_TYPE* id, const char* name) {
    return fm_file_name_from_text_f(name, id->name) ? 1 : 0;
}

bool fmi_file_identifier_copy_e(const FM_FILE_IDENTIFIER_TYPE* source, FM_FILE_IDENTIFIER_TYPE* destination) {
    // Copying an identifier onto itself is skipped because memcpy must not be given overlapping
    // blocks. The result is the error manager's state, where true means an error, as in the other
    // functions ending in _e.
    if (source != destination) std::memcpy(destination, source, sizeof *destination);
    return em_error_occurred_f();
}

void fmi_file_identifier_null_set(FM_FILE_IDENTIFIER_TYPE* id) {
    std::memset(id->name, 0, sizeof id->name);
    id->volume_ref_num = FM_NULL_VOLUME;
    id->directory_id = -1;
    id->file_kind = FM_FILE_KIND_NONE;
}

bool fmi_file_identifier_not_real_file_f(const FM_FILE_IDENTIFIER_TYPE* id) {
    // The volume and folder alone mark a null identifier. The name is not looked at, so setting a
    // name on a null identifier does not make it real.
    return id->volume_ref_num == FM_NULL_VOLUME && id->directory_id == -1;
}

void fmi_file_identifier_current_application_get(FM_FILE_IDENTIFIER_TYPE* id) {
    en_application_file_identifier_get(id);
}

// Works from cheap to costly: volume and folder numbers, then the exact name, and only for names
// that differ in case the catalog. "A.txt" and "a.txt" are equal when both lookups give the same
// own_id.
bool fm_file_identifiers_equal(const FM_FILE_IDENTIFIER_TYPE* a, const FM_FILE_IDENTIFIER_TYPE* b) {
    if (a->directory_id != b->directory_id || a->volume_ref_num != b->volume_ref_num) return false;
    const std::string x = fm_host_name(a), y = fm_host_name(b);
    if (x == y) return true;
    // Names that differ in case name one file only where the file system ignores case.
    if (x.size() != y.size() || !std::equal(x.begin(), x.end(), y.begin(), [](char p, char q) {
            // The casts matter because tolower is undefined for negative values, which bytes above
            // 127 are where char is signed.
            return std::tolower(static_cast<unsigned char>(p)) == std::tolower(static_cast<unsigned char>(q));
        }))
        return false;
    HF_CATALOG_INFO first, second;
    return hf_catalog_get(a->volume_ref_num, a->directory_id, x, first) == HF_NO_ERR &&
           hf_catalog_get(b->volume_ref_num, b->directory_id, y, second) == HF_NO_ERR && !first.is_folder &&
           first.own_id == second.own_id;
}

bool fmi_file_identifiers_equal_f(const FM_FILE_IDENTIFIER_TYPE* a, const FM_FILE_IDENTIFIER_TYPE* b) {
    if (fm_file_identifiers_equal(a, b)) return true;
    // One folder can be written as more than one identifier. When both sides are directories, each
    // is turned into a directory identifier and back, which brings them to the same form before
    // the second comparison.
    if (!dir_directory_file_identifier_f(a) || !dir_directory_file_identifier_f(b)) return false;
    DIR_DIRECTORY_IDENTIFIER_TYPE da, db;
    FM_FILE_IDENTIFIER_TYPE fa, fb;
    // Nulling first gives each field a defined value, even one the conversion does not write.
    fmi_file_identifier_null_set(&fa);
    fmi_file_identifier_null_set(&fb);
    dir_file_to_directory_identifier_f(a, &da);
    dir_file_to_directory_identifier_f(b, &db);
    dir_directory_to_file_identifier_f(&da, &fa);
    dir_directory_to_file_identifier_f(&db, &fb);
    return fm_file_identifiers_equal(&fa, &fb);
}

bool fmi_file_identifier_extension_get_f(const FM_FILE_IDENTIFIER_TYPE* id, char* out) {
    return fme_file_extension_get_f(id->name, out);
}

bool fmi_file_identifier_extension_set_f(FM_FILE_IDENTIFIER_TYPE* id, const char* extension) {
    // The base goes through its own buffer because id->name is both the source of the text and the
    // place the new name is written. "a.zvp" with "zva" becomes "a.zva".
    char base[256];
    fme_file_extension_remove(id->name, base, sizeof base);
    fme_file_extension_add(id->name, sizeof id->name, base, extension ? extension : "");
    return true;
}

// ---- Extensions ----

bool fme_file_extension_get_f(const char* name, char* out) {
    out[0] = 0;
    // The last dot counts, so "a.tar.gz" gives "gz", and ".zva" gives "zva" although nothing
    // stands before the dot.
    const char* dot = name ? std::strrchr(name, '.') : nullptr;
    if (!dot) return false;
    char text[256];
    // Spaces are taken out of the full text before it is cut to FM_EXTENSION_LENGTH, so they do
    // not use up its room. A name that ends in a dot leaves nothing and counts as having no
    // extension.
    st_str_copy_f(text, dot + 1, sizeof text);
    st_str_spaces_remove(text);
    st_str_copy_f(out, text, FM_EXTENSION_LENGTH);
    return out[0] != 0;
}

bool fme_file_extension_get_from_identifier_f(const FM_FILE_IDENTIFIER_TYPE* id, char* out) {
    return fme_file_extension_get_f(id->name, out);
}

void fme_file_extension_add(char* out, int16_t length, const char* base, const char* extension) {
    // Takes the extension with or without its dot: "a" with "zva" or ".zva" gives "a.zva".
    st_nprintf_f(out, length, extension[0] == '.' ? "%s%s" : "%s.%s", base, extension);
}

void fme_file_extension_remove(const char* name, char* out, int16_t length) {
    char extension[FM_EXTENSION_LENGTH];
    // A name without an extension is copied whole, so "a." keeps its dot.
    if (!fme_file_extension_get_f(name, extension)) {
        st_str_copy_f(out, name, length);
        return;
    }
    size_t base = static_cast<size_t>(std::strrchr(name, '.') - name);
    // A name that is all extension, like ".zva", or a base of length - 1 characters or more gives
    // an empty result, not a cut one.
    if (base == 0 || base >= static_cast<size_t>(length - 1)) {
        st_str_copy_f(out, "", length);
        return;
    }
    std::memcpy(out, name, base);
    out[base] = 0;
}

bool fme_file_extension_equal_f(const char* name, const char* extension) {
    // The name's own extension comes back without a dot and cut to FM_EXTENSION_LENGTH, so the
    // extension to compare must be passed in that form.
    char own[FM_EXTENSION_LENGTH];
    fme_file_extension_get_f(name, own);
    return st_str_equal_ignore_case_f(own, extension);
}

bool fme_file_extension_equal_identifier_f(const FM_FILE_IDENTIFIER_TYPE* id, const char* extension) {
    return fme_file_extension_equal_f(id->name, extension);
}

// ---- Paths ----

bool fm_file_identifier_path_set_f(FM_FILE_IDENTIFIER_TYPE* id, const char* path) {
    return fm_file_identifier_path_resolve_f(id, path) == HF_NO_ERR;
}

int16_t fm_file_identifier_path_resolve_f(FM_FILE_IDENTIFIER_TYPE* id, const char* path) {
    int16_t volume;
    int32_t folder;
    std::string name;
    // A null or empty path becomes a bad name error here, without asking the host layer.
    const int16_t code = path && *path ? hf_path_to_item(path, volume, folder, name) : HF_BAD_NAME_ERR;
    if (code == HF_NO_ERR) {
        fm_host_name_set(id, name);
        id->volume_ref_num = volume;
        id->directory_id = folder;
        return code;
    }
    // On failure the whole path is kept as the name, with volume and folder 0, so the identifier
    // still carries what was asked for. The code goes back unreported; reporting is up to the
    // caller.
    fm_host_name_set(id, path ? path : "");
    id->volume_ref_num = 0;
    id->directory_id = 0;
    return code;
}

bool fm_file_identifier_path_get_f(const FM_FILE_IDENTIFIER_TYPE* id, char* out, int32_t length) {
    std::string path;
    int16_t code = hf_item_path(id->volume_ref_num, id->directory_id, fm_host_name(id), path);
    if (fm_report(code)) {
        if (length > 0) out[0] = 0;
        return false;
    }
    // Capped before the cast, since a length above INT16_MAX would otherwise turn negative.
    st_str_copy_f(out, path.c_str(), static_cast<int16_t>(length > INT16_MAX ? INT16_MAX : length));
    return true;
}

bool fm_file_identifier_path_text_get_f(const FM_FILE_IDENTIFIER_TYPE* id, char* out, int32_t length) {
    std::string path;
    // Unlike fm_file_identifier_path_get_f, this does not report a failure, and it gives Mac Roman
    // text for display instead of a path for the host.
    const bool had = hf_item_path(id->volume_ref_num, id->directory_id, fm_host_name(id), path) == HF_NO_ERR;
    st_str_copy_f(out, had ? mac_roman(path).c_str() : "", static_cast<int16_t>(std::min<int32_t>(length, INT16_MAX)));
    return had;
}

char* fm_path_text_shorten_f(char* out, const char* path, int16_t characters) {
    std::string text = path ? path : "";
    const char* home_path = std::getenv("HOME");
    std::string home = home_path ? mac_roman(home_path) : "";
    while (home.size() > 1 && home.back() == '/') home.pop_back();
    // The home folder must be followed by a slash or the end: with home "/home/me", "/home/me/x"
    // becomes "~/x" but "/home/men" stays. A home of just "/" is not replaced.
    if (home.size() > 1 && text.compare(0, home.size(), home) == 0 &&
        (text.size() == home.size() || text[home.size()] == '/'))
        text = "~" + text.substr(home.size());
    const size_t keep = size_t(std::max<int16_t>(characters, 3));
    // The first folder ("/tmp", "~") and the last name, with as many folders before the name as fit.
    const size_t first_end = text.find('/', 1);
    const size_t last = text.rfind('/');
    // 0xC9 is the ellipsis in Mac Roman, a single byte, so this text counts as two characters.
    const std::string ellipsis = "/\xC9";
    if (text.size() > keep && first_end != std::string::npos && last > first_end &&
        first_end + ellipsis.size() + text.size() - last <= keep) {
        size_t from = last;
        // Takes in folders from the right while the result still fits.
        // "/tmp/alpha/beta/gamma/a.txt" has 27 characters; with a limit of 20, starting at
        // "/gamma" gives 4 + 2 + 12 = 18 and fits, while starting at "/beta" gives 23. The result
        // is "/tmp", the ellipsis and "/gamma/a.txt".
        for (size_t before = text.rfind('/', from - 1); before > first_end; before = text.rfind('/', before - 1)) {
            if (first_end + ellipsis.size() + text.size() - before > keep) break;
            from = before;
        }
        text = text.substr(0, first_end) + ellipsis + text.substr(from);
    }
    // Takes care of paths whose first folder and last name alone are too long, and of those
    // without a middle folder to drop.
    return st_str_middle_shorten_f(out, text.c_str(), characters);
}

void fm_error_message_file_name(const char* name, int32_t format) {
    if (!em_error_occurred_f()) return;
    char shortened[FM_MESSAGE_NAME_LENGTH + 1], reason[EM_MESSAGE_LENGTH], pattern[256], text[EM_MESSAGE_LENGTH];
    st_str_middle_shorten_f(shortened, name ? name : "", FM_MESSAGE_NAME_LENGTH);
    // The standing message is read before it is replaced at the end, because it becomes the second
    // part of the new one.
    em_error_message_get(reason, sizeof reason);
    // The pattern must hold two %s, first the file name and then the reason. The built-in one puts
    // the name in Mac Roman curly quotes.
    if (!st_string_get_f(pattern, format)) st_str_copy_f(pattern, "\xD2%s\xD3: %s", sizeof pattern);
    st_nprintf_f(text, sizeof text, pattern, shortened, reason);
    em_error_message_set(text);
}

void fm_error_message_path_name(const char* path, int32_t format) {
    std::string leaf = path ? path : "";
    while (leaf.size() > 1 && leaf.back() == '/') leaf.pop_back();
    // With trailing slashes gone, "/a/b/" gives "b". A lone "/" is kept, as there is no name after
    // it.
    if (const size_t slash = leaf.rfind('/'); slash != std::string::npos && leaf.size() > 1) leaf.erase(0, slash + 1);
    fm_error_message_file_name(mac_roman(leaf).c_str(), format);
}

bool fiu_url_to_file_identifier_f(const char* url, FM_FILE_IDENTIFIER_TYPE* id) {
    id->volume_ref_num = 0;
    id->directory_id = 0;
    if (!url || std::strncmp(url, "file://", 7) != 0) return false;
    const char* rest = url + 7;
    // Ten characters are compared but nine skipped, so the slash that begins the path stays.
    if (std::strncmp(rest, "localhost/", 10) == 0) rest += 9;
    if (*rest != '/') return false;
    std::string path;
    for (const char* p = rest; *p && path.size() < 4999; ++p) {
        auto hex = [](char c) {
            // Setting bit 32 turns 'A' to 'F' into lower case, so one range covers both. Other
            // characters give -1.
            return c >= '0' && c <= '9' ? c - '0' : (c | 32) >= 'a' && (c | 32) <= 'f' ? (c | 32) - 'a' + 10 : -1;
        };
        // "%20" becomes 2 * 16 + 0 = 32, a space. A percent sign without two hex digits is kept as
        // it is. The second digit is read only when the first is valid, so the test does not run
        // past the terminator.
        if (*p == '%' && hex(p[1]) >= 0 && hex(p[2]) >= 0) {
            char c = static_cast<char>(hex(p[1]) * 16 + hex(p[2]));
            // A zero byte would end the path early when it is passed on as a C string.
            if (c == 0) return false;
            path += c;
            p += 2;
        } else {
            path += *p;
        }
    }
    // True tells that the URL was well formed, not that the file exists. A path that cannot be
    // resolved stays in the identifier as its name.
    fm_file_identifier_path_set_f(id, path.c_str());
    return true;
}

std::string fm_folder_chain_get(int16_t volume, int32_t folder_id) {
    std::string chain;
    int32_t current = folder_id;
    // Climbs from the folder to the root, putting each name in front: folder b inside a gives ":b"
    // and then ":a:b". The root adds nothing, since callers put the volume name there. Folders
    // without access still give their name.
    for (int steps = 0; current > HF_ROOT_ID && steps < kFolderChainLimit; ++steps) {
        HF_CATALOG_INFO info;
        int16_t code = hf_catalog_get(volume, current, "", info);
        if (code != HF_NO_ERR && code != HF_ACCESS_DENIED_ERR) break;
        char name[kStoredNameLength];
        st_str_copy_f(name, info.name.c_str(), sizeof name);
        chain = std::string(":").append(name).append(chain);
        if (info.parent_id == current) break;
        current = info.parent_id;
    }
    return chain;
}

bool fm_file_id_to_path_name_f(const FM_FILE_IDENTIFIER_TYPE* id, char* out) {
    // The error count is put back afterwards, so looking up names for display leaves no new error
    // standing.
    int16_t errors = em_error_count_get_f();
    char volume[kStoredNameLength] = "";
    char file[kStoredNameLength];
    std::string chain;
    HF_VOLUME_INFO info;
    if (hf_volume_by_reference(id->volume_ref_num, info) == HF_NO_ERR) {
        st_str_copy_f(volume, info.name.c_str(), sizeof volume);
        if (id->directory_id != HF_ROOT_ID) chain = fm_folder_chain_get(id->volume_ref_num, id->directory_id);
    }
    st_str_copy_f(file, id->name, sizeof file);
    em_error_count_set(errors);
    if (!volume[0] && !file[0]) {
        out[0] = 0;
        return false;
    }
    // Volume "Disk", chain ":a:b" and file "c.txt" give "Disk:a:b:c.txt". A file directly in the
    // root has an empty chain and gives "Disk:c.txt".
    std::string text = std::string(volume) + chain + ":" + file;
    st_str_copy_f(out, text.c_str(), kPathNameLength);
    return true;
}

int16_t fm_file_path_to_identifier_f(const char* path, FM_FILE_IDENTIFIER_TYPE* id) {
    id->name[0] = 0;
    constexpr size_t kLimit = 1024;
    // The length limit is also the size of the item buffer below, so any single item fits in it.
    if (!path || !*path || std::strlen(path) >= kLimit) {
        fm_report(HF_BAD_NAME_ERR);
        return HF_BAD_NAME_ERR;
    }
    // A plain name without a colon is taken to lie in the default folder.
    if (!std::strchr(path, ':')) {
        fm_default_get_e(id);
        fm_host_name_set(id, path);
        return HF_NO_ERR;
    }
    // Used as the index of the last item. "Disk:a:b:c.txt" gives 3: item 0 is the volume, 1 and 2
    // are folders and 3 is the name.
    int16_t separators = str_str_item_count_get_f(path, ':');
    char item[kLimit];
    str_str_item_get(path, 0, item, ':');
    int16_t volume;
    int32_t folder;
    // Text before the first colon names a volume. A path that begins with a colon starts from the
    // default folder.
    if (item[0]) {
        HF_VOLUME_INFO info;
        if (int16_t code = hf_volume_by_name(item, info)) {
            fm_report(code);
            return code;
        }
        volume = info.reference;
        folder = HF_ROOT_ID;
    } else if (int16_t code = hf_default_get(volume, folder)) {
        fm_report(code);
        return code;
    }
    for (int16_t n = 1; n < separators; ++n) {
        str_str_item_get(path, n, item, ':');
        // Empty items, as between two colons in a row, are skipped and do not move to the parent
        // folder.
        if (!item[0]) continue;
        std::string folder_path;
        // Each folder is turned into a host path and back into a folder number, so a folder that
        // cannot be resolved ends the walk with its code.
        int16_t code = hf_item_path(volume, folder, item, folder_path);
        if (!code) code = hf_path_to_folder(folder_path, volume, folder);
        if (code) {
            fm_report(code);
            return code;
        }
    }
    str_str_item_get(path, separators, item, ':');
    // Volume and folder are written only once the whole path has resolved. The last item is not
    // looked up, so the identifier may name a file that is still to be made.
    id->volume_ref_num = volume;
    id->directory_id = folder;
    fm_host_name_set(id, item);
    return HF_NO_ERR;
}

char* fm_file_path_native_make(char* path) { return st_str_sub_f(path, '\\', '/'); }

bool fm_file_identifier_set_e(FM_FILE_IDENTIFIER_TYPE*, const char*, int16_t) { return em_error_occurred_f(); }

bool fm_path_name_to_file_id_f(const char* path, FM_FILE_IDENTIFIER_TYPE* id) {
    if (path && std::strchr(path, ':') && path[0] != '/') {
        int16_t errors = em_error_count_get_f();
        if (fm_file_path_to_identifier_f(path, id) == HF_NO_ERR) return true;
        // The failed attempt's reports are taken back before the text is tried as a host path,
        // since a host name may contain a colon too.
        em_error_count_set(errors);
    }
    fm_file_identifier_path_set_f(id, path);
    return true;
}

// ---- File facts ----

int32_t fm_file_kind_type_get_f(int16_t kind) { return code_resource("FREF", kTypeResourceBase + kind); }

bool fm_file_type_and_creator_get_e(const FM_FILE_IDENTIFIER_TYPE* id, int32_t* type, int32_t* creator) {
    *type = 0;
    *creator = 0;
    if (fm_desktop_identifier_f(id)) {
        *type = fourcc("DESK");
        return em_error_occurred_f();
    }
    HF_CATALOG_INFO info;
    int16_t code = hf_catalog_get(id->volume_ref_num, id->directory_id, fm_host_name(id), info);
    // An item that may not be opened still gets a type, 'fdna', which the format registry lists as
    // a folder with an icon of its own.
    if (code == HF_ACCESS_DENIED_ERR) {
        *type = fourcc("fdna");
        return em_error_occurred_f();
    }
    // After other failures type and creator stay 0. The code itself is not reported, so callers
    // recognise the case by the type.
    if (code != HF_NO_ERR) return em_error_occurred_f();
    if (!info.is_folder) {
        *type = static_cast<int32_t>(info.type);
        *creator = static_cast<int32_t>(info.creator);
        // A file without stored facts is typed by its name's extension.
        if (*type == 0) *type = fm_file_kind_type_get_f(fm_file_kind_get_f(id->name, 0));
    } else if (id->directory_id == HF_VOLUME_ITEM_ID) {
        // The item is a volume. It counts as a hard disk unless the volume facts can be read and
        // say server or optical; server is tested first.
        HF_VOLUME_INFO volume;
        *type = fourcc("hdsk");
        if (hf_volume_by_reference(id->volume_ref_num, volume) == HF_NO_ERR) {
            if (volume.server)
                *type = fourcc("srvr");
            else if (volume.optical)
                *type = fourcc("CDRM");
        }
    } else {
        // A folder whose extension is registered for 'APPL' counts as an application: after
        // start-up "X.app" gives 'APPL', and other folders give 'fdrp'. The result therefore
        // depends on fm_file_kind_formats_register having run.
        char extension[FM_EXTENSION_LENGTH];
        bool application = fme_file_extension_get_f(id->name, extension) &&
                           ffr_file_extension_and_format_equal_f(extension, fourcc("APPL"));
        *type = application ? fourcc("APPL") : fourcc("fdrp");
    }
    return em_error_occurred_f();
}

bool fm_file_type_and_creator_set_e(const FM_FILE_IDENTIFIER_TYPE* id, int32_t type, int32_t creator) {
    HF_CATALOG_INFO info;
    std::string name = fm_host_name(id);
    if (fm_report(hf_catalog_get(id->volume_ref_num, id->directory_id, name, info))) return true;
    // Type, creator and flags are written together, so the current flags are read first and handed
    // back, less the alias flag.
    fm_report(hf_finder_info_set(id->volume_ref_num, id->directory_id, name, static_cast<uint32_t>(type),
                                 static_cast<uint32_t>(creator), info.flags & ~HF_FLAG_ALIAS));
    return em_error_occurred_f();
}

bool fm_file_kind_set_e(const FM_FILE_IDENTIFIER_TYPE* id) {
    if (id->file_kind == FM_FILE_KIND_NONE) return em_error_occurred_f();
    std::string name = fm_host_name(id);
    HF_CATALOG_INFO info;
    if (!fm_report(hf_catalog_get(id->volume_ref_num, id->directory_id, name, info))) {
        uint16_t flags = info.flags & ~HF_FLAG_ALIAS;
        // A kind with a type of its own is written only when the creator resource is there too.
        // Other kinds are marked as plain text, and the result of that write is not reported.
        if (int32_t type = fm_file_kind_type_get_f(id->file_kind)) {
            if (int32_t creator = code_resource("BNDL", 128))
                fm_report(hf_finder_info_set(id->volume_ref_num, id->directory_id, name, static_cast<uint32_t>(type),
                                             static_cast<uint32_t>(creator), flags));
        } else {
            hf_finder_info_set(id->volume_ref_num, id->directory_id, name, static_cast<uint32_t>(kTypeText),
                               static_cast<uint32_t>(fourcc("????")), flags);
        }
    }
    // Adds an error that names the file on top of the one already standing.
    if (em_error_occurred_f()) {
        char text[256];
        fmi_file_identifier_name_get_f(id, text, sizeof text);
        em_error_report(FM_ERROR_FILE_KIND_SET, EM_MANAGER_FILE, text, id->directory_id);
    }
    return em_error_occurred_f();
}

bool fm_file_identifier_file_kind_retrieve_e(FM_FILE_IDENTIFIER_TYPE* id) {
    int32_t type, creator;
    // The kind is left as it was when an error is standing.
    if (!fm_file_type_and_creator_get_e(id, &type, &creator)) id->file_kind = fm_file_kind_get_f(id->name, type);
    return em_error_occurred_f();
}

int16_t fm_file_kind_get_f(const char* name, int32_t type) {
    // 'TEXT' and 0 do not single out a kind, so they go straight to the name, as does a type that
    // no kind has.
    if (type != 0 && type != kTypeText)
        for (int16_t kind = 0; kind < FM_FILE_KIND_COUNT; ++kind)
            if (fm_file_kind_type_get_f(kind) == type) return kind;
    size_t length = std::strlen(name);
    for (int16_t kind = 0; kind < FM_FILE_KIND_COUNT; ++kind) {
        const char* extension = fm_file_extention_directory[kind];
        if (!extension) continue;
        size_t n = std::strlen(extension);
        // The compared ending includes the dot, so "xzva" does not match ".zva". The length test
        // keeps the pointer from going before the start of a short name. The first match in table
        // order wins, so "a.zva" is kind 1 and not 13.
        if (length >= n && st_str_equal_ignore_case_f(name + length - n, extension)) return kind;
    }
    return FM_FILE_KIND_NONE;
}

bool fm_file_exists_f(const FM_FILE_IDENTIFIER_TYPE* id) {
    HF_CATALOG_INFO info;
    // A folder of that name does not count as an existing file.
    return hf_catalog_get(id->volume_ref_num, id->directory_id, fm_host_name(id), info) == HF_NO_ERR && !info.is_folder;
}

int16_t fm_file_info_get_f(const FM_FILE_IDENTIFIER_TYPE* id, HF_CATALOG_INFO* info) {
    return hf_catalog_get(id->volume_ref_num, id->directory_id, fm_host_name(id), *info);
}

namespace {

// The local date-time of a moment the file system keeps in universal seconds since 1904.
void file_date_local(int64_t universal, ut_date_time_type* date) {
    // localtime_r expects seconds since 1970, so the distance between the two epochs is taken off
    // first.
    const std::time_t moment = static_cast<std::time_t>(universal - HF_EPOCH_OFFSET);
    std::tm local{};
    localtime_r(&moment, &local);
    // Adds the zone's offset on that date, such as 3600 for one hour east, including summer time.
    // Seconds since 1904 passed the signed 32-bit range in 1972, so the value goes through
    // uint32_t to keep its bits.
    ut_secs_to_date(static_cast<int32_t>(static_cast<uint32_t>(universal + local.tm_gmtoff)), date);
}

} // namespace

bool fm_file_dates_get_f(const FM_FILE_IDENTIFIER_TYPE* id, ut_date_time_type* created, ut_date_time_type* modified) {
    HF_CATALOG_INFO info;
    if (fm_file_info_get_f(id, &info) != HF_NO_ERR) return false;
    // Either date may be null when the caller needs just the other.
    if (created) file_date_local(info.created, created);
    if (modified) file_date_local(info.modified, modified);
    return true;
}

bool fm_file_is_alias_get_f(const FM_FILE_IDENTIFIER_TYPE* id) {
    // The desktop and volumes are answered before the catalog is asked; they are never aliases.
    if (fm_desktop_identifier_f(id) || id->directory_id == HF_VOLUME_ITEM_ID) return false;
    HF_CATALOG_INFO info;
    int16_t code;
    return is_folder_catalog(id, info, code) && (info.flags & HF_FLAG_ALIAS);
}

bool fm_file_visable_get_f(const FM_FILE_IDENTIFIER_TYPE* id) {
    // Names that begin with a dot are hidden whatever their flags say, following the Unix custom.
    if (id->name[0] == '.') return false;
    if (fm_desktop_identifier_f(id) || id->directory_id == HF_VOLUME_ITEM_ID) return true;
    HF_CATALOG_INFO info;
    int16_t code;
    // An item that cannot be looked up counts as visible; hiding takes a flag that was actually
    // read.
    if (!is_folder_catalog(id, info, code)) return true;
    return !(info.flags & HF_FLAG_INVISIBLE);
}

bool fm_file_stationery_get_f(const FM_FILE_IDENTIFIER_TYPE* id) {
    HF_CATALOG_INFO info;
    return fm_file_info_get_f(id, &info) == HF_NO_ERR && !info.is_folder && (info.flags & HF_FLAG_STATIONERY);
}

int32_t fm_reference_number_get_f(const FM_FILE_IDENTIFIER_TYPE* id) {
    HF_CATALOG_INFO info;
    if (fm_file_info_get_f(id, &info) != HF_NO_ERR || info.is_folder) return -1;
    // Keeps two cases apart: -1 above for a missing file or a folder, and 0 here for an existing
    // file whose open reference is negative.
    return info.open_reference < 0 ? 0 : info.open_reference;
}

bool fm_alias_file_resolve_f(FM_FILE_IDENTIFIER_TYPE* id) {
    int16_t volume = id->volume_ref_num;
    int32_t folder = id->directory_id;
    std::string name = fm_host_name(id);
    // The host call works on local copies, so a failed resolve leaves the identifier as it was.
    if (hf_alias_resolve(volume, folder, name) != HF_NO_ERR) return false;
    id->volume_ref_num = volume;
    id->directory_id = folder;
    fm_host_name_set(id, name);
    return true;
}

bool fm_file_disk_space_check_f(const FM_FILE_IDENTIFIER_TYPE* id, uint32_t bytes) {
    uint64_t free_blocks = 0;
    uint32_t block_size = 0;
    if (fm_report(hf_volume_space(id->volume_ref_num, free_blocks, block_size)) || block_size == 0) return false;
    uint64_t needed = bytes;
    HF_CATALOG_INFO info;
    int16_t code = fm_file_info_get_f(id, &info);
    if (code == HF_NO_ERR) {
        uint64_t held = static_cast<uint64_t>(info.data_size);
        // The bytes an existing file already holds are counted as available: 10000 bytes over a
        // file of 4000 need 6000 more. A smaller replacement needs 0, and the test keeps the
        // unsigned subtraction from wrapping.
        needed = needed > held ? needed - held : 0;
    } else if (code != HF_FILE_NOT_FOUND_ERR) {
        fm_report(code);
        return false;
    }
    // The division rounds down and the strict comparison makes up for it: 6000 bytes in blocks of
    // 4096 give 1, so at least 2 blocks must be free. An exact multiple asks for one block to
    // spare.
    if (needed / block_size < free_blocks) return true;
    fm_report(HF_DISK_FULL_ERR);
    return false;
}

bool fm_default_get_e(FM_FILE_IDENTIFIER_TYPE* id) {
    int16_t volume;
    int32_t folder;
    // Only volume and folder are filled in, and only on success; the name and kind are left to the
    // caller.
    if (!fm_report(hf_default_get(volume, folder))) {
        id->volume_ref_num = volume;
        id->directory_id = folder;
    }
    return em_error_occurred_f();
}

bool fm_default_set_e(const FM_FILE_IDENTIFIER_TYPE* id) {
    // Only the volume and folder are used, so an identifier for a file makes the folder it lies in
    // the default.
    fm_report(hf_default_set(id->volume_ref_num, id->directory_id));
    return em_error_occurred_f();
}

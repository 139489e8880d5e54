// The program's own resources: JSON files under resources/, loaded on first use and looked
// up by type and number. Texts are stored as UTF-8 in the files and handed out as the
// program's text: Mac Roman bytes, the form records and the drawing layer expect, in which a
// character Mac Roman lacks is carried as HR_TEXT_WIDE followed by its UTF-8 bytes, so that
// names in any script pass through the program's texts and draw and type as they are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <nlohmann/json_fwd.hpp>

// Resources live in modules: module 1 is the program's own resources folder; every resource
// file opened later is a further module and becomes the current one. Look-ups start at the
// current module and go on through the modules opened before it.
constexpr int16_t HR_PROGRAM_MODULE = 1;
// Platform error numbers of this layer.
constexpr int16_t HR_RESOURCE_NOT_FOUND_ERR = -192;
constexpr int16_t HR_FILE_NOT_FOUND_ERR = -193;
constexpr int16_t HR_ADD_FAILED_ERR = -194;
constexpr int16_t HR_REMOVE_FAILED_ERR = -196;
constexpr int16_t HR_MAP_READ_ERR = -199;

// The folder the resources were read from (loads them on first use); empty when none was found.
const std::string& hr_resources_folder();
// A string resource by number; false when there is none (out untouched).
bool hr_string_get(int32_t id, std::string& out);
// Item `index` (from 0) of string list `list`; false when the list or the item is missing.
bool hr_string_list_item_get(int32_t list, int32_t index, std::string& out);
// Number of items of a string list, 0 when it is missing.
int32_t hr_string_list_count(int32_t list);
// Any other resource by type name ("menus", "dialogs", ...) and number; nullptr when missing.
const nlohmann::json* hr_resource_get(const char* type, int32_t id);
// Reads the resources again from `folder` (tests point this at a fixture folder).
bool hr_resources_load(const std::string& folder);
// Starts reading the resources on a thread of their own, so that the first question for one
// waits only for what is left while the start does other work; nothing when they were read
// or their reading has begun.
void hr_resources_load_begin();

// The Mac Roman byte of a Unicode code point (ASCII included); 0 when it has none.
uint8_t hr_mac_roman_from_code_point(uint32_t code_point);
// Decodes one UTF-8 character of a NUL-terminated text and moves past it; 0xFFFD for a
// malformed sequence (which is stepped over, never read past its NUL).
uint32_t hr_utf8_next(const char*& text);
// Opens a JSON resource file (an object of resource types, each an object of numbered
// resources) as a new current module; a file already open just becomes current. Permission 0
// read and write, 1 read only, 2 write only, others as 0. -193 missing, -199 not readable.
int16_t hr_resource_file_open(const std::string& path, int16_t permission, int16_t& module);
// Opens a folder of JSON resource files (read as the program's own folder is) as a new, read-only
// current module; -193 missing, -199 a file not readable.
int16_t hr_resource_folder_open(const std::string& folder, int16_t& module);
// Closes a module opened here; when it was current, the module opened before it becomes current.
// The program's module and unknown modules are left alone.
void hr_resource_module_close(int16_t module);
// The current module; setting an unknown module changes nothing.
int16_t hr_module_current_get();
void hr_module_current_set(int16_t module);
// Adds or replaces a resource in the current module and writes its file; -194 when the
// module cannot be written.
int16_t hr_resource_add(const char* type, int32_t id, const nlohmann::json& value);
// Removes a resource from the module that holds it (searched as look-ups are) and writes that
// file; -192 when there is none, -196 when its module cannot be written.
int16_t hr_resource_remove(const char* type, int32_t id);

// The byte that starts a wide character: a character Mac Roman lacks, its UTF-8 bytes following.
constexpr char HR_TEXT_WIDE = 0x1A;
// UTF-8 to the program's text (characters without a Mac Roman form become wide characters; a
// broken sequence and U+001A become '?') and back (a wide character cut short shows nothing).
std::string hr_utf8_to_mac_roman(const std::string& utf8);
std::string hr_mac_roman_to_utf8(const std::string& mac_roman);
// The bytes of the text character that starts `text` (`length` bytes left): 1 for a Mac Roman
// byte, the whole escape for a wide character (one cut short with what is left of it); 0 for 0.
size_t hr_text_char_size(const char* text, size_t length);
// Where the text character that ends at `offset` starts (0 for 0).
size_t hr_text_char_start_before(const char* text, size_t offset);
// A code point as the program's text: its Mac Roman byte or a wide character; empty for
// U+001A, surrogates and values past U+10FFFF.
std::string hr_text_char_from_code_point(uint32_t code_point);

// The program's own resources: JSON files under resources/, loaded on first use and looked
// up by type and number. Texts are stored as UTF-8 in the files and handed out as Mac Roman
// bytes, the form records and the drawing layer expect.
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json_fwd.hpp>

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

// The Mac Roman byte of a Unicode code point (ASCII included); 0 when it has none.
uint8_t hr_mac_roman_from_code_point(uint32_t code_point);
// Decodes one UTF-8 character of a NUL-terminated text and moves past it; 0xFFFD for a
// malformed sequence (which is stepped over, never read past its NUL).
uint32_t hr_utf8_next(const char*& text);
// UTF-8 to Mac Roman (characters without a Mac Roman form become '?') and back.
std::string hr_utf8_to_mac_roman(const std::string& utf8);
std::string hr_mac_roman_to_utf8(const std::string& mac_roman);

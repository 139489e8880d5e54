// File kinds and the format registry. A file kind is a fixed index 0..20 into a table of
// four-character format codes and extensions; a format is a four-character code registered
// at run time with a display name, extensions (without the dot, at most 9 characters, the
// first one the default) and icons. Lookups by extension answer the first format, in
// registration order, that lists it. Icons are kept as the graphics layer's icon numbers.
#pragma once

#include <cstdint>

#include "dt_data/dt_data.h"
#include "file/file_manager.h"

constexpr int32_t FFR_DIRECTORY_KIND = fourcc("FFRD");

// The format code of each kind and its extension (with the dot; null when it has none).
extern const int32_t fm_file_kind_format_table[FM_FILE_KIND_COUNT];
extern const char* const fm_file_extention_directory[FM_FILE_KIND_COUNT];
extern DT_DATA_HNDL ffr_file_format_extension_directory_hndl;

// The kind's format code; 0 for a kind below 0 or above 20.
int32_t fm_file_kind_format_get_f(int16_t kind);
// The kind's display name (item `kind` of string list 410) into out (256 bytes); null when empty.
char* fm_file_kind_name_get_f(int16_t kind, char* out);
// Registers the kinds' formats and the program's other formats (start-up step).
void fm_file_kind_formats_register();

// The registry directory, made on first call; null when it cannot be made.
DT_DATA_HNDL ffr_file_format_extension_directory_hndl_get_f();
// Registers the format when new (at the end) and sets its name (first 255 characters);
// false when the registry or the record cannot be made.
bool ffr_file_format_add_f(int32_t format, const char* name);
int32_t ffr_file_format_count_get_f();
// The format at `index` of the registry; 0 when out of range. The first argument is ignored.
int32_t ffr_file_format_get_by_index_f(int32_t ignored, int32_t index);
// The name cut to length - 1 and true; empty and false when the format is not registered.
bool ffr_file_format_name_get_f(int32_t format, char* out, int16_t length);
// Number of extensions; 0 when not registered.
int32_t ffr_file_format_extension_count_get_f(int32_t format);
// Extension `index` into out (10 bytes) and true; false for index < 0 or an unregistered format
// (out untouched); false with an empty out past the end.
bool ffr_file_format_extension_get_f(int32_t format, int32_t index, char* out);
bool ffr_file_format_extension_default_get_f(int32_t format, char* out);
// Registers the format when needed and inserts the extension (cut to 9) at index (-1 = end).
bool ffr_file_format_extension_insert_f(int32_t format, const char* extension, int32_t index);
// Skips a leading '.'; true at once when the extension already answers this format, else appends it.
bool ffr_file_format_extension_set_f(int32_t format, const char* extension);
// Makes the extension the default (index 0) unless it already is (case ignored).
bool ffr_file_format_extension_default_set_f(int32_t format, const char* extension);
// The first format listing the extension (leading '.' skipped, case ignored); 0 when none.
int32_t ffr_file_extension_format_get_f(const char* extension);
// True when the format lists the extension (no dot), case ignored.
bool ffr_file_extension_and_format_equal_f(const char* extension, int32_t format);
// Small icon (falling back to format 0's); 0 for an unregistered format. Large icon: no fallback.
int32_t ffr_file_format_icon_small_get_f(int32_t format);
int32_t ffr_file_format_icon_large_get_f(int32_t format);
void ffr_file_format_icon_small_set(int32_t format, int32_t icon);
void ffr_file_format_icon_large_set(int32_t format, int32_t icon);
// The file's format: 'PICS' for a folder of numbered pictures (file/picture_sequences.h), a
// registered type other than 'TEXT' and 0, else the extension's format, else the type (or, for
// type 0, the identifier's kind's format).
int32_t ffr_file_format_get_f(const FM_FILE_IDENTIFIER_TYPE* id);

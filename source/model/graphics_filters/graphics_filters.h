// The image formats the image layer reads and writes, as filters: one image import filter (kind
// 5) per reader and one image export filter (kind 6) per writer, under the format's file type,
// each format also entered with its name and extensions in the file format registry. Reading
// gives a 32-bit pixmap whose transparent parts lie on white (the erased background) with
// alpha cleared; writing takes a pixmap's pixels as opaque.
#pragma once

#include <cstdint>

#include "file/file_manager.h"
#include "render/pixmap.h"

constexpr int32_t QTG_SELECTOR_IMPORT = fourcc("IMPI");
constexpr int32_t QTG_SELECTOR_EXPORT = fourcc("EXPI");
constexpr int32_t QTG_ICON_JPEG_SMALL = 371;
// Answers of the import filter.
constexpr int32_t QTG_IMPORT_MADE = 0, QTG_IMPORT_NONE = 2, QTG_IMPORT_ERROR = 4;

// Registers an import filter per readable format (a format already having one keeps it) and
// enters each format with its name and extensions; true.
bool qtg_import_file_formats_register_f();
// The same for the writable formats, as export filters; true.
bool qtg_export_file_formats_register_f();
// Appends each piece of a comma-separated extension text (leading blanks and tabs and trailing
// blanks stripped, empty pieces skipped) to the format's extensions, each once.
void qtg_extension_list_add(int32_t format, const char* text);
// Import entry: 'IMPI' reads file a2 into a new pixmap stored at a3 (PIX_PIXMAP_HNDL*): 0 made,
// 4 error recorded, 2 no reader for the file; other selectors 5.
int32_t qtg_quicktime_graphics_import_filter_f(int32_t selector, intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4,
                                               intptr_t a5, intptr_t a6, intptr_t a7, intptr_t a8);
// Export entry: 'EXPI' writes pixmap a3 (a handle number) to file a2 in format a4: 0 written,
// 4 not; other selectors 5.
int32_t qtg_quicktime_graphics_export_filter_f(int32_t selector, intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4,
                                               intptr_t a5, intptr_t a6, intptr_t a7, intptr_t a8);
// A new 32-bit pixmap of the image file; null, with nothing recorded, when no reader knows the
// file, and null with the image layer's error (manager 0) when it cannot be read.
PIX_PIXMAP_HNDL qtg_quicktime_graphics_file_get_f(const FM_FILE_IDENTIFIER_TYPE* file);
// Writes the 32-bit pixmap to the file in the format (a writer's file type); false with the
// error recorded (manager 0) for an unknown format, a bad pixmap or a failed write, which
// leaves no partial file.
bool qtg_quicktime_graphics_file_export_f(const FM_FILE_IDENTIFIER_TYPE* file, PIX_PIXMAP_HNDL pixmap, int32_t format);

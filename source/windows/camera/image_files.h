// Picture files of the rendering windows: asking the user for a picture to read (the texture
// dialog's Choose…) and writing a pixmap to a picture file.
#pragma once

#include <cstdint>

#include "file/file_manager.h"
#include "render/pixmap.h"

constexpr int16_t CUI_FILE_KIND_MENU = 53;
constexpr int32_t CUI_STRING_PROMPT = 17036;
// The formats a pixmap is written in.
constexpr int32_t IEF_FORMAT_PNG = fourcc("PNGf"), IEF_FORMAT_JPEG = fourcc("JPEG"), IEF_FORMAT_TIFF = fourcc("TIFF");

// The open dialog over the picture kinds (every known kind, any file, the image readers'
// formats); true with the file chosen.
bool cui_prompt_for_image_f(FM_FILE_IDENTIFIER_TYPE* out);
// Writes the pixmap to the file in the format (an image export filter's, e.g. PNG, JPEG, TIFF,
// BMP); false for a null pixmap or no such filter, false (reported) for a failed write, which
// leaves no partial file.
bool ief_image_file_write_f(const FM_FILE_IDENTIFIER_TYPE* file, PIX_PIXMAP_HNDL pixmap, int32_t format);
// The writer behind it: the format's image export filter.
bool ief_image_file_write_using_filter_f(const FM_FILE_IDENTIFIER_TYPE* file, PIX_PIXMAP_HNDL pixmap, int32_t format);

// Image files: PNG, JPEG, TIFF and BMP read into and written from one pixel form, 8-bit alpha, red,
// green, blue bytes per pixel, rows top to bottom with no padding. The format of a file read
// is told by its first bytes, not its name. Built on libpng, libjpeg, libtiff and stb (the last
// three loaded at their first use).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Error numbers of this layer.
constexpr int16_t HI_FILE_NOT_FOUND_ERR = -43;   // the file cannot be opened
constexpr int16_t HI_UNKNOWN_FORMAT_ERR = -2003; // no reader knows the file's bytes
constexpr int16_t HI_DAMAGED_ERR = -8960;        // the file is damaged, or too large to hold
constexpr int16_t HI_WRITE_ERR = -8961;          // the file cannot be written

// The largest image this layer holds: 16384 pixels a side and 64 M pixels in all.
constexpr int32_t HI_SIDE_MAX = 16384;
constexpr int64_t HI_PIXELS_MAX = int64_t{64} * 1024 * 1024;

enum hi_image_format_type : int16_t { HI_FORMAT_PNG = 0, HI_FORMAT_JPEG = 1, HI_FORMAT_TIFF = 2, HI_FORMAT_BMP = 3 };

// A format this layer reads and writes, as the image filters list it.
struct HI_IMAGE_FORMAT {
    uint32_t type; // four-character file type, first character in the high byte
    hi_image_format_type format;
    const char* name;       // shown to the user
    const char* extensions; // comma-separated, as given (blanks around pieces, no dots)
    bool reads;
    bool writes;
};

struct HI_IMAGE {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> argb; // width x height x 4 bytes
};

// Every format, readers and writers alike, in a fixed order.
const std::vector<HI_IMAGE_FORMAT>& hi_image_formats();
// Reads the image file at path into image; 0 or an error number (image then empty).
int16_t hi_image_read(const std::string& path, HI_IMAGE& image);
// Writes the image in the format (JPEG drops alpha, at quality 90); 0 or an error number
// (HI_DAMAGED_ERR for an image whose pixels do not match its sizes, the file layer's number
// when the file cannot be made, HI_WRITE_ERR when writing it fails). A failed write leaves no
// partial file behind.
int16_t hi_image_write(const std::string& path, const HI_IMAGE& image, hi_image_format_type format);

/*
 * Reads and writes PNG, JPEG, TIFF and BMP files, converting each to and from one form in memory:
 * rows from the top without padding, four bytes a pixel in the order alpha, red, green, blue.
 * Reading chooses the decoder by the first bytes of the file and not by its name; writing goes by
 * the format asked for. The readers check the dimensions before they reserve memory for pixels.
 * Libraries for JPEG, TIFF and BMP are reached through function tables that may be null, so each
 * reader and writer asks for its table first. Results are numbers, with 0 for success.
 */
#include "host/image/image.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <jpeglib.h>
#include <stb_image.h>
#include <stb_image_write.h>
#include <png.h>
#include <tiffio.h>

#include "host/code/code.h"
#include "host/files/files.h"

namespace {

// The parameters are 64 bits wide so that unsigned 32-bit sizes from a file header cannot turn
// negative. Each side is bounded before the product is formed, so the multiplication runs only on
// sizes already known to be in range.
bool sizes_fit(int64_t width, int64_t height) {
    return width > 0 && height > 0 && width <= HI_SIDE_MAX && height <= HI_SIDE_MAX && width * height <= HI_PIXELS_MAX;
}

// The writers index the pixels by width and height without further checks, so the buffer must
// match exactly: 2 by 3 pixels need 24 bytes.
bool image_valid(const HI_IMAGE& image) {
    return sizes_fit(image.width, image.height) &&
           image.argb.size() == static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4;
}

// PNG ---------------------------------------------------------------------------------------

int16_t png_read(const std::string& path, HI_IMAGE& image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return HI_DAMAGED_ERR;
    // Only the header has been read at this point, so an oversized picture is refused before any
    // pixel memory is taken. libpng holds its reading state until the read is finished, hence the
    // explicit free.
    if (!sizes_fit(png.width, png.height)) {
        png_image_free(&png);
        return HI_DAMAGED_ERR;
    }
    // The format must be set before PNG_IMAGE_SIZE, which computes the buffer size from it. libpng
    // converts palettes, grey and 16-bit samples to these four bytes.
    png.format = PNG_FORMAT_ARGB;
    image.width = static_cast<int32_t>(png.width);
    image.height = static_cast<int32_t>(png.height);
    image.argb.resize(PNG_IMAGE_SIZE(png));
    // The row stride 0 means rows without padding, which is how image.argb is laid out.
    if (!png_image_finish_read(&png, nullptr, image.argb.data(), 0, nullptr)) {
        png_image_free(&png);
        return HI_DAMAGED_ERR;
    }
    return 0;
}

int16_t png_write(const std::string& path, const HI_IMAGE& image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_ARGB;
    // The first 0 says the samples are 8-bit already, the second that the rows have no padding.
    return png_image_write_to_file(&png, path.c_str(), 0, image.argb.data(), 0, nullptr) ? 0 : HI_WRITE_ERR;
}

// JPEG: libjpeg reports errors by calling error_exit, which jumps back here -------------------

// libjpeg loads at the first JPEG read or written, not with the program.
// clang-format off
#define HI_JPEG_FUNCTIONS(F)                                                                                           \
    F(jpeg_CreateCompress) F(jpeg_CreateDecompress) F(jpeg_destroy_compress) F(jpeg_destroy_decompress)               \
    F(jpeg_finish_compress) F(jpeg_finish_decompress) F(jpeg_read_header) F(jpeg_read_scanlines)                       \
    F(jpeg_set_defaults) F(jpeg_set_quality) F(jpeg_start_compress) F(jpeg_start_decompress) F(jpeg_std_error)         \
    F(jpeg_stdio_dest) F(jpeg_stdio_src) F(jpeg_write_scanlines)
// clang-format on

struct jpeg_functions {
    // The same list makes the members here and the names looked up in jpeg(), so both stay in one
    // order and a new function is added in one place.
    HI_JPEG_FUNCTIONS(HC_FUNCTION_MEMBER)
};

// The table; null where the library is missing: then no JPEG is read or written.
const jpeg_functions* jpeg() {
    return hc_library_table_once_f<jpeg_functions>({"libjpeg.so.62"}, {HI_JPEG_FUNCTIONS(HC_FUNCTION_NAME)});
}

// The manager must stay the first member: libjpeg knows only a pointer to it, and jpeg_error_exit
// casts that pointer back to the whole struct to find the jump.
struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// libjpeg expects error_exit not to return. The jump makes the setjmp of the running read or write
// return 1, which leads to its clean-up branch.
[[noreturn]] void jpeg_error_exit(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }
void jpeg_message_silent(j_common_ptr) {}

// Nothing with a destructor is made between the setjmp and the end of the decompression.
int16_t jpeg_read(std::FILE* file, HI_IMAGE& image) {
    if (!jpeg()) return HI_UNKNOWN_FORMAT_ERR;
    const jpeg_functions& j = *jpeg();
    // Zeroed, so that destroying it is harmless even when the error comes before the library has
    // set it up.
    jpeg_decompress_struct info{};
    JpegError error{};
    info.err = j.jpeg_std_error(&error.manager);
    error.manager.error_exit = jpeg_error_exit;
    error.manager.output_message = jpeg_message_silent;
    // Must stand before the first call that can fail, since an error jumps to this place. It
    // returns 0 when set and 1 after a jump.
    if (setjmp(error.jump)) {
        j.jpeg_destroy_decompress(&info);
        return HI_DAMAGED_ERR;
    }
    // The library compares this version and struct size with its own and raises an error if they
    // differ, so a library that does not fit the header ends in the branch above.
    j.jpeg_CreateDecompress(&info, JPEG_LIB_VERSION, sizeof info);
    j.jpeg_stdio_src(&info, file);
    j.jpeg_read_header(&info, TRUE);
    if (!sizes_fit(info.image_width, info.image_height)) {
        j.jpeg_destroy_decompress(&info);
        return HI_DAMAGED_ERR;
    }
    // Goes between jpeg_read_header, which picks a default, and jpeg_start_decompress, which fixes
    // the choice. This libjpeg-turbo colour space delivers the bytes in the order of the image,
    // with alpha 255 as JPEG has none.
    info.out_color_space = JCS_EXT_ARGB;
    j.jpeg_start_decompress(&info);
    image.width = static_cast<int32_t>(info.output_width);
    image.height = static_cast<int32_t>(info.output_height);
    image.argb.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4);
    // The library advances output_scanline itself with each row read. At width 100, row 3 starts
    // at byte 3 * 100 * 4 = 1200.
    while (info.output_scanline < info.output_height) {
        JSAMPROW row =
            image.argb.data() + static_cast<size_t>(info.output_scanline) * static_cast<size_t>(image.width) * 4;
        j.jpeg_read_scanlines(&info, &row, 1);
    }
    j.jpeg_finish_decompress(&info);
    j.jpeg_destroy_decompress(&info);
    return 0;
}

int16_t jpeg_write(std::FILE* file, const HI_IMAGE& image) {
    if (!jpeg()) return HI_WRITE_ERR;
    const jpeg_functions& j = *jpeg();
    jpeg_compress_struct info{};
    JpegError error{};
    info.err = j.jpeg_std_error(&error.manager);
    error.manager.error_exit = jpeg_error_exit;
    error.manager.output_message = jpeg_message_silent;
    if (setjmp(error.jump)) {
        j.jpeg_destroy_compress(&info);
        return HI_WRITE_ERR;
    }
    j.jpeg_CreateCompress(&info, JPEG_LIB_VERSION, sizeof info);
    j.jpeg_stdio_dest(&info, file);
    info.image_width = static_cast<JDIMENSION>(image.width);
    info.image_height = static_cast<JDIMENSION>(image.height);
    // Four bytes a pixel go in, but JPEG stores no transparency: the alpha byte is skipped and
    // lost.
    info.input_components = 4;
    info.in_color_space = JCS_EXT_ARGB;
    // The defaults depend on in_color_space, so that is set before this call, while the quality
    // comes after it as it replaces the default tables.
    j.jpeg_set_defaults(&info);
    j.jpeg_set_quality(&info, 90, TRUE);
    j.jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // libjpeg's type is not const, but the compressor only reads the row.
        JSAMPROW row = const_cast<JSAMPROW>(image.argb.data() + static_cast<size_t>(info.next_scanline) *
                                                                    static_cast<size_t>(image.width) * 4);
        j.jpeg_write_scanlines(&info, &row, 1);
    }
    // Writes out what is still held back and the end marker; without it the file would be
    // incomplete. Closing the file is left to the caller.
    j.jpeg_finish_compress(&info);
    j.jpeg_destroy_compress(&info);
    return 0;
}

// TIFF --------------------------------------------------------------------------------------

// libtiff, and the compression libraries it brings, load at the first TIFF read or written,
// not with the program.
// clang-format off
#define HI_TIFF_FUNCTIONS(F)                                                                                           \
    F(TIFFClose) F(TIFFDefaultStripSize) F(TIFFGetField) F(TIFFGetFieldDefaulted) F(TIFFIsTiled) F(TIFFOpen)           \
    F(TIFFReadRGBAImageOriented) F(TIFFReadScanline) F(TIFFScanlineSize64) F(TIFFSetErrorHandler) F(TIFFSetField)      \
    F(TIFFSetWarningHandler) F(TIFFWriteScanline)
// clang-format on

struct tiff_functions {
    HI_TIFF_FUNCTIONS(HC_FUNCTION_MEMBER)
};

// The table; null where the library is missing: then no TIFF is read or written.
const tiff_functions* tiff() {
    return hc_library_table_once_f<tiff_functions>({"libtiff.so.6"}, {HI_TIFF_FUNCTIONS(HC_FUNCTION_NAME)});
}

// libtiff's messages would go to the terminal; failures are answered by number instead.
void tiff_message_silent(const char*, const char*, va_list) {}

// libtiff's message handlers are global, so they are replaced for the life of this object and put
// back when it ends, on whichever return. It has to be made before TIFFOpen, which can already
// report errors. The member t is declared first because the other two are initialised through it.
struct TiffQuiet {
    explicit TiffQuiet(const tiff_functions& t)
        : t(t),
          error(t.TIFFSetErrorHandler(tiff_message_silent)),
          warning(t.TIFFSetWarningHandler(tiff_message_silent)) {}
    ~TiffQuiet() {
        t.TIFFSetErrorHandler(error);
        t.TIFFSetWarningHandler(warning);
    }
    TiffQuiet(const TiffQuiet&) = delete;
    TiffQuiet& operator=(const TiffQuiet&) = delete;
    const tiff_functions& t;
    TIFFErrorHandler error;
    TIFFErrorHandler warning;
};

// Stripped 8-bit RGB or RGBA rows, read as they are: the general reader below hands alpha
// premultiplied, which cannot give the stored colours back exactly.
bool tiff_plain_rows_read(const tiff_functions& t, TIFF* tif, HI_IMAGE& image) {
    uint16_t bits = 0, samples = 0, photometric = 0, planar = PLANARCONFIG_CONTIG, extra_count = 0;
    uint16_t* extra = nullptr;
    // The defaulted form supplies the standard's value where a tag is absent, so a file without
    // these tags is judged by its defaults.
    t.TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    t.TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    t.TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    t.TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &extra_count, &extra);
    // Only the layout that can be copied byte for byte passes. extra_count is tested before
    // extra[0] is looked at. Associated alpha is left to the general reader, which undoes the
    // multiplication. The scanline size must equal width times samples, as the row buffer below
    // has just that length.
    if (!t.TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric) || photometric != PHOTOMETRIC_RGB || bits != 8 ||
        planar != PLANARCONFIG_CONTIG || t.TIFFIsTiled(tif) || (samples != 3 && samples != 4) ||
        (samples == 4 && (extra_count != 1 || extra[0] == EXTRASAMPLE_ASSOCALPHA)) ||
        t.TIFFScanlineSize64(tif) != static_cast<uint64_t>(image.width) * samples)
        return false;
    std::vector<uint8_t> row(static_cast<size_t>(image.width) * samples);
    for (int32_t y = 0; y < image.height; ++y) {
        // A row that cannot be read sends tiff_read on to the general reader, which writes every
        // pixel again, so rows already copied do not matter.
        if (t.TIFFReadScanline(tif, row.data(), static_cast<uint32_t>(y), 0) != 1) return false;
        uint8_t* out = image.argb.data() + static_cast<size_t>(y) * static_cast<size_t>(image.width) * 4;
        for (int32_t x = 0; x < image.width; ++x, out += 4) {
            const uint8_t* in = row.data() + static_cast<size_t>(x) * samples;
            // With three samples there is no alpha, so the pixel is opaque.
            out[0] = samples == 4 ? in[3] : 255;
            out[1] = in[0];
            out[2] = in[1];
            out[3] = in[2];
        }
    }
    return true;
}

// Any other layout through libtiff's general reader, its premultiplied alpha undone.
bool tiff_general_read(const tiff_functions& t, TIFF* tif, HI_IMAGE& image) {
    std::vector<uint32_t> raster(static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
    // Asking for top left puts the top row first, as in the image. The last 0 tells libtiff not to
    // stop at the first read error.
    if (!t.TIFFReadRGBAImageOriented(tif, static_cast<uint32_t>(image.width), static_cast<uint32_t>(image.height),
                                     raster.data(), ORIENTATION_TOPLEFT, 0))
        return false;
    for (size_t i = 0; i < raster.size(); ++i) {
        const uint32_t p = raster[i];
        const uint32_t a = TIFFGetA(p);
        // Divides the alpha back out, rounding to nearest by adding half of it: a stored 64 at
        // alpha 128 gives (16320 + 64) / 128 = 128. Alpha 0 would divide by zero and has no colour
        // to recover, so it gives 0. A value larger than its alpha would exceed 255 and is capped.
        auto colour = [a](uint32_t c) {
            return uint8_t(a == 0 ? 0 : a == 255 ? c : std::min(255u, (c * 255 + a / 2) / a));
        };
        uint8_t* out = image.argb.data() + i * 4;
        out[0] = static_cast<uint8_t>(a);
        out[1] = colour(TIFFGetR(p));
        out[2] = colour(TIFFGetG(p));
        out[3] = colour(TIFFGetB(p));
    }
    return true;
}

int16_t tiff_read(const std::string& path, HI_IMAGE& image) {
    if (!tiff()) return HI_UNKNOWN_FORMAT_ERR;
    const tiff_functions& t = *tiff();
    TiffQuiet quiet(t);
    TIFF* tif = t.TIFFOpen(path.c_str(), "r");
    if (!tif) return HI_DAMAGED_ERR;
    // A missing size tag leaves 0 here, which sizes_fit refuses.
    uint32_t width = 0, height = 0;
    t.TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    t.TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    bool ok = sizes_fit(width, height);
    if (ok) {
        image.width = static_cast<int32_t>(width);
        image.height = static_cast<int32_t>(height);
        image.argb.resize(static_cast<size_t>(width) * height * 4);
        // The exact reader is tried first; when it declines the layout or fails, the general one
        // takes over. The buffer has its full size before either runs.
        ok = tiff_plain_rows_read(t, tif, image) || tiff_general_read(t, tif, image);
    }
    t.TIFFClose(tif);
    return ok ? 0 : HI_DAMAGED_ERR;
}

int16_t tiff_write(const std::string& path, const HI_IMAGE& image) {
    if (!tiff()) return HI_WRITE_ERR;
    const tiff_functions& t = *tiff();
    TiffQuiet quiet(t);
    TIFF* tif = t.TIFFOpen(path.c_str(), "w");
    if (!tif) return HI_WRITE_ERR;
    // Marks the fourth sample as alpha that is not multiplied into the colours, so
    // tiff_plain_rows_read can return a written picture's bytes unchanged.
    const uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
    t.TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(image.width));
    t.TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(image.height));
    t.TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 4);
    t.TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    t.TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra);
    t.TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    t.TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    t.TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    t.TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    // The default strip size is worked out from the scanline length, so the width and sample tags
    // above must be set first. All tags must be in place before the first row is written.
    t.TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, t.TIFFDefaultStripSize(tif, 0));
    std::vector<uint8_t> row(static_cast<size_t>(image.width) * 4);
    bool ok = true;
    for (int32_t y = 0; y < image.height && ok; ++y) {
        const uint8_t* in = image.argb.data() + static_cast<size_t>(y) * row.size();
        // Alpha moves from first to last: the bytes 255, 10, 20, 30 become 10, 20, 30, 255.
        for (size_t x = 0; x < row.size(); x += 4) {
            row[x] = in[x + 1];
            row[x + 1] = in[x + 2];
            row[x + 2] = in[x + 3];
            row[x + 3] = in[x];
        }
        // The loop condition tests ok, so writing stops at the first row that fails. The file is
        // closed in either case.
        ok = t.TIFFWriteScanline(tif, row.data(), static_cast<uint32_t>(y), 0) == 1;
    }
    t.TIFFClose(tif);
    return ok ? 0 : HI_WRITE_ERR;
}

// BMP through stb: read as red, green, blue, alpha bytes, written with alpha kept ------------

// stb loads at the first BMP read or written, not with the program.
#define HI_STB_FUNCTIONS(F) F(stbi_image_free) F(stbi_info) F(stbi_load) F(stbi_write_bmp)

struct stb_functions {
    HI_STB_FUNCTIONS(HC_FUNCTION_MEMBER)
};

// The table; null where the library is missing: then no BMP is read or written.
const stb_functions* stb() {
    return hc_library_table_once_f<stb_functions>({"libstb.so.0"}, {HI_STB_FUNCTIONS(HC_FUNCTION_NAME)});
}

int16_t bmp_read(const std::string& path, HI_IMAGE& image) {
    if (!stb()) return HI_UNKNOWN_FORMAT_ERR;
    const stb_functions& t = *stb();
    int width = 0, height = 0, components = 0;
    // stbi_info reads only the header, so the size is checked before stbi_load decodes and
    // allocates the whole picture.
    if (!t.stbi_info(path.c_str(), &width, &height, &components) || !sizes_fit(width, height)) return HI_DAMAGED_ERR;
    // The final 4 asks for four bytes a pixel whatever the file holds, so the loop below can rely
    // on rgba[i + 3].
    unsigned char* rgba = t.stbi_load(path.c_str(), &width, &height, &components, 4);
    if (!rgba) return HI_DAMAGED_ERR;
    image.width = width;
    image.height = height;
    image.argb.resize(size_t(width) * size_t(height) * 4);
    for (size_t i = 0; i < image.argb.size(); i += 4) {
        image.argb[i] = rgba[i + 3];
        image.argb[i + 1] = rgba[i];
        image.argb[i + 2] = rgba[i + 1];
        image.argb[i + 3] = rgba[i + 2];
    }
    // Memory from stb goes back through stb's own function, after the last byte is copied.
    t.stbi_image_free(rgba);
    return 0;
}

int16_t bmp_write(const std::string& path, const HI_IMAGE& image) {
    if (!stb()) return HI_WRITE_ERR;
    // stb expects alpha last, so the pixels are reordered in a copy and the caller's image stays
    // untouched.
    std::vector<uint8_t> rgba(image.argb.size());
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = image.argb[i + 1];
        rgba[i + 1] = image.argb[i + 2];
        rgba[i + 2] = image.argb[i + 3];
        rgba[i + 3] = image.argb[i];
    }
    return stb()->stbi_write_bmp(path.c_str(), image.width, image.height, 4, rgba.data()) ? 0 : HI_WRITE_ERR;
}

} // namespace

const std::vector<HI_IMAGE_FORMAT>& hi_image_formats() {
    // Built at the first call and kept until the program ends, so the reference stays valid. The
    // leading number of an entry is its four-letter code as ASCII bytes: 0x50, 0x4E, 0x47, 0x66
    // spell PNGf.
    static const std::vector<HI_IMAGE_FORMAT> formats = {
        {0x504E4766u /* PNGf */, HI_FORMAT_PNG, "PNG", "png", true, true},
        {0x4A504547u /* JPEG */, HI_FORMAT_JPEG, "JPEG", "jpg, jpeg,jpe", true, true},
        {0x54494646u /* TIFF */, HI_FORMAT_TIFF, "TIFF", "tif, tiff", true, true},
        {0x424D5066u /* BMPf */, HI_FORMAT_BMP, "BMP", "bmp", true, true},
    };
    return formats;
}

int16_t hi_image_read(const std::string& path, HI_IMAGE& image) {
    // Emptied here and again after a failure, so the caller sees either a complete picture or an
    // empty one and never a half-filled one.
    image = HI_IMAGE{};
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return HI_FILE_NOT_FOUND_ERR;
    unsigned char magic[8] = {};
    const size_t got = std::fread(magic, 1, sizeof magic, file);
    // jpeg_read goes on with this same file and must start at its first byte; the other readers
    // open the path themselves.
    std::rewind(file);
    int16_t result = HI_UNKNOWN_FORMAT_ERR;
    // The count read is compared before each signature, so a file shorter than the signature is
    // not matched against bytes that were not in it.
    if (got >= 8 && png_sig_cmp(magic, 0, 8) == 0) {
        result = png_read(path, image);
    } else if (got >= 3 && magic[0] == 0xFF && magic[1] == 0xD8 && magic[2] == 0xFF) {
        result = jpeg_read(file, image);
    } else if (got >= 4 && ((std::memcmp(magic, "II*\0", 4) == 0) || std::memcmp(magic, "MM\0*", 4) == 0)) {
        // The two signatures are the byte orders of TIFF: "II" has the low byte first, "MM" the
        // high byte first.
        result = tiff_read(path, image);
    } else if (got >= 2 && magic[0] == 'B' && magic[1] == 'M') {
        result = bmp_read(path, image);
    }
    std::fclose(file);
    if (result != 0) image = HI_IMAGE{};
    return result;
}

int16_t hi_image_write(const std::string& path, const HI_IMAGE& image, hi_image_format_type format) {
    if (!image_valid(image)) return HI_DAMAGED_ERR;
    // Written beside the target and renamed over it, so a failure keeps what was there.
    const std::string temporary = path + HF_PART_SUFFIX;
    HF_PART_FILE part;
    // Why the file cannot be made (permission, a full disk, a missing folder) is the answer.
    if (const int16_t error = hf_part_file_create(path, part)) return error;
    // Stays the answer when the format matches no case or the JPEG file cannot be opened.
    int16_t result = HI_WRITE_ERR;
    switch (format) {
    case HI_FORMAT_PNG: result = png_write(temporary, image); break;
    case HI_FORMAT_TIFF: result = tiff_write(temporary, image); break;
    case HI_FORMAT_BMP: result = bmp_write(temporary, image); break;
    case HI_FORMAT_JPEG:
        if (std::FILE* file = std::fopen(temporary.c_str(), "wb")) {
            result = jpeg_write(file, image);
            // Closing flushes the last buffered bytes, so a full disk may show only here. An
            // earlier error is kept.
            if (std::fclose(file) != 0 && result == 0) result = HI_WRITE_ERR;
        }
        break;
    }
    std::error_code error;
    if (result == 0) {
        // Reached only once the writer has closed the temporary file. The error code overload
        // reports a failure as a number, where the other would throw.
        std::filesystem::rename(temporary, path, error);
        if (error) result = HI_WRITE_ERR;
    }
    // Also covers a failed rename, so no temporary file is left behind. The part file is released
    // last, on success and failure alike.
    if (result != 0) std::filesystem::remove(temporary, error);
    hf_part_file_release(part);
    return result;
}

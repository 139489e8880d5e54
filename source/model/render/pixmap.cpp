/*
 * Keeps texture images as records with a pixel child and resamples, fills, finds and shares them.
 * A pixmap is created empty, then sized, and only then filled, because filling copies as many rows
 * as the sizing recorded. Pixel access goes through lock and unlock pairs around the image child,
 * and index checks use the element count the image really has. The stored path child drives the
 * file functions, and the dancer searches resolve that path to recognise a pixmap that already
 * shows a given file. Functions ending in _e answer true on failure, those ending in _f answer a
 * value or success.
 */
#include "render/pixmap.h"

#include <cmath>
#include <cstring>

#include "core/error_manager.h"
#include "core/strings_by_number.h"
#include "dance/dance.h"
#include "dance/stage_floor.h"
#include "dt_data/dt_data_variables.h"
#include "file/file_paths.h"
#include "file/folders.h"
#include "host/image/image.h"
#include "quaternion/matrix_stack.h"
#include "render/render_internal.h"

namespace {

// Image records must have this element size: sizing refuses others, and the pixel count below
// treats them as empty.
constexpr int32_t PIXMAP_COMPONENT_SIZE = sizeof(pix_pixel_component_type);

// Needs a non-null handle, so callers test first. The reference follows the handle's current
// pointer; take it again after a call that may move the record.
PIX_PIXMAP_TYPE_STRUCT& pixmap_fields(PIX_PIXMAP_HNDL pixmap) { return **pixmap.as<PIX_PIXMAP_TYPE_STRUCT>(); }

// A null pixmap and a pixmap without a path both give null, so callers need only one test.
DT_DATA_HNDL pixmap_stored_path(PIX_PIXMAP_HNDL pixmap) {
    return pixmap ? dt_data_field_hndl_get_f(pixmap, DT_DATA_KIND_FILE_PATH) : nullptr;
}

// Pixels the image holds, whatever the record claims.
int32_t pixmap_pixel_count(DT_DATA_HNDL image) {
    // With another element size the count is 0, which makes every index fail the range check
    // instead of being read as 32-bit pixels.
    return dt_data_element_size_get_f(image) == PIXMAP_COMPONENT_SIZE ? dt_data_element_count_get_f(image) : 0;
}

// The two images of a copy, locked; null (reported with the operation's name) when either is
// missing. The caller unlocks both.
struct PixmapLockedPair {
    const uint32_t* source = nullptr;
    uint32_t* destination = nullptr;
};
// Both locks are tried before either result is tested, so the caller can unlock the pair the same
// way whether or not one image was missing. If both are missing, only the source is reported.
PixmapLockedPair pixmap_pair_lock(PIX_PIXMAP_HNDL source, PIX_PIXMAP_HNDL destination, const char* operation) {
    PixmapLockedPair pair;
    pair.source = reinterpret_cast<const uint32_t*>(pix_pixmap_image_lock_f(source));
    pair.destination = reinterpret_cast<uint32_t*>(pix_pixmap_image_lock_f(destination));
    if (!pair.source)
        em_error_report_with_string("%s:source image is NULL", operation);
    else if (!pair.destination)
        em_error_report_with_string("%s:destination image is NULL", operation);
    return pair;
}

// Fits a half-failed lock as well, since unlocking skips a pixmap that has no image.
void pixmap_pair_unlock(PIX_PIXMAP_HNDL source, PIX_PIXMAP_HNDL destination) {
    pix_pixmap_image_unlock(source);
    pix_pixmap_image_unlock(destination);
}

// A new 32-bit pixmap of the sizes; null on failure.
PIX_PIXMAP_HNDL pixmap_sized_make(int32_t width, int32_t height) {
    PIX_PIXMAP_HNDL pixmap = pix_pixmap_create_f();
    // Sizing fails for sides or totals above the limits; the still empty pixmap is then disposed
    // here, as no caller holds it yet.
    if (pixmap && !pix_pixmap_set(pixmap, width, height, 32, 0)) {
        pix_pixmap_dispose(pixmap);
        return nullptr;
    }
    return pixmap;
}

bool pixmap_pixel_size_is_32(PIX_PIXMAP_HNDL pixmap, const char* operation) {
    // The null test must come first, because reading the fields dereferences the handle. A null
    // pixmap is reported with the same message as a wrong depth.
    if (pixmap && pixmap_fields(pixmap).pix_size == 32) return true;
    em_error_report_with_string("%s:pixel size must be 32", operation);
    return false;
}

// The pixmap's pixel at (row, column) is within its image.
bool pixmap_source_index_valid(PIX_PIXMAP_HNDL pixmap, int64_t index) {
    // The bound is the image's own element count, not width times height, so a record whose sizes
    // exceed its image cannot lead to a read past the end.
    return index >= 0 && index < pixmap_pixel_count(pix_pixmap_image_hndl_get_f(pixmap));
}

} // namespace

// Records ---------------------------------------------------------------------------------------

PIX_PIXMAP_HNDL pix_pixmap_create_f() {
    PIX_PIXMAP_HNDL pixmap =
        rnd_small_record_create_f(PIX_DATA_KIND_PIXMAP, PIX_PIXMAP_SIZE, 4, DT_ELEMENT_KIND_DATA_HNDL);
    if (!pixmap) return nullptr;
    // The fields get defined values before the child is appended, so the record is already
    // consistent when its element list first changes.
    pix_pixmap_initialize(pixmap);
    if (!rnd_child_append_f(pixmap, pix_pixmap_image_create_f())) {
        dt_data_dispose(pixmap);
        return nullptr;
    }
    return pixmap;
}

DT_DATA_HNDL pix_pixmap_image_create_f() {
    return rnd_small_record_create_f(PIX_DATA_KIND_IMAGE, DT_DATA_SMALL_HEADER_SIZE, PIXMAP_COMPONENT_SIZE,
                                     DT_ELEMENT_KIND_GENERIC);
}

void pix_pixmap_initialize(PIX_PIXMAP_HNDL pixmap) {
    if (!pixmap) return;
    PIX_PIXMAP_TYPE_STRUCT& p = pixmap_fields(pixmap);
    p.width = 0;
    p.height = 0;
    p.row_bytes = 0;
    p.pix_size = 32;
    p.pix_type = 0;
}

void pix_pixmap_dispose(PIX_PIXMAP_HNDL pixmap) { dt_data_dispose(pixmap); }

PIX_PIXMAP_HNDL pix_pixmap_get_f(JOT_JOINT_TEXTURE_HNDL texture) {
    if (!texture || em_error_occurred_f()) return nullptr;
    return dt_data_field_hndl_get_f(texture.as<DT_DATA_HEADER_TYPE_STRUCT>(), PIX_DATA_KIND_PIXMAP);
}

bool pix_pixmap_set(PIX_PIXMAP_HNDL pixmap, int32_t width, int32_t height, int32_t pix_size, pix_pixel_type) {
    DT_DATA_HNDL image = pix_pixmap_image_hndl_get_f(pixmap);
    // All checks come before the first change, which is what leaves the pixmap untouched on a
    // refusal. The side limits also bound the width before it is multiplied below.
    if (!image || dt_data_element_size_get_f(image) != PIXMAP_COMPONENT_SIZE || width < 0 || height < 0 ||
        pix_size < 1 || pix_size > 32 || width > HI_SIDE_MAX || height > HI_SIDE_MAX)
        return false;
    // Rows sized by the pixmap's own depth, padded to whole components.
    const int32_t row_bytes = (width * pix_size + 31) / 32 * PIXMAP_COMPONENT_SIZE;
    // Computed in 64 bits so the total can be compared with the limit before it is narrowed for
    // the resize. A width of 5 at 8 bits gives (40 + 31) / 32 = 2 components, or 8 bytes a row; at
    // 32 bits it gives 5 components, or 20 bytes.
    const int64_t components = int64_t{row_bytes} / PIXMAP_COMPONENT_SIZE * height;
    if (components > HI_PIXELS_MAX || dt_data_element_count_set_e(image, static_cast<int32_t>(components)))
        return false;
    // The sizes are stored only after the resize succeeded, so the record does not claim more
    // pixels than the image received.
    PIX_PIXMAP_TYPE_STRUCT& p = pixmap_fields(pixmap);
    p.width = width;
    p.height = height;
    p.row_bytes = row_bytes;
    p.pix_size = pix_size;
    p.pix_type = 0;
    return true;
}

DT_DATA_HNDL pix_pixmap_image_hndl_get_f(PIX_PIXMAP_HNDL pixmap) {
    return pixmap ? dt_data_field_hndl_get_f(pixmap, PIX_DATA_KIND_IMAGE) : nullptr;
}

int32_t pix_pixmap_image_size_get_f(PIX_PIXMAP_HNDL pixmap) {
    DT_DATA_HNDL image = pix_pixmap_image_hndl_get_f(pixmap);
    return dt_data_element_count_get_f(image) * dt_data_element_size_get_f(image);
}

pix_pixel_component_type* pix_pixmap_image_lock_f(PIX_PIXMAP_HNDL pixmap) {
    DT_DATA_HNDL image = pix_pixmap_image_hndl_get_f(pixmap);
    if (!image) return nullptr;
    // Lock before taking the address: the pointer must stay good until the matching unlock.
    dt_data_lock(image);
    return reinterpret_cast<pix_pixel_component_type*>(dt_data_element_index_ptr_get_f(image, 0));
}

void pix_pixmap_image_unlock(PIX_PIXMAP_HNDL pixmap) {
    if (DT_DATA_HNDL image = pix_pixmap_image_hndl_get_f(pixmap)) dt_data_unlock(image);
}

bool pix_pixmap_image_data_set_f(PIX_PIXMAP_HNDL pixmap, const char* data, int32_t stride, boolean clear_alpha) {
    DT_DATA_HNDL image = pix_pixmap_image_hndl_get_f(pixmap);
    const int32_t element_size = dt_data_element_size_get_f(image);
    if (!image || element_size == 0 || !data) return false;
    const PIX_PIXMAP_TYPE_STRUCT& p = pixmap_fields(pixmap);
    // Counted in elements, because the image is addressed by element: with 8 bytes a row and
    // 4-byte elements, row 3 starts at element 6.
    const int32_t per_row = p.row_bytes / element_size;
    // This one test covers every row copied below, so the loop needs no check of its own. Nothing
    // has been written when it fails.
    if (p.height < 0 || per_row < 0 || int64_t{per_row} * p.height > dt_data_element_count_get_f(image)) return false;
    // Source rows may be longer than the image's; the extra bytes up to the stride are skipped.
    // The caller must supply row_bytes readable bytes at each row start, since the length of data
    // is not known here.
    for (int32_t j = 0; j < p.height; ++j)
        std::memcpy(dt_data_element_index_ptr_get_f(image, per_row * j), data + int64_t{stride} * j,
                    static_cast<size_t>(per_row) * static_cast<size_t>(element_size));
    // Other depths keep their bytes exactly as copied, and clear_alpha has no effect on them.
    if (p.pix_size != 32) return true;
    // The bytes alpha, red, green, blue become the value 0xAARRGGBB, on any host.
    auto* words = reinterpret_cast<uint32_t*>(dt_data_element_index_ptr_get_f(image, 0));
    const int64_t count = int64_t{per_row} * p.height * element_size / 4;
    for (int64_t i = 0; i < count; ++i) {
        uint8_t b[4];
        // The word is taken apart before it is overwritten in place. Bytes 80 10 20 30 (hex)
        // become 0x80102030, or 0x00102030 with alpha cleared, where a little-endian host would
        // have read the raw word as 0x30201080.
        std::memcpy(b, words + i, 4);
        uint32_t value = uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | b[3];
        if (clear_alpha) value &= 0x00FFFFFFu;
        words[i] = value;
    }
    return true;
}

// Frame variables ---------------------------------------------------------------------------------

int32_t pix_pixmap_frame_start_get_f(PIX_PIXMAP_HNDL pixmap) {
    return dtv_data_variable_long_get_f(pixmap, PIX_VARIABLE_FRAME_START, 0);
}
bool pix_pixmap_frame_start_set_e(PIX_PIXMAP_HNDL pixmap, int32_t frame) {
    // True means failure. An error already pending also gives true, even if the value was stored;
    // the other setters below answer the same way.
    return !dtv_data_variable_long_set_f(pixmap, PIX_VARIABLE_FRAME_START, frame) || em_error_occurred_f();
}
int32_t pix_pixmap_frame_end_get_f(PIX_PIXMAP_HNDL pixmap) {
    return dtv_data_variable_long_get_f(pixmap, PIX_VARIABLE_FRAME_END, PIX_FRAME_END_DEFAULT);
}
bool pix_pixmap_frame_end_set_e(PIX_PIXMAP_HNDL pixmap, int32_t frame) {
    return !dtv_data_variable_long_set_f(pixmap, PIX_VARIABLE_FRAME_END, frame) || em_error_occurred_f();
}
int32_t pix_pixmap_animation_frame_start_get_f(PIX_PIXMAP_HNDL pixmap) {
    return dtv_data_variable_long_get_f(pixmap, PIX_VARIABLE_ANIMATION_FRAME_START, 0);
}
bool pix_pixmap_animation_frame_start_set_e(PIX_PIXMAP_HNDL pixmap, int32_t frame) {
    return !dtv_data_variable_long_set_f(pixmap, PIX_VARIABLE_ANIMATION_FRAME_START, frame) || em_error_occurred_f();
}
int32_t pix_pixmap_animation_frame_end_get_f(PIX_PIXMAP_HNDL pixmap) {
    return dtv_data_variable_long_get_f(pixmap, PIX_VARIABLE_ANIMATION_FRAME_END, PIX_FRAME_END_DEFAULT);
}
bool pix_pixmap_animation_frame_end_set_e(PIX_PIXMAP_HNDL pixmap, int32_t frame) {
    return !dtv_data_variable_long_set_f(pixmap, PIX_VARIABLE_ANIMATION_FRAME_END, frame) || em_error_occurred_f();
}
bool pix_pixmap_references_to_change_count_set_e(PIX_PIXMAP_HNDL pixmap, int32_t count) {
    return !dtv_data_variable_long_set_f(pixmap, PIX_VARIABLE_REFERENCES_TO_CHANGE, count) || em_error_occurred_f();
}
int32_t pix_pixmap_references_to_change_decrement_f(PIX_PIXMAP_HNDL pixmap) {
    const int32_t count = dtv_data_variable_long_get_f(pixmap, PIX_VARIABLE_REFERENCES_TO_CHANGE, 0);
    // Stopping at 0 keeps the count from going negative. A count set to 2 answers 2, then 1, then
    // 0 on every later call, so exactly two callers get a nonzero answer.
    if (count == 0) return 0;
    dtv_data_variable_long_set_f(pixmap, PIX_VARIABLE_REFERENCES_TO_CHANGE, count - 1);
    return count;
}

// Files -------------------------------------------------------------------------------------

bool pix_pixmap_texture_directory_get_f(FM_FILE_IDENTIFIER_TYPE* folder) {
    if (!folder) return false;
    // The application's own identifier serves as the base; replacing its name then points to an
    // item in the same folder.
    fmi_file_identifier_current_application_get(folder);
    char name[256] = {};
    st_string_get_f(name, PIX_STRING_TEXTURES_FOLDER);
    fmi_file_identifier_name_set_f(folder, name);
    // The alias is resolved before the folder test, so the test applies to its target. The
    // identifier has been overwritten even when the answer is false.
    if (fm_file_is_alias_get_f(folder)) fm_alias_file_resolve_f(folder);
    return dir_directory_file_identifier_f(folder);
}

bool pix_pixmap_file_path_set_f(PIX_PIXMAP_HNDL pixmap, const FM_FILE_IDENTIFIER_TYPE* file) {
    if (!pixmap || !file) return false;
    DT_DATA_HNDL path = fp_file_path_create_f();
    if (!path) return false;
    // A true result from the first call is a failure and skips the append, so the cleanup must
    // handle a path that never joined the pixmap.
    if (fp_file_path_set_e(path, file) || !rnd_child_append_f(pixmap, path)) {
        // Appended or not, the path goes: a failure leaves the pixmap as it was.
        if (dt_data_element_data_hndl_index_get_f(pixmap, path) >= 0)
            dt_data_element_data_hndl_delete(pixmap, path);
        else
            dt_data_dispose(path);
        return false;
    }
    return true;
}

bool pix_pixmap_file_name_get_f(PIX_PIXMAP_HNDL pixmap, char* name) {
    DT_DATA_HNDL path = pixmap_stored_path(pixmap);
    if (!path || !name) return false;
    fp_file_path_file_name_get(path, name, 256);
    return true;
}

bool pix_pixmap_identifier_set_from_path_f(PIX_PIXMAP_HNDL pixmap, FM_FILE_IDENTIFIER_TYPE* file) {
    if (!file) return false;
    fmi_file_identifier_name_set_f(file, "");
    DT_DATA_HNDL path = pixmap_stored_path(pixmap);
    if (!path) return false;
    // Only result 1 counts as found. The identifier is filled in for other results too, so callers
    // must go by the return value and not by the contents of file.
    const int16_t found = fp_file_path_update_e(path);
    fp_file_identifier_set_e(path, file);
    return found == 1 && !em_error_occurred_f();
}

bool pix_pixmap_file_find_f(PIX_PIXMAP_HNDL pixmap, const FM_FILE_IDENTIFIER_TYPE* document_folder,
                            FM_FILE_IDENTIFIER_TYPE* file) {
    DT_DATA_HNDL path = pixmap_stored_path(pixmap);
    if (!path || !file) return false;
    // One slot for each possible place, filled without gaps in the order they are handed to the
    // search.
    FM_FILE_IDENTIFIER_TYPE places[3];
    int32_t count = 0;
    if (document_folder) places[count++] = *document_folder;
    fmi_file_identifier_current_application_get(&places[count++]);
    // The folder is written into the next free slot but counted only if it exists. With a document
    // folder that is slot 2, the last; without one it is slot 1.
    if (pix_pixmap_texture_directory_get_f(&places[count])) ++count;
    return fp_file_path_file_find_f(path, places, count, file);
}

bool pix_pixmap_locate_f(PIX_PIXMAP_HNDL pixmap, FM_FILE_IDENTIFIER_TYPE* file) {
    DT_DATA_HNDL path = pixmap_stored_path(pixmap);
    if (!path || !file) return false;
    const int16_t found = fp_file_path_locate_file_f(path);
    // Results 0 and 3 end here with file untouched; any other result goes on to fill it.
    if (found == 0 || found == 3) return false;
    fp_file_identifier_set_e(path, file);
    return !em_error_occurred_f();
}

// Copies ------------------------------------------------------------------------------------------

int32_t greater_or_equal_power_of_two_f(int32_t n) {
    if (n <= 0) return 0;
    // Doubling from 1 gives 8 for both 5 and 8. It stops at 2^30, the largest power of two an
    // int32_t holds, so the shift cannot overflow and a larger n gets 2^30.
    int32_t p = 1;
    while (p < n && p <= (INT32_MAX >> 1)) p <<= 1;
    return p;
}

PIX_PIXMAP_HNDL pix_pixmap_duplicate_greater_or_equal_power_of_2_f(PIX_PIXMAP_HNDL pixmap) {
    static constexpr const char* NAME = "pix_pixmap_duplicate_greater_power_of_2_f";
    if (!pixmap_pixel_size_is_32(pixmap, NAME)) return nullptr;
    // A copy rather than a reference, so the sizes stay valid while new records are made.
    const PIX_PIXMAP_TYPE_STRUCT p = pixmap_fields(pixmap);
    const int32_t w = greater_or_equal_power_of_two_f(p.width), h = greater_or_equal_power_of_two_f(p.height);
    // A side of 0 stays 0 and counts as fitting. Past this point the result is a fresh pixmap that
    // receives only pixels, without the source's stored path or frame variables.
    if (w == p.width && h == p.height) return dt_data_duplicate_f(pixmap);
    PIX_PIXMAP_HNDL copy = pixmap_sized_make(w, h);
    if (!copy) return nullptr;
    const PixmapLockedPair images = pixmap_pair_lock(pixmap, copy, NAME);
    if (images.source && images.destination) {
        const int32_t per_row = p.row_bytes / PIXMAP_COMPONENT_SIZE;
        double row = 0.0;
        for (int32_t j = 0; j < h; ++j, row += double(p.height) / h) {
            double column = 0.0;
            // Each step advances by the source-to-copy ratio and the fraction is dropped on use.
            // Going from 3 to 4 columns the step is 0.75, so the positions 0, 0.75, 1.5 and 2.25
            // read columns 0, 0, 1 and 2.
            for (int32_t k = 0; k < w; ++k, column += double(p.width) / w) {
                // The row is cut to a whole number before it is multiplied; otherwise its fraction
                // would shift the column.
                const int64_t index = int64_t(row) * per_row + int64_t(column);
                // The copy has 32-bit pixels and thus no row padding, so its rows are w apart,
                // while source rows use their stored row length. Pixels missing from the source
                // image become 0.
                images.destination[int64_t{j} * w + k] =
                    pixmap_source_index_valid(pixmap, index) ? images.source[index] : 0;
            }
        }
    }
    pixmap_pair_unlock(pixmap, copy);
    // Tested after the unlock so that the copy is not disposed while its image is locked.
    if (!images.source || !images.destination) {
        pix_pixmap_dispose(copy);
        return nullptr;
    }
    return copy;
}

PIX_PIXMAP_HNDL pix_pixmap_duplicate_and_transform_f(PIX_PIXMAP_HNDL pixmap, const float matrix[4][4],
                                                     bool power_of_two) {
    static constexpr const char* NAME = "pix_pixmap_duplicate_and_transform_f";
    if (!pixmap_pixel_size_is_32(pixmap, NAME) || !matrix) return nullptr;
    const PIX_PIXMAP_TYPE_STRUCT p = pixmap_fields(pixmap);
    int32_t w = p.width, h = p.height;
    if (power_of_two) {
        w = greater_or_equal_power_of_two_f(w);
        h = greater_or_equal_power_of_two_f(h);
    }
    // The given matrix acts first, then the scale to the new sizes.
    float forward[4][4], inverse[4][4];
    // The shared matrix stack is used as a calculator. The push and pop leave the caller's matrix
    // as it was, and the pop comes before the early return below.
    mx_push();
    mx_identity();
    if (power_of_two && p.width > 0 && p.height > 0) mx_scale(float(w) / p.width, float(h) / p.height, 1.0f);
    mx_multiply(matrix);
    mx_get(forward);
    mx_pop();
    // The loop runs over the copy's pixels and asks where each came from, which needs the inverse
    // and leaves no holes. Widening 3 to 4 under an identity matrix, column 2 maps back to 1.5 and
    // reads source column 1.
    if (!mx_invert(inverse, forward)) {
        em_error_report_with_string("%s:matrix cannot be inverted", NAME);
        return nullptr;
    }
    PIX_PIXMAP_HNDL copy = pixmap_sized_make(w, h);
    if (!copy) return nullptr;
    const PixmapLockedPair images = pixmap_pair_lock(pixmap, copy, NAME);
    // Zero sides must skip the loop, as the remainders in it divide by them; the copy is still
    // returned.
    if (images.source && images.destination && p.width > 0 && p.height > 0) {
        const int32_t per_row = p.row_bytes / PIXMAP_COMPONENT_SIZE;
        mx_push();
        mx_load(inverse);
        bool reported = false;
        for (int32_t i = 0; i < h; ++i)
            for (int32_t j = 0; j < w; ++j) {
                coord3 at = {float(j), float(i), 0.0f};
                mx_xform(&at, 1, &at);
                // The remainder repeats the image in both directions. It keeps the sign of the
                // position, so with a width of 4, position 5 gives 1 and -1 gives -1, which the
                // next step raises to 3.
                int64_t column = int64_t(at.x) % p.width, row = int64_t(at.y) % p.height;
                if (column < 0) column += p.width;
                if (row < 0) row += p.height;
                const int64_t index = row * per_row + column;
                // Wrapping keeps the position within the stored sizes, so this catches an image
                // smaller than its record claims. The pixel is skipped, and the error is reported
                // once rather than for each pixel.
                if (!pixmap_source_index_valid(pixmap, index)) {
                    if (!reported) em_error_report_with_string("%s:index too large", NAME);
                    reported = true;
                    continue;
                }
                images.destination[int64_t{i} * w + j] = images.source[index];
            }
        mx_pop();
    }
    pixmap_pair_unlock(pixmap, copy);
    if (!images.source || !images.destination) {
        pix_pixmap_dispose(copy);
        return nullptr;
    }
    return copy;
}

// Dancer textures ---------------------------------------------------------------------------

hk_hook_table<DRT_MOVIE_TEXTURE_HOOKS> drt_movie_texture_hooks{
    {[](PIX_PIXMAP_HNDL, int32_t, int32_t) { return false; }}};

int32_t drt_dancer_textures_update(DT_DATA_HNDL dancer, int32_t frame, float frame_rate, bool find_files,
                                   bool locate_files, const FM_FILE_IDENTIFIER_TYPE* document_folder) {
    DT_DATA_HNDL array = jat_attributes_array_get_f(dancer);
    if (!array) return 0;
    const int32_t groups = dt_data_element_count_get_f(array);
    for (int32_t n = 0; n < groups; ++n) {
        jat_joint_attrib_group_array_hndl_type group = jat_attrib_group_get_f(array, n);
        PIX_PIXMAP_HNDL pixmap = jot_joint_texture_pixmap_get_f(group);
        if (!pixmap) continue;
        if (find_files) {
            FM_FILE_IDENTIFIER_TYPE found{};
            // The order of the test matters: locating, which may involve the user, runs only after
            // the quiet search has failed.
            if (!pix_pixmap_file_find_f(pixmap, document_folder, &found) && locate_files)
                pix_pixmap_locate_f(pixmap, &found);
        }
        // Called once per group, so a pixmap shared by several joints is passed to the hook
        // several times in one update. The stamp belongs to the texture, so each texture is marked
        // through its own group.
        if (drt_movie_texture_hooks.get().pixmap_frame_set(pixmap, frame, int32_t(frame_rate)))
            if (JOT_JOINT_TEXTURE_HNDL texture = jot_joint_texture_get_f(group)) ++(*texture)->changed_stamp;
    }
    // Counts all groups, including those skipped for having no pixmap.
    return groups;
}

PIX_PIXMAP_HNDL drt_dancer_pixmap_search_f(DT_DATA_HNDL dancer, const FM_FILE_IDENTIFIER_TYPE* file) {
    DT_DATA_HNDL array = jat_attributes_array_get_f(dancer);
    if (!array || !file) return nullptr;
    const int32_t groups = dt_data_element_count_get_f(array);
    for (int32_t n = 0; n < groups; ++n) {
        PIX_PIXMAP_HNDL pixmap = jot_joint_texture_pixmap_get_f(jat_attrib_group_get_f(array, n));
        // Cleared for each group, so nothing from the previous pixmap's path can take part in the
        // comparison.
        FM_FILE_IDENTIFIER_TYPE stored{};
        // The path is resolved again before comparing, so a pixmap whose file is not found does
        // not match, whatever path it stores.
        if (pixmap && pix_pixmap_identifier_set_from_path_f(pixmap, &stored) &&
            fm_file_identifiers_equal(&stored, file))
            return pixmap;
    }
    return nullptr;
}

PIX_PIXMAP_HNDL drt_document_pixmap_search_f(int32_t document, const FM_FILE_IDENTIFIER_TYPE* file) {
    // The first match ends the search, so a dancer's pixmap is preferred to one of the stage
    // figure. A null file gives null from every search.
    const int32_t dancers = dn_dancer_count_get_f(document);
    for (int32_t i = 0; i < dancers; ++i)
        if (PIX_PIXMAP_HNDL found = drt_dancer_pixmap_search_f(dn_dancer_hndl_indexed_get_f(document, i), file))
            return found;
    // The stage figure's floor and backdrop share images with the dancers too.
    return drt_dancer_pixmap_search_f(sf_stage_floor_figure_find_f(document), file);
}

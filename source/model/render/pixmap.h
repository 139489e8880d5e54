// Pixmaps, the images of textures: a 'PIXM' record with its pixels in a child 'PIXI' (element
// 0), the stored path of the image file it was read from and frame variables tying a movie
// image to the dance's frames. A 32-bit pixel is the value 0xAARRGGBB; rows follow each other
// row_bytes apart, every row a whole number of 4-byte pixel components. Also the dancer
// texture functions that find image files again and share pixmaps between joints.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/hook_table.h"
#include "dt_data/dt_data.h"
#include "file/file_manager.h"
#include "render/surface_attributes.h"

constexpr int32_t PIX_DATA_KIND_PIXMAP = fourcc("PIXM");
constexpr int32_t PIX_DATA_KIND_IMAGE = fourcc("PIXI");
constexpr int32_t PIX_VARIABLE_FRAME_START = fourcc("PIXS");
constexpr int32_t PIX_VARIABLE_FRAME_END = fourcc("PIXE");
constexpr int32_t PIX_VARIABLE_ANIMATION_FRAME_START = fourcc("PIX1");
constexpr int32_t PIX_VARIABLE_ANIMATION_FRAME_END = fourcc("PIX2");
constexpr int32_t PIX_VARIABLE_REFERENCES_TO_CHANGE = fourcc("PIXc");
constexpr int32_t PIX_FRAME_END_DEFAULT = 9999999;
constexpr int32_t PIX_STRING_TEXTURES_FOLDER = 17011;

using pix_pixel_type = int32_t;
using pix_pixel_component_type = int32_t;

#pragma pack(push, 2)
struct PIX_PIXMAP_TYPE_STRUCT {
    DT_DATA_SMALL_HEADER_TYPE data_header;
    int32_t width;  // pixels
    int32_t height; // pixels
    int32_t row_bytes;
    int32_t pix_size; // bits per pixel
    pix_pixel_type pix_type;
    DT_DATA_HNDL image_hndl[1]; // the elements: the image, then the stored path and caches
};
struct PIX_PIXMAP_IMAGE_TYPE {
    DT_DATA_SMALL_HEADER_TYPE data_header;
    pix_pixel_component_type pixels[1]; // the elements
};
#pragma pack(pop)
constexpr int32_t PIX_PIXMAP_SIZE = 64;
static_assert(offsetof(PIX_PIXMAP_TYPE_STRUCT, width) == 44);
static_assert(offsetof(PIX_PIXMAP_TYPE_STRUCT, pix_type) == 60);
static_assert(offsetof(PIX_PIXMAP_TYPE_STRUCT, image_hndl) == PIX_PIXMAP_SIZE);
static_assert(offsetof(PIX_PIXMAP_IMAGE_TYPE, pixels) == DT_DATA_SMALL_HEADER_SIZE);

// Records ---------------------------------------------------------------------------------------
// A new empty pixmap (0 x 0, 32 bits) holding an empty image; null on failure.
PIX_PIXMAP_HNDL pix_pixmap_create_f();
// A new empty image record (4-byte elements, none); null on failure.
DT_DATA_HNDL pix_pixmap_image_create_f();
// Width, height and row bytes 0, 32 bits per pixel, pixel type 0.
void pix_pixmap_initialize(PIX_PIXMAP_HNDL pixmap);
void pix_pixmap_dispose(PIX_PIXMAP_HNDL pixmap);
// The texture's pixmap; null for a null texture, none, or a pending error.
PIX_PIXMAP_HNDL pix_pixmap_get_f(JOT_JOINT_TEXTURE_HNDL texture);
// Sizes the image for width x height pixels of pix_size bits (1..32), rows padded to whole
// 4-byte components, and stores the sizes with pixel type 0 (the type given is not kept).
// False (pixmap unchanged) for a missing image, sizes out of range or a failed resize.
bool pix_pixmap_set(PIX_PIXMAP_HNDL pixmap, int32_t width, int32_t height, int32_t pix_size, pix_pixel_type pix_type);
// The image record, or null.
DT_DATA_HNDL pix_pixmap_image_hndl_get_f(PIX_PIXMAP_HNDL pixmap);
// Element count x element size of the image; 0 without image.
int32_t pix_pixmap_image_size_get_f(PIX_PIXMAP_HNDL pixmap);
// Locks the image and returns its first pixel (null without image); unlock after use.
pix_pixel_component_type* pix_pixmap_image_lock_f(PIX_PIXMAP_HNDL pixmap);
void pix_pixmap_image_unlock(PIX_PIXMAP_HNDL pixmap);
// Copies height rows of row_bytes from data (rows `stride` bytes apart) into the image; 32-bit
// rows arrive as bytes alpha, red, green, blue and become 0xAARRGGBB values, with alpha cleared
// when asked. False without image, with element size 0, or when the image is too small.
bool pix_pixmap_image_data_set_f(PIX_PIXMAP_HNDL pixmap, const char* data, int32_t stride, boolean clear_alpha);

// Frame variables (defaults: starts 0, ends 9999999, references 0) -----------------------------
int32_t pix_pixmap_frame_start_get_f(PIX_PIXMAP_HNDL pixmap);
bool pix_pixmap_frame_start_set_e(PIX_PIXMAP_HNDL pixmap, int32_t frame);
int32_t pix_pixmap_frame_end_get_f(PIX_PIXMAP_HNDL pixmap);
bool pix_pixmap_frame_end_set_e(PIX_PIXMAP_HNDL pixmap, int32_t frame);
int32_t pix_pixmap_animation_frame_start_get_f(PIX_PIXMAP_HNDL pixmap);
bool pix_pixmap_animation_frame_start_set_e(PIX_PIXMAP_HNDL pixmap, int32_t frame);
int32_t pix_pixmap_animation_frame_end_get_f(PIX_PIXMAP_HNDL pixmap);
bool pix_pixmap_animation_frame_end_set_e(PIX_PIXMAP_HNDL pixmap, int32_t frame);
bool pix_pixmap_references_to_change_count_set_e(PIX_PIXMAP_HNDL pixmap, int32_t count);
// 0 when 'PIXc' is 0 (nothing stored); else stores 'PIXc' - 1 and answers the old value.
int32_t pix_pixmap_references_to_change_decrement_f(PIX_PIXMAP_HNDL pixmap);

// Files -------------------------------------------------------------------------------------
// The textures folder beside the application (string 17011, an alias resolved); whether it
// is a folder.
bool pix_pixmap_texture_directory_get_f(FM_FILE_IDENTIFIER_TYPE* folder);
// Appends a stored path of the file; false (nothing left) on failure.
bool pix_pixmap_file_path_set_f(PIX_PIXMAP_HNDL pixmap, const FM_FILE_IDENTIFIER_TYPE* file);
// The stored path's file name into name (256 bytes); false without a path.
bool pix_pixmap_file_name_get_f(PIX_PIXMAP_HNDL pixmap, char* name);
// The stored path's file, found again, into file (its name emptied first); false without a
// path, when it is not found or an error is pending.
bool pix_pixmap_identifier_set_from_path_f(PIX_PIXMAP_HNDL pixmap, FM_FILE_IDENTIFIER_TYPE* file);
// Looks for the stored path's file in the document folder (may be null), beside the
// application and in the textures folder; false without a path or when not found.
bool pix_pixmap_file_find_f(PIX_PIXMAP_HNDL pixmap, const FM_FILE_IDENTIFIER_TYPE* document_folder,
                            FM_FILE_IDENTIFIER_TYPE* file);
// Searches for the stored path's file (may ask the user); false without a path or not found.
bool pix_pixmap_locate_f(PIX_PIXMAP_HNDL pixmap, FM_FILE_IDENTIFIER_TYPE* file);

// Copies ------------------------------------------------------------------------------------------
// 0 for 0 (and below), else the smallest power of two not below n.
int32_t greater_or_equal_power_of_two_f(int32_t n);
// A copy at power-of-two sides by nearest pixel (a plain duplicate when already so); null,
// reported, for other than 32 bits per pixel or a missing image.
PIX_PIXMAP_HNDL pix_pixmap_duplicate_greater_or_equal_power_of_2_f(PIX_PIXMAP_HNDL pixmap);
// A copy resampled through the 2D matrix (repeating the image), at power-of-two sides when
// asked; null, reported, for other than 32 bits per pixel or a missing image.
PIX_PIXMAP_HNDL pix_pixmap_duplicate_and_transform_f(PIX_PIXMAP_HNDL pixmap, const float matrix[4][4],
                                                     bool power_of_two);

// Dancer textures ---------------------------------------------------------------------------
// How a movie-backed pixmap follows the dance: moves its movie to the dance frame (frame_rate
// frames a minute) and answers whether this caller must take up a new image. The default
// answers false (no movies).
struct DRT_MOVIE_TEXTURE_HOOKS {
    bool (*pixmap_frame_set)(PIX_PIXMAP_HNDL pixmap, int32_t frame, int32_t frame_rate);
};
extern hk_hook_table<DRT_MOVIE_TEXTURE_HOOKS> drt_movie_texture_hooks;
// For every group of the dancer's array whose texture has a pixmap: finds its file (the
// document folder first) and, when asked and that fails, locates it; then steps a movie
// texture to the frame, raising the texture's changed stamp when its image changed. The
// number of groups (0 without array).
int32_t drt_dancer_textures_update(DT_DATA_HNDL dancer, int32_t frame, float frame_rate, bool find_files,
                                   bool locate_files, const FM_FILE_IDENTIFIER_TYPE* document_folder);
// The first texture pixmap of the dancer whose stored path resolves to the file; null when none.
PIX_PIXMAP_HNDL drt_dancer_pixmap_search_f(DT_DATA_HNDL dancer, const FM_FILE_IDENTIFIER_TYPE* file);
// The same over the dancers of the dance document in order, then its stage figure.
PIX_PIXMAP_HNDL drt_document_pixmap_search_f(int32_t document, const FM_FILE_IDENTIFIER_TYPE* file);

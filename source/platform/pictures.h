// Recorded pictures: drawing made while a picture is open goes into it, and the picture is
// later drawn scaled into any rectangle. Pictures keep what was drawn as pixels with alpha,
// so what was never drawn on stays transparent.
#pragma once

#include <cstdint>

#include "core/types.h"
#include "file/file_manager.h"
#include "platform/graphics_manager.h"

struct pic_picture;
using pic_picture_hndl = pic_picture*;

// Starts a picture with that frame and makes it the drawing target until closed; null for an
// empty frame or when out of memory.
pic_picture_hndl pic_picture_open_f(const gm_2d_rect_type* frame);
// Stops recording: the port current before the open is current again; null is ignored.
void pic_picture_close(pic_picture_hndl picture);
// An empty picture with the frame; null when it cannot be made.
pic_picture_hndl pic_picture_create_f(const gm_2d_rect_type* frame);
// Picture resource `id` (resources/pictures/<id>.png); null when missing.
pic_picture_hndl pic_picture_resource_load_f(int16_t id);
// The picture of an image file (PNG, JPEG or TIFF, told by its bytes) with the frame (0, 0,
// height, width); null with the image layer's code reported (manager 0) when it cannot be read.
pic_picture_hndl pic_picture_file_load_f(const FM_FILE_IDENTIFIER_TYPE* file);
// Draws the picture scaled into rect of the current port; null is ignored.
void pic_picture_draw(pic_picture_hndl picture, const gm_2d_rect_type* rect);
// Draws an image file into the current port: stretched into rect when scale is set, else at
// its natural size with its top-left corner at rect's. Whether it drew: false, with nothing
// reported, for a null file or rect or a file no image reader takes.
bool qtg_quicktime_graphics_file_draw_f(const FM_FILE_IDENTIFIER_TYPE* file, const gm_2d_rect_type* rect, bool scale);
// The picture's frame ((0, 0, 0, 0) for null).
gm_2d_rect_type pic_picture_frame_get_f(pic_picture_hndl picture);
// The picture as PNG bytes in a new handle the caller owns; null for null or when it cannot
// be encoded (the memory error on the stack when out of memory).
Handle pic_picture_png_get_f(pic_picture_hndl picture);
void pic_picture_dispose(pic_picture_hndl picture); // null is ignored; an open picture is closed first

// Reading an image file into a pixmap through the image import filters (kind 5).
#pragma once

#include "file/file_manager.h"
#include "render/pixmap.h"

// A new pixmap read from the file by the first image import filter that takes it, holding the
// file's stored path; null when none reads it (the first failing filter's error kept, or -2003
// when none knew the file) or the path cannot be stored.
PIX_PIXMAP_HNDL iif_image_file_read_f(const FM_FILE_IDENTIFIER_TYPE* file);
// The filter call alone: the pixmap the filters made, without a stored path; null when none.
PIX_PIXMAP_HNDL iif_image_file_read_using_filter_f(const FM_FILE_IDENTIFIER_TYPE* file);

// Device-independent pixmaps: a platform-free description of a block of pixels the renderer,
// off-screen buffers, image export and movie recording pass between each other. The record
// describes pixels it does not own.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/gfx2d/gfx2d.h"
#include "render/pixmap.h"

// Pixel layouts (formats 6 to 9 are not used).
enum : uint8_t {
    DIP_FORMAT_DIRECT_24_IN_32 = 0, // 8 bits per component, 3 components
    DIP_FORMAT_DIRECT_32 = 1,       // 8 bits per component with alpha
    DIP_FORMAT_DIRECT_16 = 2,       // 5-5-5
    DIP_FORMAT_DIRECT_565 = 3,
    DIP_FORMAT_DIRECT_565_B = 4,
    DIP_FORMAT_DIRECT_24 = 5,
    DIP_FORMAT_INDEXED_1 = 10,
    DIP_FORMAT_INDEXED_2 = 11,
    DIP_FORMAT_INDEXED_4 = 12,
    DIP_FORMAT_INDEXED_8 = 13,
};

// An in-memory record holding a pointer, never stored: naturally aligned so the pointer is too.
struct DIP_DEVICE_INDEPENDENT_PIXMAP_TYPE {
    int32_t width;      // pixels
    int32_t height;     // rows
    int32_t row_bytes;  // bytes from one row to the next
    int32_t pixel_size; // bits per pixel
    uint8_t format;     // DIP_FORMAT_*
    uint8_t first_flag; // carried for the renderer (1 on its images, 0 from platform pixel maps)
    uint8_t second_flag;
    uint8_t reserved;
    void* data; // the first row; not owned
};
static_assert(sizeof(DIP_DEVICE_INDEPENDENT_PIXMAP_TYPE) == 32);
static_assert(offsetof(DIP_DEVICE_INDEPENDENT_PIXMAP_TYPE, format) == 16);
static_assert(offsetof(DIP_DEVICE_INDEPENDENT_PIXMAP_TYPE, data) == 24);

// A cleared record with the given fields; null when out of memory (error reported).
DIP_DEVICE_INDEPENDENT_PIXMAP_TYPE* dip_device_independent_pixmap_create_f(int32_t width, int32_t height,
                                                                           int32_t row_bytes, int32_t pixel_size,
                                                                           uint8_t format, uint8_t first_flag,
                                                                           uint8_t second_flag, void* data);
// Frees the record only (the pixels stay with their owner); null is ignored.
void dip_device_independent_pixmap_dispose(DIP_DEVICE_INDEPENDENT_PIXMAP_TYPE* record);
// Bytes of pixel data: height x row bytes (0 for null or negative values).
int32_t dip_device_independent_pixmap_size_get_f(const DIP_DEVICE_INDEPENDENT_PIXMAP_TYPE* record);
// Describes a pixel map's pixels without copying them; null (error -50) for a layout without
// a format number (e.g. 16-bit indexed), null for a null map.
DIP_DEVICE_INDEPENDENT_PIXMAP_TYPE* dip_mac_pixmap_hndl_to_dip_f(const hg_pixmap* pixel_map);
// A new pixel map over the record's data, resolution taken from the current port's map;
// null for a null record or when out of memory. Free it with dip_mac_pixmap_dispose.
hg_pixmap* dip_dip_to_mac_pixmap_hndl_f(const DIP_DEVICE_INDEPENDENT_PIXMAP_TYPE* record);
// Frees a pixel map made by dip_dip_to_mac_pixmap_hndl_f (not its pixels); null is ignored.
void dip_mac_pixmap_dispose(hg_pixmap* pixel_map);

// The program pixmap's image locked and described as a device-independent pixmap (its width,
// height, row bytes, pixel size as depth, pixel type as format, both flags 1); null for a null
// pixmap, one without image or out of memory (the image then unlocked again). The caller
// disposes the record and unlocks the image (pix_pixmap_image_unlock).
DIP_DEVICE_INDEPENDENT_PIXMAP_TYPE* pix_pixmap_lock_and_convert_to_dip_f(PIX_PIXMAP_HNDL pixmap);
// A new 32-bit program pixmap of a 32-bit direct pixel map's pixels (bounds' width x height,
// rows its row bytes apart less the two flag bits), each 0xAARRGGBB with alpha cleared; null
// for a null map or one without pixels, error -50 for another depth, null when the pixmap
// cannot be made (nothing left behind).
PIX_PIXMAP_HNDL pix_pixmap_from_mac_pixmap_f(const hg_pixmap* pixel_map);

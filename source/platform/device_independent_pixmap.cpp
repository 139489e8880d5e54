// Conversions between device-independent pixmaps and the drawing layer's pixel maps.
#include "platform/device_independent_pixmap.h"

#include <new>

#include "core/error_manager.h"
#include "core/memory_manager.h"

namespace {

// Translates pixel descriptions between this layer's record, the drawing layer's hg_pixmap and the
// program's own pixmaps. pix_pixmap_from_mac_pixmap_f copies pixels; the other conversions wrap
// the same memory in a new description, so the pixels must outlive that description. LAYOUTS maps
// a format number to pixel map fields, and format_of goes the other way. A record made from a
// program pixmap also depends on the image lock, which stays held after a successful return.
constexpr int16_t PARAM_ERR = -50;
// Marker bit kept in the pixel map's row_bytes beside the real distance; it has to be masked off
// before any arithmetic on rows.
constexpr int16_t ROW_BYTES_FLAG = int16_t(0x8000);

struct layout {
    uint8_t format;
    int16_t pixel_type, component_size, component_count;
    int32_t pixel_format;
};

// Formats 3 and 4 share the same values here, and format_of answers 2 for any direct map with
// 5-bit components, so a 565 record turned into a pixel map and back does not keep its format
// number.
constexpr layout LAYOUTS[] = {
    {DIP_FORMAT_DIRECT_24_IN_32, HG_PIXEL_TYPE_DIRECT, 8, 3, fourcc("BGRA")},
    {DIP_FORMAT_DIRECT_32, HG_PIXEL_TYPE_DIRECT, 8, 4, fourcc("BGRA")},
    {DIP_FORMAT_DIRECT_16, HG_PIXEL_TYPE_DIRECT, 5, 3, 16},
    {DIP_FORMAT_DIRECT_565, HG_PIXEL_TYPE_DIRECT, 5, 3, fourcc("L565")},
    {DIP_FORMAT_DIRECT_565_B, HG_PIXEL_TYPE_DIRECT, 5, 3, fourcc("L565")},
    {DIP_FORMAT_DIRECT_24, HG_PIXEL_TYPE_DIRECT, 8, 3, fourcc("24BG")},
    {DIP_FORMAT_INDEXED_1, HG_PIXEL_TYPE_INDEXED, 1, 1, 0},
    {DIP_FORMAT_INDEXED_2, HG_PIXEL_TYPE_INDEXED, 2, 1, 0},
    {DIP_FORMAT_INDEXED_4, HG_PIXEL_TYPE_INDEXED, 4, 1, 0},
    {DIP_FORMAT_INDEXED_8, HG_PIXEL_TYPE_INDEXED, 8, 1, 0},
};

// The format number of a pixel map's layout; -1 when it has none.
int16_t format_of(const hg_pixmap& map) {
    // Direct maps are told apart by component size first. A 32-bit map gets the format with alpha
    // whatever its component count, so format 0 is never returned.
    if (map.pixel_type == HG_PIXEL_TYPE_DIRECT) {
        if (map.component_size == 8 && map.pixel_size == 24) return DIP_FORMAT_DIRECT_24;
        if (map.component_size == 8 && map.pixel_size == 32) return DIP_FORMAT_DIRECT_32;
        if (map.component_size == 5) return DIP_FORMAT_DIRECT_16;
        return -1;
    }
    switch (map.pixel_size) {
    case 8: return DIP_FORMAT_INDEXED_8;
    case 4: return DIP_FORMAT_INDEXED_4;
    case 2: return DIP_FORMAT_INDEXED_2;
    case 1: return DIP_FORMAT_INDEXED_1;
    default: return -1;
    }
}

} // namespace

DIP_DEVICE_INDEPENDENT_PIXMAP_TYPE* dip_device_independent_pixmap_create_f(int32_t width, int32_t height,
                                                                           int32_t row_bytes, int32_t pixel_size,
                                                                           uint8_t format, uint8_t first_flag,
                                                                           uint8_t second_flag, void* data) {
    auto* record = reinterpret_cast<DIP_DEVICE_INDEPENDENT_PIXMAP_TYPE*>(
        mm_pointer_create_clear_f(sizeof(DIP_DEVICE_INDEPENDENT_PIXMAP_TYPE)));
    if (!record) return nullptr;
    record->width = width;
    record->height = height;
    record->row_bytes = row_bytes;
    record->pixel_size = pixel_size;
    record->format = format;
    record->first_flag = first_flag;
    record->second_flag = second_flag;
    record->data = data;
    return record;
}

void dip_device_independent_pixmap_dispose(DIP_DEVICE_INDEPENDENT_PIXMAP_TYPE* record) {
    // The record came from the memory manager, so it goes back there and not to delete.
    if (record) mm_pointer_dispose(reinterpret_cast<char*>(record));
}

int32_t dip_device_independent_pixmap_size_get_f(const DIP_DEVICE_INDEPENDENT_PIXMAP_TYPE* record) {
    if (!record || record->height <= 0 || record->row_bytes <= 0) return 0;
    return record->height * record->row_bytes;
}

DIP_DEVICE_INDEPENDENT_PIXMAP_TYPE* dip_mac_pixmap_hndl_to_dip_f(const hg_pixmap* pixel_map) {
    if (!pixel_map) return nullptr;
    const int16_t format = format_of(*pixel_map);
    if (format < 0) {
        em_error_report(PARAM_ERR, EM_MANAGER_PLATFORM);
        return nullptr;
    }
    // Masking with 0x7FFF drops the marker bit: a stored 0x8A00 gives 0x0A00, which is 2560 bytes
    // per row. The bounds need not start at zero, since only their differences are used.
    return dip_device_independent_pixmap_create_f(
        pixel_map->bounds.right - pixel_map->bounds.left, pixel_map->bounds.bottom - pixel_map->bounds.top,
        pixel_map->row_bytes & 0x7FFF, pixel_map->pixel_size, uint8_t(format), 0, 0, pixel_map->base_address);
}

hg_pixmap* dip_dip_to_mac_pixmap_hndl_f(const DIP_DEVICE_INDEPENDENT_PIXMAP_TYPE* record) {
    if (!record) return nullptr;
    auto* map = new (std::nothrow) hg_pixmap{};
    if (!map) return nullptr;
    // The port's whole map is copied first and then overwritten field by field, so fields not set
    // below keep the port's values. Without a port the resolution is 72 in the upper 16 bits (72
    // << 16 = 4718592).
    if (const hg_port* port = hg_current_port_get())
        *map = hg_port_pixmap_get(port);
    else
        map->h_resolution = map->v_resolution = 72 << 16;
    map->base_address = static_cast<uint8_t*>(record->data);
    // A row of 2560 bytes is stored as 0x8A00. The distance must stay below 0x8000 or it would run
    // into the marker bit.
    map->row_bytes = int16_t(record->row_bytes | ROW_BYTES_FLAG);
    map->bounds = {0, 0, int16_t(record->height), int16_t(record->width)};
    map->pixel_size = int16_t(record->pixel_size);
    // A format without a table row leaves the pixel type and component fields as they were set
    // above.
    for (const layout& l : LAYOUTS) {
        if (l.format != record->format) continue;
        map->pixel_type = l.pixel_type;
        map->component_size = l.component_size;
        map->component_count = l.component_count;
        map->pixel_format = l.pixel_format;
    }
    return map;
}

void dip_mac_pixmap_dispose(hg_pixmap* pixel_map) { delete pixel_map; }

DIP_DEVICE_INDEPENDENT_PIXMAP_TYPE* pix_pixmap_lock_and_convert_to_dip_f(PIX_PIXMAP_HNDL pixmap) {
    if (!pixmap) return nullptr;
    pix_pixel_component_type* pixels = pix_pixmap_image_lock_f(pixmap);
    if (!pixels) return nullptr;
    const PIX_PIXMAP_TYPE_STRUCT& p = **pixmap.as<PIX_PIXMAP_TYPE_STRUCT>();
    DIP_DEVICE_INDEPENDENT_PIXMAP_TYPE* record = dip_device_independent_pixmap_create_f(
        p.width, p.height, p.row_bytes, p.pix_size, uint8_t(p.pix_type), 1, 1, pixels);
    // The lock is given up only on failure; on success the record points into the locked image.
    if (!record) pix_pixmap_image_unlock(pixmap);
    return record;
}

PIX_PIXMAP_HNDL pix_pixmap_from_mac_pixmap_f(const hg_pixmap* pixel_map) {
    if (!pixel_map || !pixel_map->base_address) return {};
    if (pixel_map->pixel_type != HG_PIXEL_TYPE_DIRECT || pixel_map->pixel_size != 32) {
        em_error_report(PARAM_ERR, EM_MANAGER_PLATFORM);
        return {};
    }
    const int32_t width = pixel_map->bounds.right - pixel_map->bounds.left;
    const int32_t height = pixel_map->bounds.bottom - pixel_map->bounds.top;
    const int32_t row_bytes = pixel_map->row_bytes & 0x3FFF;
    // The copy loop reads width 32-bit words from each row, so a row must hold at least width * 4
    // bytes: 100 pixels need 400.
    if (width <= 0 || height <= 0 || row_bytes < width * 4) return {};
    PIX_PIXMAP_HNDL pixmap = pix_pixmap_create_f();
    if (!pixmap) return {};
    if (!pix_pixmap_set(pixmap, width, height, 32, 0) || em_error_occurred_f()) {
        pix_pixmap_dispose(pixmap);
        return {};
    }
    pix_pixel_component_type* out = pix_pixmap_image_lock_f(pixmap);
    if (!out) {
        pix_pixmap_dispose(pixmap);
        return {};
    }
    // The destination stride counted in pixels, which may differ from the width and from the
    // source stride.
    const int32_t out_row = (*pixmap.as<PIX_PIXMAP_TYPE_STRUCT>())->row_bytes / 4;
    for (int32_t y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(pixel_map->base_address + size_t(y) * size_t(row_bytes));
        // Clears the top byte of each pixel: 0xFF336699 becomes 0x00336699.
        for (int32_t x = 0; x < width; ++x)
            out[size_t(y) * size_t(out_row) + size_t(x)] = int32_t(row[x] & 0x00FFFFFFu);
    }
    pix_pixmap_image_unlock(pixmap);
    return pixmap;
}

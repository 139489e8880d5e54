/*
 * Converts pixel buffers between the platform's pixel maps, device independent pixmaps and the
 * program's own pixmaps, and checks the layout fields after the steps. The round trips compare the
 * description they started from with the one they end on. Conversions to and from hg_pixmap pass
 * the data pointer along rather than copying pixels, so disposing a description leaves the pixels
 * to their owner, whereas pix_pixmap_from_mac_pixmap_f builds a separate pixmap. Descriptions are
 * disposed before the buffer they describe.
 */
#include "platform/device_independent_pixmap.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/error_manager.h"
#include "platform/off_screen.h"
#include "platform/graphics_fixture.h"
#include "render/pixmap.h"

namespace {

using DeviceIndependentPixmap = GraphicsTest;

// The data pointers have to be equal, not just the pixels, so a conversion that copied would fail.
// The two flags are left out because a round trip does not keep them.
void expect_same(const DIP_DEVICE_INDEPENDENT_PIXMAP_TYPE& a, const DIP_DEVICE_INDEPENDENT_PIXMAP_TYPE& b) {
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    EXPECT_EQ(a.row_bytes, b.row_bytes);
    EXPECT_EQ(a.pixel_size, b.pixel_size);
    EXPECT_EQ(a.format, b.format);
    EXPECT_EQ(a.data, b.data);
}

// A 32-bit buffer becomes format 1 and back a 4-component 'BGRA' map with the same row bytes.
TEST_F(DeviceIndependentPixmap, ThirtyTwoBitRoundTrip) {
    // 30 wide and 10 high at 4 bytes a pixel gives 120 bytes a row and 1200 in all.
    const gm_2d_rect_type r{0, 0, 10, 30};
    os_off_screen_hndl buffer = os_off_screen_allocate(&r);
    ASSERT_TRUE(buffer);
    DIP_DEVICE_INDEPENDENT_PIXMAP_TYPE* dip = os_off_screen_to_dip_f(buffer);
    ASSERT_NE(dip, nullptr);
    EXPECT_EQ(dip->format, DIP_FORMAT_DIRECT_32);
    EXPECT_EQ(dip->width, 30);
    EXPECT_EQ(dip->height, 10);
    EXPECT_EQ(dip->row_bytes, 120);
    EXPECT_EQ(dip->first_flag, 0);
    EXPECT_EQ(dip_device_independent_pixmap_size_get_f(dip), 1200);
    hg_pixmap* map = dip_dip_to_mac_pixmap_hndl_f(dip);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->component_count, 4);
    EXPECT_EQ(map->component_size, 8);
    EXPECT_EQ(map->pixel_format, fourcc("BGRA"));
    // The top bit of row_bytes is a flag and not part of the length, so it is masked off before
    // comparing with 120.
    EXPECT_EQ(map->row_bytes & 0x7FFF, 120);
    EXPECT_NE(map->row_bytes & 0x8000, 0);
    EXPECT_EQ(map->h_resolution, 72 << 16);
    DIP_DEVICE_INDEPENDENT_PIXMAP_TYPE* again = dip_mac_pixmap_hndl_to_dip_f(map);
    ASSERT_NE(again, nullptr);
    expect_same(*dip, *again);
    dip_device_independent_pixmap_dispose(again);
    dip_mac_pixmap_dispose(map);
    dip_device_independent_pixmap_dispose(dip);
    // The pixels still belong to the buffer.
    EXPECT_EQ((*buffer)->pixel_map->base_address[0], 0xFF);
    os_off_screen_deallocate(buffer);
}

TEST_F(DeviceIndependentPixmap, SixteenBitRoundTripAndFormats) {
    // Five rows of eight 2-byte pixels, 16 bytes a row. The last element, pixels[39], is read
    // after the disposals to show that the vector's memory was left alone.
    std::vector<uint16_t> pixels(8 * 5, 0xDEDE);
    DIP_DEVICE_INDEPENDENT_PIXMAP_TYPE* dip =
        dip_device_independent_pixmap_create_f(8, 5, 16, 16, DIP_FORMAT_DIRECT_16, 1, 1, pixels.data());
    ASSERT_NE(dip, nullptr);
    hg_pixmap* map = dip_dip_to_mac_pixmap_hndl_f(dip);
    EXPECT_EQ(map->pixel_format, 16);
    EXPECT_EQ(map->component_size, 5);
    EXPECT_EQ(map->component_count, 3);
    EXPECT_EQ(map->bounds.right, 8);
    EXPECT_EQ(map->bounds.bottom, 5);
    DIP_DEVICE_INDEPENDENT_PIXMAP_TYPE* again = dip_mac_pixmap_hndl_to_dip_f(map);
    ASSERT_NE(again, nullptr);
    expect_same(*dip, *again);
    EXPECT_EQ(again->first_flag, 0); // pixmaps from pixel maps carry no renderer flags
    dip_device_independent_pixmap_dispose(again);
    dip_mac_pixmap_dispose(map);
    dip_device_independent_pixmap_dispose(dip);
    EXPECT_EQ(pixels[39], 0xDEDE);

    struct {
        int16_t pixel_type, pixel_size, component_size;
        int16_t format; // -1: refused
    } layouts[] = {
        {HG_PIXEL_TYPE_DIRECT, 24, 8, DIP_FORMAT_DIRECT_24},
        {HG_PIXEL_TYPE_INDEXED, 8, 8, DIP_FORMAT_INDEXED_8},
        {HG_PIXEL_TYPE_INDEXED, 4, 4, DIP_FORMAT_INDEXED_4},
        {HG_PIXEL_TYPE_INDEXED, 2, 2, DIP_FORMAT_INDEXED_2},
        {HG_PIXEL_TYPE_INDEXED, 1, 1, DIP_FORMAT_INDEXED_1},
        {HG_PIXEL_TYPE_INDEXED, 16, 16, -1},
        {HG_PIXEL_TYPE_DIRECT, 32, 10, -1},
    };
    for (const auto& l : layouts) {
        // Each pass starts with no error registered, so the check for a refused layout sees an
        // error of its own pass.
        em_error_reset();
        hg_pixmap m{};
        m.pixel_type = l.pixel_type;
        m.pixel_size = l.pixel_size;
        m.component_size = l.component_size;
        m.bounds = {0, 0, 2, 2};
        DIP_DEVICE_INDEPENDENT_PIXMAP_TYPE* d = dip_mac_pixmap_hndl_to_dip_f(&m);
        if (l.format < 0) {
            EXPECT_EQ(d, nullptr) << l.pixel_size;
            EXPECT_TRUE(em_error_occurred_f());
        } else {
            ASSERT_NE(d, nullptr) << l.pixel_size;
            EXPECT_EQ(d->format, l.format) << l.pixel_size;
        }
        // In the refused cases d is null, which the dispose call accepts.
        dip_device_independent_pixmap_dispose(d);
    }
}

TEST_F(DeviceIndependentPixmap, EmptyAndNull) {
    DIP_DEVICE_INDEPENDENT_PIXMAP_TYPE* dip =
        dip_device_independent_pixmap_create_f(0, 10, 0, 32, DIP_FORMAT_DIRECT_32, 0, 0, nullptr);
    hg_pixmap* map = dip_dip_to_mac_pixmap_hndl_f(dip);
    EXPECT_EQ(map->bounds.right - map->bounds.left, 0);
    EXPECT_EQ(dip_device_independent_pixmap_size_get_f(dip), 0);
    dip_mac_pixmap_dispose(map);
    dip_device_independent_pixmap_dispose(dip);
    EXPECT_EQ(dip_dip_to_mac_pixmap_hndl_f(nullptr), nullptr);
    EXPECT_EQ(dip_mac_pixmap_hndl_to_dip_f(nullptr), nullptr);
    EXPECT_EQ(dip_device_independent_pixmap_size_get_f(nullptr), 0);
    dip_device_independent_pixmap_dispose(nullptr);
}

// A 32-bit pixel map (bounds not at the origin, rows padded, flag bits in its row bytes)
// becomes a program pixmap of its size with alpha cleared, padding left out; the pixmap's
// image is described in place with both flags set.
TEST_F(DeviceIndependentPixmap, ProgramPixmapsFromAndToPlatformPixelMaps) {
    constexpr int32_t kRow = 5; // 4 pixels and one of padding
    std::vector<uint32_t> pixels(kRow * 3, 0xDEDEDEDEu);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 4; ++x) pixels[size_t(y * kRow + x)] = 0x80000000u | uint32_t(y << 8 | x);
    hg_pixmap map{};
    map.base_address = reinterpret_cast<uint8_t*>(pixels.data());
    // 5 pixels of 4 bytes make 20, and the two bits of 0xC000 on top are flags, so the stored
    // value is 0xC014. Taking it unmasked would give a wrong step between rows.
    map.row_bytes = int16_t(0xC000 | kRow * 4);
    // The size comes from differences, 13 - 10 rows by 24 - 20 columns; the base address already
    // points at the pixel for row 10, column 20.
    map.bounds = {10, 20, 13, 24};
    map.pixel_type = HG_PIXEL_TYPE_DIRECT;
    map.pixel_size = 32;
    PIX_PIXMAP_HNDL pixmap = pix_pixmap_from_mac_pixmap_f(&map);
    ASSERT_TRUE(pixmap);
    const PIX_PIXMAP_TYPE_STRUCT p = **pixmap.as<PIX_PIXMAP_TYPE_STRUCT>();
    EXPECT_EQ(p.width, 4);
    EXPECT_EQ(p.height, 3);
    EXPECT_EQ(p.pix_size, 32);
    DIP_DEVICE_INDEPENDENT_PIXMAP_TYPE* dip = pix_pixmap_lock_and_convert_to_dip_f(pixmap);
    ASSERT_NE(dip, nullptr);
    EXPECT_EQ(dip->width, 4);
    EXPECT_EQ(dip->height, 3);
    EXPECT_EQ(dip->row_bytes, p.row_bytes);
    EXPECT_EQ(dip->pixel_size, 32);
    EXPECT_EQ(dip->format, p.pix_type);
    EXPECT_EQ(dip->first_flag, 1);
    EXPECT_EQ(dip->second_flag, 1);
    const auto* out = static_cast<const int32_t*>(dip->data);
    // The source pixel at x 3, y 2 is 0x80000203 and has to come out as 0x203. Rows are stepped by
    // the pixmap's own row bytes, as the source's padding is gone.
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(out[y * p.row_bytes / 4 + x], y << 8 | x) << x << ", " << y;
    dip_device_independent_pixmap_dispose(dip);
    // The description points into the locked image, so the lock is held until the last pixel is
    // read and let go before the pixmap is disposed.
    pix_pixmap_image_unlock(pixmap);
    pix_pixmap_dispose(pixmap);

    // The same map marked as 16 bits a pixel is refused with error -50, whereas the null input
    // further down gives an empty result and no error.
    map.pixel_size = 16;
    EXPECT_FALSE(pix_pixmap_from_mac_pixmap_f(&map));
    int32_t code = 0;
    int16_t manager = 0, level = 0;
    ASSERT_TRUE(em_error_first_get(&code, &manager, &level));
    EXPECT_EQ(code, -50);
    em_error_reset();
    EXPECT_FALSE(pix_pixmap_from_mac_pixmap_f(nullptr));
    EXPECT_EQ(pix_pixmap_lock_and_convert_to_dip_f(PIX_PIXMAP_HNDL()), nullptr);
    EXPECT_FALSE(em_error_occurred_f());
}

} // namespace

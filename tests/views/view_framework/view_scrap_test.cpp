/*
 * Turns a view item into a picture, draws that picture elsewhere in the window and puts the item
 * on the clipboard, checking each result by its pixels or bytes. The caller owns both the picture
 * and the handle read back from the clipboard and disposes of them.
 */
#include "view_framework/view_scrap.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/memory_manager.h"
#include "platform/clipboard.h"
#include "views_fixture.h"

namespace {

class ViewScrap : public ViewsTest {};

TEST_F(ViewScrap, AnItemsPictureHoldsWhatItDrawsAndGoesToTheClipboard) {
    const int32_t w = window();
    probe_item* item = probe_item::make(obj(w), 1, {10, 10, 50, 90});
    item->colour = {0xDDDD, 0x2222, 0x2222, 0};
    EXPECT_EQ(vs_view_item_to_picture_e(nullptr), nullptr);
    pic_picture_hndl picture = vs_view_item_to_picture_e(item);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(pic_picture_frame_get_f(picture), (gm_2d_rect_type{10, 11, 50, 90})) << "the left edge one pixel in";
    EXPECT_TRUE(hs_window_invalid_f(host(w))) << "the item is redrawn on screen later";

    // Drawn elsewhere in the window, the picture shows the item's colour.
    validate(w);
    wm_current_window_push_set(int16_t(obj(w)->window_id_get_f()));
    // The target is 40 high and 79 wide, the same size as the picture's frame, so it is drawn
    // unscaled.
    const gm_2d_rect_type elsewhere{100, 100, 140, 179}, whole{0, 0, 300, 400};
    gm_clip_push_set(&whole);
    pic_picture_draw(picture, &elsewhere);
    gm_clip_pop();
    wm_current_window_pop();
    const hs_surface* s = hs_window_content_surface_get_f(host(w));
    // The stride is in bytes, so it is divided by 4 to step through 32-bit pixels; row 120, column
    // 120 lies inside the target.
    const uint32_t pixel = reinterpret_cast<const uint32_t*>(s->pixels)[size_t(120) * size_t(s->stride / 4) + 120];
    EXPECT_EQ(pixel & 0xFFFFFFu, 0xDD2222u);
    pic_picture_dispose(picture);

    sr_scrap_zero();
    EXPECT_FALSE(vs_view_item_to_scrap_e(item));
    ASSERT_TRUE(sr_scrap_available_f(SR_KIND_PICTURE));
    Handle png = sr_scrap_get_f(SR_KIND_PICTURE);
    ASSERT_TRUE(png);
    // A PNG file starts with one non-text byte, with the letters right behind it.
    EXPECT_EQ(std::memcmp(*png + 1, "PNG", 3), 0);
    mm_handle_dispose(png);
    sr_scrap_zero();
}

} // namespace

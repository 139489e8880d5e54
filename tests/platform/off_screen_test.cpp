#include "platform/off_screen.h"

#include "core/memory_manager.h"
#include "platform/graphics_fixture.h"

namespace {

class OffScreen : public GraphicsTest {
protected:
    void TearDown() override {
        os_off_screen_drawing_clear(os_current_off_screen_data_hndl);
        GraphicsTest::TearDown();
    }
};

// A small scene with shapes, a pattern, an XOR and text.
void scene() {
    const gm_2d_rect_type a{4, 4, 30, 40}, b{10, 20, 44, 60};
    gm_pattern_and_line_style_set(3);
    gm_2d_rect_fill(&a);
    gm_pattern_and_line_style_set(1);
    gm_line_size_set(2, 2);
    gm_2d_oval_frame(40, 24, 16, 12);
    gm_mode_set(GM_MODE_XOR);
    gm_2d_rect_fill(&b);
    gm_mode_set(GM_MODE_COPY);
    gm_line_size_set(1, 1);
    gm_2d_move_to(6, 40);
    gm_2d_str_draw("Off");
}

// Drawing into a buffer and copying it to the window gives the window what drawing
// directly would have given it.
TEST_F(OffScreen, BufferedDrawingEqualsDirectDrawing) {
    canvas direct(64, 48, 0, 0);
    hg_current_port_set(direct.port());
    scene();
    hg_current_port_set(cv->port());

    const gm_2d_rect_type whole{0, 0, 48, 64};
    os_off_screen_hndl buffer = os_off_screen_allocate(nullptr);
    ASSERT_TRUE(buffer);
    EXPECT_TRUE(gm_2d_rect_equal_f(&(*buffer)->bounds, &whole));
    os_off_screen_drawing_set(buffer);
    EXPECT_EQ(os_off_screen_drawing_flag, 1);
    EXPECT_NE(hg_current_port_get(), cv->port());
    scene();
    EXPECT_EQ(cv->count(WHITE_PIXEL), 64 * 48); // nothing reached the window yet
    os_off_screen_drawing_turn_off();
    EXPECT_EQ(hg_current_port_get(), cv->port());
    os_off_screen_copy(buffer, &whole);
    EXPECT_EQ(differing(cv->pixels(), direct.pixels()), 0);
    os_off_screen_drawing_clear(buffer);
    os_off_screen_deallocate(buffer);
}

// A buffer over part of the window uses the window's coordinates.
TEST_F(OffScreen, PartialBufferKeepsWindowCoordinates) {
    const gm_2d_rect_type part{10, 20, 30, 50};
    os_off_screen_hndl buffer = os_off_screen_allocate(&part);
    ASSERT_TRUE(buffer);
    os_off_screen_drawing_set(buffer);
    const gm_2d_rect_type dot{12, 22, 14, 24};
    gm_2d_rect_fill(&dot);
    os_off_screen_drawing_turn_off();
    os_off_screen_copy(buffer, &part);
    EXPECT_EQ(cv->at(22, 12), BLACK_PIXEL);
    EXPECT_EQ(cv->at(24, 12), WHITE_PIXEL);
    EXPECT_EQ(cv->count(BLACK_PIXEL), 4);

    // The reverse copy seeds the buffer from the window.
    const gm_2d_rect_type seed{0, 0, 48, 64};
    gm_2d_rect_fill(&seed);
    os_off_screen_drawing_set(buffer);
    os_off_screen_drawing_turn_off();
    os_screen_copy_to_current_offscreen();
    std::fill(cv->pixels().begin(), cv->pixels().end(), WHITE_PIXEL);
    os_off_screen_copy(buffer, &part);
    EXPECT_EQ(cv->count(BLACK_PIXEL), 30 * 20);
    os_off_screen_drawing_clear(buffer);
    os_off_screen_deallocate(buffer);
}

TEST_F(OffScreen, TurningOffAndOnAndClearing) {
    hg_port_global_origin_set(cv->port(), 100, 50);
    os_off_screen_hndl buffer = os_off_screen_allocate(nullptr);
    ASSERT_TRUE(buffer);
    os_off_screen_drawing_set(buffer);
    hg_port* world = hg_current_port_get();
    EXPECT_EQ(gm_mouse_adjust_x, -100);
    EXPECT_EQ(gm_mouse_adjust_y, -50);
    EXPECT_EQ(os_off_screen_parent_window_get_f(world), cv->port());
    EXPECT_EQ(os_off_screen_port_get_f(cv->port()), world);
    os_off_screen_drawing_turn_off();
    os_off_screen_drawing_turn_off(); // twice: harmless
    EXPECT_EQ(hg_current_port_get(), cv->port());
    EXPECT_EQ(gm_mouse_adjust_x, 0);
    // Turned off, drawing in the buffer's window reaches the window (a playing window's label).
    EXPECT_EQ(os_off_screen_port_get_f(cv->port()), nullptr);
    os_off_screen_drawing_turn_on(); // resumes the same buffer
    EXPECT_EQ(hg_current_port_get(), world);
    EXPECT_EQ(os_correct_current_off_screen_get_f(), buffer);
    os_off_screen_drawing_clear(buffer);
    EXPECT_EQ(hg_current_port_get(), cv->port());
    os_off_screen_drawing_turn_on(); // nothing current: nothing happens
    EXPECT_EQ(hg_current_port_get(), cv->port());
    EXPECT_FALSE(os_correct_current_off_screen_get_f());

    // Another buffer's world is not the current buffer's: no parent.
    os_off_screen_hndl other = os_off_screen_allocate(nullptr);
    os_off_screen_drawing_set(buffer);
    EXPECT_EQ(os_off_screen_parent_window_get_f(os_off_screen_world_port_get_f(other)), nullptr);
    EXPECT_EQ(os_off_screen_parent_window_get_f(nullptr), nullptr);
    os_off_screen_drawing_clear(buffer);
    os_off_screen_deallocate(other);
    os_off_screen_deallocate(buffer);
}

// A playing view turns its buffer off while other windows are told of the frame; one of them
// drawn through a buffer of its own leaves the playing buffer to be turned on again, and a buffer
// made current over one that was drawn into hands drawing back to it when cleared.
TEST_F(OffScreen, ABufferUsedWhileAnotherIsTurnedOffHandsItBack) {
    os_off_screen_hndl playing = os_off_screen_allocate(nullptr);
    os_off_screen_hndl other = os_off_screen_allocate(nullptr);
    ASSERT_TRUE(playing && other);
    os_off_screen_drawing_set(playing);
    hg_port* playing_world = hg_current_port_get();
    os_off_screen_drawing_turn_off();
    os_off_screen_drawing_set(other);
    os_off_screen_drawing_clear(other);
    EXPECT_EQ(hg_current_port_get(), cv->port()) << "still turned off";
    os_off_screen_drawing_turn_on();
    EXPECT_EQ(hg_current_port_get(), playing_world);
    EXPECT_EQ(os_correct_current_off_screen_get_f(), playing);

    os_off_screen_drawing_set(other);
    os_off_screen_drawing_clear(other);
    EXPECT_EQ(hg_current_port_get(), playing_world) << "drawing into it again";
    EXPECT_EQ(os_off_screen_drawing_flag, 1);
    os_off_screen_drawing_clear(playing);
    EXPECT_FALSE(os_correct_current_off_screen_get_f());
    EXPECT_EQ(hg_current_port_get(), cv->port());
    os_off_screen_deallocate(other);
    os_off_screen_deallocate(playing);
}

TEST_F(OffScreen, FailedAllocationLeavesNoErrorAndNullIsIgnored) {
    em_error_report(-50, EM_MANAGER_PLATFORM);
    const int16_t errors = em_error_count_get_f();
    hm_allocation_fail_after(1);
    os_off_screen_hndl buffer = os_off_screen_allocate(nullptr);
    hm_allocation_fail_after(0);
    EXPECT_FALSE(buffer);
    EXPECT_EQ(em_error_count_get_f(), errors);
    const gm_2d_rect_type empty{5, 5, 5, 20};
    EXPECT_FALSE(os_off_screen_allocate(&empty));
    EXPECT_EQ(em_error_count_get_f(), errors);
    hg_current_port_set(nullptr);
    EXPECT_FALSE(os_off_screen_allocate(nullptr)); // neither a rectangle nor a port
    os_off_screen_drawing_set(os_off_screen_hndl());
    os_off_screen_deallocate(os_off_screen_hndl());
    os_off_screen_copy(os_off_screen_hndl(), &empty);
    EXPECT_EQ(os_off_screen_to_dip_f(os_off_screen_hndl()), nullptr);
    EXPECT_EQ(os_off_screen_drawing_flag, 0);
}

TEST_F(OffScreen, CopyFromABitmapWithMask) {
    const gm_2d_rect_type part{0, 0, 8, 8};
    os_off_screen_hndl buffer = os_off_screen_allocate(&part);
    ASSERT_TRUE(buffer);
    std::vector<uint32_t> black(64, BLACK_PIXEL);
    hg_pixmap bitmap{};
    bitmap.base_address = reinterpret_cast<uint8_t*>(black.data());
    bitmap.row_bytes = int16_t(0x8000 | 32);
    bitmap.bounds = {0, 0, 8, 8};
    bitmap.pixel_type = HG_PIXEL_TYPE_DIRECT;
    bitmap.pixel_size = 32;
    hg_region* mask = hg_region_create();
    hg_region_rect_set(mask, {0, 0, 8, 4});
    os_off_screen_copy_from_bitmap(buffer, &part, &part, &bitmap, 0, mask);
    EXPECT_EQ(hg_current_port_get(), os_off_screen_world_port_get_f(buffer)); // the buffer stays current
    hg_current_port_set(cv->port());
    os_off_screen_copy(buffer, &part);
    EXPECT_EQ(cv->count(BLACK_PIXEL), 32);
    bitmap.pixel_size = 16;
    os_off_screen_copy_from_bitmap(buffer, &part, &part, &bitmap, 0, nullptr);
    EXPECT_TRUE(em_error_occurred_f());
    hg_region_dispose(mask);
    hg_current_port_set(cv->port());
    os_off_screen_deallocate(buffer);
}

} // namespace

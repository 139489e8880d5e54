// A three-dancer dance in its timeline on the SDL2 backend (offscreen driver): key bodies,
// location and turn keys, notes and a selection, drawn by the event loop's update and saved
// as a PNG in the build folder for inspection.
#include "support/screenshot_path.h"
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "dance/dancer_frame.h"
#include "dance_commands/dance_commands.h"
#include "host/gfx2d/gfx2d.h"
#include "timeline_fixture.h"

namespace {

class TimelineScreenshot : public TimelineTest {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        TimelineTest::SetUp();
    }
    hs_backend_kind backend() const override { return HS_BACKEND_SDL; }

    // Keys in every channel at the frames of the dancer (row).
    void keys_at(int32_t row, std::initializer_list<int32_t> frames) {
        for (int32_t frame : frames) {
            ASSERT_FALSE(dn_dance_selection_set_e(selection(), row, frame, frame + 1));
            ASSERT_EQ(de_command_function_dance_key_frame(DNC_COMMAND_KEY_FRAME, 0, window_, CM_PHASE_RUN), 1);
        }
    }
};

TEST_F(TimelineScreenshot, AThreeDancerDanceWithKeysNotesAndASelection) {
    const char* names[] = {"Anna", "Boris", "Clara"};
    DT_DATA_HNDL dancers[3];
    for (int i = 0; i < 3; ++i) {
        dancers[i] = dancer_add();
        ASSERT_TRUE(dancers[i]);
        dr_dancer_name_set(dancers[i], names[i]);
    }
    keys_at(0, {0, 4, 9});
    keys_at(1, {2, 6});
    keys_at(2, {0, 3, 5, 11});
    const dt_stamp_type stamp = dc_document_command_stamp_next_get_f(document_);
    ASSERT_FALSE(drf_dancer_frame_note_set_e(dancers[0], 1, "Turn left and lift the arm", 3, stamp));
    ASSERT_FALSE(drf_dancer_frame_note_set_e(dancers[2], 6, "Jump", 1, stamp));
    ASSERT_FALSE(dn_dance_selection_set_e(selection(), 1, 3, 8));
    ASSERT_FALSE(dn_dance_selection_insert_e(selection(), 2, 3, 8));
    view_->cell_width_update(44);
    ASSERT_FALSE(em_error_occurred_f());

    // Drawn by the update events the event loop takes.
    vw_view_window_touch(window_, nullptr);
    EventRecord event{};
    for (int i = 0; i < 20 && he_event_next_wait_f(HE_UPDATE_MASK, &event, 1, nullptr); ++i) ev_event_dispatch_f(&event, 0);
    hs_screen_present();

    std::vector<uint32_t> shot(size_t(kWidth) * kHeight, 0);
    ASSERT_FALSE(hs_screen_read_back_e(reinterpret_cast<uint8_t*>(shot.data()), kWidth * 4));
    const std::string path = zv_screenshot_path("timeline_three_dancers.png");
    hg_surface surface{kWidth, kHeight, kWidth * 4, reinterpret_cast<uint8_t*>(shot.data())};
    EXPECT_TRUE(hg_png_write(path.c_str(), &surface)) << path;

    // The current frame's marker is red; the rows below the header hold dark strokes of bodies.
    gm_2d_rect_type content{}, b{};
    vw_view_window_screen_rect_get(window_, &content);
    view_->bounds_get(&b);
    const auto at = [&](int h, int v) { return shot[size_t(content.top + v) * kWidth + size_t(content.left + h)] & 0xFFFFFFu; };
    const int below_header = b.top + view_->margin_top_get_f() + 3;
    bool red = false;
    for (int h = b.left + view_->column_left_get_f(0); h < b.left + view_->column_right_get_f(0); ++h)
        red = red || at(h, below_header) == 0xFF0000u;
    EXPECT_TRUE(red) << "the current-frame line runs down column 0";
    int dark = 0;
    const int row_top = b.top + view_->row_top_get_f(0);
    for (int v = row_top; v < row_top + view_->cell_width_get_f(); ++v)
        for (int h = b.left + view_->column_left_get_f(4); h < b.left + view_->column_right_get_f(4); ++h)
            if ((at(h, v) & 0xFF) < 0x80) ++dark;
    EXPECT_GT(dark, 10) << "a body is drawn in the first dancer's key cell";
}

} // namespace

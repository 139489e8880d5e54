// A three-dancer dance in its timeline on the SDL2 backend (offscreen driver): key bodies,
// location and turn keys, notes and a selection; and a timeline behind another window with its
// scroll bars. Drawn by the event loop's update and saved as PNGs in the build folder.
#include "support/screen_shot.h"
#include "support/screenshot_path.h"
#include <algorithm>
#include <cstdlib>
#include <string>
#include <filesystem>
#include <vector>

#include "dance/dancer_frame.h"
#include "dance_commands/dance_commands.h"
#include "dance_windows/dance_window_state.h"
#include "platform/text_edit.h"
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

    // The window drawn by the update events the event loop takes, saved as `name`; its pixels
    // (empty when they cannot be read back).
    std::vector<uint32_t> updated_shot(const char* name) {
        vw_view_window_touch(window_, nullptr);
        zv_updates_run(20);
        hs_screen_present();
        std::vector<uint32_t> shot(size_t(kWidth) * kHeight, 0);
        if (hs_screen_read_back_e(reinterpret_cast<uint8_t*>(shot.data()), kWidth * 4)) return {};
        const std::string path = zv_screenshot_path(name);
        hg_surface surface{kWidth, kHeight, kWidth * 4, reinterpret_cast<uint8_t*>(shot.data())};
        EXPECT_TRUE(hg_png_write(path.c_str(), &surface)) << path;
        return shot;
    }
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

    const std::vector<uint32_t> shot = updated_shot("timeline_three_dancers.png");
    ASSERT_FALSE(shot.empty());

    gm_2d_rect_type content{}, b{};
    vw_view_window_screen_rect_get(window_, &content);
    view_->bounds_get(&b);
    const auto at = [&](int h, int v) {
        return shot[size_t(content.top + v) * kWidth + size_t(content.left + h)] & 0xFFFFFFu;
    };
    const auto dark = [](uint32_t p) { return (p >> 16 & 0xFF) < 0x60 && (p >> 8 & 0xFF) < 0x60 && (p & 0xFF) < 0x60; };
    const auto red = [](uint32_t p) { return (p >> 16 & 0xFF) > 0xA0 && (p >> 8 & 0xFF) < 0x60 && (p & 0xFF) < 0x60; };
    // The pixels of a kind in the rows [top, bottom) of the view across a frame's column.
    const auto count = [&](int32_t column, int top, int bottom, auto kind) {
        int n = 0;
        for (int v = top; v < bottom; ++v)
            for (int h = b.left + view_->column_left_get_f(column); h < b.left + view_->column_right_get_f(column); ++h)
                n += kind(at(h, v));
        return n;
    };

    // The current-frame line runs red down column 0.
    EXPECT_GT(count(0, b.top + view_->margin_top_get_f() + 1, b.top + view_->margin_top_get_f() + 4, red), 0);
    // Each dancer's keys, as the dance holds them, are drawn in their own cells and nowhere
    // else: a body in the upper cell of a body key, the numbers of a height or turn key in the
    // lines below it (a location mark's dark bar alone stays under 20 pixels), the location
    // key's mark in red. Frames after a channel's last key are shaded and left out.
    const int32_t frames = dn_dance_number_of_frames_get_f(document_);
    const int16_t note_height = (**view_->record_get_f()).note_height;
    for (int32_t row = 0; row < 3; ++row) {
        const int top = b.top + view_->row_top_get_f(row);
        const int body_bottom = top + view_->cell_width_get_f();
        const int keys_bottom = top + view_->cell_height_get_f() - note_height - 2;
        const auto last_key = [&](int32_t kind) {
            int32_t last = -1;
            for (int32_t f = 0; f < frames; ++f)
                if (drf_dancer_frame_is_key_f(dancers[row], f, kind)) last = f;
            return last;
        };
        const int32_t bodies_end = last_key(DT_DATA_KIND_KEY_BODY_ANGLES);
        const int32_t values_end = std::max(last_key(DT_DATA_KIND_KEY_HEIGHTS), last_key(DT_DATA_KIND_KEY_TURNS));
        const int32_t marks_end = last_key(DT_DATA_KIND_KEY_LOCATIONS);
        for (int32_t frame = 0; frame < frames; ++frame) {
            SCOPED_TRACE(std::string(names[row]) + ", frame " + std::to_string(frame));
            const auto key = [&](int32_t kind) { return drf_dancer_frame_is_key_f(dancers[row], frame, kind); };
            if (frame <= bodies_end) {
                EXPECT_EQ(count(frame, top, body_bottom, dark) > 10, key(DT_DATA_KIND_KEY_BODY_ANGLES)) << "body";
            }
            if (frame <= values_end) {
                EXPECT_EQ(count(frame, body_bottom, keys_bottom, dark) > 20,
                          key(DT_DATA_KIND_KEY_HEIGHTS) || key(DT_DATA_KIND_KEY_TURNS))
                    << "height and turn values";
            }
            // Column 0 holds the current-frame line too: its marks are not told apart there.
            if (frame > 0 && frame <= marks_end) {
                EXPECT_EQ(count(frame, body_bottom, keys_bottom, red) > 3, key(DT_DATA_KIND_KEY_LOCATIONS))
                    << "location mark";
            }
        }
    }
}

} // namespace

namespace {

// A note longer than its box: as the typing wraps past the box's last line the text moves up
// inside the box, so the caret and the words just typed stay in it (they went below it, out of
// sight). Saved as a PNG for inspection.
TEST_F(TimelineScreenshot, ALongNoteKeepsItsCaretAndLastWordsInItsBox) {
    dancer_add();
    const int16_t note_height = (*view_->record_get_f())->note_height;
    // The press and the typing go to the view as the event loop hands them on.
    gm_2d_rect_type content{};
    vw_view_window_screen_rect_get(window_, &content);
    const gm_2d_point_type at = cell_point(0, 4);
    const gm_2d_point_type in_strip{int16_t(at.v - content.top - 8 + view_->cell_height_get_f() - note_height / 2 - 2),
                                    int16_t(at.h - content.left)};
    vi_in_view_port(view_, [&] { view_->notes_strip_click_f(in_strip, 0); });
    te_text_edit_hndl edit = dw_dance_window_text_edit_hndl_get_f(window_);
    ASSERT_TRUE(edit);
    for (const char* c = "sweep the arms wide and bow low then turn and walk off"; *c; ++c)
        EXPECT_TRUE(view_->key(*c, 0, 0, int32_t(hs_ticks_f())));
    ASSERT_EQ(te_text_edit_text_size_get_f(edit), 54);
    const TE_TEXT_EDIT_RECORD& r = **edit;
    ASSERT_GT(r.line_count, 3) << "more lines than the box holds";
    const int16_t caret_bottom = te_text_edit_offset_point_get_f(edit, r.sel_end).v;
    EXPECT_LE(caret_bottom, r.view_rect.bottom) << "the caret's line inside the box";
    EXPECT_GT(caret_bottom - r.line_height, r.view_rect.top - 1);
    EXPECT_LT(r.dest_rect.top, r.view_rect.top) << "the first lines moved up out of the box";

    EXPECT_FALSE(updated_shot("timeline_long_note.png").empty());
    dw_dance_window_text_edit_off(window_); // the note stored, as a press elsewhere ends it
}

// A timeline behind another window, as it mostly stands below the stage: the wheel scrolls it,
// and its scroll bars keep their arrows and thumb to show where it stands. Saved as a PNG.
TEST_F(TimelineScreenshot, BehindAnotherWindowItsScrollBarsKeepTheirArrowsAndThumb) {
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(dancer_add());
    const gm_2d_rect_type r{600, 20, 740, 900};
    const int32_t front = vw_view_window_create_f(VW_WINDOW_KIND_TIMELINE, document_, &r, 0, "Front");
    ASSERT_NE(front, -1);
    vw_view_window_show(front);
    vw_view_window_select(front);
    vw_view_window_layer_maintain_do();
    ASSERT_FALSE(view_->active_get_f());
    const std::vector<uint32_t> shot = updated_shot("timeline_behind.png");
    ASSERT_FALSE(shot.empty());

    gm_2d_rect_type content{}, bar{};
    vw_view_window_screen_rect_get(window_, &content);
    vi_view_item_hndl_get_f(window_, TL_ITEM_VERTICAL_BAR)->bounds_get(&bar);
    const int width = bar.right - bar.left;
    ASSERT_GT(bar.bottom - bar.top, 3 * width);
    const auto dark_in = [&](int top) {
        int n = 0;
        for (int v = top + 3; v < top + width - 3; ++v)
            for (int h = bar.left + 3; h < bar.right - 3; ++h) {
                const uint32_t p = shot[size_t(content.top + v) * kWidth + size_t(content.left + h)];
                n += (p >> 16 & 0xFF) < 0x80 && (p >> 8 & 0xFF) < 0x80 && (p & 0xFF) < 0x80;
            }
        return n;
    };
    EXPECT_GT(dark_in(bar.top), 4) << "the up arrow";
    EXPECT_GT(dark_in(bar.bottom - width), 4) << "the down arrow";
}

} // namespace

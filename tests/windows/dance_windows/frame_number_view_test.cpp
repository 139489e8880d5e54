// The frame number view of a timeline: its texts for the current frame and the selection,
// and the percentage while a selection is stretched in time.
#include <string>

#include "dance_windows/frame_number_view.h"
#include "timeline/timeline_fixture.h"

namespace {

using FrameNumberView = TimelineTest;

TEST_F(FrameNumberView, ShowsTheCurrentFrameTheRangeAndTheStretch) {
    dancer_add();
    auto* view = dynamic_cast<fnv_frame_number_view*>(vi_view_item_hndl_get_f(window_, TL_ITEM_FRAME_NUMBER));
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->display_selection_get_f());
    EXPECT_TRUE(view->display_current_frame_get_f());
    EXPECT_TRUE(view->display_frame_number_get_f());
    EXPECT_FALSE(view->display_frame_time_get_f());

    // This is a selection made for the test, separate from the window's own. text_get is handed
    // the one to describe, so the cases can vary it without touching selection().
    DT_DATA_HNDL shown = dn_dance_selection_create_f();
    struct {
        const char* what;
        int32_t start, end, frame;
        const char *bold, *plain;
    } cases[] = {
        {"frame 0, nothing selected", -1, -1, 0, "1", ""},
        {"a range of three frames", 4, 7, 0, "1", " 5-7  "},
        {"a one-frame range", 4, 5, 0, "1", " 5-5  "},
        {"an insertion point", 4, 4, 0, "1", " 5"},
        {"an insertion point at the current frame", 4, 4, 4, "5", ""},
        {"no current frame", 4, 7, FNV_FRAME_NONE, "", " 5-7  "},
    };
    // A start of -1 leaves the selection just cleared. The end frame is exclusive and the text
    // counts from 1, so 4 to 7 covers frames 4, 5 and 6 and reads 5-7, while 4 to 4 covers none
    // and reads as the single number 5.
    for (const auto& c : cases) {
        dn_dance_selection_clear(shown);
        if (c.start >= 0) {
            ASSERT_FALSE(dn_dance_selection_set_e(shown, 0, c.start, c.end));
        }
        char bold[256], plain[256];
        view->text_get(shown, c.frame, bold, plain, sizeof bold);
        EXPECT_EQ(std::string(bold), c.bold) << c.what;
        EXPECT_EQ(std::string(plain), c.plain) << c.what;
    }

    // Stretching the window's 10-frame selection: 15 frames show 150%, 10 frames none.
    ASSERT_FALSE(dn_dance_selection_set_e(selection(), 0, 0, 10));
    // The percentage compares the selection passed in with the window's own: 15 frames against 10
    // give 150%. With 10 against 10 nothing is stretched, so the text falls back to the plain
    // range.
    char bold[256], plain[256];
    ASSERT_FALSE(dn_dance_selection_set_e(shown, 0, 0, 15));
    view->text_get(shown, FNV_FRAME_DRAGGED, bold, plain, sizeof bold);
    EXPECT_EQ(std::string(plain), " 1-15   150%");
    ASSERT_FALSE(dn_dance_selection_set_e(shown, 0, 0, 10));
    view->text_get(shown, FNV_FRAME_DRAGGED, bold, plain, sizeof bold);
    EXPECT_EQ(std::string(plain), " 1-10  ");
    // The test created this selection, so it must dispose of it.
    dn_dance_selection_dispose(shown);
}

} // namespace

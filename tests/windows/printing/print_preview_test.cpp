/*
 * Opens the print preview of a dance through its command, then checks its windows, its scrolling
 * and the pixels it shows. The pixel tests run the pending updates, read the screen and cut out
 * the preview item row by row, so that two states of the preview can be compared point by point.
 * Others send commands and keys to the window and look at which windows exist and which is in
 * front. Two tests leave the ordinary path: one makes an allocation fail during a draw, the other
 * gives a dance so many frames that its width in points passes 32 bits.
 */
#include "printing/print_preview.h"

#include <gtest/gtest.h>

#include "dance_commands/dance_commands.h"
#include "dance_windows/dance_windows.h"
#include "host/memory/memory.h"
#include "platform/dialog_script.h"
#include "platform/event_loop.h"
#include "stage/stage_window.h"
#include "stage_maker/stage_maker.h"
#include "printing_fixture.h"
#include "view_framework/view_item_functions.h"

namespace {

// Helpers for finding a dance's preview window and for reading what its preview item shows.
class PrintPreview : public PrintingTest {
protected:
    // Runs the command as the menu would and returns the dance's preview window, or -1 if it has
    // none.
    static int32_t preview_open(int32_t dance) {
        EXPECT_EQ(pp_command_function_print_preview(PP_COMMAND_PRINT_PREVIEW, 0, dance, CM_PHASE_RUN), 1);
        return vw_view_window_find_f(dance, VW_WINDOW_KIND_PRINT_PREVIEW, -2, 1);
    }
    static int32_t preview_count(int32_t dance) {
        int32_t count = 0;
        // The third argument is where the search goes on from: -2 begins it, a window id continues
        // after that window, and -1 comes back when there are no more.
        for (int32_t w = vw_view_window_find_f(dance, VW_WINDOW_KIND_PRINT_PREVIEW, -2, 0); w != -1;
             w = vw_view_window_find_f(dance, VW_WINDOW_KIND_PRINT_PREVIEW, w, 0))
            ++count;
        return count;
    }
    static vic_view_item_class* preview_item(int32_t window) {
        return vi_view_item_hndl_get_f(window, PP_ITEM_PREVIEW);
    }
    // The preview item's pixels (0xRRGGBB), row by row, as the screen shows them.
    static std::vector<uint32_t> item_pixels(int32_t window, gm_2d_rect_type* bounds) {
        // Changes to a window wait as updates; without running them first the screen would still
        // show the earlier state.
        updates_run();
        const std::vector<uint32_t> shot = screen_read();
        vi_view_item_bounds_get(preview_item(window), bounds);
        std::vector<uint32_t> out;
        // The bounds are in the window's coordinates, but the result starts at the item's corner:
        // its point (h, v) stands at v * width + h.
        for (int v = bounds->top; v < bounds->bottom; ++v)
            for (int h = bounds->left; h < bounds->right; ++h) out.push_back(pixel_at(shot, window, h, v));
        return out;
    }
};

TEST_F(PrintPreview, ASecondPrintPreviewBringsTheSameWindowForward) {
    const int32_t dance = dance_make(1, 20);
    const int32_t window = preview_open(dance);
    ASSERT_NE(window, -1);
    EXPECT_EQ(vw_view_window_layer_get_f(window), VW_LAYER_DOCUMENT);
    ASSERT_EQ(dn_command_function_dance_window_new(DNC_COMMAND_TIMELINE_NEW, 0, dance, CM_PHASE_RUN), 1);
    // Needed for the check below to mean anything: had the preview stayed in front, it would pass
    // without having been brought forward.
    ASSERT_NE(vw_view_window_find_f(-1, -1, -2, 1), window) << "the timeline is in front";
    EXPECT_EQ(preview_open(dance), window);
    EXPECT_EQ(vw_view_window_find_f(-1, -1, -2, 1), window) << "the preview came forward";
    EXPECT_EQ(preview_count(dance), 1);
    const int32_t other = dance_make(1, 5);
    EXPECT_NE(preview_open(other), window) << "one preview a dance";
    // A phase the command does not know is answered as not handled.
    EXPECT_EQ(pp_command_function_print_preview(PP_COMMAND_PRINT_PREVIEW, 0, dance, 7), CM_PHASE_NOT_HANDLED);
    EXPECT_FALSE(em_error_occurred_f());
}

// The preview opens beside a floating window at the screen's left (the file browser), not under
// it, and Escape closes it (the dance's timeline stays); other keys leave it.
TEST_F(PrintPreview, ItOpensBesideTheFloatingBrowserAndEscapeClosesIt) {
    auto* floating = new vwc_view_window_class;
    // Top, left, bottom, right: the floating window covers the screen's left 365 points.
    const gm_2d_rect_type left_side{40, 0, 700, 365};
    ASSERT_NE(floating->init_view_window(VW_WINDOW_KIND_FILE_BROWSER, -1, &left_side, 0, "browser", true, true, 0,
                                         VW_LAYER_FLOATING),
              -1);
    vw_view_window_show(floating->id_get_f());
    const int32_t dance = dance_make(1, 20);
    // Gives the dance a second window, which must still be there after Escape has closed the
    // preview.
    ASSERT_EQ(dn_command_function_dance_window_new(DNC_COMMAND_TIMELINE_NEW, 0, dance, CM_PHASE_RUN), 1);
    const int32_t window = preview_open(dance);
    ASSERT_NE(window, -1);
    gm_2d_rect_type r{}, browser{};
    vw_view_window_screen_rect_get(window, &r);
    vw_view_window_screen_rect_get(floating->id_get_f(), &browser);
    EXPECT_GE(r.left, browser.right) << "clear of the browser";
    EXPECT_EQ(r.right - r.left, 420) << "at the preview's own size";

    const auto turns = [] {
        // The keys are merely queued; a few turns of the event loop let the window receive them
        // before the previews are counted.
        for (int i = 0; i < 4; ++i) ev_event_handle_e(0);
    };
    key(SDL_SCANCODE_A, SDLK_a);
    turns();
    EXPECT_EQ(preview_count(dance), 1) << "a letter leaves it";
    escape_key();
    turns();
    EXPECT_EQ(preview_count(dance), 0) << "Escape closes it";
    EXPECT_NE(vw_view_window_find_f(dance, VW_WINDOW_KIND_TIMELINE, -2, 1), -1) << "the dance's other windows stay";
    floating->dispose();
    em_error_reset();
}

TEST_F(PrintPreview, ItsCommandsReachTheDancesStageMakerTimelineAndStage) {
    const int32_t dance = dance_make(2, 20);
    const int32_t window = preview_open(dance);
    ASSERT_NE(window, -1);
    // The table ends with an entry whose command is -1. The check after the search makes sure it
    // stopped at the stage maker and not at that end.
    const CM_COMMAND_ENTRY_TYPE* stage_maker = pp_print_preview_command_table.entries;
    while (stage_maker->command != -1 && stage_maker->command != SMC_COMMAND) ++stage_maker;
    ASSERT_EQ(stage_maker->command, SMC_COMMAND);
    // The stage maker's dialog holds the call until it is closed, so its Escape has to be waiting
    // already.
    escape_key(); // the stage maker on the dance's floor, cancelled
    EXPECT_EQ(stage_maker->handler(SMC_COMMAND, 0, window, CM_PHASE_RUN), 1);
    for (int16_t command : {DNC_COMMAND_TIMELINE_WINDOW, DNC_COMMAND_STAGE_WINDOW}) {
        const int16_t kind = command == DNC_COMMAND_TIMELINE_WINDOW ? VW_WINDOW_KIND_TIMELINE : VW_WINDOW_KIND_STAGE;
        // The id passed is the preview window's, not the dance's. The command has to find the
        // dance through it, which the document check below confirms.
        EXPECT_EQ(dn_command_function_dance_window_new(command, 0, window, CM_PHASE_RUN), 1);
        const int32_t front = vw_view_window_find_f(-1, -1, -2, 1);
        EXPECT_EQ(vw_view_window_kind_get_f(front), kind) << command;
        EXPECT_EQ(vw_view_window_document_id_get_f(front), dance);
    }
    EXPECT_FALSE(em_error_occurred_f());
}

TEST_F(PrintPreview, AnEmptyDanceShowsItsFirstPage) {
    int32_t dance = DC_NO_DOCUMENT;
    ASSERT_FALSE(dc_document_create_e(DC_KIND_DANCE, &dance));
    const int32_t window = preview_open(dance);
    ASSERT_NE(window, -1);
    gm_2d_rect_type bounds{};
    const std::vector<uint32_t> pixels = item_pixels(window, &bounds);
    const int width = bounds.right - bounds.left;
    int dark = 0;
    // The low byte is blue; on this mostly black and white page a value below 0x80 counts as ink.
    for (uint32_t p : pixels) dark += (p & 0xFF) < 0x80;
    EXPECT_GT(dark, 100) << "the header and the first column";
    // The paper's frame at the left, under the header.
    int frame = 0;
    // Looks down the item's first column of pixels, from row 100 to clear the header. The limit of
    // 0xC0 lets a grey line count as well.
    for (int v = 100; v < bounds.bottom - bounds.top; ++v) frame += (pixels[size_t(v) * size_t(width)] & 0xFF) < 0xC0;
    EXPECT_GT(frame, 10);
    EXPECT_FALSE(em_error_occurred_f());
}

TEST_F(PrintPreview, AScrollStepMovesThePagesOneCellWidth) {
    const int32_t dance = dance_make(3, 60);
    const int32_t window = preview_open(dance);
    vic_view_item_class* item = preview_item(window);
    ASSERT_TRUE(item);
    // A4 with margins of 24: 14 frames a row, the 5 bands on 4 score pages, and 3 floor pages,
    // 595 points each.
    EXPECT_EQ(item->scroll_max_get_f(VIC_AXIS_HORIZONTAL), (7 * 595 + 34) / 35 - 1);
    // Down, 842 / 40 gives 21 steps, so the last value is 20. Across, 7 pages of 595 make 4165
    // points, 119 steps of 35, so the last value is 118.
    EXPECT_EQ(item->scroll_max_get_f(VIC_AXIS_VERTICAL), 842 / 40 - 1);
    const int16_t cell = (**dp_print_data_get_f(dance)).cell_width;
    gm_2d_rect_type bounds{};
    const std::vector<uint32_t> before = item_pixels(window, &bounds);
    // The new value is set first, and scroll() then moves the picture to match.
    ASSERT_EQ(vi_item_scroll_value_set_f(item, VIC_AXIS_HORIZONTAL, 1), 1);
    item->scroll();
    const std::vector<uint32_t> after = item_pixels(window, &bounds);
    const int width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
    int same = 0, compared = 0, dark = 0;
    for (int v = 60; v < height; ++v) // below the header, whose clock may tick
        for (int h = 0; h + cell < width; ++h) {
            // After one step the point at h shows what was at h + cell. The loop stops one cell
            // short of the right edge, because what has moved in there was not on the earlier
            // picture.
            const uint32_t a = after[size_t(v) * size_t(width) + size_t(h)];
            same += a == before[size_t(v) * size_t(width) + size_t(h + cell)];
            dark += (a & 0xFF) < 0x80;
            ++compared;
        }
    // Two blank pictures would match as well, so there must be ink in the part compared.
    EXPECT_GT(dark, 500);
    EXPECT_GT(same, compared * 99 / 100) << "moved left by exactly one cell width";
}

// A page looks the same whichever of its neighbours are shown: a note that began on an earlier
// page (frame 1's, seen from page 2) stays off the page before when the window grows to show both.
TEST_F(PrintPreview, APageKeepsToItsPaperWhenTheWindowGrowsToShowTheNext) {
    const int32_t dance = dance_make(3, 40);
    const int32_t window = preview_open(dance);
    ASSERT_NE(window, -1);
    gm_2d_rect_type small{}, large{};
    // Taken at the window's opening size, before the second page comes into view.
    const std::vector<uint32_t> alone = item_pixels(window, &small);
    vw_view_window_size_set(window, 900, 640);
    vw_view_window_resize(window);
    const std::vector<uint32_t> beside = item_pixels(window, &large);
    const int small_width = small.right - small.left, large_width = large.right - large.left;
    // Wider than a sheet of 595 points; otherwise the two pictures would show the same page and
    // prove nothing.
    ASSERT_GT(large_width, 595) << "the second page is in view";
    int differ = 0;
    // Only the area of the smaller picture is compared, and each picture is indexed by its own
    // width.
    for (int v = 60; v < small.bottom - small.top; ++v) // below the header, whose clock may tick
        for (int h = 0; h < small_width; ++h)
            differ += alone[size_t(v) * size_t(small_width) + size_t(h)] !=
                      beside[size_t(v) * size_t(large_width) + size_t(h)];
    EXPECT_EQ(differ, 0);
    EXPECT_FALSE(em_error_occurred_f());
}

TEST_F(PrintPreview, WithoutAPageFormatThePreviewShowsTheErrorText) {
    const int32_t dance = dance_make(1, 10);
    const int32_t window = preview_open(dance);
    gm_2d_rect_type bounds{};
    // Called for the bounds, and to get the pending updates done before the failing draw.
    item_pixels(window, &bounds);
    std::vector<uint32_t> failed;
    vi_in_view_port(preview_item(window), [&] {
        // Wipes the pages drawn by the update above, so that any ink found later comes from the
        // failing draw.
        gm_2d_rect_type all = bounds;
        gm_2d_rect_clear(&all);
        hm_allocation_fail_after(1); // the page format cannot be stored
        pp_view_function_draw(preview_item(window), nullptr);
        // Switched off again at once, as reading the screen and the vectors below need memory too.
        hm_allocation_fail_after(0);
    });
    ASSERT_TRUE(em_error_occurred_f());
    // The draw function was called directly and not through an update, so its result has to be put
    // on the screen here.
    hs_screen_present();
    failed = screen_read();
    const int bottom = bounds.bottom - 10;
    int text = 0, elsewhere = 0;
    for (int v = bounds.top; v < bounds.bottom; ++v)
        for (int h = bounds.left; h < bounds.right; ++h) {
            // The text may take 18 rows: with the item's bottom at 600, bottom is 590 and rows 577
            // to 594 count as text, every other row as elsewhere.
            const bool dark = (pixel_at(failed, window, h, v) & 0xFF) < 0x80;
            (v > bottom - 14 && v <= bottom + 4 ? text : elsewhere) += dark;
        }
    EXPECT_GT(text, 20) << "the error's text above the bottom";
    EXPECT_EQ(elsewhere, 0) << "and no pages";
    // The error was wanted here; it is cleared once it has been checked.
    em_error_reset();
}

TEST_F(PrintPreview, ScrollMaximaAreWorkedIn64BitsAndHeldToTheBarsRange) {
    const int32_t dance = dance_make(1, 10);
    // Enough frames to pass 32 bits: at one frame a band, even ten bands a page would make 4
    // million pages, or 2,380,000,000 points, more than INT32_MAX.
    dn_dance_number_of_frames_set(dance, 40000010);
    ASSERT_TRUE(drf_dancer_frame_location_set(dn_dancer_hndl_indexed_get_f(dance, 0), 39999999, 1, 1, 0));
    ASSERT_EQ(dn_dance_last_frame_get_f(dance), 40000000);
    // One frame a band: millions of pages of 595 points.
    (*dp_print_data_get_f(dance))->cell_width = 0;
    const int32_t window = preview_open(dance);
    vic_view_item_class* item = preview_item(window);
    ASSERT_TRUE(item);
    // The maximum stops at the end of the range instead of wrapping round to a negative or small
    // number.
    EXPECT_EQ(item->scroll_max_get_f(VIC_AXIS_HORIZONTAL), INT32_MAX - 1);
    EXPECT_EQ(item->scroll_max_get_f(VIC_AXIS_VERTICAL), 842 / 40 - 1);
    // A cell width of 0 would give steps of nothing; the step is 1 instead.
    EXPECT_EQ(item->scroll_increment_get_f(VIC_AXIS_HORIZONTAL), 1);
    // The frames shrink back: the dance windows set the maxima again.
    (*dp_print_data_get_f(dance))->cell_width = 35;
    dn_dance_number_of_frames_set(dance, 30);
    // Tells the dance's windows of the new length, upon which the preview works out its maxima
    // afresh.
    dw_dance_windows_number_of_frames_changed(dance, -1);
    int32_t score_pages = 0;
    gm_2d_rect_type page{}, paper{};
    ASSERT_TRUE(pt_print_rects_get(dp_print_data_get_f(dance).as<DT_DATA_HEADER_TYPE_STRUCT>(), &page, &paper));
    vi_in_view_port(item, [&] { score_pages = dp_score_page_count_get_f(dance, &page); });
    // 30 frames at 14 a band make 3 bands, the last with 2 frames; at two bands a page they need 2
    // pages.
    EXPECT_EQ(score_pages, 2) << "30 frames in bands of 14, two bands a page";
    // With the floor page that is 3 * 595 = 1785 points, 51 steps of 35, so the last value is 50.
    // Adding 34 before dividing by 35 rounds a partial step up.
    EXPECT_EQ(item->scroll_max_get_f(VIC_AXIS_HORIZONTAL), ((1 + score_pages) * 595 + 34) / 35 - 1)
        << "1 floor page and the score pages";
    EXPECT_FALSE(em_error_occurred_f());
}

} // namespace

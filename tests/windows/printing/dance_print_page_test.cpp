#include <gtest/gtest.h>

#include <string>

#include "dance/key_frame.h"
#include "printing/dance_print.h"
#include "printing_fixture.h"
#include "support/screenshot_path.h"

namespace {

constexpr int32_t kPageWidth = 542; // 540 inside the 1-point inset: 14 columns of 35 after the 50 of names
constexpr int32_t kPageHeight = 800;
constexpr gm_2d_rect_type kPage{0, 0, kPageHeight, kPageWidth};

class DancePrintPage : public PrintingTest {
protected:
    // The time row of the first band, from the same fonts the page uses, and the width of the
    // first frame's time.
    struct band {
        int16_t top = 0, bottom = 0, first_width = 0;
    };
    band time_band(int32_t dance) {
        band b;
        DP_DANCE_PRINT_HNDL record = dp_print_data_get_f(dance);
        page_draw(8, 8, [&] {
            const DP_DANCE_PRINT_TYPE& p = **record;
            int16_t a = 0, d = 0, l = 0;
            gm_text_size_set(p.font_size_title);
            gm_text_info_get(&a, &d, &l);
            int32_t top = 1 + a + d;
            gm_text_size_set(p.font_size_header);
            gm_text_info_get(&a, &d, &l);
            top += a + d + l + p.body_margin;
            gm_text_size_set(p.font_size_frame_number);
            gm_text_info_get(&a, &d, &l);
            b.top = int16_t(top + a + d + l);
            b.bottom = int16_t(b.top + a + d + 1);
            char text[32];
            dn_dance_frame_number_to_time_string(dance, 0, text, sizeof text);
            b.first_width = gm_2d_str_measure_f(text);
        });
        return b;
    }
    // The score pages as the page function lays them out, measured in a page's port.
    int32_t score_pages_of(int32_t dance) {
        int32_t pages = 0;
        page_draw(8, 8, [&] { pages = dp_score_page_count_get_f(dance, &kPage); });
        return pages;
    }
    // A page drawn by page_draw, saved in the screenshots folder to look at.
    static void png_save(std::vector<uint32_t> page, int32_t width, const char* name) {
        const hg_surface surface{width, int32_t(page.size()) / width, width * 4,
                                 reinterpret_cast<uint8_t*>(page.data())};
        EXPECT_TRUE(hg_png_write(zv_screenshot_path(name).c_str(), &surface)) << name;
    }
    // The lowest inked row of a page.
    static int lowest_ink(const std::vector<uint32_t>& page) {
        int lowest = 0;
        for (int v = 0; v < kPageHeight; ++v)
            if (dark_count(page, kPageWidth, {int16_t(v), 0, int16_t(v + 1), kPageWidth}) > 0) lowest = v;
        return lowest;
    }
    std::vector<uint32_t> page_of(int32_t dance, int16_t page, bool* last = nullptr) {
        return page_draw(kPageWidth, kPageHeight, [&] {
            const bool answer = dp_dance_print_page(dance, page, &kPage, &kPage);
            if (last) *last = answer;
        });
    }
};

// The score fills its pages: 98 frames of two dancers at 14 frames a band take bands down the
// whole page (not one band ending a third of the way down), then a floor page for each dancer.
TEST_F(DancePrintPage, ScorePagesAreFilledWithBandsThenAFloorPageForEachDancer) {
    const int32_t dance = dance_make(2, 98);
    EXPECT_EQ(dp_frames_per_row_get_f(kPageWidth - 2, 50, 35), 14);
    const int32_t score_pages = score_pages_of(dance);
    ASSERT_GE(score_pages, 1);
    EXPECT_LE(score_pages, 4) << "two bands a page at least";
    std::vector<std::vector<uint32_t>> pages;
    for (int16_t p = 0; p < score_pages + 2; ++p) {
        bool last = true;
        pages.push_back(page_of(dance, p, &last));
        EXPECT_FALSE(last) << "page " << p;
        EXPECT_GT(dark_count(pages[size_t(p)], kPageWidth, {60, 0, kPageHeight, kPageWidth}), 200) << "page " << p;
    }
    // The first page's lowest ink lies in its last fifth.
    EXPECT_GT(lowest_ink(pages[0]), kPageHeight * 4 / 5) << "the page is filled";
    bool last = false;
    const std::vector<uint32_t> beyond = page_of(dance, int16_t(score_pages + 2), &last);
    EXPECT_TRUE(last) << "past the last floor page";
    EXPECT_EQ(dark_count(beyond, kPageWidth, {0, 0, kPageHeight, kPageWidth}), 0) << "and draws nothing";
    // The floor page frames the stage: a long dark run across the page where a score page has
    // its frame columns.
    auto longest_row_run = [](const std::vector<uint32_t>& pixels) {
        int longest = 0;
        for (int v = 100; v < kPageHeight; ++v) {
            int run = 0;
            for (int h = 0; h < kPageWidth; ++h) {
                run = (pixels[size_t(v) * kPageWidth + size_t(h)] & 0xFF) < 0x80 ? run + 1 : 0;
                longest = std::max(longest, run);
            }
        }
        return longest;
    };
    EXPECT_GT(longest_row_run(pages[size_t(score_pages)]), 500) << "a floor page";
    EXPECT_GT(longest_row_run(pages[size_t(score_pages + 1)]), 500) << "the second dancer's floor page";
    EXPECT_FALSE(em_error_occurred_f());
}

// Four dancers make a band taller than half a page: the next band does not wait for the next
// page but begins under the first, its rows going on over the next page under its frame
// numbers again, so that every score page but the last is filled to its foot.
TEST_F(DancePrintPage, ABandThatDoesNotFitWhereThePageEndsGoesOnOverTheNextPage) {
    const int32_t dance = dance_make(4, 56); // four bands of 14 frames
    const int32_t score_pages = score_pages_of(dance);
    EXPECT_LT(score_pages, 4) << "fewer pages than bands";
    for (int16_t p = 0; p + 1 < score_pages; ++p) {
        const std::vector<uint32_t> page = page_of(dance, p);
        if (p == 0) png_save(page, kPageWidth, "printing_bands_flow_page_1.png");
        EXPECT_GT(lowest_ink(page), kPageHeight * 7 / 8) << "page " << p << " is filled";
        EXPECT_EQ(dark_count(page, kPageWidth, {int16_t(kPageHeight - 2), 0, kPageHeight, kPageWidth}), 0)
            << "nothing reaches the page's foot, page " << p;
    }
    bool last = true;
    page_of(dance, int16_t(score_pages + 3), &last);
    EXPECT_FALSE(last) << "then the four floor pages";
    page_of(dance, int16_t(score_pages + 4), &last);
    EXPECT_TRUE(last);
}

// Twelve dancers' rows (with their notes) take more than a page: each band's frames go on over
// a second page with the rest of the rows and the floor strip, so that every dancer is printed,
// in order, and no row runs off the page's foot.
TEST_F(DancePrintPage, RowsTallerThanAPageGoOnOverTheNextPage) {
    constexpr int32_t kDancers = 12;
    const int32_t dance = dance_make(kDancers, 20);
    auto colour_of = [](int32_t d) { return uint32_t(0x20 + 0x10 * d) << 16 | 0x9933u; };
    for (int32_t d = 0; d < kDancers; ++d) {
        const uint32_t rgb = colour_of(d);
        const gm_color_type colour{uint16_t((rgb >> 16) * 257), uint16_t((rgb >> 8 & 0xFF) * 257),
                                   uint16_t((rgb & 0xFF) * 257), 0};
        dr_dancer_color_set(dn_dancer_hndl_indexed_get_f(dance, d), &colour);
    }
    const int32_t score_pages = score_pages_of(dance);
    EXPECT_EQ(score_pages, 4) << "frames 1-14 and 15-20, each over two pages";
    // The first page each dancer's colour is found on; no page inked at its foot.
    std::vector<int32_t> page_of_dancer(kDancers, -1);
    for (int16_t p = 0; p < score_pages; ++p) {
        const std::vector<uint32_t> page = page_of(dance, p);
        if (p < 2) png_save(page, kPageWidth, p == 0 ? "printing_rows_page_1.png" : "printing_rows_page_2.png");
        for (int32_t d = 0; d < kDancers; ++d) {
            int found = 0;
            for (uint32_t pixel : page) found += (pixel & 0xFFFFFF) == colour_of(d);
            if (found >= 20 && page_of_dancer[size_t(d)] == -1) page_of_dancer[size_t(d)] = p;
        }
        EXPECT_EQ(dark_count(page, kPageWidth, {int16_t(kPageHeight - 2), 0, kPageHeight, kPageWidth}), 0)
            << "nothing reaches the page's foot, page " << p;
    }
    for (int32_t d = 0; d < kDancers; ++d) {
        EXPECT_NE(page_of_dancer[size_t(d)], -1) << "dancer " << d << " printed";
        if (d > 0) {
            EXPECT_GE(page_of_dancer[size_t(d)], page_of_dancer[size_t(d - 1)]) << "in order";
        }
    }
    EXPECT_EQ(page_of_dancer[0], 0);
    EXPECT_EQ(page_of_dancer[kDancers - 1], 1);
    // Then a floor page for each dancer.
    bool last = true;
    page_of(dance, int16_t(score_pages + kDancers - 1), &last);
    EXPECT_FALSE(last);
    page_of(dance, int16_t(score_pages + kDancers), &last);
    EXPECT_TRUE(last);
}

// The header line on a page too narrow for all of it leaves out the time, the date, the frame
// rate and the last frame in that order, so that no piece is drawn over another; on a wide page
// every piece stays where it always was.
TEST_F(DancePrintPage, TheHeaderLineLeavesOutWhatDoesNotFitLeastMissedFirst) {
    const int32_t widths[DP_HEADER_PIECES] = {40, 70, 90, 80, 30}; // page, last frame, rate, date, time
    constexpr int32_t kGap = 15, kSpace = 6;
    const struct {
        int32_t right, shown; // the first `shown` of page, last frame, rate, date, time
    } cases[] = {{1000, 5}, {352, 5}, {351, 4}, {316, 4}, {315, 3}, {230, 3}, {229, 2}, {125, 2}, {124, 1}, {20, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.right);
        int32_t lefts[DP_HEADER_PIECES];
        dp_header_line_layout(0, c.right, widths, kGap, kSpace, lefts);
        for (int i = 0; i < DP_HEADER_PIECES; ++i) EXPECT_EQ(lefts[i] != DP_HEADER_LEFT_OUT, i < c.shown) << i;
        for (int i = 1; i < c.shown; ++i) EXPECT_GE(lefts[i], lefts[i - 1] + widths[i - 1] + kGap - 9) << i;
        if (c.shown > 1) {
            EXPECT_LE(lefts[c.shown - 1] + widths[c.shown - 1], c.right);
        }
    }
    int32_t lefts[DP_HEADER_PIECES];
    dp_header_line_layout(10, 1000, widths, kGap, kSpace, lefts);
    const int32_t wide[DP_HEADER_PIECES] = {10, 65, 150, 1000 - 30 - kSpace - 80, 1000 - 30};
    for (int i = 0; i < DP_HEADER_PIECES; ++i) EXPECT_EQ(lefts[i], wide[i]) << i;
}

// A page too narrow for the header line prints the page number alone, never the date and time
// over it; a floor page too narrow for the stage's size beside the dancer's name prints the name
// alone.
TEST_F(DancePrintPage, ANarrowPagesHeaderDrawsNothingOverThePageNumber) {
    const int32_t dance = dance_make(1, 20);
    constexpr int16_t kNarrow = 110;
    constexpr gm_2d_rect_type narrow{0, 0, kPageHeight, kNarrow};
    int16_t top = 0, bottom = 0, page_width = 0, floor_line = 0, name_left = 0;
    int32_t score_pages = 0;
    page_draw(8, 8, [&] {
        score_pages = dp_score_page_count_get_f(dance, &narrow);
        const DP_DANCE_PRINT_TYPE& p = **dp_print_data_get_f(dance);
        int16_t a = 0, d = 0, l = 0;
        gm_text_size_set(p.font_size_title);
        gm_text_info_get(&a, &d, &l);
        top = int16_t(1 + a + d);
        name_left = int16_t(kNarrow / 2 - gm_2d_str_measure_f("Dancer A") / 2);
        gm_text_size_set(p.font_size_header);
        gm_text_info_get(&a, &d, &l);
        bottom = int16_t(top + a + d);
        floor_line = int16_t(bottom + l + p.body_margin);
        page_width = gm_2d_str_measure_f("Page 1");
    });
    const std::vector<uint32_t> page =
        page_draw(kNarrow, kPageHeight, [&] { dp_dance_print_page(dance, 0, &narrow, &narrow); });
    png_save(page, kNarrow, "printing_narrow_header.png");
    EXPECT_GT(dark_count(page, kNarrow, {top, 0, bottom, int16_t(1 + page_width)}), 20) << "the page number";
    EXPECT_EQ(dark_count(page, kNarrow, {top, int16_t(1 + page_width + 2), bottom, kNarrow}), 0)
        << "nothing else on its line";

    const std::vector<uint32_t> floor =
        page_draw(kNarrow, kPageHeight, [&] { dp_dance_print_page(dance, int16_t(score_pages), &narrow, &narrow); });
    png_save(floor, kNarrow, "printing_narrow_floor_page.png");
    EXPECT_GT(dark_count(floor, kNarrow, {floor_line, name_left, int16_t(floor_line + 12), kNarrow}), 20);
    EXPECT_EQ(dark_count(floor, kNarrow, {floor_line, 0, int16_t(floor_line + 12), int16_t(name_left - 1)}), 0)
        << "nothing left of the dancer's name";
}

TEST_F(DancePrintPage, ALayoutOfLessThanOneFrameARowPrintsOneFrameARow) {
    struct {
        int16_t width, title, cell;
        int32_t per_row;
    } cases[] = {{540, 50, 35, 14}, {539, 50, 35, 13}, {120, 50, 35, 2}, {85, 50, 35, 1},
                 {84, 50, 35, 1},   {40, 50, 35, 1},   {540, 50, 0, 1},  {540, 50, -3, 1}};
    for (const auto& c : cases) EXPECT_EQ(dp_frames_per_row_get_f(c.width, c.title, c.cell), c.per_row) << c.width;
    // A cell width of 0 prints one frame a band and does not divide by zero.
    const int32_t dance = dance_make(1, 3);
    (*dp_print_data_get_f(dance))->cell_width = 0;
    const int32_t score_pages = score_pages_of(dance);
    EXPECT_GE(score_pages, 1);
    EXPECT_LE(score_pages, 3);
    bool last = true;
    page_of(dance, int16_t(score_pages), &last);
    EXPECT_FALSE(last) << "the floor page";
    page_of(dance, int16_t(score_pages + 1), &last);
    EXPECT_TRUE(last);
}

// At 30 frames a second every column's time differs from its neighbour's (they all read "0:00"
// when the time showed whole seconds).
TEST_F(DancePrintPage, EachFramesTimeDiffersAt30FramesASecond) {
    const int32_t dance = dance_make(1, 20);
    dn_dance_frame_rate_set(dance, 1800);
    const band time = time_band(dance);
    const std::vector<uint32_t> page = page_of(dance, 0);
    const auto cell = [&](int32_t column) {
        std::vector<uint32_t> pixels;
        const int32_t left = 1 + 50 + column * 35;
        for (int v = time.top; v < time.bottom; ++v)
            for (int h = left + 1; h < left + 34; ++h) pixels.push_back(page[size_t(v) * kPageWidth + size_t(h)]);
        return pixels;
    };
    for (int32_t column = 1; column < 14; ++column) EXPECT_NE(cell(column), cell(column - 1)) << "frame " << column + 1;
}

TEST_F(DancePrintPage, ATimeWiderThanItsColumnIsCondensedFromTheColumnsLeft) {
    const int32_t dance = dance_make(1, 20);
    DP_DANCE_PRINT_HNDL record = dp_print_data_get_f(dance);
    const band time = time_band(dance);
    const int16_t band_top = time.top, band_bottom = time.bottom, time_width = time.first_width;
    const int32_t x = 1 + 50;
    struct {
        int16_t cell;
        bool condensed;
    } cases[] = {{35, false}, {int16_t(time_width), true}, {int16_t(time_width - 4), true}};
    for (const auto& c : cases) {
        (*record)->cell_width = c.cell;
        const std::vector<uint32_t> page = page_of(dance, 0);
        const int at_left = dark_count(page, kPageWidth, {band_top, int16_t(x), band_bottom, int16_t(x + 3)});
        const int before = dark_count(page, kPageWidth, {band_top, int16_t(x - 8), band_bottom, int16_t(x - 1)});
        if (c.condensed) {
            EXPECT_GT(at_left, 0) << "drawn from the column's left, cell " << c.cell;
        } else {
            EXPECT_EQ(at_left, 0) << "centred in a wide column";
        }
        EXPECT_EQ(before, 0) << "never spilling into the names, cell " << c.cell;
    }
}

TEST_F(DancePrintPage, RowHeightsFollowTheNotesTheViewsAndTheAltitudeAllowance) {
    const int32_t dance = dance_make(2, 30);
    ASSERT_TRUE(drf_dancer_frame_altitude_set(dn_dancer_hndl_indexed_get_f(dance, 1), 5, 300.0f, 0));
    ASSERT_GT(dn_dance_height_max_get_f(dance), 0);
    int16_t note_line = 0;
    page_draw(8, 8, [&] {
        int16_t a = 0, d = 0, l = 0;
        gm_text_size_set((**dp_print_data_get_f(dance)).font_size_notes);
        gm_text_info_get(&a, &d, &l);
        note_line = int16_t(a + d + l);
    });
    struct {
        uint8_t view;
        bool notes;
        uint8_t stored_view;
        bool allowance;
    } cases[] = {
        {0, false, 1, true},  // view 0 prints view 0 and stores 1
        {2, false, 2, false}, // exactly view 2: no altitude allowance
        {2, true, 2, false},  {5, false, 5, true}, {1, true, 1, true},
    };
    int16_t allowance = -1;
    for (const auto& c : cases) {
        DP_DANCE_PRINT_HNDL record = dp_print_data_get_f(dance);
        (*record)->view = c.view;
        (*record)->show_notes = c.notes;
        (*record)->note_lines = 3;
        (*record)->zoom = 1000;
        page_of(dance, 0);
        const DP_DANCE_PRINT_TYPE& p = **dp_print_data_get_f(dance);
        EXPECT_EQ(p.view, c.stored_view);
        EXPECT_EQ(p.zoom, 4200) << "set while printing";
        const int16_t extra = int16_t(p.cell_height - p.body_height - (c.notes ? 3 * note_line : 0));
        if (!c.allowance) {
            EXPECT_EQ(extra, 0) << "view " << int(c.view);
        } else {
            EXPECT_GT(extra, 0) << "view " << int(c.view);
            if (allowance >= 0) {
                EXPECT_EQ(extra, allowance);
            }
            allowance = extra;
        }
    }
}

TEST_F(DancePrintPage, PathNumbersThatWouldOverlapPrintTheFirstOnly) {
    int32_t dance = DC_NO_DOCUMENT;
    ASSERT_FALSE(dc_document_create_e(DC_KIND_DANCE, &dance));
    DT_DATA_HNDL dancer = dn_dancer_add_f(dance, nullptr);
    ASSERT_TRUE(dancer);
    DT_DATA_HNDL locations = dr_dancer_info_get_f(dancer, DT_DATA_KIND_KEY_LOCATIONS);
    auto numbers = [&](int32_t frames) {
        return page_draw(200, 200, [&] {
            gm_text_size_set(9);
            dp_path_key_frame_numbers_draw(locations, frames, 100, 100, 9, 10.0f);
        });
    };
    struct {
        float second_x, second_z;
        bool second_drawn;
    } cases[] = {{0, 0, false}, {0.3f, 0.2f, false}, {5, 0, true}, {0, 3, true}};
    for (const auto& c : cases) {
        ASSERT_TRUE(drf_dancer_frame_location_set(dancer, 0, 0, 0, 0));
        ASSERT_TRUE(drf_dancer_frame_location_set(dancer, 1, c.second_x, c.second_z, 0));
        locations = dr_dancer_info_get_f(dancer, DT_DATA_KIND_KEY_LOCATIONS);
        EXPECT_EQ(numbers(2) != numbers(1), c.second_drawn) << c.second_x << ", " << c.second_z;
    }
}

// A note that began in the band above shows its rest in the first cells of the next band, and
// nothing of it lands in the names column.
TEST_F(DancePrintPage, ANoteFromTheBandAboveKeepsToTheCells) {
    const int32_t plain = dance_make(1, 40), noted = dance_make(1, 40);
    DT_DATA_HNDL dancer = dn_dancer_hndl_indexed_get_f(noted, 0);
    ASSERT_FALSE(drf_dancer_frame_note_set_e(dancer, 12, "Sweep the arms wide wide wide and bow low", 3, 0));
    const std::vector<uint32_t> without = page_of(plain, 0), with = page_of(noted, 0);
    constexpr int16_t kNamesRight = 1 + 50, kHeaderBottom = 60;
    const int32_t first_cell_right = kNamesRight + 35;
    int names_changed = 0, cells_changed = 0;
    for (int v = kHeaderBottom; v < kPageHeight; ++v)
        for (int h = 0; h < first_cell_right; ++h) {
            const size_t i = size_t(v) * kPageWidth + size_t(h);
            (h < kNamesRight ? names_changed : cells_changed) += with[i] != without[i];
        }
    EXPECT_EQ(names_changed, 0);
    EXPECT_GT(cells_changed, 0) << "the note's rest in frame 15's cell";
}

} // namespace

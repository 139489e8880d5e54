#include "platform/text_edit.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/memory_manager.h"
#include "host/gfx2d/gfx2d_fixture.h"
#include "platform/clipboard.h"
#include "platform/menu_internal.h"
#include "platform/text_measure.h"
#include "platform_fixture.h"

namespace {

class TextEdit : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        sr_scrap_zero();
    }
    void TearDown() override {
        te_text_edit_dispose(te_);
        sr_scrap_zero();
        PlatformTest::TearDown();
    }
    // A record without a port (nothing drawn) over a rectangle `width` pixels wide.
    te_text_edit_hndl make(const char* text, int16_t width = 400) {
        hg_current_port_set(nullptr);
        const gm_2d_rect_type rect{0, 0, 200, width};
        te_ = te_text_edit_create_f(&rect, &rect, 0);
        EXPECT_TRUE(te_);
        EXPECT_FALSE(te_text_edit_text_set_e(te_, text, int32_t(std::strlen(text))));
        return te_;
    }
    std::string text() const {
        Handle h = te_text_edit_text_get_e(te_);
        return std::string(*h, size_t(te_text_edit_text_size_get_f(te_)));
    }
    void type(const char* keys) {
        for (const char* k = keys; *k; ++k) EXPECT_FALSE(te_text_edit_key_e(te_, uint8_t(*k)));
    }
    int16_t sel_start() const { return (*te_)->sel_start; }
    int16_t sel_end() const { return (*te_)->sel_end; }

    te_text_edit_hndl te_;
};

TEST_F(TextEdit, TypingReplacesTheSelectionAndKeysMoveTheCaret) {
    make("");
    type("Hello wrld");
    EXPECT_EQ(text(), "Hello wrld");
    EXPECT_EQ(sel_start(), 10);
    type("\x1c\x1c\x1c"); // three lefts
    type("o");
    EXPECT_EQ(text(), "Hello world");
    te_text_edit_selection_set(te_, 0, 5);
    EXPECT_EQ(te_text_edit_selection_size_get_f(te_), 5);
    type("Bye");
    EXPECT_EQ(text(), "Bye world");
    type("\x08\x08"); // backspace twice
    EXPECT_EQ(text(), "B world");
    te_text_edit_selection_set(te_, 0, 0);
    type("\x7f"); // forward delete
    EXPECT_EQ(text(), " world");
    type("\x1d\x1d"); // two rights
    EXPECT_EQ(sel_start(), 2);
    type("\x08\x08\x08"); // the third backspace, at the start, deletes nothing
    EXPECT_EQ(text(), "orld");
    EXPECT_EQ(sel_start(), 0);
    type("\x01"); // a control character is not text
    EXPECT_EQ(text(), "orld");
    te_text_edit_selection_set(te_, 100, -3); // clamped and ordered
    EXPECT_EQ(sel_start(), 0);
    EXPECT_EQ(sel_end(), 4);
    te_text_edit_text_delete(te_);
    EXPECT_EQ(text(), "");
}

TEST_F(TextEdit, InsertGoesBeforeTheSelectionAndTheLengthIsBounded) {
    make("abcdef");
    te_text_edit_selection_set(te_, 2, 4);
    EXPECT_FALSE(te_text_edit_insert_e(te_, "XY", 2));
    EXPECT_EQ(text(), "abXYcdef");
    EXPECT_EQ(sel_start(), 4); // the selection moved along with its text
    EXPECT_EQ(sel_end(), 6);

    std::string full(TE_MAX_LENGTH, 'x');
    EXPECT_FALSE(te_text_edit_text_set_e(te_, full.data(), int32_t(full.size())));
    EXPECT_TRUE(te_text_edit_key_e(te_, 'y')); // one past the largest text
    EXPECT_EQ(te_text_edit_text_size_get_f(te_), TE_MAX_LENGTH);
    em_error_reset();
    EXPECT_TRUE(te_text_edit_text_set_e(te_, full.data(), int32_t(full.size()) + 1));
    EXPECT_EQ(te_text_edit_text_size_get_f(te_), TE_MAX_LENGTH);
}

TEST_F(TextEdit, AnErrorPendingFromBeforeStopsNoChangeOfText) {
    make("one");
    em_error_report_with_string("an older error");
    const struct {
        const char* text;
        int16_t lines;
    } cases[] = {{"two\rlines", 2}, {"3", 1}}; // grown, then shrunk
    for (const auto& c : cases) {
        EXPECT_TRUE(te_text_edit_text_set_e(te_, c.text, int32_t(std::strlen(c.text)))) << "the error state";
        EXPECT_EQ(mm_handle_size_get_f(te_text_edit_text_get_e(te_)), int32_t(std::strlen(c.text)));
        EXPECT_EQ(text(), c.text);
        EXPECT_EQ((*te_)->line_count, c.lines) << c.text;
    }
}

TEST_F(TextEdit, CutCopyAndPasteUseTheSystemClipboard) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    hs_screen_close();
    if (hs_screen_open_e(HS_BACKEND_SDL, 200, 100, "text")) GTEST_SKIP() << "no SDL video: " << hs_error_text_f();
    make("one two\rthree");
    te_text_edit_selection_set(te_, 4, 13);
    te_text_edit_text_copy(te_);
    char* system = SDL_GetClipboardText();
    EXPECT_STREQ(system, "two\nthree");
    SDL_free(system);
    EXPECT_EQ(text(), "one two\rthree");
    te_text_edit_text_cut(te_);
    EXPECT_EQ(text(), "one ");
    EXPECT_TRUE(te_text_edit_scrap_size_get_f());
    SDL_SetClipboardText("from\nelsewhere");
    te_text_edit_selection_set(te_, 0, 3);
    te_text_edit_text_paste(te_);
    EXPECT_EQ(text(), "from\relsewhere ");
    EXPECT_EQ(sel_start(), 14);
    EXPECT_EQ((*te_)->line_count, 2);
    // An empty selection copies nothing and leaves the clipboard alone.
    te_text_edit_selection_set(te_, 2, 2);
    te_text_edit_text_copy(te_);
    system = SDL_GetClipboardText();
    EXPECT_STREQ(system, "from\nelsewhere");
    SDL_free(system);
}

TEST_F(TextEdit, LinesWrapAndAnswerTheLineAndOffsetQueries) {
    make("alpha beta gamma\r\rdelta");
    const int16_t narrow = int16_t(tm_text_width_f((*te_)->font, (*te_)->size, "alpha beta", 10) + 2);
    gm_2d_rect_type rect{0, 0, 200, narrow};
    EXPECT_TRUE(te_text_edit_rects_set_f(te_, &rect, &rect));
    EXPECT_FALSE(te_text_edit_rects_set_f(te_, &rect, &rect)); // the same again: nothing to do
    // Lines: "alpha beta " | "gamma\r" | "\r" | "delta"
    ASSERT_EQ((*te_)->line_count, 4);
    EXPECT_EQ((*te_)->line_starts[1], 11);
    EXPECT_EQ((*te_)->line_starts[2], 17);
    EXPECT_EQ((*te_)->line_starts[3], 18);
    EXPECT_EQ((*te_)->line_starts[4], 23);
    struct {
        int32_t offset;
        int16_t line;
    } lines[] = {{0, 0}, {1, 1}, {11, 1}, {12, 2}, {17, 2}, {18, 3}, {22, 4}, {23, 4}, {24, 4}, {1000, 4}};
    for (auto c : lines) EXPECT_EQ(TEGetLine(c.offset, te_), c.line) << c.offset;

    const int16_t height = (*te_)->line_height;
    struct {
        gm_2d_point_type point;
        int16_t offset;
    } hits[] = {{{2, 0}, 0},
                {{-5, 50}, 0},
                {{int16_t(height + 2), 0}, 11},
                {{int16_t(height + 2), 1000}, 16},
                {{int16_t(2 * height + 2), 30}, 17},
                {{int16_t(3 * height + 2), 1000}, 23},
                {{int16_t(10 * height), 0}, 23}};
    for (auto c : hits) EXPECT_EQ(te_text_edit_hit_test_f(te_, c.point), c.offset) << c.point.v << "," << c.point.h;
    const gm_2d_point_type at = te_text_edit_offset_point_get_f(te_, 12);
    EXPECT_EQ(at.v, 2 * height);
    EXPECT_EQ(at.h, tm_text_width_f((*te_)->font, (*te_)->size, "g", 1));
    EXPECT_EQ(te_text_edit_hit_test_f(te_, {int16_t(at.v - 2), at.h}), 12);
}

TEST_F(TextEdit, TheCaretAfterAFinalReturnStandsOnTheNextLine) {
    canvas screen(120, 80);
    hg_current_port_set(screen.port());
    const gm_2d_rect_type rect{0, 4, 80, 120};
    te_ = te_text_edit_create_f(&rect, &rect, 0);
    hg_current_port_set(nullptr);
    const char text[] = "ab\r";
    te_text_edit_text_set_e(te_, text, 3);
    ASSERT_EQ((*te_)->line_count, 1);
    hg_current_port_set(screen.port());
    te_text_edit_caret_draw(te_, 3);
    const int16_t height = (*te_)->line_height;
    int top = 1000, bottom = -1, left = 1000;
    for (int v = 0; v < 80; ++v)
        for (int h = 0; h < 120; ++h)
            if (screen.at(h, v) != WHITE_PIXEL)
                top = std::min(top, v), bottom = std::max(bottom, v), left = std::min(left, h);
    EXPECT_EQ(left, 3); // one pixel left of the line's start
    EXPECT_GE(top, height);
    EXPECT_LT(bottom, 2 * height);
    te_text_edit_caret_draw(te_, 3); // drawing it again takes it away
    EXPECT_EQ(screen.count(WHITE_PIXEL), 120 * 80);
    hg_current_port_set(nullptr);
}

TEST_F(TextEdit, ClicksPlaceExtendAndSelectWords) {
    make("first second third");
    const int16_t width = tm_text_width_f((*te_)->font, (*te_)->size, "first sec", 9);
    EXPECT_FALSE(te_text_edit_click_e(te_, {4, width}, false));
    EXPECT_EQ(sel_start(), 9);
    EXPECT_EQ(sel_end(), 9);
    EXPECT_FALSE(te_text_edit_click_e(te_, {4, 1000}, true)); // shift-click extends to the end
    EXPECT_EQ(sel_start(), 9);
    EXPECT_EQ(sel_end(), 18);
    te_text_edit_click_e(te_, {4, width}, false);
    te_text_edit_click_e(te_, {4, width}, false); // a double click selects the word
    EXPECT_EQ(sel_start(), 6);
    EXPECT_EQ(sel_end(), 12);
}

// A double click takes a word, or a number whole with its sign and its decimal point or comma,
// so that typing replaces all of "0.89"; Ctrl+A takes the whole text and other command keys
// leave it alone.
TEST_F(TextEdit, ADoubleClickTakesAWholeNumberAndCtrlATheWholeText) {
    const std::string cyrillic = "\x1A\xD0\x90\x1A\xD0\xBD"; // two wide letters
    struct {
        std::string text;
        int32_t at;
        std::string word;
    } cases[] = {
        {"0.89", 3, "0.89"},
        {"0.89", 1, "0.89"},
        {"0.89", 4, "0.89"},
        {"-12.5 m", 3, "-12.5"},
        {"x = 3,25;", 6, "3,25"},
        {"(.5)", 2, ".5"},
        {"1 - 2", 4, "2"},
        {"a-3", 3, "3"},
        {"a.b", 2, "b"},
        {"end.", 2, "end"},
        {"first second", 8, "second"},
        {"a  b", 2, ""},
        {cyrillic + " x", 3, cyrillic},
    };
    for (const auto& c : cases) {
        int32_t start = -1, end = -1;
        te_text_word_get(c.text.data(), int32_t(c.text.size()), c.at, &start, &end);
        EXPECT_EQ(c.text.substr(size_t(start), size_t(end - start)), c.word) << c.text << " at " << c.at;
    }
    make("0.89");
    const int16_t h = int16_t(tm_text_width_f((*te_)->font, (*te_)->size, "0.8", 3) - 2); // on the 8
    te_text_edit_click_e(te_, {4, h}, false);
    te_text_edit_click_e(te_, {4, h}, false);
    type("4");
    EXPECT_EQ(text(), "4");
    te_text_edit_text_set_e(te_, "12.5", 4);
    te_text_edit_selection_set(te_, 2, 2);
    EXPECT_FALSE(te_text_edit_command_key_f(te_, 'c'));
    EXPECT_EQ(sel_start(), 2);
    EXPECT_TRUE(te_text_edit_command_key_f(te_, 'a'));
    EXPECT_EQ(sel_start(), 0);
    EXPECT_EQ(sel_end(), 4);
    EXPECT_EQ(text(), "12.5");
}

// The columns holding ink (non-white pixels) in a band of rows.
std::pair<int, int> ink_columns(const canvas& screen, int top, int bottom) {
    int left = 1000, right = -1;
    for (int v = top; v < bottom; ++v)
        for (int h = 0; h < screen.width(); ++h)
            if (screen.at(h, v) != WHITE_PIXEL) left = std::min(left, h), right = std::max(right, h);
    return {left, right};
}

TEST_F(TextEdit, TheTextIsDrawnWithItsSelectionAndBoxesAreJustified) {
    canvas screen(200, 60);
    hg_current_port_set(screen.port());
    const gm_2d_rect_type rect{0, 0, 60, 200};
    te_ = te_text_edit_create_f(&rect, &rect, 0);
    te_text_edit_text_set_e(te_, "mmmm iiii", 9);
    te_text_edit_selection_set(te_, 0, 4);
    te_text_edit_update(te_, &rect); // inactive: text only
    const int16_t height = (*te_)->line_height;
    const int16_t mmmm = te_text_edit_offset_point_get_f(te_, 4).h;
    int inverted = 0;
    for (int h = 0; h < mmmm; ++h) inverted += screen.at(h, 1) != WHITE_PIXEL;
    EXPECT_EQ(inverted, 0);
    te_text_edit_activate(te_); // drawn again, the selection inverted
    inverted = 0;
    for (int h = 0; h < mmmm; ++h) inverted += screen.at(h, 1) != WHITE_PIXEL;
    EXPECT_EQ(inverted, mmmm);
    EXPECT_EQ(screen.at(mmmm + 2, 1), WHITE_PIXEL);
    te_text_edit_deactivate(te_);

    // Where the ink of a justified box lies: its left edge, middle or right edge.
    struct {
        int16_t justification;
        int edge;
        int (*measured)(int left, int right);
    } boxes[] = {{TE_JUST_LEFT, 0, [](int left, int) { return left; }},
                 {TE_JUST_CENTER, 100, [](int left, int right) { return (left + right) / 2; }},
                 {TE_JUST_RIGHT, 199, [](int, int right) { return right; }}};
    for (auto b : boxes) {
        gm_2d_rect_clear(&rect);
        te_text_box_draw("centre", 6, &rect, b.justification);
        const auto [left, right] = ink_columns(screen, 0, height);
        ASSERT_LE(left, right);
        EXPECT_NEAR(b.measured(left, right), b.edge, 3) << b.justification;
    }
    hg_current_port_set(nullptr);
}

// A text box erases and writes only where it lies within the caller's clip (a note that began
// off to the left of a row of cells leaves the names beside it alone).
TEST_F(TextEdit, ATextBoxKeepsWithinTheClipItIsDrawnIn) {
    canvas screen(200, 60);
    hg_current_port_set(screen.port());
    const gm_2d_rect_type all{0, 0, 60, 200}, cells{0, 100, 60, 200};
    gm_2d_rect_fill(&all); // black ground: an erase shows as white
    gm_clip_push_set(&cells);
    te_text_box_draw("mmmm mmmm mmmm mmmm mmmm mmmm", 29, &all, TE_JUST_LEFT);
    gm_clip_pop();
    int outside = 0, inside = 0;
    for (int v = 0; v < 60; ++v)
        for (int h = 0; h < 200; ++h) (h < 100 ? outside : inside) += screen.at(h, v) != BLACK_PIXEL;
    EXPECT_EQ(outside, 0);
    EXPECT_GT(inside, 1000) << "erased and written inside";
    hg_current_port_set(nullptr);
}

std::vector<hs_rect>& overlays() {
    static std::vector<hs_rect> seen;
    return seen;
}

void overlay_note() {
    if (int32_t window = hs_window_next_f(0)) {
        hs_rect r{};
        hs_window_content_rect_get(window, &r);
        overlays().push_back(r);
    }
}

TEST_F(TextEdit, AControlClickOpensTheEditMenuAndPasteWorks) {
    make("keep this");
    Handle clip = mm_handle_from_ptr_f("pasted", 6);
    sr_scrap_put_e(clip, SR_KIND_TEXT);
    mm_handle_dispose(clip);
    te_text_edit_selection_set(te_, 5, 9);

    // The Super key (the control key) held, then a click at (60, 100) released over Paste.
    SDL_Event super{};
    super.type = SDL_KEYDOWN;
    super.key.keysym.scancode = SDL_SCANCODE_LGUI;
    super.key.keysym.sym = SDLK_LGUI;
    super.key.keysym.mod = KMOD_LGUI;
    push(super);
    const int16_t menu_number_before = mn_menu_create("probe");
    mn_menu_dispose(menu_number_before);
    gm_2d_rect_type first{}, paste{};
    const int16_t probe = mn_menu_create("Edit");
    for (const char* name : {"Cut", "Copy", "Paste", "Clear"}) mn_item_append(probe, name);
    mn_item_rect_get(probe, 1, &first);
    mn_item_rect_get(probe, 3, &paste);
    mn_menu_dispose(probe);
    const gm_2d_point_type click{60, 100};
    const gm_2d_point_type over_paste{int16_t(click.v - 10 + (paste.top + paste.bottom) / 2), int16_t(click.h)};
    drag(click, {over_paste});
    EventRecord down{};
    ASSERT_TRUE(he_event_next_wait_f(HE_M_DOWN_MASK, &down, 60, nullptr));
    ASSERT_TRUE(down.modifiers & HE_CONTROL_KEY);
    overlays().clear();
    mn_menu_track_observer_set(overlay_note);
    EXPECT_FALSE(te_text_edit_click_e(te_, click, false));
    mn_menu_track_observer_set(nullptr);
    EXPECT_EQ(text(), "keep pasted");
    ASSERT_FALSE(overlays().empty());
    EXPECT_EQ(overlays().front().top, click.v - 10 - first.top);
    EXPECT_EQ(overlays().front().left, click.h - 10);
    EXPECT_EQ(mn_menu_ref_get_f(menu_number_before), nullptr); // the menu is gone again
}

} // namespace

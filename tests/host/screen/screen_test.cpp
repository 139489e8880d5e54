/*
 * Drives the window compositor through its public calls, mostly on a headless 200 x 150 screen
 * that a fixture opens and closes around each test. A typical test makes windows, fills their
 * content, reports the changed pixels, composes, and reads the result back. An independent pixman
 * blend is the reference for whole-screen checks. Window order, invalid and visible regions, hit
 * testing, frame painting, resizing and cursors are checked on the same kind of screen. The SDL
 * tests near the end use its offscreen driver and compare what is shown with headless output or
 * the composed surface.
 */
#include "host/screen/screen.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <tuple>
#include <vector>

namespace {

// Each colour is one 32-bit value with alpha in the top byte, then red, green and blue. That is
// pixman's a8r8g8b8 layout, which screen_blended relies on.
constexpr uint32_t RED = 0xffff0000;
constexpr uint32_t GREEN = 0xff00ff00;
constexpr uint32_t BLUE = 0xff0000ff;
constexpr uint32_t WHITE = 0xffffffff;
constexpr uint32_t HALF_BLACK = 0x80000000; // premultiplied: black at half coverage

// The column comes first, then the row. The stride counts bytes, so a pixel lies at v * stride + h
// * 4. The point must be inside the surface.
uint32_t pixel(const hs_surface* s, int32_t h, int32_t v) {
    uint32_t value;
    std::memcpy(&value, s->pixels + static_cast<size_t>(v) * s->stride + h * 4, 4);
    return value;
}

// Fills the surface without telling the screen.
void fill_unseen(const hs_surface* s, uint32_t color) {
    // Goes row by row through the stride, because a surface may be a view into a wider one: the
    // bytes between the end of one row and the start of the next belong to its surroundings and
    // must stay as they are.
    for (int32_t v = 0; v < s->height; ++v)
        for (int32_t h = 0; h < s->width; ++h)
            std::memcpy(s->pixels + static_cast<size_t>(v) * s->stride + h * 4, &color, 4);
}

// Reports the area after writing it, by its first pixel, stride and size. Without the report a
// compose may keep showing the old pixels, which is what fill_unseen is used to prove.
void fill(const hs_surface* s, uint32_t color) {
    fill_unseen(s, color);
    hs_pixels_changed(s->pixels, s->stride, s->width, s->height);
}

// The part of a surface inside a rectangle of it.
hs_surface part_of(const hs_surface* s, hs_rect r) {
    // The result is a view and owns nothing: it shares the parent's pixels and stride, and is good
    // only as long as they are. For {10, 10, 15, 15} (top, left, bottom, right) it is 5 x 5 and
    // starts 10 strides plus 40 bytes in.
    return {r.right - r.left, r.bottom - r.top, s->stride,
            s->pixels + size_t(r.top) * size_t(s->stride) + size_t(r.left) * 4};
}

// Close channel by channel (compositing rounds by at most one step).
bool near(uint32_t a, uint32_t b) {
    // Takes the four 8-bit channels in turn, alpha included. 0x7f against 0x80 passes, 0x7f
    // against 0x81 fails. Comparing whole values would not do, as a step of one in red is a
    // difference of 65536.
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff)) > 1) return false;
    return true;
}

// The rectangles of a pixman region never overlap, so their areas can simply be added up. The
// boxes belong to the region and are not freed here.
int64_t region_area(pixman_region32_t* region) {
    int count = 0;
    pixman_box32_t* boxes = pixman_region32_rectangles(region, &count);
    int64_t area = 0;
    for (int i = 0; i < count; ++i) area += int64_t(boxes[i].x2 - boxes[i].x1) * (boxes[i].y2 - boxes[i].y1);
    return area;
}

// Gives each test an open headless screen of its own. TearDown closes whichever screen is open by
// then, so a test may close the first one and open another.
class HostScreen : public ::testing::Test {
protected:
    // Calls ending in _e return true on failure, hence the ASSERT_FALSE.
    void SetUp() override { ASSERT_FALSE(hs_screen_open_e(HS_BACKEND_HEADLESS, 200, 150, "test")); }
    void TearDown() override {
        hs_frame_painter_set(nullptr);
        hs_screen_close();
    }

    // A frameless window filled with one colour.
    static int32_t solid(hs_rect content, uint32_t color, uint16_t flags = HS_WINDOW_VISIBLE) {
        int32_t w = hs_window_create_f(content, HS_FRAME_NONE, 0, flags);
        // An ASSERT can't be used here, since it returns without a value and this function has to
        // return the window.
        EXPECT_NE(w, 0);
        fill(hs_window_content_surface_get_f(w), color);
        return w;
    }
};

// The rectangle is in screen coordinates, in the order top, left, bottom, right. Windows are made
// in list order and each new plain window goes behind the earlier ones, so the first of a case is
// in front unless to_front changes that.
struct window_spec {
    hs_rect content;
    uint32_t color;
    uint16_t flags;
    bool to_front; // brought to the front after all are made, in order
};
// A point of the screen and the colour it must have. The column comes first here, the reverse of
// hs_point and hs_rect, which start with the vertical value.
struct probe {
    int16_t h, v;
    uint32_t expected;
};
struct composite_case {
    const char* name;
    std::vector<window_spec> windows;
    std::vector<probe> probes;
};

// Window a covers columns 20 to 79 and rows 40 to 99, and b columns 50 to 109 and rows 60 to 119.
// The probe at (60, 70) lies in both, so its colour tells which one is in front, while (30, 50)
// lies in a alone.
TEST_F(HostScreen, CompositesWindowsInOrderClippedToTheScreen) {
    const hs_rect a{40, 20, 100, 80}, b{60, 50, 120, 110};
    // In the translucent case, black at coverage 128 over white leaves 255 * (255 - 128) / 255 =
    // 127, the 0x7f expected in each colour channel. Alpha adds up to 128 + 127 = 255, so the
    // screen stays opaque.
    const std::vector<composite_case> cases = {
        {"a later window goes behind",
         {{a, RED, HS_WINDOW_VISIBLE, false}, {b, GREEN, HS_WINDOW_VISIBLE, false}},
         {{60, 70, RED}, {100, 110, GREEN}, {30, 50, RED}, {5, 30, HS_DESKTOP_COLOR}}},
        {"bring to front",
         {{a, RED, HS_WINDOW_VISIBLE, false}, {b, GREEN, HS_WINDOW_VISIBLE, true}},
         {{60, 70, GREEN}, {30, 50, RED}}},
        {"hidden shows what lies below",
         {{a, RED, 0, false}, {b, GREEN, HS_WINDOW_VISIBLE, false}},
         {{60, 70, GREEN}, {30, 50, HS_DESKTOP_COLOR}}},
        {"off the screen's edges",
         {{{130, -30, 170, 30}, BLUE, HS_WINDOW_VISIBLE, false}},
         {{0, 130, BLUE}, {29, 149, BLUE}, {30, 140, HS_DESKTOP_COLOR}}},
        {"menu bar above windows, overlays above it",
         {{{0, 0, 60, 60}, RED, HS_WINDOW_VISIBLE, false},
          {{10, 100, 40, 140}, BLUE, HS_WINDOW_VISIBLE | HS_WINDOW_OVERLAY, false}},
         {{10, 5, WHITE}, {10, 30, RED}, {120, 15, BLUE}, {120, 35, BLUE}}},
        {"overlays stay above a plain window brought to front",
         {{{30, 30, 90, 90}, BLUE, HS_WINDOW_VISIBLE | HS_WINDOW_OVERLAY, false},
          {{30, 30, 90, 90}, RED, HS_WINDOW_VISIBLE, true}},
         {{50, 50, BLUE}}},
        {"translucent overlay blends",
         {{a, WHITE, HS_WINDOW_VISIBLE, false}, {a, HALF_BLACK, HS_WINDOW_VISIBLE | HS_WINDOW_OVERLAY, false}},
         {{30, 50, 0xff7f7f7f}}},
    };
    for (const composite_case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int32_t> made;
        for (const window_spec& spec : c.windows) made.push_back(solid(spec.content, spec.color, spec.flags));
        for (size_t i = 0; i < c.windows.size(); ++i)
            if (c.windows[i].to_front) hs_window_bring_to_front(made[i]);
        const hs_surface* screen = hs_screen_compose_f();
        ASSERT_NE(screen, nullptr);
        for (const probe& p : c.probes)
            EXPECT_TRUE(near(pixel(screen, p.h, p.v), p.expected))
                << "at (" << p.h << ", " << p.v << "): " << std::hex << pixel(screen, p.h, p.v);
        // All cases share one screen, so each has to leave an empty desktop for the next.
        for (int32_t w : made) hs_window_dispose(w);
    }
}

// The screen as the plain blend of the desktop, every visible window back to front, the menu
// bar and the overlays: what composing must give, whatever it leaves out or copies.
std::vector<uint32_t> screen_blended() {
    hs_rect screen;
    hs_screen_rect_get(&screen);
    // The screen's rectangle starts at 0, 0, so its right and bottom are the width and height. The
    // pixman image draws straight into this vector, which must therefore not be resized while the
    // image is in use.
    std::vector<uint32_t> out(size_t(screen.right) * size_t(screen.bottom), HS_DESKTOP_COLOR);
    pixman_image_t* target =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, screen.right, screen.bottom, out.data(), screen.right * 4);
    // Wraps the surface's own memory without copying it, so the unref frees only the wrapper. OVER
    // expects premultiplied colours, as HALF_BLACK is. Pixman clips to the target, so windows that
    // reach past the screen, even at negative places, need no special care.
    auto blend = [target](const hs_surface* s, int32_t left, int32_t top) {
        pixman_image_t* image = pixman_image_create_bits(PIXMAN_a8r8g8b8, s->width, s->height,
                                                         reinterpret_cast<uint32_t*>(s->pixels), s->stride);
        pixman_image_composite32(PIXMAN_OP_OVER, image, nullptr, target, 0, 0, 0, 0, left, top, s->width, s->height);
        pixman_image_unref(image);
    };
    // The walk runs from the front, while OVER needs the back first, so the list is collected and
    // then read in reverse.
    std::vector<int32_t> front_to_back;
    for (int32_t w = hs_window_next_f(0); w; w = hs_window_next_f(w)) front_to_back.push_back(w);
    auto windows = [&](bool overlays) {
        for (auto it = front_to_back.rbegin(); it != front_to_back.rend(); ++it) {
            // Each of the two passes takes only the visible windows of its own kind and keeps
            // their order.
            if (!hs_window_visible_f(*it) || hs_window_overlay_f(*it) != overlays) continue;
            hs_rect whole;
            hs_window_whole_rect_get(*it, &whole);
            blend(hs_window_surface_get_f(*it), whole.left, whole.top);
        }
    };
    windows(false);
    // The menu bar goes between the passes because it hides plain windows and is itself hidden by
    // overlays.
    blend(hs_menu_bar_surface_get_f(), 0, 0);
    windows(true);
    pixman_image_unref(target);
    return out;
}

// Fills the rows from `v` down with one colour.
void fill_below(const hs_surface* s, int32_t v, uint32_t color) {
    // A view from row v to the last row in full width, so that only those rows are written and
    // reported. v has to be less than the height.
    const hs_surface part = part_of(s, {int16_t(v), 0, int16_t(s->height), int16_t(s->width)});
    fill(&part, color);
}

// Composes, and expects the screen to be the plain blend of everything.
void expect_plain_blend(const char* when) {
    SCOPED_TRACE(when);
    // The compose comes before the reference is made, because it is also what has changed frames
    // painted. Blending first could take in a frame that the compose then paints anew.
    const hs_surface* screen = hs_screen_compose_f();
    ASSERT_NE(screen, nullptr);
    const std::vector<uint32_t> expected = screen_blended();
    size_t differing = 0, first = 0;
    // Runs from the last pixel to the first, so `first` ends up as the lowest index that differs.
    // One index serves both buffers, which needs the composed rows to be packed, with a stride of
    // four times the width. The comparison is exact, without the tolerance of near.
    for (size_t i = expected.size(); i-- > 0;)
        if (reinterpret_cast<const uint32_t*>(screen->pixels)[i] != expected[i]) ++differing, first = i;
    EXPECT_EQ(differing, 0u) << "first at (" << first % size_t(screen->width) << ", " << first / size_t(screen->width)
                             << ")";
}

// Composing copies opaque contents and leaves out what they hide: framed windows with shadows,
// translucent contents and overlays over each other must still come out as the plain blend,
// after a move, a close and a change of order.
TEST_F(HostScreen, ComposingGivesThePlainBlendOfEveryWindow) {
    const int32_t document = hs_window_create_f({40, 20, 100, 111}, HS_FRAME_DOCUMENT, 0, HS_WINDOW_VISIBLE);
    const hs_surface* document_content = hs_window_content_surface_get_f(document);
    fill(document_content, GREEN);
    // The content is 91 pixels wide, so column 90 is the last of row 0. One such pixel is enough
    // to make the window no longer wholly opaque, and a search for opaque rows that stops short of
    // the row's end would miss it.
    const hs_surface last = part_of(document_content, {0, 90, 1, 91}); // one translucent pixel, at the end of a row
    fill(&last, HALF_BLACK);
    const int32_t shadowed = hs_window_create_f({60, 60, 120, 150}, HS_FRAME_SHADOWED, 0, HS_WINDOW_VISIBLE);
    fill(hs_window_content_surface_get_f(shadowed), RED);
    hs_window_bring_to_front(shadowed);
    const int32_t translucent = hs_window_create_f({30, 100, 80, 190}, HS_FRAME_MODAL, 0, HS_WINDOW_VISIBLE);
    // The content is 50 rows high: the upper 25 stay as they were made and the lower 25 are half
    // covered, so both kinds meet in one window.
    fill_below(hs_window_content_surface_get_f(translucent), 25, HALF_BLACK);
    // Hangs over the left and bottom edges: columns -10 to 49 and rows 120 to 169 of a 200 x 150
    // screen.
    solid({120, -10, 170, 50}, BLUE);
    const int32_t overlay = solid({10, 150, 40, 190}, BLUE, HS_WINDOW_VISIBLE | HS_WINDOW_OVERLAY);
    // The lower 15 of the overlay's 30 rows become wholly transparent, so the windows below must
    // show through them. Its upper rows start at screen row 10 and so lie partly over the menu
    // bar.
    fill_below(hs_window_content_surface_get_f(overlay), 15, 0);

    expect_plain_blend("as made");
    // hs_window_move takes the horizontal place first, so the content now starts at column 10 and
    // row 8, which is inside the menu bar's rows.
    hs_window_move(shadowed, 10, 8);
    expect_plain_blend("the shadowed window moved under the menu bar");
    hs_window_dispose(document);
    expect_plain_blend("the document closed");
    hs_window_bring_to_front(translucent);
    expect_plain_blend("the translucent window brought to front");
}

// A compose composes only what changed since the last one: after each kind of change, one
// after another, the screen is still the plain blend of everything.
TEST_F(HostScreen, EachComposeAfterAChangeGivesThePlainBlend) {
    // Static, so that the painter can read it without capturing anything; one of the changes below
    // sets it to another colour.
    static uint32_t bar_color = WHITE;
    hs_menu_bar_painter_set([] { fill(hs_menu_bar_surface_get_f(), bar_color); });
    const int32_t document = hs_window_create_f({40, 20, 100, 111}, HS_FRAME_DOCUMENT, HS_BOX_CLOSE, HS_WINDOW_VISIBLE);
    fill(hs_window_content_surface_get_f(document), GREEN);
    const int32_t shadowed = hs_window_create_f({60, 60, 120, 150}, HS_FRAME_SHADOWED, 0, HS_WINDOW_VISIBLE);
    fill(hs_window_content_surface_get_f(shadowed), RED);
    const int32_t translucent = hs_window_create_f({30, 100, 80, 190}, HS_FRAME_MODAL, 0, HS_WINDOW_VISIBLE);
    fill_below(hs_window_content_surface_get_f(translucent), 25, HALF_BLACK);
    // Made without the visible flag; it takes part in the picture only after the "shown" change.
    const int32_t hidden = solid({50, 10, 90, 70}, BLUE, 0);
    expect_plain_blend("as made");

    // Kept outside the list because one change opens the menu and a later one disposes of it.
    int32_t menu = 0;
    const auto paint = [](int32_t window, hs_rect r, uint32_t color) {
        const hs_surface part = part_of(hs_window_content_surface_get_f(window), r);
        fill(&part, color);
    };
    // The order of the entries matters, as each change acts on what the earlier ones left. The
    // translucent window is hidden before it is shown again, the menu is opened before it is
    // closed, and `shadowed` is disposed of only after its last use. A new entry has to respect
    // this.
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"drawn into a window",
         [&] {
             paint(document, {5, 5, 20, 30}, BLUE);
         }},
        {"a translucent hole drawn into an opaque window",
         [&] {
             paint(shadowed, {10, 10, 30, 40}, HALF_BLACK);
         }},
        {"the hole drawn over again",
         [&] {
             paint(shadowed, {10, 10, 30, 40}, GREEN);
         }},
        {"the translucent window painted opaque", [&] { fill(hs_window_content_surface_get_f(translucent), BLUE); }},
        {"moved under the menu bar", [&] { hs_window_move(shadowed, 10, 8); }},
        {"moved off the screen's edge", [&] { hs_window_move(document, 150, 120); }},
        {"grown", [&] { ASSERT_FALSE(hs_window_size_set_e(document, 120, 90)); }},
        {"shrunk", [&] { ASSERT_FALSE(hs_window_size_set_e(shadowed, 20, 10)); }},
        {"shown", [&] { hs_window_show(hidden); }},
        {"hidden", [&] { hs_window_hide(translucent); }},
        {"brought to front", [&] { hs_window_bring_to_front(document); }},
        {"sent behind", [&] { hs_window_send_behind(hidden, shadowed); }},
        {"a menu opened over them",
         [&] {
             // The overlay flag puts the menu above all plain windows at once, although a new
             // plain window would start at the back. The strip painted next covers the first 20
             // rows of its 75 x 75 content.
             menu = hs_window_create_f({25, 5, 100, 80}, HS_FRAME_SHADOWED, 0, HS_WINDOW_VISIBLE | HS_WINDOW_OVERLAY);
             paint(menu, {0, 0, 20, 75}, BLUE);
         }},
        {"the menu closed", [&] { hs_window_dispose(menu); }},
        {"the menu bar painted again",
         [&] {
             // Only the colour is set here; the drawing is left to the painter installed at the
             // start of the test.
             bar_color = GREEN;
             hs_menu_bar_invalidate();
         }},
        {"highlighted", [&] { hs_window_hilite_set(hidden, true); }},
        {"the translucent window shown again", [&] { hs_window_show(translucent); }},
        {"closed", [&] { hs_window_dispose(shadowed); }},
        {"the screen resized", [&] { ASSERT_FALSE(hs_screen_resize_e(260, 180)); }},
    };
    for (const auto& [name, change] : changes) {
        // Exactly one change lies between two composes, so a missed update shows up under the name
        // of the change that caused it and is not covered by a later one.
        change();
        expect_plain_blend(name);
    }
    // The fixture takes off the frame painter only, so the menu bar painter has to be removed
    // here.
    hs_menu_bar_painter_set(nullptr);
}

// A compose with nothing changed composes nothing, and one after a change only what changed:
// pixels written without telling the screen do not show until it is told of them.
TEST_F(HostScreen, AComposeComposesOnlyWhatItWasToldChanged) {
    const int32_t window = solid({40, 20, 100, 120}, GREEN);
    // The same pointer is read after the later composes, so the test counts on the composed
    // surface staying in place while the screen keeps its size.
    const hs_surface* screen = hs_screen_compose_f();
    const hs_surface* content = hs_window_content_surface_get_f(window);
    fill_unseen(content, RED);
    hs_screen_compose_f();
    // The content is red by now but nobody reported it, so the screen must still show the old
    // green.
    EXPECT_EQ(pixel(screen, 50, 60), GREEN);
    // Content rows and columns 10 to 14. With the window at column 20 and row 40, that is screen
    // columns 30 to 34 and rows 50 to 54. The probes below take the first and last pixel of the
    // area and the first one past it, which must remain green.
    const hs_surface told = part_of(content, {10, 10, 15, 15});
    hs_pixels_changed(told.pixels, told.stride, told.width, told.height);
    const uint32_t elsewhere[4] = {};
    hs_pixels_changed(reinterpret_cast<const uint8_t*>(elsewhere), 8, 2, 2); // not the screen's: ignored
    hs_screen_compose_f();
    EXPECT_EQ(pixel(screen, 20 + 10, 40 + 10), RED);
    EXPECT_EQ(pixel(screen, 20 + 14, 40 + 14), RED);
    EXPECT_EQ(pixel(screen, 20 + 15, 40 + 15), GREEN);
    EXPECT_EQ(pixel(screen, 50, 60), GREEN);
}

// A walk starts with hs_window_next_f(0) and ends when it returns 0, which is never a window's id.
// The overlay `o` is made last and still comes first, and the hidden `c` keeps its place in the
// order.
TEST_F(HostScreen, OrderWalksOverlaysFirstAndFrontSkipsHiddenAndOverlays) {
    int32_t a = solid({30, 10, 50, 50}, RED);
    int32_t b = solid({30, 10, 50, 50}, RED);
    int32_t c = solid({30, 10, 50, 50}, RED, 0);
    int32_t o = solid({30, 10, 50, 50}, RED, HS_WINDOW_VISIBLE | HS_WINDOW_OVERLAY);
    std::vector<int32_t> walk;
    for (int32_t w = hs_window_next_f(0); w; w = hs_window_next_f(w)) walk.push_back(w);
    EXPECT_EQ(walk, (std::vector<int32_t>{o, a, b, c}));
    EXPECT_EQ(hs_window_front_f(), a);

    hs_window_bring_to_front(c); // hidden: in front, but not the front window
    EXPECT_EQ(hs_window_next_f(o), c);
    EXPECT_EQ(hs_window_front_f(), a);
    hs_window_send_behind(a, b); // a directly behind b
    walk.clear();
    for (int32_t w = hs_window_next_f(0); w; w = hs_window_next_f(w)) walk.push_back(w);
    EXPECT_EQ(walk, (std::vector<int32_t>{o, c, b, a}));
    // Behind 0 means behind everything, so the order becomes o, b, a, c.
    hs_window_send_behind(c, 0);
    EXPECT_EQ(hs_window_next_f(a), c);
    hs_window_send_behind(b, o); // an overlay is no place for a plain window: to the back
    EXPECT_EQ(hs_window_next_f(c), b);
    EXPECT_EQ(hs_window_next_f(b), 0);
    // An unknown id gives 0, the same answer as for the last window, so a walk simply ends there.
    EXPECT_EQ(hs_window_next_f(12345), 0);
}

// The content is 50 rows by 100 columns, and the rectangles given to invalidate and validate count
// from its top left corner.
TEST_F(HostScreen, InvalidAreaAccumulatesInsideTheContent) {
    int32_t w = hs_window_create_f({40, 20, 90, 120}, HS_FRAME_DOCUMENT, 0, HS_WINDOW_VISIBLE);
    ASSERT_NE(w, 0);
    pixman_region32_t region;
    pixman_region32_init(&region);
    hs_window_invalid_region_get(w, &region);
    EXPECT_EQ(region_area(&region), 100 * 50); // a new window is wholly invalid

    // A null rectangle stands for the whole content.
    hs_window_validate(w, nullptr);
    EXPECT_FALSE(hs_window_invalid_f(w));
    // Only rows 40 to 49 and columns 90 to 99 lie inside the content, so 10 x 10 pixels are added
    // and the rest is cut off.
    hs_rect part{40, 90, 60, 130}; // reaches past the content's right edge
    hs_window_invalidate(w, &part);
    hs_window_invalid_region_get(w, &region);
    EXPECT_EQ(region_area(&region), 10 * 10);
    // Top equals bottom, so the rectangle holds no pixels; the next count also shows that it added
    // nothing.
    hs_rect empty{5, 5, 5, 9};
    hs_window_invalidate(w, &empty);
    // Takes the upper 5 of the 10 invalid rows away and leaves 10 x 5.
    hs_rect cut{40, 90, 45, 100};
    hs_window_validate(w, &cut);
    hs_window_invalid_region_get(w, &region);
    EXPECT_EQ(region_area(&region), 10 * 5);

    hs_window_move(w, 60, 70); // moving exposes nothing: the window keeps its pixels
    hs_window_invalid_region_get(w, &region);
    EXPECT_EQ(region_area(&region), 10 * 5);

    hs_window_invalidate(12345, nullptr); // unknown windows are ignored
    // The region still holds the 50 pixels from the call before, so finding it empty proves that
    // it is cleared for an unknown window.
    hs_window_invalid_region_get(12345, &region);
    EXPECT_FALSE(pixman_region32_not_empty(&region));
    pixman_region32_fini(&region);
}

// Going from 30 x 20 to 40 x 10 keeps the 30 x 10 pixels common to both sizes. Columns 30 to 39
// are new, start out white and are the only invalid part, 10 x 10; the rows cut off add nothing.
TEST_F(HostScreen, ResizeKeepsPixelsThatFitAndInvalidatesOnlyTheNewPart) {
    int32_t w = solid({40, 20, 60, 50}, GREEN); // 30 x 20
    hs_window_validate(w, nullptr);
    ASSERT_FALSE(hs_window_size_set_e(w, 40, 10)); // wider, shorter
    const hs_surface* content = hs_window_content_surface_get_f(w);
    EXPECT_EQ(content->width, 40);
    EXPECT_EQ(content->height, 10);
    EXPECT_EQ(pixel(content, 29, 9), GREEN);
    EXPECT_EQ(pixel(content, 30, 0), WHITE);
    pixman_region32_t region;
    pixman_region32_init(&region);
    hs_window_invalid_region_get(w, &region);
    pixman_box32_t* extents = pixman_region32_extents(&region);
    EXPECT_EQ(region_area(&region), 10 * 10);
    EXPECT_EQ(extents->x1, 30);
    EXPECT_EQ(extents->x2, 40);

    // The top left corner stays in place and the right edge follows the new width: 20 + 40 = 60.
    hs_rect rect;
    hs_window_content_rect_get(w, &rect);
    EXPECT_EQ(rect.top, 40);
    EXPECT_EQ(rect.left, 20);
    EXPECT_EQ(rect.right, 60);
    EXPECT_TRUE(hs_window_size_set_e(w, 0, 10));
    EXPECT_EQ(hs_error_get_f(), HS_PARAM_ERR);
    EXPECT_TRUE(hs_window_size_set_e(w, HS_SIZE_MAX + 1, 10));
    EXPECT_EQ(hs_window_content_surface_get_f(w)->width, 40); // a refused resize changes nothing
    pixman_region32_fini(&region);
}

TEST_F(HostScreen, VisibleRegionLeavesOutWindowsInFrontTheMenuBarAndOffScreen) {
    int32_t back = solid({10, 10, 60, 60}, RED);    // 50 x 50, its top 10 rows under the menu bar
    int32_t front = solid({30, 30, 70, 70}, GREEN); // behind `back` until brought forward
    hs_window_bring_to_front(front);
    pixman_region32_t region;
    pixman_region32_init(&region);
    hs_window_visible_region_get(back, &region);
    // Of the 50 x 50 pixels, the menu bar hides the 10 rows from 10 to 19, and `front` hides the
    // 30 x 30 square from (30, 30) to (60, 60): 2500 - 500 - 900 = 1100. The two hidden parts
    // don't overlap, so they can be subtracted one after the other.
    EXPECT_EQ(region_area(&region), 50 * 50 - 50 * 10 - 30 * 30);
    // Content row 10 is screen row 20, the first one below the menu bar. Pixman takes x before y.
    EXPECT_TRUE(pixman_region32_contains_point(&region, 0, 10, nullptr)); // content-local
    EXPECT_FALSE(pixman_region32_contains_point(&region, 0, 9, nullptr));

    hs_window_move(back, 180, 120); // 20 x 30 still on the 200 x 150 screen
    hs_window_visible_region_get(back, &region);
    EXPECT_EQ(region_area(&region), 20 * 30);
    hs_window_hide(back);
    hs_window_visible_region_get(back, &region);
    EXPECT_FALSE(pixman_region32_not_empty(&region));
    pixman_region32_fini(&region);
}

// A point, vertical value first, with the part expected there. on_window tells whether the
// window's id or 0 must come back with it.
struct find_case {
    hs_point where;
    hs_part part;
    bool on_window;
};

TEST_F(HostScreen, FindNamesTheWindowPartUnderAPoint) {
    // Content (50, 40)-(150, 140); the document frame puts a 22-pixel title bar above it.
    int32_t w = hs_window_create_f({50, 40, 150, 140}, HS_FRAME_DOCUMENT, HS_BOX_CLOSE | HS_BOX_ZOOM | HS_BOX_GROW,
                                   HS_WINDOW_VISIBLE);
    hs_rect close, zoom, grow, drag;
    ASSERT_TRUE(hs_window_part_rect_get_f(w, HS_IN_GO_AWAY, &close));
    ASSERT_TRUE(hs_window_part_rect_get_f(w, HS_IN_ZOOM_OUT, &zoom));
    ASSERT_TRUE(hs_window_part_rect_get_f(w, HS_IN_GROW, &grow));
    ASSERT_TRUE(hs_window_part_rect_get_f(w, HS_IN_DRAG, &drag));
    // The part rectangles are in screen coordinates: the title bar takes rows 28 to 49, the 22
    // rows directly above the content.
    EXPECT_EQ(drag.top, 28);
    EXPECT_EQ(drag.bottom, 50);
    // The grow box sits inside the content's bottom right corner. The probes below fix its edges
    // from both sides: row 135 and column 125 belong to it, row 134 and column 124 are plain
    // content.
    EXPECT_EQ(grow.top, 150 - HS_GROW_BOX_SIZE);
    const find_case cases[] = {
        {{100, 90}, HS_IN_CONTENT, true},
        {{35, 90}, HS_IN_DRAG, true},
        {{static_cast<int16_t>(close.top + 1), static_cast<int16_t>(close.left + 1)}, HS_IN_GO_AWAY, true},
        {{static_cast<int16_t>(zoom.bottom - 1), static_cast<int16_t>(zoom.right - 1)}, HS_IN_ZOOM_OUT, true},
        {{149, 139}, HS_IN_GROW, true},
        {{135, 125}, HS_IN_GROW, true},
        {{149, 124}, HS_IN_CONTENT, true},
        {{134, 139}, HS_IN_CONTENT, true},
        {{150, 90}, HS_IN_DRAG, true}, // the bottom border
        {{151, 90}, HS_IN_DESK, false},
        {{27, 90}, HS_IN_DESK, false},
        {{5, 90}, HS_IN_MENU_BAR, false},
    };
    for (const find_case& c : cases) {
        // Starts at -1, so the 0 expected over the desktop and the menu bar must have been written
        // by the call.
        int32_t found = -1;
        EXPECT_EQ(hs_window_find_f(c.where, &found), c.part) << c.where.v << ", " << c.where.h;
        EXPECT_EQ(found, c.on_window ? w : 0);
    }
    // A window in front takes the click; a hidden one does not; frames without a title bar
    // have no drag part.
    int32_t dialog = hs_window_create_f({80, 70, 120, 110}, HS_FRAME_MODAL, HS_BOX_CLOSE, HS_WINDOW_VISIBLE);
    // Being made later, the dialog lies behind `w` and would not get the click until it is raised.
    hs_window_bring_to_front(dialog);
    int32_t found = 0;
    // Row 76 is 4 rows above the dialog's content, on its frame. With no title bar to drag by, the
    // frame counts as content.
    EXPECT_EQ(hs_window_find_f({76, 90}, &found), HS_IN_CONTENT);
    EXPECT_EQ(found, dialog);
    // The dialog was asked for a close box, but without a title bar there is no place for one, so
    // the part doesn't exist.
    EXPECT_FALSE(hs_window_part_rect_get_f(dialog, HS_IN_GO_AWAY, &close));
    EXPECT_FALSE(hs_window_part_rect_get_f(dialog, HS_IN_DRAG, &drag));
    hs_window_hide(dialog);
    EXPECT_EQ(hs_window_find_f({76, 90}, &found), HS_IN_CONTENT);
    EXPECT_EQ(found, w);
}

// What the painters below record. The count runs on from test to test, so each test that reads it
// sets it to 0 first.
int painted = 0;
int32_t painted_window = 0;

// `whole` covers the frame as well as the content, and the top inset is the height of the title
// bar, so only the rows above the content turn red. The pixels are not reported, and the tests
// still expect them on the screen after the same compose.
void paint_frame_red(int32_t window, const hs_surface* whole) {
    ++painted;
    painted_window = window;
    hs_rect insets;
    hs_frame_insets_get(hs_window_frame_get_f(window), &insets);
    for (int32_t v = 0; v < insets.top; ++v)
        for (int32_t h = 0; h < whole->width; ++h)
            std::memcpy(whole->pixels + static_cast<size_t>(v) * whole->stride + h * 4, &RED, 4);
}

TEST_F(HostScreen, FramesArePaintedOnceByTheInstalledPainterUntilSomethingChanges) {
    hs_frame_painter_set(paint_frame_red);
    painted = 0;
    int32_t w = hs_window_create_f({50, 40, 90, 140}, HS_FRAME_FLOATING, 0, HS_WINDOW_VISIBLE);
    fill(hs_window_content_surface_get_f(w), GREEN);
    const hs_surface* screen = hs_screen_compose_f();
    EXPECT_EQ(painted, 1);
    EXPECT_EQ(painted_window, w);
    // The content starts at row 50, so the title bar has rows 34 to 49: row 40 must be the
    // painter's red, and row 50 is the first of the content.
    EXPECT_EQ(pixel(screen, 60, 40), RED);   // title bar, 16 rows above the content
    EXPECT_EQ(pixel(screen, 60, 50), GREEN); // content
    hs_screen_compose_f();
    EXPECT_EQ(painted, 1);
    // Changes to the frame only mark it. The two highlights and the new title lead to a single
    // painting at the next compose, which takes the count from 1 to 2.
    hs_window_hilite_set(w, true);
    hs_window_hilite_set(w, true);
    hs_window_title_set(w, "Stage");
    hs_screen_compose_f();
    EXPECT_EQ(painted, 2);
    hs_window_title_set(w, "Stage");
    // A new size needs a new frame, so exactly one more painting is due. The title and the
    // highlight have to survive the resize.
    ASSERT_FALSE(hs_window_size_set_e(w, 120, 30));
    hs_screen_compose_f();
    EXPECT_EQ(painted, 3);
    EXPECT_STREQ(hs_window_title_get_f(w), "Stage");
    EXPECT_TRUE(hs_window_hilited_f(w));
    hs_window_hide(w); // hidden windows are not painted
    hs_window_frame_invalidate(w);
    hs_screen_compose_f();
    EXPECT_EQ(painted, 3);
}

// The id that paint_and_dispose closes; 0 matches no window.
int32_t doomed = 0;

// Paints, and closes the doomed window when asked to paint it.
void paint_and_dispose(int32_t window, const hs_surface* whole) {
    // Painting comes first, because the surface must not be touched once the window is disposed
    // of.
    paint_frame_red(window, whole);
    if (window == doomed) hs_window_dispose(window);
}

TEST_F(HostScreen, APainterThatDisposesWindowsLeavesTheOthersPainted) {
    hs_frame_painter_set(paint_and_dispose);
    painted = 0;
    int32_t a = hs_window_create_f({40, 10, 60, 60}, HS_FRAME_DOCUMENT, 0, HS_WINDOW_VISIBLE);
    int32_t b = hs_window_create_f({80, 10, 100, 60}, HS_FRAME_DOCUMENT, 0, HS_WINDOW_VISIBLE);
    int32_t c = hs_window_create_f({120, 10, 140, 60}, HS_FRAME_DOCUMENT, 0, HS_WINDOW_VISIBLE);
    // `b` is the middle one of the three, so whichever way the frames are gone through, one window
    // is still to be painted after it disappears.
    doomed = b;
    const hs_surface* screen = hs_screen_compose_f();
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(hs_window_exists_f(b));
    // `b` was painted before it went, so it counts too.
    EXPECT_EQ(painted, 3);
    EXPECT_EQ(pixel(screen, 30, 30), RED);  // a's title bar
    EXPECT_EQ(pixel(screen, 30, 110), RED); // c's
    // Row 90 was in b's content and lies above c's title bar, so this very compose must already
    // show the desktop there.
    EXPECT_EQ(pixel(screen, 30, 90), HS_DESKTOP_COLOR);
    hs_window_dispose(a);
    hs_window_dispose(c);
}

TEST_F(HostScreen, ScreenResizeKeepsTheMenuBarAndWindows) {
    const hs_surface* bar = hs_menu_bar_surface_get_f();
    ASSERT_EQ(bar->width, 200);
    ASSERT_EQ(bar->height, HS_MENU_BAR_HEIGHT);
    fill(bar, BLUE);
    int32_t w = solid({40, 20, 60, 50}, GREEN);
    ASSERT_FALSE(hs_screen_resize_e(300, 100));
    hs_rect screen;
    hs_screen_rect_get(&screen);
    EXPECT_EQ(screen.right, 300);
    EXPECT_EQ(screen.bottom, 100);
    hs_screen_available_rect_get(&screen);
    EXPECT_EQ(screen.top, HS_MENU_BAR_HEIGHT);
    bar = hs_menu_bar_surface_get_f();
    EXPECT_EQ(bar->width, 300);
    // No painter is installed in this test, so the bar's old pixels have to be carried over:
    // column 199 is the last old one, and column 200 the first new one, which starts out white.
    EXPECT_EQ(pixel(bar, 199, 19), BLUE);
    EXPECT_EQ(pixel(bar, 200, 0), WHITE);
    const hs_surface* composed = hs_screen_compose_f();
    EXPECT_EQ(pixel(composed, 25, 45), GREEN);
    EXPECT_TRUE(hs_window_exists_f(w));
    // A width of 10 is below the smallest screen and is refused.
    EXPECT_TRUE(hs_screen_resize_e(10, 100));
    EXPECT_EQ(hs_error_get_f(), HS_PARAM_ERR);
}

TEST_F(HostScreen, BadRequestsAreRefusedAndUnknownWindowsIgnored) {
    EXPECT_TRUE(hs_screen_open_e(HS_BACKEND_HEADLESS, 200, 150, "again"));
    EXPECT_EQ(hs_error_get_f(), HS_PARAM_ERR);
    // In order: no height, a right edge left of the left edge, and a width one above the limit.
    const hs_rect bad_rects[] = {{10, 10, 10, 50}, {10, 50, 20, 40}, {0, 0, 10, HS_SIZE_MAX + 1}};
    for (const hs_rect& r : bad_rects) EXPECT_EQ(hs_window_create_f(r, HS_FRAME_DOCUMENT, 0, 0), 0);
    // The count is one past the last valid kind.
    EXPECT_EQ(hs_window_create_f({0, 0, 10, 10}, static_cast<hs_frame_kind>(HS_FRAME_KIND_COUNT), 0, 0), 0);
    EXPECT_EQ(hs_error_get_f(), HS_PARAM_ERR);

    int32_t w = solid({30, 10, 40, 20}, RED);
    hs_window_dispose(w);
    EXPECT_FALSE(hs_window_exists_f(w));
    EXPECT_NE(solid({30, 10, 40, 20}, RED), w); // ids are not reused
    // Calls on the disposed id must do nothing, and the getters must answer with null, an empty
    // title and a zero rectangle. The rectangle starts with other values so that the clearing can
    // be seen.
    hs_window_move(w, 1, 1);
    hs_window_show(w);
    hs_window_dispose(w);
    EXPECT_EQ(hs_window_surface_get_f(w), nullptr);
    EXPECT_STREQ(hs_window_title_get_f(w), "");
    hs_rect rect{1, 2, 3, 4};
    hs_window_content_rect_get(w, &rect);
    EXPECT_EQ(rect.bottom, 0);

    // With no screen open, calls answer with null or 0. The failed open at 63, one below the
    // smallest width, must leave everything closed so that the open at 64 x 64 can succeed;
    // TearDown then closes that one.
    hs_screen_close();
    EXPECT_EQ(hs_screen_compose_f(), nullptr);
    EXPECT_EQ(hs_window_create_f({30, 10, 40, 20}, HS_FRAME_NONE, 0, 0), 0);
    EXPECT_EQ(hs_menu_bar_surface_get_f(), nullptr);
    EXPECT_TRUE(hs_screen_open_e(HS_BACKEND_HEADLESS, 63, 150, "small"));
    EXPECT_FALSE(hs_screen_open_e(HS_BACKEND_HEADLESS, 64, 64, "smallest"));
    // Window ids from the earlier screen mean nothing on the new one.
    EXPECT_FALSE(hs_window_exists_f(w));
}

// The screen window on a desktop smaller than it: cut to the usable area less the frame and
// kept inside; a place kept from an earlier run is honoured where it fits.
TEST(HostScreenPlacement, TheWindowFitsTheUsableAreaOfTheDesktop) {
    const hs_rect usable{0, 0, 740, 1024}; // 1024 x 768 with a panel of 28 at the bottom
    // The widths of the desktop's frame at the top, left, bottom and right. They leave rows 24 to
    // 738 and columns 2 to 1022 for the window's inside, 714 x 1020 at most.
    const hs_rect frame{24, 2, 2, 2};
    struct fit_case {
        const char* name;
        hs_rect wanted;
        // True when the wanted corner is a kept place to be honoured, false when the window is to
        // be centred.
        bool placed;
        hs_rect expected;
    };
    // Centred, 400 x 600 starts at 24 + (714 - 400) / 2 = 181 and 2 + (1020 - 600) / 2 = 212. The
    // place past the right is 400 wide and is pushed back to 1022 - 400 = 622. The smallest case
    // grows to 64 x 64 and moves in to 24, 2, so that the frame still fits.
    const fit_case cases[] = {
        {"too big, centred", {0, 0, 800, 1280}, false, {24, 2, 738, 1022}},
        {"fits, centred", {0, 0, 400, 600}, false, {181, 212, 581, 812}},
        {"kept place", {100, 50, 500, 650}, true, {100, 50, 500, 650}},
        {"kept place off the left and top", {-16, -128, 784, 1152}, true, {24, 2, 738, 1022}},
        {"kept place past the right", {300, 900, 500, 1300}, true, {300, 622, 500, 1022}},
        {"smaller than the smallest screen", {0, 0, 10, 10}, true, {24, 2, 88, 66}},
    };
    for (const fit_case& c : cases) {
        SCOPED_TRACE(c.name);
        const hs_rect got = hs_screen_window_fit_f(usable, frame, c.wanted, c.placed);
        EXPECT_EQ(got.top, c.expected.top);
        EXPECT_EQ(got.left, c.expected.left);
        EXPECT_EQ(got.bottom, c.expected.bottom);
        EXPECT_EQ(got.right, c.expected.right);
    }
}

// A resize has the menu bar painted at its new width and the screen shown again at once.
TEST_F(HostScreen, AResizedScreenRepaintsItsMenuBarAndIsShownAgain) {
    // A counter of its own that hides the one shared by the frame tests; being static, the painter
    // can use it without a capture. It is set to 0 separately because a static keeps its value if
    // the test runs again in the same process.
    static int painted = 0;
    painted = 0;
    hs_menu_bar_painter_set([] {
        ++painted;
        fill(hs_menu_bar_surface_get_f(), BLUE);
    });
    hs_screen_present();
    EXPECT_FALSE(hs_screen_stale_f());
    ASSERT_FALSE(hs_screen_resize_e(300, 150));
    EXPECT_TRUE(hs_screen_stale_f());
    hs_screen_refresh(false); // stale: shown whatever the time
    EXPECT_FALSE(hs_screen_stale_f());
    // This one painting belongs to the resize, not to the first present: the columns from 200 on
    // are new, and the last of them is blue below.
    EXPECT_EQ(painted, 1);
    std::vector<uint32_t> shown(300 * 150);
    ASSERT_FALSE(hs_screen_read_back_e(reinterpret_cast<uint8_t*>(shown.data()), 300 * 4));
    EXPECT_EQ(shown[299], BLUE); // the bar's new right end
    hs_screen_present();
    EXPECT_EQ(painted, 1); // painted once per resize
    hs_menu_bar_painter_set(nullptr);
}

TEST_F(HostScreen, CursorsAndFullScreenReachTheBackend) {
    int32_t width = -1, height = -1;
    hs_point hot{-1, -1};
    EXPECT_EQ(hs_cursor_get_f(&width, &height, &hot), HS_CURSOR_ARROW);
    hs_cursor_set(HS_CURSOR_IBEAM);
    // Each of the three results may be left out with a null pointer.
    EXPECT_EQ(hs_cursor_get_f(nullptr, nullptr, nullptr), HS_CURSOR_IBEAM);
    std::vector<uint32_t> image(16 * 12, 0xff000000);
    const hs_surface cursor{16, 12, 16 * 4, reinterpret_cast<uint8_t*>(image.data())};
    // The hot spot is given vertical value first: row 3, column 5 of an image 16 wide and 12 high.
    EXPECT_FALSE(hs_cursor_image_set_e(cursor, {3, 5}));
    EXPECT_EQ(hs_cursor_get_f(&width, &height, &hot), HS_CURSOR_IMAGE);
    EXPECT_EQ(width, 16);
    EXPECT_EQ(height, 12);
    EXPECT_EQ(hot.v, 3);
    EXPECT_EQ(hot.h, 5);
    // A hot spot outside the image, or an image too large, is refused and changes nothing.
    EXPECT_TRUE(hs_cursor_image_set_e(cursor, {12, 0}));
    // Describes more pixels than the small buffer behind it holds, so the refusal has to come
    // before any of them is read.
    const hs_surface huge{HS_CURSOR_SIZE_MAX + 1, 12, (HS_CURSOR_SIZE_MAX + 1) * 4, cursor.pixels};
    EXPECT_TRUE(hs_cursor_image_set_e(huge, {0, 0}));
    EXPECT_EQ(hs_cursor_get_f(nullptr, nullptr, &hot), HS_CURSOR_IMAGE);
    EXPECT_EQ(hot.v, 3);

    EXPECT_FALSE(hs_screen_full_screen_f());
    EXPECT_FALSE(hs_screen_full_screen_set_e(true));
    EXPECT_TRUE(hs_screen_full_screen_f());
    EXPECT_FALSE(hs_screen_full_screen_set_e(false));
    EXPECT_FALSE(hs_screen_full_screen_f());
    hs_rect place{};
    EXPECT_FALSE(hs_screen_placement_get_f(&place)); // headless: no desktop
}

// The same windows drawn through the headless and the SDL backend, read back.
std::vector<uint8_t> present_scene(hs_backend_kind backend) {
    if (hs_screen_open_e(backend, 160, 120, "Zelvatrope")) return {};
    int32_t a = hs_window_create_f({40, 10, 100, 90}, HS_FRAME_DOCUMENT, HS_BOX_CLOSE, HS_WINDOW_VISIBLE);
    int32_t b = hs_window_create_f({60, 50, 110, 150}, HS_FRAME_SHADOWED, 0, HS_WINDOW_VISIBLE);
    fill(hs_window_content_surface_get_f(a), RED);
    fill(hs_window_content_surface_get_f(b), BLUE);
    hs_window_hilite_set(b, true);
    hs_window_bring_to_front(b);
    fill(hs_menu_bar_surface_get_f(), GREEN);
    hs_screen_present();
    // The filler is a value other than zero, so a read-back that leaves bytes unwritten doesn't
    // pass for black or transparent pixels.
    std::vector<uint8_t> shown(160 * 4 * 120, 0xde);
    bool failed = hs_screen_read_back_e(shown.data(), 160 * 4);
    // Closes before looking at the failure, so the next scene can open its screen either way. An
    // empty result stands for a failed open or read-back.
    hs_screen_close();
    return failed ? std::vector<uint8_t>{} : shown;
}

TEST(HostScreenBackends, SdlShowsTheSamePixelsAsHeadless) {
    std::vector<uint8_t> headless = present_scene(HS_BACKEND_HEADLESS);
    ASSERT_FALSE(headless.empty());
    // SDL chooses its video driver when video starts, so this must be set before the screen opens.
    // The offscreen driver needs no display.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (hs_screen_open_e(HS_BACKEND_SDL, 160, 120, "probe")) GTEST_SKIP() << "no SDL video: " << hs_error_text_f();
    EXPECT_EQ(hs_screen_backend_get_f(), HS_BACKEND_SDL);
    uint8_t unshown[160 * 4 * 120];
    EXPECT_TRUE(hs_screen_read_back_e(unshown, 160 * 4)); // nothing presented yet
    // Input comes from SDL's own queue, behind whatever the window reported first.
    SDL_Event pushed{};
    pushed.type = SDL_USEREVENT;
    pushed.user.code = 77;
    ASSERT_EQ(SDL_PushEvent(&pushed), 1);
    SDL_Event got{};
    // The window may have reported events of its own first. The loop drops them until the pushed
    // one turns up, known by its type and code, or until no further event comes.
    bool found = false;
    while (!found && hs_backend_event_next_f(&got, 1)) found = got.type == SDL_USEREVENT && got.user.code == 77;
    EXPECT_TRUE(found);
    hs_screen_close();
    EXPECT_FALSE(hs_screen_is_open_f());

    std::vector<uint8_t> sdl = present_scene(HS_BACKEND_SDL);
    // Must stop the test on a mismatch, since the loop below uses one index for both buffers and a
    // failed scene is empty.
    ASSERT_EQ(sdl.size(), headless.size()) << hs_error_text_f();
    size_t differing = 0;
    for (size_t i = 0; i < sdl.size(); ++i)
        if (std::abs(int(sdl[i]) - int(headless[i])) > 1) ++differing;
    EXPECT_EQ(differing, 0u);
    // SDL closed cleanly: another screen opens on either backend.
    ASSERT_FALSE(hs_screen_open_e(HS_BACKEND_HEADLESS, 64, 64, "after"));
    hs_screen_close();
}

// Reaching the desktop ahead leaves SDL's video start to the open that follows: the close takes
// the video down again, as after an open alone, and a second preparation adds nothing.
TEST(HostScreenBackends, ADesktopReachedAheadClosesWithTheScreen) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // The state is compared with the one before and not expected to be down, so the test also
    // holds if SDL's video was already running.
    const bool up_before = SDL_WasInit(SDL_INIT_VIDEO) != 0;
    hs_screen_display_prepare();
    hs_screen_display_prepare();
    if (hs_screen_open_e(HS_BACKEND_SDL, 160, 120, "ahead")) GTEST_SKIP() << "no SDL video: " << hs_error_text_f();
    hs_screen_close();
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO) != 0, up_before);
}

// The SDL backend sends only the rows that changed since it last showed the screen: what it
// shows stays what was composed after a change of a few rows, after none, and after a
// change at the bottom edge.
TEST(HostScreenBackends, SdlShowsEachChangeOfPartOfTheScreen) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (hs_screen_open_e(HS_BACKEND_SDL, 160, 120, "Zelvatrope")) GTEST_SKIP() << "no SDL video: " << hs_error_text_f();
    // The content is 78 rows high and covers screen rows 40 to 117, so the last strip, content
    // rows 76 and 77, falls on rows 116 and 117 of 120.
    const int32_t w = hs_window_create_f({40, 10, 118, 150}, HS_FRAME_PLAIN, 0, HS_WINDOW_VISIBLE);
    const hs_surface* content = hs_window_content_surface_get_f(w);
    fill(content, RED);
    hs_screen_present();
    // Writes columns 5 to 19 but reports the rows in full width; a report may cover more than was
    // drawn. top and bottom are content rows.
    const auto strip = [&](int32_t top, int32_t bottom, uint32_t color) {
        for (int32_t y = top; y < bottom; ++y)
            for (int32_t x = 5; x < 20; ++x)
                reinterpret_cast<uint32_t*>(content->pixels + y * content->stride)[x] = color;
        hs_pixels_changed(content->pixels + top * content->stride, content->stride, content->width, bottom - top);
    };
    // The second entry repeats the first, so its rows are reported although no pixel differs:
    // showing it must leave the picture as it was.
    for (const auto& [top, bottom, color] :
         {std::tuple{10, 14, BLUE}, {10, 14, BLUE}, {content->height - 2, content->height, GREEN}}) {
        SCOPED_TRACE(top);
        strip(top, bottom, color);
        hs_screen_present();
        std::vector<uint8_t> shown(160 * 4 * 120, 0xde);
        ASSERT_FALSE(hs_screen_read_back_e(shown.data(), 160 * 4));
        // Nothing changed since the present, so this gives the picture that was just shown and
        // serves as the reference.
        const hs_surface* composed = hs_screen_compose_f();
        size_t differing = 0;
        // Only the colour bytes are compared: on a little-endian machine, byte 3 of each pixel is
        // alpha. The read-back has packed rows of 640 bytes, while the composed surface is stepped
        // through by its own stride.
        for (int32_t y = 0; y < 120; ++y)
            for (int32_t x = 0; x < 160 * 4; ++x)
                if (x % 4 != 3 && std::abs(int(shown[size_t(y) * 160 * 4 + size_t(x)]) -
                                           int(composed->pixels[size_t(y) * composed->stride + size_t(x)])) > 1)
                    ++differing;
        EXPECT_EQ(differing, 0u);
    }
    hs_screen_close();
}

} // namespace

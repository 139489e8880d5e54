/*
 * Draws controls, pictures and image files onto a test canvas and reads single pixels back, or
 * asks the port for the colours it was left with. Rectangles are written top, left, bottom, right,
 * while cv->at takes the column first and the row second, which matters when matching an edge to a
 * pixel. The fixture starts with en_appearance_version at 0, so colours come from the fixed
 * values; tests that want the theme set 0x0110 themselves, and teardown undoes it. Drawing goes to
 * the current port, which is the canvas except while a picture is being recorded.
 */
#include "platform/control_looks.h"

#include "core/environment_state.h"
#include "host/image/image.h"
#include "platform/dialog_script.h"
#include "platform/graphics_fixture.h"
#include "platform/interface_colors.h"
#include "platform/pictures.h"

namespace {

class ControlLooks : public GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        saved_appearance = en_appearance_version;
        // Zero turns the theme's colours off, so the tests begin from the fixed values whatever
        // the global held before. It has to come after the old value is saved.
        en_appearance_version = 0;
    }
    void TearDown() override {
        en_appearance_version = saved_appearance;
        // A themed background can leave this flag at 1, and as a global it would carry over into
        // the next test.
        gm_background_pattern_changed = 0;
        GraphicsTest::TearDown();
    }
    static uint8_t red_of(uint32_t pixel) { return uint8_t(pixel >> 16); }
    int32_t saved_appearance = 0;
};

TEST_F(ControlLooks, FixedColoursByKind) {
    struct {
        int16_t kind;
        bool known;
        uint16_t value;
    } cases[] = {{5, true, 52438},  {15, true, 52438}, {28, true, 52438}, {9, true, 0},  {10, true, 0},
                 {11, true, 26214}, {19, true, 26214}, {12, false, 0},    {-1, false, 0}};
    for (const auto& c : cases) {
        // The odd starting values show what is written: red, green and blue are replaced even for
        // an unknown kind, while matte keeps its 77. Kinds 9 and 12 both end up black, so the
        // return value alone tells a known black from no colour.
        gm_color_type colour{1, 2, 3, 77};
        EXPECT_EQ(clr_color_get_f(c.kind, &colour), c.known) << c.kind;
        EXPECT_TRUE(colour.red == c.value && colour.green == c.value && colour.blue == c.value) << c.kind;
        EXPECT_EQ(colour.matte, 77) << c.kind;
    }
}

TEST_F(ControlLooks, InterfaceColoursWithAndWithoutTheTheme) {
    clr_window_background_set(15);
    EXPECT_EQ(hg_back_color_get(cv->port()).red, 52438);
    clr_window_background_set(12); // no fixed colour: colour index 0, white
    EXPECT_EQ(hg_back_color_get(cv->port()).red, 65535);
    clr_text_color_set(19);
    EXPECT_EQ(hg_fore_color_get(cv->port()).red, 26214);
    clr_foreground_color_set(12); // colour index 1, black
    EXPECT_EQ(hg_fore_color_get(cv->port()).red, 0);
    EXPECT_EQ(gm_background_pattern_changed, 0);

    // With the theme on, kind 29 gets a pattern and raises the flag; kind 11 further down has to
    // lower it again.
    en_appearance_version = 0x0110;
    clr_window_background_set(29);
    EXPECT_EQ(gm_background_pattern_changed, 1);
    EXPECT_NE(hg_back_color_get(cv->port()).red, 52438);
    clr_text_color_set(9);
    EXPECT_EQ(hg_fore_color_get(cv->port()).red, 0);
    clr_window_background_set(11); // no brush for the kind: the fixed colour, pattern restored
    EXPECT_EQ(hg_back_color_get(cv->port()).red, 26214);
    EXPECT_EQ(gm_background_pattern_changed, 0);
}

TEST_F(ControlLooks, PlacardPressedSwapsTheEdges) {
    // The frame takes the outermost pixel, column 4 on the left. The bevel lies one inside it, at
    // column 5 and at column 28, two less than the right edge of 30.
    const gm_2d_rect_type r{4, 4, 20, 30};
    cl_placard_draw(&r, 1);
    EXPECT_EQ(cv->at(4, 10), BLACK_PIXEL);   // the frame
    EXPECT_EQ(red_of(cv->at(5, 10)), 0xEE);  // light left
    EXPECT_EQ(red_of(cv->at(28, 10)), 0x8C); // dark right
    EXPECT_EQ(red_of(cv->at(15, 5)), 0xEE);
    EXPECT_EQ(red_of(cv->at(15, 18)), 0x8C);
    cl_placard_draw(&r, 2);
    EXPECT_EQ(red_of(cv->at(5, 10)), 0x8C);
    EXPECT_EQ(red_of(cv->at(28, 10)), 0xEE);
    EXPECT_EQ(hg_fore_color_get(cv->port()).red, 0); // colour index 1 afterwards
}

TEST_F(ControlLooks, ThumbsAreHorizontalUnlessTaller) {
    // The first is 10 by 10 and the second 10 wide by 20 high; equal sides count as horizontal, so
    // only the second has its leading edge on top.
    const gm_2d_rect_type square{10, 10, 20, 20}, tall{10, 30, 30, 40};
    cl_draw_thumb_rect_draw(&square, true);
    cl_draw_thumb_rect_draw(&tall, false);
    // A 16-bit colour component reaches the canvas as its high byte: 20000 becomes 78.
    const uint8_t grey20000 = uint8_t(20000 >> 8);
    EXPECT_EQ(red_of(cv->at(10, 15)), grey20000); // leading edge on the left
    EXPECT_NE(red_of(cv->at(15, 10)), grey20000);
    EXPECT_EQ(red_of(cv->at(35, 10)), grey20000); // leading edge on top
    EXPECT_NE(red_of(cv->at(30, 20)), grey20000);
    // Grip lines alternate light and dark, light first, from left + 3.
    gm_color_type light{}, dark{};
    EXPECT_TRUE(cl_control_color_tinge_get_f(&light, &dark));
    EXPECT_EQ(red_of(cv->at(13, 14)), light.red >> 8);
    EXPECT_EQ(red_of(cv->at(14, 14)), dark.red >> 8);
}

TEST_F(ControlLooks, ArrowBoxesAndTrack) {
    ASSERT_TRUE(cl_controls_3d_f());
    const gm_2d_rect_type r{2, 2, 18, 18};
    cl_arrow_rect_draw(&r);
    EXPECT_EQ(cv->at(2, 10), BLACK_PIXEL);
    EXPECT_EQ(cv->at(3, 10), WHITE_PIXEL);
    EXPECT_EQ(red_of(cv->at(16, 10)), 0x55);
    EXPECT_EQ(red_of(cv->at(10, 10)), 52438 >> 8); // the control background
    cl_arrow_rect_hilite(&r, true);
    EXPECT_EQ(red_of(cv->at(3, 10)), 0x55);
    EXPECT_EQ(cv->at(16, 10), WHITE_PIXEL);

    const gm_2d_rect_type track{30, 2, 40, 40};
    cl_control_thumb_background_rect_fill(&track);
    int grey = 0;
    // The track spans 38 columns, 2 to 39. Finding some but not all of them at 0x55 proves a
    // pattern without tying the test to where it starts.
    for (int h = 2; h < 40; ++h) grey += red_of(cv->at(h, 30)) == 0x55;
    EXPECT_GT(grey, 0);
    EXPECT_LT(grey, 38);
    EXPECT_EQ(hg_pen_pattern_get(cv->port()).rows[2], 0xFF);
    EXPECT_EQ(hg_fore_color_get(cv->port()).red, 0);
}

TEST_F(ControlLooks, AccentColoursAndTableLookup) {
    struct {
        int16_t part;
        uint16_t fallback;
    } parts[] = {{14, 0x4444}, {13, 0xCCCC}, {7, 0x8888}};
    for (const auto& p : parts) {
        gm_color_type c{};
        EXPECT_TRUE(cl_control_color_get_f(p.part, &c));
        EXPECT_EQ(c.red, p.fallback) << p.part;
    }
    en_appearance_version = 0x0110;
    gm_color_type c{};
    EXPECT_TRUE(cl_control_color_get_f(13, &c));
    EXPECT_NE(c.red, 0xCCCC); // the theme's own tinge
    EXPECT_TRUE(cl_control_color_get_f(7, &c));
    EXPECT_EQ(c.red, 0x8888); // not in the theme's table

    // A colour table runs on past its header, which already holds the first entry; this struct
    // places two more directly behind it. The stored count is one less than the number of entries,
    // so 2 means three.
    struct {
        CL_COLOR_TABLE_TYPE head;
        CL_COLOR_ENTRY_TYPE more[2];
    } table{{0, 2, {{1, 10, 11, 12}}}, {{5, 20, 21, 22}, {9, 30, 31, 32}}};
    EXPECT_TRUE(cl_color_table_lookup_f(&table.head, 9, &c)); // the last entry counts
    EXPECT_EQ(c.blue, 32);
    EXPECT_FALSE(cl_color_table_lookup_f(&table.head, 2, &c));
    table.head.count_minus_one = 1;
    EXPECT_FALSE(cl_color_table_lookup_f(&table.head, 9, &c));
}

TEST_F(ControlLooks, PicturesRecordAndDrawScaled) {
    const gm_2d_rect_type frame{0, 0, 10, 10};
    pic_picture_hndl picture = pic_picture_open_f(&frame);
    ASSERT_NE(picture, nullptr);
    EXPECT_NE(hg_current_port_get(), cv->port());
    const gm_2d_rect_type top_half{0, 0, 5, 10};
    gm_2d_rect_fill(&top_half);
    pic_picture_close(picture);
    EXPECT_EQ(hg_current_port_get(), cv->port());
    EXPECT_EQ(cv->count(BLACK_PIXEL), 0);
    cv->noise();
    const std::vector<uint32_t> before = cv->pixels();
    const gm_2d_rect_type target{20, 20, 40, 40};
    pic_picture_draw(picture, &target);
    // The 10 by 10 frame doubles into the 20 by 20 target, so recorded rows 0 to 4 cover rows 20
    // to 29, and row 30 keeps what was there.
    EXPECT_EQ(cv->at(25, 21), BLACK_PIXEL);
    EXPECT_EQ(cv->at(39, 29), BLACK_PIXEL);
    EXPECT_EQ(cv->at(25, 30), before[30 * 64 + 25]); // never drawn on: transparent
    EXPECT_EQ(cv->at(19, 21), before[21 * 64 + 19]);
    pic_picture_dispose(picture);

    pic_picture_hndl empty = pic_picture_create_f(&frame);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(hg_current_port_get(), cv->port());
    pic_picture_dispose(empty);
    EXPECT_EQ(pic_picture_resource_load_f(30000), nullptr);
    const gm_2d_rect_type none{5, 5, 5, 9};
    EXPECT_EQ(pic_picture_open_f(&none), nullptr);
    pic_picture_draw(nullptr, &target);
    pic_picture_dispose(nullptr);
}

// An image file drawn at its natural size from the rectangle's corner, or stretched into it;
// a file no reader takes draws nothing and reports nothing.
TEST_F(ControlLooks, ImageFilesDrawAtTheirSizeOrStretched) {
    // TempFolder keeps its members protected for use as a base class; the using declarations make
    // them public so that a local object can call them.
    struct folder : TempFolder {
        using TempFolder::file;
        using TempFolder::folder_;
        using TempFolder::folder_make;
        using TempFolder::folder_remove;
        using TempFolder::write;
    } f;
    f.folder_make("zv-image-draw");
    HI_IMAGE image;
    image.width = 4;
    image.height = 2;
    for (int i = 0; i < 8; ++i) image.argb.insert(image.argb.end(), {0xFF, 0xFF, 0x00, 0x00});
    ASSERT_EQ(hi_image_write(f.folder_ + "/red.png", image, HI_FORMAT_PNG), 0);
    f.write("note.txt", "not a picture");
    const FM_FILE_IDENTIFIER_TYPE red = f.file("red.png"), note = f.file("note.txt");
    constexpr uint32_t kRed = 0xFFFF0000u;
    const gm_2d_rect_type at{10, 10, 30, 30};
    ASSERT_TRUE(qtg_quicktime_graphics_file_draw_f(&red, &at, false));
    EXPECT_EQ(cv->at(10, 10), kRed);
    EXPECT_EQ(cv->at(13, 11), kRed);
    EXPECT_EQ(cv->at(14, 10), WHITE_PIXEL) << "four pixels wide";
    EXPECT_EQ(cv->at(10, 12), WHITE_PIXEL) << "two high";
    const gm_2d_rect_type stretched{20, 40, 40, 60};
    ASSERT_TRUE(qtg_quicktime_graphics_file_draw_f(&red, &stretched, true));
    EXPECT_EQ(cv->at(40, 20), kRed);
    EXPECT_EQ(cv->at(59, 39), kRed);
    EXPECT_EQ(cv->at(39, 39), WHITE_PIXEL);
    const std::vector<uint32_t> before = cv->pixels();
    EXPECT_FALSE(qtg_quicktime_graphics_file_draw_f(&note, &stretched, true));
    // A null identifier is refused like an unreadable file, without an error being registered or a
    // pixel changed.
    EXPECT_FALSE(qtg_quicktime_graphics_file_draw_f(nullptr, &stretched, true));
    EXPECT_FALSE(em_error_occurred_f());
    EXPECT_EQ(cv->pixels(), before);
    f.folder_remove();
}

} // namespace

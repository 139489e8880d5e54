/*
 * Exercises two list views inside a fixture window: one whose rows are fixed-size elements of a
 * data record, and one whose rows hold an icon, a name and a user number. The record tests build
 * their list through make, either with a record of its own or over one the test supplies, and
 * compare the list's row count with the record's element count. The icon tests share a list built
 * in SetUp, draw single rows into rectangles of their choosing and measure the pixels that result.
 * IconLists has no TearDown of its own, so each of its tests ends by disposing of the list.
 */
#include "view_framework/data_list_view.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "views_fixture.h"

namespace {

#pragma pack(push, 2)
// Packing to 2 keeps the size at 4 + 6 = 10 bytes; the natural alignment of the key would pad it
// to 12. That size is the element size given to the list, and the size checks further down use 9
// and 11, one either side of it.
struct row_type {
    int32_t key;
    char label[6];
};
#pragma pack(pop)

class DataLists : public WindowTest {
protected:
    // With the default null handle the list makes its own record of `rows` cleared elements. With
    // a caller's record that record's own count stands and `rows` adds nothing. The init returns
    // false on success, and a failure is only noted, so the list is returned either way.
    dlv_data_list_view* make(int32_t rows, DT_DATA_HNDL record = DT_DATA_HNDL()) {
        auto* list = new dlv_data_list_view;
        EXPECT_FALSE(
            list->data_list_view_init_e(win_, 1, 10, 10, 200, 200, rows, false, true, record, sizeof(row_type)));
        return list;
    }
};

TEST_F(DataLists, RowsOfTheirOwnDlvdRecordRoundTrip) {
    dlv_data_list_view* list = make(3);
    // The handle is fetched once and read again after the append, so the test also needs the
    // record to keep its handle while it grows.
    DT_DATA_HNDL rows = list->data_hndl_get_f();
    ASSERT_TRUE(rows);
    EXPECT_EQ(dt_data_kind_get_f(rows), fourcc("DLVD"));
    EXPECT_EQ((*rows)->fixed_size, DT_DATA_SMALL_HEADER_SIZE);
    EXPECT_EQ(dt_data_element_kind_get_f(rows), DT_ELEMENT_KIND_GENERIC);
    EXPECT_EQ(dt_data_element_size_get_f(rows), int32_t(sizeof(row_type)));
    EXPECT_EQ(dt_data_element_count_get_f(rows), 3);
    EXPECT_EQ(list->row_count_get_f(), 3);

    row_type got{};
    // The fill makes the zero key below meaningful: it can only come from the row, not from the
    // initializer of got.
    std::memset(&got, 0xde, sizeof got);
    ASSERT_TRUE(list->row_data_get_f(2, &got, sizeof got));
    EXPECT_EQ(got.key, 0) << "new rows are cleared";

    // Row numbers start at 0, so with three rows the appended one becomes row 3. Both labels fit
    // six bytes with their terminator, and the initializer zeroes what is left, which the string
    // comparisons rely on.
    const row_type second{-7, "two"}, appended{41, "four"};
    EXPECT_FALSE(list->row_data_set_e(1, &second));
    EXPECT_FALSE(list->row_data_append_e(&appended));
    EXPECT_EQ(dt_data_element_count_get_f(rows), 4);
    EXPECT_EQ(list->row_count_get_f(), 4) << "the platform list grows with the record";
    ASSERT_TRUE(list->row_data_get_f(1, &got, sizeof got));
    EXPECT_EQ(got.key, -7);
    EXPECT_STREQ(got.label, "two");
    ASSERT_TRUE(list->row_data_get_f(3, &got, sizeof got));
    EXPECT_EQ(got.key, 41);
    EXPECT_STREQ(got.label, "four");

    // Rows that do not exist and wrong sizes leave the buffer alone.
    for (const auto& [row, size] : {std::pair{4, int32_t(sizeof got)}, {-1, int32_t(sizeof got)}, {0, 9}, {0, 11}}) {
        // Refilled on each pass so that one bad read cannot hide another. Row 4 is one past the
        // last and -1 is below the first; row 0 exists, so 9 and 11 fail on the size alone.
        std::memset(&got, 0xde, sizeof got);
        EXPECT_FALSE(list->row_data_get_f(row, &got, size)) << row << " " << size;
        EXPECT_EQ(got.key, int32_t(0xdededede));
    }
    // False is also what a successful set returns, so a missing row is not reported as an error.
    // The unchanged element count is what shows that no row was added.
    EXPECT_FALSE(list->row_data_set_e(9, &second)) << "a row that does not exist changes nothing";
    EXPECT_EQ(dt_data_element_count_get_f(rows), 4);
    list->dispose(); // its own record goes with it (the leak check sees it)
}

TEST_F(DataLists, ARecordOfTheCallersOutlivesTheList) {
    // The kind differs from the \"DLVD\" of a list's own record, so the check after the dispose
    // shows that the list neither replaced nor relabelled it.
    DT_DATA_HNDL record = dt_data_create_without_template_f(fourcc("rowz"), DT_DATA_SMALL_HEADER_SIZE, sizeof(row_type),
                                                            DT_ELEMENT_KIND_GENERIC);
    ASSERT_TRUE(record);
    // Five rows are asked for, yet the record stays at zero elements: the count applies only when
    // the list makes the record.
    dlv_data_list_view* list = make(5, record);
    EXPECT_EQ(list->data_hndl_get_f(), record);
    EXPECT_EQ(dt_data_element_count_get_f(record), 0) << "the caller's record is taken as it is";
    const row_type row{3, "x"};
    EXPECT_FALSE(list->row_data_append_e(&row));
    list->dispose();
    // Reading the record here is valid only because the list does not own it. The appended row is
    // still in it, and the test has to dispose of it.
    EXPECT_EQ(dt_data_kind_get_f(record), fourcc("rowz"));
    EXPECT_EQ(dt_data_element_count_get_f(record), 1);
    dt_data_dispose(record);
}

class IconLists : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        list_ = ilv_icon_list_view::icon_list_view_create_f(win_, 1, 10, 10, 250, 380, 12, false, true);
        ASSERT_TRUE(list_);
    }
    // The bounding box of the pixels in rect that differ from its top right pixel, window
    // content coordinates; empty when none do.
    gm_2d_rect_type ink(const gm_2d_rect_type& rect) const {
        // The top right pixel stands for the background, so nothing may be drawn there. The stride
        // is in bytes and a pixel takes four, hence the division. Bottom and right are exclusive:
        // a single pixel at row 21, column 22 gives {21, 22, 22, 23}.
        const hs_surface* s = hs_window_content_surface_get_f(host(w_));
        const auto at = [&](int h, int v) {
            return reinterpret_cast<const uint32_t*>(s->pixels)[size_t(v) * size_t(s->stride / 4) + size_t(h)];
        };
        const uint32_t paper = at(rect.right - 1, rect.top);
        // Starts inside out so that the first differing pixel sets all four sides. If there is
        // none it stays so, and a right side of -32768 means an empty result.
        gm_2d_rect_type box{32767, 32767, -32768, -32768};
        for (int v = rect.top; v < rect.bottom; ++v)
            for (int h = rect.left; h < rect.right; ++h)
                if (at(h, v) != paper) {
                    box.top = int16_t(std::min<int>(box.top, v));
                    box.left = int16_t(std::min<int>(box.left, h));
                    box.bottom = int16_t(std::max<int>(box.bottom, v + 1));
                    box.right = int16_t(std::max<int>(box.right, h + 1));
                }
        return box;
    }
    // Drawing goes to the current view, so the list is made current around the call and the push
    // is matched by a pop. The rectangle need not be the cell's own, which lets a test choose the
    // row height.
    void draw_row(int32_t row, const gm_2d_rect_type& rect) {
        list_->current_view_push_set();
        list_->cell_draw(0, row, &rect, false);
        ve_view_class::current_view_pop();
    }

    ilv_icon_list_view* list_ = nullptr;
};

TEST_F(IconLists, RowsAreFoundByUserDataAndNamedWithinTheirSizes) {
    EXPECT_EQ(list_->row_count_get_f(), 0) << "the row count given is not used";
    EXPECT_EQ(list_->user_data_row_find_f(0), -1) << "empty";
    // Longer than a row keeps: 99 characters come back although the reading buffer has room for
    // 127, so the cut is made when the row is stored.
    const std::string long_name(120, 'n');
    list_->row_append_icon_and_name(gm_icon_hndl(), "Alpha", 10);
    list_->row_append_icon_and_name(gm_icon_hndl(), nullptr, 20);
    list_->row_append_icon_and_name(gm_icon_hndl(), long_name.c_str(), 10);
    EXPECT_EQ(list_->row_count_get_f(), 3);
    EXPECT_EQ(list_->user_data_row_find_f(10), 0) << "the first of two";
    EXPECT_EQ(list_->user_data_row_find_f(20), 1);
    EXPECT_EQ(list_->user_data_row_find_f(30), -1);
    EXPECT_EQ(list_->row_user_data_get_f(1), 20);
    // A missing row reads as 0, the same as a row whose user number is 0, so callers cannot tell
    // the two apart by this value.
    EXPECT_EQ(list_->row_user_data_get_f(3), 0) << "no such row";

    char name[128];
    std::memset(name, 0xde, sizeof name);
    ASSERT_TRUE(list_->row_string_get(0, name, 4));
    EXPECT_STREQ(name, "Alp") << "size - 1 characters";
    ASSERT_TRUE(list_->row_string_get(1, name, sizeof name));
    EXPECT_STREQ(name, "") << "a null name";
    ASSERT_TRUE(list_->row_string_get(2, name, sizeof name));
    EXPECT_EQ(std::string(name), long_name.substr(0, 99));
    std::memset(name, 0xde, sizeof name);
    EXPECT_FALSE(list_->row_string_get(3, name, sizeof name));
    EXPECT_EQ(uint8_t(name[0]), 0xde);
    list_->dispose();
}

TEST_F(IconLists, IconsStayWithTheirOwnerUnlessDisposedThroughTheList) {
    gm_icon_hndl kept = solid_icon(0x2266CC), freed = solid_icon(0xCC6622);
    ASSERT_TRUE(kept);
    ASSERT_TRUE(freed);
    list_->row_append_icon_and_name(kept, "kept", 1);
    list_->dispose();
    EXPECT_TRUE(gm_icon_data_hndle_get_f(kept)) << "the icon outlives the list";

    list_ = ilv_icon_list_view::icon_list_view_create_f(win_, 1, 10, 10, 250, 380, 0, false, true);
    ASSERT_TRUE(list_);
    list_->row_append_icon_and_name(freed, "freed", 1);
    list_->row_append_icon_and_name(kept, "kept", 2);
    list_->row_append_icon_and_name(gm_icon_hndl(), "none", 3);
    // The row keeps nothing of an icon disposed through the list (kept is freed here too).
    list_->icons_dispose();
    // Both icons are gone by now and must not be touched again, but the rows stay with their user
    // numbers. The third row, which had no icon, went through the same call.
    EXPECT_EQ(list_->row_count_get_f(), 3);
    EXPECT_EQ(list_->user_data_row_find_f(2), 1);
    ILV_ROW_TYPE row{};
    ASSERT_TRUE(list_->row_data_get_f(0, &row, sizeof row));
    EXPECT_FALSE(row.icon);
    list_->icons_dispose(); // nothing left to free twice
    list_->dispose();
}

TEST_F(IconLists, RowsUnder32PixelsDrawSmallIconsWithTheNameAtTheTop) {
    int16_t ascent = 0, descent = 0, leading = 0;
    // The font metrics are those of the current view, so the list has to be current while they are
    // read.
    list_->current_view_push_set();
    gm_text_info_get(&ascent, &descent, &leading);
    ve_view_class::current_view_pop();
    gm_icon_hndl icon = solid_icon(0x2266CC);
    // One row has an icon and an empty name, the other a name and no icon, so each measurement
    // sees a single kind of ink.
    list_->row_append_icon_and_name(icon, "", 1);
    list_->row_append_icon_and_name(gm_icon_hndl(), "Hello", 2);

    // The heights are 51 - 20 = 31 and 132 - 100 = 32, one on each side of the limit. The large
    // icon starts at 101 and would end at 133, but ink looks no further than the rectangle, so 132
    // is expected.
    const gm_2d_rect_type small{20, 20, 51, 360}, large{100, 20, 132, 360};
    draw_row(0, small);
    EXPECT_EQ(ink(small), (gm_2d_rect_type{21, 22, 37, 38})) << "a 16-pixel icon at (top + 1, left + 2)";
    draw_row(0, large);
    EXPECT_EQ(ink(large), (gm_2d_rect_type{101, 22, 132, 54})) << "a 32-pixel icon, its last line below the row";

    draw_row(1, small);
    const gm_2d_rect_type small_text = ink(small);
    draw_row(1, large);
    const gm_2d_rect_type large_text = ink(large);
    EXPECT_NEAR(small_text.left - small.left, 16 + 5, 1) << "beside the icon's room";
    EXPECT_NEAR(large_text.left - large.left, 32 + 5, 1);
    // With an ascent of 12 the small baseline is 13 and the large one 6 + 10 + 1 = 17, so the text
    // sits 4 pixels lower. Comparing differences of the ink tops cancels the height of the letters
    // above the baseline.
    const int small_baseline = ascent + 1, large_baseline = ascent / 2 + (32 - ascent) / 2 + 1;
    EXPECT_EQ((large_text.top - large.top) - (small_text.top - small.top), large_baseline - small_baseline)
        << "the name centred beside a large icon";

    // The rectangle still holds the text of row 1 from the earlier draw, so an empty result shows
    // that the background was painted over it.
    draw_row(5, small);
    EXPECT_EQ(ink(small).right, -32768) << "a row that does not exist is only erased";
    list_->icons_dispose();
    list_->dispose();
}

TEST_F(IconLists, AListFromATemplateItemThatIsMissingIsNotMade) {
    // A window without a template has no item to place the list in (lists_screenshot_test
    // makes one from a dialog's template).
    EXPECT_EQ(ilv_icon_list_view::icon_list_view_create_from_template_f(win_, 3, 0, false, true), nullptr);
    // The list from SetUp exists even though this test makes no use of it, and it still has to be
    // disposed of.
    list_->dispose();
}

} // namespace

/*
 * Sends keys, clicks, scrolls and moves to list views held in the fixture's panel and checks where
 * they end up. The lists come either from make(), which fills one column with texts, or from an
 * init call that asks for its rows at once. Results are read from the selected row, from the log
 * that logged_list keeps of selection changes, and from the messages the panel has heard. The
 * click tests first ask the list for a cell's rectangle, so a row must be scrolled into view
 * before its position can be used.
 */
#include "view_framework/list_view.h"

#include <gtest/gtest.h>

#include "controls_fixture.h"

namespace {

// A list whose selection changes are logged.
class logged_list : public lvc_list_view_class {
public:
    // Writes old row and new row as "old>new" before the base class handles the change; the
    // columns are not logged. Without an old selection the row is -1, so a first selection of row
    // 0 reads "-1>0".
    void cell_selected(int32_t new_column, int32_t new_row, int32_t old_column, int32_t old_row) override {
        log.push_back(std::to_string(old_row) + ">" + std::to_string(new_row));
        lvc_list_view_class::cell_selected(new_column, new_row, old_column, old_row);
    }
    std::vector<std::string> log;
};

class Lists : public ControlsTest {
protected:
    // Starts with no rows and one column; row_append_f returns the index of the row it adds, which
    // is where the text then goes.
    logged_list* make(std::vector<const char*> rows) {
        auto* list = new logged_list;
        EXPECT_FALSE(list->list_view_init_e(panel_, 1, 10, 10, 200, 200, 0, 1, false, true));
        for (const char* text : rows) list->cell_str_set(0, list->row_append_f(), text);
        return list;
    }
};

TEST_F(Lists, TypeSelectFindsTheFirstRowBeginningWithTheKeysTyped) {
    logged_list* list = make({"Apple", "Lime", "Mandarin", "Mango", "Melon", "Plum"});
    struct {
        int32_t character, time;
        bool used;
        int32_t row;
    } keys[] = {
        {'M', 100, true, 2},  {'a', 110, true, 2}, // "Ma" within 29 ticks
        {'n', 120, true, 2},  {'g', 130, true, 3}, // "Mang"
        {'e', 200, false, 3},                      // 30 ticks on: "e" alone matches nothing
        {'m', 201, true, 2},                       // a fresh search at once after a miss
        {'p', 240, true, 5},
    };
    // The search ignores case and grows with each key: "Man" still fits Mandarin, and "Mang" moves
    // on to Mango. The 'e' comes 70 ticks after the 'g' and so stands alone. The 'p' comes 39
    // ticks after the 'm', so it starts a new search instead of looking for "mp".
    for (const auto& k : keys) {
        EXPECT_EQ(list->key(k.character, 0, 0, k.time), k.used) << char(k.character);
        EXPECT_EQ(list->row_selected_get_f(), k.row) << char(k.character);
    }
}

TEST_F(Lists, ArrowsHomeEndAndReturnMoveAndOpen) {
    logged_list* list = make({"a", "b", "c", "d", "e"});
    EXPECT_TRUE(list->key(30, 0, 0, 0)) << "up with no selection";
    EXPECT_EQ(list->row_selected_get_f(), -1);
    EXPECT_TRUE(list->key(13, 0, 0, 0));
    EXPECT_EQ(panel_->heard, std::vector<std::string>{"1 -1 -1"});
    EXPECT_TRUE(list->key(31, 0, 0, 0));
    EXPECT_EQ(list->row_selected_get_f(), 0);
    EXPECT_TRUE(list->key(0, 0x77, 0, 0));
    EXPECT_EQ(list->row_selected_get_f(), 4);
    EXPECT_TRUE(list->key(31, 0, 0, 0)) << "down on the last row";
    EXPECT_TRUE(list->key(0, 0x73, 0, 0));
    // Only real changes are logged: neither up without a selection nor down on the last row adds
    // an entry.
    EXPECT_EQ(list->log, (std::vector<std::string>{"-1>0", "0>4", "4>0"}));
    // A row past the end is limited to the last one, here 4.
    list->row_selected_set(1000);
    EXPECT_EQ(list->row_selected_get_f(), 4);
}

TEST_F(Lists, AListOfFortyThousandRowsHitTestsItsLastRow) {
    auto* list = new logged_list;
    ASSERT_FALSE(list->list_view_init_e(panel_, 1, 10, 10, 200, 200, 40000, 1, false, true));
    lst_list_ref l = list->list_get_f();
    gm_2d_rect_type far{};
    // Even at one pixel a row, 39999 would not fit a 16-bit coordinate, whose largest value is
    // 32767.
    EXPECT_FALSE(lst_cell_rect_get_f(l, 0, 39999, &far)) << "far below the view";
    EXPECT_EQ(far.top, 32000) << "clamped, not wrapped";
    list->row_selected_set(39999);
    gm_2d_rect_type last{};
    ASSERT_TRUE(lst_cell_rect_get_f(l, 0, 39999, &last)) << "scrolled into view";
    EXPECT_LE(last.bottom, l->view.bottom);
    list->row_selected_set(0);
    const gm_2d_point_type at{int16_t((last.top + last.bottom) / 2), int16_t(last.left + 5)};
    // The point was taken from the last row's rectangle while the list stood at its end, so the
    // list has to return there before the click. The distance asked for is more than the rows
    // there are.
    lst_scroll(l, 0, 40000); // to the end again, where the last row shows
    EXPECT_TRUE(list->click_f(&at, 0, 1000));
    EXPECT_EQ(list->row_selected_get_f(), 39999);
    EXPECT_EQ(list->row_append_f(), 40000) << "appending goes to the end";
}

TEST_F(Lists, ASecondClickOnTheSelectedCellOpensIt) {
    logged_list* list = make({"a", "b", "c"});
    gm_2d_rect_type r{};
    ASSERT_TRUE(lst_cell_rect_get_f(list->list_get_f(), 0, 1, &r));
    const gm_2d_point_type at{int16_t(r.top + 2), int16_t(r.left + 2)};
    EXPECT_TRUE(list->click_f(&at, 0, 100));
    EXPECT_TRUE(panel_->heard.empty());
    // The first click only selects and the panel hears nothing; the second, 10 ticks later at the
    // same point, sends the item with column 0 and row 1.
    EXPECT_TRUE(list->click_f(&at, 0, 110));
    EXPECT_EQ(panel_->heard, std::vector<std::string>{"1 0 1"});
}

// A list moved while the panel holding it is hidden, and shown before that panel is (as a
// browser lays out its preview before it shows it), draws its cells where it then stands.
TEST_F(Lists, AListMovedWhileItsPanelIsHiddenDrawsWhereItStands) {
    auto* list = new clv_custom_list_view;
    ASSERT_FALSE(list->custom_list_view_init_e(panel_, 1, 10, 10, 200, 200, 3, 1, false, true));
    panel_->hide();
    gm_2d_rect_type room{};
    panel_->bounds_get(&room);
    gm_2d_rect_offset(&room, 0, 60);
    panel_->bounds_set(&room);
    list->resize();
    list->show();
    panel_->show();
    gm_2d_rect_type moved{};
    list->bounds_get(&moved);
    // The list was made 10 below the panel's top and keeps that distance after the panel moves
    // down by 60. Cells left at the old place would start above moved.top and fail the next check.
    ASSERT_EQ(moved.top, room.top + 10);
    const gm_2d_rect_type& cells = list->list_get_f()->view;
    EXPECT_GE(cells.top, moved.top);
    EXPECT_LE(cells.bottom, moved.bottom);
}

} // namespace

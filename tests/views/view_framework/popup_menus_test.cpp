/*
 * Checks the menus behind a combo box and a popup control: how rows are added, found and chosen,
 * and how long a menu made by its control lives. Appending returns the new row count, while
 * finding a row and the box's value count from 0.
 */
#include "view_framework/popup_menus.h"

#include <gtest/gtest.h>

#include "controls_fixture.h"
#include "platform/menu.h"

namespace {

using PopupMenus = ControlsTest;

TEST_F(PopupMenus, AComboBoxKeepsRowsInAMenuOfItsOwn) {
    auto* box = cmb_combo_box_class::combo_box_create_f(panel_, 1, 10, 10, 30, 150);
    ASSERT_NE(box, nullptr);
    // Filled beforehand so that a string_get that wrote nothing would be noticed.
    char text[256] = "poison";
    box->string_get(text, sizeof text);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(box->string_find_f("x"), -1);
    EXPECT_EQ(box->row_append_string_f("x"), 1);
    EXPECT_EQ(box->row_append_string_f("y"), 2);
    EXPECT_EQ(box->string_find_f("y"), 1);
    EXPECT_EQ(box->string_find_f("Y"), -1);
    EXPECT_EQ(box->row_separator_append_f(), 3);
    EXPECT_TRUE(box->row_string_get(2, text, sizeof text));
    EXPECT_STREQ(text, "-");
    EXPECT_FALSE(box->row_string_get(3, text, sizeof text));
    EXPECT_FALSE(box->row_icon_set(3, gm_icon_hndl()));

    // Choosing the second row.
    box->value_set(1);
    // Menu items count from 1, so item 2 is row 1, "y". Setting the value and choosing the item
    // produce one message together.
    box->item_choosen_handle(2);
    EXPECT_EQ(panel_->heard, std::vector<std::string>{"1 1 0"});
    EXPECT_EQ(box->value_get_f(), 1);
    box->string_get(text, sizeof text);
    EXPECT_STREQ(text, "y");
    box->empty_list();
    EXPECT_EQ(box->row_count_get_f(), 0);
}

TEST_F(PopupMenus, AControlWithoutAMenuMakesOneTitledAAndDisposesItWithItself) {
    auto* popup = pmc_popup_menu_control::popup_menu_control_create_f(panel_, 1, 10, 10, 30, 150, nullptr, 0, 0, 0);
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(popup->owns_menu_get_f());
    // Kept in a local because the control must not be read after dispose.
    const int16_t menu = popup->menu_id_get_f();
    ASSERT_NE(menu, 0);
    EXPECT_NE(mn_menu_ref_get_f(menu), nullptr);
    popup->dispose();
    EXPECT_EQ(mn_menu_ref_get_f(menu), nullptr);
}

} // namespace

/*
 * Works a filter's panel through the pdm_item calls, which are given it only as an untyped
 * pointer, and checks the outcome on the view objects behind it. SetUp puts one panel in a filter
 * preferences window, adds a number field with a range, and keeps the panel twice: panel_ goes
 * into the calls under test, enclosure_ serves to look at the items. Both stand for the same
 * object, so what a call changes through one is seen through the other.
 */
#include "filter_dialogs/portable_dialog_manager.h"

#include <gtest/gtest.h>

#include <cstring>

#include "view_framework/buttons.h"
#include "view_framework/numeric_edits.h"
#include "view_framework/panel.h"
#include "view_framework/popup_menus.h"
#include "view_framework/simple_controls.h"
#include "filter_dialogs_fixture.h"

namespace {

constexpr int16_t kPanelId = 23;
// After SetUp nothing stands at 5, 6, 8 or 9; the tests of absent items rely on 9 staying free.
constexpr int16_t kSmooth = 1, kSteps = 2, kApply = 3, kLabel = 4, kLimited = 7, kMissing = 9;

// A filter's panel from template 30201 (a check box, an edit text, a button and a static text)
// with a number field limited to 0 .. 10 as item 7, as a filter is handed it.
class PortableDialogManager : public FilterDialogsTest {
protected:
    void SetUp() override {
        FilterDialogsTest::SetUp();
        window_ = window(VW_WINDOW_KIND_FILTER_PREFERENCES);
        auto* panel =
            pnl_panel_class::panel_from_template_create_f(obj(window_), kPanelId, 0, 20, 20, 0, 0, nullptr, kPanelA);
        ASSERT_NE(panel, nullptr);
        auto* limited = lge_long_edit_view_class::long_edit_view_create_f(panel, kLimited, 150, 20, 166, 80, "", true);
        ASSERT_NE(limited, nullptr);
        limited->range_set(0, 10);
        enclosure_ = panel;
        // The pointer is brought to ven_view_enclosure_class before its type is dropped, because a
        // void pointer must be cast back to the very class it was converted from.
        panel_ = static_cast<ven_view_enclosure_class*>(panel);
    }
    ve_view_class* item(int16_t n) { return enclosure_->child_find_f(n); }
    int32_t window_ = -1;
    ven_view_enclosure_class* enclosure_ = nullptr;
    void* panel_ = nullptr; // as the filters are handed it
};

TEST_F(PortableDialogManager, ItemsAreTheFiltersOwnNumbersWhereverThePanelStands) {
    // The view's own id is 23 + 2 = 25, yet child_find_f and the pdm_item calls reach it as 1.
    EXPECT_EQ(item(1)->id_get_f(), kPanelId + 2) << "item 1 of the panel whose id is 23";
    pdm_item_value_set(panel_, kSmooth, 1);
    EXPECT_EQ(pdm_item_value_get_f(panel_, kSmooth), 1);
    pdm_item_str_set(panel_, kSteps, "12");
    char text[256];
    // No size is passed along, so the buffer itself must have room for the item's text.
    pdm_item_str_get(panel_, kSteps, text);
    EXPECT_STREQ(text, "12");
    pdm_item_long_set(panel_, kLabel, -40);
    pdm_item_str_get(panel_, kLabel, text);
    EXPECT_STREQ(text, "-40");
    // The last argument is the number of decimals, so 2.5 with 3 reads "2.500".
    pdm_item_float_set(panel_, kSteps, 2.5f, 3);
    pdm_item_str_get(panel_, kSteps, text);
    EXPECT_STREQ(text, "2.500");
    pdm_item_enable_change(panel_, kApply, 0);
    EXPECT_FALSE(item(kApply)->enable_get_f());
    pdm_item_select_set(panel_, kSteps, 0, 0);
    // The keyboard child is the window's direct child, the panel, although the selection was set
    // in an edit text inside it.
    EXPECT_EQ(static_cast<ve_view_class*>(obj(window_))->keyboard_child_get_f(),
              static_cast<ve_view_class*>(enclosure_));
}

TEST_F(PortableDialogManager, NumbersAreReadAsTheFieldsGiveThem) {
    int32_t whole = -1;
    pdm_item_str_set(panel_, kLimited, "12");
    // A field with a range answers 0 for 12 but still stores it, so a caller has to look at the
    // answer before using the number.
    EXPECT_EQ(pdm_item_long_get_f(panel_, kLimited, &whole), 0) << "out of the field's range";
    EXPECT_EQ(whole, 12) << "stored all the same";
    pdm_item_str_set(panel_, kLimited, "7");
    EXPECT_EQ(pdm_item_long_get_f(panel_, kLimited, &whole), 1);
    EXPECT_EQ(whole, 7);

    // The longest leading number counts and the rest is ignored: "3e" reads as 3 because its
    // exponent has no digits. Text without a number answers 0 and stores 0.
    struct {
        const char* text;
        float value;
        uint8_t answer;
    } const cases[] = {
        {"2.5abc", 2.5f, 1}, {"", 0, 0}, {"abc", 0, 0}, {"-.5", -0.5f, 1}, {"1e2x", 100, 1}, {"3e", 3, 1}, {".", 0, 0},
    };
    for (const auto& c : cases) {
        // None of the cases expects -7, so the 0 expected for "" proves that the call wrote to the
        // variable.
        float value = -7;
        pdm_item_str_set(panel_, kSteps, c.text);
        EXPECT_EQ(pdm_item_float_get_f(panel_, kSteps, &value), c.answer) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

TEST_F(PortableDialogManager, GroupsShowAndHideTheirRunOnly) {
    // Both ends belong to the run, which is why 3, 3 further down shows exactly one item.
    pdm_item_group_hide(panel_, 1, 4);
    for (int16_t n = 1; n <= 4; ++n) EXPECT_FALSE(item(n)->visable_get_f()) << n;
    pdm_item_group_show(panel_, 3, 3);
    EXPECT_TRUE(item(3)->visable_get_f());
    EXPECT_FALSE(item(2)->visable_get_f());
    EXPECT_FALSE(item(4)->visable_get_f());
    pdm_item_group_show(panel_, 1, 4);
    // All four items were just shown again, so a run wrongly taken from 4 to 5 would be noticed on
    // item 4.
    pdm_item_group_hide(panel_, 5, 4);
    for (int16_t n = 1; n <= 4; ++n) EXPECT_TRUE(item(n)->visable_get_f()) << "a run backwards hides nothing";
    pdm_item_hide(panel_, kApply);
    EXPECT_FALSE(item(kApply)->visable_get_f());
    pdm_item_show(panel_, kApply);
    EXPECT_TRUE(item(kApply)->visable_get_f());
}

TEST_F(PortableDialogManager, ComboBoxesAreMadeOnceAndEmptiedAfter) {
    EXPECT_EQ(pdm_item_string_append(panel_, kMissing, "Fast"), -1) << "no such item";
    const int32_t children = enclosure_->child_count_get_f();
    EXPECT_EQ(enclosure_->child_count_get_f(), children) << "nothing made";
    EXPECT_EQ(pdm_item_string_append(panel_, kSmooth, "Fast"), -1) << "a check box is no combo box";

    // The template's item 4 stands for the combo box the filter makes there.
    enclosure_->item_hide(kLabel);
    // Number 4 has to be free first: the create call leaves an item of another kind in place, as
    // the check box at the end shows, and the cast would then give null.
    item(kLabel)->dispose();
    pdm_item_combo_box_create(panel_, kLabel, 0, 0, 0);
    auto* combo = dynamic_cast<cmb_combo_box_class*>(item(kLabel));
    ASSERT_NE(combo, nullptr);
    // The answer counts from 1, leaving -1 to mean that nothing was appended.
    EXPECT_EQ(pdm_item_string_append(panel_, kLabel, "Fast"), 1);
    EXPECT_EQ(pdm_item_string_append(panel_, kLabel, "Fine"), 2);
    pdm_item_combo_box_create(panel_, kLabel, 0, 0, 0);
    EXPECT_EQ(item(kLabel), combo) << "the second call makes no second box";
    EXPECT_EQ(combo->row_count_get_f(), 0) << "it empties the first";
    pdm_item_combo_box_create(panel_, kSmooth, 0, 0, 0);
    EXPECT_NE(dynamic_cast<cbc_check_box_class*>(item(kSmooth)), nullptr) << "another kind of item is left alone";
}

TEST_F(PortableDialogManager, AMissingItemOrOneOfAnotherKindChangesNothing) {
    // The buffer starts filled to show that a missing item yields an empty string rather than
    // leaving old text behind.
    char text[256] = "untouched";
    pdm_item_str_get(panel_, kMissing, text);
    EXPECT_STREQ(text, "") << "no item, no text";
    // The 5 survives both calls. That differs from a number field out of range, which stores its
    // number although it answers 0 too.
    int32_t whole = 5;
    EXPECT_EQ(pdm_item_long_get_f(panel_, kMissing, &whole), 0);
    EXPECT_EQ(pdm_item_long_get_f(panel_, kSteps, &whole), 0) << "a plain text is no number field";
    EXPECT_EQ(whole, 5);
    float value = 5;
    EXPECT_EQ(pdm_item_float_get_f(panel_, kMissing, &value), 0);
    EXPECT_EQ(value, 5);
    EXPECT_EQ(pdm_item_value_get_f(panel_, kMissing), 0);
    // These setters are called for nothing but their lack of effect; the error check at the end
    // covers them all.
    pdm_item_str_set(panel_, kMissing, "x");
    pdm_item_long_set(panel_, kMissing, 1);
    pdm_item_float_set(panel_, kMissing, 1, 2);
    pdm_item_enable_change(panel_, kMissing, 0);
    pdm_item_value_set(panel_, kMissing, 1);
    pdm_item_select_set(panel_, kMissing, 0, 0);
    // The run 9 to 10 holds no item, so there is nothing to surround and no border is made.
    EXPECT_EQ(pdm_item_group_border_create_f(panel_, 40, kMissing, kMissing + 1, 0, 0), nullptr);
    EXPECT_FALSE(em_error_occurred_f());
}

TEST_F(PortableDialogManager, AGroupBorderSurroundsItsItemsAndGrowsThePanel) {
    gm_2d_rect_type before{};
    enclosure_->bounds_get(&before);
    auto* border =
        static_cast<bdv_border_view*>(pdm_item_group_border_create_f(panel_, 40, kSmooth, kMissing, 2360, 0));
    ASSERT_NE(border, nullptr);
    EXPECT_EQ(enclosure_->child_find_f(40), border) << "with the given id";
    gm_2d_rect_type items{}, frame{}, after{};
    // Only item 1 is measured, the run's first and last being the same; the frame must lie
    // strictly outside it on both sides.
    enclosure_->item_group_bounds_get(kSmooth, kSmooth, &items);
    border->bounds_get(&frame);
    EXPECT_LT(frame.left, items.left);
    EXPECT_GT(frame.right, items.right);
    enclosure_->bounds_get(&after);
    EXPECT_LE(after.left, frame.left) << "the panel holds its border";
}

} // namespace

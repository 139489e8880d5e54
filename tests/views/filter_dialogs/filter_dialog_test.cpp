/*
 * Tests the dialog in which a filter is picked from a list and its options are set in a panel. The
 * fixture registers three test filters, which log their calls and count hits in a settings record,
 * and it owns the globals that hold those records. In the tests with a list, kind_add fills it and
 * a selection then brings in the filter's panel. The tests compare the call log, the dialog's
 * children and the globals before and after.
 */
#include "filter_dialogs/filter_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "view_framework/simple_controls.h"
#include "core/memory_manager.h"
#include "dt_data/dt_data_file.h"
#include "filter_dialogs_fixture.h"
#include "platform/dialog_script.h"
#include "support/record_image.h"

namespace {

constexpr int16_t kTemplate = 2350;
constexpr int16_t kList = 3, kDefaults = 4, kPanel = 5;


class FilterDialog : public FilterDialogsTest {
protected:
    void SetUp() override {
        FilterDialogsTest::SetUp();
        globals_ = globals_make();
        test_filters::register_filter(0, kPanelA, "Alpha");
        test_filters::register_filter(1, kPanelB, "Beta");
        test_filters::register_filter(2, kPanelB, "Gamma");
    }
    void TearDown() override {
        // The dialog goes before the globals it was opened over. A test that disposes of the
        // dialog itself must set dialog_ to null, or it would be disposed of again here.
        if (dialog_) dialog_->dispose();
        dt_data_dispose(globals_);
        FilterDialogsTest::TearDown();
    }
    // A filter dialog over the globals from the template, with or without a list.
    fdc_filter_dialog_class* open(int16_t template_id = kTemplate, int16_t list = kList, int16_t defaults = kDefaults) {
        dialog_ = new fdc_filter_dialog_class;
        // An init result of -1 means failure. It is checked with EXPECT because ASSERT returns
        // without a value and so cannot stand in a function that returns a pointer.
        EXPECT_NE(dialog_->filter_dialog_init_e(VW_WINDOW_KIND_FILTER_PREFERENCES, DIC_STYLE_MOVABLE_MODAL, "Filters",
                                                template_id, globals_, list, kPanel, defaults, false, -1, nullptr, 0),
                  -1);
        return dialog_;
    }
    bool ok_enabled() { return dialog_->child_find_f(DIC_ITEM_OK)->enable_get_f(); }
    bool defaults_shown() { return dialog_->child_find_f(kDefaults)->visable_get_f(); }
    // The user picks the row in the list.
    void pick(int32_t row) {
        ftl_filter_list_class* list = dialog_->format_list_view_get_f();
        // The row is set first, so that the list already has its new selection when
        // selection_changed is called by hand. Needs a dialog opened with a list.
        list->row_selected_set(row);
        list->selection_changed(list, 0);
    }
    DT_DATA_HNDL globals_{};
    fdc_filter_dialog_class* dialog_ = nullptr;
};

TEST_F(FilterDialog, OkWaitsForARowWithAFilterAndEachRowBringsItsOwnPanel) {
    open();
    EXPECT_FALSE(ok_enabled()) << "the list is still empty";
    EXPECT_EQ(dialog_->filter_panel_get_f(), nullptr);
    EXPECT_EQ(dialog_->kind_add(kTestKind), 3);
    EXPECT_FALSE(ok_enabled()) << "filled, nothing selected";
    dialog_->format_list_default_select_f(kTestKind, kFormatA);
    EXPECT_TRUE(ok_enabled());
    fpc_filter_panel_class* first = dialog_->filter_panel_get_f();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(dialog_->child_find_f(kPanel), first);
    auto* border = dynamic_cast<bdv_border_view*>(dialog_->child_find_f(FDC_BORDER_ID));
    ASSERT_NE(border, nullptr);
    char title[256];
    border->title_get(title);
    EXPECT_STREQ(title, "Alpha Importer") << "titled with the row's name";
    EXPECT_EQ(test_filters::log(), std::vector<std::string>{"A init"});

    // Emptied so that the next comparison sees only the calls made by the switch from row 0,
    // Alpha, to row 1, Beta.
    test_filters::log().clear();
    pick(1);
    EXPECT_EQ(test_filters::log(), (std::vector<std::string>{"A cleanup", "B init"}))
        << "the old filter cleans up before the new one sets up";
    ASSERT_NE(dialog_->filter_panel_get_f(), nullptr);
    EXPECT_EQ(dialog_->filter_panel_get_f()->filter_format_data_get_f(),
              flt_filter_format_data_hndl_get_f(kTestKind, kFormatB));
    // Finding a child by its id would not reveal a second one with the same id, so the children
    // are counted; each comparison adds 0 or 1.
    int32_t panels = 0, borders = 0;
    for (int32_t i = 0; i < dialog_->child_count_get_f(); ++i) {
        panels += dialog_->child_get_f(i)->id_get_f() == kPanel;
        borders += dialog_->child_get_f(i)->id_get_f() == FDC_BORDER_ID;
    }
    EXPECT_EQ(panels, 1) << "the old panel went";
    EXPECT_EQ(borders, 1) << "border 20000 went and came again";
    EXPECT_EQ(dialog_->format_get_f(), kFormatB);
}

TEST_F(FilterDialog, WithoutAPanelItemThePanelGoesBelowEveryItem) {
    open(kDialogWithoutPanelItem);
    gm_2d_rect_type items{};
    // Measured before a filter is selected, while there is no panel yet that would count among the
    // children's bounds. With items ending at 200, for instance, the panel would start at 225.
    dialog_->childrens_bounds_get(&items);
    dialog_->kind_add(kTestKind);
    dialog_->format_list_default_select_f(kTestKind, kFormatA);
    ASSERT_NE(dialog_->filter_panel_get_f(), nullptr);
    gm_2d_rect_type panel{};
    dialog_->filter_panel_get_f()->bounds_get(&panel);
    EXPECT_EQ(panel.top, items.bottom + FDC_PANEL_GAP) << "25 pixels below the lowest item";
    EXPECT_EQ(panel.left, items.left);
    gm_2d_rect_type window{};
    dialog_->bounds_get(&window);
    EXPECT_GT(window.bottom, panel.bottom) << "the dialog grew to hold it";
}

TEST_F(FilterDialog, TheDefaultsItemThrowsAwayExactlyTheSelectedFiltersSettings) {
    // Settings are found by format and kind together. Alpha gets a record under each of two kinds
    // and Beta gets one, so a removal that went by format alone or by kind alone would show below.
    test_filters::settings_count_up(globals_, kFormatA);
    test_filters::settings_count_up(globals_, kFormatB);
    DT_DATA_HNDL unrelated = fdt_filter_data_add_f(globals_, kFormatA, FLT_FILTER_KIND_EXPORT, DT_DATA_HEADER_SIZE, 0);
    ASSERT_TRUE(unrelated);
    open();
    dialog_->kind_add(kTestKind);
    dialog_->format_list_default_select_f(kTestKind, kFormatC);
    EXPECT_FALSE(defaults_shown()) << "Gamma stored nothing";
    pick(0);
    EXPECT_TRUE(defaults_shown()) << "Alpha has settings";
    test_filters::log().clear();
    fpc_filter_panel_class* panel = dialog_->filter_panel_get_f();
    dialog_->child_find_f(kDefaults)->parent_message_send_f(0, 0);
    EXPECT_EQ(dt_data_element_hndl_find_f(globals_, kFormatA, kTestKind), nullptr);
    EXPECT_NE(dt_data_element_hndl_find_f(globals_, kFormatB, kTestKind), nullptr) << "another filter's settings";
    EXPECT_EQ(dt_data_element_hndl_find_f(globals_, kFormatA, FLT_FILTER_KIND_EXPORT), unrelated)
        << "the same format under another kind";
    // The log was emptied after Alpha was picked, so this entry comes from the defaults item: the
    // filter is set up again with no cleanup before it. These filters store a record only on a
    // hit, so the set-up leaves none and the item hides again.
    EXPECT_EQ(test_filters::log(), std::vector<std::string>{"A init"}) << "set up afresh";
    EXPECT_EQ(dialog_->filter_panel_get_f(), panel) << "on the same panel";
    EXPECT_FALSE(defaults_shown());
}

TEST_F(FilterDialog, CancelTakesBackWhatTheFiltersStored) {
    // Beta starts with a stored count of 1 and Alpha with nothing. The hits below give Alpha a new
    // record that reaches 2 and raise Beta's to 2, so Cancel has an added record to remove and a
    // changed one to restore.
    test_filters::settings_count_up(globals_, kFormatB);
    const std::vector<char> before = record_image(globals_);
    open();
    dialog_->kind_add(kTestKind);
    dialog_->format_list_default_select_f(kTestKind, kFormatA);
    // The user ticks Alpha's box twice, then switches to Beta and picks Fine.
    ve_view_class* smooth = dialog_->filter_panel_get_f()->child_find_f(1);
    smooth->parent_message_send_f(1, 0);
    smooth->parent_message_send_f(0, 0);
    pick(1);
    dialog_->filter_panel_get_f()->child_find_f(2)->parent_message_send_f(1, 0);
    // Without this check the last comparison would also hold if the hits had stored nothing at
    // all.
    ASSERT_NE(record_image(globals_), before);
    escape_key();
    EXPECT_EQ(dialog_->modal_handle_f(), DIC_ITEM_CANCEL);
    EXPECT_EQ(record_image(globals_), before) << "the globals as they were before the dialog opened";
}

TEST_F(FilterDialog, TheOptionsOfOneFilterStandWithoutAList) {
    open(FDC_TEMPLATE_OPTIONS, FDC_NO_ITEM, FDC_OPTIONS_DEFAULTS_ITEM);
    EXPECT_TRUE(ok_enabled()) << "the template's own state";
    dialog_->format_change();
    EXPECT_EQ(dialog_->filter_panel_get_f(), nullptr) << "without a list nothing is taken";
    dialog_->format_set(kTestKind, kFormatA);
    ASSERT_NE(dialog_->filter_panel_get_f(), nullptr);
    EXPECT_EQ(dialog_->child_find_f(FDC_BORDER_ID), nullptr) << "no border without a list";
    EXPECT_TRUE(ok_enabled());
    // The format was set directly and not through a list, so the dialog reports 0 here although
    // Alpha's panel is showing.
    EXPECT_EQ(dialog_->format_get_f(), 0);
    dialog_->dispose();
    dialog_ = nullptr;
    EXPECT_EQ(test_filters::log(), (std::vector<std::string>{"A init", "A cleanup"}));

    // The stand-alone dialog: titled with the filter's name, cancelled by the script's end.
    EXPECT_EQ(fdg_filter_dialog_do_f(nullptr, kTestKind, kFormatB, 0, nullptr, 0), DIC_ITEM_CANCEL);
    EXPECT_EQ(fdg_filter_dialog_do_f(nullptr, kTestKind, fourcc("NONE"), 0, nullptr, 0), DIC_ITEM_CANCEL)
        << "an unknown filter shows an empty dialog";
}

} // namespace

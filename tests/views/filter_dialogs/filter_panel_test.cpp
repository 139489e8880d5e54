/*
 * Tests the panel that holds one filter's options and the list from which filters are chosen, each
 * placed straight into a plain window without the filter dialog around them. The window notes the
 * messages that reach it, and the test filters log the calls they get, so a test can tell where a
 * click ended up. The list tests register filters first, then add them by kind or by format and
 * compare rows, return values and selection.
 */
#include "filter_dialogs/filter_panel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "filter_dialogs_fixture.h"

namespace {

// A window that notes the messages its children send it.
class listening_window : public vwc_view_window_class {
public:
    int32_t childs_message_f(ve_view_class* sender, int32_t message, intptr_t) override {
        // Each note reads sender id, colon, message, with -1 for a missing sender. An empty list
        // therefore means that no child's message came through to the window.
        heard.push_back(std::to_string(sender ? sender->id_get_f() : -1) + ":" + std::to_string(message));
        return 0;
    }
    std::vector<std::string> heard;
};

class FilterPanel : public FilterDialogsTest {
protected:
    void SetUp() override {
        FilterDialogsTest::SetUp();
        window_ = new listening_window;
        const gm_2d_rect_type r{60, 40, 400, 500};
        ASSERT_NE(window_->init_view_window(VW_WINDOW_KIND_FILTER_PREFERENCES, -1, &r, 0, "panel", true, false, 5,
                                            VW_LAYER_MODAL),
                  -1);
    }
    // The list's names, top to bottom.
    static std::vector<std::string> names(ftl_filter_list_class* list) {
        std::vector<std::string> out;
        for (int32_t row = 0; row < list->row_count_get_f(); ++row) {
            char name[256];
            list->row_string_get(row, name, sizeof name);
            out.push_back(name);
        }
        return out;
    }
    static int32_t row_icon_id(ftl_filter_list_class* list, int32_t row) {
        ILV_ROW_TYPE data{};
        // The row data starts out zeroed, so a failed read is reported here and the helper goes on
        // with an empty row instead of leftover memory.
        EXPECT_TRUE(list->row_data_get_f(row, &data, sizeof data));
        return gm_icon_id_get_f(data.icon);
    }
    listening_window* window_ = nullptr;
};

TEST_F(FilterPanel, ItemsAreNumberedFromThePanelAndPlacedFromTheCornerOfTheirUnion) {
    test_filters::register_filter(0, kPanelA, "Alpha");
    DT_DATA_HNDL globals = globals_make();
    auto* panel = fpc_filter_panel_class::filter_panel_create_f(
        window_, 4, 0, 30, 10, 31, 11, flt_filter_format_data_hndl_get_f(kTestKind, kFormatA), globals, -1, nullptr, 0);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(test_filters::log(), std::vector<std::string>{"A init"});
    ve_view_class* item3 = panel->child_find_f(3);
    ASSERT_NE(item3, nullptr);
    // child_find_f takes the item's number within the panel, while the view's own id is counted on
    // from the panel's: 4 + 1 + 3 = 8.
    EXPECT_EQ(item3->id_get_f(), 8) << "item 3 of the panel with view id 4";
    gm_2d_rect_type corner{}, far{}, bounds{};
    panel->child_find_f(1)->bound_relative_get(&corner);
    panel->child_find_f(2)->bound_relative_get(&far);
    // The corner of the union, (40, 20), is moved to (6, 6) inside the panel and the other items
    // keep their distance from it. The item at (60, 120) thus lands at 60 - 40 + 6 = 26 and 120 -
    // 20 + 6 = 106.
    EXPECT_EQ(corner, (gm_2d_rect_type{6, 6, 24, 106})) << "the item at (40, 20), the union's corner";
    EXPECT_EQ(far, (gm_2d_rect_type{26, 106, 42, 186})) << "the item at (60, 120)";
    panel->bounds_get(&bounds);
    EXPECT_EQ(bounds.top, 30) << "the place given fixes the position";
    EXPECT_EQ(bounds.left, 10);

    // A click on item 3 reaches the filter as item 3 and stops at the panel.
    item3->parent_message_send_f(0, 0);
    EXPECT_EQ(test_filters::log().back(), "A hit 3");
    EXPECT_TRUE(window_->heard.empty()) << "no panel item is one of the dialog's own";

    // Disposing of the panel makes the cleanup call to the filter, so the globals that the panel
    // was given are released only afterwards.
    panel->dispose();
    EXPECT_EQ(test_filters::log().back(), "A cleanup");
    dt_data_dispose(globals);
}

TEST_F(FilterPanel, AFilterThatCannotLoadGivesNoPanel) {
    // A plug-in file that is no library at all.
    const std::filesystem::path broken = std::filesystem::temp_directory_path() / "zv-broken-filter.so";
    // The stream is a temporary that ends with this statement, so the text is written out and the
    // file closed before it is registered as a plug-in.
    std::ofstream(broken) << "not a library\n";
    FM_FILE_IDENTIFIER_TYPE file{};
    ASSERT_TRUE(fm_file_identifier_path_set_f(&file, broken.c_str()));
    flt_filter_format_register_external_e(kTestKind, kFormatA, "Broken", &file, 0, kPanelA);
    EXPECT_EQ(fpc_filter_panel_class::filter_panel_create_f(window_, 4, 0, 30, 10, 31, 11,
                                                            flt_filter_format_data_hndl_get_f(kTestKind, kFormatA),
                                                            nullptr, -1, nullptr, 0),
              nullptr);
    EXPECT_TRUE(em_error_occurred_f()) << "the load's error stays for the dialog to show";
    em_error_reset();
    // A failed creation must not leave a half-made panel behind among the window's children.
    EXPECT_EQ(window_->child_count_get_f(), 0);
    std::filesystem::remove(broken);
}

TEST_F(FilterPanel, TheListHasOneRowPerFilterInTheOrderTheyWereRegistered) {
    test_filters::register_filter(0, kPanelA, "Alpha");
    test_filters::register_filter(1, 0, "Beta");
    test_filters::register_filter(2, kPanelB, "Gamma");
    auto* all = ftl_filter_list_class::filter_list_view_create_f(window_, 1, 10, 10, 150, 200, false, false);
    auto* with_panels = ftl_filter_list_class::filter_list_view_create_f(window_, 2, 10, 210, 150, 400, true, true);
    ASSERT_TRUE(all && with_panels);
    // The result tells whether the format is registered, not whether a row was selected: it is 1
    // here although the list has no rows and the selection stays at -1.
    EXPECT_EQ(all->format_list_default_select_f(kTestKind, kFormatA), 1) << "an empty list selects nothing";
    EXPECT_EQ(all->row_selected_get_f(), -1);
    EXPECT_EQ(all->format_row_select_f(kFormatA), 0);
    EXPECT_EQ(all->row_selected_get_f(), -1) << "nothing to select in an empty list";

    EXPECT_EQ(all->kind_add(kTestKind), 3);
    EXPECT_EQ(names(all), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
    // Adding a format that is already listed counts as success but makes no second row, whereas an
    // unregistered format gives 0.
    EXPECT_EQ(all->format_add(kTestKind, kFormatB), 1) << "already listed";
    EXPECT_EQ(all->row_count_get_f(), 3);
    EXPECT_EQ(all->format_add(kTestKind, fourcc("NONE")), 0) << "not registered";

    EXPECT_EQ(with_panels->kind_add(kTestKind), 3);
    EXPECT_EQ(names(with_panels), (std::vector<std::string>{"Alpha Importer", "Gamma Importer"}))
        << "a filter without a panel is left out; names carry the kind word";

    EXPECT_EQ(all->format_row_select_f(kFormatC), 2);
    EXPECT_EQ(all->format_get_f(), kFormatC);
    EXPECT_EQ(all->selected_filter_format_data_hndl_get_f(), flt_filter_format_data_hndl_get_f(kTestKind, kFormatC));
    EXPECT_EQ(all->format_row_select_f(fourcc("NONE")), 0) << "a format not listed selects row 0";
    // Unlike format_row_select_f, which falls back to row 0 for an unknown format, this call
    // leaves the selection as it was. Row 0 below is still the one chosen by the line before.
    EXPECT_EQ(all->format_list_default_select_f(kTestKind, fourcc("NONE")), 0) << "not registered: no change";
    EXPECT_EQ(all->row_selected_get_f(), 0);
    EXPECT_EQ(all->format_list_default_select_f(kTestKind, kFormatB), 1);
    EXPECT_EQ(all->row_selected_get_f(), 1);
    // Beta has no panel and so no row in this list, but it is registered: the call returns 1 and
    // the selection falls back to row 0.
    EXPECT_EQ(with_panels->format_list_default_select_f(kTestKind, kFormatB), 1);
    EXPECT_EQ(with_panels->row_selected_get_f(), 0) << "registered but not listed: row 0";
    // Row -1 is what an empty selection reports, and asking for its filter gives null.
    EXPECT_EQ(all->row_filter_format_data_hndl_get_f(-1), nullptr);
}

TEST_F(FilterPanel, AFigureImporterWithoutAnIconBorrowsTheExportersOfItsFormat) {
    constexpr int32_t kFormat = fourcc("TFIG");
    ffr_file_format_add_f(kFormat, "Test Figure");
    flt_filter_format_register_e(FLT_FILTER_KIND_EXPORT, kFormat, false, 2351, "Figure out", nullptr, 0, 0, nullptr);
    // The format's own large icon is cleared once the exporter is registered, and the importer is
    // registered with icon 0. That leaves the exporter's 2351 as the icon for row 0. Alpha in row
    // 1 has no exporter of its format, so its icon id stays 0.
    ffr_file_format_icon_large_set(kFormat, 0);
    flt_filter_format_register_e(FLT_FILTER_KIND_FIGURE_IMPORT, kFormat, false, 0, "Figure in", nullptr, 0, 0, nullptr);
    test_filters::register_filter(0, kPanelA, "Alpha");
    auto* list = ftl_filter_list_class::filter_list_view_create_f(window_, 1, 10, 10, 150, 200, false, false);
    ASSERT_NE(list, nullptr);
    list->format_add(FLT_FILTER_KIND_FIGURE_IMPORT, kFormat);
    list->format_add(kTestKind, kFormatA);
    EXPECT_EQ(row_icon_id(list, 0), 2351);
    EXPECT_EQ(row_icon_id(list, 1), 0) << "no icon anywhere: a row without one";
}

} // namespace

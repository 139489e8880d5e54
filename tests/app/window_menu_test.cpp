#include "app/window_menu.h"

#include "app_fixture.h"
#include "core/strings_by_number.h"

namespace {

class WindowMenu : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        mn_menu_load(WDM_MENU);
        ASSERT_EQ(mn_menu_item_count_get_f(WDM_MENU), WDM_FIXED_ITEMS);
        wdm_initialize();
        for (int32_t* d : {&first_, &second_}) ASSERT_FALSE(dc_document_create_e(DC_KIND_GENERIC, d));
        // Front to back: first's stage, second's stage, first's timeline and figure editor,
        // and the control panel, which the menu leaves out.
        FakeWindows& w = FakeWindows::get();
        w.add(2, first_, {40, 10, 300, 400}, "First stage");
        w.add(2, second_, {40, 10, 300, 400}, "Second stage");
        w.add(4, first_, {40, 10, 300, 400}, "First timeline");
        w.add(1, first_, {40, 10, 300, 400}, "First figure");
        w.add(7, -1, {40, 10, 300, 400}, "Control panel");
        wdm_window_menu_build();
        wdm_window_menu_build_do();
    }
    static std::string item_text(int16_t menu, int16_t item) {
        char text[256];
        mn_item_string_get(menu, item, text);
        return text;
    }
    std::vector<int32_t> front_to_back() const { return FakeWindows::get().order; }
    int32_t first_ = -1, second_ = -1;
};

TEST_F(WindowMenu, ADocumentWithSeveralWindowsGetsOneItemWithASubmenu) {
    ASSERT_EQ(mn_menu_item_count_get_f(WDM_MENU), WDM_FIXED_ITEMS + 3);
    char name[256];
    dc_document_name_get(first_, name);
    EXPECT_EQ(item_text(WDM_MENU, 14), name);
    EXPECT_EQ(item_text(WDM_MENU, 15), "Second stage");
    EXPECT_EQ(mn_item_mark_get_f(WDM_MENU, 15), 0) << "not the front window";
    EXPECT_EQ(mn_item_submenu_get_f(WDM_MENU, 15), 0);
    int16_t submenu = mn_item_submenu_get_f(WDM_MENU, 14);
    ASSERT_NE(submenu, 0);
    char bring_all[256];
    std::vector<std::string> expected = {st_string_get_f(bring_all, WDM_STRING_BRING_ALL), "First stage",
                                         "First timeline", "First figure"};
    ASSERT_EQ(mn_menu_item_count_get_f(submenu), 4);
    for (int16_t i = 0; i < 4; ++i) EXPECT_EQ(item_text(submenu, int16_t(i + 1)), expected[size_t(i)]);

    // Rebuilding reuses the submenu and does not grow the menu.
    wdm_window_menu_build();
    wdm_window_menu_build_do();
    EXPECT_EQ(mn_menu_item_count_get_f(WDM_MENU), WDM_FIXED_ITEMS + 3);
    EXPECT_EQ(mn_item_submenu_get_f(WDM_MENU, 14), submenu);
}

TEST_F(WindowMenu, ChoosingBringsAWindowOrAWholeDocumentForward) {
    EXPECT_EQ(wdm_window_command_function_f(WDM_MENU, 15, CM_PHASE_RUN), 1);
    EXPECT_EQ(front_to_back().front(), 1) << "the second document's stage";
    // The menu follows the new order: the second document's stage first, checked.
    wdm_window_menu_build();
    wdm_window_menu_build_do();
    EXPECT_EQ(item_text(WDM_MENU, 14), "Second stage");
    EXPECT_NE(mn_item_mark_get_f(WDM_MENU, 14), 0);
    EXPECT_EQ(wdm_window_command_function_f(WDM_MENU, 15, CM_PHASE_RUN), 1);
    std::vector<int32_t> order = front_to_back();
    EXPECT_EQ(std::vector<int32_t>(order.begin(), order.begin() + 3), (std::vector<int32_t>{0, 2, 3}))
        << "all of the first document's windows, in their order";
    // A submenu's window item selects just that window.
    wdm_window_menu_build();
    wdm_window_menu_build_do();
    int16_t submenu = mn_item_submenu_get_f(WDM_MENU, 14);
    EXPECT_EQ(wdm_document_window_command_function_f(submenu, 3, CM_PHASE_RUN), 1);
    EXPECT_EQ(front_to_back().front(), 2);
    EXPECT_EQ(front_to_back()[1], 0);
}

TEST_F(WindowMenu, FixedItemsAndPhases) {
    for (int16_t item : {1, 12, 13}) EXPECT_EQ(wdm_window_command_function_f(WDM_MENU, item, CM_PHASE_RUN), 0) << item;
    EXPECT_EQ(wdm_window_command_function_f(WDM_MENU, 14, CM_PHASE_ENABLE), 1);
    EXPECT_EQ(wdm_window_command_function_f(WDM_MENU, 14, 2), CM_PHASE_NOT_HANDLED);
    EXPECT_EQ(wdm_document_window_command_function_f(mn_item_submenu_get_f(WDM_MENU, 14), 1, 2), CM_PHASE_NOT_HANDLED);
    EXPECT_TRUE(FakeWindows::get().selected.empty());
}

} // namespace

#include "app/window_menu.h"

#include "app_fixture.h"
#include "core/strings_by_number.h"
#include "dance/stance_palette.h"

namespace {

// The first two windows listed.
int16_t first_listed() { return wdm_first_window_item_f(); }
int16_t second_listed() { return int16_t(wdm_first_window_item_f() + 1); }

class WindowMenu : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        mn_menu_load(WDM_MENU);
        ASSERT_EQ(mn_menu_item_count_get_f(WDM_MENU), wdm_fixed_items_f());
        wdm_initialize();
        for (int32_t* d : {&first_, &second_}) ASSERT_FALSE(dc_document_create_e(DC_KIND_GENERIC, d));
        // Front to back: the control panel, which the menu leaves out, then first's stage,
        // second's stage, first's timeline and figure editor (each new window comes to the front).
        figure_ = add(1, first_);
        timeline_ = add(4, first_);
        second_stage_ = add(2, second_);
        first_stage_ = add(2, first_);
        const int32_t panel = add(7, -1);
        // Titled last: a new window of a document titles all of them after the document.
        const std::pair<int32_t, const char*> titles[] = {{figure_, "First figure"},
                                                          {timeline_, "First timeline"},
                                                          {second_stage_, "Second stage"},
                                                          {first_stage_, "First stage"},
                                                          {panel, "Control panel"}};
        for (const auto& [w, title] : titles) vw_view_window_title_set(w, title);
        wdm_window_menu_build();
        wdm_window_menu_build_do();
    }
    static std::string item_text(int16_t menu, int16_t item) {
        char text[256];
        mn_item_string_get(menu, item, text);
        return text;
    }
    static int32_t add(int16_t kind, int32_t document) {
        const gm_2d_rect_type rect{40, 10, 300, 400};
        const int32_t w = vw_view_window_create_f(kind, document, &rect, 0, "");
        vw_view_window_show(w);
        return w;
    }
    // The document windows, front to back.
    static std::vector<int32_t> front_to_back() { return windows_of(-1, -1, VW_LAYER_DOCUMENT); }
    int32_t first_ = -1, second_ = -1;
    int32_t figure_ = -1, timeline_ = -1, second_stage_ = -1, first_stage_ = -1;
};

TEST_F(WindowMenu, ADocumentWithSeveralWindowsGetsOneItemWithASubmenu) {
    ASSERT_EQ(mn_menu_item_count_get_f(WDM_MENU), wdm_fixed_items_f() + 3);
    char name[256];
    dc_document_name_get(first_, name);
    EXPECT_EQ(item_text(WDM_MENU, first_listed()), name);
    EXPECT_EQ(item_text(WDM_MENU, second_listed()), "Second stage");
    EXPECT_EQ(mn_item_mark_get_f(WDM_MENU, second_listed()), 0) << "not the front window";
    EXPECT_EQ(mn_item_submenu_get_f(WDM_MENU, second_listed()), 0);
    int16_t submenu = mn_item_submenu_get_f(WDM_MENU, first_listed());
    ASSERT_NE(submenu, 0);
    char bring_all[256];
    std::vector<std::string> expected = {st_string_get_f(bring_all, WDM_STRING_BRING_ALL), "First stage",
                                         "First timeline", "First figure"};
    ASSERT_EQ(mn_menu_item_count_get_f(submenu), 4);
    for (int16_t i = 0; i < 4; ++i) EXPECT_EQ(item_text(submenu, int16_t(i + 1)), expected[size_t(i)]);

    // Rebuilding reuses the submenu and does not grow the menu.
    wdm_window_menu_build();
    wdm_window_menu_build_do();
    EXPECT_EQ(mn_menu_item_count_get_f(WDM_MENU), wdm_fixed_items_f() + 3);
    EXPECT_EQ(mn_item_submenu_get_f(WDM_MENU, first_listed()), submenu);
}

TEST_F(WindowMenu, ChoosingBringsAWindowOrAWholeDocumentForward) {
    EXPECT_EQ(wdm_window_command_function_f(WDM_MENU, second_listed(), CM_PHASE_RUN), 1);
    EXPECT_EQ(front_to_back().front(), second_stage_);
    // The menu follows the new order: the second document's stage first, checked.
    wdm_window_menu_build();
    wdm_window_menu_build_do();
    EXPECT_EQ(item_text(WDM_MENU, first_listed()), "Second stage");
    EXPECT_NE(mn_item_mark_get_f(WDM_MENU, first_listed()), 0);
    EXPECT_EQ(wdm_window_command_function_f(WDM_MENU, second_listed(), CM_PHASE_RUN), 1);
    std::vector<int32_t> order = front_to_back();
    EXPECT_EQ(std::vector<int32_t>(order.begin(), order.begin() + 3),
              (std::vector<int32_t>{first_stage_, timeline_, figure_}))
        << "all of the first document's windows, in their order";
    // A submenu's window item selects just that window.
    wdm_window_menu_build();
    wdm_window_menu_build_do();
    int16_t submenu = mn_item_submenu_get_f(WDM_MENU, first_listed());
    EXPECT_EQ(wdm_document_window_command_function_f(submenu, 3, CM_PHASE_RUN), 1);
    EXPECT_EQ(front_to_back().front(), timeline_);
    EXPECT_EQ(front_to_back()[1], first_stage_);
}

TEST_F(WindowMenu, TheMenuFollowsWindowsAsTheEventLoopRebuildsIt) {
    vw_view_window_dispose(second_stage_);
    mn_window_menu_build_do(); // the event loop's upkeep after the window went
    EXPECT_EQ(mn_menu_item_count_get_f(WDM_MENU), wdm_fixed_items_f() + 2);
    EXPECT_NE(item_text(WDM_MENU, second_listed()), "Second stage");
}

TEST_F(WindowMenu, FixedItemsAndPhases) {
    for (int16_t item : {1, int(wdm_fixed_items_f()), wdm_first_window_item_f() - 1})
        EXPECT_EQ(wdm_window_command_function_f(WDM_MENU, item, CM_PHASE_RUN), 0) << item;
    EXPECT_EQ(wdm_window_command_function_f(WDM_MENU, first_listed(), CM_PHASE_ENABLE), 1);
    EXPECT_EQ(wdm_window_command_function_f(WDM_MENU, first_listed(), 2), CM_PHASE_NOT_HANDLED);
    EXPECT_EQ(wdm_document_window_command_function_f(mn_item_submenu_get_f(WDM_MENU, first_listed()), 1, 2),
              CM_PHASE_NOT_HANDLED);
    EXPECT_EQ(front_to_back(), (std::vector<int32_t>{first_stage_, second_stage_, timeline_, figure_}))
        << "nothing selected";
}

// Documents without a window (a dance a script opened, a palette made without one) are listed
// after the windows; choosing one opens its window in front, and the menu then lists the window.
class WindowMenuProgram : public StartedProgramTest {};

TEST_F(WindowMenuProgram, ChoosingADocumentWithoutAWindowOpensIt) {
    int32_t dance = -1;
    ASSERT_FALSE(dc_document_create_e(DC_KIND_DANCE, &dance));
    const int32_t palette = sn_stance_create_from_dancer_f(DT_DATA_HNDL());
    ASSERT_GE(palette, 0);
    for (const int32_t document : {palette, dance}) {
        enabling_do();
        ASSERT_TRUE(wdm_document_windowless_f(document));
        char name[256];
        dc_document_name_get(document, name);
        const int16_t item = mn_menu_item_find_f(WDM_MENU, name);
        ASSERT_GT(item, wdm_fixed_items_f()) << name;
        mn_menu_selection_handle(WDM_MENU, item);
        EXPECT_FALSE(em_error_occurred_f()) << error_first_text();
        EXPECT_FALSE(wdm_document_windowless_f(document)) << name << " still has no window";
        const int32_t shown = vw_view_window_find_f(document, -1, -2, 1);
        EXPECT_EQ(vw_view_window_find_layer_f(-1, -1, -2, 1, vw_view_window_layer_get_f(shown)), shown)
            << name << ": its window is the front one of its layer";
        // Its windows closed, it stays with whoever held it without them (here, the test).
        for (int32_t w = shown; w >= 0; w = vw_view_window_find_f(document, -1, -2, 1)) vw_view_window_close_f(w, 0);
        EXPECT_TRUE(dc_document_hndl_get_f(document)) << name;
        EXPECT_TRUE(wdm_document_windowless_f(document)) << name;
    }
}

} // namespace

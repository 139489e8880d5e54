/*
 * Exercises the window registry through its public functions: slots, numbers, search order,
 * layers, idle time, modal loops, saved records and whole-screen mode. A typical test makes
 * windows with the fixture's helper, which creates, shows and runs layer maintenance, then asks
 * the registry, the platform window or the host window what came of it. Windows are plain slot
 * numbers, so in a fresh test they run 0, 1, 2 in order of creation, and several checks count on
 * that. Registry, errors, log and hooks are global state: the fixture sets up and resets the
 * framework around each test, while tests that install factories or hooks or build menus also undo
 * that themselves.
 */
#include "view_framework/view_windows.h"

#include <gtest/gtest.h>

#include "core/command_manager.h"
#include "core/strings.h"
#include "core/strings_by_number.h"
#include "core/utilities.h"
#include "platform/event_loop.h"
#include "platform/menu.h"
#include "views_fixture.h"

namespace {

using ids = std::vector<int32_t>;

// Adds two list-making helpers, so that a test can compare a whole window order in one assertion
// and a failure prints both lists.
class Registry : public ViewsTest {
protected:
    // The windows in front-to-back order.
    static ids front_to_back(int16_t kind = -1) {
        // The search works as an iterator: -2 asks for the first match, the window just found is
        // passed back to get the next, and -1 ends it. A -1 for document or kind matches any.
        ids out;
        for (int32_t w = vw_view_window_find_f(-1, kind, -2, 1); w != -1; w = vw_view_window_find_f(-1, kind, w, 1))
            out.push_back(w);
        return out;
    }
    // Filters the front-to-back list, so the active windows come out in that same order.
    static ids active_windows() {
        ids out;
        for (int32_t w : front_to_back())
            if (vw_view_window_active_get_f(w)) out.push_back(w);
        return out;
    }
};

// Fills every slot, then checks that the next creation fails with the registry's own error and
// that a freed slot is used again.
TEST_F(Registry, SeventyWindowsFitAndThe71stIsRefused) {
    // The id is the slot, so an empty registry hands out 0, 1, 2 and so on. The assertion stops at
    // the first mismatch, as the later checks need a full table.
    for (int32_t i = 0; i < VW_WINDOW_SLOT_COUNT; ++i) ASSERT_EQ(window(VW_WINDOW_KIND_STAGE), i);
    const gm_2d_rect_type r{60, 40, 160, 240};
    EXPECT_EQ(vw_view_window_create_f(VW_WINDOW_KIND_STAGE, -1, &r, 0, "one too many"), -1);
    int32_t code = 0;
    int16_t manager = 0, level = 0;
    // Takes the oldest report, so an unexpected earlier error would show up here instead of the
    // refusal.
    ASSERT_TRUE(em_error_first_get(&code, &manager, &level));
    EXPECT_EQ(manager, EM_MANAGER_VIEW_WINDOW);
    EXPECT_EQ(code, VW_ERROR_NO_SLOT);
    EXPECT_EQ(vw_view_window_slot_free_get_f(), -1);
    // Drops the expected report before the registry is used again.
    em_error_reset();
    // Slots 0 to 2 and 4 upwards stay in use, so 3 is the one place the next window can go.
    vw_view_window_dispose(3);
    EXPECT_EQ(window(VW_WINDOW_KIND_STAGE), 3) << "the first free slot";
}

// A window's number is counted per document and kind and is separate from its slot: the third
// window reuses slot 0 yet gets number 3.
TEST_F(Registry, WindowsOfADocumentAndKindAreNumberedPastTheHighest) {
    const int32_t first = window(VW_WINDOW_KIND_TIMELINE, 5);
    const int32_t second = window(VW_WINDOW_KIND_TIMELINE, 5);
    const int32_t other_kind = window(VW_WINDOW_KIND_STAGE, 5);
    EXPECT_EQ(vw_view_window_number_get_f(first), 1);
    EXPECT_EQ(vw_view_window_number_get_f(second), 2);
    EXPECT_EQ(vw_view_window_number_get_f(other_kind), 1);
    // Leaves number 2 as the highest present. The next one is 2 + 1 = 3, and the freed number 1 is
    // not handed out again.
    vw_view_window_dispose(first);
    const int32_t third = window(VW_WINDOW_KIND_TIMELINE, 5);
    EXPECT_EQ(third, first) << "the freed slot";
    EXPECT_EQ(vw_view_window_number_get_f(third), 3) << "one more than the highest present";
    // With no window of that document and kind the highest is 0, which is why a first window is
    // numbered 1.
    EXPECT_EQ(vw_view_window_number_highest_get_f(6, VW_WINDOW_KIND_TIMELINE), 0);
}

TEST_F(Registry, ClosingADocumentsLastWindowClosesTheDocument) {
    // The fixture's own set-up makes no call to start the documents, so this must come before the
    // first one is created.
    dc_initialize();
    int32_t document = -1;
    ASSERT_FALSE(dc_document_create_e(DC_KIND_GENERIC, &document));
    const int32_t first = window(VW_WINDOW_KIND_STAGE, document);
    const int32_t second = window(VW_WINDOW_KIND_TIMELINE, document);
    // Two windows share the document, so this close must leave it alone; the next close takes the
    // last one and the document with it.
    EXPECT_TRUE(vw_view_window_close_f(first, 1));
    EXPECT_EQ(vw_view_window_obj_get_f(first), nullptr);
    EXPECT_TRUE(dc_document_hndl_get_f(document)) << "one of two windows: only the window goes";
    EXPECT_TRUE(vw_view_window_close_f(second, 1));
    EXPECT_FALSE(dc_document_hndl_get_f(document)) << "the last window closes the document";
    EXPECT_EQ(vw_view_window_obj_get_f(second), nullptr);
}

// The windows sit in slots 0, 1 and 2, and each opened in front of the one before. Slot order is
// therefore a, b, c and front-to-back order c, b, a, which tells the two search modes apart.
TEST_F(Registry, FindingBySlotAndFrontToBack) {
    const int32_t a = window(VW_WINDOW_KIND_STAGE, 1);
    const int32_t b = window(VW_WINDOW_KIND_TIMELINE, 2);
    const int32_t c = window(VW_WINDOW_KIND_STAGE, 2);
    EXPECT_EQ(vw_view_window_find_f(-1, -1, -2, 0), a) << "the lowest used slot";
    EXPECT_EQ(vw_view_window_find_f(-1, -1, a, 0), b);
    EXPECT_EQ(front_to_back(), (ids{c, b, a})) << "each new window came to the front";
    EXPECT_EQ(vw_view_window_find_f(2, VW_WINDOW_KIND_STAGE, -2, 1), c);
    EXPECT_EQ(vw_view_window_document_find_f(-1, VW_WINDOW_KIND_TIMELINE, -2, 0), b);
    // This search accepts a window only if it is the frontmost of its document. Both b and c
    // belong to document 2 and c is in front, so c is found and nothing follows it.
    EXPECT_EQ(vw_view_window_find_first_document_window_only_f(2, -1, -2, 1, -1, 0), c);
    EXPECT_EQ(vw_view_window_find_first_document_window_only_f(2, -1, c, 1, -1, 0), -1) << "b is not first of 2";
    // Slot 1 is now empty. A search by slot just goes on to slot 2, but a front-to-back search
    // needs the window's place in the order. A loop that disposes windows front to back must
    // therefore fetch the next one first.
    vw_view_window_dispose(b);
    EXPECT_EQ(vw_view_window_find_f(-1, -1, b, 0), c) << "by slot an after that is no window still counts";
    EXPECT_EQ(vw_view_window_find_f(-1, -1, b, 1), -1) << "front to back it ends the search";
    // Window a is the only one of document 1, so once it is hidden a search for visible windows of
    // that document finds none.
    vw_view_window_hide(a);
    EXPECT_EQ(vw_view_window_find_layer_visable_f(1, -1, -2, 1, VW_LAYER_DOCUMENT), -1);
}

// Callers may hold an id whose window has gone, so each query must give a neutral answer: -1 or
// null for identities, 0 for counts, false for actions.
TEST_F(Registry, AFreeWindowIdAnswersNone) {
    const int32_t gone = window();
    vw_view_window_dispose(gone);
    // Arbitrary non-zero values, so that a write by the rectangle query below would be noticed.
    gm_2d_rect_type r{1, 2, 3, 4};
    int16_t a = 9, b = 9, c = 9, d = 9;
    // A freed slot, the value for no window, the last slot while unused, the first number past the
    // table and one far outside it.
    for (int32_t id : {gone, -1, 69, 70, 1000}) {
        EXPECT_EQ(vw_view_window_obj_get_f(id), nullptr);
        EXPECT_EQ(vw_view_window_kind_get_f(id), -1);
        EXPECT_EQ(vw_view_window_document_id_get_f(id), -1);
        EXPECT_EQ(vw_view_window_layer_get_f(id), -1);
        EXPECT_EQ(vw_view_window_number_get_f(id), 0);
        EXPECT_EQ(vw_view_window_selection_size_get_f(id), 0);
        EXPECT_FALSE(vw_view_window_draw_set_f(id, true));
        EXPECT_FALSE(vw_view_window_restore(id, DT_DATA_HNDL()));
        EXPECT_FALSE(vw_view_window_close_f(id, 0));
        EXPECT_FALSE(vw_view_window_resizable_f(id, &a, &b, &c, &d));
        EXPECT_EQ(vw_view_window_key(id, 'a', 0, 0, 0), 0);
        // These calls answer nothing; the test is that they return, and that the rectangle keeps
        // its values.
        vw_view_window_invalid_items_touch(id);
        vw_view_window_moved(id);
        vw_window_color_background_set(id, nullptr);
        vw_view_window_screen_rect_get(id, &r);
    }
    EXPECT_EQ(r, (gm_2d_rect_type{1, 2, 3, 4}));
}

TEST_F(Registry, TheWindowsBoundsAreItsPortsGrownByOne) {
    // The rectangle reads top, left, bottom, right, so the window is 300 high and 400 wide. Its
    // port starts at 0,0 and its bounds come to 301 by 401.
    const int32_t w = window(VW_WINDOW_KIND_STAGE, -1, {100, 100, 400, 500});
    gm_2d_rect_type port{}, bounds{};
    wm_window_bounds_rect_get(int16_t(obj(w)->window_id_get_f()), &port);
    ASSERT_EQ(port, (gm_2d_rect_type{0, 0, 300, 400}));
    obj(w)->bounds_get(&bounds);
    EXPECT_EQ(bounds, (gm_2d_rect_type{0, 0, 301, 401}));
    // A child filling the window follows a new size.
    probe_item* filler = probe_item::make(obj(w), 1, {0, 0, 0, -15});
    // The new size is 200 wide and 100 high, so the bounds become 101 by 201. The child's bottom
    // and right are offsets from those edges: 101 + 0 = 101 and 201 - 15 = 186.
    vw_view_window_move_and_resize(w, 50, 60, 200, 100);
    filler->bounds_get(&bounds);
    EXPECT_EQ(bounds, (gm_2d_rect_type{0, 0, 101, 186}));
}

// Window b is in front, yet a must run first because its idle time of 200 is later than b's 100.
// The order therefore comes from the times and not from the window order.
TEST_F(Registry, TheMostRecentIdleWishGetsIdleTimeFirst) {
    struct idler : public vwc_view_window_class {
        void idle() override { view_log().push_back("idle " + std::to_string(id_get_f())); }
    };
    // The factory is consulted when a window is created, so it has to be installed before the two
    // windows are made.
    vwt_class_function_new_install(VW_WINDOW_KIND_STAGE, []() -> vwc_view_window_class* { return new idler; });
    const int32_t a = window();
    const int32_t b = window();
    obj(a)->idle_flag_set(true);
    obj(b)->idle_flag_set(true);
    obj(a)->idle_time_set(200);
    obj(b)->idle_time_set(100);
    vw_view_window_idle();
    EXPECT_EQ(view_log(), (std::vector<std::string>{"idle 0", "idle 1"}));
    EXPECT_EQ(vw_view_windows_idle_count_f(), 2);
    // While paused the idle call reaches no window, though both still want idle time. Clearing the
    // log first makes an empty log prove it.
    vw_view_window_idle_pause();
    view_log().clear();
    vw_view_window_idle();
    EXPECT_TRUE(view_log().empty());
    vw_view_window_idle_resume();
    vw_view_window_idle_resume(); // never below 0
    vw_view_window_idle();
    EXPECT_EQ(view_log().size(), 2u);
    // Null puts the standard factory back for this kind.
    vwt_class_function_new_install(VW_WINDOW_KIND_STAGE, nullptr);
}

// Idle work that may wait lets the event loop sleep as long as the shortest wait of the views
// that want idle time; one that wants every turn (playback) keeps the loop's own short sleep.
TEST_F(Registry, TheLoopSleepsAsLongAsTheShortestIdleIntervalAllows) {
    // The third item sets no interval and so stands for a view that wants every turn; its wait
    // counts as 0.
    const int32_t w = window();
    probe_item* slow = probe_item::make(obj(w), 1, {0, 0, 20, 20});
    probe_item* caret = probe_item::make(obj(w), 2, {30, 0, 50, 20});
    probe_item* every = probe_item::make(obj(w), 3, {60, 0, 80, 20});
    slow->idle_interval_set(120);
    caret->idle_interval_set(32);
    // Ticks that five turns of the loop take, the window's first events (activate, update) among them.
    const auto five_turns = [] {
        // Measures real elapsed ticks, so the checks below are a lower and an upper limit and not
        // exact values.
        const uint32_t before = hs_ticks_f();
        for (int i = 0; i < 5; ++i) ev_event_handle_e(0);
        return hs_ticks_f() - before;
    };
    slow->idle_change(true);
    EXPECT_EQ(vw_view_windows_idle_interval_f(), 120);
    // 240 is two full waits of 120, which leaves three of the five turns for events that end
    // without sleeping.
    EXPECT_GE(five_turns(), 240u) << "idle turns slept the list's wait";
    caret->idle_change(true);
    // The result is the minimum over the views that want idle time: 120 alone, 32 once the caret
    // joins, 0 once the third does.
    EXPECT_EQ(vw_view_windows_idle_interval_f(), 32);
    every->idle_change(true);
    EXPECT_EQ(vw_view_windows_idle_interval_f(), 0);
    EXPECT_LE(five_turns(), 5 * EV_SLEEP_ACTIVE) << "playback's idle time comes every turn";
    // Taking the shorter waits away must bring 120 back, so the minimum has to follow the
    // remaining views and not just shrink.
    every->idle_change(false);
    caret->idle_change(false);
    EXPECT_EQ(vw_view_windows_idle_interval_f(), 120);
    slow->idle_change(false);
    EXPECT_EQ(vw_view_windows_idle_count_f(), 0);
}

// Activity is decided per layer: the document behind is left out because another window of its
// layer is in front of it, while palette and panel are active beside the front document.
TEST_F(Registry, TheFrontWindowOfEachLayerIsActiveExceptUnderAModalDialog) {
    const int32_t back_document = window(VW_WINDOW_KIND_STAGE);
    const int32_t document = window(VW_WINDOW_KIND_TIMELINE);
    const int32_t palette = window(VW_WINDOW_KIND_STANCE_PALETTE);
    const int32_t panel = window(VW_WINDOW_KIND_CONTROL_PANEL);
    EXPECT_EQ(front_to_back(), (ids{panel, palette, document, back_document})) << "smaller layers in front";
    vw_view_window_layer_maintain();
    vw_view_window_layer_maintain_do();
    EXPECT_EQ(active_windows(), (ids{panel, palette, document}));

    const int32_t dialog = window(VW_WINDOW_KIND_MIRROR);
    EXPECT_EQ(vw_view_window_layer_get_f(dialog), VW_LAYER_MODAL);
    // After a window is made or disposed this call alone brings the active flags up to date; after
    // the change of the program's own state below, both maintenance calls are made.
    vw_view_window_layer_maintain_do();
    // A modal dialog leaves every other window inactive, and disposing it gives the three back.
    EXPECT_EQ(active_windows(), (ids{dialog}));
    vw_view_window_dispose(dialog);
    vw_view_window_layer_maintain_do();
    EXPECT_EQ(active_windows(), (ids{panel, palette, document}));

    en_active_set(false);
    vw_view_window_layer_maintain();
    vw_view_window_layer_maintain_do();
    EXPECT_TRUE(active_windows().empty()) << "in the background";
}

// A kind's own row, declared in its install, makes its windows (for a stored kind and for one
// past them) and outlasts the start-up's re-initialisation, which the program runs after the
// installs; a null row takes the kind back to its starting one. Hiding a kind's windows works
// past the stored kinds too.
TEST_F(Registry, AKindDeclaresTheRowItsWindowsAreMadeFrom) {
    // The row says not visible, but the fixture's helper shows each window after creating it. Its
    // kind field stays 0, as the kind is the install call's own argument.
    const VW_VIEW_WINDOW_TEMPLATE_TYPE row{
        .kind = 0, .visible = 0, .resizable = 1, .style = WM_STYLE_DOCUMENT_ZOOM_GROW, .layer = VW_LAYER_DOCUMENT};
    int16_t a = 0, b = 0, c = 0, d = 0;
    // The two kinds share one starting behaviour, a modal layer and a fixed size, so the declared
    // document layer and resizing can only come from the row.
    for (const int16_t kind : {VW_WINDOW_KIND_MIRROR, int16_t(120)}) {
        ASSERT_TRUE(vwt_template_install(kind, &row)) << kind;
        vw_initialize();
        const int32_t declared = window(kind);
        EXPECT_EQ(vw_view_window_layer_get_f(declared), VW_LAYER_DOCUMENT) << kind;
        EXPECT_TRUE(vw_view_window_resizable_f(declared, &a, &b, &c, &d)) << kind;
        vw_view_windows_hide(kind);
        EXPECT_FALSE(vw_view_window_visable_get_f(declared)) << kind;
        vw_view_windows_show(kind);
        EXPECT_TRUE(vw_view_window_visable_get_f(declared)) << kind;

        // The window already made stays open while the row is withdrawn; the next one made shows
        // the starting row again.
        ASSERT_TRUE(vwt_template_install(kind, nullptr)) << kind;
        const int32_t plain = window(kind);
        EXPECT_EQ(vw_view_window_layer_get_f(plain), VW_LAYER_MODAL) << kind;
        EXPECT_FALSE(vw_view_window_resizable_f(plain, &a, &b, &c, &d)) << kind;
        vw_view_window_dispose(plain);
        vw_view_window_dispose(declared);
    }
}

// The title bars: the front document window's is highlighted with a control panel in front,
// after a modal dialog has gone and after a palette has opened in front of it; the one behind it not.
TEST_F(Registry, TheFrontDocumentWindowLooksActiveBehindFloatingWindows) {
    const int32_t back_document = window(VW_WINDOW_KIND_STAGE);
    const int32_t document = window(VW_WINDOW_KIND_TIMELINE);
    const int32_t panel = window(VW_WINDOW_KIND_CONTROL_PANEL);
    // Reads the highlight from the host window, not the registry's active flag, so it checks what
    // is drawn. Maintenance runs first, as the highlights follow from it.
    auto title_bars = [&] {
        vw_view_window_layer_maintain();
        vw_view_window_layer_maintain_do();
        ids out;
        for (int32_t w : front_to_back())
            if (hs_window_hilited_f(host(w))) out.push_back(w);
        return out;
    };
    EXPECT_EQ(title_bars(), (ids{panel, document}));
    const int32_t dialog = window(VW_WINDOW_KIND_MIRROR);
    EXPECT_EQ(title_bars(), (ids{dialog}));
    vw_view_window_dispose(dialog);
    EXPECT_EQ(title_bars(), (ids{panel, document})) << "the dialog has gone";
    const int32_t palette = window(VW_WINDOW_KIND_STANCE_PALETTE);
    EXPECT_EQ(title_bars(), (ids{panel, palette, document})) << "a palette opened in front";
    (void)back_document;
}

// Hiding by kind is a state and not a count: two hides are undone by one show, and the windows
// return in the order they had.
TEST_F(Registry, HidingAKindTwiceAndShowingItOnceKeepsTheOrder) {
    const int32_t a = window(VW_WINDOW_KIND_STANCE_PALETTE);
    const int32_t b = window(VW_WINDOW_KIND_STANCE_PALETTE);
    const int32_t c = window(VW_WINDOW_KIND_STANCE_PALETTE);
    // Brings the middle window forward, giving b, c, a. That differs from both slot order and
    // creation order, so a show that merely reopened the windows one by one would be caught.
    vw_view_window_select(b);
    const ids order = front_to_back(VW_WINDOW_KIND_STANCE_PALETTE);
    EXPECT_EQ(order, (ids{b, c, a}));
    vw_view_windows_hide(VW_WINDOW_KIND_STANCE_PALETTE);
    vw_view_windows_hide(VW_WINDOW_KIND_STANCE_PALETTE);
    for (int32_t w : order) {
        EXPECT_FALSE(vw_view_window_visable_get_f(w));
        EXPECT_TRUE(vw_view_window_kind_hidden(w));
    }
    vw_view_windows_show(VW_WINDOW_KIND_STANCE_PALETTE);
    for (int32_t w : order) EXPECT_TRUE(vw_view_window_visable_get_f(w));
    EXPECT_EQ(front_to_back(VW_WINDOW_KIND_STANCE_PALETTE), order);
    EXPECT_FALSE(vw_view_window_kind_hidden(a));
}

// The command is driven through its phases. Its menu text names what the next run will do, so it
// changes with each run.
TEST_F(Registry, CommandSixtySevenHidesAndShowsThePalettesAndNamesItself) {
    const int16_t command = VW_COMMAND_HIDE_PALETTES;
    EXPECT_EQ(cm_command_do_f(command, 0, -1, CM_PHASE_ENABLE), 0) << "no palette: disabled";
    const int32_t palette = window(VW_WINDOW_KIND_STANCE_PALETTE);
    // Phase 2 is one the command does not answer, and it must say so instead of returning 0 or 1.
    EXPECT_EQ(cm_command_do_f(command, 0, -1, 2), CM_PHASE_NOT_HANDLED);
    char name[256], format[256], text[256];
    vw_view_window_kind_name_get_f(VW_WINDOW_KIND_STANCE_PALETTE, name);
    // Looks the item up by command number. It writes into the same buffer the expected texts are
    // built in, which is why those are copied into strings first.
    const auto command_text = [&] {
        int16_t menu = 0, item = 0;
        cm_command_menu_find_f(command, &menu, &item);
        mn_item_string_get(menu, item, text);
        return std::string(text);
    };
    // The item's text can only be read once the menus exist, and the enable phase that follows is
    // what puts the hide text there.
    mni_menus_initialize();
    EXPECT_EQ(cm_command_do_f(command, 0, -1, CM_PHASE_ENABLE), 1);
    // Entry 1 of the list is the format for hiding and entry 0 the one for showing; the kind's
    // name is filled in.
    st_nprintf_f(text, 256, st_indexed_str_get_f(VW_STRING_LIST_HIDE_SHOW, 1, format), name);
    const std::string hide = text;
    EXPECT_EQ(command_text(), hide);
    EXPECT_EQ(cm_command_do_f(command, 0, -1, CM_PHASE_RUN), 1);
    EXPECT_FALSE(vw_view_window_visable_get_f(palette));
    st_nprintf_f(text, 256, st_indexed_str_get_f(VW_STRING_LIST_HIDE_SHOW, 0, format), name);
    const std::string show = text;
    // The run itself renames the item; no further enable phase is needed.
    EXPECT_EQ(command_text(), show);
    EXPECT_EQ(cm_command_do_f(command, 0, -1, CM_PHASE_RUN), 1);
    EXPECT_TRUE(vw_view_window_visable_get_f(palette));
    EXPECT_EQ(command_text(), hide);
    mni_menus_dispose_all();
}

// A window class reports a failed build by returning true from its create method. The registry
// must then undo the slot and the platform window and add its own error.
TEST_F(Registry, KindFactoriesMakeTheirClassAndAFailedBuildLeavesNothing) {
    struct failing : public vwc_view_window_class {
        bool create_e() override {
            em_error_report(1, EM_MANAGER_MEMORY);
            return true;
        }
    };
    vwt_class_function_new_install(VW_WINDOW_KIND_PICTURES, []() -> vwc_view_window_class* { return new failing; });
    // Installing a factory for one kind leaves the others on the standard one.
    EXPECT_EQ(vwt_class_function_new_get_f(VW_WINDOW_KIND_STAGE), vw_view_window_class_new_f);
    const gm_2d_rect_type r{60, 40, 160, 240};
    EXPECT_EQ(vw_view_window_create_f(VW_WINDOW_KIND_PICTURES, -1, &r, 0, "x"), -1);
    // Asserted because the next lines read the second entry of the error stack.
    ASSERT_EQ(em_number_of_errors, 2) << "the window's own error, then the registry's";
    EXPECT_EQ(int16_t(em_error_stack[1].manager), EM_MANAGER_VIEW_WINDOW);
    EXPECT_EQ(int32_t(em_error_stack[1].code), VW_ERROR_CREATE);
    EXPECT_EQ(vw_view_window_find_f(-1, -1, -2, 0), -1);
    EXPECT_EQ(wm_window_next_get_f(-1), -1) << "no platform window left";
    em_error_reset();
    vwt_class_function_new_install(VW_WINDOW_KIND_PICTURES, nullptr);
    EXPECT_EQ(vwt_class_function_new_get_f(VW_WINDOW_KIND_PICTURES), vw_view_window_class_new_f);
}

TEST_F(Registry, AModalLoopEndsWhenTheScriptHasEnded) {
    // A dialog that ends on Escape with its cancel answer.
    struct cancellable : public vwc_view_window_class {
        // 27 is the Escape character. The test posts no key itself, so the answer 2 shows that the
        // modal loop passed one to the dialog.
        bool key(int32_t character, int32_t, int32_t, int32_t) override {
            if (character != 27) return false;
            modal_end(2);
            return true;
        }
    };
    vwt_class_function_new_install(VW_WINDOW_KIND_MIRROR, []() -> vwc_view_window_class* { return new cancellable; });
    const int32_t dialog = window(VW_WINDOW_KIND_MIRROR);
    EXPECT_EQ(obj(dialog)->modal_handle_f(), 2);
    // The loop hides the dialog when it ends.
    EXPECT_FALSE(vw_view_window_visable_get_f(dialog));
    vwt_class_function_new_install(VW_WINDOW_KIND_MIRROR, nullptr);

    // One that takes no keys ends all the same.
    const int32_t plain = window(VW_WINDOW_KIND_MIRROR);
    // Sets the answer beforehand; since this class has no key handler that ends the dialog, the
    // loop must return it unchanged.
    obj(plain)->modal_result_set(5);
    EXPECT_EQ(obj(plain)->modal_handle_f(), 5);
    EXPECT_FALSE(vw_view_window_visable_get_f(plain));
}

TEST_F(Registry, TheZoomRectangleTravelsWithTheSavedWindowRecord) {
    const int32_t w = window(VW_WINDOW_KIND_STAGE);
    const gm_2d_rect_type zoom{100, 110, 300, 410};
    // Gives the first window a rectangle that the second one has no other way of getting than
    // through the record.
    wm_window_user_rect_set(int16_t(obj(w)->window_id_get_f()), &zoom);
    DT_DATA_HNDL record = dt_data_create_f(DT_DATA_KIND_WINDOW_SAVE, 0, 0);
    ASSERT_TRUE(record);
    EXPECT_FALSE(vw_view_window_save(w, record));
    const int32_t other = window(VW_WINDOW_KIND_STAGE);
    // False is also what a restore into a free slot answers, so the rectangle read back below is
    // the real proof.
    EXPECT_FALSE(vw_view_window_restore(other, record));
    gm_2d_rect_type restored{};
    wm_window_user_rect_get(int16_t(obj(other)->window_id_get_f()), &restored);
    EXPECT_EQ(restored, zoom);
    // The test created the record and disposes of it.
    dt_data_dispose(record);
}

// A screen the utilities can take over (one screen of 800 x 600).
int16_t one_screen() { return 1; }
// The order is top, left, bottom, right, hence 600 before 800.
void screen_bounds(int16_t, int16_t b[4]) { b[0] = 0, b[1] = 0, b[2] = 600, b[3] = 800; }
// Answers 0, with which the start of whole-screen mode goes ahead.
int16_t take_screen(int16_t, int32_t) { return 0; }
void give_screen_back(int16_t) {}

TEST_F(Registry, WholeScreenTakesAScreenOnceAndGivesItBack) {
    // Starts with empty hooks, so the four set here are the only ones the utilities get.
    UT_UTILITY_HOOKS screens{};
    screens.screen_count_get = one_screen;
    screens.screen_bounds_get = screen_bounds;
    screens.full_screen_begin = take_screen;
    screens.full_screen_end = give_screen_back;
    ut_utility_hooks.install(screens);
    const int32_t palette = window(VW_WINDOW_KIND_STANCE_PALETTE);
    const int32_t w = window(VW_WINDOW_KIND_STAGE, -1, {100, 100, 300, 400});
    // The view with id 0 is the one that fills the screen; the second item, along the right edge,
    // has to disappear meanwhile.
    probe_item* view = probe_item::make(obj(w), 0, {0, 0, -15, -15});
    probe_item* other = probe_item::make(obj(w), 1, {-15, 0, 0, 0});
    gm_2d_rect_type before{};
    vw_view_window_screen_rect_get(w, &before);

    obj(w)->whole_screen_end(); // outside the mode: nothing
    EXPECT_TRUE(obj(w)->whole_screen_start_f());
    // A second start is refused while the mode is on, so a single end is enough to leave it.
    EXPECT_FALSE(obj(w)->whole_screen_start_f());
    EXPECT_FALSE(other->visable_get_f());
    EXPECT_FALSE(vw_view_window_visable_get_f(palette)) << "palettes leave the screen";
    gm_2d_rect_type r{};
    view->bounds_get(&r);
    // The sum is 801, one more than the screen's width, just as a window's bounds are one more
    // than its port.
    EXPECT_EQ(r.right - r.left, 800 + 16 + 1 - 16);

    obj(w)->whole_screen_end();
    EXPECT_FALSE(obj(w)->whole_screen_get_f());
    EXPECT_TRUE(other->visable_get_f());
    EXPECT_TRUE(vw_view_window_visable_get_f(palette));
    gm_2d_rect_type after{};
    vw_view_window_screen_rect_get(w, &after);
    EXPECT_EQ(after, before);
    // The mode changes the view's placement, so its original edge offsets must return too, or it
    // would follow later resizes wrongly.
    gm_2d_rect_type offsets{};
    view->bound_relative_get(&offsets);
    EXPECT_EQ(offsets, (gm_2d_rect_type{0, 0, -15, -15}));
    // The hooks are global and would otherwise still be installed for the next test.
    ut_utility_hooks.reset();
    ut_restoreState = 0;
}

} // namespace

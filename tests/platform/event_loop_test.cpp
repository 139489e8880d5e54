#include "platform/event_loop.h"

#include "event_loop_fixture.h"
#include "host/clipboard/clipboard.h"
#include "platform/clipboard.h"
#include "support/xvfb.h"

namespace {

using EventLoop = EventLoopTest;

constexpr int16_t kEdit = 3;
constexpr int16_t kUndo = 12;
constexpr int16_t kCopy = 14;
constexpr int16_t kPaste = 15;
constexpr int16_t kPasteSpecial = 100; // Ctrl+Shift+V
constexpr int16_t kFrameNext = 23;
constexpr int16_t kSelectAll = 17; // Ctrl+A

// An error raised by idle work, by drawing an update or by activation is shown once after its
// turn, and the stack is empty again for the next turn.
TEST_F(EventLoop, AnErrorOfAnyTurnIsShownOnceAndTheStackReset) {
    struct turn_case {
        const char* fails_in;
        bool with_window;
    };
    for (const turn_case& c : {turn_case{"idle", false}, turn_case{"layer", true}, turn_case{"draw", true}}) {
        SCOPED_TRACE(c.fails_in);
        displays() = 0;
        calls().clear();
        if (c.with_window) window_make(int32_t(views().size()) + 1, 100, int16_t(100 + 30 * views().size()));
        fail_in() = c.fails_in;
        for (int turn = 0; turn < 4 && displays() == 0; ++turn) turns(1);
        EXPECT_EQ(displays(), 1);
        EXPECT_FALSE(em_error_occurred_f());
        fail_in() = "";
        turns(2); // the window is drawn once: the update was answered
        EXPECT_EQ(displays(), 1);
        int draws = 0;
        for (const std::string& call : calls()) draws += call.rfind("draw", 0) == 0;
        EXPECT_EQ(draws, c.with_window ? 1 : 0);
    }
}

// An allocation of the standard library that fails in a turn ends that turn with the memory
// error shown, never the program.
TEST_F(EventLoop, AnAllocationFailingInATurnIsShownAsTheMemoryError) {
    displays() = 0;
    fail_in() = "idle throwing";
    for (int turn = 0; turn < 4 && displays() == 0; ++turn) turns(1);
    fail_in() = "";
    EXPECT_EQ(displays(), 1);
    EXPECT_EQ(shown_code(), HM_MEM_FULL_ERR);
    EXPECT_FALSE(em_error_occurred_f());
    turns(2);
    EXPECT_EQ(displays(), 1) << "the next turns go on as before";
}

TEST_F(EventLoop, MenusByMouseAndByCommandKeyReachTheCommandManager) {
    mni_menus_initialize();
    commands_install({kCopy, kUndo, kFrameNext});
    enabling_run();
    const int32_t front = window_make(1, 100, 100);
    drag(title_point(kEdit), {item_point(kEdit, command_item(kCopy), pulled_down_top_left(kEdit))});
    turns(4);
    EXPECT_EQ(runs()[kCopy], 1);
    key(SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL);
    turns(3);
    EXPECT_EQ(runs()[kCopy], 2);
    EXPECT_FALSE(called("key 99 1")); // a command key never reaches the window
    // F1 runs Undo through its menu item and the window never sees it; an arrow the window
    // ignores changes the frame, one it takes does not.
    key(SDL_SCANCODE_F1, SDLK_F1);
    key(SDL_SCANCODE_RIGHT, SDLK_RIGHT);
    turns(4);
    EXPECT_EQ(runs()[kUndo], 1);
    EXPECT_EQ(runs()[kFrameNext], 1);
    EXPECT_TRUE(called("key 29 1"));
    views()[front].takes_keys = true;
    key(SDL_SCANCODE_RIGHT, SDLK_RIGHT);
    turns(3);
    EXPECT_EQ(runs()[kFrameNext], 1);
    EXPECT_EQ(mn_menu_hilite_get_f(), 0);
}

// The command key of a disabled item runs nothing: Ctrl+Shift+V while Paste Special is off
// is not taken for Paste's Ctrl+V, which would overwrite frames nobody asked to paste over.
TEST_F(EventLoop, TheCommandKeyOfADisabledItemRunsNothingElse) {
    mni_menus_initialize();
    commands_install({kPaste, kPasteSpecial});
    enabled()[kPasteSpecial] = false;
    enabling_run();
    key(SDL_SCANCODE_V, SDLK_v, KMOD_LCTRL | KMOD_LSHIFT);
    turns(3);
    EXPECT_EQ(runs()[kPaste], 0);
    EXPECT_EQ(runs()[kPasteSpecial], 0);
    enabled()[kPasteSpecial] = true;
    enabling_run();
    key(SDL_SCANCODE_V, SDLK_v, KMOD_LCTRL | KMOD_LSHIFT);
    key(SDL_SCANCODE_V, SDLK_v, KMOD_LCTRL);
    turns(4);
    EXPECT_EQ(runs()[kPasteSpecial], 1);
    EXPECT_EQ(runs()[kPaste], 1);
}

// Ctrl+A goes to the text field that has the keys, ahead of the menus' Select All, under a
// modal dialog too; without a field it is Select All.
TEST_F(EventLoop, CtrlAGoesToATextFieldBeforeTheMenus) {
    mni_menus_initialize();
    commands_install({kSelectAll});
    enabling_run();
    view field;
    field.takes_keys = field.text_focus = true;
    const int32_t front = window_make(1, 100, 100, field);
    key(SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL);
    turns(3);
    EXPECT_TRUE(called("key 97 1"));
    EXPECT_EQ(runs()[kSelectAll], 0);
    views()[front].text_focus = false;
    key(SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL);
    turns(3);
    EXPECT_EQ(runs()[kSelectAll], 1);
    field.layer = VW_LAYER_MODAL;
    window_make(2, 100, 350, field);
    calls().clear();
    key(SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL);
    turns(6);
    EXPECT_TRUE(called("key 97 2"));
    EXPECT_EQ(runs()[kSelectAll], 1);
}

// A command table that counts the times its enabling is asked for.
int enable_asked = 0;
uint8_t enable_counted_handler(int16_t, intptr_t, int32_t, char phase) {
    if (phase == CM_PHASE_ENABLE) ++enable_asked;
    return phase == CM_PHASE_ENABLE || phase == CM_PHASE_RUN ? 1 : CM_PHASE_NOT_HANDLED;
}
CM_COMMAND_ENTRY_TYPE enable_counted_entries[] = {{40, enable_counted_handler, 1, 0}, {-1, nullptr, 0, 0}};
CM_COMMAND_TABLE_TYPE enable_counted_table{
    0, 1, CM_TARGET_NONE, -1, -1, VW_LAYER_ANY, 0, 0, {0, 0, 0, 0}, enable_counted_entries};

TEST_F(EventLoop, EnablingAskedForIsDoneOnceBetweenEvents) {
    ct_command_table_directory_install(0, &enable_counted_table);
    turns(1);
    enable_asked = 0;
    cm_commands_enable_handle();
    cm_commands_enable_handle();
    EXPECT_EQ(enable_asked, 0); // only asked for, not done
    turns(1);
    EXPECT_EQ(enable_asked, 1);
    turns(2);
    EXPECT_EQ(enable_asked, 1);
    ct_command_table_directory_install(0, nullptr);
}

// Another program's copy sets the menus up again at the next turn, so Paste is on when the menu
// opens, though nothing in this program asked.
TEST_F(EventLoop, AnotherProgramsCopySetsTheMenusUpAgain) {
    if (!zv_test_desktop_f()) GTEST_SKIP() << "Xvfb or xclip is not installed";
    ct_command_table_directory_install(0, &enable_counted_table);
    ASSERT_TRUE(sr_scrap_desktop_open_f(zv_test_desktop_f()->name().c_str()));
    turns(1);
    enable_asked = 0;
    const pid_t other = zv_test_xclip_in(zv_test_desktop_f()->name(), "UTF8_STRING", "copied elsewhere",
                                         testing::TempDir() + "event_loop_copy_" + std::to_string(getpid()));
    hcb_clipboard_owned_f(); // the clipboard's thread has heard of the change
    turns(1);
    EXPECT_EQ(enable_asked, 1);
    turns(2);
    EXPECT_EQ(enable_asked, 1) << "once for one change";
    zv_test_process_end(other);
    sr_scrap_desktop_close();
    ct_command_table_directory_install(0, nullptr);
}

// Plain, right (command) and middle (option) clicks reach the matching handler, which keeps
// the mouse until release; option-command is a middle click.
TEST_F(EventLoop, ContentClicksReachTheWindowByButtonAndAreTracked) {
    window_make(1, 100, 100);
    struct click_case {
        uint8_t button;
        uint16_t keys;
        int expected;
    };
    for (const click_case& c : {click_case{SDL_BUTTON_LEFT, KMOD_NONE, EV_BUTTON_LEFT},
                                click_case{SDL_BUTTON_RIGHT, KMOD_NONE, EV_BUTTON_RIGHT},
                                click_case{SDL_BUTTON_MIDDLE, KMOD_NONE, EV_BUTTON_MIDDLE},
                                click_case{SDL_BUTTON_LEFT, KMOD_LALT | KMOD_LCTRL, EV_BUTTON_MIDDLE}}) {
        SCOPED_TRACE(c.expected);
        calls().clear();
        key(SDL_SCANCODE_LALT, SDLK_LALT, c.keys);
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = c.button;
        e.button.x = 150;
        e.button.y = 130;
        push(e);
        mouse(SDL_MOUSEMOTION, 170, 140);
        e.type = SDL_MOUSEBUTTONUP;
        e.button.x = 170;
        e.button.y = 140;
        push(e);
        key(SDL_SCANCODE_LALT, SDLK_LALT, KMOD_NONE);
        turns(6);
        const std::string b = std::to_string(c.expected);
        EXPECT_TRUE(called("select 1"));
        EXPECT_TRUE(called("down" + b + " 1 @50,30"));
        EXPECT_TRUE(called("move" + b + " 1 @70,40"));
        EXPECT_TRUE(called("up" + b + " 1 @70,40"));
    }
}

TEST_F(EventLoop, AModalWindowTakesClicksOnlyInItself) {
    window_make(1, 100, 100);
    view modal;
    modal.layer = VW_LAYER_MODAL;
    window_make(2, 100, 350, modal);
    click(150, 130); // window 1
    click(400, 130); // the modal window
    turns(8);
    EXPECT_FALSE(called("down0 1 @50,30"));
    EXPECT_FALSE(called("select 1"));
    EXPECT_TRUE(called("down0 2 @50,30"));
}

TEST_F(EventLoop, UnderAModalWindowTheMenusAndTheirKeysAreOff) {
    mni_menus_initialize();
    commands_install({kCopy});
    enabling_run();
    window_make(1, 100, 100);
    view modal;
    modal.layer = VW_LAYER_MODAL;
    window_make(2, 100, 350, modal);
    drag(title_point(kEdit), {item_point(kEdit, command_item(kCopy), pulled_down_top_left(kEdit))});
    key(SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL);
    key(SDL_SCANCODE_F10, SDLK_F10);
    turns(6);
    EXPECT_EQ(runs()[kCopy], 0);
    EXPECT_EQ(mn_menu_hilite_get_f(), 0);
}

TEST_F(EventLoop, CloseBoxAndGrowBoxClicks) {
    view floating;
    floating.kind = VW_WINDOW_KIND_FLOATING;
    floating.layer = 4;
    floating.resizable = false;
    window_make(1, 100, 100, floating);
    window_make(2, 250, 100);
    const gm_2d_point_type close1 = part_point(1, HS_IN_GO_AWAY), close2 = part_point(2, HS_IN_GO_AWAY);
    click(close2.h, close2.v);
    key(SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT);
    click(close1.h, close1.v);
    key(SDL_SCANCODE_LALT, SDLK_LALT, KMOD_NONE);
    turns(10);
    EXPECT_TRUE(called("close 2"));
    EXPECT_TRUE(called("close all 8")); // option-close on a floating window closes its kind
    EXPECT_FALSE(called("close 1"));
    // The grow box of a window that cannot be resized is part of its content.
    calls().clear();
    const gm_2d_point_type grow = part_point(1, HS_IN_GROW);
    click(grow.h, grow.v);
    turns(4);
    EXPECT_TRUE(called("down0 1 @" + std::to_string(grow.h - 100) + "," + std::to_string(grow.v - 100)));
}

// A key waiting stops a long redraw; a click into the very window being drawn does not, one
// into another window does.
TEST_F(EventLoop, RedrawIsInterruptedByKeysAndByClicksElsewhere) {
    window_make(2, 100, 350);
    window_make(1, 100, 100);
    turns(4); // activation and the first updates
    probe_redraw_interrupt() = true;
    struct interrupt_case {
        const char* name;
        int h;
        bool key;
        const char* expected;
    };
    for (const interrupt_case& c : {interrupt_case{"click inside", 150, false, "not interrupted 1"},
                                    interrupt_case{"click elsewhere", 400, false, "interrupted 1"},
                                    interrupt_case{"key", 0, true, "interrupted 1"}}) {
        SCOPED_TRACE(c.name);
        calls().clear();
        if (c.key)
            key(SDL_SCANCODE_A, SDLK_a);
        else
            click(c.h, 150);
        hs_headless_ticks_advance(10);
        he_user_event_waiting_f(nullptr); // the scripted input is queued now
        EventRecord update{HE_UPDATE_EVT, uint32_t(host_of(1)), 0, {}, 0};
        ev_event_handle_update(&update);
        EXPECT_TRUE(called(c.expected));
        he_events_flush(HE_EVERY_EVENT, 0);
    }
}

// A wheel turn scrolls the scroll bar of the window under the mouse (not the front one) by
// line steps: one line is one step of the control, the range's scale in the item's units.
TEST_F(EventLoop, AWheelTurnScrollsTheScrollBarOfTheWindowUnderTheMouse) {
    static vic_scroll_info_type info{};
    info = vic_scroll_info_type{0, 100000, 0, 0, 0, 0, 16, SC_ORIENTATION_VERTICAL, nullptr, nullptr, nullptr};
    const gm_2d_rect_type bar{0, 184, 120, 200};
    sc_control_type* control = sc_scroll_bar_control_create_f(&info, &bar);
    ASSERT_NE(control, nullptr);
    ASSERT_EQ(info.scale, 4);
    wheel_scrolled() = &info;
    window_make(1, 100, 100);
    window_make(2, 100, 250); // in front, beside it
    auto wheel = [](int x, int y, int lines) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.y = -lines;
        e.wheel.mouseX = x;
        e.wheel.mouseY = y;
        push(e);
    };
    wheel(150, 150, 1);
    turns(4);
    EXPECT_TRUE(called("wheel 1"));
    EXPECT_EQ(info.value, 4); // one line
    wheel(150, 150, 3);
    wheel(150, 150, -1);
    wheel(600, 600, 1); // over no window
    turns(6);
    EXPECT_EQ(info.value, 12);
    EXPECT_FALSE(called("wheel 2"));
    sc_scroll_bar_control_dispose(control);
}

TEST_F(EventLoop, F10OpensTheMenusForTheKeyboard) {
    mni_menus_initialize();
    commands_install({kCopy});
    enabling_run();
    window_make(1, 100, 100);
    key(SDL_SCANCODE_F10, SDLK_F10);
    for (int i = 0; i < 2; ++i) key(SDL_SCANCODE_RIGHT, SDLK_RIGHT); // to the Edit menu
    key(SDL_SCANCODE_RETURN, SDLK_RETURN);
    turns(4);
    EXPECT_EQ(runs()[kCopy], 1);
    EXPECT_FALSE(called("key 29 1")); // the menus took the arrows
}

// Kinds with nothing to do on this host are still taken (disk, key up, other OS events);
// a null event and kinds the loop does not know are not.
TEST_F(EventLoop, TheDispatchTakesTheKindsItKnows) {
    const struct {
        uint16_t what;
        uint32_t message;
        bool handled;
    } cases[] = {
        {HE_NULL_EVENT, 0, false},
        {HE_KEY_UP, 'a', true},
        {HE_DISK_EVT, 0, true},
        {HE_OS_EVT, 0x7Fu << HE_OS_EVT_MESSAGE_SHIFT, true},
        {9, 0, false},
    };
    for (const auto& c : cases) {
        EventRecord event{};
        event.what = c.what;
        event.message = c.message;
        EXPECT_EQ(ev_event_dispatch_f(&event, 0), c.handled) << c.what;
    }
    EXPECT_TRUE(calls().empty()) << "no window was asked anything";
}

TEST_F(EventLoop, SuspendAndResumeSetTheActiveFlag) {
    turns(1);
    for (bool resume : {false, true}) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = resume ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
        push(e);
        turns(1);
        EXPECT_EQ(en_active_get_f(), resume);
    }
}

} // namespace

// Switching windows from the keyboard: three saved dances, each in its own window, the first in
// front. The keys come as the event loop hands them over, with the live keyboard scripted
// through the headless clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/screen_shot.h"
#include "support/screenshot_path.h"
#include "support/sdl_key_event.h"

#include "dance/dancer_frame.h"
#include "file_browser/animation_tab_dialog.h"
#include "file_browser/file_panel.h"
#include "file_browser_fixture.h"
#include "host/gfx2d/gfx2d.h"
#include "view_framework/dialog.h"
#include "view_framework/file_list_view.h"

namespace {

// Drives window switching by Shift-, Alt- and Ctrl-Tab, along with the dialog that lists the open
// dances. Some tests call the key handler and look at which window ends in front; others create
// the dialog themselves and feed keys to it, without the handler around it. Waiting goes through
// hooks that move the headless clock, so key events pushed for a later tick fall due with no real
// time passing. The fixture builds the windows and records their order in windows_, against which
// the tests compare the front window. The screenshot test leaves these hooks out and runs on the
// SDL backend.
std::vector<uint32_t> delays_asked; // ticks of every wait asked for

// Advancing the headless clock by the ticks asked for ends the wait at once and still lets time
// pass for the caller. Without the advance, code that compares ticks after a wait would find the
// clock standing still.
void delay_recorded(uint32_t ticks) {
    delays_asked.push_back(ticks);
    hs_headless_ticks_advance(ticks);
}

// The program's clock is the headless one, so that only scripted time passes.
uint32_t ticks_virtual() { return hs_ticks_f(); }

// The window menu's document selection as the app layer does it: the document's front window.
void document_front_select(int32_t document) {
    vw_view_window_select(vw_view_window_find_f(document, VW_WINDOW_KIND_ANY, -2, 1));
}

class SwitchWindows : public FileBrowserTest {
protected:
    void SetUp() override {
        FileBrowserTest::SetUp();
        delays_asked.clear();
        UT_UTILITY_HOOKS clock{};
        clock.delay = delay_recorded;
        clock.ticks_get = ticks_virtual;
        ut_utility_hooks.install(clock);
        // Read before the install below replaces it, so that TearDown can put the same function
        // back.
        select_kept_ = dc_document_hooks.get().document_select;
        DC_DOCUMENT_HOOKS hooks{};
        hooks.document_select = document_front_select;
        dc_document_hooks.install(hooks);
        dances(3);
    }
    // The hooks go back before the base class tears down, so its closing of windows and documents
    // no longer runs through this test's clock and selection.
    void TearDown() override {
        DC_DOCUMENT_HOOKS hooks{};
        hooks.document_select = select_kept_;
        dc_document_hooks.install(hooks);
        ut_utility_hooks.reset();
        FileBrowserTest::TearDown();
    }

    // `n` saved dances, each in a window of its own, the first in front; dance i has i dancers
    // when `dancers`.
    void dances(int n, bool dancers = false) {
        // The window from the timeline fixture goes first: it would otherwise count as one more
        // window beside the dances. Its id is cleared because it no longer names a window.
        vw_view_window_dispose(window_);
        window_ = -1;
        windows_.clear();
        // Built from the last dance to the first, since each window selected comes to the front.
        // For n = 3, i runs 2, 1, 0, so "Dance 1" is made last and ends in front, and inserting at
        // the beginning leaves windows_ as dances 1, 2, 3.
        for (int i = n - 1; i >= 0; --i) {
            int32_t document = -1;
            ASSERT_FALSE(dc_document_create_e(DC_KIND_DANCE, &document));
            // Dance i + 1 gets i + 1 dancers, 0.6 apart: the third dance (i = 2) has them at -0.6,
            // 0.0 and 0.6.
            for (int d = 0; dancers && d <= i; ++d) {
                DT_DATA_HNDL dancer = dn_dancer_add_from_skeleton_file_f(document, nullptr);
                ASSERT_TRUE(dancer);
                drf_dancer_frame_location_set(dancer, 0, -0.6f + 0.6f * float(d), 0.0f, 1);
                dn_dancer_count_change_handle(document);
            }
            FM_FILE_IDENTIFIER_TYPE id = file("Dance " + std::to_string(i + 1) + ".zva");
            // Saving gives each document a file of its own name, by which the tests match the
            // list's row to the preview.
            ASSERT_FALSE(dc_document_save_as_file_e(document, &id));
            const gm_2d_rect_type r{int16_t(60 + 20 * i), int16_t(20 + 20 * i), int16_t(400 + 20 * i),
                                    int16_t(600 + 20 * i)};
            const int32_t w = vw_view_window_create_f(VW_WINDOW_KIND_TIMELINE, document, &r, 0, "Timeline");
            ASSERT_NE(w, -1);
            vw_view_window_show(w);
            vw_view_window_select(w);
            windows_.insert(windows_.begin(), w);
        }
        vw_view_window_layer_maintain_do();
    }
    // Looks in the document layer alone, so a dialog standing in the modal layer is not taken for
    // the front window.
    static int32_t front() {
        return vw_view_window_find_layer_visable_f(-1, VW_WINDOW_KIND_ANY, -2, 1, VW_LAYER_DOCUMENT);
    }
    // A modifier key pressed or let go `after` ticks from now, as the keyboard sends it.
    static void modifier(SDL_Scancode key, SDL_Keycode sym, uint16_t mod, bool down, uint32_t after = 0) {
        // A press carries its own modifier bit, while a release carries none, as the state is once
        // the key is up. This suits one modifier at a time; two held together would need the
        // other's bit kept on release.
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.scancode = key;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = down ? mod : uint16_t(KMOD_NONE);
        // The time is absolute: the tick at the moment of the call plus `after`. Events of one
        // script should therefore be pushed before the clock moves.
        hs_headless_event_push(e, hs_ticks_f() + after);
    }
    // A key typed with Shift held, `after` ticks from now.
    static void shifted(SDL_Scancode key, SDL_Keycode sym, uint32_t after) {
        hs_headless_event_push(sdl_key_event(key, sym, KMOD_LSHIFT), hs_ticks_f() + after);
        hs_headless_event_push(sdl_key_event(key, sym, KMOD_LSHIFT, SDL_KEYUP), hs_ticks_f() + after + 1);
    }
    // Gives a window id, not a count; the tests read -1 as no dialog left standing.
    static int32_t layer_one_windows() {
        return vw_view_window_find_layer_f(-1, VW_WINDOW_KIND_ANY, -2, 1, VW_LAYER_MODAL);
    }

    std::vector<int32_t> windows_; // front to back at the start
    void (*select_kept_)(int32_t) = nullptr;
};

// No key press is scripted here, so the live keyboard shows the modifier already up although the
// key's own modifiers name it. That is the quick switch, which must neither wait nor leave a
// dialog behind.
TEST_F(SwitchWindows, AModifierLetGoAtOnceSwitchesToTheWindowBehindWithoutWaiting) {
    // Through the event loop's first look and through a window's own key handling alike.
    for (const bool through_window : {false, true}) {
        SCOPED_TRACE(through_window);
        const int32_t behind = windows_[1];
        const bool taken = through_window ? vw_view_window_key(front(), ATD_CHAR_TAB, 48, HE_SHIFT_KEY, 0) != 0
                                          : atd_animation_tab_dialog_handle_f(ATD_CHAR_TAB, HE_SHIFT_KEY);
        EXPECT_TRUE(taken);
        EXPECT_EQ(front(), behind);
        EXPECT_TRUE(delays_asked.empty());
        EXPECT_EQ(layer_one_windows(), -1); // the dialog went
        // Keeps the record in step with the screen: from A, B, C the first switch gives B, A, C,
        // and the second pass must bring A back. After both passes the order is A, B, C again, so
        // the Alt step below expects B.
        windows_ = {windows_[1], windows_[0], windows_[2]};
    }
    // Alt does as Shift does; a plain Tab is not taken.
    EXPECT_TRUE(atd_animation_tab_dialog_handle_f(ATD_CHAR_TAB, HE_OPTION_KEY));
    EXPECT_EQ(front(), windows_[1]);
    // Neither half is enough alone: Tab needs a modifier, and a modifier needs the right
    // character.
    EXPECT_FALSE(atd_animation_tab_dialog_handle_f(ATD_CHAR_TAB, 0));
    EXPECT_FALSE(atd_animation_tab_dialog_handle_f('a', HE_SHIFT_KEY));
}

TEST_F(SwitchWindows, TabWalksDownAndTheGraveAccentUpBothWrapping) {
    struct walk_case {
        const char* name;
        std::vector<int32_t> key_codes; // 48 Tab, 50 the grave accent
        int32_t row;
    };
    const walk_case cases[] = {
        {"opened on the front window's file", {}, 0},
        {"one Tab", {48}, 1},
        {"Tab to the last row", {48, 48}, 2},
        {"Tab past the last wraps to the first", {48, 48, 48}, 0},
        {"grave above the first wraps to the last", {50}, 2},
        {"grave twice", {50, 50}, 1},
        {"down then up", {48, 48, 50}, 1},
    };
    // Each case makes a new dialog and disposes of it without switching windows, so the walk
    // starts from row 0 every time. With three rows, Tab, Tab, grave goes 0, 1, 2, 1, and two
    // graves go 0, 2, 1.
    for (const walk_case& c : cases) {
        SCOPED_TRACE(c.name);
        atd_animation_tab_dialog_class* dialog = atd_animation_tab_dialog_class::create_f();
        ASSERT_NE(dialog, nullptr);
        ASSERT_EQ(dialog->list_get_f()->row_count_get_f(), 3);
        // Shift goes with each key because a key without the modifier would end the dialog instead
        // of moving the selection.
        for (int32_t code : c.key_codes)
            EXPECT_TRUE(dialog->key(code == 48 ? int32_t(ATD_CHAR_TAB) : '`', code, HE_SHIFT_KEY, 0));
        EXPECT_EQ(dialog->list_get_f()->row_selected_get_f(), c.row);
        // The preview follows the selection.
        FM_FILE_IDENTIFIER_TYPE selected{}, shown{};
        ASSERT_TRUE(dialog->list_get_f()->file_selected_get_f(&selected));
        ASSERT_NE(dialog->preview_get_f()->current_panel_get_f(), nullptr);
        dialog->preview_get_f()->current_panel_get_f()->file_identifier_get(&shown);
        EXPECT_STREQ(shown.name, selected.name);
        dialog->dispose();
    }
}

TEST_F(SwitchWindows, KeysInsideTheDialogEndItAsTheModifierSays) {
    struct key_case {
        const char* name;
        int32_t character, key_code, modifiers;
        int32_t result; // 0: the dialog goes on
    };
    // The second case sends character 0, which shows that the key code is enough for Escape. The
    // 'x' case carries no modifier, and that absence alone takes the row, whichever key came.
    const key_case cases[] = {
        {"Escape with Shift cancels", ATD_CHAR_ESCAPE, ATD_KEY_CODE_ESCAPE, HE_SHIFT_KEY, ATD_RESULT_CANCEL},
        {"the Escape key code alone cancels", 0, ATD_KEY_CODE_ESCAPE, HE_OPTION_KEY, ATD_RESULT_CANCEL},
        {"Return with Shift takes the row", ATD_CHAR_RETURN, 36, HE_SHIFT_KEY, ATD_RESULT_SWITCH},
        {"Enter with Shift takes the row", ATD_CHAR_ENTER, 76, HE_SHIFT_KEY, ATD_RESULT_SWITCH},
        {"any key without the modifier takes the row", 'x', 7, 0, ATD_RESULT_SWITCH},
        {"Tab with Alt moves on", ATD_CHAR_TAB, 48, HE_OPTION_KEY, 0},
    };
    for (const key_case& c : cases) {
        SCOPED_TRACE(c.name);
        atd_animation_tab_dialog_class* dialog = atd_animation_tab_dialog_class::create_f();
        ASSERT_NE(dialog, nullptr);
        // Cleared first, so that a result found afterwards was set by this key, and 0 means that
        // the key left the dialog running.
        dialog->modal_result_set(0);
        EXPECT_TRUE(dialog->key(c.character, c.key_code, c.modifiers, 0));
        EXPECT_EQ(dialog->modal_result_get_f(), c.result);
        dialog->dispose();
    }
}

TEST_F(SwitchWindows, HeldShiftWalksThroughTheDialogAndLettingGoSwitches) {
    // Shift held, Tab opens the dialog on the second window, one more Tab, then Shift let go.
    modifier(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT, true);
    // The script is at ticks 0, 30 and 60. The dialog opens on row 1, the Tab at 30 moves it to
    // row 2, and the release at 60 takes that row, hence windows_[2] below.
    shifted(SDL_SCANCODE_TAB, SDLK_TAB, 30);
    modifier(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT, false, 60);
    EXPECT_TRUE(atd_animation_tab_dialog_handle_f(ATD_CHAR_TAB, HE_SHIFT_KEY));
    EXPECT_EQ(front(), windows_[2]);
    // Compares the whole list, so a second wait through the hook would fail it as well as a wait
    // of another length.
    EXPECT_EQ(delays_asked, std::vector<uint32_t>{ATD_QUICK_TICKS}); // waited out the quick switch
    EXPECT_EQ(layer_one_windows(), -1);
}

// Escape at tick 30 comes before the release at 60; without it the release would switch to the
// second window. The key still counts as taken, though the front window stays the same.
TEST_F(SwitchWindows, EscapeWithTheModifierHeldDoesNotSwitch) {
    modifier(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT, true);
    shifted(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 30);
    modifier(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT, false, 60);
    EXPECT_TRUE(atd_animation_tab_dialog_handle_f(ATD_CHAR_TAB, HE_SHIFT_KEY));
    EXPECT_EQ(front(), windows_[0]);
    EXPECT_EQ(layer_one_windows(), -1);
}

TEST_F(SwitchWindows, WithAModalDialogUpNeitherKeyIsTaken) {
    auto* dialog = new dic_dialog_class;
    ASSERT_NE(dialog->dialog_init_e(VW_WINDOW_KIND_THIN_KEY_FRAMES, DIC_STYLE_MOVABLE_MODAL, "modal"), -1);
    // HE_CMD_KEY is the modifier that the Ctrl-Tab test passes while left Ctrl is down, so both
    // ways of switching are tried here.
    for (const uint16_t modifiers : {HE_SHIFT_KEY, HE_OPTION_KEY, HE_CMD_KEY}) {
        EXPECT_FALSE(atd_animation_tab_dialog_handle_f(ATD_CHAR_TAB, modifiers)) << modifiers;
        EXPECT_EQ(front(), windows_[0]);
    }
    // The refused Ctrl-Tab must not have begun a cycle either; -1 stands for none.
    EXPECT_EQ(adt_window_tab_next_get_f(), -1);
    dialog->dispose();
}

TEST_F(SwitchWindows, TheListStandsTenRowsHighAtLeastThenGrowsEighteenARow) {
    struct rows_case {
        int windows;
        int16_t height;
    };
    // The height is the larger of the row count and 10, times 18, plus 2: 3 and 10 windows both
    // give 182, and 12 give 218.
    for (const rows_case& c : {rows_case{3, 10 * 18 + 2}, rows_case{10, 10 * 18 + 2}, rows_case{12, 12 * 18 + 2}}) {
        SCOPED_TRACE(c.windows);
        for (int32_t w : windows_) vw_view_window_dispose(w);
        // Goes through every document id, passing over those with no document. Clearing windows
        // and then documents leaves the next count of dances as the only rows in the list.
        for (int32_t id = 0; id < DC_DOCUMENT_COUNT; ++id)
            if (dc_document_hndl_get_f(id)) dc_document_dispose_f(id, false);
        dances(c.windows);
        atd_animation_tab_dialog_class* dialog = atd_animation_tab_dialog_class::create_f();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->list_get_f()->row_count_get_f(), c.windows);
        EXPECT_EQ(dialog->list_get_f()->cell_height_get_f(), ATD_ROW_HEIGHT);
        gm_2d_rect_type list{}, preview{};
        dialog->list_get_f()->bounds_get(&list);
        dialog->preview_get_f()->bounds_get(&preview);
        EXPECT_EQ(list.bottom - list.top, c.height);
        // The preview stands square-ish beside it, as high as the list.
        EXPECT_EQ(preview.top, list.top);
        EXPECT_EQ(preview.bottom, list.bottom);
        EXPECT_EQ(preview.left, list.right + 5);
        // The gap of 5 comes out of the preview's width: beside a list 182 high it is 177 wide,
        // and beside one of 218 it is 213.
        EXPECT_EQ(preview.right, list.right + c.height);
        dialog->dispose();
    }
}

TEST_F(SwitchWindows, CtrlTabBringsADifferentWindowEachStepUntilCtrlIsLetGo) {
    modifier(SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL, true);
    std::vector<int32_t> fronts;
    // Always taking the window just behind the front would swap the first two for ever, as
    // repeated Shift-Tab does. The cycle goes on to the third window instead, and its third step
    // wraps to the first.
    for (int step = 0; step < 3; ++step) {
        EXPECT_TRUE(atd_animation_tab_dialog_handle_f(ATD_CHAR_TAB, HE_CMD_KEY));
        fronts.push_back(front());
        ev_event_handle_e(0); // an event with Ctrl still held keeps the cycle
    }
    EXPECT_EQ(fronts, (std::vector<int32_t>{windows_[1], windows_[2], windows_[0]}));
    EXPECT_NE(adt_window_tab_next_get_f(), -1);
    // An event without Ctrl ends the cycle; the next step starts again from the front.
    modifier(SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL, false);
    ev_event_handle_e(0);
    EXPECT_EQ(adt_window_tab_next_get_f(), -1);
    EXPECT_TRUE(atd_animation_tab_dialog_handle_f(ATD_CHAR_TAB, HE_CMD_KEY));
    // The first dance was in front again, so the new cycle opens with the second dance, as the
    // first one did.
    EXPECT_EQ(front(), windows_[1]);
}

TEST_F(SwitchWindows, WithoutADocumentWindowTheKeysAreTakenAndNothingHappens) {
    // The documents stay open; it is the lack of windows that leaves nothing to switch to. Unlike
    // under a modal dialog, the keys are still taken, with no dialog and no error.
    for (int32_t w : windows_) vw_view_window_dispose(w);
    EXPECT_TRUE(atd_animation_tab_dialog_handle_f(ATD_CHAR_TAB, HE_SHIFT_KEY));
    EXPECT_TRUE(atd_animation_tab_dialog_handle_f(ATD_CHAR_TAB, HE_CMD_KEY));
    EXPECT_EQ(layer_one_windows(), -1);
    EXPECT_FALSE(em_error_occurred_f());
}

// The dialog held open over three dances under the SDL2 backend, the second dance selected
// and playing in the preview.
class SwitchWindowsScreenshot : public SwitchWindows {
protected:
    void SetUp() override {
        // Set before the base SetUp because SDL reads the driver's name when its video starts.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        // Calls the grandparent's SetUp on purpose: the scripted clock and the selection hook stay
        // out, and the test builds its own dances. TearDown must skip the same level, since
        // select_kept_ was never filled here.
        FileBrowserTest::SetUp();
        gm_skeleton_services_install();
    }
    void TearDown() override { FileBrowserTest::TearDown(); }
    hs_backend_kind backend() const override { return HS_BACKEND_SDL; }
};

TEST_F(SwitchWindowsScreenshot, TheDialogOverThreeDances) {
    dances(3, true);
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = SDL_SCANCODE_LSHIFT;
    e.key.keysym.sym = SDLK_LSHIFT;
    e.key.keysym.mod = KMOD_LSHIFT;
    SDL_PushEvent(&e);
    // Checked before anything is built on it: if the pushed key did not count as held, the dialog
    // could end during the event loop below.
    ASSERT_TRUE(atd_animation_tab_dialog_class::modifier_key_down_f());
    atd_animation_tab_dialog_class* dialog = atd_animation_tab_dialog_class::create_f();
    ASSERT_NE(dialog, nullptr);
    // A dialog made directly opens on row 0, so one Tab brings it to the second dance.
    dialog->key(ATD_CHAR_TAB, 48, HE_SHIFT_KEY, 0);
    const int32_t id = dialog->id_get_f();
    // Nothing runs the dialog modally here, so the test has to show and select it itself.
    vw_view_window_show(id);
    vw_view_window_select(id);
    vw_view_window_layer_maintain_do();
    EventRecord event{};
    for (int i = 0; i < 40; ++i) {
        he_event_next_wait_f(HE_EVERY_EVENT, &event, 1, nullptr);
        ev_event_dispatch_f(&event, 1);
    }
    // Looked up by id first, because the pointer may be used below only if the dialog outlived the
    // event loop.
    ASSERT_EQ(vw_view_window_obj_get_f(id), dialog) << "Shift held keeps the dialog";
    EXPECT_TRUE(vw_view_window_visable_get_f(id));
    EXPECT_EQ(dialog->list_get_f()->row_selected_get_f(), 1);
    std::vector<uint32_t> pixels = zv_screen_shot(kWidth, kHeight, "switch_windows_dialog.png");
    dialog->dispose();
}

} // namespace

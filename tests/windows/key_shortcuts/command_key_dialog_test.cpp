/*
 * Drives the command key dialog and checks that three places agree: the key on the menu item, the
 * stored shortcut record, and the items that show from whom a key was taken. Most tests call
 * open() first, which builds the record from the current menus, then select a command or menu item
 * and send keys straight to the dialog. The last test runs the dialog through its command instead,
 * fed by queued SDL events. Changes reach the shared menus, so a test that repeats its steps has
 * to restore them or order its cases with care.
 */
#include "key_shortcuts_fixture.h"

#include "core/command_manager.h"
#include "view_framework/view_item_functions.h"
#include "support/sdl_key_event.h"

namespace {

// A modifier set for which the record has no key table, unlike kCtrl and kCtrlShift.
constexpr int32_t kCtrlSuper = 0x1100;
constexpr int32_t kKeyA = 0x00, kKeyS = 0x01, kKeyP = 0x23, kKeyJ = 0x26, kKeyK = 0x28;

class CommandKeyDialog : public KeyShortcutsTest {
protected:
    void TearDown() override {
        // The window id is looked up first, so a dialog that has already closed is not disposed a
        // second time.
        if (dialog_ && vw_view_window_obj_get_f(window_) == dialog_) dialog_->dispose();
        if (own_) mn_menu_dispose(own_);
        KeyShortcutsTest::TearDown();
    }
    // The stored shortcuts made from the menus, and the dialog over them, not run.
    void open() {
        DT_DATA_HNDL made = ksc_key_shortcuts_directory_standard_create_f();
        ASSERT_TRUE(ksc_key_shortcut_existing_menu_shortcuts_get_f(made));
        record_ = pf_preferences_hndl_set_e(made);
        // From here on the handle returned by the preferences is used, so the directory built for
        // them can go.
        dt_data_dispose(made);
        ASSERT_TRUE(record_);
        dialog_ = ckd_command_key_dialog_class::create_f(record_);
        ASSERT_NE(dialog_, nullptr);
        window_ = dialog_->id_get_f();
    }
    // A menu of our own with two items without commands.
    void own_menu() {
        own_ = mn_menu_create("Own");
        // Items count from 1: "One" is item 1 and "Two" is item 2.
        mn_item_append(own_, "One");
        mn_item_append(own_, "Two");
    }
    bool press(int32_t key_code, char character, int32_t modifiers) {
        return dialog_->key(character, key_code, modifiers, 0);
    }
    // Hands the item to the dialog as its message, with no mouse event involved.
    void hit(int16_t item) { dialog_->childs_message_f(vi_view_item_hndl_get_f(window_, item), 0, 0); }
    // The item's own visible flag (the dialog is not shown here).
    bool shown(int16_t item) { return vi_view_item_hndl_get_f(window_, item)->visable_get_f(); }
    bool taken_shown() { return shown(CKD_ITEM_TAKEN) && shown(CKD_ITEM_TAKEN_NAME); }
    std::pair<int16_t, int16_t> recorded(int32_t key, int32_t modifiers) {
        // The -9 shows up in a failed comparison if the lookup writes nothing. Otherwise an item
        // with a command reads as 0 and the command, one without as its menu and item, and a free
        // key as 0, 0.
        int16_t menu = -9, item = -9;
        ksc_key_shortcut_menu_item_get_f(record_, key, modifiers, &menu, &item);
        return {menu, item};
    }

    DT_DATA_HNDL record_{};
    ckd_command_key_dialog_class* dialog_ = nullptr;
    int32_t window_ = -1;
    int16_t own_ = 0;
};

TEST_F(CommandKeyDialog, NoKeyIsTakenBeforeASelectionAndLetterCaseMakesOneShortcut) {
    open();
    // Compared with its earlier value rather than with 0, 0, so the test need not assume that the
    // key is free.
    const auto before = recorded('K', kCtrl);
    EXPECT_FALSE(press(kKeyK, 'k', kCtrl));
    EXPECT_EQ(recorded('K', kCtrl), before);

    dialog_->command_change(kPlay);
    EXPECT_EQ(dialog_->menu_get_f(), kAnimateMenu);
    EXPECT_EQ(dialog_->item_get_f(), kPlayItem);
    for (char typed : {'a', 'A'}) {
        SCOPED_TRACE(typed);
        // The capital comes with an extra modifier bit, 0x0400, which must not be stored: both
        // passes expect 'A' with kCtrl alone.
        EXPECT_TRUE(press(kKeyA, typed, kCtrl | (typed == 'A' ? 0x0400 : 0)));
        EXPECT_EQ(key_of(kAnimateMenu, kPlayItem), std::make_pair(int('A'), int(kCtrl)));
        EXPECT_EQ(recorded('A', kCtrl), std::make_pair(int16_t(0), kPlay));
    }
    EXPECT_EQ(recorded('Y', kCtrl), std::make_pair(int16_t(0), int16_t(0))) << "the old key no longer names Play";
    char text[256];
    dialog_->item_string_get(CKD_ITEM_SHORTCUT, text, sizeof text);
    EXPECT_STREQ(text, "Ctrl+A");
    EXPECT_FALSE(press(0x24, 13, 0)) << "Return without Ctrl is the dialog's";
}

TEST_F(CommandKeyDialog, AKeyAnotherItemHoldsIsTakenFromItAndShown) {
    open();
    own_menu();
    EXPECT_FALSE(taken_shown());
    dialog_->menu_item_change(own_, 1);
    // An item without a command reports -1, and its menu and item numbers identify it in the
    // record.
    EXPECT_EQ(dialog_->command_get_f(), -1);
    press(kKeyJ, 'j', kCtrl);
    EXPECT_EQ(recorded('J', kCtrl), std::make_pair(own_, int16_t(1)));
    EXPECT_FALSE(taken_shown());

    // Item 2 now asks for the key item 1 holds. One key serves one item, so item 1 drops to 0, 0
    // in the menu and the record names item 2.
    dialog_->menu_item_change(own_, 2);
    press(kKeyJ, 'j', kCtrl);
    EXPECT_TRUE(taken_shown());
    EXPECT_EQ(key_of(own_, 1), std::make_pair(0, 0));
    EXPECT_EQ(key_of(own_, 2), std::make_pair(int('J'), int(kCtrl)));
    EXPECT_EQ(recorded('J', kCtrl), std::make_pair(own_, int16_t(2)));
    char name[256];
    dialog_->item_string_get(CKD_ITEM_TAKEN_NAME, name, sizeof name);
    EXPECT_STREQ(name, "Two");
    dialog_->menu_item_change(own_, 1);
    EXPECT_FALSE(taken_shown()) << "a new selection forgets it";
}

TEST_F(CommandKeyDialog, AKeyACommandHoldsIsAConflictAndTakenFromItsItem) {
    struct Case {
        const char* what;
        bool plain_item; // the selection has no command
    } cases[] = {{"an item without a command", true}, {"another command", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open();
        own_menu();
        if (c.plain_item)
            dialog_->menu_item_change(own_, 1);
        else
            dialog_->menu_item_change(kAnimateMenu, kPlayItem);
        press(kKeyS, 's', kCtrl);
        // The conflict is reported as the command that held the key, whether or not the selection
        // has a command itself.
        EXPECT_EQ(dialog_->conflict_command_get_f(), kSave);
        EXPECT_TRUE(taken_shown());
        EXPECT_EQ(key_of(kFileMenu, kSaveItem), std::make_pair(0, 0)) << "no two items on one key";
        EXPECT_EQ(recorded('S', kCtrl),
                  c.plain_item ? std::make_pair(own_, int16_t(1)) : std::make_pair(int16_t(0), kPlay));
        dialog_->dispose();
        dialog_ = nullptr;
        mn_menu_dispose(own_);
        own_ = 0;
        // Save has just lost Ctrl+S, and the next pass needs it there again before open() reads
        // the menus. Clearing dialog_ and own_ above keeps TearDown from disposing them again.
        mni_menus_dispose_all();
        mni_menus_initialize();
    }
}

TEST_F(CommandKeyDialog, RemoveThenRestoreGivesTheShortcutBack) {
    open();
    dialog_->command_change(kPlay);
    // A key Play did not have at opening, so Restore is shown to bring back the removed key and
    // not the original one.
    press(kKeyP, 'P', kCtrlShift);
    EXPECT_EQ(key_of(kAnimateMenu, kPlayItem), std::make_pair(int('P'), int(kCtrlShift)));
    hit(CKD_ITEM_REMOVE);
    EXPECT_EQ(key_of(kAnimateMenu, kPlayItem), std::make_pair(0, 0));
    EXPECT_EQ(recorded('P', kCtrlShift), std::make_pair(int16_t(0), int16_t(0))) << "removed from the record too";
    hit(CKD_ITEM_RESTORE);
    EXPECT_EQ(key_of(kAnimateMenu, kPlayItem), std::make_pair(int('P'), int(kCtrlShift)));
    EXPECT_EQ(recorded('P', kCtrlShift), std::make_pair(int16_t(0), kPlay));
    EXPECT_TRUE(shown(CKD_ITEM_RESTORE));
}

TEST_F(CommandKeyDialog, ModifiersWithoutATableChangeTheMenuOnly) {
    open();
    dialog_->command_change(kPlay);
    // The same letter under plain Ctrl must stay as it was, which shows that the key did not land
    // in another modifier's table.
    const auto before = recorded('K', kCtrl);
    press(kKeyK, 'k', kCtrlSuper);
    EXPECT_EQ(key_of(kAnimateMenu, kPlayItem), std::make_pair(int('K'), int(kCtrlSuper)));
    EXPECT_FALSE(ksc_key_table_get_f(record_, kCtrlSuper));
    EXPECT_EQ(recorded('K', kCtrl), before);
}

// Keys as the desktop sends them: pressed with the modifiers, released.
void chord(SDL_Scancode scancode, SDL_Keycode sym, uint16_t mod) {
    // Only queued here; the events are read once the dialog runs.
    hs_headless_event_push(sdl_key_event(scancode, sym, mod), 0);
    hs_headless_event_push(sdl_key_event(scancode, sym, KMOD_NONE, SDL_KEYUP), 0);
}

TEST_F(CommandKeyDialog, RunFromTheEditMenuOkKeepsAndCancelPutsTheMenusBack) {
    int16_t menu = 0, item = 0;
    ASSERT_TRUE(cm_command_menu_find_f(CKD_COMMAND_KEYS, &menu, &item));
    char text[256];
    mn_item_string_get(menu, item, text);
    EXPECT_STREQ(text, "Command Keys\xC9"); // Mac Roman
    struct Case {
        const char* what;
        SDL_Scancode end;
        SDL_Keycode end_sym;
        bool kept;
    } cases[] = {{"Cancel", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, false}, {"OK", SDL_SCANCODE_RETURN, SDLK_RETURN, true}};
    // Cancel has to come first: it leaves Save on Ctrl+S, which the second pass presses to select
    // Save. After OK that chord no longer belongs to it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Ctrl+S picks Save from the menus (it selects, it does not save), Ctrl+Shift+K is its new key.
        chord(SDL_SCANCODE_S, SDLK_s, KMOD_LCTRL);
        chord(SDL_SCANCODE_K, SDLK_k, KMOD_LCTRL | KMOD_LSHIFT);
        chord(c.end, c.end_sym, KMOD_NONE);
        // The call returns only when the dialog has ended, so the closing Escape or Return must
        // already be in the queue. The result is 1 for Cancel as well as for OK.
        EXPECT_EQ(ckd_command_function_command_keys(CKD_COMMAND_KEYS, 0, 0, CM_PHASE_RUN), 1);
        EXPECT_FALSE(em_error_occurred_f());
        DT_DATA_HNDL stored = pf_preferences_hndl_get_f(KSC_DATA_KIND_DIRECTORY);
        ASSERT_TRUE(stored);
        int16_t m = -1, i = -1;
        // The lookup succeeds even for a key without an owner, so the item number tells the cases
        // apart: 0 after Cancel, kSave after OK.
        ASSERT_TRUE(ksc_key_shortcut_menu_item_get_f(stored, 'K', kCtrlShift, &m, &i));
        EXPECT_EQ(i, c.kept ? kSave : 0);
        EXPECT_EQ(key_of(kFileMenu, kSaveItem),
                  c.kept ? std::make_pair(int('K'), int(kCtrlShift)) : std::make_pair(int('S'), int(kCtrl)));
        EXPECT_NE(cm_menu_command_function_table[kAnimateMenu], ckd_menu_command_function)
            << "the menus' handlers are back";
    }
}

} // namespace

#include "platform/menu.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/command_count.h"
#include "support/resources_over.h"
#include "core/environment_state.h"
#include "host/resources/resources.h"

#include "platform/menu_internal.h"
#include "platform_fixture.h"

namespace {

constexpr int16_t kMenuFile = 2;
constexpr int16_t kMenuEdit = 3;
constexpr int16_t kMenuDancer = 7;
constexpr int16_t kMenuKeyFrame = 22;
constexpr int16_t kMenuCopy = 14;
constexpr int16_t kSelectMenu = 113; // its item opens menu 21
constexpr int16_t kSelectAll = 17;   // menu 21 item 1
constexpr int16_t kNewDance = 1;
constexpr int16_t kQuit = 11;
constexpr int16_t kDancerColour = 47; // its item opens menu 16
constexpr int16_t kKeyFrameAll = 138;
// A command the menus do not have yet: the number after the last named, and a name no item gives.
int16_t new_command() { return cm_command_count_f(); }
constexpr const char* kNewCommandName = "test_new_command";

class Menus : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        mni_menus_initialize();
        commands_install({kMenuCopy, kSelectAll});
        enabling_run();
        copy_item_ = command_item(kMenuCopy);
        select_item_ = command_item(kSelectMenu);
    }

    void key_press(SDL_Keycode sym, SDL_Scancode scancode, uint16_t mod) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = sym;
        e.key.keysym.scancode = scancode;
        e.key.keysym.mod = mod;
        push(e);
        EventRecord event{};
        ASSERT_TRUE(he_event_next_wait_f(HE_KEY_DOWN_MASK, &event, 60, nullptr));
        const int32_t hit = mn_menu_event_f(&event);
        if (hit) mn_menu_selection_handle(int16_t(hit >> 16), int16_t(hit & 0xFFFF));
    }

    // Copy and Select in the Edit menu, wherever the items above put them.
    int16_t copy_item_ = 0;
    int16_t select_item_ = 0;
};

TEST_F(Menus, TheBarAndTheItemTextsComeFromTheResourcesAndTheCommandNames) {
    for (int16_t menu : {1, 2, 3, 4, 7, 38, 6, 47, 54, 5}) EXPECT_TRUE(mn_menu_in_bar_f(menu)) << menu;
    EXPECT_FALSE(mn_menu_in_bar_f(21)); // hierarchical
    char text[256];
    mn_item_string_get(kMenuEdit, copy_item_, text);
    EXPECT_STREQ(text, "Copy");
    EXPECT_EQ(mn_item_submenu_get_f(kMenuEdit, select_item_), 21);
    EXPECT_EQ(mn_item_submenu_get_f(kMenuDancer, command_item(kDancerColour)), 16);
    EXPECT_FALSE(mn_item_enable_get_f(kMenuFile, int16_t(command_item(kQuit) - 1))); // a separator
    int16_t key = 0, modifiers = 0;
    ASSERT_TRUE(mn_item_command_key_get_f(kMenuKeyFrame, command_item(kKeyFrameAll), &key, &modifiers))
        << "the grave accent became Ctrl+K";
    EXPECT_EQ(key, 'K');
    EXPECT_EQ(modifiers, int16_t(HE_CMD_KEY));
}

// The items' commands, named in the resources, are the table in force once the menus load:
// every row is an item that exists, and the numbers are those the code and saved keys know.
TEST_F(Menus, TheItemsNameTheirCommands) {
    EXPECT_FALSE(em_error_occurred_f());
    for (const CM_COMMAND_MENU_TYPE* e = current_command_menu_table_ptr; e->command != -1; ++e) {
        EXPECT_GE(mn_menu_item_count_get_f(e->menu), e->item) << e->menu << "/" << e->item;
        EXPECT_EQ(e->reserved, 0);
    }
    // Each item shown runs the first command its resource names (New Dancer, not New Figure), and
    // every command it names finds that item; an item without a command, a separator say, runs none.
    int commands = 0;
    for (int16_t menu = 1; menu <= MN_MENU_RESOURCE_LAST; ++menu) {
        const nlohmann::json* resource = hr_resource_get("menus", menu + 199);
        if (!resource || !resource->contains("items")) continue;
        const nlohmann::json& items = (*resource)["items"];
        const int16_t shown = std::min(mn_menu_item_count_get_f(menu), int16_t(items.size()));
        for (int16_t item = 1; item <= shown; ++item) {
            SCOPED_TRACE(std::to_string(menu) + "/" + std::to_string(item));
            const nlohmann::json named = items[size_t(item - 1)].value("command", nlohmann::json::array());
            EXPECT_EQ(cm_menu_command_find_f(menu, item), named.empty() ? -1 : named[1].get<int16_t>());
            for (size_t i = 1; i < named.size(); i += 2, ++commands) {
                int16_t found_menu = -5, found_item = -5;
                EXPECT_TRUE(cm_command_menu_find_f(named[i].get<int16_t>(), &found_menu, &found_item)) << named[i];
                EXPECT_EQ(found_menu * 100 + found_item, menu * 100 + item) << named[i];
            }
        }
    }
    EXPECT_GT(commands, 0);
    // Disposing of the menus takes their commands' items away; loading them again brings them back.
    int16_t menu = 0, item = 0;
    ASSERT_TRUE(cm_command_menu_find_f(kNewDance, &menu, &item));
    const int16_t file_menu = menu, new_dance_item = item;
    mni_menus_dispose_all();
    EXPECT_FALSE(cm_command_menu_find_f(kNewDance, &menu, &item));
    mn_menu_load(file_menu);
    mn_menu_dispose(file_menu);
    mn_menu_load(file_menu);
    EXPECT_TRUE(cm_command_menu_find_f(kNewDance, &menu, &item));
    EXPECT_EQ(menu * 100 + item, file_menu * 100 + new_dance_item);
    EXPECT_EQ(cm_menu_command_find_f(file_menu, new_dance_item), kNewDance);
    EXPECT_FALSE(em_error_occurred_f()) << "a menu loaded again names its commands as before";
}

// Every shortcut the menus show is Ctrl (the command key), perhaps with Shift or Alt, and a
// key; pressing what an item shows finds that very item.
TEST_F(Menus, EveryShortcutShowsTheKeysThatRunIt) {
    const auto scancode_of = [](char key) {
        if (key >= 'A' && key <= 'Z') return SDL_Scancode(SDL_SCANCODE_A + (key - 'A'));
        if (key >= '1' && key <= '9') return SDL_Scancode(SDL_SCANCODE_1 + (key - '1'));
        return key == '0'   ? SDL_SCANCODE_0
               : key == ',' ? SDL_SCANCODE_COMMA
               : key == '.' ? SDL_SCANCODE_PERIOD
                            : SDL_SCANCODE_UNKNOWN;
    };
    char shown[256];
    mn_item_shortcut_text_get(kMenuKeyFrame, command_item(kKeyFrameAll), shown);
    EXPECT_STREQ(shown, "Ctrl+K") << "Key Frame All Channels";
    int shortcuts = 0;
    for (int16_t menu = 1; menu < MN_MENU_COUNT; ++menu) {
        for (int16_t item = 1; item <= mn_menu_item_count_get_f(menu); ++item) {
            mn_item_shortcut_text_get(menu, item, shown);
            const std::string text = shown;
            if (text.empty()) continue;
            ++shortcuts;
            SCOPED_TRACE(text);
            EXPECT_EQ(text.rfind("Ctrl+", 0), 0u);
            EXPECT_EQ(text.find("Super"), std::string::npos);
            const char key = text.back();
            const SDL_Scancode scancode = scancode_of(key);
            ASSERT_NE(scancode, SDL_SCANCODE_UNKNOWN);
            mn_item_enable_set(menu, 0, true); // as when its command can run
            mn_item_enable_set(menu, item, true);
            SDL_Event e{};
            e.type = SDL_KEYDOWN;
            e.key.keysym.scancode = scancode;
            e.key.keysym.sym = key >= 'A' && key <= 'Z' ? SDL_Keycode(key - 'A' + 'a') : SDL_Keycode(key);
            e.key.keysym.mod = uint16_t(KMOD_LCTRL | (text.find("Shift+") != std::string::npos ? KMOD_LSHIFT : 0) |
                                        (text.find("Alt+") != std::string::npos ? KMOD_LALT : 0));
            push(e);
            EventRecord event{};
            ASSERT_TRUE(he_event_next_wait_f(HE_KEY_DOWN_MASK, &event, 60, nullptr));
            EXPECT_EQ(mn_menu_event_f(&event), int32_t(menu) << 16 | item);
        }
    }
    EXPECT_GT(shortcuts, 0);
    mn_item_shortcut_text_get(kMenuEdit, 999, shown);
    EXPECT_STREQ(shown, "");
}

// A new command takes the number after the last named and needs only its item, which names
// it, and a handler: its item shows, follows the handler's enabling and runs it when chosen.
TEST_F(Menus, ANewCommandNeedsOnlyItsItemAndItsHandler) {
    const MenuWithItem dancer(kMenuDancer, {{"text", "Test Command"}, {"command", {kNewCommandName, new_command()}}});
    ASSERT_NE(dancer.item(), 0);
    const int16_t menu = kMenuDancer;
    mni_menus_initialize();
    EXPECT_FALSE(em_error_occurred_f());
    commands_install({new_command()});
    char text[256];
    mn_item_string_get(menu, dancer.item(), text);
    EXPECT_STREQ(text, "Test Command");
    int16_t found_menu = 0, found_item = 0;
    ASSERT_TRUE(cm_command_menu_find_f(new_command(), &found_menu, &found_item));
    EXPECT_EQ(found_menu * 100 + found_item, menu * 100 + dancer.item());

    enabled()[new_command()] = false;
    enabling_run();
    EXPECT_FALSE(mn_item_enable_get_f(menu, dancer.item()));
    enabled()[new_command()] = true;
    enabling_run();
    EXPECT_TRUE(mn_item_enable_get_f(menu, dancer.item()));
    drag(title_point(menu), {item_point(menu, dancer.item(), pulled_down_top_left(menu))});
    menu_click();
    EXPECT_EQ(runs()[new_command()], 1);
}

// An item whose command is malformed or at odds with another item's keeps its place and its
// text and runs nothing; the error says what is wrong, and the other items keep their commands.
TEST_F(Menus, ABadCommandOfAnItemIsReportedAndLeftOut) {
    const struct Case {
        nlohmann::json command;
        int16_t error;
        std::string message; // a part of the message
    } cases[] = {
        {kNewCommandName, 2, "[\"new_dance\", 1]"},
        {{kNewCommandName}, 2, ""},
        {{new_command(), kNewCommandName}, 2, ""},
        {{"", new_command()}, 2, ""},
        {{kNewCommandName, CM_COMMAND_ENABLED_COUNT}, 2, "from 0 to " + std::to_string(CM_COMMAND_ENABLED_COUNT - 1)},
        {{kNewCommandName, -1}, 2, ""},
        {{kNewCommandName, new_command() + 0.5}, 2, ""},
        {{kNewCommandName, new_command(), "test_twice"}, 2, ""},
        {{kNewCommandName, kNewDance}, 3, "number 1 is \xD2new_dance\xD3"},
        {{"new_dance", new_command()}, 4, "numbered " + std::to_string(new_command()) + " here and 1 elsewhere"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command.dump());
        const MenuWithItem dancer(kMenuDancer, {{"text", "Test Command"}, {"command", c.command}});
        ASSERT_NE(dancer.item(), 0);
        em_error_reset();
        mni_menus_initialize();
        int32_t code = 0;
        int16_t manager = 0, level = 0;
        ASSERT_TRUE(em_error_first_get(&code, &manager, &level));
        EXPECT_EQ(code, c.error);
        EXPECT_EQ(manager, MN_STRING_LIST);
        char message[256];
        em_error_message_get(message, int16_t(sizeof message));
        EXPECT_NE(std::string(message).find(c.message), std::string::npos) << message;
        char text[256];
        mn_item_string_get(kMenuDancer, dancer.item(), text);
        EXPECT_STREQ(text, "Test Command");
        EXPECT_EQ(cm_menu_command_find_f(kMenuDancer, dancer.item()), -1);
        int16_t menu = 0, item = 0;
        EXPECT_FALSE(cm_command_menu_find_f(new_command(), &menu, &item));
        ASSERT_TRUE(cm_command_menu_find_f(kNewDance, &menu, &item));
        EXPECT_EQ(cm_menu_command_find_f(menu, item), kNewDance);
    }
}

TEST_F(Menus, MouseAndCommandKeyDispatchTheSameCommand) {
    // The title goes dark as its menu closes: an alert the command shows has no lit title above it.
    title_lit_while_running() = -1;
    drag(title_point(kMenuEdit), {item_point(kMenuEdit, copy_item_, pulled_down_top_left(kMenuEdit))});
    menu_click();
    EXPECT_EQ(runs()[kMenuCopy], 1);
    EXPECT_EQ(title_lit_while_running(), 0);
    EXPECT_EQ(mn_menu_hilite_get_f(), 0);
    title_lit_while_running() = -1;
    key_press(SDLK_c, SDL_SCANCODE_C, KMOD_LCTRL);
    EXPECT_EQ(runs()[kMenuCopy], 2);
    EXPECT_EQ(title_lit_while_running(), 0);
    mn_menu_select_key('c');
    EXPECT_EQ(runs()[kMenuCopy], 3);
    // Shift is part of a letter's shortcut: Ctrl+Shift+C is not Copy.
    key_press(SDLK_c, SDL_SCANCODE_C, KMOD_LCTRL | KMOD_LSHIFT);
    EXPECT_EQ(runs()[kMenuCopy], 3);
    EXPECT_EQ(runs().size(), 1u);
}

TEST_F(Menus, DisabledItemsAndMenusRunNothing) {
    enabled()[kMenuCopy] = false;
    enabling_run();
    EXPECT_FALSE(mn_item_enable_get_f(kMenuEdit, copy_item_));
    drag(title_point(kMenuEdit), {item_point(kMenuEdit, copy_item_, pulled_down_top_left(kMenuEdit))});
    menu_click();
    key_press(SDLK_c, SDL_SCANCODE_C, KMOD_LCTRL);
    mn_menu_select_key('c');
    EXPECT_EQ(runs()[kMenuCopy], 0);

    enabled()[kMenuCopy] = true;
    enabling_run();
    mn_item_enable_set(kMenuEdit, 0, false); // the whole menu
    mn_menu_select_key('c');
    drag(title_point(kMenuEdit), {item_point(kMenuEdit, copy_item_, pulled_down_top_left(kMenuEdit))});
    menu_click();
    EXPECT_EQ(runs()[kMenuCopy], 0);
}

// A title's width is kept between layouts of the bar, yet follows its title when it changes.
TEST_F(Menus, ATitleTakesTheWidthOfItsCurrentText) {
    const int16_t menu = mn_menu_create("Ab");
    mn_menu_insert(menu, 0);
    gm_2d_rect_type short_title{}, long_title{};
    ASSERT_TRUE(mn_menu_title_rect_get_f(menu, &short_title));
    mn_menu_ref_get_f(menu)->title = "A much longer title";
    ASSERT_TRUE(mn_menu_title_rect_get_f(menu, &long_title));
    EXPECT_EQ(long_title.left, short_title.left);
    EXPECT_GT(long_title.right - long_title.left, 3 * (short_title.right - short_title.left) / 2);
    EXPECT_GE(mn_menu_bar_width_get_f(), long_title.right);
}

// A bar menu without items opens nothing and its title does not light up as if it had.
TEST_F(Menus, AnEmptyMenuInTheBarDoesNotLightUp) {
    const int16_t empty = mn_menu_create("Empty");
    mn_menu_insert(empty, 0);
    static bool lit;
    lit = false;
    mn_menu_track_observer_set([] { lit = lit || mn_menu_hilite_get_f() != 0; });
    drag(title_point(empty), {title_point(empty)});
    menu_click();
    mn_menu_track_observer_set(nullptr);
    EXPECT_FALSE(lit);
    EXPECT_EQ(hs_window_next_f(0), 0);
}

TEST_F(Menus, ReleasingOutsideTheMenusOrOnASeparatorChoosesNothing) {
    const gm_2d_point_type top_left = pulled_down_top_left(kMenuEdit);
    drag(title_point(kMenuEdit), {item_point(kMenuEdit, copy_item_, top_left), {300, 600}});
    menu_click();
    drag(title_point(kMenuEdit), {item_point(kMenuEdit, 2, top_left)}); // the separator under Undo
    menu_click();
    drag(title_point(kMenuEdit), {}); // released on the title
    menu_click();
    EXPECT_TRUE(runs().empty());
    EXPECT_EQ(mn_menu_hilite_get_f(), 0);
    // Every overlay the tracking showed is gone.
    EXPECT_EQ(hs_window_next_f(0), 0);
}

TEST_F(Menus, ASubmenuItemIsChosenThroughItsParent) {
    const gm_2d_point_type top_left = pulled_down_top_left(kMenuEdit);
    const gm_2d_point_type parent = item_point(kMenuEdit, select_item_, top_left);
    gm_2d_rect_type parent_rect{};
    mn_item_rect_get(kMenuEdit, select_item_, &parent_rect);
    int16_t width = 0, height = 0;
    mn_menu_dimensions_get(kMenuEdit, &width, &height);
    const gm_2d_point_type sub_top_left{int16_t(top_left.v + parent_rect.top), int16_t(top_left.h + width - 2)};
    const gm_2d_point_type select_all = item_point(21, 1, sub_top_left);
    drag(title_point(kMenuEdit), {parent, {parent.v, int16_t(sub_top_left.h + 3)}, select_all});
    menu_click();
    EXPECT_EQ(runs()[kSelectAll], 1);
    EXPECT_EQ(runs()[kMenuCopy], 0);
    // Choosing the parent itself runs nothing.
    drag(title_point(kMenuEdit), {parent});
    menu_click();
    EXPECT_EQ(runs()[kSelectAll], 1);
}

// A click on a title leaves its menu open until the next click: on an item the item runs; on a
// disabled item or outside the menus nothing does; the menus are gone either way.
TEST_F(Menus, AClickOpensAMenuUntilTheNextClick) {
    const gm_2d_point_type title = title_point(kMenuEdit);
    const gm_2d_point_type copy = item_point(kMenuEdit, copy_item_, pulled_down_top_left(kMenuEdit));
    const gm_2d_point_type undo = item_point(kMenuEdit, 1, pulled_down_top_left(kMenuEdit));
    const gm_2d_point_type parent = item_point(kMenuEdit, select_item_, pulled_down_top_left(kMenuEdit));
    struct click_case {
        const char* name;
        std::vector<gm_2d_point_type> clicks; // after the one on the title
        int copies;
    };
    const click_case cases[] = {
        {"an item", {copy}, 1},
        {"a disabled item closes it before the next", {undo, copy}, 0},
        {"a parent item keeps it open for the next", {parent, copy}, 1},
        {"outside the menus", {{300, 600}}, 0},
        {"the title again", {title}, 0},
    };
    for (const click_case& c : cases) {
        SCOPED_TRACE(c.name);
        runs().clear();
        mouse(SDL_MOUSEBUTTONDOWN, title.h, title.v);
        mouse(SDL_MOUSEBUTTONUP, title.h, title.v);
        for (gm_2d_point_type at : c.clicks) {
            mouse(SDL_MOUSEBUTTONDOWN, at.h, at.v);
            mouse(SDL_MOUSEBUTTONUP, at.h, at.v);
        }
        menu_click();
        EXPECT_EQ(runs()[kMenuCopy], c.copies);
        EXPECT_EQ(mn_menu_hilite_get_f(), 0);
        EXPECT_EQ(hs_window_next_f(0), 0);
        // Clicks the closed menus left go by (the scripted events come a tick apart).
        EventRecord left{};
        while (he_event_next_wait_f(HE_EVERY_EVENT, &left, 60, nullptr)) continue;
    }
}

// F10 and the keys: arrows along the bar and down a menu, Right into a submenu, Return runs
// the highlighted item, Escape closes; disabled items are passed over.
TEST_F(Menus, TheKeyboardOpensAndWalksTheMenus) {
    auto keys = [](std::initializer_list<std::pair<SDL_Scancode, SDL_Keycode>> pressed) {
        for (const auto& [scancode, sym] : pressed) {
            SDL_Event e{};
            e.type = SDL_KEYDOWN;
            e.key.keysym.scancode = scancode;
            e.key.keysym.sym = sym;
            push(e);
        }
    };
    const std::pair<SDL_Scancode, SDL_Keycode> right{SDL_SCANCODE_RIGHT, SDLK_RIGHT},
        down{SDL_SCANCODE_DOWN, SDLK_DOWN}, enter{SDL_SCANCODE_RETURN, SDLK_RETURN},
        escape{SDL_SCANCODE_ESCAPE, SDLK_ESCAPE};
    // The application menu, the File menu (nothing enabled), the Edit menu at Copy.
    keys({right, right, enter});
    mn_menu_select_keyboard();
    EXPECT_EQ(runs()[kMenuCopy], 1);
    keys({right, right, down, right, enter}); // down to Select, into its submenu: Select All
    mn_menu_select_keyboard();
    EXPECT_EQ(runs()[kSelectAll], 1);
    keys({right, right, escape});
    mn_menu_select_keyboard();
    EXPECT_EQ(runs()[kMenuCopy], 1);
    EXPECT_EQ(mn_menu_hilite_get_f(), 0);
    EXPECT_EQ(hs_window_next_f(0), 0);
}

// What nothing would run is disabled: commands no table handles, submenus with nothing to
// choose and their items, menus with nothing at all.
TEST_F(Menus, ItemsThatWouldDoNothingAreDisabled) {
    EXPECT_TRUE(mn_item_enable_get_f(kMenuEdit, copy_item_));
    EXPECT_FALSE(mn_item_enable_get_f(kMenuEdit, command_item(12))); // Undo: no table holds it
    EXPECT_FALSE(mn_item_enable_get_f(kMenuEdit, command_item(13))); // Cut
    EXPECT_FALSE(cm_command_enable_get_f(13));
    EXPECT_FALSE(mn_item_enable_get_f(kMenuEdit, command_item(186))); // Paste Defaults: nothing in its submenu
    EXPECT_TRUE(mn_item_enable_get_f(kMenuEdit, select_item_));       // Select All is in its submenu
    EXPECT_TRUE(mn_item_enable_get_f(kMenuEdit, 0));
    EXPECT_FALSE(mn_item_enable_get_f(4, 0)); // Animate: nothing at all
    // Once a table holds a command, the next enabling gives it and its menu back.
    commands_install({kMenuCopy, kSelectAll, 22});
    enabling_run();
    EXPECT_TRUE(mn_item_enable_get_f(4, 0));
    EXPECT_TRUE(mn_item_enable_get_f(4, command_item(22)));
}

// Every pass enables all menus and greys the empty ones again; the bar is painted anew only
// when a title's state differs from the bar as last drawn.
TEST_F(Menus, TheBarIsPaintedAgainOnlyWhenATitleChanges) {
    static int paints = 0;
    paints = 0;
    hs_menu_bar_painter_set([] {
        ++paints;
        mn_menu_bar_paint();
    });
    ASSERT_NE(hs_screen_compose_f(), nullptr);
    const int first = paints;
    for (int pass = 0; pass < 3; ++pass) {
        enabling_run();
        ASSERT_NE(hs_screen_compose_f(), nullptr);
    }
    EXPECT_EQ(paints, first) << "Animate greyed at every pass, as drawn";
    commands_install({kMenuCopy, kSelectAll, 22});
    enabling_run();
    ASSERT_NE(hs_screen_compose_f(), nullptr);
    EXPECT_EQ(paints, first + 1) << "Animate enabled";
    EXPECT_TRUE(mn_item_enable_get_f(4, 0));
    commands_install({kMenuCopy, kSelectAll});
    enabling_run();
    ASSERT_NE(hs_screen_compose_f(), nullptr);
    EXPECT_EQ(paints, first + 2) << "Animate greyed again";
    EXPECT_FALSE(mn_item_enable_get_f(4, 0));
}

// Under a modal dialog every title is off; the next enabling without one gives them back, the
// Window menu's too (it has no items a command enables, so nothing else would).
TEST_F(Menus, TheWindowMenuComesBackAfterAModalDialog) {
    mn_item_enable_set(MN_MENU_ID_WINDOW, 0, false);
    mn_item_enable_set(kMenuEdit, 0, false);
    enabling_run();
    EXPECT_TRUE(mn_item_enable_get_f(MN_MENU_ID_WINDOW, 0));
    EXPECT_TRUE(mn_item_enable_get_f(kMenuEdit, 0));
}

// Without a system application menu the program's own holds Preferences, Plug-ins, the
// Data Browser, Command Keys and Quit, taken from the Edit and File menus before they are cut; a
// menu without items shows nothing.
TEST_F(Menus, TheApplicationMenuHoldsPreferencesAndQuit) {
    const int16_t quit = command_item(kQuit), preferences = command_item(111);
    const int16_t saved_version = en_mac_system_version;
    en_mac_system_version = 0x1040;
    mni_menus_initialize();
    commands_install({11, 111, 276, 213, 277});
    enabling_run();
    char text[256];
    mn_item_string_get(1, 3, text);
    EXPECT_STREQ(text, "Preferences\xC9"); // Mac Roman ellipsis
    mn_item_string_get(1, 4, text);
    EXPECT_STREQ(text, "Plug-ins\xC9");
    mn_item_string_get(1, 5, text);
    EXPECT_STREQ(text, "Data Browser");
    mn_item_string_get(1, 6, text);
    EXPECT_STREQ(text, "Command Keys\xC9");
    mn_item_string_get(1, 8, text);
    EXPECT_STREQ(text, "Quit");
    // Each loses its moved group and the separator above it.
    EXPECT_EQ(mn_menu_item_count_get_f(kMenuFile), quit - 2);
    EXPECT_EQ(mn_menu_item_count_get_f(kMenuEdit), preferences - 2);
    int16_t menu = 0, item = 0;
    ASSERT_TRUE(cm_command_menu_find_f(11, &menu, &item));
    EXPECT_EQ(menu * 100 + item, 108);
    ASSERT_TRUE(cm_command_menu_find_f(111, &menu, &item));
    EXPECT_EQ(menu * 100 + item, 103);
    ASSERT_TRUE(cm_command_menu_find_f(276, &menu, &item));
    EXPECT_EQ(menu * 100 + item, 104);
    ASSERT_TRUE(cm_command_menu_find_f(213, &menu, &item));
    EXPECT_EQ(menu * 100 + item, 105);
    ASSERT_TRUE(cm_command_menu_find_f(277, &menu, &item));
    EXPECT_EQ(menu * 100 + item, 106);
    EventRecord quit_key{HE_KEY_DOWN, 'q', 0, {}, HE_CMD_KEY};
    EXPECT_EQ(mn_menu_event_f(&quit_key), 1 << 16 | 8);
    mn_menu_selection_handle(1, 8);
    EXPECT_EQ(runs()[11], 1);

    // The Help menu has no items: pressing its title shows no menu.
    static bool overlay_seen = false;
    overlay_seen = false;
    mn_menu_track_observer_set([] { overlay_seen = overlay_seen || hs_window_next_f(0) != 0; });
    drag(title_point(MN_MENU_ID_HELP), {});
    menu_click();
    mn_menu_track_observer_set(nullptr);
    EXPECT_FALSE(overlay_seen);
    en_mac_system_version = saved_version;
}

// An item put first in a menu leaves the items the menus set up by their commands to those
// commands: Quit alone goes from File to the application menu, Dancer Colour opens the colours,
// Key Frame All Channels takes Ctrl+K.
TEST_F(Menus, AnItemAboveThoseSetUpByCommandLeavesThemTheirCommands) {
    const int16_t saved_version = en_mac_system_version;
    en_mac_system_version = 0x1040;
    for (const int16_t menu : {kMenuFile, kMenuDancer, kMenuKeyFrame}) {
        SCOPED_TRACE(menu);
        const MenuWithItem first(menu, {{"text", "Test Command"}, {"command", {kNewCommandName, new_command()}}}, 0);
        ASSERT_EQ(first.item(), 1);
        const nlohmann::json* file_menu = hr_resource_get("menus", kMenuFile + 199);
        ASSERT_NE(file_menu, nullptr);
        em_error_reset();
        mni_menus_initialize();
        EXPECT_FALSE(em_error_occurred_f());
        char text[256];
        mn_item_string_get(1, command_item(kQuit), text);
        EXPECT_STREQ(text, "Quit");
        EXPECT_EQ(mn_menu_item_count_get_f(1), 8) << "About, Preferences ... Command Keys, and Quit";
        EXPECT_EQ(mn_menu_item_count_get_f(kMenuFile), int16_t((*file_menu)["items"].size() - 2));
        EXPECT_EQ(mn_item_submenu_get_f(kMenuDancer, command_item(kDancerColour)), 16);
        int16_t key = 0, modifiers = 0;
        EXPECT_TRUE(mn_item_command_key_get_f(kMenuKeyFrame, command_item(kKeyFrameAll), &key, &modifiers));
        EXPECT_EQ(key, 'K');
    }
    en_mac_system_version = saved_version;
}

TEST_F(Menus, MenuNumbersOutsideTheTableAreRefused) {
    // Even a command-to-menu table naming menu 96 never reaches the command.
    const CM_COMMAND_MENU_TYPE table[] = {
        {kMenuCopy, 96, 1, 0}, {kMenuCopy, 0, 1, 0}, {kMenuCopy, MN_MENU_ID_DEBUG, 1, 0}, {-1, 0, 0, 0}};
    cm_command_menu_table_set(table);
    for (int16_t menu : {int16_t(96), int16_t(0), MN_MENU_ID_DEBUG, int16_t(-1)}) mn_menu_selection_handle(menu, 1);
    EXPECT_TRUE(runs().empty());
    mn_item_append(96, "x");
    EXPECT_EQ(mn_menu_item_count_get_f(96), 0);
    EXPECT_EQ(mn_menu_ref_get_f(96), nullptr);
}

uint8_t help_handler(int16_t menu, int16_t item, char phase) {
    static int calls = 0;
    if (phase == CM_PHASE_RUN && menu == MN_MENU_ID_HELP && item == 2) ++calls;
    return uint8_t(calls);
}

TEST_F(Menus, TheSystemHelpMenuIsTheProgramsHelpMenu) {
    cm_menu_command_function_set(MN_MENU_ID_HELP, help_handler);
    mn_menu_selection_handle(MN_MENU_ID_SYSTEM_HELP, 2);
    EXPECT_EQ(help_handler(0, 0, 0), 1);
}

TEST_F(Menus, RunTimeMenusTakeTheFreeNumbersUntilNoneIsLeft) {
    int made = 0;
    for (int i = 0; i < 40; ++i) {
        const int16_t menu = mn_menu_create("Run time");
        if (menu == 0) break;
        EXPECT_GT(menu, MN_MENU_RESOURCE_LAST); // 56 is a resource menu
        ++made;
    }
    EXPECT_EQ(made, 39);
    EXPECT_TRUE(em_error_occurred_f());
    int32_t code = 0;
    int16_t manager = 0, level = 0;
    ASSERT_TRUE(em_error_first_get(&code, &manager, &level));
    EXPECT_EQ(code, 1);
    EXPECT_EQ(manager, MN_STRING_LIST);
    char message[256];
    em_error_message_get(message, int16_t(sizeof message));
    EXPECT_STRNE(message, "");
    em_error_reset();
    mn_menu_dispose(70);
    EXPECT_EQ(mn_menu_create("Again"), 70);
}

TEST_F(Menus, ItemTextsMarksAndEnabling) {
    const int16_t menu = mn_menu_create("Items");
    mn_item_append(menu, "-Dashed");
    mn_item_append(menu, "-");
    mn_item_insert(menu, "First", 0);
    mn_item_string_set(menu, 1, "");
    char text[256];
    mn_item_string_get(menu, 1, text);
    EXPECT_STREQ(text, "First");
    mn_item_string_get(menu, 2, text);
    EXPECT_EQ(uint8_t(text[0]), 0xD0);
    EXPECT_STREQ(text + 1, "Dashed");
    EXPECT_TRUE(mn_item_enable_get_f(menu, 2));
    EXPECT_FALSE(mn_item_enable_get_f(menu, 3)); // a separator line
    EXPECT_EQ(mn_menu_item_find_f(menu, "First"), 1);
    EXPECT_EQ(mn_menu_item_find_f(menu, "first"), 0);

    const int16_t sub = mn_menu_create("Sub");
    mn_item_append(sub, "Inner");
    EXPECT_EQ(mn_item_submenu_set(menu, 2, sub), menu);
    mn_item_check(menu, 1, true);
    EXPECT_EQ(mn_item_mark_get_f(menu, 1), MN_MARK_CHECK);
    mn_item_enable_set(menu, 1, false); // disabling clears a mark
    EXPECT_EQ(mn_item_mark_get_f(menu, 1), 0);
    mn_item_enable_set(menu, 2, false); // but keeps a submenu
    EXPECT_EQ(mn_item_submenu_get_f(menu, 2), sub);
    mn_item_check(menu, 2, true);
    mn_menu_items_unmark_f(menu);
    EXPECT_EQ(mn_item_submenu_get_f(menu, 2), sub);
    mn_menu_dispose(sub); // the item loses the submenu with it
    EXPECT_EQ(mn_item_submenu_get_f(menu, 2), 0);

    mn_menu_chop(menu, 1);
    EXPECT_EQ(mn_menu_item_count_get_f(menu), 1);
    mn_menu_chop(menu, 5);
    EXPECT_EQ(mn_menu_item_count_get_f(menu), 1);
}

TEST_F(Menus, CommandKeysRoundTrip) {
    const int16_t menu = mn_menu_create("Keys");
    mn_item_append(menu, "Save As");
    struct {
        int16_t key, modifiers;
    } cases[] = {{'S', HE_CMD_KEY | HE_SHIFT_KEY},
                 {'K', int16_t(HE_CONTROL_KEY)},
                 {29, HE_CMD_KEY | HE_OPTION_KEY},
                 {'Q', HE_CMD_KEY}};
    for (auto c : cases) {
        ASSERT_TRUE(mn_item_command_key_set_f(menu, 1, c.key, c.modifiers));
        int16_t key = 0, modifiers = 0;
        ASSERT_TRUE(mn_item_command_key_get_f(menu, 1, &key, &modifiers));
        EXPECT_EQ(key, c.key);
        EXPECT_EQ(modifiers, c.modifiers);
        // A get followed by a set of the same values changes nothing.
        ASSERT_TRUE(mn_item_command_key_set_f(menu, 1, key, modifiers));
        int16_t again_key = 0, again_modifiers = 0;
        mn_item_command_key_get_f(menu, 1, &again_key, &again_modifiers);
        EXPECT_EQ(again_key, key);
        EXPECT_EQ(again_modifiers, modifiers);
    }
    EXPECT_FALSE(mn_item_command_key_set_f(menu, 1, MN_KEY_SUBMENU, HE_CMD_KEY));
    const int16_t sub = mn_menu_create("Sub");
    mn_item_submenu_set(menu, 1, sub);
    int16_t key = 0, modifiers = -1;
    EXPECT_FALSE(mn_item_command_key_get_f(menu, 1, &key, &modifiers));
    EXPECT_EQ(modifiers, 0);
}

TEST_F(Menus, NearWhiteItemColoursBecomeBlack) {
    const int16_t menu = mn_menu_create("Colours");
    mn_item_append(menu, "A");
    struct {
        gm_color_type given, shown;
    } cases[] = {{{0xF000, 0xF000, 0xF000, 0}, {0, 0, 0, 0}},
                 {{0xFFFF, 0xEFFF, 0xFFFF, 0}, {0xFFFF, 0xEFFF, 0xFFFF, 0}},
                 {{0x1234, 0, 0, 0}, {0x1234, 0, 0, 0}}};
    for (auto c : cases) {
        mn_item_color_foreground_set(menu, 1, &c.given);
        gm_color_type shown{};
        ASSERT_TRUE(mn_item_color_foreground_get_f(menu, 1, &shown));
        EXPECT_EQ(shown.red, c.shown.red);
        EXPECT_EQ(shown.green, c.shown.green);
        EXPECT_EQ(shown.blue, c.shown.blue);
    }
    mn_item_color_foreground_set(menu, 1, nullptr);
    EXPECT_FALSE(mn_item_color_foreground_get_f(menu, 1, nullptr));
}

TEST_F(Menus, APopUpAnswersItsItemAndRunsItsSubmenusAtOnce) {
    const int16_t menu = mn_menu_create("Pop");
    mn_item_append(menu, "One");
    mn_item_append(menu, "Two");
    mn_item_append(menu, "Three");
    mn_item_submenu_set(menu, 2, 21); // Select All, Select Last Paste ...
    hg_port* saved = hg_current_port_get();
    hg_current_port_set(nullptr); // local is global without a port
    // The menu pops up with item 1 under the mouse at (100, 200).
    gm_2d_rect_type one{}, two{}, three{};
    mn_item_rect_get(menu, 1, &one);
    mn_item_rect_get(menu, 2, &two);
    mn_item_rect_get(menu, 3, &three);
    int16_t width = 0, height = 0;
    mn_menu_dimensions_get(menu, &width, &height);
    const int16_t top = int16_t(100 - one.top - (one.bottom - one.top) / 2);
    auto pop_up = [&](std::initializer_list<gm_2d_point_type> path) {
        drag({100, 200}, path);
        EventRecord down{};
        EXPECT_TRUE(he_event_next_wait_f(HE_M_DOWN_MASK, &down, 60, nullptr));
        return mn_pop_up_menu_select(menu, 200, 100, 1);
    };
    EXPECT_EQ(pop_up({{int16_t(top + (three.top + three.bottom) / 2), 210}}), 3);
    EXPECT_EQ(pop_up({{int16_t(top + (two.top + two.bottom) / 2), 210}}), 0); // it opens a submenu
    EXPECT_FALSE(mn_menu_known_get(menu));                                    // known for the pop-up only
    EXPECT_TRUE(runs().empty());

    const gm_2d_point_type over_two{int16_t(top + (two.top + two.bottom) / 2), 210};
    const gm_2d_point_type sub_top_left{int16_t(top + two.top), int16_t(200 + width - 2)};
    const gm_2d_point_type select_all = item_point(21, 1, sub_top_left);
    EXPECT_EQ(pop_up({over_two, {over_two.v, int16_t(sub_top_left.h + 3)}, select_all}), 1);
    EXPECT_EQ(runs()[kSelectAll], 1);
    // Under a modal dialog the enabling turns every menu off as a whole; a control's menu
    // popped up is still chosen from.
    mn_item_enable_set(menu, 0, false);
    EXPECT_EQ(pop_up({{int16_t(top + (three.top + three.bottom) / 2), 210}}), 3);
    EXPECT_FALSE(mn_item_enable_get_f(menu, 0));
    hg_current_port_set(saved);
}

// A pop-up of 60 items, taller than the screen, reaches its last item by each of the ways a
// desktop menu scrolls: resting on the lower arrow, turning the wheel, walking with the keys.
TEST_F(Menus, AMenuTallerThanTheScreenScrollsToItsLastItem) {
    const int16_t menu = mn_menu_create("Long");
    for (int i = 1; i <= 60; ++i) mn_item_append(menu, ("Item " + std::to_string(i)).c_str());
    hg_port* saved = hg_current_port_get();
    hg_current_port_set(nullptr); // local is global without a port
    // Popped up at (100, 200) with item 1 under the mouse, it reaches down to 4 pixels above
    // the screen's bottom between two 16-pixel arrow strips; scrolled to its end, item 60 lies
    // just above the lower strip.
    const int16_t bottom = int16_t(kHeight - 4);
    const gm_2d_point_type last{int16_t(bottom - 16 - 9), 210}, lower_arrow{int16_t(bottom - 8), 210};
    static int lowest_highlight;
    mn_menu_track_observer_set([] {
        std::vector<uint32_t> screen(size_t(kWidth) * kHeight);
        if (hs_screen_read_back_e(reinterpret_cast<uint8_t*>(screen.data()), kWidth * 4)) return;
        for (int v = 0; v < kHeight; ++v)
            if ((screen[size_t(v) * kWidth + 210] & 0x00FFFFFFu) == 0x2244AAu)
                lowest_highlight = std::max(lowest_highlight, v);
    });
    auto pop_up = [&] {
        EventRecord down{};
        EXPECT_TRUE(he_event_next_wait_f(HE_M_DOWN_MASK, &down, 60, nullptr));
        return mn_pop_up_menu_select(menu, 200, 100, 1);
    };
    // Resting on the arrow: two seconds scroll it to its end.
    mouse(SDL_MOUSEBUTTONDOWN, 200, 100);
    mouse(SDL_MOUSEMOTION, lower_arrow.h, lower_arrow.v);
    last_tick() += 120;
    mouse(SDL_MOUSEMOTION, last.h, last.v);
    mouse(SDL_MOUSEBUTTONUP, last.h, last.v);
    EXPECT_EQ(pop_up(), 60);
    // The wheel: 50 lines down, more than it can go.
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = -50;
    wheel.wheel.mouseX = 200;
    wheel.wheel.mouseY = 150;
    mouse(SDL_MOUSEBUTTONDOWN, 200, 100);
    push(wheel);
    mouse(SDL_MOUSEMOTION, last.h, last.v);
    mouse(SDL_MOUSEBUTTONUP, last.h, last.v);
    EXPECT_EQ(pop_up(), 60);
    // The keys: a click leaves it open, Up goes round to item 60 and shows it, Return takes it.
    lowest_highlight = -1;
    mouse(SDL_MOUSEBUTTONDOWN, 200, 100);
    mouse(SDL_MOUSEBUTTONUP, 200, 100);
    // An arrow key, then Return.
    const auto keys_push = [&](SDL_Scancode scancode, SDL_Keycode sym) {
        for (auto [code, key_sym] :
             {std::pair{scancode, sym}, std::pair{SDL_SCANCODE_RETURN, SDL_Keycode(SDLK_RETURN)}}) {
            SDL_Event key{};
            key.type = SDL_KEYDOWN;
            key.key.keysym.scancode = code;
            key.key.keysym.sym = key_sym;
            push(key);
        }
    };
    keys_push(SDL_SCANCODE_UP, SDLK_UP);
    EXPECT_EQ(pop_up(), 60);
    EXPECT_GE(lowest_highlight, last.v);
    // A click on a control away from where its menu is placed (its middle, not its corner) leaves
    // the menu open too: Down and Return take item 2, not the item 1 the mouse was let go on.
    mouse(SDL_MOUSEBUTTONDOWN, 240, 104);
    mouse(SDL_MOUSEBUTTONUP, 240, 104);
    keys_push(SDL_SCANCODE_DOWN, SDLK_DOWN);
    EventRecord down{};
    ASSERT_TRUE(he_event_next_wait_f(HE_M_DOWN_MASK, &down, 60, nullptr));
    EXPECT_EQ(mn_pop_up_menu_select_pressed(menu, 200, 100, 1, {down.where.v, down.where.h}), 2);
    EXPECT_LT(lowest_highlight, bottom - 16);
    mn_menu_track_observer_set(nullptr);
    EXPECT_EQ(hs_window_next_f(0), 0);
    hg_current_port_set(saved);
}
} // namespace

// A headless screen with the event queue and the menus up, scripted input, and a command
// table whose handlers count the commands they run.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "core/command_manager.h"
#include "core/error_manager.h"
#include "host/events/events.h"
#include "host/screen/screen.h"
#include "platform/menu.h"
#include "support/scripted_events.h"

class PlatformTest : public ::testing::Test, protected ScriptedEvents {
protected:
    static constexpr int32_t kWidth = 640;
    static constexpr int32_t kHeight = 600; // the Edit menu fits below the bar

    void SetUp() override {
        em_error_reset();
        ASSERT_FALSE(hs_screen_open_e(HS_BACKEND_HEADLESS, kWidth, kHeight, "platform"));
        he_events_initialize();
        last_tick() = 0;
        runs().clear();
        enabled().clear();
    }
    void TearDown() override {
        mni_menus_dispose_all();
        for (int16_t order = 0; order < CT_COMMAND_TABLE_COUNT; ++order)
            if (order != CT_COMMAND_TABLE) ct_command_table_directory_install(order, nullptr);
        cm_command_menu_table_set(nullptr);
        cm_command_mgr_initialize();
        he_events_close();
        hs_screen_close();
        em_error_reset();
    }

    // Times each command ran, and the commands answered as disabled by the enabling pass.
    static std::map<int16_t, int>& runs() {
        static std::map<int16_t, int> r;
        return r;
    }
    static std::map<int16_t, bool>& enabled() {
        static std::map<int16_t, bool> e;
        return e;
    }
    // The menu title lit while the last command ran (0 none).
    static int16_t& title_lit_while_running() {
        static int16_t lit = 0;
        return lit;
    }
    static uint8_t counting_handler(int16_t command, intptr_t, int32_t, char phase) {
        if (phase == CM_PHASE_ENABLE) return enabled().count(command) ? enabled()[command] : 1;
        if (phase != CM_PHASE_RUN) return CM_PHASE_NOT_HANDLED;
        ++runs()[command];
        title_lit_while_running() = mn_menu_hilite_get_f();
        return 1;
    }
    // Puts a target-less table holding the commands in the directory's first place.
    void commands_install(std::initializer_list<int16_t> commands) {
        entries_.clear();
        for (int16_t c : commands) entries_.push_back({c, counting_handler, 1, 0});
        entries_.push_back({-1, nullptr, 0, 0});
        table_ = CM_COMMAND_TABLE_TYPE{0, 1, CM_TARGET_NONE, -1, -1, VW_LAYER_ANY, 0, 0, {0, 0, 0, 0}, entries_.data()};
        ct_command_table_directory_install(0, &table_);
    }
    // Runs the enabling pass now.
    static void enabling_run() {
        cm_commands_enable_handle();
        cm_commands_enable_handle_do();
    }

    // Scripts a press at `from`, moves through `path` and a release at the last point.
    static void drag(gm_2d_point_type from, std::initializer_list<gm_2d_point_type> path) {
        mouse(SDL_MOUSEBUTTONDOWN, from.h, from.v);
        gm_2d_point_type last = from;
        for (gm_2d_point_type p : path) {
            mouse(SDL_MOUSEMOTION, p.h, p.v);
            last = p;
        }
        mouse(SDL_MOUSEBUTTONUP, last.h, last.v);
    }
    // Takes the scripted mouse-down and hands it to the menu bar, as the event loop does.
    static void menu_click() {
        EventRecord event{};
        ASSERT_TRUE(he_event_next_wait_f(HE_M_DOWN_MASK, &event, 60, nullptr));
        ASSERT_EQ(event.what, HE_MOUSE_DOWN);
        mn_menu_select_mouse(gm_2d_point_type{event.where.v, event.where.h});
    }
    // The middle of a bar title, and of an item of a menu pulled down from the bar.
    static gm_2d_point_type title_point(int16_t menu) {
        gm_2d_rect_type r{};
        EXPECT_TRUE(mn_menu_title_rect_get_f(menu, &r));
        return {int16_t((r.top + r.bottom) / 2), int16_t((r.left + r.right) / 2)};
    }
    static gm_2d_point_type item_point(int16_t menu, int16_t item, gm_2d_point_type menu_top_left) {
        gm_2d_rect_type r{};
        mn_item_rect_get(menu, item, &r);
        return {int16_t(menu_top_left.v + (r.top + r.bottom) / 2), int16_t(menu_top_left.h + (r.left + r.right) / 2)};
    }
    // The item that runs the command in its menu, wherever items above put it; 0 when none does.
    static int16_t command_item(int16_t command) {
        int16_t menu = 0, item = 0;
        return cm_command_menu_find_f(command, &menu, &item) ? item : 0;
    }
    static gm_2d_point_type pulled_down_top_left(int16_t menu) {
        gm_2d_rect_type r{};
        mn_menu_title_rect_get_f(menu, &r);
        return {HS_MENU_BAR_HEIGHT, r.left};
    }

private:
    std::vector<CM_COMMAND_ENTRY_TYPE> entries_;
    CM_COMMAND_TABLE_TYPE table_{};
};

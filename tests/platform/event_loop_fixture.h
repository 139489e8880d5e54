// The platform fixture with the window slots and dialogs up and view windows standing in for
// the view framework: live windows by id with their kind and layer (a wheel turn scrolls
// wheel_scrolled()), the calls the event loop made on them, the registry's
// front-to-back search, and the error display and save-changes question counted.
#pragma once

#include <map>
#include <new>
#include <string>
#include <vector>

#include "core/environment_state.h"
#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "core/platform_services.h"
#include "core/window_registry_hooks.h"
#include "platform/dialog.h"
#include "platform/event_loop.h"
#include "platform/scroll_bar.h"
#include "platform/window.h"
#include "platform_fixture.h"
#include "support/sdl_key_event.h"

class EventLoopTest : public PlatformTest {
protected:
    struct view {
        int16_t kind = 1;
        int16_t layer = VW_LAYER_DOCUMENT;
        bool resizable = true;
        bool takes_keys = false;
        bool text_focus = false; // its keys reach a text field
        int16_t slot = -1;
    };

    void SetUp() override {
        PlatformTest::SetUp();
        ASSERT_FALSE(wm_initialize());
        dm_initialize();
        views().clear();
        calls().clear();
        displays() = 0;
        save_questions() = 0;
        save_answer() = 2;
        fail_in() = "";
        probe_redraw_interrupt() = false;
        wheel_scrolled() = nullptr;
        en_active_set(true);
        EV_VIEW_WINDOW_SERVICES s{};
        s.live_f = [](int32_t w) { return views().count(w) > 0; };
        s.kind_get_f = [](int32_t w) { return views().count(w) ? views()[w].kind : int16_t(-1); };
        s.layer_get_f = [](int32_t w) { return views().count(w) ? views()[w].layer : int16_t(-1); };
        s.document_id_get_f = [](int32_t) { return int32_t(-1); };
        s.select = [](int32_t w) { log("select", w); };
        s.activate = [](int32_t w) { log("activate", w); };
        s.resizable_f = [](int32_t w, int16_t* a, int16_t* b, int16_t* c, int16_t* d) {
            *a = *b = 50;
            *c = *d = 600;
            return views()[w].resizable;
        };
        s.close_f = [](int32_t w, bool) {
            log("close", w);
            return true;
        };
        s.close_all_f = [](int16_t kind, bool) {
            log("close all", kind);
            return true;
        };
        s.mouse_down_f = [](int32_t w, ev_button b, gm_2d_point_type p, uint16_t, uint32_t) {
            log("down" + std::to_string(b), w, p);
            return int32_t(EV_MOUSE_CAPTURED);
        };
        s.mouse_move = [](int32_t w, ev_button b, gm_2d_point_type p, uint16_t, uint32_t) {
            log("move" + std::to_string(b), w, p);
        };
        s.mouse_up = [](int32_t w, ev_button b, gm_2d_point_type p, uint16_t, uint32_t) {
            log("up" + std::to_string(b), w, p);
        };
        s.key_f = [](int32_t w, uint8_t c, uint8_t, uint16_t, uint32_t) {
            log("key " + std::to_string(c), w);
            return views()[w].takes_keys;
        };
        s.text_focus_f = [](int32_t w) { return views().count(w) > 0 && views()[w].text_focus; };
        s.draw = [](int32_t w, bool) {
            log("draw", w);
            fail("draw");
            if (probe_redraw_interrupt()) log(ev_user_event_available_f() ? "interrupted" : "not interrupted", w);
        };
        s.wheel = [](int32_t w, gm_2d_point_type, bool horizontal, int16_t lines, uint16_t) {
            log(horizontal ? "wheel across" : "wheel", w);
            if (wheel_scrolled() && !horizontal) sc_scroll_lines(wheel_scrolled(), lines);
        };
        s.idle = [] { fail("idle"); };
        s.layer_maintain = [] { fail("layer"); };
        ev_view_window_services.install(s);
        VWH_WINDOW_REGISTRY_HOOKS r{};
        r.find_layer_f = [](int32_t, int16_t, int32_t, uint8_t, int16_t layer) {
            for (int16_t slot = wm_window_next_get_f(-1); slot != -1; slot = wm_window_next_get_f(slot)) {
                const int32_t id = wm_view_window_id_get_f(slot);
                if (views().count(id) && (layer == -1 || views()[id].layer == layer)) return id;
            }
            return int32_t(-1);
        };
        r.find_layer_visable_f = r.find_layer_f;
        vwh_window_registry_hooks.install(r);
        PS_PLATFORM_SERVICES p{};
        p.error_display = [] {
            ++displays();
            int16_t manager = 0, level = 0;
            em_error_first_get(&shown_code(), &manager, &level);
        };
        p.save_changes_alert_do = [](const char*, const char*, bool) {
            ++save_questions();
            return save_answer();
        };
        ps_platform_services.install(p);
    }
    void TearDown() override {
        ev_view_window_services.reset();
        focus_view_window_id = -1;
        vwh_window_registry_hooks.reset();
        ps_platform_services.reset();
        en_active_set(true);
        dm_cleanup();
        wm_cleanup();
        PlatformTest::TearDown();
    }

    static std::map<int32_t, view>& views() {
        static std::map<int32_t, view> v;
        return v;
    }
    static std::vector<std::string>& calls() {
        static std::vector<std::string> c;
        return c;
    }
    static int& displays() {
        static int n = 0;
        return n;
    }
    // The code of the first error the last display showed.
    static int32_t& shown_code() {
        static int32_t code = 0;
        return code;
    }
    static int& save_questions() {
        static int n = 0;
        return n;
    }
    static int16_t& save_answer() {
        static int16_t a = 2;
        return a;
    }
    // The scroll info the windows' wheel turns scroll (null: none).
    static vic_scroll_info_type*& wheel_scrolled() {
        static vic_scroll_info_type* info = nullptr;
        return info;
    }
    // Whether drawing asks if a user event should stop it (logged as "interrupted").
    static bool& probe_redraw_interrupt() {
        static bool p = false;
        return p;
    }
    // The service that reports an error when called ("draw", "idle", "layer"; "" none), or, named
    // with " throwing" after it, whose allocation fails with the standard library's exception.
    static std::string& fail_in() {
        static std::string f;
        return f;
    }
    static void fail(const char* where) {
        if (fail_in() == where) em_error_report(EM_ERROR_GENERAL, EM_MANAGER_ERROR);
        if (fail_in() == std::string(where) + " throwing") throw std::bad_alloc();
    }
    static void log(const std::string& what, int32_t w) { calls().push_back(what + " " + std::to_string(w)); }
    static void log(const std::string& what, int32_t w, gm_2d_point_type p) {
        calls().push_back(what + " " + std::to_string(w) + " @" + std::to_string(p.h) + "," + std::to_string(p.v));
    }
    bool called(const std::string& call) const {
        for (const std::string& c : calls())
            if (c == call) return true;
        return false;
    }

    // A click at a global point; a key pressed and released with modifier keys held.
    static void click(int h, int v) {
        mouse(SDL_MOUSEBUTTONDOWN, h, v);
        mouse(SDL_MOUSEBUTTONUP, h, v);
    }
    static void key(SDL_Scancode scancode, SDL_Keycode sym, uint16_t mod = KMOD_NONE) {
        push(sdl_key_event(scancode, sym, mod));
        push(sdl_key_event(scancode, sym, mod, SDL_KEYUP));
    }

    // A visible 200 x 120 view window of style 8 (grow, close and zoom boxes), content at
    // (top, left).
    int32_t window_make(int32_t id, int16_t top, int16_t left) { return window_make(id, top, left, view{}); }
    int32_t window_make(int32_t id, int16_t top, int16_t left, view v) {
        const gm_2d_rect_type r{top, left, int16_t(top + 120), int16_t(left + 200)};
        v.slot = wm_window_create_f(&r, "w", 1, WM_STYLE_DOCUMENT_ZOOM_GROW, id, 0);
        EXPECT_GE(v.slot, 0);
        views()[id] = v;
        const int16_t front = wm_window_next_get_f(-1);
        if (front != v.slot) wm_window_select(v.slot, front);
        return id;
    }
    static int32_t host_of(int32_t id) { return wm_window_ptr_get_f(views()[id].slot)->host_window; }
    // The middle of a part of the window, global.
    static gm_2d_point_type part_point(int32_t id, hs_part part) {
        hs_rect r{};
        EXPECT_TRUE(hs_window_part_rect_get_f(host_of(id), part, &r));
        return {int16_t((r.top + r.bottom) / 2), int16_t((r.left + r.right) / 2)};
    }
    static void turns(int n) {
        for (int i = 0; i < n; ++i) ev_event_loop_turn();
    }
};

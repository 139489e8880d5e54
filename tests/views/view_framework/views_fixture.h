// A headless screen with the window slots up and the view framework installed as the program
// installs it, and small view classes that record what reaches them.
#pragma once

#include "support/screenshot_path.h"
#include <SDL.h>
#include <gtest/gtest.h>
#include <pixman.h>

#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "view_framework/view_framework_reset.h"
#include "view_framework/view_item.h"
#include "view_framework/view_windows.h"
#include "core/environment_state.h"
#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "core/window_registry_hooks.h"
#include "dance/dance_document.h"
#include "documents/document.h"
#include "host/events/events.h"
#include "host/gfx2d/gfx2d.h"
#include "host/screen/screen.h"
#include "platform/drag.h"
#include "platform/event_loop.h"
#include "platform/graphics_manager.h"
#include "platform/scroll_bar.h"
#include "platform/window.h"
#include "platform/window_arrange.h"
#include "support/sdl_mouse_event.h"

inline bool operator==(const gm_2d_rect_type& a, const gm_2d_rect_type& b) { return gm_2d_rect_equal_f(&a, &b); }
inline void PrintTo(const gm_2d_rect_type& r, std::ostream* os) {
    *os << "(" << r.top << "," << r.left << "," << r.bottom << "," << r.right << ")";
}

// What the recording views saw, in order.
inline std::vector<std::string>& view_log() {
    static std::vector<std::string> log;
    return log;
}

// An item that logs its drawing, clicks and keys; it takes typing when `typing` is set.
class probe_item : public vic_view_item_class {
public:
    static probe_item* make(ve_view_class* parent, int16_t id, gm_2d_rect_type r, std::string name = "") {
        auto* item = new probe_item;
        item->name = name.empty() ? "item " + std::to_string(id) : std::move(name);
        EXPECT_FALSE(item->init_view_item_e(parent, id, 1, r.top, r.left, r.bottom, r.right, 0, "title"));
        return item;
    }
    void draw() override {
        view_log().push_back("draw " + name);
        gm_2d_rect_type b{};
        bounds_get(&b);
        gm_color_rgb_foreground_set(&colour);
        gm_2d_rect_fill(&b);
        vic_view_item_class::draw();
    }
    int32_t mouse_down_f(const gm_2d_point_type* p, int32_t m, int32_t t) override {
        vic_view_item_class::mouse_down_f(p, m, t);
        view_log().push_back("down " + name);
        return down_answer;
    }
    int32_t mouse_move_f(const gm_2d_point_type* p, int32_t, int32_t) override {
        view_log().push_back("move " + name + " " + std::to_string(p->h) + "," + std::to_string(p->v));
        return move_answer;
    }
    int32_t mouse_up_f(const gm_2d_point_type*, int32_t, int32_t) override {
        view_log().push_back("up " + name);
        return VE_MOUSE_HANDLED;
    }
    bool click_f(const gm_2d_point_type*, int32_t, int32_t) override {
        view_log().push_back("click " + name);
        return click_answer;
    }
    bool key(int32_t, int32_t, int32_t, int32_t) override {
        view_log().push_back("key " + name);
        return key_answer;
    }
    bool keyboard_enabled_f() override { return typing; }
    bool keyboard_focus_clear_f(bool force) override { return force || !refuses_to_leave; }
    void select_default() override { view_log().push_back("select " + name); }
    void min_size_get(int16_t* width, int16_t* height) override {
        *width = min_width;
        *height = min_height;
    }

    std::string name;
    gm_color_type colour{0, 0, 65535, 0};
    int32_t down_answer = VE_MOUSE_CLICK;
    int32_t move_answer = VE_MOUSE_CAPTURED;
    bool click_answer = false;
    bool key_answer = false;
    bool typing = false;
    bool refuses_to_leave = false;
    int16_t min_width = 0, min_height = 0;
};

// A panel: an item whose fields take the Tab key; it takes the focus when one of them does,
// and gives it up only when its focused field does.
class probe_panel : public vic_view_item_class {
public:
    bool keyboard_focus_clear_f(bool force) override { return ve_view_class::keyboard_child_clear_f(force); }
    static probe_panel* make(ve_view_class* parent, int16_t id, gm_2d_rect_type r) {
        auto* panel = new probe_panel;
        EXPECT_FALSE(panel->init_view_item_e(parent, id, 2, r.top, r.left, r.bottom, r.right, 0, nullptr));
        return panel;
    }
    bool keyboard_enabled_f() override {
        for (int32_t i = 0; i < child_count_get_f(); ++i)
            if (child_get_f(i)->keyboard_enabled_f()) return true;
        return false;
    }
};

// A 32 x 32 icon record of one opaque colour (0xRRGGBB), as the platform loads icons.
inline gm_icon_hndl solid_icon(uint32_t rgb) {
    constexpr int32_t side = 32;
    Handle pixels = mm_handle_create_f(8 + side * side * 4);
    if (!pixels) return gm_icon_hndl();
    std::memcpy(*pixels, &side, 4);
    std::memcpy(*pixels + 4, &side, 4);
    const uint32_t pixel = 0xFF000000u | rgb;
    for (int32_t i = 0; i < side * side; ++i) std::memcpy(*pixels + 8 + 4 * i, &pixel, 4);
    gm_icon_hndl icon = mm_handle_create_clear_f(sizeof(GM_ICON_TYPE)).as<GM_ICON_TYPE>();
    if (icon)
        (*icon)->color_icon = pixels;
    else
        mm_handle_dispose(pixels);
    return icon;
}

class ViewsTest : public ::testing::Test {
protected:
    static constexpr int32_t kWidth = 800;
    static constexpr int32_t kHeight = 600;

    void SetUp() override {
        em_error_reset();
        view_log().clear();
        ASSERT_FALSE(hs_screen_open_e(backend(), kWidth, kHeight, "views"));
        he_events_initialize();
        ASSERT_FALSE(wm_initialize());
        vw_initialize();
        vw_view_framework_install();
        en_active_set(true);
    }
    void TearDown() override {
        view_framework_reset();
        wm_cleanup();
        he_events_close();
        hs_screen_close();
        en_active_set(true);
        em_error_reset();
    }
    virtual hs_backend_kind backend() const { return HS_BACKEND_HEADLESS; }

    // A document window of kind 2 (or `kind`) for `document`, shown.
    static int32_t window(int16_t kind = VW_WINDOW_KIND_STAGE, int32_t document = -1,
                          gm_2d_rect_type r = {60, 40, 360, 440}) {
        const int32_t id = vw_view_window_create_f(kind, document, &r, 0, "test");
        vw_view_window_show(id);
        vw_view_window_layer_maintain_do();
        return id;
    }
    static vwc_view_window_class* obj(int32_t id) { return vw_view_window_obj_get_f(id); }
    static int32_t host(int32_t id) { return wm_window_ptr_get_f(int16_t(obj(id)->window_id_get_f()))->host_window; }
    // The window's invalid area's bounds, content-local ((0,0,0,0) when none).
    static gm_2d_rect_type invalid_bounds(int32_t id) {
        pixman_region32_t region;
        pixman_region32_init(&region);
        hs_window_invalid_region_get(host(id), &region);
        const pixman_box32_t* box = pixman_region32_extents(&region);
        gm_2d_rect_type r{int16_t(box->y1), int16_t(box->x1), int16_t(box->y2), int16_t(box->x2)};
        pixman_region32_fini(&region);
        return r;
    }
    static void validate(int32_t id) { hs_window_validate(host(id), nullptr); }
    // Presents the screen and answers its pixels (0xAARRGGBB, kWidth per row), also saved as
    // the PNG `name` in the build folder; empty when they cannot be read back.
    static std::vector<uint32_t> screenshot_save(const char* name) {
        hs_screen_present();
        std::vector<uint32_t> shot(size_t(kWidth) * kHeight, 0);
        if (hs_screen_read_back_e(reinterpret_cast<uint8_t*>(shot.data()), kWidth * 4)) {
            ADD_FAILURE() << "no screen to read back";
            return {};
        }
        const std::string path = zv_screenshot_path(name);
        hg_surface surface{kWidth, kHeight, kWidth * 4, reinterpret_cast<uint8_t*>(shot.data())};
        EXPECT_TRUE(hg_png_write(path.c_str(), &surface)) << path;
        return shot;
    }
};

// The same with one shown document window made for each test.
class WindowTest : public ViewsTest {
protected:
    void SetUp() override {
        ViewsTest::SetUp();
        w_ = window();
        win_ = obj(w_);
    }
    int32_t w_ = -1;
    vwc_view_window_class* win_ = nullptr;
};

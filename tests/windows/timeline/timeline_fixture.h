// A dance document on the headless screen (or the SDL2 one) with the view framework and the
// windows layer installed as the program installs them, and its timeline window open; scripted
// mouse gestures reach the timeline through the event loop.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

#include "support/sdl_key_event.h"
#include "support/sdl_mouse_event.h"
#include "windows_layer_fixture.h"
#include "view_framework/view_item_functions.h"
#include "view_framework/view_windows.h"
#include "core/command_manager.h"
#include "core/error_manager.h"
#include "dance/dance.h"
#include "dance/dance_document.h"
#include "dance/dance_selection.h"
#include "dance/dancer.h"
#include "dance_windows/dance_windows.h"
#include "host/screen/screen.h"
#include "documents/document.h"
#include "platform/event_loop.h"
#include "skeleton/joint_map_list.h"
#include "skeleton/skeleton.h"
#include "timeline/time_view.h"
#include "timeline/timeline_window.h"

class TimelineTest : public FiguresLayerFixture {
protected:
    void SetUp() override {
        FiguresLayerFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_FALSE(dc_document_create_e(DC_KIND_DANCE, &document_));
        const gm_2d_rect_type r{60, 20, 560, 900};
        window_ = vw_view_window_create_f(VW_WINDOW_KIND_TIMELINE, document_, &r, 0, "Timeline");
        ASSERT_NE(window_, -1);
        vw_view_window_show(window_);
        vw_view_window_layer_maintain_do();
        view_ = dynamic_cast<tv_time_view_class*>(vi_view_item_hndl_get_f(window_, TL_ITEM_TIME_VIEW));
        ASSERT_NE(view_, nullptr);
    }

    DT_DATA_HNDL dancer_add() {
        DT_DATA_HNDL dancer = dn_dancer_add_from_skeleton_file_f(document_, nullptr);
        char message[256];
        em_error_message_get(message, sizeof message);
        EXPECT_TRUE(dancer) << message;
        dn_dancer_count_change_handle(document_);
        return dancer;
    }
    DT_DATA_HNDL selection() const { return tl_time_line_selection_get_f(window_); }
    // The first selected dancer's range as [start, end).
    std::pair<int32_t, int32_t> range(int32_t dancer = 0) const {
        int32_t start = -1, end = -1;
        dn_dance_selection_get_f(selection(), dancer, &start, &end);
        return {start, end};
    }
    // A point of the cell (row, column), global: `fraction` of the way across it (0.25 left
    // half, 0.75 right half) and in its upper part (over the bodies, not the notes strip).
    gm_2d_point_type cell_point(int32_t row, int32_t column, double fraction = 0.25) const {
        gm_2d_rect_type b{}, content{};
        view_->bounds_get(&b);
        vw_view_window_screen_rect_get(window_, &content);
        const int32_t h =
            content.left + b.left + view_->column_left_get_f(column) + int32_t(view_->cell_width_get_f() * fraction);
        const int32_t v = content.top + b.top + view_->row_top_get_f(row) + 8;
        return {int16_t(v), int16_t(h)};
    }
    static void mouse(uint32_t type, gm_2d_point_type p, uint32_t tick) {
        hs_headless_event_push(sdl_mouse_event(type, p.h, p.v), tick);
    }
    static void shift(bool down) {
        hs_headless_event_push(sdl_key_event(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, down ? KMOD_LSHIFT : KMOD_NONE,
                                             down ? SDL_KEYDOWN : SDL_KEYUP),
                               hs_ticks_f());
    }
    // A press at `from`, held `hold` ticks, moved through `path` a few ticks apart and released
    // at the last point; the event loop takes it.
    static void gesture(gm_2d_point_type from, std::initializer_list<gm_2d_point_type> path, uint32_t hold = 0) {
        uint32_t tick = hs_ticks_f();
        mouse(SDL_MOUSEBUTTONDOWN, from, tick);
        tick += hold;
        gm_2d_point_type last = from;
        for (gm_2d_point_type p : path) {
            tick += 3;
            mouse(SDL_MOUSEMOTION, p, tick);
            last = p;
        }
        mouse(SDL_MOUSEBUTTONUP, last, tick + 3);
        turns();
    }
    // The host window of the timeline, or of another window given.
    int32_t host_window(int32_t window = -1) const {
        const int32_t w = window == -1 ? window_ : window;
        return wm_window_ptr_get_f(int16_t(vw_view_window_obj_get_f(w)->window_id_get_f()))->host_window;
    }
    // The pixels of a rectangle of the window (the timeline's unless given) as its content holds them.
    std::vector<uint32_t> window_pixels(const gm_2d_rect_type& r, int32_t window = -1) const {
        const hs_surface* content = hs_window_content_surface_get_f(host_window(window));
        std::vector<uint32_t> out;
        for (int32_t v = r.top; v < r.bottom; ++v)
            for (int32_t h = r.left; h < r.right; ++h) {
                uint32_t p = 0;
                std::memcpy(&p, content->pixels + size_t(v) * size_t(content->stride) + size_t(h) * 4, 4);
                out.push_back(p);
            }
        return out;
    }
    static void turns(int n = 6) {
        for (int i = 0; i < n; ++i) ev_event_handle_e(0);
    }

    int32_t document_ = -1;
    int32_t window_ = -1;
    tv_time_view_class* view_ = nullptr;
};

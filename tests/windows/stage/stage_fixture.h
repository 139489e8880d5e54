// A dance document on the headless screen (or the SDL2 one) with the view framework and the
// windows layer installed as the program installs them, and its stage window open; dancers are
// added and moved by the model, and scripted mouse gestures reach the stage through the event
// loop. The utilities' clock follows the screen's virtual one.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "support/sdl_key_event.h"
#include "support/sdl_mouse_event.h"
#include "windows_layer_fixture.h"
#include "core/command_manager.h"
#include "core/error_manager.h"
#include "core/utilities.h"
#include "dance/dance.h"
#include "dance/dance_document.h"
#include "dance/dance_selection.h"
#include "dance/dancer.h"
#include "dance/dancer_frame.h"
#include "dance/key_frame.h"
#include "dance_windows/dance_windows.h"
#include "documents/document.h"
#include "figure_drawing/dancer_path.h"
#include "platform/event_loop.h"
#include "platform/graphics_manager.h"
#include "quaternion/matrix_stack.h"
#include "skeleton/joint_map_list.h"
#include "stage/stage_view_edit.h"
#include "stage/stage_window.h"
#include "view_framework/view_item_functions.h"
#include "view_framework/view_windows.h"

class StageTest : public FiguresLayerFixture {
protected:
    static constexpr gm_2d_rect_type kWindowRect{60, 20, 560, 820};

    void SetUp() override {
        FiguresLayerFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_FALSE(dc_document_create_e(DC_KIND_DANCE, &document_));
        window_ = vw_view_window_create_f(VW_WINDOW_KIND_STAGE, document_, &kWindowRect, 0, "Stage");
        ASSERT_NE(window_, -1);
        vw_view_window_show(window_);
        vw_view_window_layer_maintain_do();
        view_ = sg_stage_view_get_f(window_);
        ASSERT_NE(view_, nullptr);
    }
    void layer_kinds_install() override {
        FiguresLayerFixture::layer_kinds_install();
        gm_skeleton_services_install();
        clock_install(false);
    }
    void layer_kinds_reset() override {
        FiguresLayerFixture::layer_kinds_reset();
        ut_utility_hooks.reset();
    }

    // The utilities' clock on the screen's virtual one; `running`: every reading moves it on a
    // tick, so loops that wait for time (playback) see it pass. Modifier keys and waiting
    // events as the screen's events have them, as the program reads them.
    static void clock_install(bool running) {
        UT_UTILITY_HOOKS clock{};
        clock.ticks_get = running ? [] {
            hs_headless_ticks_advance(1);
            return hs_ticks_f();
        } : [] { return hs_ticks_f(); };
        clock.delay = [](uint32_t ticks) { hs_headless_ticks_advance(ticks); };
        clock.event_get = [](uint16_t mask, bool take, UT_EVENT_TYPE* out) {
            EventRecord event{};
            const bool waiting = take ? he_event_next_wait_f(mask, &event, 0, nullptr) : he_event_avail_f(mask, &event);
            *out = {event.what, event.message, event.when, event.where.v, event.where.h, event.modifiers};
            return waiting;
        };
        ut_utility_hooks.install(clock);
    }

    // A dancer of the human figure at (x, z) metres at frame 0.
    DT_DATA_HNDL dancer_add(float x = 0.0f, float z = 0.0f) {
        DT_DATA_HNDL dancer = dn_dancer_add_from_skeleton_file_f(document_, nullptr);
        char message[256];
        em_error_message_get(message, sizeof message);
        EXPECT_TRUE(dancer) << message;
        if (dancer) location_set(dancer, 0, x, z);
        return dancer;
    }
    void location_set(DT_DATA_HNDL dancer, int32_t frame, float x, float z) {
        const dt_stamp_type stamp = dc_document_command_stamp_next_get_f(document_);
        drf_dancer_frame_location_set(dancer, frame, x, z, stamp);
        dc_document_undo_set(document_, stamp); // a step of its own: a later Undo stops here
    }
    static float x_of(DT_DATA_HNDL dancer, int32_t frame = 0) {
        return drf_dancer_frame_value_get_f(dancer, float(frame), DRF_VALUE_X);
    }
    static float z_of(DT_DATA_HNDL dancer, int32_t frame = 0) {
        return drf_dancer_frame_value_get_f(dancer, float(frame), DRF_VALUE_Z);
    }
    DT_DATA_HNDL selection() const { return sg_stage_selection_get_f(window_); }
    // The dancer's range alone in the window's selection, the window told.
    void select(DT_DATA_HNDL dancer, int32_t start, int32_t end) {
        ASSERT_FALSE(dn_dance_selection_set_e(selection(), dr_dancer_id_get_f(dancer), start, end));
        vw_view_window_selection_changed(window_);
    }
    // Where the dancer stands on the screen (window-local): the middle of its drawn bounds.
    gm_2d_point_type dancer_point(DT_DATA_HNDL dancer) {
        DT_DATA_HNDL only = dn_dance_selection_create_f();
        dn_dance_selection_set_e(only, dr_dancer_id_get_f(dancer), 0, 1);
        gm_2d_rect_type bounds{};
        view_->current_view_push_set();
        SKD_SKELETON_DRAW_PARAMS_TYPE_STRUCT params{};
        view_->drawing_parameters_set(&params);
        const gm_2d_rect_type nothing{0, 0, 0, 0};
        gm_clip_push_set(&nothing);
        view_->dance_frame_partial_do(&params, nullptr, sg_stage_current_frame_get_f(window_), only);
        gm_clip_pop();
        ve_view_class::current_view_pop();
        bounds = params.bounds;
        dn_dance_selection_dispose(only);
        return {int16_t((bounds.top + bounds.bottom) / 2), int16_t((bounds.left + bounds.right) / 2)};
    }
    // The bounds of every dancer drawn at the frame (ghost 0 the frame itself, 1 the next
    // location key, 255 the previous one), measured under an empty clip.
    gm_2d_rect_type drawn_bounds(int32_t frame, uint8_t ghost = 0) {
        view_->current_view_push_set();
        SKD_SKELETON_DRAW_PARAMS_TYPE_STRUCT params{};
        view_->drawing_parameters_set(&params);
        params.mode = SKD_MODE_DRAW;
        params.ghost = ghost;
        const gm_2d_rect_type nothing{0, 0, 0, 0};
        gm_clip_push_set(&nothing);
        view_->dance_frame_do(&params, nullptr, frame);
        gm_clip_pop();
        ve_view_class::current_view_pop();
        return params.bounds;
    }
    // Where the dancer's location key at the frame is marked on its floor path (window-local).
    gm_2d_point_type path_point(DT_DATA_HNDL dancer, int32_t frame) {
        view_->current_view_push_set();
        SKD_SKELETON_DRAW_PARAMS_TYPE_STRUCT params{};
        view_->drawing_parameters_set(&params);
        um_push();
        um_identity();
        um_rotate(view_->rotate_get_f(0), 0);
        um_rotate(view_->rotate_get_f(1), 1);
        gm_2d_point_type points[64]{};
        int32_t frames[64]{};
        int32_t count = 0;
        dr_dancer_path_points_get_f(dancer, points, frames, 64, &count);
        um_pop();
        ve_view_class::current_view_pop();
        for (int32_t i = 0; i < count; ++i)
            if (frames[i] == frame) return points[i];
        ADD_FAILURE() << "no path mark at frame " << frame;
        return {};
    }
    gm_2d_point_type global(gm_2d_point_type p) const {
        gm_2d_rect_type content{};
        vw_view_window_screen_rect_get(window_, &content);
        return {int16_t(content.top + p.v), int16_t(content.left + p.h)};
    }
    static void mouse(uint32_t type, gm_2d_point_type p, uint32_t tick) {
        hs_headless_event_push(sdl_mouse_event(type, p.h, p.v), tick);
    }
    static void shift(bool down) {
        hs_headless_event_push(sdl_key_event(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, down ? KMOD_LSHIFT : KMOD_NONE,
                                             down ? SDL_KEYDOWN : SDL_KEYUP),
                               hs_ticks_f());
    }
    // A press at `from` (window-local), held `hold` ticks, moved through `path` a few ticks apart
    // and released at the last point; the event loop takes it.
    void gesture(gm_2d_point_type from, std::initializer_list<gm_2d_point_type> path, uint32_t hold = 0) {
        uint32_t tick = hs_ticks_f();
        mouse(SDL_MOUSEBUTTONDOWN, global(from), tick);
        tick += hold;
        gm_2d_point_type last = from;
        for (gm_2d_point_type p : path) {
            tick += 3;
            mouse(SDL_MOUSEMOTION, global(p), tick);
            last = p;
        }
        mouse(SDL_MOUSEBUTTONUP, global(last), tick + 3);
        turns();
        hs_headless_ticks_advance(60); // past the double-click time
    }
    // Two quick clicks at the point (window-local).
    void double_click(gm_2d_point_type p) {
        const uint32_t tick = hs_ticks_f();
        for (uint32_t at : {tick, tick + 10}) {
            mouse(SDL_MOUSEBUTTONDOWN, global(p), at);
            mouse(SDL_MOUSEBUTTONUP, global(p), at + 3);
        }
        turns(10);
        hs_headless_ticks_advance(60);
    }
    // The pixels of the stage's frame label as shown.
    std::vector<uint32_t> frame_label_pixels() const {
        gm_2d_rect_type b{};
        vi_view_item_hndl_get_f(window_, SG_ITEM_FRAME_NUMBER)->bounds_get(&b);
        const int32_t host =
            wm_window_ptr_get_f(int16_t(vw_view_window_obj_get_f(window_)->window_id_get_f()))->host_window;
        const hs_surface* s = hs_window_content_surface_get_f(host);
        std::vector<uint32_t> pixels;
        for (int v = b.top; v < b.bottom; ++v)
            for (int h = b.left; h < b.right; ++h)
                pixels.push_back(
                    reinterpret_cast<const uint32_t*>(s->pixels)[size_t(v) * size_t(s->stride / 4) + size_t(h)]);
        return pixels;
    }
    static void turns(int n = 6) {
        for (int i = 0; i < n; ++i) ev_event_handle_e(0);
    }

    int32_t document_ = -1;
    int32_t window_ = -1;
    sve_stage_view_edit_class* view_ = nullptr;
};

// A dance document on the headless screen (or the SDL2 one) with the view framework and the
// windows layer installed as the program installs them, and its stage window open; dancers are
// added and moved by the model, and scripted mouse gestures reach the stage through the event
// loop. The utilities' clock follows the screen's virtual one.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <initializer_list>

#include "core/command_manager.h"
#include "core/environment_state.h"
#include "core/error_manager.h"
#include "core/utilities.h"
#include "dance/dance.h"
#include "dance/dance_document.h"
#include "dance/dance_selection.h"
#include "dance/dance_services.h"
#include "dance/dancer.h"
#include "dance/dancer_frame.h"
#include "dance/key_frame.h"
#include "dance_windows/dance_windows.h"
#include "dance_windows/windows_install.h"
#include "documents/document.h"
#include "edit_motion/edit_bracket.h"
#include "figure_drawing/dancer_path.h"
#include "file/file_formats.h"
#include "file/folders.h"
#include "gen/fraction.h"
#include "host/events/events.h"
#include "host/files/files.h"
#include "host/resources/resources.h"
#include "host/screen/screen.h"
#include "platform/dialog.h"
#include "platform/event_loop.h"
#include "platform/graphics_manager.h"
#include "platform/window.h"
#include "quaternion/matrix_stack.h"
#include "skeleton/joint_map_list.h"
#include "skeleton/skeleton_file.h"
#include "skeleton/skeleton_services.h"
#include "stage/stage_view_edit.h"
#include "stage/stage_window.h"
#include "view_framework/view_framework_reset.h"
#include "view_framework/view_item_functions.h"
#include "view_framework/view_windows.h"

class StageTest : public ::testing::Test {
protected:
    static constexpr int32_t kWidth = 1024;
    static constexpr int32_t kHeight = 768;
    static constexpr gm_2d_rect_type kWindowRect{60, 20, 560, 820};

    void SetUp() override {
        em_error_reset();
        um_initialize();
        fr_fraction_math_init_e();
        ASSERT_FALSE(hs_screen_open_e(backend(), kWidth, kHeight, "stage"));
        he_events_initialize();
        ASSERT_FALSE(wm_initialize());
        dm_initialize();
        vw_initialize();
        dc_initialize();
        fm_file_kind_formats_register();
        dnd_dance_document_initialize();
        sdc_skeleton_document_initialize();
        gm_skeleton_services_install();
        clock_install(false);
        application_ = en_application_file_identifier;
        int16_t volume = 0;
        int32_t folder = 0;
        ASSERT_EQ(hf_path_to_folder(hr_resources_folder(), volume, folder), 0);
        const DIR_DIRECTORY_IDENTIFIER_TYPE resources{volume, folder};
        dir_directory_child_file_identifier_get_f(&resources, "zelvatrope", &en_application_file_identifier);
        vw_view_framework_install();
        wi_windows_install();
        en_active_set(true);
        ASSERT_FALSE(dc_document_create_e(DC_KIND_DANCE, &document_));
        window_ = vw_view_window_create_f(VW_WINDOW_KIND_STAGE, document_, &kWindowRect, 0, "Stage");
        ASSERT_NE(window_, -1);
        vw_view_window_show(window_);
        vw_view_window_layer_maintain_do();
        view_ = sg_stage_view_get_f(window_);
        ASSERT_NE(view_, nullptr);
    }
    void TearDown() override {
        for (int32_t id = 0; id < DC_DOCUMENT_COUNT; ++id)
            if (dc_document_hndl_get_f(id)) dc_document_dispose_f(id, false);
        view_framework_reset();
        en_application_file_identifier = application_;
        sk_skeleton_services.reset();
        dsv_dance_services.reset();
        de_edit_hooks.reset();
        ut_utility_hooks.reset();
        for (int16_t order = 0; order < CT_COMMAND_TABLE_COUNT; ++order)
            if (order != CT_COMMAND_TABLE) ct_command_table_directory_install(order, nullptr);
        dm_cleanup();
        wm_cleanup();
        he_events_close();
        hs_screen_close();
        um_cleanup();
        em_error_reset();
    }
    virtual hs_backend_kind backend() const { return HS_BACKEND_HEADLESS; }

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
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = p.h;
            e.motion.y = p.v;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = p.h;
            e.button.y = p.v;
        }
        hs_headless_event_push(e, tick);
    }
    static void shift(bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.scancode = SDL_SCANCODE_LSHIFT;
        e.key.keysym.sym = SDLK_LSHIFT;
        e.key.keysym.mod = down ? KMOD_LSHIFT : KMOD_NONE;
        hs_headless_event_push(e, hs_ticks_f());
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
    static void turns(int n = 6) {
        for (int i = 0; i < n; ++i) ev_event_handle_e(0);
    }

    FM_FILE_IDENTIFIER_TYPE application_{};
    int32_t document_ = -1;
    int32_t window_ = -1;
    sve_stage_view_edit_class* view_ = nullptr;
};

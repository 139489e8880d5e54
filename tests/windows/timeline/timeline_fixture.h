// A dance document on the headless screen (or the SDL2 one) with the view framework and the
// windows layer installed as the program installs them, and its timeline window open; scripted
// mouse gestures reach the timeline through the event loop.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <initializer_list>

#include "view_framework/view_framework_reset.h"
#include "view_framework/view_item_functions.h"
#include "view_framework/view_windows.h"
#include "core/command_manager.h"
#include "core/environment_state.h"
#include "core/error_manager.h"
#include "dance/dance.h"
#include "dance/dance_document.h"
#include "dance/dance_selection.h"
#include "dance/dance_services.h"
#include "dance/dancer.h"
#include "dance_windows/dance_windows.h"
#include "dance_windows/windows_install.h"
#include "documents/document.h"
#include "edit_motion/edit_bracket.h"
#include "host/events/events.h"
#include "host/screen/screen.h"
#include "platform/dialog.h"
#include "platform/event_loop.h"
#include "platform/window.h"
#include "file/file_formats.h"
#include "gen/fraction.h"
#include "file/folders.h"
#include "host/files/files.h"
#include "host/resources/resources.h"
#include "quaternion/matrix_stack.h"
#include "skeleton/joint_map_list.h"
#include "skeleton/skeleton.h"
#include "skeleton/skeleton_file.h"
#include "skeleton/skeleton_services.h"
#include "timeline/time_view.h"
#include "timeline/timeline_window.h"

class TimelineTest : public ::testing::Test {
protected:
    static constexpr int32_t kWidth = 1024;
    static constexpr int32_t kHeight = 768;

    void SetUp() override {
        em_error_reset();
        um_initialize();
        fr_fraction_math_init_e();
        ASSERT_FALSE(hs_screen_open_e(backend(), kWidth, kHeight, "timeline"));
        he_events_initialize();
        ASSERT_FALSE(wm_initialize());
        dm_initialize();
        vw_initialize();
        dc_initialize();
        fm_file_kind_formats_register();
        dnd_dance_document_initialize();
        sdc_skeleton_document_initialize();
        // The built-in figures stand beside the program, in the resources folder.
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
        const gm_2d_rect_type r{60, 20, 560, 900};
        window_ = vw_view_window_create_f(VW_WINDOW_KIND_TIMELINE, document_, &r, 0, "Timeline");
        ASSERT_NE(window_, -1);
        vw_view_window_show(window_);
        vw_view_window_layer_maintain_do();
        view_ = dynamic_cast<tv_time_view_class*>(vi_view_item_hndl_get_f(window_, TL_ITEM_TIME_VIEW));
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
        const int32_t h = content.left + b.left + view_->column_left_get_f(column) +
                          int32_t(view_->cell_width_get_f() * fraction);
        const int32_t v = content.top + b.top + view_->row_top_get_f(row) + 8;
        return {int16_t(v), int16_t(h)};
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
    static void turns(int n = 6) {
        for (int i = 0; i < n; ++i) ev_event_handle_e(0);
    }

    FM_FILE_IDENTIFIER_TYPE application_{};
    int32_t document_ = -1;
    int32_t window_ = -1;
    tv_time_view_class* view_ = nullptr;
};

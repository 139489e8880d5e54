// The stage playback scene shared by the playback benchmarks: the program brought up headless
// as it starts, walking dancers (twenty unless asked) on the default stage and the dance's stage
// window with a 640 x 480 view.
#pragma once

#include <cmath>

#include "core/command_manager.h"
#include "core/environment_state.h"
#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "core/utilities.h"
#include "dance/dance.h"
#include "dance/dance_animate.h"
#include "dance/dance_document.h"
#include "dance/dancer.h"
#include "dance/dancer_frame.h"
#include "dance/key_frame.h"
#include "dance_windows/dance_windows.h"
#include "windows/windows_install.h"
#include "documents/document.h"
#include "file/file_formats.h"
#include "file/folders.h"
#include "gen/fraction.h"
#include "host/events/events.h"
#include "host/files/files.h"
#include "host/resources/resources.h"
#include "host/screen/screen.h"
#include "platform/dialog.h"
#include "platform/graphics_manager.h"
#include "platform/window.h"
#include "quaternion/matrix_stack.h"
#include "skeleton/joint_data.h"
#include "skeleton/joint_map_list.h"
#include "skeleton/skeleton_file.h"
#include "skeleton/skeleton_services.h"
#include "stage/stage_view_edit.h"
#include "stage/stage_window.h"
#include "view_framework/view_windows.h"
#include "bench_figure.h"
#include "headless_program.h"


constexpr int32_t kStageDancers = 20;
constexpr int32_t kStageFrames = 300;   // ten seconds
constexpr int32_t kStageRate = 1800;    // frames a minute: 30 a second
constexpr double kStageFloorFps = 30.0; // the dance's own rate
constexpr int16_t kViewWidth = 640, kViewHeight = 480;
// The stage window around its view: the info column on the left, the bars on the right and
// below.
constexpr int16_t kInfoWidth = 66, kBar = 16;

// The program brought up headless as it starts, the dance made and its stage window open.
struct stage_scene {
    int32_t document = -1;
    int32_t window = -1;
    sve_stage_view_edit_class* view = nullptr;
    int32_t frames = kStageFrames;
    int32_t dancers = kStageDancers;

    explicit stage_scene(int32_t length = kStageFrames, int32_t dancer_count = kStageDancers)
        : frames(length), dancers(dancer_count) {
        bench_headless_windows_start(1024, 768, "stage bench");
        dc_document_create_e(DC_KIND_DANCE, &document);
        dn_dance_frame_rate_set(document, kStageRate);
        dancers_add();
        const gm_2d_rect_type r{40, 20, int16_t(40 + kViewHeight + kBar), int16_t(20 + kInfoWidth + kViewWidth + kBar)};
        window = vw_view_window_create_f(VW_WINDOW_KIND_STAGE, document, &r, 0, "Stage");
        vw_view_window_show(window);
        vw_view_window_layer_maintain_do();
        view = sg_stage_view_get_f(window);
    }

    // Walking dancers in three rows, swinging arms and legs, a body key every 10 frames.
    void dancers_add() const {
        for (int32_t d = 0; d < dancers; ++d) {
            DT_DATA_HNDL dancer = dn_dancer_add_from_skeleton_file_f(document, nullptr);
            if (!dancer) return;
            bench_walking_keys_write(dancer, frames, d, -4.0f + 0.4f * static_cast<float>(d % 7), 0.004f,
                                     -1.5f + 1.5f * static_cast<float>(d % 3));
        }
        dn_dance_number_of_frames_update_f(document);
    }

    ~stage_scene() {
        vw_view_window_dispose(window);
        dc_document_dispose_f(document, false);
        wm_cleanup();
        he_events_close();
        hs_screen_close();
    }
};

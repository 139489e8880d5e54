// A stance palette of 500 stances of the program's human figure in its window, in the outline
// style (16), on a headless screen large enough to show the whole grid: one full redraw of the
// window (touched, then its update events drawn) a pass, in milliseconds. Sticks (8), the
// lightest drawing, run beside it as the peer: the ratio outline / sticks is what to watch.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "core/environment_state.h"
#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "core/utilities.h"
#include "dance/dance_document.h"
#include "dance/stance_palette.h"
#include "windows/windows_install.h"
#include "documents/document.h"
#include "dt_data/dt_ordered_array.h"
#include "file/file_formats.h"
#include "file/folders.h"
#include "gen/fraction.h"
#include "host/events/events.h"
#include "host/files/files.h"
#include "host/resources/resources.h"
#include "host/screen/screen.h"
#include "palettes/stance_palette_window.h"
#include "platform/dialog.h"
#include "platform/event_loop.h"
#include "platform/graphics_manager.h"
#include "platform/window.h"
#include "quaternion/quaternion.h"
#include "skeleton/joint_map_list.h"
#include "skeleton/skeleton_file.h"
#include "skeleton/skeleton_services.h"
#include "view_framework/view_windows.h"
#include "headless_program.h"

namespace {

constexpr int32_t kPaletteStances = 500;
constexpr int16_t kScreenWidth = 2400, kScreenHeight = 1800;

struct palette_scene {
    int32_t palette = -1;
    int32_t window = -1;

    palette_scene() {
        bench_headless_windows_start(kScreenWidth, kScreenHeight, "palette bench");
        palette = sn_stance_create_from_dancer_f(nullptr);
        if (palette == -1) return;
        stances_add();
        sn_stance_palette_document_function_windows_open_f(palette);
        vw_view_window_layer_maintain_do();
        window = vw_view_window_find_f(palette, VW_WINDOW_KIND_STANCE_PALETTE, -2, 1);
    }

    // Each stance raises the arms a little further and bends one forearm.
    void stances_add() const {
        DT_DATA_HNDL keys =
            dt_data_field_hndl_get_f(sn_stance_key_frames_hndl_get_f(palette), DT_DATA_KIND_KEY_BODY_ANGLES);
        const int32_t joints = (dt_data_element_size_get_f(keys) - 16) / 8;
        std::vector<uq_quaternion> pose(static_cast<size_t>(joints));
        for (int32_t id = 0; id < kPaletteStances; ++id) {
            for (uq_quaternion& q : pose) q = {16384, {0, 0, 0}};
            const float radians = 0.012f * static_cast<float>(id % 250);
            if (joints > 15) {
                uq_rotatez(&pose[10], -radians);
                uq_rotatez(&pose[15], radians);
                uq_rotatex(&pose[11], radians / 2);
            }
            dt_data_undoable_element_replace_data_e(keys, 0, pose.data(), id);
        }
    }

    void redraw() const {
        vw_view_window_touch(window, nullptr);
        EventRecord event{};
        while (he_event_next_wait_f(HE_UPDATE_MASK, &event, 0, nullptr)) ev_event_dispatch_f(&event, 0);
    }

    ~palette_scene() {
        dc_document_dispose_f(palette, true);
        wm_cleanup();
        he_events_close();
        hs_screen_close();
    }
};

void BM_StancePaletteRedraw(benchmark::State& state) {
    palette_scene scene;
    SN_INFO_HNDL info = sn_stance_palette_info_hndl_get_f(scene.palette);
    if (scene.window == -1 || !info ||
        sn_stance_count_get_f(dc_document_data_hndl_get_f(scene.palette)) != kPaletteStances) {
        state.SkipWithError("the palette could not be made");
        return;
    }
    sn_stance_drawing_style_set_e(info, int16_t(state.range(0)));
    vw_view_window_resize(scene.window);
    for (auto _ : state) scene.redraw();
    state.counters["stances"] = kPaletteStances;
}

} // namespace

BENCHMARK(BM_StancePaletteRedraw)->Arg(16)->Arg(8)->Unit(benchmark::kMillisecond)->MinTime(2.0);

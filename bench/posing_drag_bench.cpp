// One drag step of the posing view on the program's 44-joint human figure in a 640 x 480 view
// on the headless screen: a chain drag of the right arm following a mouse that circles the
// shoulder (one CCD sweep) and the joint tracker's redraw of the moving joints. Microseconds a
// step, and the share of a 60 Hz frame it takes: it must stay well below 1.
#include <benchmark/benchmark.h>

#include "bench_events.h"
#include "bench_figure.h"
#include "posing_drag.h"
#include "figure_drawing/skeleton_edit_view.h"
#include "file/file_manager.h"
#include "host/events/events.h"
#include "host/screen/screen.h"
#include "platform/window.h"
#include "skeleton/joint_data.h"
#include "view_framework/view_window.h"
#include "view_framework/view_windows.h"

namespace {

constexpr int16_t kPosingWidth = 640, kPosingHeight = 480;

class posing_bench_window : public vwc_view_window_class {
public:
    bool create_e() override {
        view = new sev_skeleton_edit_view_class;
        return !view || view->init_skeleton_edit_view_e(this, 1, 20, 0, 0, kPosingHeight, kPosingWidth, nullptr);
    }
    sev_skeleton_edit_view_class* view{};
};

sev_skeleton_edit_view_class* posing_bench_view_get() {
    static sev_skeleton_edit_view_class* view = []() -> sev_skeleton_edit_view_class* {
        bench_managers_start();
        fm_file_kind_formats_register();
        sdc_skeleton_document_initialize();
        if (hs_screen_open_e(HS_BACKEND_HEADLESS, 1024, 768, "posing bench")) return nullptr;
        bench_events_initialize();
        wm_initialize();
        vw_initialize();
        vw_view_framework_install();
        FM_FILE_IDENTIFIER_TYPE file;
        fm_file_identifier_path_set_f(&file, ZV_RESOURCE_DIR "/Built-in Figures/Human.zvs");
        SK_SKELETON_HNDL human = sdc_skeleton_get_by_file_identifier_f(&file);
        if (!human) return nullptr;
        vwt_class_function_new_install(VW_WINDOW_KIND_STAGE,
                                       []() -> vwc_view_window_class* { return new posing_bench_window; });
        const gm_2d_rect_type frame{40, 20, int16_t(40 + kPosingHeight), int16_t(20 + kPosingWidth)};
        const int32_t w = vw_view_window_create_f(VW_WINDOW_KIND_STAGE, -1, &frame, 0, "Posing");
        if (w < 0) return nullptr;
        vw_view_window_show(w);
        vw_view_window_layer_maintain_do();
        auto* win = static_cast<posing_bench_window*>(vw_view_window_obj_get_f(w));
        if (win->view->skeleton_set_e(human)) return nullptr;
        return win->view;
    }();
    return view;
}

void BM_PosingDragStep(benchmark::State& state) {
    sev_skeleton_edit_view_class* view = posing_bench_view_get();
    if (!view) {
        state.SkipWithError("the posing view could not be made");
        return;
    }
    SK_SKELETON_HNDL human = view->skeleton_get_f();
    JTS_SELECTION_HNDL arm = jts_joint_selection_create_f(human);
    for (const char* name : {"Right Upper Arm", "Right Forearm", "Right Hand"})
        jts_joint_selection_set(arm, skj_joint_id_get_by_name_f(human, name), true);
    view->joints_selection_change_e(arm);
    jts_joint_selection_dispose(arm);
    posing_hand_circle_drag_run(state, view);
}

} // namespace

BENCHMARK(BM_PosingDragStep)->Unit(benchmark::kMicrosecond);

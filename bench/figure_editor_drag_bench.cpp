// One joint-drag step in the figure editor at its default size, on a dancer of the stage
// playback scene (twenty walking dancers, their stage window open): the posing view's chain
// drag of the right arm following a mouse that circles the shoulder, the joint tracker's redraw,
// and the window's part of the step (the gesture's body key undone and written again, the
// controls refreshed). Microseconds a step, and the share of a 60 Hz frame it takes (it must
// stay well below 1); bench_posing_drag_bench gives the posing view's step alone.
#include <benchmark/benchmark.h>

#include "figure_editor/enter_body.h"
#include "figure_editor/figure_edit_view.h"
#include "figure_editor/figure_editor_window.h"
#include "posing_drag.h"
#include "stage_scene.h"

namespace {


struct editor_scene {
    stage_scene stage;
    few_figure_editor_window* editor = nullptr;
    fev_figure_edit_view_class* view = nullptr;

    editor_scene() {
        DT_DATA_HNDL selection = dn_dance_selection_create_f();
        dn_dance_selection_set_e(selection, 0, 20, 21);
        dn_dance_enter_body_e(stage.document, -1, selection, false, false);
        dn_dance_selection_dispose(selection);
        const int32_t w = vw_view_window_find_f(stage.document, VW_WINDOW_KIND_FIGURE_EDITOR, -2, 1);
        vw_view_window_show(w);
        vw_view_window_select(w);
        vw_view_window_layer_maintain_do();
        editor = few_figure_editor_get_f(w);
        view = editor ? editor->figure_edit_view_get_f() : nullptr;
    }
};

editor_scene& scene() {
    static editor_scene s;
    return s;
}

void BM_FigureEditorDragStep(benchmark::State& state) {
    fev_figure_edit_view_class* view = scene().view;
    if (!view) {
        state.SkipWithError("the figure editor could not be opened");
        return;
    }
    SK_SKELETON_HNDL human = view->skeleton_get_f();
    JTS_SELECTION_HNDL arm = jts_joint_selection_create_f(human);
    jts_joint_selection_set(arm, skj_joint_id_get_by_name_f(human, "Right Hand"), true);
    view->joints_selection_change_e(arm);
    jts_joint_selection_dispose(arm);
    posing_hand_circle_drag_run(state, view);
}

} // namespace

BENCHMARK(BM_FigureEditorDragStep)->Unit(benchmark::kMicrosecond);

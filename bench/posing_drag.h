// The drag both posing benches time: the right hand grabbed and dragged by a chain drag around
// a circle about the shoulder, each step one CCD sweep and the joint tracker's redraw. Counts the
// share of a 60 Hz frame a step takes.
#pragma once

#include <benchmark/benchmark.h>

#include <cmath>

#include "figure_drawing/skeleton_edit_view.h"
#include "skeleton/joint_data.h"

inline void posing_hand_circle_drag_run(benchmark::State& state, sev_skeleton_edit_view_class* view) {
    constexpr double kFrameMicroseconds = 1.0e6 / 60.0;
    SK_SKELETON_HNDL human = view->skeleton_get_f();
    const int16_t hand = skj_joint_id_get_by_name_f(human, "Right Hand");
    gm_2d_point_type grab{}, shoulder{};
    view->joint_extent_point_2d_get(hand, &grab);
    view->joint_pivot_point_2d_get(skj_joint_id_get_by_name_f(human, "Right Upper Arm"), &shoulder);
    const double reach = std::hypot(grab.h - shoulder.h, grab.v - shoulder.v);
    if (!view->start_joint_tracker() || !view->ik_chain_start_f(&grab, hand)) {
        state.SkipWithError("the drag could not start");
        return;
    }
    view->joint_track();
    double t = 0.0;
    for (auto _ : state) {
        t += 0.05;
        const gm_2d_point_type to{int16_t(shoulder.v + reach * std::cos(t)), int16_t(shoulder.h - reach * std::sin(t))};
        view->ik_chain_step(&to);
        view->joint_track();
    }
    view->ik_chain_end_f();
    view->end_joint_tracker();
    state.counters["frame_share"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kFrameMicroseconds / 1.0e6,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

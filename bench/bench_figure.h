// What the benchmarks share: the managers brought up once, and a chain of joints installed as
// the human figure so that new dancers get it.
#pragma once

#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "documents/document.h"
#include "gen/fraction.h"
#include "quaternion/matrix_stack.h"
#include "skeleton/joint.h"
#include "skeleton/skeleton.h"
#include "skeleton/skeleton_services.h"

inline void bench_managers_start() {
    static const bool started = [] {
        em_error_mgr_initialize_e();
        mm_memory_mgr_initialize();
        fr_fraction_math_init_e();
        um_initialize();
        dc_initialize();
        return true;
    }();
    (void)started;
}

// The figure in use.
inline SK_SKELETON_HNDL& bench_figure() {
    static SK_SKELETON_HNDL figure = nullptr;
    return figure;
}

// A chain of `joints` joints, the root `root_y` above its origin and every other joint `step_y`
// above its parent, installed as the human figure; dispose it with bench_figure_dispose.
inline void bench_figure_build(int16_t joints, float root_y, float step_y) {
    SK_SKELETON_HNDL figure = sk_skeleton_hndl_create_f();
    for (int16_t j = 0; j < joints; ++j) {
        const int16_t joint = skj_joint_create_f(figure);
        skj_joint_parent_set_e(figure, joint, static_cast<int16_t>(j - 1));
        const coord3 offset{0, j == 0 ? root_y : step_y, 0};
        skj_joint_offset_set_e(figure, joint, &offset);
    }
    bench_figure() = figure;
    SK_SKELETON_SERVICES_TYPE services{};
    services.human_skeleton_get = [] { return bench_figure(); };
    sk_skeleton_services.install(services);
}

inline void bench_figure_dispose() {
    sk_skeleton_hndl_dispose(bench_figure());
    bench_figure() = nullptr;
    sk_skeleton_services.reset();
    em_error_reset();
}

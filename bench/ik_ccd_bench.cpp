// CCD sweeps on the built-in 44-joint human figure with a handle on each hand, as a drag with both
// hands would run them: each sweep follows goals that move a little further along a circle.
// Reported as sweeps per second, with the joint limits on and off.
#include <benchmark/benchmark.h>

#include <cmath>

#include "bench_figure.h"
#include "file/file_formats.h"
#include "file/file_manager.h"
#include "ik_skel/ik_handle.h"
#include "skeleton/joint_data.h"
#include "skeleton/skeleton_file.h"

namespace {

SK_SKELETON_HNDL bench_human_get() {
    static SK_SKELETON_HNDL human = [] {
        bench_managers_start();
        fm_file_kind_formats_register();
        sdc_skeleton_document_initialize();
        FM_FILE_IDENTIFIER_TYPE file;
        fm_file_identifier_path_set_f(&file, ZV_RESOURCE_DIR "/Built-in Figures/Human.zvs");
        return sdc_skeleton_get_by_file_identifier_f(&file);
    }();
    return human;
}

// A handle at the end of the joint's bone, as the skeleton view makes it.
int16_t bench_hand_handle(IK_SKEL* skel, const char* name) {
    const int16_t joint = skj_joint_id_get_by_name_f(skel->skeleton, name);
    coord3 tip;
    skel_get_twist_axis(skel, joint, &tip);
    const float length = skel_get_length(skel, joint);
    tip = {tip.x * length, tip.y * length, tip.z * length};
    return skel_make_handle(skel, IK_HANDLE_CCD, joint, &tip);
}

void BM_CcdSweepBothHands(benchmark::State& state) {
    SK_SKELETON_HNDL human = bench_human_get();
    if (!human) {
        state.SkipWithError("the built-in human figure could not be read");
        return;
    }
    SJV_VALUES_HNDL pose = sjv_joints_values_create_f(human);
    static IK_SKEL skel{};
    skel_fill(&skel, human, pose, static_cast<boolean>(state.range(0)));
    skel_set_anchor(&skel, IK_PHANTOM);
    const int16_t hands[2] = {bench_hand_handle(&skel, "Right Hand"), bench_hand_handle(&skel, "Left Hand")};
    coord3 start[2];
    for (int i = 0; i < 2; ++i) start[i] = skel_find_handle(&skel, hands[i])->pod.position;
    float t = 0.0f;
    for (auto _ : state) {
        t += 0.05f;
        for (int i = 0; i < 2; ++i) {
            const coord3 goal{start[i].x + 0.1f * std::cos(t), start[i].y + 0.15f + 0.1f * std::sin(t),
                              start[i].z + 0.05f};
            skel_set_handle_goal(&skel, hands[i], &goal, nullptr, nullptr, nullptr);
        }
        skel_ccd_solve(&skel);
    }
    state.counters["sweeps_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    skel_empty(&skel);
    sjv_joints_values_dispose(pose);
}

} // namespace

BENCHMARK(BM_CcdSweepBothHands)->ArgName("limits")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// A walk of 100 steps (with start and end steps, every frame a key) computed and written as
// key frames onto a dancer of the built-in human figure, then pasted into the dancer:
// reported in milliseconds per walk.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench_figure.h"
#include "core/environment_state.h"
#include "core/strings_by_number.h"
#include "dance/dance.h"
#include "dance/dance_document.h"
#include "dance/dancer.h"
#include "file/file_formats.h"
#include "file/folders.h"
#include "host/files/files.h"
#include "skeleton/human_skeleton.h"
#include "skeleton/joint_map_list.h"
#include "skeleton/skeleton_file.h"
#include "walk_generator/gaitor_dancer.h"

namespace {

// A private application folder holding the built-in figures, so that the human figure loads.
std::string built_in_figures_install() {
    char pattern[] = "/tmp/zv-walk-bench-XXXXXX";
    const std::string folder = mkdtemp(pattern);
    setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
    int16_t volume = 0;
    int32_t directory = 0;
    hf_path_to_folder(folder, volume, directory);
    const DIR_DIRECTORY_IDENTIFIER_TYPE app_folder{volume, directory};
    dir_directory_child_file_identifier_get_f(&app_folder, "zelvatrope", &en_application_file_identifier);
    char name[256] = {};
    st_string_get_f(name, HMS_STRING_FOLDER);
    std::filesystem::copy(std::string(ZV_RESOURCE_DIR) + "/" + name, folder + "/" + name);
    return folder;
}

void BM_HundredStepWalk(benchmark::State& state) {
    bench_managers_start();
    fm_file_kind_formats_register();
    sdc_skeleton_document_initialize();
    sjm_skeleton_services_install();
    dnd_dance_document_initialize();
    const std::string folder = built_in_figures_install();
    if (!hms_human_skeleton_get_f()) {
        state.SkipWithError("the human figure did not load");
        return;
    }
    int32_t document = -1;
    dc_document_create_e(DC_KIND_GENERIC, &document);
    dc_document_data_hndl_set(document, dn_dance_create_f(document));
    int32_t frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        DT_DATA_HNDL dancer = dn_dancer_add_f(document, nullptr);
        state.ResumeTiming();
        auto* gaitor = new gdc_gaitor_dancer_class;
        gaitor->gaitor_dancer_setup_f(document, dancer, 0, 1, dc_document_command_stamp_next_get_f(document), 30, -1);
        gaitor->include_start_step_set(1);
        gaitor->include_end_step_set(1);
        gaitor->important_frames_only_set(0);
        gaitor->step_count_set(100);
        gaitor->start_pose_setup_f();
        if (gaitor->walk_do_f() != 0 || gaitor->walk_insert_e()) state.SkipWithError("the walk failed");
        frames = gaitor->walk_frame_count_get_f();
        gaitor->dispose();
        state.PauseTiming();
        dr_dancer_delete_e(document, dr_dancer_id_get_f(dancer));
        state.ResumeTiming();
    }
    state.counters["frames"] = frames;
    dc_document_dispose_f(document, false);
    std::filesystem::remove_all(folder);
}

} // namespace

BENCHMARK(BM_HundredStepWalk)->Unit(benchmark::kMillisecond);

// Reads arbitrary bytes as the user's joint-map file at start: the human figure is loaded and
// takes its joint maps from the file, then maps joints between it and the second built-in figure
// both ways, stores a map made for the pair (so the file is written at quit) and quits. The first
// start may find the file damaged (it is then kept aside, the user told and a new one made);
// a start after the quit must read the written file without a word. Nothing may stay allocated.
#include <cstdint>
#include <filesystem>
#include <string>

#include "core/platform_services.h"
#include "document_setup.h"

namespace {

std::string folder;
std::string joint_maps;
int32_t told = 0;

// Quits: every document closed as quitting closes it, the changed joint maps saved quietly.
void quit() {
    for (int32_t id = 0; id < DC_DOCUMENT_COUNT; ++id)
        while (dc_document_hndl_get_f(id)) dc_document_dispose_f(id, true);
    em_error_reset();
}

// Every joint of `from` mapped onto `to`, and a best map between them made and let go.
void joints_map(SK_SKELETON_HNDL from, SK_SKELETON_HNDL to) {
    for (int16_t joint = 0; joint < skj_joint_count_get_f(from); ++joint) sjm_skeleton_joint_map_f(from, joint, to);
    if (JTM_JOINTS_MAPS_TYPE map = sjm_skeleton_joint_map_best_duplicate_get_f(from, to)) dt_data_dispose(map);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    folder = fuzz_documents_start();
    FM_FILE_IDENTIFIER_TYPE file;
    fuzz_check(hms_human_skeleton_joint_map_file_get_f(&file), "a joint-map file");
    char path[1024];
    fm_file_identifier_path_get_f(&file, path, sizeof path);
    joint_maps = path;
    PS_PLATFORM_SERVICES services{};
    services.alert_error_message = [](const char*) { ++told; };
    ps_platform_services.install(services);
    em_error_reset();
    fuzz_live_baseline = hm_live_handle_count();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    const std::filesystem::path settings = std::filesystem::path(joint_maps).parent_path();
    std::error_code ignored;
    std::filesystem::remove_all(settings, ignored);
    std::filesystem::create_directories(settings);
    fuzz_file_write(joint_maps, data, size);
    em_error_reset();
    SK_SKELETON_HNDL human = hms_human_skeleton_get_f();
    fuzz_check(human && !em_error_occurred_f(), "the human figure loads whatever the joint-map file holds");
    SK_SKELETON_HNDL second = hms_human_skeleton_get_by_name_f(HMS_FALLBACK_NAME);
    fuzz_check(second != nullptr, "the second figure loads");
    joints_map(human, second);
    joints_map(second, human);
    if (JTM_JOINTS_MAPS_TYPE map = sjm_skeleton_joint_map_best_duplicate_get_f(second, human)) {
        sjm_skeletons_joint_map_store_e(second, human, map);
        dt_data_dispose(map);
        hms_human_skeleton_joint_maps_changed(human);
    }
    em_error_reset();
    quit();
    const int32_t told_before = told;
    fuzz_check(hms_human_skeleton_get_f() && !em_error_occurred_f(), "the human figure loads again");
    fuzz_check(told == told_before, "the written joint maps read without a word");
    quit();
    fuzz_handles_check();
    return 0;
}

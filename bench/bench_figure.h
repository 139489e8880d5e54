// What the benchmarks share: the managers brought up once, and a chain of joints installed as
// the human figure so that new dancers get it. The human figure is found as the program finds
// it, in the built-in folder of a private application folder.
#pragma once

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench_folder.h"
#include "core/environment_state.h"
#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "core/strings_by_number.h"
#include "dance/dance.h"
#include "dance/dancer_frame.h"
#include "dance/key_frame.h"
#include "documents/document.h"
#include "file/file_formats.h"
#include "file/folders.h"
#include "gen/fraction.h"
#include "host/files/files.h"
#include "quaternion/matrix_stack.h"
#include "skeleton/human_skeleton.h"
#include "skeleton/joint.h"
#include "skeleton/joint_data.h"
#include "skeleton/skeleton.h"
#include "skeleton/skeleton_file.h"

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

// A unit axis for joint j, turning around the z axis from joint to joint.
inline UN_COORD3 bench_joint_axis(int32_t j) {
    const float a = 0.37f * static_cast<float>(j);
    const float x = std::cos(a), y = std::sin(a), z = 0.5f;
    const float length = std::sqrt(x * x + y * y + z * z);
    return {static_cast<int16_t>(x / length * 16384), static_cast<int16_t>(y / length * 16384),
            static_cast<int16_t>(z / length * 16384)};
}

// A new dance document of `frames` frames (at the preferred rate); its id.
inline int32_t bench_dance_make(int32_t frames) {
    int32_t document = -1;
    dc_document_create_e(DC_KIND_GENERIC, &document);
    dc_document_data_hndl_set(document, dn_dance_create_f(document));
    dn_dance_number_of_frames_set(document, frames);
    return document;
}

// The figure in use.
inline SK_SKELETON_HNDL& bench_figure() {
    static SK_SKELETON_HNDL figure = nullptr;
    return figure;
}

// The private application folder of this process (made on first use, with the user's settings
// inside it) and its built-in folder, empty; the built-in folder's path.
inline const std::string& bench_built_in_folder() {
    static const std::string built_in = [] {
        const std::string folder = bench_folder_make("application");
        setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
        int16_t volume = 0;
        int32_t directory = 0;
        hf_path_to_folder(folder, volume, directory);
        const DIR_DIRECTORY_IDENTIFIER_TYPE app_folder{volume, directory};
        dir_directory_child_file_identifier_get_f(&app_folder, "zelvatrope", &en_application_file_identifier);
        char name[256] = {};
        st_string_get_f(name, HMS_STRING_FOLDER);
        std::filesystem::create_directories(folder + "/" + name);
        return folder + "/" + name;
    }();
    return built_in;
}

// The human figure's document while a built chain stands in for it.
inline int32_t& bench_figure_document() {
    static int32_t document = -1;
    return document;
}

// A chain of `joints` joints, the root `root_y` above its origin and every other joint `step_y`
// above its parent, installed as the human figure: held by the open document of the human
// figure's file. Dispose it with bench_figure_dispose.
inline void bench_figure_build(int16_t joints, float root_y, float step_y) {
    fm_file_kind_formats_register();
    sdc_skeleton_document_initialize();
    bench_built_in_folder();
    SK_SKELETON_HNDL figure = sk_skeleton_hndl_create_f();
    for (int16_t j = 0; j < joints; ++j) {
        const int16_t joint = skj_joint_create_f(figure);
        skj_joint_parent_set_e(figure, joint, static_cast<int16_t>(j - 1));
        const coord3 offset{0, j == 0 ? root_y : step_y, 0};
        skj_joint_offset_set_e(figure, joint, &offset);
    }
    bench_figure() = figure;
    bench_figure_document() = dc_document_allocate_f(DC_KIND_SKELETON);
    sdc_skeleton_document_skeleton_set(bench_figure_document(), figure);
    FM_FILE_IDENTIFIER_TYPE file{};
    hms_human_skeleton_file_identifier_get_f(&file);
    dc_document_save_as_file_e(bench_figure_document(), &file);
}

inline void bench_figure_dispose() {
    dc_document_dispose_f(bench_figure_document(), false);
    bench_figure_document() = -1;
    bench_figure() = nullptr;
    std::filesystem::remove_all(bench_built_in_folder());
    std::filesystem::create_directories(bench_built_in_folder());
    em_error_reset();
}

// Copies the program's built-in figures into the private built-in folder.
inline void bench_built_in_figures_install() {
    const std::string& built_in = bench_built_in_folder();
    std::filesystem::copy(std::string(ZV_RESOURCE_DIR) + "/" + std::filesystem::path(built_in).filename().string(),
                          built_in,
                          std::filesystem::copy_options::overwrite_existing | std::filesystem::copy_options::recursive);
}

// The program's own human figure (44 joints), loaded from the program's built-in figures as
// the program loads it; it stays open as its skeleton document.
inline void bench_human_figure_load() {
    fm_file_kind_formats_register();
    sdc_skeleton_document_initialize();
    bench_built_in_figures_install();
    bench_figure() = hms_human_skeleton_get_f();
}

// Keys of a walking dancer, the `d`th of a crowd: thighs and upper arms swinging, a body key
// and a location every 10 frames up to `frames`, moving along x from `x0` by `x_per_frame`.
inline void bench_walking_keys_write(DT_DATA_HNDL dancer, int32_t frames, int32_t d, float x0, float x_per_frame,
                                     float z) {
    DT_DATA_HNDL skeleton = ky_key_frame_skeleton_get_f(dancer);
    SJV_VALUES_HNDL pose = sjv_joints_values_create_f(skeleton);
    const int16_t limbs[4] = {skj_joint_id_get_by_name_f(skeleton, "Right Thigh"),
                              skj_joint_id_get_by_name_f(skeleton, "Left Thigh"),
                              skj_joint_id_get_by_name_f(skeleton, "Right Upper Arm"),
                              skj_joint_id_get_by_name_f(skeleton, "Left Upper Arm")};
    for (int32_t frame = 0; frame <= frames; frame += 10) {
        sjv_joints_values_default_set(pose, nullptr);
        const float swing = 0.4f * std::sin(0.3f * static_cast<float>(frame / 10 + d));
        for (int i = 0; i < 4; ++i) {
            uq_quaternion q{};
            uq_rotatez(&q, (i % 2 ? -swing : swing) * (i < 2 ? 1.0f : 2.0f));
            sjv_joint_orientation_set(pose, limbs[i], &q);
        }
        ky_key_frame_angles_assume_e(dancer, frame, 1, pose, nullptr);
        drf_dancer_frame_location_set(dancer, frame, x0 + x_per_frame * static_cast<float>(frame), z, 1);
    }
    sjv_joints_values_dispose(pose);
}

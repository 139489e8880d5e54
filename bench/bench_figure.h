// What the benchmarks share: the managers brought up once, and a chain of joints installed as
// the human figure so that new dancers get it.
#pragma once

#include <cmath>
#include <string>

#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "dance/dance.h"
#include "documents/document.h"
#include "file/file_formats.h"
#include "file/folders.h"
#include "gen/fraction.h"
#include "host/files/files.h"
#include "quaternion/matrix_stack.h"
#include "skeleton/joint.h"
#include "skeleton/skeleton.h"
#include "skeleton/skeleton_file.h"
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

// The program's own human figure (44 joints), read from the built-in folder of the source
// tree and installed as the human figure; it stays open as its skeleton document.
inline void bench_human_figure_load() {
    static const SK_SKELETON_HNDL human = [] {
        fm_file_kind_formats_register();
        sdc_skeleton_document_initialize();
        int16_t volume = 0;
        int32_t directory = 0;
        hf_path_to_folder(std::string(ZV_RESOURCE_DIR) + "/Built-in Figures", volume, directory);
        const DIR_DIRECTORY_IDENTIFIER_TYPE folder{volume, directory};
        FM_FILE_IDENTIFIER_TYPE file;
        dir_directory_child_file_identifier_get_f(&folder, "Female.zvs", &file);
        return sdc_skeleton_get_by_file_identifier_f(&file);
    }();
    bench_figure() = human;
    SK_SKELETON_SERVICES_TYPE services{};
    services.human_skeleton_get = [] { return bench_figure(); };
    sk_skeleton_services.install(services);
}

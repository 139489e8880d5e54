// A private application folder for the tests of skeleton files and the human skeleton: the
// application identifier points into it, its built-in folder can be filled with the committed
// built-in figures, and every document is closed and the folder removed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/environment_state.h"
#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "core/strings_by_number.h"
#include "documents/document.h"
#include "file/file_formats.h"
#include "file/folders.h"
#include "gen/fraction.h"
#include "host/files/files.h"
#include "quaternion/matrix_stack.h"
#include "human_stand_in.h"
#include "skeleton/human_skeleton.h"
#include "skeleton/joint.h"
#include "skeleton/joint_values.h"
#include "skeleton/joint_map_list.h"
#include "skeleton/skeleton_file.h"
#include "skeleton/skeleton_services.h"
#include "support/temporary_folder.h"

class FigureFilesFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        um_initialize();
        fr_fraction_math_init_e();
        fm_file_kind_formats_register();
    }
    static void TearDownTestSuite() { um_cleanup(); }

    void SetUp() override {
        em_error_reset();
        dc_initialize();
        sdc_skeleton_document_initialize();
        live_before_ = hm_live_handle_count();
        folder_ = test_temporary_folder_make("zv-figures");
        ASSERT_FALSE(folder_.empty());
        application_ = en_application_file_identifier;
        built_in_ = application_folder_set(folder_);
        // The user's settings (and joint-map file) live beside the application folder.
        config_before_ = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
        setenv("XDG_CONFIG_HOME", (folder_ + "/config").c_str(), 1);
    }
    void TearDown() override {
        for (int32_t id = 0; id < DC_DOCUMENT_COUNT; ++id)
            while (dc_document_hndl_get_f(id)) dc_document_dispose_f(id, false);
        en_application_file_identifier = application_;
        setenv("XDG_CONFIG_HOME", config_before_.c_str(), 1);
        sk_skeleton_services.reset();
        hm_allocation_fail_after(0);
        em_error_reset();
        std::filesystem::remove_all(folder_);
        EXPECT_EQ(hm_live_handle_count(), live_before_) << "records leaked";
    }

    // Copies the committed built-in folder into the application folder; leave out a file by name.
    void built_in_install(const char* left_out = nullptr) {
        std::filesystem::create_directories(built_in_);
        for (const auto& entry : std::filesystem::directory_iterator(
                 std::string(ZV_RESOURCE_DIR) + "/" + std::filesystem::path(built_in_).filename().string()))
            if (!left_out || entry.path().filename() != left_out)
                std::filesystem::copy_file(entry.path(), built_in_ + "/" + entry.path().filename().string());
    }

    // The committed built-in folder installed, then its human skeleton (null when it cannot load).
    SK_SKELETON_HNDL built_in_human_install() {
        built_in_install();
        return hms_human_skeleton_get_f();
    }

    // A new pose of the figure: arms out to the sides, the right knee raised a little.
    static SJV_VALUES_HNDL arms_out_knee_raised(SK_SKELETON_HNDL figure) {
        SJV_VALUES_HNDL pose = sjv_joints_values_create_f(figure);
        sjv_joints_values_default_set(pose, nullptr);
        const std::pair<const char*, float> turns[] = {
            {"Right Upper Arm", -20}, {"Left Upper Arm", 20}, {"Right Forearm", -10}, {"Left Forearm", 10}};
        for (auto [name, degrees] : turns) {
            uq_quaternion q{};
            uq_rotatez(&q, degrees * 0.017453292f);
            sjv_joint_orientation_set(pose, skj_joint_id_get_by_name_f(figure, name), &q);
        }
        for (auto [name, degrees] : {std::pair{"Right Thigh", 40.0f}, std::pair{"Right Shin", -50.0f}}) {
            uq_quaternion q{};
            uq_rotatex(&q, degrees * 0.017453292f);
            sjv_joint_orientation_set(pose, skj_joint_id_get_by_name_f(figure, name), &q);
        }
        return pose;
    }

    // A file of the built-in folder.
    FM_FILE_IDENTIFIER_TYPE built_in_file(const char* name) {
        FM_FILE_IDENTIFIER_TYPE file;
        EXPECT_TRUE(hms_human_skeleton_file_identifier_get_given_name_f(&file, name));
        return file;
    }

    // The user's own joint-map file.
    std::string user_joint_maps() const { return folder_ + "/config/Zelvatrope/Joint Maps.zvi"; }

    std::string folder_;
    std::string built_in_;
    std::string config_before_;
    FM_FILE_IDENTIFIER_TYPE application_{};
    int32_t live_before_ = 0;
};

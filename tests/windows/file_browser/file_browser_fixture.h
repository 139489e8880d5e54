// A dance with its timeline (the timeline tests' fixture), preferences of our own, a folder of
// files to preview, and a plain window to hold file panels; the status window is installed, so
// a waiting click cancels a preview as in the program.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "../timeline/timeline_fixture.h"
#include "dance/dance.h"
#include "dance/key_frame.h"
#include "documents/preferences.h"
#include "file/file_formats.h"
#include "host/files/mount_table_fixture.h"
#include "model_file/model_file.h"
#include "skeleton/joint_map_list.h"
#include "skeleton/skeleton_info_file.h"
#include "filter_dialogs/status_window.h"
#include "platform/menu.h"
#include "view_framework/view_window.h"
#include "support/environment_kept.h"

class FileBrowserTest : public TimelineTest {
protected:
    void SetUp() override {
        TimelineTest::SetUp();
        static int serial = 0;
        root_ = std::filesystem::temp_directory_path() /
                ("zv-file-browser-" + std::to_string(getpid()) + "-" + std::to_string(++serial));
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_ / "config");
        std::filesystem::create_directories(root_ / "files");
        setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
        pf_preferences_document_kind_install();
        ASSERT_FALSE(pf_preferences_initialize_e());
        mni_menus_initialize();
        stw_status_window_install();
    }
    void TearDown() override {
        if (own_volume_) {
            hf_mount_table_source_set("");
            hf_caches_clear();
        }
        if (host_ && vw_view_window_obj_get_f(host_id_) == host_) host_->dispose();
        mni_menus_dispose_all();
        TimelineTest::TearDown();
        pf_preferences_hooks.reset();
        std::filesystem::remove_all(root_);
    }

    // A plain window to hold panels.
    vwc_view_window_class* host() {
        if (!host_) {
            host_ = new vwc_view_window_class;
            const gm_2d_rect_type r{60, 40, 460, 540};
            host_id_ = host_->init_view_window(VW_WINDOW_KIND_FILE_BROWSER_TEST, -1, &r, 0, "panels", true, true, 0,
                                               VW_LAYER_DOCUMENT);
            EXPECT_NE(host_id_, -1);
        }
        return host_;
    }
    std::string path(const std::string& name) const { return (root_ / "files" / name).string(); }
    // The test's folder (the files and the preferences) becomes a volume of its own beside the
    // system's, so that a search of its volume walks it alone (not the disk the tests run on).
    void files_volume_make() {
        mount_table_volume_add((root_ / "mountinfo").string(), root_.string());
        own_volume_ = true;
    }
    // The item of that name in the folder (it need not exist).
    FM_FILE_IDENTIFIER_TYPE file(const std::string& name) const {
        const std::filesystem::path full = path(name);
        int16_t volume = 0;
        int32_t folder = 0;
        EXPECT_EQ(hf_path_to_folder(full.parent_path().string(), volume, folder), 0) << name;
        FM_FILE_IDENTIFIER_TYPE id{};
        std::strncpy(id.name, full.filename().c_str(), sizeof id.name - 1);
        id.volume_ref_num = volume;
        id.directory_id = folder;
        id.file_kind = FM_FILE_KIND_NONE;
        return id;
    }
    // A file of these bytes in the folder.
    FM_FILE_IDENTIFIER_TYPE written(const std::string& name, const std::string& bytes) const {
        std::ofstream(path(name), std::ios::binary) << bytes;
        return file(name);
    }
    // A new dance document saved as `name` with `kind` in its header and the file type given;
    // damaged, it ends early (its header reads well, its records do not).
    FM_FILE_IDENTIFIER_TYPE document_file(const std::string& name, int16_t kind, bool damaged,
                                          int32_t type = fourcc("DAN2")) {
        int32_t document = -1;
        EXPECT_FALSE(dc_document_create_e(DC_KIND_DANCE, &document));
        FM_FILE_IDENTIFIER_TYPE id = file(name);
        EXPECT_FALSE(dc_document_save_as_file_e(document, &id));
        dc_document_dispose_f(document, true);
        {
            std::fstream f(path(name), std::ios::in | std::ios::out | std::ios::binary);
            f.seekp(2);
            const char bytes[2] = {char(kind >> 8), char(kind & 0xff)};
            f.write(bytes, 2);
        }
        if (damaged) std::filesystem::resize_file(path(name), 120);
        EXPECT_FALSE(fm_file_type_and_creator_set_e(&id, type, FM_CREATOR));
        return id;
    }
    // The dance of the fixture with a dancer, saved as `name`.
    FM_FILE_IDENTIFIER_TYPE dance_saved(const std::string& name) {
        if (dn_dancer_count_get_f(document_) == 0) dancer_add();
        FM_FILE_IDENTIFIER_TYPE id = file(name);
        EXPECT_FALSE(dc_document_save_as_file_e(document_, &id));
        return id;
    }

    // A skeleton-info file whose first skeleton is named by its model file "figure.obj"; with
    // maps it keeps two: one without its source skeleton (the first stands for it) towards a
    // figure without a model file, and one from a full copy of a figure "other.obj", which the
    // open dance holds too, so that the preview shows it against a copy of the dance's.
    FM_FILE_IDENTIFIER_TYPE joint_map_file(const std::string& name, bool with_maps) {
        ffr_file_format_add_f(SKI_FILE_TYPE, "Skeleton Info");
        if (dn_dancer_count_get_f(document_) == 0) dancer_add();
        SK_SKELETON_HNDL other = sk_skeleton_unlinked_create_f(3);
        const FM_FILE_IDENTIFIER_TYPE other_model = file("other.obj"), model = file("figure.obj");
        EXPECT_FALSE(sk_skeleton_model_file_set_e(other, &other_model));
        EXPECT_NE(dn_dancer_add_f(document_, other), nullptr);
        int32_t info = -1;
        EXPECT_FALSE(dc_document_create_e(DC_KIND_DANCE, &info));
        EXPECT_TRUE(
            ski_skeleton_info_save_f(info, ky_key_frame_skeleton_get_f(dn_dancer_hndl_indexed_get_f(document_, 0))));
        SK_SKELETON_HNDL first = ky_key_frame_skeleton_get_f(dn_dancer_hndl_indexed_get_f(info, 0));
        EXPECT_FALSE(sk_skeleton_model_file_set_e(first, &model));
        if (with_maps) {
            DT_DATA_HNDL list = sjm_skeleton_joints_maps_list_add_e(first, JTM_SKELETON_ID_SOURCE);
            JTM_JOINTS_MAPS_TYPE no_source = jtm_joints_maps_create_f(), copied = jtm_joints_maps_create_f();
            EXPECT_TRUE(jtm_joints_maps_initialize_f(no_source, first, first));
            SK_SKELETON_HNDL unnamed = sk_skeleton_unlinked_create_f(2);
            EXPECT_FALSE(jtm_joint_map_skeleton_set_e(no_source, unnamed, JTM_SKELETON_ID_DEST));
            sk_skeleton_hndl_dispose(unnamed);
            EXPECT_TRUE(jtm_joints_maps_initialize_f(copied, other, first));
            SK_SKELETON_HNDL full = dt_data_duplicate_f(other);
            dt_data_id_set(full, JTM_SKELETON_ID_SOURCE);
            EXPECT_FALSE(dt_data_element_hndl_insert_e(copied, full, -1));
            EXPECT_FALSE(dt_data_element_hndl_insert_e(list, no_source, -1));
            EXPECT_FALSE(dt_data_element_hndl_insert_e(list, copied, -1));
        }
        FM_FILE_IDENTIFIER_TYPE saved = file(name);
        EXPECT_FALSE(dc_document_save_as_file_e(info, &saved));
        EXPECT_FALSE(fm_file_type_and_creator_set_e(&saved, SKI_FILE_TYPE, FM_CREATOR));
        dc_document_dispose_f(info, false);
        return saved;
    }
    static constexpr int16_t VW_WINDOW_KIND_FILE_BROWSER_TEST = 99;
    std::filesystem::path root_;
    environment_kept config_home_{"XDG_CONFIG_HOME"}; // put back after the test
    bool own_volume_ = false;
    vwc_view_window_class* host_ = nullptr;
    int32_t host_id_ = -1;
};

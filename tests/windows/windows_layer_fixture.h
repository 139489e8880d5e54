// The windows layer installed as the program installs it, on the headless screen (or the SDL2
// one): WindowsLayerFixture brings the layer up and down once for every windows test fixture;
// FiguresLayerFixture adds the skeleton documents and the built-in figures beside the program;
// WindowsLayerTest adds the preferences, a temporary folder for files, the event loop's update
// turns and reading the screen back.
#pragma once

#include "support/screen_shot.h"
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "support/temporary_folder.h"
#include "view_framework/view_framework_reset.h"
#include "view_framework/view_windows.h"
#include "core/command_manager.h"
#include "core/environment_state.h"
#include "core/error_manager.h"
#include "dance/dance_document.h"
#include "dance/dance_services.h"
#include "windows/windows_install.h"
#include "documents/document.h"
#include "documents/preferences.h"
#include "edit_motion/edit_bracket.h"
#include "file/file_formats.h"
#include "file/folders.h"
#include "gen/fraction.h"
#include "host/events/events.h"
#include "host/files/files.h"
#include "host/gfx2d/gfx2d.h"
#include "host/image/image.h"
#include "host/resources/resources.h"
#include "host/screen/screen.h"
#include "platform/dialog.h"
#include "platform/event_loop.h"
#include "platform/window.h"
#include "quaternion/matrix_stack.h"
#include "skeleton/skeleton_file.h"
#include "skeleton/skeleton_services.h"

class WindowsLayerFixture : public ::testing::Test {
protected:
    static constexpr int32_t kWidth = 1024;
    static constexpr int32_t kHeight = 768;

    void SetUp() override {
        em_error_reset();
        ASSERT_FALSE(hs_screen_open_e(backend(), kWidth, kHeight, "windows"));
        he_events_initialize();
        ASSERT_FALSE(wm_initialize());
        dm_initialize();
        vw_initialize();
        dc_initialize();
        fm_file_kind_formats_register();
        dnd_dance_document_initialize();
        ASSERT_NO_FATAL_FAILURE(layer_kinds_install());
        vw_view_framework_install();
        wi_windows_install();
        en_active_set(true);
    }
    void TearDown() override {
        for (int32_t id = 0; id < DC_DOCUMENT_COUNT; ++id)
            if (dc_document_hndl_get_f(id)) dc_document_dispose_f(id, false);
        view_framework_reset();
        layer_kinds_reset();
        dsv_dance_services.reset();
        de_edit_hooks.reset();
        for (int16_t order = 0; order < CT_COMMAND_TABLE_COUNT; ++order)
            if (order != CT_COMMAND_TABLE) ct_command_table_directory_install(order, nullptr);
        dm_cleanup();
        wm_cleanup();
        he_events_close();
        hs_screen_close();
        em_error_reset();
    }
    virtual hs_backend_kind backend() const { return HS_BACKEND_HEADLESS; }
    // What a fixture installs before the view framework and the windows layer, and resets
    // after the documents and the views are gone.
    virtual void layer_kinds_install() {}
    virtual void layer_kinds_reset() {}

    // Points the program's file into the resources folder, where the built-in figures stand
    // beside it; the identifier it had.
    static FM_FILE_IDENTIFIER_TYPE program_beside_resources_set() {
        const FM_FILE_IDENTIFIER_TYPE before = en_application_file_identifier;
        int16_t volume = 0;
        int32_t folder = 0;
        EXPECT_EQ(hf_path_to_folder(hr_resources_folder(), volume, folder), 0);
        const DIR_DIRECTORY_IDENTIFIER_TYPE resources{volume, folder};
        dir_directory_child_file_identifier_get_f(&resources, "zelvatrope", &en_application_file_identifier);
        return before;
    }
};

// With the skeleton documents and services, and the built-in figures in the resources folder
// standing beside the program.
class FiguresLayerFixture : public WindowsLayerFixture {
protected:
    void SetUp() override {
        um_initialize();
        fr_fraction_math_init_e();
        WindowsLayerFixture::SetUp();
    }
    void TearDown() override {
        WindowsLayerFixture::TearDown();
        um_cleanup();
    }
    void layer_kinds_install() override {
        sdc_skeleton_document_initialize();
        application_ = program_beside_resources_set();
    }
    void layer_kinds_reset() override {
        en_application_file_identifier = application_;
        sk_skeleton_services.reset();
    }

    FM_FILE_IDENTIFIER_TYPE application_{};
};

// With the preferences document kind and a temporary folder for files.
class WindowsLayerTest : public WindowsLayerFixture {
protected:
    void SetUp() override {
        static int serial = 0;
        root_ = test_temporary_path("zv-windows-") + std::to_string(getpid()) + "-" + std::to_string(++serial);
        std::filesystem::create_directories(root_);
        WindowsLayerFixture::SetUp();
    }
    void TearDown() override {
        WindowsLayerFixture::TearDown();
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    void layer_kinds_install() override { pf_preferences_document_kind_install(); }

    // The identifier of a path below the temporary folder (which need not exist yet).
    FM_FILE_IDENTIFIER_TYPE file(const std::string& relative) const {
        const std::filesystem::path path = std::filesystem::path(root_) / relative;
        std::filesystem::create_directories(path.parent_path());
        FM_FILE_IDENTIFIER_TYPE id;
        fmi_file_identifier_null_set(&id);
        int16_t volume = 0;
        int32_t folder = 0;
        EXPECT_EQ(hf_path_to_folder(path.parent_path().string(), volume, folder), 0);
        id.volume_ref_num = volume;
        id.directory_id = folder;
        const std::string name = path.filename().string();
        name.copy(id.name, sizeof id.name - 1);
        id.name[std::min(name.size(), sizeof id.name - 1)] = 0;
        return id;
    }
    // A PNG of one opaque colour (0xRRGGBB) at the path below the temporary folder.
    void picture_write(const std::string& relative, int32_t width, int32_t height, uint32_t rgb) const {
        const std::filesystem::path path = std::filesystem::path(root_) / relative;
        std::filesystem::create_directories(path.parent_path());
        HI_IMAGE image;
        image.width = width;
        image.height = height;
        image.argb.resize(size_t(width) * size_t(height) * 4);
        for (size_t i = 0; i < image.argb.size(); i += 4) {
            image.argb[i] = 0xFF;
            image.argb[i + 1] = uint8_t(rgb >> 16);
            image.argb[i + 2] = uint8_t(rgb >> 8);
            image.argb[i + 3] = uint8_t(rgb);
        }
        ASSERT_EQ(hi_image_write(path.string(), image, HI_FORMAT_PNG), 0) << path;
    }
    static void updates_run() { zv_updates_run(); }
    // The screen as zv_screen_shot reads it.
    static std::vector<uint32_t> screen_read(const char* name = nullptr, bool present = true) {
        return zv_screen_shot(kWidth, kHeight, name, present);
    }
    // The pixel (0xRRGGBB) at (h, v) of a window's content.
    static uint32_t pixel_at(const std::vector<uint32_t>& shot, int32_t window, int h, int v) {
        gm_2d_rect_type content{};
        vw_view_window_screen_rect_get(window, &content);
        return shot[size_t(content.top + v) * kWidth + size_t(content.left + h)] & 0xFFFFFFu;
    }

    std::string root_;
};

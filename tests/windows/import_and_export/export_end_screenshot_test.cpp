// The stage window after an export has played it, on the SDL2 backend (offscreen driver): the
// export starts from the window's redraw, as the program's does, and whether it ends inside
// that redraw (one frame) or later (several), the stage is left as a fresh redraw draws it,
// the dancer's fields shown. The first case is saved as a PNG in the build folder.
#include "support/screen_shot.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dance/dance_animate.h"
#include "dance/export_options.h"
#include "external_code_interface/filter_registry.h"
#include "filter_dialogs/status_window.h"
#include "import_and_export/export_commands.h"
#include "import_and_export/image_export.h"
#include "stage/stage_fixture.h"

namespace fs = std::filesystem;

namespace {

class ExportEndScreenshot : public StageTest {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        StageTest::SetUp();
        if (HasFatalFailure()) return;
        stw_status_window_install();
        ime_image_export_filter_register();
        folder_ = fs::temp_directory_path() / ("zv-export-end-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override {
        while (stw_status_window_obj) stw_status_end();
        flt_filter_registry_dispose();
        stw_status_window_hooks.reset();
        StageTest::TearDown();
        fs::remove_all(folder_);
    }
    hs_backend_kind backend() const override { return HS_BACKEND_SDL; }

    bool playing() const { return bool(dw_dance_window_animate_data_get_f(window_)); }
    // The stage view's pixels, `shot` read from the whole screen.
    std::vector<uint32_t> view_pixels(const std::vector<uint32_t>& shot) const {
        gm_2d_rect_type bounds{}, content{};
        view_->bounds_get(&bounds);
        vw_view_window_screen_rect_get(window_, &content);
        std::vector<uint32_t> pixels;
        for (int v = content.top + bounds.top; v < content.top + bounds.bottom; ++v)
            for (int h = content.left + bounds.left; h < content.left + bounds.right; ++h)
                pixels.push_back(shot[size_t(v) * kWidth + size_t(h)] & 0xFFFFFFu);
        return pixels;
    }

    fs::path folder_;
};

TEST_F(ExportEndScreenshot, TheStageIsDrawnWholeWithItsFieldsWhenTheExportEnds) {
    DT_DATA_HNDL dancer = dancer_add(0.0f, 0.0f);
    ASSERT_TRUE(dancer);
    location_set(dancer, 10, 2.0f, 1.0f);
    dn_dance_number_of_frames_update_f(document_);
    struct Case {
        const char* name;
        int32_t end_frame;
        int16_t dimensions;
    } cases[] = {
        {"one frame, custom size", 0, EFO_DIMENSIONS_CUSTOM},
        {"eleven frames, custom size", 10, EFO_DIMENSIONS_CUSTOM},
        {"one frame, window size", 0, EFO_DIMENSIONS_WINDOW},
    };
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        select(dancer, 0, 1);
        DT_DATA_HNDL directory = ef_export_file_options_directory_get_f(document_);
        EFO_EXPORT_FILE_OPTIONS_HNDL options = efo_export_file_options_hndl_get_f(directory);
        ef_export_file_options_hndl_initialize(options, document_, window_);
        (*options)->all_frames = 0;
        (*options)->start_frame = 0;
        (*options)->end_frame = c.end_frame;
        (*options)->inbetween_frames = 0;
        (*options)->file_format = fourcc("PNGf");
        (*options)->demensions_kind = c.dimensions;
        (*options)->width = 160; // the view is far larger
        (*options)->height = 60;
        std::ofstream(folder_ / "walk.png").put('x'); // the identifier is made for an existing file
        FM_FILE_IDENTIFIER_TYPE file{};
        ASSERT_TRUE(fm_file_identifier_path_set_f(&file, (folder_ / "walk.png").c_str()));
        ASSERT_FALSE(efo_export_file_options_file_set_e(directory, &file));
        ASSERT_EQ(ef_export_image_file_f(document_, window_, &file, directory), EF_RECORDING_STARTED);
        // The window's redraw comes first, then idle time plays what is left.
        for (int i = 0; i < 400 && playing(); ++i) {
            zv_updates_run();
            turns(1);
        }
        ASSERT_FALSE(playing());
        ASSERT_FALSE(em_error_occurred_f());
        zv_updates_run();
        const std::vector<uint32_t> after =
            view_pixels(zv_screen_shot(kWidth, kHeight, first ? "stage_after_export.png" : nullptr));
        first = false;

        vw_view_window_touch(window_, nullptr);
        zv_updates_run();
        const std::vector<uint32_t> fresh = view_pixels(zv_screen_shot(kWidth, kHeight));
        ASSERT_EQ(after.size(), fresh.size());
        size_t differ = 0;
        for (size_t i = 0; i < after.size(); ++i) differ += after[i] != fresh[i];
        EXPECT_LE(differ, after.size() / 200) << "the stage as a fresh redraw draws it";
        vic_view_item_class* turn = vi_view_item_hndl_get_f(window_, SG_ITEM_TURN);
        ASSERT_NE(turn, nullptr);
        EXPECT_TRUE(turn->visable_f()) << "the selected dancer's fields are shown again";
    }
}

} // namespace

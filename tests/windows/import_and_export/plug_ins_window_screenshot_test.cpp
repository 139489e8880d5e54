// The Plug-ins window as a user opens it from the application menu after a start that found a
// plug-in that crashed in its check, one that could not be loaded (a long reason, wrapped), one
// that loaded and added a format, and a renderer component, on the SDL2 backend (offscreen
// driver), saved as a PNG in the build folder.
#include <gtest/gtest.h>

#include "support/sdl_key_event.h"

#include <fstream>
#include <sys/stat.h>

#include "external_code_interface/filter_registry.h"
#include "external_code_interface/plug_in_checks.h"
#include "import_and_export/plug_ins_window.h"
#include "windows_layer_fixture.h"

namespace {

// Stands in for the program's probe: judges each library by its name.
constexpr const char* kPlugInProbe = R"(#!/bin/sh
echo "stage started"
case "$2" in
  *Greeted*) echo "stage LIBS"; kill -SEGV $$ ;;
  *Old*) echo "failed The plug-in library could not be loaded. - $2: invalid ELF header, or a library made for another kind of computer" ;;
  *Renderer*) echo "passed component" ;;
  *) echo "passed" ;;
esac
)";

class PlugInsWindowScreenshot : public WindowsLayerTest {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        WindowsLayerTest::SetUp();
    }
    void TearDown() override {
        pck_plug_ins_forget();
        flt_filter_registry_dispose();
        WindowsLayerTest::TearDown();
    }
    hs_backend_kind backend() const override { return HS_BACKEND_SDL; }
};

TEST_F(PlugInsWindowScreenshot, EachPlugInWithItsStatusAndItsWholeReason) {
    const std::filesystem::path root(root_);
    for (const char* name : {"Plug-Ins/Crashes When Greeted.so", "Plug-Ins/Floor Path Export.so",
                             "Plug-Ins/Old Exporter.so", "Renderers/Renderer.so"})
        std::ofstream((std::filesystem::create_directories((root / name).parent_path()), root / name)) << "code";
    std::ofstream(root / "probe.sh") << kPlugInProbe;
    chmod((root / "probe.sh").c_str(), 0755);
    std::vector<PCK_FOLDER_TYPE> folders(2);
    for (int i = 0; i < 2; ++i) {
        int16_t volume = 0;
        int32_t id = 0;
        ASSERT_EQ(hf_path_to_folder((root / (i ? "Renderers" : "Plug-Ins")).string(), volume, id), 0);
        folders[size_t(i)] = {{volume, id}, i == 1};
    }
    pck_plug_ins_check(folders, (root / "probe.sh").c_str(), false);
    // What the loaded one registered at start.
    const FM_FILE_IDENTIFIER_TYPE exporter = file("Plug-Ins/Floor Path Export.so");
    flt_filter_format_register_external_e(FLT_FILTER_KIND_EXPORT, fourcc("ZVFP"), "Floor Path", &exporter, 0, 0);
    const std::vector<PCK_ROW_TYPE> rows = pck_plug_in_rows_get_f();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1].detail, "Floor Path") << "the name as the plug-in registered it";
    EXPECT_EQ(rows[3].detail, "Offers components");

    piw_plug_ins_window_class* window = piw_plug_ins_window_class::create_f();
    ASSERT_TRUE(window);
    const int32_t id = window->id_get_f();
    vw_view_window_select(id);
    vw_view_window_layer_maintain_do();
    vw_view_window_touch(id, nullptr);
    updates_run();
    const std::vector<uint32_t> shot = screen_read("windows_plug_ins.png");
    ASSERT_FALSE(shot.empty());
    EXPECT_EQ(window->list_get_f()->row_count_get_f(), 4);
    gm_2d_rect_type list{};
    window->list_get_f()->bounds_get(&list);
    // The status column: red for each failed one, green for the loaded ones.
    int red = 0, green = 0;
    for (int v = list.top; v < list.bottom; ++v)
        for (int h = list.right - 110; h < list.right - 20; ++h) {
            const uint32_t p = pixel_at(shot, id, h, v);
            red += (p >> 16 & 0xFF) > 0xA0 && (p >> 8 & 0xFF) < 0x40 && (p & 0xFF) < 0x40;
            green += (p >> 16 & 0xFF) < 0x40 && (p >> 8 & 0xFF) > 0x50 && (p & 0xFF) < 0x40;
        }
    EXPECT_GT(red, 40) << "two rows marked Failed";
    EXPECT_GT(green, 40) << "two rows marked Loaded";
    window->dispose();

    // From the application menu's command: the window runs until Escape closes it.
    sdl_escape_later(0, nullptr);
    EXPECT_EQ(piw_plug_ins_command_function(PIW_COMMAND_PLUG_INS, 0, -1, 0), 1);
    EXPECT_EQ(piw_plug_ins_command_function(PIW_COMMAND_PLUG_INS, 0, -1, 1), 1);
    EXPECT_FALSE(em_error_occurred_f());
}

} // namespace

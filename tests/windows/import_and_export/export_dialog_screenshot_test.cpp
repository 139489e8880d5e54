// The Export dialog over a dance with a stage window, PNG images chosen, drawn on the SDL2
// backend (offscreen driver) and saved as a PNG in the build folder for inspection.
#include "support/screen_shot.h"
#include "support/screenshot_path.h"

#include <cstdlib>
#include <vector>

#include "core/environment_state.h"
#include "dance/export_options.h"
#include "external_code_interface/filter_registry.h"
#include "host/gfx2d/gfx2d.h"
#include "import_and_export/builtin_export_filters.h"
#include "import_and_export/export_dialog.h"
#include "import_and_export/image_export.h"
#include "import_and_export/movie_export_options.h"
#include "stage/stage_fixture.h"

namespace {

// Opens the Export dialog on a stage window's document and checks which items it shows as the
// chosen format goes from PNG images to a movie to a document format. One dialog serves all three
// steps, so each check also covers what the format before it left behind. The fixture registers
// the filters before the dialog is built and empties the registry afterwards. Two of the states
// are also saved as pictures.
class ExportDialogScreenshot : public StageTest {
protected:
    void SetUp() override {
        // SDL reads this variable when its video starts, so it has to be set before the base
        // fixture runs.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        StageTest::SetUp();
        gmf_gather_media_files_export_filter_register();
        sif_skeleton_info_export_filter_register();
        ime_image_export_filter_register();
        mof_movie_output_filter_register();
    }
    void TearDown() override {
        // The registry is global: emptied here, it leaves none of these formats to the next test.
        flt_filter_registry_dispose();
        StageTest::TearDown();
    }
    hs_backend_kind backend() const override { return HS_BACKEND_SDL; }
};

TEST_F(ExportDialogScreenshot, PngImagesChosenOnTheSdlBackend) {
    dancer_add(0.0f, 0.0f);
    DT_DATA_HNDL directory = ef_export_file_options_directory_get_f(document_);
    EFO_EXPORT_FILE_OPTIONS_HNDL options = efo_export_file_options_hndl_get_f(directory);
    // The defaults go in first and PNG after them, so that the dialog opens on PNG.
    ef_export_file_options_hndl_initialize(options, document_, window_);
    (*options)->file_format = fourcc("PNGf");
    auto* dialog = new edc_export_file_dialog_class;
    const int32_t id = dialog->export_file_dialog_init_e(document_, directory, 1, window_);
    // An id of -1 means no window was made; the test stops here, as all that follows needs the
    // dialog's views.
    ASSERT_NE(id, -1);
    EXPECT_FALSE(em_error_occurred_f());
    EXPECT_TRUE(dialog->child_find_f(EDC_ITEM_FROM)->visable_get_f()) << "an image format wants a frame range";
    EXPECT_TRUE(dialog->child_find_f(EDC_ITEM_HEIGHT)->visable_get_f()) << "and a frame size";
    char source[256] = "", title[256] = "";
    dialog->item_string_get(EDC_ITEM_SOURCE, source, sizeof source);
    vw_view_window_title_get(window_, title);
    EXPECT_NE(std::string(source).find(title), std::string::npos) << source;
    EXPECT_TRUE(dialog->child_find_f(EDC_ITEM_SOURCE)->visable_get_f()) << "the window it records, named";
    // Brought to the front and touched, the dialog is drawn by the updates before the screen is
    // read; otherwise the picture could miss it.
    vw_view_window_select(id);
    vw_view_window_layer_maintain_do();
    vw_view_window_touch(id, nullptr);
    zv_updates_run(20);
    std::vector<uint32_t> shot = zv_screen_shot(kWidth, kHeight, "export_dialog_png.png");

    // The movie: its panel below the list, the movie listed first.
    dialog->format_list_default_select_f(FLT_FILTER_KIND_IMAGE_RECORDER, fourcc("MooV"));
    EXPECT_EQ(dialog->list_row_selected_get_f(), 0);
    EXPECT_NE(dialog->filter_panel_get_f(), nullptr);
    vw_view_window_touch(id, nullptr);
    zv_updates_run(20);
    shot = zv_screen_shot(kWidth, kHeight, "export_dialog_movie.png");

    // A document format hides the frame range, the size and the in-betweens.
    dialog->format_set(FLT_FILTER_KIND_EXPORT, fourcc("ZVI "));
    dialog->format_change();
    dialog->format_list_default_select_f(FLT_FILTER_KIND_EXPORT, fourcc("ZVI "));
    // The same items were visible for PNG, so this shows that a change of format hides them in an
    // open dialog.
    EXPECT_FALSE(dialog->child_find_f(EDC_ITEM_FROM)->visable_get_f());
    EXPECT_FALSE(dialog->child_find_f(EDC_ITEM_HEIGHT)->visable_get_f());
    EXPECT_FALSE(dialog->child_find_f(EDC_ITEM_INBETWEENS)->visable_get_f());
    EXPECT_FALSE(dialog->child_find_f(EDC_ITEM_SOURCE)->visable_get_f()) << "no window plays";
    dialog->dispose();
}

} // namespace

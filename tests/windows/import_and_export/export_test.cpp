// Export from a stage window: image sequences recorded as the window plays under the export's
// status window (numbering, in-betweens, Cancel), the commands' choices (proposed names, the
// save-dialog query, Export Again's menu text), the Export dialog's storing, and Gather Media
// Files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/menu_hooks.h"
#include "core/status.h"
#include "core/strings_by_number.h"
#include "dance/dance_animate.h"
#include "dance/export_options.h"
#include "dt_data/dt_data_traverse.h"
#include "external_code_interface/filter_registry.h"
#include "file/file_paths.h"
#include "filter_dialogs/status_window.h"
#include "host/image/image.h"
#include "import_and_export/builtin_export_filters.h"
#include "import_and_export/export_commands.h"
#include "import_and_export/export_dialog.h"
#include "import_and_export/image_export.h"
#include "import_and_export/movie_export_options.h"
#include "host/files/files.h"
#include "script/script_writer.h"
#include "stage/stage_fixture.h"
#include "view_framework/text_edit_view.h"
#include "support/log_lines.h"
#include "support/screen_shot.h"
#include "platform/file_dialogs.h"
#include "platform/menu.h"
#include "platform/dialog_script.h"
#include "platform/dialog_internal.h"
#include "core/platform_services.h"
#include "external_code_interface/zelvatrope_plugin.h"

namespace fs = std::filesystem;

namespace {

constexpr int32_t kPng = fourcc("PNGf");

class ExportTest : public StageTest {
protected:
    void SetUp() override {
        StageTest::SetUp();
        stw_status_window_install();
        ime_image_export_filter_register();
        folder_ = fs::temp_directory_path() / ("zv-export-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        const char* names[] = {"Anna", "Boris", "Clara"};
        for (int i = 0; i < 3; ++i) {
            dancers_[i] = dancer_add(-2.0f + 2.0f * float(i), 0.0f);
            ASSERT_TRUE(dancers_[i]);
            dr_dancer_name_set(dancers_[i], names[i]);
            location_set(dancers_[i], 12, 2.0f - 2.0f * float(i), 1.0f);
        }
        dn_dance_number_of_frames_update_f(document_);
        ASSERT_FALSE(em_error_occurred_f());
    }

    static constexpr int16_t kMenuFile = 2;

    void TearDown() override {
        mn_menu_dispose(kMenuFile);
        while (stw_status_window_obj) stw_status_end();
        flt_filter_registry_dispose();
        stw_status_window_hooks.reset();
        StageTest::TearDown();
        fs::remove_all(folder_);
    }
    FM_FILE_IDENTIFIER_TYPE file_in(const fs::path& where, const char* name) {
        std::ofstream(where / name).put('x'); // the identifier is made for an existing file
        FM_FILE_IDENTIFIER_TYPE file{};
        EXPECT_TRUE(fm_file_identifier_path_set_f(&file, (where / name).c_str()));
        fs::remove(where / name);
        return file;
    }
    DT_DATA_HNDL options_set(int32_t start, int32_t end, int16_t inbetweens, int32_t format = kPng) {
        DT_DATA_HNDL directory = ef_export_file_options_directory_get_f(document_);
        EFO_EXPORT_FILE_OPTIONS_HNDL options = efo_export_file_options_hndl_get_f(directory);
        ef_export_file_options_hndl_initialize(options, document_, window_);
        (*options)->all_frames = 0;
        (*options)->start_frame = start;
        (*options)->end_frame = end;
        (*options)->inbetween_frames = inbetweens;
        (*options)->file_format = format;
        (*options)->demensions_kind = EFO_DIMENSIONS_CUSTOM;
        (*options)->height = 60;
        (*options)->width = 80;
        return directory;
    }
    DA_ANIMATE_DATA_TYPE_STRUCT* playing() {
        DT_DATA_HNDL data = dw_dance_window_animate_data_get_f(window_);
        return data ? da_animate_data_get_f(data) : nullptr;
    }
    // Plays until the export ends (at most n turns).
    void run_out(int n = 400) {
        for (int i = 0; i < n && playing(); ++i) turns(1);
    }
    std::vector<std::string> written() const {
        std::vector<std::string> names;
        // A save's hidden temporary is no file of the export's.
        for (const auto& entry : fs::directory_iterator(folder_))
            if (!entry.path().filename().string().starts_with(HF_TEMPORARY_PREFIX))
                names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Starts an export of frames start to end to `name` in the folder; the recorder's answer.
    int32_t start_export(int32_t start, int32_t end, int16_t inbetweens, const char* name) {
        DT_DATA_HNDL directory = options_set(start, end, inbetweens);
        FM_FILE_IDENTIFIER_TYPE file = file_in(folder_, name);
        EXPECT_FALSE(efo_export_file_options_file_set_e(directory, &file)); // as Export stores it
        return ef_export_image_file_f(document_, window_, &file, directory);
    }

    // A click on the status window's Cancel a few ticks on, on the clock that runs as it is
    // read; then played until the export ends.
    void cancel_click_and_run_out() {
        ASSERT_NE(stw_status_window_obj, nullptr);
        gm_2d_rect_type button{};
        stw_status_window_obj->child_find_f(STW_ITEM_CANCEL)->bounds_get(&button);
        gm_2d_rect_type content{};
        vw_view_window_screen_rect_get(stw_status_window_obj->id_get_f(), &content);
        const gm_2d_point_type at{int16_t(content.top + (button.top + button.bottom) / 2),
                                  int16_t(content.left + (button.left + button.right) / 2)};
        clock_install(true);
        const uint32_t clicked = hs_ticks_f() + 15;
        mouse(SDL_MOUSEBUTTONDOWN, at, clicked);
        mouse(SDL_MOUSEBUTTONUP, at, clicked + 2);
        run_out();
        clock_install(false);
    }

    fs::path folder_;
    DT_DATA_HNDL dancers_[3]{};
};

TEST_F(ExportTest, ImagesAreNumberedFromTheStartFrameWithTheirInBetweens) {
    struct Case {
        int32_t start, end;
        int16_t inbetweens;
        std::vector<std::string> files;
    } cases[] = {
        {0, 2, 1, {"walk0000.png", "walk0001.png", "walk0002.png", "walk0003.png", "walk0004.png"}},
        {4, 6, 1, {"walk0004.png", "walk0005.png", "walk0006.png", "walk0007.png", "walk0008.png"}},
        {3, 3, 2, {"walk.png"}},
    };
    for (const Case& c : cases) {
        for (const auto& entry : fs::directory_iterator(folder_)) fs::remove(entry.path());
        ASSERT_EQ(start_export(c.start, c.end, c.inbetweens, "walk.png"), EF_RECORDING_STARTED) << c.start;
        ASSERT_NE(playing(), nullptr);
        EXPECT_NE(stw_status_window_obj, nullptr) << "the frames are counted in a status window";
        run_out();
        EXPECT_EQ(playing(), nullptr) << "the export ended";
        EXPECT_EQ(stw_status_window_obj, nullptr) << "and its status window with it";
        EXPECT_FALSE(em_error_occurred_f());
        EXPECT_EQ(written(), c.files) << c.start;
        HI_IMAGE image;
        ASSERT_EQ(hi_image_read((folder_ / c.files.back()).string(), image), 0);
        EXPECT_EQ(image.width, 80);
        EXPECT_EQ(image.height, 60);
    }
}

// Every export leaves a line in the log: a finished image sequence and script, a cancelled
// movie.
TEST_F(ExportTest, EveryExportLeavesALineInTheLog) {
    const auto path_of = [&](const char* name) { return (folder_ / name).string(); };
    {
        const log_lines log;
        ASSERT_EQ(start_export(0, 2, 0, "walk.png"), EF_RECORDING_STARTED);
        run_out();
        EXPECT_TRUE(log.has_line_starting_f("Exported " + path_of("walk.png"))) << testing::PrintToString(log.added());
    }
    {
        mof_movie_output_filter_register();
        DT_DATA_HNDL directory = options_set(0, 40, 1, fourcc("MooV"));
        FM_FILE_IDENTIFIER_TYPE file = file_in(folder_, "walk.mov");
        const log_lines log;
        ASSERT_EQ(ef_export_image_file_f(document_, window_, &file, directory), EF_RECORDING_STARTED);
        cancel_click_and_run_out();
        EXPECT_TRUE(log.has_line_starting_f("Export to " + path_of("walk.mov") + " cancelled"))
            << testing::PrintToString(log.added());
    }
    {
        // Export Again, through the script writer.
        sco_script_output_filter_register();
        DT_DATA_HNDL directory = options_set(0, 12, 0, fourcc(".scp"));
        FM_FILE_IDENTIFIER_TYPE file = file_in(folder_, "walk.scp");
        ASSERT_FALSE(efo_export_file_options_file_set_e(directory, &file));
        std::ofstream(folder_ / "walk.scp").put('x'); // Export Again finds its target
        const log_lines log;
        EXPECT_EQ(ef_export_file_command_function_export_again(EF_COMMAND_EXPORT_AGAIN, 0, document_, CM_PHASE_RUN), 1);
        EXPECT_TRUE(log.has_line_starting_f("Exported " + path_of("walk.scp"))) << testing::PrintToString(log.added());
    }
    em_error_reset();
}

TEST_F(ExportTest, ImageNamesKeepTheExtensionAndGrowPast9999) {
    char name[256];
    ime_image_file_name_make("walk.png", 4, name);
    EXPECT_STREQ(name, "walk0004.png");
    ime_image_file_name_make("walk", 0, name);
    EXPECT_STREQ(name, "walk0000.");
    ime_image_file_name_make("a.b.tiff", 12345, name);
    EXPECT_STREQ(name, "a.b12345.tiff");
    EXPECT_EQ(ime_image_export_output_filter_f(6, 0, 0, 0, 0, 0, 0, 0, 0), 5);
    EXPECT_EQ(ime_image_export_output_filter_f(5, 0, 0, 0, 0, 0, 0, 0, 0), 1);
    EXPECT_EQ(ime_image_export_output_filter_f(7, 0, 0, 0, 0, 0, 0, 0, 0), 0);
}

// Cancel in the status window: the export ends at the frame in progress, the frames written so
// far stay whole, and nothing is shown. Pressed before the first frame, one frame is written.
TEST_F(ExportTest, CancelBeforeTheFirstFrameWritesThatFrameOnly) {
    ASSERT_EQ(start_export(0, 12, 1, "walk.png"), EF_RECORDING_STARTED);
    ASSERT_NE(stw_status_window_obj, nullptr);
    ve_view_class* cancel = stw_status_window_obj->child_find_f(STW_ITEM_CANCEL);
    ASSERT_NE(cancel, nullptr);
    stw_status_window_obj->childs_message_f(cancel, 0, 0);
    em_error_reset(); // as the main loop does after the click
    run_out();
    EXPECT_EQ(playing(), nullptr);
    EXPECT_EQ(stw_status_window_obj, nullptr);
    EXPECT_FALSE(em_error_occurred_f());
    EXPECT_EQ(written(), std::vector<std::string>{"walk0000.png"});
}

// A click on Cancel half way, on the clock that runs as it is read: the playback pauses for the
// click, the main loop gives it to the status window, the next frame ends the export.
TEST_F(ExportTest, ACancelClickHalfWayLeavesTheFramesSoFar) {
    ASSERT_EQ(start_export(0, 40, 1, "walk.png"), EF_RECORDING_STARTED);
    cancel_click_and_run_out();
    EXPECT_EQ(playing(), nullptr);
    EXPECT_EQ(stw_status_window_obj, nullptr);
    EXPECT_FALSE(em_error_occurred_f());
    const std::vector<std::string> files = written();
    EXPECT_GE(files.size(), 2u);
    EXPECT_LT(files.size(), 81u) << "ended before the last of 81 frames";
    for (const std::string& f : files) {
        HI_IMAGE image;
        EXPECT_EQ(hi_image_read((folder_ / f).string(), image), 0) << f;
    }
}

// A movie export counts its frames like an image sequence, and Cancel half-way leaves a
// closed movie of the frames recorded so far.
TEST_F(ExportTest, AMovieCancelledHalfWayIsClosedWithItsFrames) {
    mof_movie_output_filter_register();
    DT_DATA_HNDL directory = options_set(0, 40, 1, fourcc("MooV"));
    FM_FILE_IDENTIFIER_TYPE file = file_in(folder_, "walk.mov");
    ASSERT_EQ(ef_export_image_file_f(document_, window_, &file, directory), EF_RECORDING_STARTED);
    cancel_click_and_run_out();
    EXPECT_EQ(playing(), nullptr);
    EXPECT_FALSE(em_error_occurred_f());
    ASSERT_TRUE(fs::exists(folder_ / "walk.mov"));
    EXPECT_GT(fs::file_size(folder_ / "walk.mov"), 0u);
    if (std::system("command -v ffprobe >/dev/null 2>&1") != 0) return;
    const fs::path out = folder_ / "probe.txt";
    ASSERT_EQ(std::system(("ffprobe -v error -count_packets -select_streams v -show_entries stream=nb_read_packets "
                           "-of csv=p=0 '" +
                           (folder_ / "walk.mov").string() + "' > '" + out.string() + "'")
                              .c_str()),
              0);
    int packets = 0;
    std::ifstream(out) >> packets;
    EXPECT_GE(packets, 1);
    EXPECT_LT(packets, 81) << "ended before the last of 81 frames";
}

int error_shows = 0;
int32_t window_under_alert = -1;
std::string shown_message, shown_object; // what the first alert said
int16_t shown_action = 0;

// An error alert as the program shows one: its modal loop draws the windows under it again,
// the first time here.
void error_shown_over_window() {
    if (++error_shows != 1) return;
    shown_message = em_error_stack[0].message;
    shown_action = em_error_action_number;
    shown_object = em_error_action_object_str;
    vw_view_window_draw(window_under_alert, 0);
}

// A frame that cannot be written (its folder gone) ends the export: its error is shown once,
// saying why and naming the file, though the stage is drawn again under the alert, and the
// stage stops playing.
TEST_F(ExportTest, AFrameThatCannotBeWrittenEndsTheExportWithOneAlert) {
    fs::create_directories(folder_ / "gone");
    DT_DATA_HNDL directory = options_set(0, 12, 1);
    FM_FILE_IDENTIFIER_TYPE file = file_in(folder_ / "gone", "walk.png");
    ASSERT_FALSE(efo_export_file_options_file_set_e(directory, &file));
    // Folders are known by inode: held open, the removed folder's inode cannot be handed to a
    // folder another process makes meanwhile, which the search by identity would then find
    // and the frames would be written there.
    const int held = open((folder_ / "gone").c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(held, 0);
    fs::remove_all(folder_ / "gone");
    const PS_PLATFORM_SERVICES kept = ps_platform_services.get();
    PS_PLATFORM_SERVICES services = kept;
    services.error_display = error_shown_over_window;
    ps_platform_services.install(services);
    error_shows = 0;
    window_under_alert = window_;
    ASSERT_EQ(ef_export_image_file_f(document_, window_, &file, directory), EF_RECORDING_STARTED);
    run_out();
    close(held);
    ps_platform_services.install(kept);
    EXPECT_EQ(error_shows, 1);
    char not_found[256] = "";
    st_indexed_str_get_f(301, 9, not_found); // the platform's message for a missing folder
    EXPECT_EQ(shown_message, not_found);
    EXPECT_EQ(shown_action, 1) << "It happened while saving";
    EXPECT_EQ(shown_object, "walk0000.png");
    EXPECT_EQ(playing(), nullptr);
    EXPECT_EQ(stw_status_window_obj, nullptr);
    EXPECT_TRUE(written().empty());
}

TEST_F(ExportTest, ASecondExportWhileTheDancePlaysIsRefused) {
    ASSERT_EQ(start_export(0, 12, 1, "walk.png"), EF_RECORDING_STARTED);
    EXPECT_EQ(start_export(0, 12, 1, "run.png"), EF_RECORDING_FAILED);
    char message[256];
    em_error_message_get(message, sizeof message);
    char expected[256];
    st_string_get_f(expected, EF_STRING_ALREADY_PLAYING);
    EXPECT_STREQ(message, expected);
    em_error_reset();
    run_out();
    for (const std::string& f : written()) EXPECT_EQ(f.rfind("walk", 0), 0u) << f;
}

TEST_F(ExportTest, TheProposedNameFollowsTheDocumentAndTheFormat) {
    FM_FILE_IDENTIFIER_TYPE walk = file_in(folder_, "Walk.zva");
    ASSERT_FALSE(dc_document_save_as_file_e(document_, &walk));
    ffr_file_format_add_f(fourcc("ABCD"), "Test four");
    ffr_file_format_add_f(fourcc("AB  "), "Test two");
    struct Case {
        int32_t format;
        const char* stored;
        int32_t remembered;
        const char* proposed;
    } cases[] = {
        {kPng, "", 0, "Walk.png"},
        {fourcc("ABCD"), "", 0, "Walk.ABCD"},
        {fourcc("AB  "), "", 0, "Walk.AB"},
        {kPng, "Mine.png", kPng, "Mine.png"},
        {kPng, "Mine.png", fourcc("JPEG"), "Walk.png"},
    };
    DT_DATA_HNDL directory = options_set(0, 1, 0);
    for (const Case& c : cases) {
        EFO_EXPORT_FILE_OPTIONS_HNDL options = efo_export_file_options_hndl_get_f(directory);
        (*options)->file_format = c.format;
        std::strcpy((*options)->file_name, c.stored);
        char proposed[256];
        ef_export_file_name_propose(document_, directory, c.remembered, proposed);
        EXPECT_STREQ(proposed, c.proposed);
    }
}

template <int32_t kAnswer>
int32_t save_query(int32_t selector, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t) {
    return selector == fourcc("FLTQ") ? kAnswer : 5;
}

TEST_F(ExportTest, TheSaveDialogIsWantedUnlessTheFilterAnswersNo) {
    flt_filter_format_register_e(FLT_FILTER_KIND_EXPORT, fourcc("TQ05"), false, 0, "Five", save_query<5>, 0, 0,
                                 nullptr);
    flt_filter_format_register_e(FLT_FILTER_KIND_EXPORT, fourcc("TQ01"), false, 0, "One", save_query<1>, 0, 0, nullptr);
    flt_filter_format_register_e(FLT_FILTER_KIND_EXPORT, fourcc("TQ00"), false, 0, "None", save_query<0>, 0, 0,
                                 nullptr);
    flt_filter_format_register_e(FLT_FILTER_KIND_IMAGE_RECORDER, fourcc("TQR0"), false, 0, "Rec", save_query<0x100>, 0,
                                 0, nullptr);
    EXPECT_TRUE(ef_export_save_dialog_wanted_f(fourcc("TQ05")));
    EXPECT_TRUE(ef_export_save_dialog_wanted_f(fourcc("TQ01")));
    EXPECT_FALSE(ef_export_save_dialog_wanted_f(fourcc("TQ00")));
    EXPECT_FALSE(ef_export_save_dialog_wanted_f(fourcc("TQR0"))) << "the image recorder asked: its low byte";
    EXPECT_TRUE(ef_export_save_dialog_wanted_f(fourcc("NONE")));
}

// The menu item's text kept as the menus would keep it.
std::string menu_text = "Export Again";
void menu_text_set(int16_t, int16_t, const char* text) { menu_text = text; }
void menu_text_get(int16_t, int16_t, char* out) { std::strcpy(out, menu_text.c_str()); }

TEST_F(ExportTest, ExportAgainNamesItsTargetWhileItCanBeFound) {
    mn_menu_load(kMenuFile); // its items name their commands, Export Again among them
    MNH_MENU_HOOKS menus{};
    menus.item_string_set = menu_text_set;
    menus.item_string_get = menu_text_get;
    mnh_menu_hooks.install(menus);
    DT_DATA_HNDL directory = options_set(2, 2, 0);
    ASSERT_EQ(ef_export_file_command_function_export_again(EF_COMMAND_EXPORT_AGAIN, 0, document_, CM_PHASE_ENABLE), 0);
    char plain[256];
    cm_command_string_get_f(EF_COMMAND_EXPORT_AGAIN, plain, sizeof plain);
    std::ofstream(folder_ / "pose.png").put('x');
    FM_FILE_IDENTIFIER_TYPE target{};
    ASSERT_TRUE(fm_file_identifier_path_set_f(&target, (folder_ / "pose.png").c_str()));
    ASSERT_FALSE(efo_export_file_options_file_set_e(directory, &target));
    EXPECT_EQ(ef_export_file_command_function_export_again(EF_COMMAND_EXPORT_AGAIN, 0, document_, CM_PHASE_ENABLE), 1);
    char text[256];
    cm_command_string_get_f(EF_COMMAND_EXPORT_AGAIN, text, sizeof text);
    EXPECT_NE(std::string(text).find("pose.png"), std::string::npos) << text;
    // Run: the one frame written over the target, without asking.
    EXPECT_EQ(ef_export_file_command_function_export_again(EF_COMMAND_EXPORT_AGAIN, 0, document_, CM_PHASE_RUN), 1);
    run_out();
    HI_IMAGE image;
    EXPECT_EQ(hi_image_read((folder_ / "pose.png").string(), image), 0);
    EXPECT_EQ(written(), std::vector<std::string>{"pose.png"});
    fs::remove(folder_ / "pose.png");
    EXPECT_EQ(ef_export_file_command_function_export_again(EF_COMMAND_EXPORT_AGAIN, 0, document_, CM_PHASE_ENABLE), 0);
    cm_command_string_get_f(EF_COMMAND_EXPORT_AGAIN, text, sizeof text);
    EXPECT_STREQ(text, plain);
    EXPECT_EQ(ef_export_file_command_function_export_again(EF_COMMAND_EXPORT_AGAIN, 0, document_, 2), 255);
    // A sequence never writes its target's own name: its first image stands for it.
    ASSERT_EQ(start_export(0, 2, 0, "walk.png"), EF_RECORDING_STARTED);
    run_out();
    EXPECT_EQ(ef_export_file_command_function_export_again(EF_COMMAND_EXPORT_AGAIN, 0, document_, CM_PHASE_ENABLE), 1);
    cm_command_string_get_f(EF_COMMAND_EXPORT_AGAIN, text, sizeof text);
    EXPECT_NE(std::string(text).find("walk.png"), std::string::npos) << text;
    fs::remove(folder_ / "walk0000.png");
    EXPECT_EQ(ef_export_file_command_function_export_again(EF_COMMAND_EXPORT_AGAIN, 0, document_, CM_PHASE_ENABLE), 0);
    mnh_menu_hooks.reset();
}

// Export records the front stage window; Export Again records that same window though another
// stage window of the dance has come to the front meanwhile.
TEST_F(ExportTest, ExportAgainRecordsTheWindowTheExportRecorded) {
    options_set(0, 2, 0);
    const gm_2d_rect_type r{100, 300, 500, 900};
    const int32_t second = vw_view_window_create_f(VW_WINDOW_KIND_STAGE, document_, &r, 0, "Stage");
    ASSERT_NE(second, -1);
    vw_view_window_show(second);
    vw_view_window_select(window_);
    vw_view_window_layer_maintain_do();
    FM_FILE_IDENTIFIER_TYPE place = file_in(folder_, "place.png");
    fmd_default_location_set_f(&place);
    return_key(); // the Export dialog's OK
    return_key(); // the save dialog keeps the proposed name
    ASSERT_EQ(ef_export_file_command_function(EF_COMMAND_EXPORT, 0, document_, CM_PHASE_RUN), 1);
    EXPECT_TRUE(dw_dance_window_animate_data_get_f(window_)) << "the front stage window records";
    run_out();
    ASSERT_EQ(written().size(), 3u);
    vw_view_window_select(second);
    vw_view_window_layer_maintain_do();
    ASSERT_EQ(ef_export_file_command_function_export_again(EF_COMMAND_EXPORT_AGAIN, 0, document_, CM_PHASE_RUN), 1);
    EXPECT_TRUE(dw_dance_window_animate_data_get_f(window_)) << "the window the export recorded";
    EXPECT_FALSE(dw_dance_window_animate_data_get_f(second));
    run_out();
    EXPECT_FALSE(em_error_occurred_f());
}

// The dialog stores From and To 1-based as 0-based frames, an end before the start moved up to
// it; choosing another format and OK clears the name chosen for the old one.
TEST_F(ExportTest, TheDialogStoresTheRangeAndForgetsTheNameOfAnotherFormat) {
    DT_DATA_HNDL directory = options_set(0, 12, 1, 0);
    std::strcpy((*efo_export_file_options_hndl_get_f(directory))->file_name, "Mine.png");
    flt_filter_format_register_e(FLT_FILTER_KIND_EXPORT, fourcc("TDOC"), false, 0, "Document", save_query<1>, 0, 0,
                                 nullptr);
    auto* dialog = new edc_export_file_dialog_class;
    ASSERT_NE(dialog->export_file_dialog_init_e(document_, directory, 1, window_), -1);
    ftl_filter_list_class* list = dialog->format_list_view_get_f();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->row_count_get_f(), 1 + flt_filter_count_get_f(FLT_FILTER_KIND_IMAGE_RECORDER))
        << "the document format and the image formats";
    dialog->format_set(FLT_FILTER_KIND_IMAGE_RECORDER, kPng);
    dialog->format_change();
    dialog->item_long_set_e(EDC_ITEM_FROM, 5);
    dialog->item_long_set_e(EDC_ITEM_TO, 3);
    EXPECT_TRUE(dialog->item_values_validate_f());
    EXPECT_TRUE(dialog->item_values_store_f());
    EFO_EXPORT_FILE_OPTIONS_HNDL options = efo_export_file_options_hndl_get_f(directory);
    EXPECT_EQ(+(*options)->start_frame, 4);
    EXPECT_EQ(+(*options)->end_frame, 4);
    EXPECT_EQ(+(*options)->inbetween_frames, 1);
    EXPECT_STREQ((*options)->file_name, "") << "another format than at opening";
    EXPECT_TRUE(dt_data_field_hndl_get_f(directory, EF_RENDER_SETTINGS_KIND)) << "the render settings chosen";
    dialog->dispose();
}

int32_t sizes_hidden(int32_t selector, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t) {
    return selector == ZV_SELECTOR_DIMENSIONS_SHOWN ? 0 : 5;
}

// A frame size of no pixels, or past 16 bits, or no number at all, keeps the dialog up with an
// alert naming the field, as a frame outside the dance does (OK then stores nothing); the
// refused field is left with the keyboard focus, selected for typing. A format that hides the
// sizes is not held up by them.
TEST_F(ExportTest, TheDialogRefusesAFrameSizeItCannotRecord) {
    DT_DATA_HNDL directory = options_set(0, 12, 1);
    flt_filter_format_register_e(FLT_FILTER_KIND_EXPORT, fourcc("TNSZ"), false, 0, "No sizes", sizes_hidden, 0, 0,
                                 nullptr);
    auto* dialog = new edc_export_file_dialog_class;
    ASSERT_NE(dialog->export_file_dialog_init_e(document_, directory, 1, window_), -1);
    dialog->format_list_default_select_f(FLT_FILTER_KIND_EXPORT, fourcc("TNSZ"));
    dialog->item_string_set_e(EDC_ITEM_HEIGHT, "0");
    EXPECT_TRUE(dialog->item_values_validate_f()) << "the sizes hidden";
    dialog->format_list_default_select_f(FLT_FILTER_KIND_IMAGE_RECORDER, kPng);
    dialog->item_value_set_e(EDC_ITEM_CUSTOM_SIZE, 1);
    constexpr char kSize[] = "^0 must be a whole number of pixels from ^1 to ^2.";
    constexpr char kFrame[] = "^0 must be a frame from ^1 to ^2.";
    struct Case {
        int16_t item;
        const char* typed;
        const char* alert; // empty: accepted
    } cases[] = {
        {EDC_ITEM_HEIGHT, "0", "Height must be a whole number of pixels from 1 to 32767."},
        {EDC_ITEM_WIDTH, "0", "Width must be a whole number of pixels from 1 to 32767."},
        {EDC_ITEM_WIDTH, "40000", "Width must be a whole number of pixels from 1 to 32767."},
        {EDC_ITEM_HEIGHT, "", "Height must be a whole number of pixels from 1 to 32767."},
        {EDC_ITEM_HEIGHT, "-5", "Height must be a whole number of pixels from 1 to 32767."},
        {EDC_ITEM_TO, "50", "To Frame must be a frame from 1 to 13."},
        {EDC_ITEM_WIDTH, "32767", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.item) + ": " + c.typed);
        dialog->item_string_set_e(EDC_ITEM_TO, "13");
        dialog->item_string_set_e(EDC_ITEM_HEIGHT, "1");
        dialog->item_string_set_e(EDC_ITEM_WIDTH, "80");
        dialog->item_string_set_e(c.item, c.typed);
        dm_alert_last_shown_reset();
        EXPECT_EQ(dialog->item_values_validate_f(), !*c.alert);
        if (!*c.alert) {
            EXPECT_EQ(dm_alert_last_shown_f(), 0);
            continue;
        }
        const bool frame = c.item == EDC_ITEM_TO;
        EXPECT_EQ(dm_alert_last_shown_f(), frame ? EDC_ALERT_RANGE : EDC_ALERT_SIZE_RANGE);
        EXPECT_EQ(dm_parameters_substituted_f(frame ? kFrame : kSize), c.alert);
        auto* field = dynamic_cast<tev_text_edit_view*>(dialog->child_find_f(c.item));
        ASSERT_NE(field, nullptr);
        EXPECT_TRUE(field->keyboard_focus_get_f()) << "left to be typed over";
    }
    dialog->dispose();
}

// The stage after an export has played it, on the SDL2 backend (offscreen driver): the export
// starts from the window's redraw, as the program's does, and whether it ends inside that
// redraw (one frame) or later (several), the stage is left as a fresh redraw draws it, the
// selected dancer's fields shown. The first case is saved as a PNG in the build folder.
class ExportEndScreenshot : public ExportTest {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        ExportTest::SetUp();
    }
    hs_backend_kind backend() const override { return HS_BACKEND_SDL; }
    // The stage view's pixels (0xRRGGBB) on the screen read now.
    std::vector<uint32_t> view_pixels(const char* name = nullptr) const {
        const std::vector<uint32_t> shot = zv_screen_shot(kWidth, kHeight, name);
        gm_2d_rect_type bounds{}, content{};
        view_->bounds_get(&bounds);
        vw_view_window_screen_rect_get(window_, &content);
        std::vector<uint32_t> pixels;
        for (int v = content.top + bounds.top; v < content.top + bounds.bottom; ++v)
            for (int h = content.left + bounds.left; h < content.left + bounds.right; ++h)
                pixels.push_back(shot[size_t(v) * kWidth + size_t(h)] & 0xFFFFFFu);
        return pixels;
    }
};

TEST_F(ExportEndScreenshot, TheStageIsDrawnWholeWithItsFieldsWhenTheExportEnds) {
    struct Case {
        const char* name;
        int32_t end_frame;
        int16_t dimensions;
    } cases[] = {
        {"one frame, custom size", 0, EFO_DIMENSIONS_CUSTOM},
        {"thirteen frames, custom size", 12, EFO_DIMENSIONS_CUSTOM},
        {"one frame, window size", 0, EFO_DIMENSIONS_WINDOW},
    };
    const char* saved = "stage_after_export.png";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        select(dancers_[1], 0, 1);
        DT_DATA_HNDL directory = options_set(0, c.end_frame, 0); // 80 x 60: far smaller than the view
        (*efo_export_file_options_hndl_get_f(directory))->demensions_kind = c.dimensions;
        FM_FILE_IDENTIFIER_TYPE file = file_in(folder_, "walk.png");
        ASSERT_FALSE(efo_export_file_options_file_set_e(directory, &file));
        ASSERT_EQ(ef_export_image_file_f(document_, window_, &file, directory), EF_RECORDING_STARTED);
        // The window's redraw comes first, then idle time plays what is left.
        for (int i = 0; i < 400 && playing(); ++i) {
            zv_updates_run();
            turns(1);
        }
        ASSERT_EQ(playing(), nullptr);
        ASSERT_FALSE(em_error_occurred_f());
        zv_updates_run();
        const std::vector<uint32_t> after = view_pixels(saved);
        saved = nullptr;
        vw_view_window_touch(window_, nullptr);
        zv_updates_run();
        const std::vector<uint32_t> fresh = view_pixels();
        ASSERT_EQ(after.size(), fresh.size());
        size_t differ = 0;
        for (size_t i = 0; i < after.size(); ++i) differ += after[i] != fresh[i];
        EXPECT_LE(differ, after.size() / 200) << "the stage as a fresh redraw draws it";
        vic_view_item_class* turn = vi_view_item_hndl_get_f(window_, SG_ITEM_TURN);
        ASSERT_NE(turn, nullptr);
        EXPECT_TRUE(turn->visable_f()) << "the selected dancer's fields are shown again";
    }
}

class GatherMedia : public ExportTest {
protected:
    // A stored path in the document naming the file.
    void media_refer(const fs::path& path) {
        FM_FILE_IDENTIFIER_TYPE file{};
        ASSERT_TRUE(fm_file_identifier_path_set_f(&file, path.c_str()));
        FP_FILE_PATH_TYPE record = fp_file_path_create_f();
        ASSERT_TRUE(record);
        ASSERT_FALSE(fp_file_path_set_e(record, &file));
        ASSERT_FALSE(dt_data_element_hndl_insert_e(dc_document_data_hndl_get_f(document_), record, -1));
    }
    std::vector<std::string> paths_now() {
        std::vector<std::string> out;
        DT_DATA_HNDL found = dts_data_search_f(dc_document_data_hndl_get_f(document_), DT_DATA_KIND_FILE_PATH, 1);
        for (int32_t i = 0; i < dt_data_element_count_get_f(found); ++i) {
            FM_FILE_IDENTIFIER_TYPE file{};
            fp_file_path_indentifier_get_f(dt_data_element_hndl_get_f(found, i), &file);
            char path[1024];
            fm_file_identifier_path_get_f(&file, path, sizeof path);
            out.push_back(path);
        }
        dt_data_dispose(found);
        return out;
    }
};

// Onto the document's own file: the media copied beside it into Walk.media (two of one name
// from different folders under distinct names), the paths re-pointed, the document saved in
// place; a second gathering copies nothing.
TEST_F(GatherMedia, OntoItsOwnFileRepointsAndSavesInPlace) {
    fs::create_directories(folder_ / "a");
    fs::create_directories(folder_ / "b");
    std::ofstream(folder_ / "a" / "skin.png") << "first";
    std::ofstream(folder_ / "b" / "skin.png") << "second";
    std::ofstream(folder_ / "a" / "notes.txt") << "not a medium";
    media_refer(folder_ / "a" / "skin.png");
    media_refer(folder_ / "b" / "skin.png");
    media_refer(folder_ / "a" / "notes.txt");
    FM_FILE_IDENTIFIER_TYPE own = file_in(folder_, "Walk.zva");
    ASSERT_FALSE(dc_document_save_as_file_e(document_, &own));
    const auto saved_before = fs::last_write_time(folder_ / "Walk.zva");
    EXPECT_EQ(gmf_gather_media_files_export_do_f(nullptr, document_, &own), 0);
    ASSERT_FALSE(em_error_occurred_f());
    const fs::path media = folder_ / "Walk.media";
    ASSERT_TRUE(fs::is_directory(media));
    std::vector<std::string> copies;
    for (const auto& entry : fs::directory_iterator(media)) copies.push_back(entry.path().filename().string());
    std::sort(copies.begin(), copies.end());
    EXPECT_EQ(copies, (std::vector<std::string>{"skin 2.png", "skin.png"}));
    std::string first, second;
    std::ifstream(media / "skin.png") >> first;
    std::ifstream(media / "skin 2.png") >> second;
    EXPECT_EQ(first, "first");
    EXPECT_EQ(second, "second");
    EXPECT_EQ(paths_now(), (std::vector<std::string>{(media / "skin.png").string(), (media / "skin 2.png").string(),
                                                     (folder_ / "a" / "notes.txt").string()}));
    EXPECT_NE(fs::last_write_time(folder_ / "Walk.zva"), saved_before) << "saved in place";
    const auto copied = fs::last_write_time(media / "skin 2.png");
    EXPECT_EQ(gmf_gather_media_files_export_do_f(nullptr, document_, &own), 0);
    EXPECT_EQ(fs::last_write_time(media / "skin 2.png"), copied) << "gathered before: not copied again";
    copies.clear();
    for (const auto& entry : fs::directory_iterator(media)) copies.push_back(entry.path().filename().string());
    EXPECT_EQ(copies.size(), 2u);
}

TEST_F(GatherMedia, TheFiltersHideSizesAndInBetweens) {
    for (auto entry : {gmf_gather_media_files_filter_f, sif_skeleton_info_filter_f, zvo_zva_output_filter_f}) {
        EXPECT_EQ(entry(5, 0, 0, 0, 0, 0, 0, 0, 0), 0);
        EXPECT_EQ(entry(7, 0, 0, 0, 0, 0, 0, 0, 0), 1);
        EXPECT_EQ(entry(fourcc("FLTQ"), 0, 0, 0, 0, 0, 0, 0, 0), 5);
    }
    EXPECT_EQ(gmf_gather_media_files_filter_f(fourcc("FLFR"), 0, 0, 0, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(zvo_zva_output_filter_f(fourcc("FLFR"), 0, 0, 0, 0, 0, 0, 0, 0), 5);
}

} // namespace

// Batch conversion: which files of a folder a run converts, the log it writes, the summary
// error, a mapping model without figures, its 'FLZV' record, two sources meeting on one
// destination; and the Convert dialog's items over the settings.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dance/export_options.h"
#include "dt_data/dt_data_variables.h"
#include "external_code_interface/filter_registry.h"
#include "file/file_paths.h"
#include "host/files/files.h"
#include "import_and_export/builtin_export_filters.h"
#include "import_and_export/convert.h"
#include "import_and_export/convert_dialog.h"
#include "platform/dialog_script.h"
#include "host/gfx2d/gfx2d.h"
#include "stage/stage_fixture.h"
#include "support/screenshot_path.h"

namespace fs = std::filesystem;

namespace {

constexpr int32_t kExt = fourcc("EXTF");

// A document-export filter of the format 'EXTF' (extension "ext") that writes "converted".
int32_t ext_filter(int32_t selector, intptr_t, intptr_t, intptr_t a3, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t) {
    if (selector != ZV_SELECTOR_OUTPUT) return EXC_ANSWER_NOT_HANDLED;
    char path[1024] = "";
    fm_file_identifier_path_get_f(reinterpret_cast<FM_FILE_IDENTIFIER_TYPE*>(a3), path, sizeof path);
    std::ofstream(path) << "converted";
    return 0;
}

class Convert : public StageTest {
protected:
    void SetUp() override {
        StageTest::SetUp();
        ffr_file_format_extension_set_f(kExt, "ext");
        flt_filter_format_register_e(FLT_FILTER_KIND_EXPORT, kExt, false, 0, "Ext", ext_filter, 0, 0, nullptr);
        root_ = fs::temp_directory_path() / ("zv-convert-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "in");
        settings_ = ef_export_file_options_directory_create_f();
        ASSERT_TRUE(settings_);
        dt_data_kind_set(settings_, EF_CONVERT_SETTINGS_KIND);
        (*efo_export_file_options_hndl_get_f(settings_))->file_format = kExt;
        dancer_add(0.0f, 0.0f);
    }
    void TearDown() override {
        dt_data_dispose(settings_);
        flt_filter_registry_dispose();
        fs::remove_all(root_);
        StageTest::TearDown();
    }
    FM_FILE_IDENTIFIER_TYPE id(const fs::path& path) {
        FM_FILE_IDENTIFIER_TYPE out;
        fmi_file_identifier_null_set(&out);
        int16_t volume = 0;
        int32_t folder = 0;
        EXPECT_EQ(hf_path_to_folder(path.parent_path().string(), volume, folder), 0) << path;
        out.volume_ref_num = volume;
        out.directory_id = folder;
        fmi_file_identifier_name_set_f(&out, path.filename().c_str());
        return out;
    }
    // The fixture's dance saved under the path (the document keeps its own file).
    void dance_save(const fs::path& path) {
        const int32_t copy = dc_document_duplicate_f(document_);
        FM_FILE_IDENTIFIER_TYPE file = id(path);
        ASSERT_FALSE(dc_document_save_as_file_e(copy, &file));
        dc_document_dispose_f(copy, false);
    }
    uint8_t run(const FM_FILE_IDENTIFIER_TYPE* log, const FM_FILE_IDENTIFIER_TYPE* model = nullptr) {
        FM_FILE_IDENTIFIER_TYPE source = id(root_ / "in"), destination = id(root_ / "out");
        return ef_convert_directory_files_f(&source, EF_CONVERT_NATIVE_FORMAT, &destination, kExt, settings_, 0, -1, log,
                                            model);
    }
    std::string text(const fs::path& path) {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::vector<std::string> written() {
        std::vector<std::string> names;
        if (fs::exists(root_ / "out"))
            for (const auto& e : fs::directory_iterator(root_ / "out")) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
    fs::path root_;
    DT_DATA_HNDL settings_;
};

TEST_F(Convert, OnlyVisibleFilesOfTheSourceFormatAreConverted) {
    dance_save(root_ / "in" / "a.zva");
    dance_save(root_ / "in" / ".c.zva");
    std::ofstream(root_ / "in" / "b.txt") << "notes";
    EXPECT_EQ(run(nullptr), 1);
    EXPECT_FALSE(em_error_occurred_f());
    EXPECT_EQ(written(), std::vector<std::string>{"a.ext"});
    EXPECT_EQ(text(root_ / "out" / "a.ext"), "converted");
}

TEST_F(Convert, ErrorsAreLoggedCountedAndSummedUpNamingTheLog) {
    std::ofstream(root_ / "in" / "bad1.zva") << "not a dance";
    std::ofstream(root_ / "in" / "bad2.zva") << "nor this";
    dance_save(root_ / "in" / "good.zva");
    const FM_FILE_IDENTIFIER_TYPE log = id(root_ / "run.log");
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(run(&log), 1);
        EXPECT_EQ(ef_error_count, 2);
        const std::string written_log = text(root_ / "run.log");
        const std::string end = "\rConversion Finished\r2 Errors occurred, search file for ***ERROR";
        ASSERT_GE(written_log.size(), end.size());
        EXPECT_EQ(written_log.substr(written_log.size() - end.size()), end);
        EXPECT_EQ(written_log.find("\rConversion Finished"), written_log.rfind("\rConversion Finished"))
            << "the log is rewritten by every run";
        EXPECT_NE(written_log.find("***ERROR:\r"), std::string::npos);
        char message[256] = "";
        em_error_message_get(message, sizeof message);
        EXPECT_STREQ(message, "2 errors occurred during conversion. Check run.log for details");
        em_error_reset();
        int records = 0;
        for (int32_t i = 0; i < dt_data_element_count_get_f(settings_); ++i) {
            DT_DATA_HNDL child = dt_data_element_hndl_get_f(settings_, i);
            records += child && dt_data_kind_get_f(child) == DT_DATA_KIND_FILE_PATH &&
                       dt_data_id_get_f(child) == EF_CONVERT_PATH_RUN_LOG;
        }
        EXPECT_EQ(records, 1) << "each run replaces its log record";
    }
    EXPECT_EQ(written(), std::vector<std::string>{"good.ext"});
    // Without a log the errors are still counted and summed up.
    EXPECT_EQ(run(nullptr), 1);
    char message[256] = "";
    em_error_message_get(message, sizeof message);
    EXPECT_STREQ(message, "2 errors occurred during conversion");
    em_error_reset();
}

TEST_F(Convert, AModelWithoutFiguresStopsTheRunBeforeAnyFile) {
    dance_save(root_ / "in" / "a.zva");
    int32_t empty = -1;
    ASSERT_FALSE(dc_document_create_e(DC_KIND_DANCE, &empty));
    const FM_FILE_IDENTIFIER_TYPE model = id(root_ / "model.zva"), log = id(root_ / "run.log");
    ASSERT_FALSE(dc_document_save_as_file_e(empty, &model));
    dc_document_dispose_f(empty, false);
    EXPECT_EQ(run(&log, &model), 0);
    char message[256] = "";
    em_error_message_get(message, sizeof message);
    EXPECT_STREQ(message, "Must contain a figure");
    em_error_reset();
    EXPECT_NE(text(root_ / "run.log").find("***ERROR:\rMust contain a figure\r"), std::string::npos)
        << text(root_ / "run.log");
    EXPECT_TRUE(written().empty());
}

TEST_F(Convert, ASecondSourceMeetingAWrittenDestinationIsAnErrorNotAnOverwrite) {
    ffr_file_format_extension_insert_f(EF_CONVERT_NATIVE_FORMAT, "dan", -1);
    dance_save(root_ / "in" / "walk.dan");
    std::ofstream(root_ / "in" / "walk.zva") << "not a dance either";
    dance_save(root_ / "in" / "walk.zva");
    EXPECT_EQ(run(nullptr), 1);
    EXPECT_EQ(ef_error_count, 1);
    EXPECT_EQ(written(), std::vector<std::string>{"walk.ext"});
    em_error_reset();
}

} // namespace

namespace {

class ConvertDialog : public Convert {
protected:
    void SetUp() override {
        Convert::SetUp();
        zvo_zva_output_filter_register(); // as the command does while the dialog runs
    }
    cvd_convert_dialog_class* open(FM_FILE_IDENTIFIER_TYPE* current) {
        auto* dialog = new cvd_convert_dialog_class;
        EXPECT_NE(dialog->convert_dialog_init_e(current, settings_), -1);
        return dialog;
    }
    void hit(cvd_convert_dialog_class* dialog, int16_t item) {
        dialog->childs_message_f(dialog->child_find_f(item), 0, 0);
    }
};

TEST_F(ConvertDialog, WithoutAFrontDocumentTheCurrentFileItemIsHiddenAndOff) {
    dtv_data_variable_store_add_f(settings_, DTV_TYPE_CHAR, true);
    dtv_data_variable_char_set_f(settings_, EF_CONVERT_USE_CURRENT_FILE, 1);
    cvd_convert_dialog_class* dialog = open(nullptr);
    EXPECT_FALSE(dialog->child_find_f(CVD_ITEM_CURRENT_FILE)->visable_get_f());
    EXPECT_EQ(dialog->item_value_get_f(CVD_ITEM_CURRENT_FILE), 0);
    // The destination list shows the native format once, first.
    ftl_filter_list_class* list = dialog->format_list_view_get_f();
    EXPECT_EQ(list->format_row_find_f(EF_CONVERT_NATIVE_FORMAT), 0);
    dialog->dispose();
}

TEST_F(ConvertDialog, MappingOnAModelWithoutOneOpensTheChooserWhoseCancelTurnsItOff) {
    cvd_convert_dialog_class* dialog = open(nullptr);
    EXPECT_FALSE(dialog->child_find_f(CVD_ITEM_MODEL_CHOOSE)->visable_get_f());
    escape_key(); // the model chooser, opened at once, is cancelled
    hit(dialog, CVD_ITEM_RETARGET);
    EXPECT_EQ(dialog->item_value_get_f(CVD_ITEM_RETARGET), 0);
    EXPECT_EQ(dtv_data_variable_char_get_f(dialog->filter_globals_get_f(), EF_CONVERT_RETARGET, 9), 0);
    EXPECT_FALSE(dialog->child_find_f(CVD_ITEM_MODEL_CHOOSE)->visable_get_f());
    EXPECT_FALSE(em_error_occurred_f());
    dialog->dispose();
}

} // namespace

namespace {

class ConvertDialogScreenshot : public ConvertDialog {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        ConvertDialog::SetUp();
    }
    hs_backend_kind backend() const override { return HS_BACKEND_SDL; }
};

TEST_F(ConvertDialogScreenshot, AFolderToConvertWithALogOnTheSdlBackend) {
    FM_FILE_IDENTIFIER_TYPE source = id(root_ / "in"), log = id(root_ / "run.log");
    fs::create_directories(root_ / "out");
    FM_FILE_IDENTIFIER_TYPE destination = id(root_ / "out");
    fpd_file_path_directory_file_id_set(settings_, EF_CONVERT_PATH_SOURCE, &source);
    fpd_file_path_directory_file_id_set(settings_, EF_CONVERT_PATH_DESTINATION, &destination);
    fpd_file_path_directory_file_id_set(settings_, EF_CONVERT_PATH_LOG, &log);
    dtv_data_variable_store_add_f(settings_, DTV_TYPE_CHAR, true);
    dtv_data_variable_char_set_f(settings_, EF_CONVERT_LOG, 1);
    dtv_data_variable_char_set_f(settings_, EF_CONVERT_RETARGET, 1);
    FM_FILE_IDENTIFIER_TYPE current = id(root_ / "in");
    cvd_convert_dialog_class* dialog = open(&current);
    const int32_t window = dialog->id_get_f();
    EXPECT_TRUE(dialog->child_find_f(CVD_ITEM_CURRENT_FILE)->visable_get_f());
    EXPECT_TRUE(dialog->child_find_f(CVD_ITEM_LOG_CHOOSE)->visable_get_f());
    EXPECT_TRUE(dialog->child_find_f(CVD_ITEM_MODE_NEVER)->visable_get_f()) << "re-targeting shows its modes";
    vw_view_window_select(window);
    vw_view_window_layer_maintain_do();
    vw_view_window_touch(window, nullptr);
    EventRecord event{};
    for (int i = 0; i < 20 && he_event_next_wait_f(HE_UPDATE_MASK, &event, 1, nullptr); ++i) ev_event_dispatch_f(&event, 0);
    hs_screen_present();
    std::vector<uint32_t> shot(size_t(kWidth) * kHeight, 0);
    ASSERT_FALSE(hs_screen_read_back_e(reinterpret_cast<uint8_t*>(shot.data()), kWidth * 4));
    const std::string path = zv_screenshot_path("convert_dialog.png");
    hg_surface surface{kWidth, kHeight, kWidth * 4, reinterpret_cast<uint8_t*>(shot.data())};
    EXPECT_TRUE(hg_png_write(path.c_str(), &surface)) << path;
    dialog->dispose();
}

} // namespace

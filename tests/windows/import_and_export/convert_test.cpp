// Batch conversion: which files of a folder a run converts, the log it writes, the summary
// error, a mapping model without figures, its 'FLZV' record, two sources meeting on one
// destination; and the Convert dialog's items over the settings.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/memory_manager.h"
#include "core/status.h"
#include "dance/animation_file_reader.h"
#include "dt_data/dt_data_file.h"
#include "dance/export_options.h"
#include "dance_commands/paste_special_dialog.h"
#include "edit_motion/geometry_edits.h"
#include "filter_dialogs/status_window.h"
#include "paste_engine/paste_params.h"
#include "skeleton/human_skeleton.h"
#include "skeleton/joint.h"
#include "skeleton/joint_data.h"
#include "skeleton/joint_map.h"
#include "skeleton/skeleton.h"
#include "support/sdl_mouse_event.h"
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
#include "support/log_lines.h"
#include "support/screen_shot.h"
#include "support/screenshot_path.h"

namespace fs = std::filesystem;

namespace {

constexpr int32_t kExt = fourcc("EXTF");

// A document-export filter of the format 'EXTF' (extension "ext") that writes "converted".
int32_t ext_filter(int32_t selector, intptr_t, intptr_t, intptr_t a3, intptr_t, intptr_t, intptr_t, intptr_t,
                   intptr_t) {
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
        return ef_convert_directory_files_f(&source, EF_CONVERT_NATIVE_FORMAT, &destination, kExt, settings_, 0, -1,
                                            log, model);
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

// One bad file is one error (never "1 errors"), two are two; each run rewrites the log.
TEST_F(Convert, ErrorsAreLoggedCountedAndSummedUpNamingTheLog) {
    dance_save(root_ / "in" / "good.zva");
    const FM_FILE_IDENTIFIER_TYPE log = id(root_ / "run.log");
    const struct {
        const char* bad;
        int32_t count;
        const char* log_end;
        const char* message;
        const char* message_without_log;
    } cases[] = {
        {"bad1.zva", 1, "\rConversion Finished\r1 Error occurred, search file for ***ERROR",
         "1 error occurred during conversion. Check run.log for details", "1 error occurred during conversion"},
        {"bad2.zva", 2, "\rConversion Finished\r2 Errors occurred, search file for ***ERROR",
         "2 errors occurred during conversion. Check run.log for details", "2 errors occurred during conversion"},
    };
    for (const auto& c : cases) {
        std::ofstream(root_ / "in" / c.bad) << "not a dance";
        for (int pass = 0; pass < 2; ++pass) {
            const log_lines program_log;
            EXPECT_EQ(run(&log), 1);
            EXPECT_EQ(
                program_log.added(),
                std::vector<std::string>{"Converted " + (root_ / "in").string() + " into " + (root_ / "out").string() +
                                         ": " + std::to_string(c.count) + (c.count == 1 ? " error" : " errors")});
            EXPECT_EQ(ef_error_count, c.count);
            const std::string written_log = text(root_ / "run.log");
            const std::string end = c.log_end;
            ASSERT_GE(written_log.size(), end.size());
            EXPECT_EQ(written_log.substr(written_log.size() - end.size()), end);
            EXPECT_EQ(written_log.find("\rConversion Finished"), written_log.rfind("\rConversion Finished"))
                << "the log is rewritten by every run";
            EXPECT_NE(written_log.find("***ERROR:\r"), std::string::npos);
            char message[256] = "";
            em_error_message_get(message, sizeof message);
            EXPECT_STREQ(message, c.message);
            em_error_reset();
            int records = 0;
            for (int32_t i = 0; i < dt_data_element_count_get_f(settings_); ++i) {
                DT_DATA_HNDL child = dt_data_element_hndl_get_f(settings_, i);
                records += child && dt_data_kind_get_f(child) == DT_DATA_KIND_FILE_PATH &&
                           dt_data_id_get_f(child) == EF_CONVERT_PATH_RUN_LOG;
            }
            EXPECT_EQ(records, 1) << "each run replaces its log record";
        }
        // Without a log the errors are still counted and summed up.
        EXPECT_EQ(run(nullptr), 1);
        char message[256] = "";
        em_error_message_get(message, sizeof message);
        EXPECT_STREQ(message, c.message_without_log);
        em_error_reset();
    }
    EXPECT_EQ(written(), std::vector<std::string>{"good.ext"});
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

// An error pending before a file's conversion is its answer, as every writer's: the file is
// neither read nor written, the error stays as it was and counts as none of the run's.
TEST_F(Convert, AnErrorPendingBeforeIsTheAnswerAndNothingIsWritten) {
    dance_save(root_ / "in" / "a.zva");
    fs::create_directories(root_ / "out");
    const FM_FILE_IDENTIFIER_TYPE source = id(root_ / "in" / "a.zva"), out = id(root_ / "out" / "a.ext");
    const int32_t errors_before = ef_error_count;
    em_error_report(HF_PARAM_ERR, EM_MANAGER_PLATFORM);
    EXPECT_EQ(ef_convert_file_f(&source, -1, &out, settings_, nullptr, DC_NO_DOCUMENT), 0);
    int32_t code = 0;
    int16_t manager = 0, level = 0;
    ASSERT_EQ(em_error_count_get_f(), 1);
    ASSERT_TRUE(em_error_get(&code, &manager, &level));
    EXPECT_EQ(code, HF_PARAM_ERR);
    EXPECT_EQ(manager, EM_MANAGER_PLATFORM);
    em_error_reset();
    EXPECT_EQ(ef_error_count, errors_before);
    EXPECT_TRUE(written().empty());
}

// A dance document of one figure of its own, three joints in a chain named as the human
// figure's first three, which needs a joint map from the human figure; of the height (0: as
// its bare joints give it) and saved under the path.
void three_joint_model_save(const FM_FILE_IDENTIFIER_TYPE* file, float height = 1.8f) {
    int32_t model = -1;
    ASSERT_FALSE(dc_document_create_e(DC_KIND_DANCE, &model));
    SK_SKELETON_HNDL skeleton = sk_skeleton_hndl_create_f();
    ASSERT_TRUE(skeleton);
    for (int16_t parent : {-1, 0, 1}) {
        const int16_t n = skj_joint_create_f(skeleton);
        skj_joint_parent_set_e(skeleton, n, parent);
        const coord3 offset{0, parent < 0 ? 1.0f : 0.4f, 0};
        skj_joint_offset_set_e(skeleton, n, &offset);
        char name[256] = "";
        skj_joint_name_get_e(hms_human_skeleton_get_f(), n, name);
        skj_joint_name_set_e(skeleton, n, name);
    }
    ASSERT_TRUE(jtm_joint_mapping_needed_f(hms_human_skeleton_get_f(), skeleton));
    DT_DATA_HNDL figure = dn_dancer_add_f(model, skeleton);
    ASSERT_TRUE(figure);
    if (height > 0.0f) dr_dancer_height_set(figure, height); // as a body would give it
    ASSERT_FALSE(dc_document_save_as_file_e(model, file));
    dc_document_dispose_f(model, false);
}

// Re-targeting: each converted dance comes out as the model's figure moving as the source's
// dancer does; the joint map is asked for per file in mode 1, and a cancelled map stops the run.
TEST_F(Convert, ReTargetingWritesTheModelsFigureMovingAsTheSourcesDancer) {
    DT_DATA_HNDL walker = dn_dancer_hndl_get_f(document_, 0);
    location_set(walker, 10, 1.5f, -2.0f);
    dn_dance_number_of_frames_update_f(document_);
    dance_save(root_ / "in" / "a.zva");
    dance_save(root_ / "in" / "b.zva");
    const FM_FILE_IDENTIFIER_TYPE model = id(root_ / "model.zva"), log = id(root_ / "run.log");
    three_joint_model_save(&model);
    (*efo_export_file_options_hndl_get_f(settings_))->file_format = EF_CONVERT_NATIVE_FORMAT;
    dtv_data_variable_store_add_f(settings_, DTV_TYPE_LONG, true);
    dtv_data_variable_long_set_f(settings_, EF_CONVERT_JOINT_MAP_MODE, 1); // always ask

    static int asked = 0;
    static int16_t answer = DE_JOINT_MAP_EDIT_CONFIRMED;
    asked = 0;
    const DE_ASSUME_HOOKS_TYPE kept = de_assume_hooks.get();
    DE_ASSUME_HOOKS_TYPE hooks = kept;
    hooks.joint_map_edit = [](JTM_JOINTS_MAPS_TYPE, SK_SKELETON_HNDL, SK_SKELETON_HNDL) {
        ++asked;
        return answer;
    };
    de_assume_hooks.install(hooks);
    FM_FILE_IDENTIFIER_TYPE source = id(root_ / "in"), destination = id(root_ / "out");
    EXPECT_EQ(ef_convert_directory_files_f(&source, EF_CONVERT_NATIVE_FORMAT, &destination, EF_CONVERT_NATIVE_FORMAT,
                                           settings_, 0, -1, &log, &model),
              1);
    EXPECT_FALSE(em_error_occurred_f());
    EXPECT_EQ(asked, 2) << "once for each file";
    EXPECT_EQ(written(), (std::vector<std::string>{"a.zva", "b.zva"}));
    FM_FILE_IDENTIFIER_TYPE out = id(root_ / "out" / "a.zva");
    const int32_t converted = dc_document_open_without_windows_f(&out, FM_READ_ONLY);
    ASSERT_NE(converted, DC_NO_DOCUMENT);
    ASSERT_EQ(dn_dancer_count_get_f(converted), 1);
    DT_DATA_HNDL figure = dn_dancer_hndl_get_f(converted, 0);
    EXPECT_EQ(skj_joint_count_get_f(ky_key_frame_skeleton_get_f(figure)), 3) << "the model's figure";
    EXPECT_FLOAT_EQ(x_of(figure, 10), 1.5f) << "moving as the source's dancer";
    EXPECT_FLOAT_EQ(z_of(figure, 10), -2.0f);
    dc_document_dispose_f(converted, false);
    EXPECT_NE(text(root_ / "run.log").find("Reading Mapping Model File:\r"), std::string::npos);

    // Cancelling the joint map is the user's cancel: nothing more is written.
    fs::remove_all(root_ / "out");
    answer = DE_JOINT_MAP_EDIT_CANCELLED;
    asked = 0;
    ef_convert_directory_files_f(&source, EF_CONVERT_NATIVE_FORMAT, &destination, EF_CONVERT_NATIVE_FORMAT, settings_,
                                 0, -1, &log, &model);
    EXPECT_TRUE(em_user_cancelled_f());
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(written().empty());
    EXPECT_EQ(ef_error_count, 0) << "a cancel is no error";
    em_error_reset();

    // A model the motion cannot be pasted onto (a figure without height to scale by) is an
    // error of each file, never a figure standing still.
    answer = DE_JOINT_MAP_EDIT_CONFIRMED;
    three_joint_model_save(&model, 0.0f);
    ef_convert_directory_files_f(&source, EF_CONVERT_NATIVE_FORMAT, &destination, EF_CONVERT_NATIVE_FORMAT, settings_,
                                 0, -1, &log, &model);
    EXPECT_EQ(ef_error_count, 2);
    EXPECT_TRUE(written().empty());
    EXPECT_NE(text(root_ / "run.log").find("***ERROR:\rThe motion could not be pasted onto the mapping model\r"),
              std::string::npos);
    em_error_reset();
    de_assume_hooks.install(kept);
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

// When the test's export filter presses the status window's Cancel or fails: by its call.
struct cancel_plan {
    int calls = 0;
    int press_after = 0;         // pressed once this call's file is written
    int press_while_writing = 0; // pressed while this call's file is half-written
    int fail_while_writing = 0;  // this call fails with its file half-written
};
cancel_plan plan;

// The press of the status window's Cancel button, taken at the window's next turn.
void cancel_press() {
    ASSERT_NE(stw_status_window_obj, nullptr);
    gm_2d_rect_type content{}, button{};
    stw_status_window_obj->screen_rect_get(&content);
    stw_status_window_obj->child_find_f(STW_ITEM_CANCEL)->bounds_get(&button);
    const int h = content.left + (button.left + button.right) / 2, v = content.top + (button.top + button.bottom) / 2;
    hs_headless_event_push(sdl_mouse_event(SDL_MOUSEBUTTONDOWN, h, v), hs_ticks_f());
    hs_headless_event_push(sdl_mouse_event(SDL_MOUSEBUTTONUP, h, v), hs_ticks_f());
    hs_headless_ticks_advance(STW_TURN_TICKS + 1);
}

// Writes its file in pieces, reporting progress after each, as a filter of some length does; a
// progress call that answers the user's cancel ends the write half done.
int32_t halting_filter(int32_t selector, intptr_t, intptr_t, intptr_t a3, intptr_t, intptr_t, intptr_t, intptr_t,
                       intptr_t) {
    if (selector != ZV_SELECTOR_OUTPUT) return EXC_ANSWER_NOT_HANDLED;
    const int call = ++plan.calls;
    char path[1024] = "";
    fm_file_identifier_path_get_f(reinterpret_cast<FM_FILE_IDENTIFIER_TYPE*>(a3), path, sizeof path);
    std::ofstream(path) << "half";
    if (call == plan.press_while_writing) cancel_press();
    for (int piece = 0; piece < 4; ++piece) {
        hs_headless_ticks_advance(STW_TURN_TICKS + 1);
        if (stw_status_progress_increment_e(1)) return EXC_ANSWER_FAILED;
    }
    if (call == plan.fail_while_writing) {
        em_error_report_with_string("The disk is full.");
        return EXC_ANSWER_FAILED;
    }
    std::ofstream(path) << "converted";
    if (call == plan.press_after) cancel_press();
    return 0;
}

class ConvertCancel : public Convert {
protected:
    void SetUp() override {
        Convert::SetUp();
        stw_status_window_install();
        flt_filter_format_register_e(FLT_FILTER_KIND_EXPORT, kExt, false, 0, "Ext", halting_filter, 0, 0, nullptr);
    }
    void TearDown() override {
        while (stw_status_window_obj) stw_status_end();
        stw_status_window_hooks.reset();
        stw_status_mode_reset();
        Convert::TearDown();
    }
};

// Cancel in the status window ends the run: the files after it are not written, a file being
// written when it came is not left half-written (an earlier file of its name stays as it was),
// and the log says the run was cancelled. A write that fails is likewise undone, and the run goes on.
TEST_F(ConvertCancel, CancelStopsTheRunAndLeavesNothingHalfWritten) {
    for (const char* name : {"a.zva", "b.zva", "c.zva"}) dance_save(root_ / "in" / name);
    const struct {
        const char* what;
        cancel_plan plan;
        bool keep_status_mode;
        std::vector<std::string> contents; // of out/a.ext, b.ext, c.ext ("" absent)
        std::string log_end;
    } cases[] = {
        {"pressed after the first file",
         {0, 1, 0, 0},
         false,
         {"converted", "earlier", ""},
         "\rConversion Cancelled\r0 Errors occurred"},
        {"pressed while the second is written",
         {0, 0, 2, 0},
         true,
         {"converted", "earlier", ""},
         "\rConversion Cancelled\r0 Errors occurred"},
        {"the second write fails",
         {0, 0, 0, 2},
         false,
         {"converted", "earlier", "converted"},
         "\rConversion Finished\r1 Error occurred, search file for ***ERROR"},
    };
    const FM_FILE_IDENTIFIER_TYPE log = id(root_ / "run.log");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(root_ / "out");
        fs::create_directories(root_ / "out");
        std::ofstream(root_ / "out" / "b.ext") << "earlier";
        plan = c.plan;
        dtv_data_variable_store_add_f(settings_, DTV_TYPE_CHAR, true);
        dtv_data_variable_char_set_f(settings_, EF_CONVERT_KEEP_STATUS_MODE, c.keep_status_mode);
        ASSERT_EQ(stw_status_initialize_e("Convert", 1), 0);
        hs_headless_ticks_advance(STW_TURN_TICKS + 1);
        EXPECT_EQ(stw_status_progress_increment_e(0), 0) << "the first turn brings the window forward";
        run(&log);
        stw_status_end();
        const std::vector<std::string> names = written();
        EXPECT_EQ(names.size(), size_t(c.contents[2].empty() ? 2 : 3)) << "no temporary or half file is left";
        const char* outputs[] = {"a.ext", "b.ext", "c.ext"};
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(fs::exists(root_ / "out" / outputs[i]) ? text(root_ / "out" / outputs[i]) : "", c.contents[i])
                << outputs[i];
        const std::string written_log = text(root_ / "run.log");
        ASSERT_GE(written_log.size(), c.log_end.size());
        EXPECT_EQ(written_log.substr(written_log.size() - c.log_end.size()), c.log_end);
        em_error_reset();
    }
}

// A filter that answers a failure without saying why and writes nothing, as a broken plug-in may.
int32_t garbage_filter(int32_t selector, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t,
                       intptr_t) {
    return selector == ZV_SELECTOR_OUTPUT ? 0x2a7 : EXC_ANSWER_NOT_HANDLED;
}

class ConvertEarlierFile : public Convert {
protected:
    // The run of every case: out/a.<extension> already there, in/a.zva converted onto it.
    void earlier_place(const fs::path& path) {
        fs::remove_all(root_ / "out");
        fs::create_directories(root_ / "out");
        std::ofstream(path) << kEarlier;
    }
    uint8_t run_to(int32_t format) {
        FM_FILE_IDENTIFIER_TYPE source = id(root_ / "in"), destination = id(root_ / "out");
        (*efo_export_file_options_hndl_get_f(settings_))->file_format = format;
        return ef_convert_directory_files_f(&source, EF_CONVERT_NATIVE_FORMAT, &destination, format, settings_, 0, -1,
                                            nullptr, nullptr);
    }
    // Whether the file is a whole dance document: it opens as one.
    bool whole_dance(const fs::path& path) {
        FM_FILE_IDENTIFIER_TYPE file = id(path);
        const int32_t dance = dc_document_open_without_windows_f(&file, FM_READ_ONLY);
        const bool whole = dance != DC_NO_DOCUMENT && dc_document_kind_get_f(dance) == DC_KIND_DANCE;
        if (dance != DC_NO_DOCUMENT) dc_document_dispose_f(dance, false);
        em_error_reset();
        return whole;
    }
    static constexpr const char* kEarlier = "the earlier conversion";
};

// The earlier file at a destination stays whole until the new one is whole and in its place,
// whichever way the write ends. Moved aside under a save's temporary name, it was once taken by
// the write's own tidying of leftover temporaries: a write that then failed lost both.
TEST_F(ConvertEarlierFile, StaysWholeUntilTheNewFileIsWhole) {
    dance_save(root_ / "in" / "a.zva");
    flt_filter_format_register_e(FLT_FILTER_KIND_EXPORT, fourcc("GRBG"), false, 0, "Garbage", garbage_filter, 0, 0,
                                 nullptr);
    ffr_file_format_extension_set_f(fourcc("GRBG"), "grb");
    const struct {
        const char* what;
        int32_t format;
        const char* output;
        int write_fault; // the native save's write that fails with a full disk (0 none)
        bool replaced;
    } cases[] = {
        {"a native save onto a full disk", EF_CONVERT_NATIVE_FORMAT, "a.zva", 1, false},
        {"a filter that answers a failure and writes nothing", fourcc("GRBG"), "a.grb", 0, false},
        {"a filter that writes in place", kExt, "a.ext", 0, true},
        {"a native save", EF_CONVERT_NATIVE_FORMAT, "a.zva", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        earlier_place(root_ / "out" / c.output);
        hf_fault_inject(HF_FAULT_WRITE, c.write_fault, ENOSPC);
        run_to(c.format);
        hf_fault_inject(HF_FAULT_WRITE, 0, 0);
        EXPECT_EQ(ef_error_count, c.replaced ? 0 : 1) << "a failure is never taken for a success";
        em_error_reset();
        EXPECT_EQ(written(), std::vector<std::string>{c.output}) << "no staging folder or temporary is left";
        if (!c.replaced) {
            EXPECT_EQ(text(root_ / "out" / c.output), kEarlier);
        } else if (c.format == kExt) {
            EXPECT_EQ(text(root_ / "out" / c.output), "converted");
        } else {
            EXPECT_TRUE(whole_dance(root_ / "out" / c.output));
        }
    }
}

// A conversion killed at random moments: every time the destination holds the earlier file or
// a whole new one, and the next run tidies what the killed one left. ZV_CONVERT_KILLS sets how
// many (20 by default; 200 by hand).
TEST_F(ConvertEarlierFile, KilledAtRandomMomentsLeavesTheEarlierOrTheNewFileWhole) {
    const char* asked = std::getenv("ZV_CONVERT_KILLS");
    const int kills = asked && *asked ? std::atoi(asked) : 20;
    for (const char* name : {"a.zva", "b.zva", "c.zva"}) dance_save(root_ / "in" / name);
    const auto converted_by_child = [&](std::chrono::microseconds kill_after) {
        const pid_t child = fork();
        if (child == 0) {
            run_to(EF_CONVERT_NATIVE_FORMAT);
            std::_Exit(0);
        }
        if (kill_after.count() >= 0) {
            std::this_thread::sleep_for(kill_after);
            kill(child, SIGKILL);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    };
    earlier_place(root_ / "out" / "a.zva");
    for (const char* name : {"b.zva", "c.zva"}) std::ofstream(root_ / "out" / name) << kEarlier;
    const auto began = std::chrono::steady_clock::now();
    ASSERT_TRUE(converted_by_child(std::chrono::microseconds(-1)));
    const auto whole_run =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - began);
    std::mt19937 random(static_cast<uint32_t>(::getpid()));
    int earlier = 0, replaced = 0;
    for (int k = 0; k < kills; ++k) {
        earlier_place(root_ / "out" / "a.zva");
        for (const char* name : {"b.zva", "c.zva"}) std::ofstream(root_ / "out" / name) << kEarlier;
        const auto at = std::chrono::microseconds(random() % (whole_run.count() + 1));
        converted_by_child(at);
        for (const char* name : {"a.zva", "b.zva", "c.zva"}) {
            const fs::path path = root_ / "out" / name;
            ASSERT_TRUE(fs::exists(path)) << name << " killed after " << at.count() << " us";
            const bool kept = text(path) == kEarlier;
            ASSERT_TRUE(kept || whole_dance(path)) << name << " killed after " << at.count() << " us";
            (kept ? earlier : replaced) += 1;
        }
    }
    std::printf("%d killed conversions: %d earlier files kept whole, %d whole new ones, none lost\n", kills, earlier,
                replaced);
    // What the killed runs left is tidied by the next run into that folder.
    EXPECT_EQ(run_to(EF_CONVERT_NATIVE_FORMAT), 1);
    EXPECT_FALSE(em_error_occurred_f());
    EXPECT_EQ(written(), (std::vector<std::string>{"a.zva", "b.zva", "c.zva"}));
}

// Onto a disk too full for the new file (a small memory file system; root only): the write
// fails, the earlier file stays whole and nothing of the write is left.
TEST_F(ConvertEarlierFile, OntoAFullDiskTheEarlierFileStaysWhole) {
    const fs::path disk = root_ / "disk";
    fs::create_directories(disk);
    if (::geteuid() != 0 || ::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "no small file system can be mounted here";
    struct unmount {
        fs::path at;
        ~unmount() { ::umount(at.c_str()); }
    } mounted{disk};
    dance_save(root_ / "in" / "a.zva");
    fs::create_directories(disk / "out");
    const std::string earlier(4096, 'e');
    std::ofstream(disk / "out" / "a.zva") << earlier;
    {
        // Fills the disk, leaving less room than the new file takes.
        std::ofstream filler(disk / "filler");
        const std::string block(1024, 'f');
        while (fs::space(disk).available >= fs::file_size(root_ / "in" / "a.zva") / 2 && filler << block)
            filler.flush();
    }
    FM_FILE_IDENTIFIER_TYPE source = id(root_ / "in"), destination = id(disk / "out");
    (*efo_export_file_options_hndl_get_f(settings_))->file_format = EF_CONVERT_NATIVE_FORMAT;
    for (int run = 0; run < 2; ++run) {
        ef_convert_directory_files_f(&source, EF_CONVERT_NATIVE_FORMAT, &destination, EF_CONVERT_NATIVE_FORMAT,
                                     settings_, 0, -1, nullptr, nullptr);
        EXPECT_EQ(ef_error_count, 1);
        em_error_reset();
        EXPECT_EQ(text(disk / "out" / "a.zva"), earlier);
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(disk / "out")) names.push_back(e.path().filename());
        EXPECT_EQ(names, std::vector<std::string>{"a.zva"});
    }
    // With room made the new file takes the earlier one's place.
    fs::remove(disk / "filler");
    ef_convert_directory_files_f(&source, EF_CONVERT_NATIVE_FORMAT, &destination, EF_CONVERT_NATIVE_FORMAT, settings_,
                                 0, -1, nullptr, nullptr);
    EXPECT_EQ(ef_error_count, 0);
    EXPECT_TRUE(whole_dance(disk / "out" / "a.zva"));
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

// The record as a file holds it.
std::string record_image(DT_DATA_HNDL record) {
    Handle out = mm_handle_create_f(0);
    EXPECT_FALSE(dt_data_handle_write_e(record, out));
    std::string bytes(*out, size_t(mm_handle_size_get_f(out)));
    mm_handle_dispose(out);
    return bytes;
}

// Where the Paste Special dialog over the model shows its location check box, on the screen.
gm_2d_point_type location_box_point(const FM_FILE_IDENTIFIER_TYPE* model_file, DT_DATA_HNDL parameters) {
    const int32_t model = amf_animation_file_read_f(model_file, 1, 0);
    EXPECT_NE(model, DC_NO_DOCUMENT);
    DT_DATA_HNDL all = dn_dance_selection_create_f();
    dn_dance_select_all_dancers_e(all, model, 0, dn_dance_number_of_frames_get_f(model));
    auto* dialog = psd_paste_special_dialog_class::create_f(model, all, model, all, parameters,
                                                            dc_document_data_hndl_get_f(model));
    gm_2d_point_type point{};
    if (dialog) {
        gm_2d_rect_type content{}, box{};
        dialog->screen_rect_get(&content);
        dialog->child_find_f(PSD_ITEM_LOCATION)->bounds_get(&box);
        point = {int16_t(content.top + box.top + 4), int16_t(content.left + box.left + 4)};
        dialog->dispose();
    }
    dn_dance_selection_dispose(all);
    dc_document_dispose_f(model, false);
    return point;
}

// Paste parameters (23): the settings get their parameters when they have none; with a mapping
// model the Paste Special dialog edits them over the model's figures: OK keeps what was changed
// there, Cancel puts it back.
TEST_F(ConvertDialog, PasteParametersEditsTheSettingsParametersOverTheMappingModel) {
    cvd_convert_dialog_class* dialog = open(nullptr);
    ASSERT_FALSE(dt_data_field_hndl_get_f(settings_, PSP_DATA_KIND_DIRECTORY));
    return_key(); // would end a dialog, were one opened
    hit(dialog, CVD_ITEM_PASTE_PARAMETERS);
    DT_DATA_HNDL parameters = dt_data_field_hndl_get_f(settings_, PSP_DATA_KIND_DIRECTORY);
    ASSERT_TRUE(parameters) << "made with its defaults";
    EventRecord waiting{};
    EXPECT_TRUE(he_event_avail_f(HE_KEY_DOWN_MASK, &waiting)) << "without a model no dialog opens";
    he_events_flush(HE_EVERY_EVENT, 0);

    const FM_FILE_IDENTIFIER_TYPE model = id(root_ / "model.zva");
    three_joint_model_save(&model);
    fpd_file_path_directory_file_id_set(settings_, EF_CONVERT_PATH_MODEL, &model);
    const gm_2d_point_type box = location_box_point(&model, parameters);
    const std::string before = record_image(parameters);
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        hs_headless_event_push(sdl_mouse_event(SDL_MOUSEBUTTONDOWN, box.h, box.v), hs_ticks_f());
        hs_headless_event_push(sdl_mouse_event(SDL_MOUSEBUTTONUP, box.h, box.v), hs_ticks_f());
        ok ? return_key() : escape_key();
        hit(dialog, CVD_ITEM_PASTE_PARAMETERS);
        EXPECT_FALSE(he_user_event_waiting_f(nullptr)) << "the dialog took the click and the key";
        EXPECT_EQ(dt_data_field_hndl_get_f(settings_, PSP_DATA_KIND_DIRECTORY), parameters);
        EXPECT_EQ(record_image(parameters) == before, !ok);
        PSP_PASTE_PARAM_TYPE_STRUCT kept{};
        ASSERT_TRUE(psp_paste_params_read_f(parameters, &kept));
        EXPECT_EQ(kept.location, ok ? 0 : 1) << "the location box was clicked off";
    }
    EXPECT_FALSE(em_error_occurred_f());
    int dances = 0;
    for (int32_t d = 0; d < DC_DOCUMENT_COUNT; ++d)
        dances += dc_document_hndl_get_f(d) && dc_document_kind_get_f(d) == DC_KIND_DANCE;
    EXPECT_EQ(dances, 1) << "the model was closed again";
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
    zv_updates_run(20);
    std::vector<uint32_t> shot = zv_screen_shot(kWidth, kHeight, "convert_dialog.png");
    dialog->dispose();
}

} // namespace

// The job window shows a job file opened as a document: its title and bar follow the progress
// the executor saves into the file, an error shows in the bar's row, Cancel asks before it
// deletes the job, and a completed job stands for its destination.
#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <string>

#include "external_code_interface/filter_entry.h"
#include "external_code_interface/filter_registry.h"
#include "external_code_interface/job_document.h"
#include "file/file_paths.h"
#include "file_browser/file_browser_window.h"
#include "file_browser/job_window.h"
#include "file_browser_fixture.h"
#include "host/files/folder_watch.h"
#include "platform/menu.h"
#include "platform/event_loop.h"
#include "view_framework/buttons.h"
#include "view_framework/directory_combo_box.h"
#include "view_framework/simple_controls.h"
#include "view_framework/text_view.h"
#include "view_framework/view_windows.h"

namespace {

class JobWindow : public FileBrowserTest {
protected:
    void SetUp() override {
        FileBrowserTest::SetUp();
        job_document_initialize();
        fbw_file_browser_install();
        written("source.zva", "the user's own dance");
    }
    void TearDown() override {
        job_document_hooks.reset();
        FileBrowserTest::TearDown();
    }

    struct job_case {
        int32_t status = JOB_STARTED;
        int32_t start = -1, end = -1, value = -1; // -1: not set
        int32_t delete_source = -1;               // property 11; -1 not set
        const char* error = nullptr;
        bool source_travelled = false; // its folder named by an id of another run
    };
    // A job file, written by an executor that then lets go of it, as another program would.
    FM_FILE_IDENTIFIER_TYPE job_file(const job_case& c, const std::string& name = "job.zvjob") {
        const int32_t job = job_job_create_f();
        EXPECT_GE(job, 0);
        FM_FILE_IDENTIFIER_TYPE own = file(name), source = file("source.zva"), destination = file("out.mov");
        EXPECT_TRUE(job_job_save_as_f(job, &own));
        job_job_source_file_add_f(job, &source, 0);
        job_job_destination_file_add_f(job, &destination, 0);
        if (c.source_travelled) {
            auto* stored = reinterpret_cast<FP_FILE_PATH_TYPE_STRUCT*>(
                *dt_data_element_hndl_find_f(job_job_data_hndl_get_f(job, 0), DT_DATA_KIND_FILE_PATH, JOB_FILE_SOURCE));
            stored->directory_id = 0x7ffffff0;
            stored->time_stamp = fp_time_stamp - 1;
        }
        job_job_property_long_set_f(job, JOB_PROPERTY_STATUS, 0, c.status);
        if (c.start != -1) job_job_property_long_set_f(job, JOB_PROPERTY_RANGE_START, 0, c.start);
        if (c.end != -1) job_job_property_long_set_f(job, JOB_PROPERTY_RANGE_END, 0, c.end);
        if (c.value != -1) job_job_property_long_set_f(job, JOB_PROPERTY_PROGRESS, 0, c.value);
        if (c.delete_source != -1) job_job_property_long_set_f(job, JOB_PROPERTY_DELETE_SOURCE, 0, c.delete_source);
        if (c.error) job_job_property_string_set_f(job, JOB_PROPERTY_ERROR_TEXT, 0, c.error);
        EXPECT_TRUE(job_job_report_send_f(job));
        job_job_dispose(job);
        return own;
    }
    // File > Open of the job file, then a few idle turns: its window.
    jbw_job_window_class* opened(const FM_FILE_IDENTIFIER_TYPE& job) {
        EXPECT_NE(dc_document_open(&job, FM_READ_WRITE), -1);
        idle();
        const int32_t id = vw_view_window_find_f(-1, VW_WINDOW_KIND_JOB, -2, 0);
        return dynamic_cast<jbw_job_window_class*>(vw_view_window_obj_get_f(id));
    }
    // Idle turns as the event loop gives them: the notices of changed folders taken first.
    static void idle(int turns = 3) {
        for (int i = 0; i < turns; ++i) {
            hf_changes_read_f();
            vw_view_window_idle();
        }
    }
    static std::string title(jbw_job_window_class* w) {
        char text[VW_TITLE_SIZE];
        w->title_get(text);
        return text;
    }
    template <class T>
    static T* item(jbw_job_window_class* w, int16_t relative) {
        return dynamic_cast<T*>(w->panel_get_f()->child_find_f(relative));
    }
    static bool shown(jbw_job_window_class* w, int16_t relative) {
        return item<vic_view_item_class>(w, relative)->visable_get_f();
    }
    static std::string text(jbw_job_window_class* w, int16_t relative) {
        char buffer[256] = {};
        item<txv_text_view>(w, relative)->string_get(buffer, sizeof buffer);
        return buffer;
    }
    // The From row's text: the source said missing, the job's own text, or empty.
    static std::string from_row(jbw_job_window_class* w) {
        char buffer[256] = {};
        item<dcb_directory_combo_box_class>(w, JPP_ITEM_OTHER)->row_string_get(0, buffer, sizeof buffer);
        return buffer;
    }
    static void key(SDL_Keycode sym, SDL_Scancode scancode) {
        for (uint32_t type : {SDL_KEYDOWN, SDL_KEYUP}) {
            SDL_Event e{};
            e.type = type;
            e.key.keysym.scancode = scancode;
            e.key.keysym.sym = sym;
            hs_headless_event_push(e, hs_ticks_f());
        }
    }
    static void cancel_hit(jbw_job_window_class* w) {
        auto* button = item<btn_button_class>(w, JPP_ITEM_CANCEL);
        w->panel_get_f()->childs_message_f(button, 0, 0);
    }
    bool exists(const std::string& name) const { return std::filesystem::exists(path(name)); }
};

TEST_F(JobWindow, TheTitleAndBarFollowTheProgress) {
    struct row {
        const char* name;
        job_case job;
        const char* title;
        bool bar;
        int32_t bar_value;
    } rows[] = {
        {"0..200 at 50", {JOB_STARTED, 0, 200, 50}, " out.mov -  25%", true, 50},
        {"a value never set", {JOB_STARTED, 0, 200, -1}, " out.mov -  0%", true, 0},
        {"an empty range", {JOB_STARTED, 7, 7, 7}, " out.mov -  0%", true, 7},
        {"no range yet", {JOB_STARTED}, " out.mov - Started", false, 0},
        {"pending", {JOB_PENDING, 0, 10, 5}, " out.mov - Waiting to start", false, 0},
        {"completed", {JOB_COMPLETED, 0, 10, 10}, " out.mov - Completed", false, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        jbw_job_window_class* w = opened(job_file(r.job));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(title(w), r.title);
        EXPECT_EQ(shown(w, JPP_ITEM_PROGRESS), r.bar);
        EXPECT_EQ(shown(w, JPP_ITEM_CANCEL), r.job.status == JOB_STARTED);
        EXPECT_FALSE(shown(w, JPP_ITEM_ERROR));
        if (r.bar) {
            auto* bar = item<inb_indicator_bar_class>(w, JPP_ITEM_PROGRESS);
            EXPECT_EQ(bar->min_get_f(), r.job.start);
            EXPECT_EQ(bar->max_get_f(), r.job.end);
            EXPECT_EQ(bar->value_get_f(), r.bar_value);
        }
        EXPECT_EQ(w->document_id_get_f(), w->panel_get_f()->job_get_f()) << "the window follows the panel's reading";
        dc_document_dispose_f(w->document_id_get_f(), true);
    }
}

TEST_F(JobWindow, TheWindowReadsTheJobFileAgainAtIdle) {
    jbw_job_window_class* w = opened(job_file({JOB_STARTED, 0, 200, 50}));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(title(w), " out.mov -  25%");
    job_file({JOB_STARTED, 0, 200, 150});
    idle();
    EXPECT_EQ(title(w), " out.mov -  75%");
    EXPECT_EQ(item<inb_indicator_bar_class>(w, JPP_ITEM_PROGRESS)->value_get_f(), 150);
    // A file that cannot be read leaves what was shown, and no error behind.
    std::filesystem::resize_file(path("job.zvjob"), 12);
    idle();
    EXPECT_FALSE(em_error_occurred_f());
    EXPECT_EQ(title(w), " out.mov -  75%");
}

// Idle turns come many times a second: the job file is read again only after it changed.
TEST_F(JobWindow, AnUnchangedJobFileIsNotReadAgain) {
    jbw_job_window_class* w = opened(job_file({JOB_STARTED, 0, 200, 50}));
    ASSERT_NE(w, nullptr);
    const auto block = [w] { return dc_document_hndl_get_f(w->panel_get_f()->job_get_f()).number(); };
    const auto read = block();
    idle(5);
    EXPECT_EQ(block(), read) << "the job read at the last turn is still the one shown";
    job_file({JOB_STARTED, 0, 200, 100});
    idle();
    EXPECT_NE(block(), read);
    EXPECT_EQ(title(w), " out.mov -  50%");
}

TEST_F(JobWindow, AFailedJobShowsItsErrorInTheBarsRow) {
    jbw_job_window_class* w = opened(job_file({.status = JOB_ERROR, .error = "The disk is full"}));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(shown(w, JPP_ITEM_ERROR));
    EXPECT_TRUE(shown(w, JPP_ITEM_ERROR_LABEL));
    EXPECT_FALSE(shown(w, JPP_ITEM_PROGRESS));
    EXPECT_FALSE(shown(w, JPP_ITEM_CANCEL));
    EXPECT_EQ(text(w, JPP_ITEM_ERROR), "The disk is full");
    EXPECT_EQ(text(w, JPP_ITEM_STATUS), "Failed");
    EXPECT_EQ(text(w, JPP_ITEM_APPLICATION_LABEL), "Run by:") << "item 6 labels the application";
    EXPECT_EQ(text(w, JPP_ITEM_ERROR_LABEL), "Error:");
}

// The From row tells a job whose source is gone, and what it shows otherwise comes back with it.
TEST_F(JobWindow, TheFromRowSaysWhenTheSourceIsMissing) {
    const FM_FILE_IDENTIFIER_TYPE job = job_file({JOB_STARTED, 0, 200, 74});
    std::filesystem::remove(path("source.zva"));
    jbw_job_window_class* w = opened(job);
    ASSERT_NE(w, nullptr);
    EXPECT_NE(from_row(w).find("source.zva"), std::string::npos) << from_row(w);
    EXPECT_NE(from_row(w).find("is missing"), std::string::npos) << from_row(w);
    EXPECT_EQ(title(w), " out.mov -  37%");
    EXPECT_EQ(text(w, JPP_ITEM_STATUS), "Started") << "what the job file says, not that it converts";
    EXPECT_FALSE(em_error_occurred_f());
    written("source.zva", "the user's own dance");
    job_file({JOB_STARTED, 0, 200, 76});
    idle();
    EXPECT_EQ(from_row(w), "");
    dc_document_dispose_f(w->document_id_get_f(), true);

    // A job saved by another run names its source's folder by an id of that run: the source is
    // found by its folder's names, and is not said to be missing.
    const FM_FILE_IDENTIFIER_TYPE travelled = job_file(
        {.status = JOB_STARTED, .start = 0, .end = 200, .value = 50, .source_travelled = true}, "travelled.zvjob");
    w = opened(travelled);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(from_row(w), "");
    EXPECT_EQ(title(w), " out.mov -  25%");
}

// The From row follows the source itself, not only the job's reports: put back, the row no
// longer says it is missing; taken away again, it says so, all without a new report.
TEST_F(JobWindow, TheFromRowFollowsTheSourceBetweenReports) {
    const FM_FILE_IDENTIFIER_TYPE job = job_file({JOB_STARTED, 0, 200, 74});
    std::filesystem::remove(path("source.zva"));
    jbw_job_window_class* w = opened(job);
    ASSERT_NE(w, nullptr);
    EXPECT_NE(from_row(w).find("is missing"), std::string::npos) << from_row(w);
    const auto read = dc_document_hndl_get_f(w->panel_get_f()->job_get_f()).number();
    written("source.zva", "the user's own dance");
    idle();
    EXPECT_EQ(from_row(w), "");
    std::filesystem::remove(path("source.zva"));
    idle();
    EXPECT_NE(from_row(w).find("is missing"), std::string::npos) << from_row(w);
    EXPECT_EQ(dc_document_hndl_get_f(w->panel_get_f()->job_get_f()).number(), read) << "the job file not read again";
    EXPECT_EQ(title(w), " out.mov -  37%");
    EXPECT_FALSE(em_error_occurred_f());
}

// Idle turns with nothing new do no work a user would pay for: the window keeps its title, and
// the Window menu, which lists it, is not built again.
TEST_F(JobWindow, IdleTurnsWithNothingNewBuildNothing) {
    jbw_job_window_class* w = opened(job_file({JOB_STARTED, 0, 200, 50}));
    ASSERT_NE(w, nullptr);
    static int builds;
    builds = 0;
    mn_window_menu_build_do();
    mn_window_menu_build_function_set([] { ++builds; });
    idle(5);
    mn_window_menu_build_do();
    EXPECT_EQ(builds, 0);
    job_file({JOB_STARTED, 0, 200, 100});
    idle();
    mn_window_menu_build_do();
    EXPECT_EQ(builds, 1) << "a new title is listed";
    mn_window_menu_build_function_set(nullptr);
}

// A job window left alone lets the program sleep between its looks at the job file, as a
// caret's blink does: ten seconds with nothing new take a few turns of the event loop, not one
// every few ticks.
TEST_F(JobWindow, ALeftAloneWindowLetsTheEventLoopSleep) {
    jbw_job_window_class* w = opened(job_file({JOB_STARTED, 0, 200, 50}));
    ASSERT_NE(w, nullptr);
    ev_event_loop_turn(); // what the opening left to draw
    EXPECT_EQ(vw_view_windows_idle_count_f(), 0) << "it asks for no idle turns of its own";
    const uint32_t start = hs_ticks_f();
    int turns = 0;
    for (; hs_ticks_f() - start < 600 && turns < 1000; ++turns) ev_event_loop_turn();
    EXPECT_LE(turns, 3) << "turns of the event loop in ten seconds, as with no window open";
    EXPECT_EQ(title(w), " out.mov -  25%");
    // What it waits for ends the wait: a report, the source gone.
    const auto second_of_turns = [] {
        for (const uint32_t now = hs_ticks_f(); hs_ticks_f() - now < 60;) ev_event_loop_turn();
    };
    job_file({JOB_STARTED, 0, 200, 100});
    second_of_turns();
    EXPECT_EQ(title(w), " out.mov -  50%") << "a report is still followed within a second";
    std::filesystem::remove(path("source.zva"));
    second_of_turns();
    EXPECT_NE(from_row(w).find("is missing"), std::string::npos) << from_row(w);
}

TEST_F(JobWindow, APanelOfferedAnotherFileHidesAndRefusesIt) {
    auto* panel = jpp_job_preview_panel_class::job_preview_panel_create_f(host(), 1000, JPP_VIEW_KIND, 0, 0, 0, 0);
    ASSERT_NE(panel, nullptr);
    const FM_FILE_IDENTIFIER_TYPE text = written("notes.txt", "plain words");
    EXPECT_FALSE(panel->open_f(&text));
    EXPECT_FALSE(panel->visable_get_f());
    EXPECT_EQ(panel->job_get_f(), -1);
    const FM_FILE_IDENTIFIER_TYPE job = job_file({JOB_STARTED, 0, 4, 1});
    panel->show();
    EXPECT_TRUE(panel->open_f(&job));
    EXPECT_NE(panel->job_get_f(), -1);
    char title[256];
    panel->title_get(title);
    EXPECT_STREQ(title, " out.mov -  25%");
}

TEST_F(JobWindow, CancelAsksThenDeletesTheJobButNeverTheUsersSource) {
    // The job's filter hears the cancel and leaves the job running: the window asks.
    flt_filter_format_register_e(
        FLT_FILTER_KIND_EXPORT, fourcc("CONV"), false, 0, "Conv",
        [](int32_t selector, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t)
            -> int32_t { return selector == ZV_SELECTOR_JOB_CANCEL ? EXC_ANSWER_DONE : EXC_ANSWER_NOT_HANDLED; },
        0, 0, nullptr);
    for (const int32_t delete_source : {0, -1}) {
        SCOPED_TRACE(delete_source);
        job_case c{JOB_STARTED, 0, 10, 3, delete_source};
        FM_FILE_IDENTIFIER_TYPE own = job_file(c);
        const int32_t job = dc_document_open(&own, FM_READ_WRITE);
        job_job_kind_set_f(job, FLT_FILTER_KIND_EXPORT);
        job_job_format_set_f(job, fourcc("CONV"));
        EXPECT_FALSE(dc_document_save_existing_e(job));
        idle();
        auto* w = dynamic_cast<jbw_job_window_class*>(
            vw_view_window_obj_get_f(vw_view_window_find_f(-1, VW_WINDOW_KIND_JOB, -2, 0)));
        ASSERT_NE(w, nullptr);
        const int32_t id = w->id_get_f();
        key(SDLK_RETURN, SDL_SCANCODE_RETURN); // "Continue"
        cancel_hit(w);
        ASSERT_EQ(vw_view_window_obj_get_f(id), w) << "continuing keeps the window";
        EXPECT_TRUE(exists("job.zvjob"));
        idle();
        key(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE); // "Stop"
        cancel_hit(w);
        EXPECT_EQ(vw_view_window_find_f(-1, VW_WINDOW_KIND_JOB, -2, 0), -1);
        EXPECT_FALSE(exists("job.zvjob")) << "the job goes with its file";
        EXPECT_TRUE(exists("source.zva")) << "a job read from a file never deletes its source";
        EXPECT_EQ(dc_document_find_f(-3, DC_KIND_JOB), -1);
    }
    flt_filter_unregister(FLT_FILTER_KIND_EXPORT, fourcc("CONV"));
}

TEST_F(JobWindow, ACompletedJobClosesWithoutAskingAndStandsForItsDestination) {
    jbw_job_window_class* w = opened(job_file({JOB_STARTED, 0, 10, 3}));
    ASSERT_NE(w, nullptr);
    FM_FILE_IDENTIFIER_TYPE shown_file{};
    ASSERT_TRUE(w->file_identifier_get_f(&shown_file));
    EXPECT_STREQ(shown_file.name, "job.zvjob");
    job_file({JOB_COMPLETED, 0, 10, 10});
    idle();
    ASSERT_TRUE(w->file_identifier_get_f(&shown_file));
    EXPECT_STREQ(shown_file.name, "out.mov");
    key(SDLK_RETURN, SDL_SCANCODE_RETURN); // would keep the window, were it asked
    EXPECT_TRUE(w->close_f(true));
    EXPECT_EQ(vw_view_window_find_f(-1, VW_WINDOW_KIND_JOB, -2, 0), -1);
    EXPECT_FALSE(exists("job.zvjob"));
    EXPECT_TRUE(exists("source.zva"));
}

TEST_F(JobWindow, AJobThatAsksToStayIsKeptOnClose) {
    job_case c{JOB_COMPLETED, 0, 10, 10};
    FM_FILE_IDENTIFIER_TYPE own = job_file(c);
    {
        const int32_t job = job_job_open_f(&own, 1);
        job_job_delete_when_complete_set__f(job, 0);
        EXPECT_TRUE(job_job_report_send_f(job));
        job_job_dispose(job);
    }
    jbw_job_window_class* w = opened(own);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->close_f(true));
    EXPECT_TRUE(exists("job.zvjob"));
    EXPECT_EQ(dc_document_find_f(-3, DC_KIND_JOB), -1) << "the window's copy closed with it";
}

TEST_F(JobWindow, NoWindowWithoutItsClassAndNoneForAnotherDocument) {
    job_document_hooks.reset();
    const FM_FILE_IDENTIFIER_TYPE own = job_file({JOB_STARTED, 0, 10, 3});
    const int32_t job = job_job_open_f(&own, 1);
    EXPECT_FALSE(job_function_windows_open_f(job));
    jbw_job_window_install();
    EXPECT_TRUE(job_function_windows_open_f(job));
    EXPECT_FALSE(job_function_windows_open_f(document_)) << "a dance is no job";
}

} // namespace

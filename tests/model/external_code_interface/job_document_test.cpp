/*
 * Exercises job documents against real files in a temporary folder of each test's own, with the
 * tick counter replaced by a variable so that the moment of a report can be set exactly. The tests
 * start from a job, mostly one already saved with a destination and a log, change it through its
 * calls, and then check both the properties in memory and what reached the disk. Some dispose of
 * the job and open or inspect its file again, which separates saved state from state that lived
 * only in the document.
 */
#include "external_code_interface/job_document.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "support/file_identifier.h"
#include "core/utilities.h"
#include "documents/document.h"
#include "external_code_interface/filter_entry.h"
#include "host/files/files.h"
#include "registry_fixture.h"
#include "support/temporary_folder.h"

namespace {

class JobDocument : public RegistryTest {
protected:
    // These are static so that lambdas without captures can reach them as hooks and handlers. They
    // therefore outlive a test, and SetUp sets the ticks again.
    inline static uint32_t ticks_ = 0;
    inline static int32_t cancelled_ = -1;

    void SetUp() override {
        RegistryTest::SetUp();
        dc_initialize();
        job_document_initialize();
        UT_UTILITY_HOOKS hooks{};
        hooks.ticks_get = [] { return ticks_; };
        ut_utility_hooks.install(hooks);
        ticks_ = 1000;
        // The process id keeps test processes running side by side apart, and the serial keeps the
        // tests within one process apart.
        root_ = test_temporary_path("zv-job-") + std::to_string(getpid()) + "-" + std::to_string(++serial_);
        std::filesystem::create_directories(root_);
    }
    void TearDown() override {
        ut_utility_hooks.reset();
        std::filesystem::remove_all(root_);
        RegistryTest::TearDown();
    }
    // With make set, the file is created empty, or emptied if it exists. Without it only the
    // identifier is built, for files the job is to write itself or that must not exist yet.
    FM_FILE_IDENTIFIER_TYPE file(const std::string& name, bool make = true) {
        if (make) std::ofstream(root_ + "/" + name) << "";
        return zv_file_identifier(root_, name);
    }
    // A new job saved as job.zvjob, with a destination and a log.
    int32_t job() {
        const int32_t job = job_job_create_f();
        EXPECT_GE(job, 0);
        FM_FILE_IDENTIFIER_TYPE own = file("job.zvjob", false), destination = file("out.ext", false),
                                log = file("job.log");
        EXPECT_TRUE(job_job_save_as_f(job, &own));
        job_job_destination_file_add_f(job, &destination, 0);
        job_job_file_add_f(job, &log, JOB_FILE_LOG, -1);
        return job;
    }
    // Gives an empty string when the log is missing as well as when nothing was written to it.
    std::string log() {
        std::ifstream in(root_ + "/job.log");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    int32_t last_report(int32_t job) { return job_job_property_long_get_f(job, JOB_PROPERTY_REPORT_TICKS, 0); }

    std::string root_;
    inline static int serial_ = 0;
};

TEST_F(JobDocument, ProgressIsSavedAtMostOncePer121TicksUnlessForced) {
    const int32_t id = job();
    EXPECT_FALSE(job_job_progress_increment_f(id, 1)) << "no range yet";
    EXPECT_EQ(job_job_progress_value_get_f(id), -1);
    EXPECT_TRUE(job_job_progress_range_change_f(id, 0, 10));
    EXPECT_EQ(last_report(id), 1000) << "a range change always reports";
    // The interval counts from the last report: 1120 - 1000 = 120 is too early, 1121 - 1000 = 121
    // reports. The forced report at 1122 starts the count anew, so 1200, only 78 later, does not
    // report.
    const struct {
        uint32_t ticks;
        bool force;
        int32_t reported;
    } steps[] = {
        {1100, false, 1000}, {1120, false, 1000}, {1121, false, 1121}, {1122, true, 1122}, {1200, false, 1122}};
    for (const auto& s : steps) {
        ticks_ = s.ticks;
        EXPECT_TRUE(s.force ? job_job_progress_report_f(id, true) : job_job_progress_increment_f(id, 1));
        EXPECT_EQ(last_report(id), s.reported) << s.ticks;
    }
    // Four of the five steps increment; the forced one only reports.
    EXPECT_EQ(job_job_progress_value_get_f(id), 4);
    // The file holds the state of the last report sent.
    FM_FILE_IDENTIFIER_TYPE own = file("job.zvjob", false);
    job_job_dispose(id);
    const int32_t again = job_job_open_f(&own, 1);
    ASSERT_GE(again, 0);
    // The increment at 1200 was never reported, so the file still has the three made before 1122.
    EXPECT_EQ(job_job_progress_value_get_f(again), 3);
    EXPECT_EQ(job_job_delete_when_complete_get_f(again), 1) << "never set";
    job_job_dispose(again);
}

TEST_F(JobDocument, AnErrorReportWithCompleteLogsThreeLinesAndEndsInStatus4) {
    const int32_t id = job();
    // The last argument also completes the job: the log gets the completion line after the error,
    // yet the status stays at the error.
    EXPECT_TRUE(job_job_error_report_f(id, "disk full", true));
    EXPECT_EQ(job_job_status_get_f(id), JOB_ERROR);
    char text[257];
    ASSERT_TRUE(job_job_property_string_get_f(id, JOB_PROPERTY_ERROR_TEXT, 0, text));
    EXPECT_STREQ(text, "disk full");
    const std::string destination = root_ + "/out.ext";
    EXPECT_EQ(log(),
              "***ERROR converting to " + destination + "\ndisk full\nCompleted conversion to " + destination + "\n");
    EXPECT_FALSE(em_error_occurred_f());
    job_job_dispose(id);
}

TEST_F(JobDocument, AJobIsAFileOfTheJobKindNamedZvjob) {
    const int32_t id = job_job_create_f();
    ASSERT_GE(id, 0);
    EXPECT_EQ(dc_document_file_kind_get_f(id), 20);
    EXPECT_EQ(dc_document_file_format_get_f(id), JOB_DATA_KIND);
    // Save As proposes a name of the kind's extension and asks for a job file.
    static std::string proposed;
    static int32_t asked_format = 0;
    const DC_DOCUMENT_HOOKS kept = dc_document_hooks.get();
    // Starting from a copy keeps the other hooks working while one is replaced.
    DC_DOCUMENT_HOOKS hooks = kept;
    hooks.save_file_name_get_f = [](FM_FILE_IDENTIFIER_TYPE*, const char*, const char* name, int32_t format) {
        proposed = name;
        asked_format = format;
        // No file is chosen, so this Save As only shows what would be proposed; the real save
        // follows under a known name.
        return false;
    };
    dc_document_hooks.install(hooks);
    dc_document_default_name_set(id, "walk.txt", true);
    EXPECT_FALSE(dc_document_save_as_e(id));
    dc_document_hooks.install(kept);
    EXPECT_EQ(proposed, "walk.zvjob");
    EXPECT_EQ(asked_format, JOB_DATA_KIND);
    FM_FILE_IDENTIFIER_TYPE own = file("walk.zvjob", false);
    ASSERT_TRUE(job_job_save_as_f(id, &own));
    job_job_dispose(id);
    int32_t type = 0, creator = 0;
    EXPECT_FALSE(fm_file_type_and_creator_get_e(&own, &type, &creator));
    EXPECT_EQ(type, JOB_DATA_KIND) << "the saved file carries the job type";
    EXPECT_EQ(ffr_file_format_get_f(&own), JOB_DATA_KIND);
    EXPECT_EQ(dc_file_document_kind_get_f(&own), DC_KIND_JOB);
}

TEST_F(JobDocument, CancelAsksTheJobsFilterOrMarksThatThereIsNone) {
    const int32_t id = job();
    // Kind and format together select the filter, so both must match the registration below for
    // the second cancel to find it.
    job_job_kind_set_f(id, FLT_FILTER_KIND_EXPORT);
    job_job_format_set_f(id, fourcc("CONV"));
    EXPECT_FALSE(job_job_cancel_f(id));
    EXPECT_EQ(job_job_status_get_f(id), JOB_NO_FILTER);
    flt_filter_format_register_e(
        FLT_FILTER_KIND_EXPORT, fourcc("CONV"), false, 0, "Conv",
        [](int32_t selector, intptr_t, intptr_t a2, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t,
           intptr_t) -> int32_t {
            // Other selectors are declined, so cancelled_ can only be set by a cancel request,
            // which carries the job's id in its second argument.
            if (selector != ZV_SELECTOR_JOB_CANCEL) return EXC_ANSWER_NOT_HANDLED;
            cancelled_ = static_cast<int32_t>(a2);
            return EXC_ANSWER_DONE;
        },
        0, 0, nullptr);
    EXPECT_TRUE(job_job_cancel_f(id));
    EXPECT_EQ(cancelled_, id);
    EXPECT_FALSE(job_function_windows_open_f(id)) << "no job window yet";
    job_job_dispose(id);
}

TEST_F(JobDocument, DeletingRemovesTheSourceOnlyForAJobMadeHereAndNeverAFolder) {
    // A property never set counts as permission to delete for a job created here, but not for one
    // read from a file. A folder stays even when the property is 1.
    const struct {
        const char* what;
        int32_t delete_source; // -1: never set
        bool reopened;
        bool folder;
        bool source_kept;
    } cases[] = {
        {"property 11 never set", -1, false, false, false},
        {"property 11 set to 0", 0, false, false, true},
        {"a job read from a file", -1, true, false, true},
        {"a folder as the source", 1, false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.folder) std::filesystem::create_directories(root_ + "/source");
        FM_FILE_IDENTIFIER_TYPE source = file("source", !c.folder), own = file("job.zvjob", false);
        int32_t id = job();
        job_job_source_file_add_f(id, &source, 0);
        if (c.delete_source != -1) job_job_property_long_set_f(id, JOB_PROPERTY_DELETE_SOURCE, 0, c.delete_source);
        if (c.reopened) {
            // Sending a report writes the job's present state to its file, so the reopened job is
            // the one that was given the source.
            EXPECT_TRUE(job_job_report_send_f(id));
            job_job_dispose(id);
            id = job_job_open_f(&own, 1);
            ASSERT_GE(id, 0);
        }
        job_job_delete(id);
        EXPECT_EQ(std::filesystem::exists(root_ + "/source"), c.source_kept);
        EXPECT_FALSE(std::filesystem::exists(root_ + "/job.zvjob")) << "the job's own file goes";
        EXPECT_EQ(dc_document_find_f(DC_FIND_FROM_START, DC_KIND_JOB), -1);
        // Clears whatever the case left. The file kept by the third case would otherwise stop the
        // fourth from creating a folder of the same name.
        std::filesystem::remove_all(root_ + "/source");
    }
}

} // namespace

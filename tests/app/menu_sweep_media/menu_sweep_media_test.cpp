// The menu sweep with a movie, a folder of pictures or a job in front, the stage behind it
// with its dancers selected.
#include <filesystem>

#include "app/menu_sweep/menu_sweep.h"
#include "external_code_interface/job_document.h"
#include "movies/bar_movie.h"
#include "pictures/pics_window.h"

namespace {

const sweep_window_kind kMenuSweepMediaKinds[] = {
    {"movie", VW_WINDOW_KIND_MOVIE,
     [](MenuSweep& s) {
         // A fatal assertion inside a helper returns only from that helper, so the wrapper is what
         // stops this set-up when selecting the dancers fails.
         ASSERT_NO_FATAL_FAILURE(s.dancers_select());
         ASSERT_EQ(bar_movie_write(s.path_in("bars.mov").string(), 10), 0);
         const FM_FILE_IDENTIFIER_TYPE movie = s.file_in("bars.mov");
         ASSERT_FALSE(fc_open_e(&movie, 0)) << MenuSweep::first_error();
     }},
    {"pictures", VW_WINDOW_KIND_PICTURES,
     [](MenuSweep& s) {
         ASSERT_NO_FATAL_FAILURE(s.dancers_select());
         std::filesystem::create_directories(s.path_in("walk"));
         const std::filesystem::path frames = std::filesystem::path(ZV_TEST_DATA_DIR) / "pictures" / "Walk frames";
         // Without overwrite_existing the copy would throw if the picture were already in the
         // folder.
         std::filesystem::copy_file(frames / "walk128.png", s.path_in("walk") / "walk128.png",
                                    std::filesystem::copy_options::overwrite_existing);
         // The folder is what gets opened, not the picture copied into it.
         const FM_FILE_IDENTIFIER_TYPE pictures = s.file_in("walk");
         ASSERT_FALSE(pi_pics_file_open(&pictures, 0)) << MenuSweep::first_error();
     }},
    // A job another program runs, half done, opened as the user opens its file.
    {"job", VW_WINDOW_KIND_JOB,
     [](MenuSweep& s) {
         const int32_t job = job_job_create_f();
         ASSERT_GE(job, 0);
         const FM_FILE_IDENTIFIER_TYPE own = s.file_in("export.zvjob"), source = s.file_in("start.zva"),
                                       destination = s.file_in("out.mov");
         ASSERT_TRUE(job_job_save_as_f(job, &own));
         job_job_source_file_add_f(job, &source, 0);
         job_job_destination_file_add_f(job, &destination, 0);
         // Started, with progress 5 in a range of 0 to 20, the job is neither waiting nor
         // finished.
         job_job_property_long_set_f(job, JOB_PROPERTY_STATUS, 0, JOB_STARTED);
         job_job_property_long_set_f(job, JOB_PROPERTY_RANGE_START, 0, 0);
         job_job_property_long_set_f(job, JOB_PROPERTY_RANGE_END, 0, 20);
         job_job_property_long_set_f(job, JOB_PROPERTY_PROGRESS, 0, 5);
         ASSERT_TRUE(job_job_report_send_f(job));
         // This job is disposed of before its file is opened, so the open works from the file and
         // not from the job number used above.
         job_job_dispose(job);
         ASSERT_FALSE(fc_open_e(&own, 0)) << MenuSweep::first_error();
         // A few idle turns let work that waits for idle time run before the sweep begins.
         for (int turn = 0; turn < 3; ++turn) vw_view_window_idle();
     }},
};

// Parameters are bound by suite name, so an empty subclass keeps these kinds apart from those of
// other sweeps.
class MenuSweepMedia : public MenuSweep {};

TEST_P(MenuSweepMedia, EveryEnabledCommandActsOrIsGrey) { sweep(); }

INSTANTIATE_TEST_SUITE_P(Kinds, MenuSweepMedia, ::testing::ValuesIn(kMenuSweepMediaKinds), sweep_kind_test_name);

} // namespace

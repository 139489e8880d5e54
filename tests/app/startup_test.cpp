#include "app/startup.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/environment.h"
#include "app/private_config_fixture.h"
#include "app/startup_steps.h"
#include "core/environment_state.h"
#include "core/error_manager.h"
#include "core/strings_by_number.h"

namespace {

// Reads the file afresh on each call, so lines written by another process since the last call are
// seen too.
std::vector<std::string> log_lines() {
    std::vector<std::string> lines;
    std::ifstream in(em_log_path_get_f());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The log lines written since `before` lines were there.
// The start-up's step lines logged after line `before`; the lines of files saved and of
// the quit that end a failed start are left out.
std::vector<std::string> since(size_t before) {
    std::vector<std::string> lines = log_lines(), steps;
    // std::min keeps the start index inside the log if it is now shorter than `before`; the result
    // is then empty.
    for (size_t i = std::min(before, lines.size()); i < lines.size(); ++i)
        if (lines[i].rfind("Saved ", 0) != 0 && lines[i].rfind("Quit", 0) != 0) steps.push_back(lines[i]);
    return steps;
}

// At namespace scope because the service lambdas capture nothing and still need somewhere to
// record. SetUp empties it, so a test sees only its own calls.
std::vector<std::string> startup_calls;

class Startup : public PrivateConfigTest {
protected:
    void SetUp() override {
        PrivateConfigTest::SetUp();
        startup_calls.clear();
    }
};

TEST_F(Startup, ANormalStartRunsAndLogsEveryStepInOrder) {
    IN_STARTUP_SERVICES services{};
    services.menus_initialize = [] { startup_calls.push_back("menus"); };
    services.window_manager_initialize = [] { startup_calls.push_back("windows"); };
    services.view_windows_initialize = [] { startup_calls.push_back("views"); };
    // The _e services return false for success, the same sense as in_initialize() itself.
    services.apple_events_initialize_e = [] {
        startup_calls.push_back("apple events");
        return false;
    };
    services.drag_initialize_e = [] {
        startup_calls.push_back("drag");
        return false;
    };
    services.palette_menu_named_directory_menu_build_f = [](const char* folder) {
        startup_calls.push_back(std::string("build ") + folder);
        return true;
    };
    services.palette_menu_named_directory_menu_append_f = [](const char* folder, int16_t menu) {
        startup_calls.push_back("append " + std::string(folder) + " " + std::to_string(menu));
        return true;
    };
    in_startup_services.install(services);
    EN_ENVIRONMENT_SERVICES environment{};
    environment.file_open_e = [](const FM_FILE_IDENTIFIER_TYPE* file, int16_t) {
        startup_calls.push_back(std::string("open ") + file->name);
        em_error_report(-43, EM_MANAGER_PLATFORM); // no start-up file: discarded
        return true;
    };
    en_environment_services.install(environment);
    en_enviroment_initialize();

    // Counted after en_enviroment_initialize(), so anything that call logs stays out of the
    // comparison.
    size_t before = log_lines().size();
    EXPECT_FALSE(in_initialize());
    std::vector<std::string> expected = kStartupStepsToTheWaitCursor;
    expected.insert(expected.end(), kStartupStepsAfterTheWaitCursor.begin(), kStartupStepsAfterTheWaitCursor.end());
    EXPECT_EQ(since(before), expected);

    char palette_menus[256], palettes[256], movies[256], startup[256];
    st_string_get_f(palette_menus, 15102);
    st_string_get_f(palettes, 15103);
    st_string_get_f(movies, 15150);
    st_string_get_f(startup, 15105);
    // One list for all services, so the order between them is checked as well as the arguments.
    // The folder names come from the numbered strings, apart from Documentation.
    EXPECT_EQ(startup_calls,
              (std::vector<std::string>{
                  "menus", "windows", "views", "apple events", "drag", std::string("build ") + palette_menus,
                  "append " + std::string(palettes) + " 43", "append " + std::string(movies) + " 38",
                  "build Documentation", std::string("open ") + startup}));
    // The failed open reported -43, so an empty error list here shows that start-up dropped it.
    EXPECT_FALSE(em_error_occurred_f());
}

TEST_F(Startup, LaterErrorsStayForTheEventLoop) {
    en_enviroment_initialize();
    IN_STARTUP_SERVICES services{};
    // Fails for one folder only, so the other palette menu build succeeds and exactly one error is
    // left to count.
    services.palette_menu_named_directory_menu_build_f = [](const char* folder) {
        if (std::string(folder) != "Documentation") return true;
        em_error_report(-43, EM_MANAGER_PLATFORM); // the last step's error
        return false;
    };
    in_startup_services.install(services);
    EXPECT_TRUE(in_initialize());
    int32_t code = 0;
    int16_t manager = -1, level = 0;
    ASSERT_TRUE(em_error_first_get(&code, &manager, &level));
    EXPECT_EQ(code, -43);
    EXPECT_EQ(em_error_count_get_f(), 1);
}

TEST_F(Startup, WithoutTheHumanSkeletonTheProgramEndsAfterShowingTheError) {
    // An application folder without the built-in figures.
    en_enviroment_initialize();
    ASSERT_TRUE(fm_file_identifier_path_set_f(&en_application_file_identifier, config.c_str()));
    fmi_file_identifier_name_set_f(&en_application_file_identifier, "zelvatrope");
    size_t before = log_lines().size();
    // EXPECT_EXIT runs the start in a child process, so the test goes on after the exit. The
    // child's steps reach the parent through the log file, and they must stop at the wait cursor.
    EXPECT_EXIT(in_initialize(), ::testing::ExitedWithCode(1), "built-in human figure");
    EXPECT_EQ(since(before), kStartupStepsToTheWaitCursor);
}

TEST_F(Startup, AnErrorOfTheFirstStepsEndsTheProgramAfterDragAndDrop) {
    IN_STARTUP_SERVICES services{};
    // Reports an error without returning one, as this service has no result. The steps up to drag
    // and drop still run, which is why theirs must be the last line logged.
    services.window_manager_initialize = [] { em_error_report(-108, EM_MANAGER_PLATFORM); };
    in_startup_services.install(services);
    size_t before = log_lines().size();
    EXPECT_EXIT(in_initialize(), ::testing::ExitedWithCode(1), "");
    std::vector<std::string> lines = since(before);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "drg_drag_initialize_e");
}

} // namespace

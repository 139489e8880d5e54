// Starts the built program the way a user does and checks what it leaves behind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<std::string> lines_of(const fs::path& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Without a user interface to wait in, the program starts, makes its preferences and quits.
TEST(Program, LogsEveryStepOfItsStartAndExitsCleanly) {
    fs::path state = fs::temp_directory_path() / ("zv-program-" + std::to_string(getpid()));
    fs::remove_all(state);
    fs::path work = state / "cwd";
    fs::create_directories(work);
    // The program may write beside itself (the built-in joint maps): it gets its own resources.
    fs::path resources = state / "resources";
    fs::copy(ZV_RESOURCE_DIR, resources, fs::copy_options::recursive);
    std::string command = "cd '" + work.string() + "' && ZV_RESOURCES='" + resources.string() + "' XDG_STATE_HOME='" +
                          state.string() + "' XDG_CONFIG_HOME='" + (state / "config").string() + "' '" +
                          ZV_PROGRAM_PATH + "' </dev/null 2>/dev/null";
    const std::vector<std::string> start = {
        "*******************", "Start up",
        "em_error_mgr_initialize_e", "mm_memory_mgr_initialize", "cm_command_mgr_initialize", " em_error_display",
        "mni_menus_initialize", "fr_fraction_math_init_e", "wm_initialize", "um_initialize", "vw_initialize",
        "bd_body_initialize", "dc_initialize", "fp_file_path_initialize", "drg_drag_initialize_e",
        "wt_wait_initialize", "hms_human_skeleton_get_f", "fm_file_kind_formats_register",
        "cca_components_register_e", "flr_filters_register_e", "pm_palette_menu_named_directory_menu_append_f",
        " in_initialize",
    };
    for (size_t run = 1; run <= 2; ++run) {
        int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        std::vector<std::string> log = lines_of(state / "zelvatrope" / "ZV log 2");
        ASSERT_EQ(log.size(), start.size() * run); // appended, never truncated
        EXPECT_EQ(std::vector<std::string>(log.end() - static_cast<std::ptrdiff_t>(start.size()), log.end()), start);
    }
    EXPECT_TRUE(fs::exists(state / "config" / "Zelvatrope" / "Zelvatrope Preferences"));
    EXPECT_TRUE(fs::is_empty(work)); // nothing relative to the working folder
    fs::remove_all(state);
}

} // namespace

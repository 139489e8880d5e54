// The start-up step "filters": the order of the document-export table it leaves. The built-in
// export formats register once per process, so the table is read in a process of its own that
// starts the way the program does.
#include "app/filter_registration.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "app/environment.h"
#include "app/platform_start.h"
#include "app/private_config_fixture.h"
#include "external_code_interface/filter_registry.h"
#include "file/file_formats.h"
#include "program_teardown.h"

namespace {

// The program's start up to its filters step, headless.
void start_up_to_the_filters() {
    setenv("ZV_HEADLESS", "1", 1);
    aps_platform_start({});
    en_enviroment_initialize();
    fm_file_kind_formats_register();
    flt_filter_registry_dispose();
    flr_filters_register_e();
}

// Two export plug-ins in the user's plug-in folder, the filters step run, and the export
// table's formats; the plug-ins go again.
std::vector<int32_t> export_formats_after_start_up() {
    const std::filesystem::path own =
        std::filesystem::path(std::getenv("XDG_DATA_HOME")) / "Zelvatrope" / "Plug-Ins";
    std::filesystem::create_directories(own);
    for (const char* name : {"EXPA.so", "EXPB.so"})
        std::filesystem::copy_file(std::filesystem::path(ZV_TEST_PLUGIN_DIR) / "export_plugin.so", own / name,
                                   std::filesystem::copy_options::overwrite_existing);
    start_up_to_the_filters();
    std::vector<int32_t> formats;
    for (int32_t i = 0; i < flt_filter_count_get_f(FLT_FILTER_KIND_EXPORT); ++i)
        formats.push_back(flt_filter_format_get_by_index_f(FLT_FILTER_KIND_EXPORT, i));
    flt_filter_registry_dispose();
    program_teardown();
    std::filesystem::remove_all(own);
    return formats;
}

// 0 when the table lists, newest first, the skeleton files, the model info, the media
// gathering, the script, then the plug-ins in the reverse of the folder's order; it is written
// to the error output either way.
int export_table_check() {
    const std::vector<int32_t> formats = export_formats_after_start_up();
    for (int32_t format : formats)
        std::fprintf(stderr, "%c%c%c%c ", char(format >> 24), char(format >> 16), char(format >> 8), char(format));
    const std::vector<int32_t> expected = {fourcc("ZVHS"), fourcc("ZVI "), fourcc("DAN2"),
                                           fourcc(".scp"), fourcc("EXPB"), fourcc("EXPA")};
    return formats == expected ? 0 : 1;
}

// 0 when, started as the program starts, MIDI files are known by their extensions: the MIDI
// chooser lists them and a .mid soundtrack plays through the SoundFont.
int midi_format_check() {
    start_up_to_the_filters();
    char name[256] = "";
    const bool named = ffr_file_format_name_get_f(fourcc("Midi"), name, sizeof name);
    const bool by_extension = ffr_file_extension_format_get_f("mid") == fourcc("Midi") &&
                              ffr_file_extension_format_get_f("kar") == fourcc("Midi");
    flt_filter_registry_dispose();
    program_teardown();
    std::fprintf(stderr, "MIDI format named \"%s\", by extension %d\n", name, by_extension);
    return named && by_extension ? 0 : 1;
}

using FilterRegistration = PrivateConfigTest;

TEST_F(FilterRegistration, MidiFilesAreKnownByTheirExtensions) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(midi_format_check()), ::testing::ExitedWithCode(0), "");
}

TEST_F(FilterRegistration, TheExportTableListsSkeletonModelInfoMediaScriptThenPlugInsNewestFirst) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(export_table_check()), ::testing::ExitedWithCode(0), "");
}

} // namespace

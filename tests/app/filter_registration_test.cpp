// The start-up steps "filters" and the plug-in check before it: the order of the
// document-export table they leave, and none of the plug-ins with Shift held down. The built-in
// export formats register once per process, so each test runs in a process of its own that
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
#include "component_manager/component_manager.h"
#include "core/environment_state.h"
#include "core/utilities.h"
#include "external_code_interface/plug_in_checks.h"
#include "external_code_interface/filter_registry.h"
#include "file/file_formats.h"
#include "program_teardown.h"

namespace {

// The tests' export plug-in in the user's plug-in folder under each name, and the program
// started as far as its plug-in steps; the folder.
std::filesystem::path start_with_user_plug_ins(std::initializer_list<const char*> names) {
    const std::filesystem::path own = std::filesystem::path(std::getenv("XDG_DATA_HOME")) / "Zelvatrope" / "Plug-Ins";
    std::filesystem::create_directories(own);
    for (const char* name : names)
        std::filesystem::copy_file(std::filesystem::path(ZV_TEST_PLUGIN_DIR) / "export_plugin.so", own / name,
                                   std::filesystem::copy_options::overwrite_existing);
    setenv("ZV_HEADLESS", "1", 1);
    aps_platform_start({});
    en_enviroment_initialize();
    fm_file_kind_formats_register();
    flt_filter_registry_dispose();
    return own;
}

// The registry and the program gone, and the user's plug-ins.
void stop(const std::filesystem::path& own) {
    flt_filter_registry_dispose();
    program_teardown();
    std::filesystem::remove_all(own);
}

// Two export plug-ins in the user's plug-in folder, the filters step run, and the export
// table's formats; the plug-ins go again.
std::vector<int32_t> export_formats_after_start_up() {
    const std::filesystem::path own = start_with_user_plug_ins({"EXPA.so", "EXPB.so"});
    flr_filters_register_e();
    std::vector<int32_t> formats;
    for (int32_t i = 0; i < flt_filter_count_get_f(FLT_FILTER_KIND_EXPORT); ++i)
        formats.push_back(flt_filter_format_get_by_index_f(FLT_FILTER_KIND_EXPORT, i));
    stop(own);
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
    const std::filesystem::path own = start_with_user_plug_ins({});
    flr_filters_register_e();
    char name[256] = "";
    const bool named = ffr_file_format_name_get_f(fourcc("Midi"), name, sizeof name);
    const bool by_extension = ffr_file_extension_format_get_f("mid") == fourcc("Midi") &&
                              ffr_file_extension_format_get_f("kar") == fourcc("Midi");
    std::fprintf(stderr, "MIDI format named \"%s\", by extension %d\n", name, by_extension);
    stop(own);
    return named && by_extension ? 0 : 1;
}

// Shift held down at start: the user's plug-in is listed, not probed, and neither the filters
// step nor the components step loads it.
int shift_held_check() {
    const std::filesystem::path own = start_with_user_plug_ins({"EXPA.so"});
    UT_UTILITY_HOOKS hooks{};
    hooks.event_get = [](uint16_t, bool, UT_EVENT_TYPE* out) {
        *out = {};
        out->modifiers = UT_SHIFT_KEY;
        return false;
    };
    ut_utility_hooks.install(hooks);
    flr_plug_ins_check();
    ut_utility_hooks.reset();
    const std::vector<PCK_PLUG_IN_TYPE>& listed = pck_plug_ins_get_f();
    const bool off = en_plug_ins_off && listed.size() == 1 && listed[0].verdict == PCK_OFF && !listed[0].probed;
    flr_filters_register_e();
    const bool none = flt_filter_format_data_hndl_get_f(FLT_FILTER_KIND_EXPORT, fourcc("EXPA")) == nullptr &&
                      cca_components_register_e() == 0;
    std::fprintf(stderr, "off %d, none loaded %d\n", off, none);
    stop(own);
    return off && none ? 0 : 1;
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

TEST_F(FilterRegistration, WithShiftHeldAtStartThePlugInsAreListedButNoneIsLoaded) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(shift_held_check()), ::testing::ExitedWithCode(0), "");
}

} // namespace

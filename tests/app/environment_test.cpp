/*
 * Checks how the program sets up its surroundings and leaves them: the facts and folders found at
 * start, the files opened by default, launching other programs, document icons, menu texts and
 * exit. The tests run on a fixture with a private configuration folder, against which the paths
 * are compared. Those for exit and default files first initialize the environment, the documents
 * and the resume file's kind, then install a table of services whose functions answer or record in
 * place of the real ones. Expected wording mostly comes from the string resources, so it can
 * change without the tests.
 */
#include "app/environment.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "app/private_config_fixture.h"
#include "camera/camera_commands.h"
#include "view_framework/view_windows.h"
#include "core/environment_state.h"
#include "core/platform_services.h"
#include "core/strings.h"
#include "core/strings_by_number.h"
#include "documents/preferences.h"
#include "documents/resume_file.h"
#include "file/folders.h"
#include "host/resources/resources.h"
#include "platform/menu.h"

namespace {

namespace fs = std::filesystem;

using Environment = PrivateConfigTest;

TEST_F(Environment, SetUpGivesTheFactsOfThisSystemAndItsFiles) {
    // Cleared first, so that the check after the set-up proves the set-up turned it on.
    en_interaction_with_user_flag_set(false);
    en_enviroment_initialize();
    EXPECT_TRUE(en_interaction_with_user_flag_get_f()) << "alerts reach the user";
    EXPECT_GT(en_mac_system_version, 0xFFF); // the current generation of desktop
    EXPECT_EQ(en_dialog_item_scale_x, 1.25f);
    EXPECT_EQ(en_dialog_item_scale_y, 1.1f);
    EXPECT_TRUE(en_mac_apple_events);
    EXPECT_EQ(en_quick_time_version, 0); // no movie layer installed
    EXPECT_EQ(en_debug, 0);
    EXPECT_EQ(en_user_level, 2);
    EXPECT_TRUE(en_active);

    // Searching from position 0 makes this a test of the beginning: rfind gives 0 when the address
    // starts with the text, and npos otherwise.
    EXPECT_EQ(en_application_bundle_url.rfind("file:///", 0), 0u);
    // Files beside the application are those of the resources folder.
    EXPECT_STREQ(en_application_file_identifier.name, "test_app");
    char application_path[1024];
    ASSERT_TRUE(
        fm_file_identifier_path_get_f(&en_application_file_identifier, application_path, sizeof application_path));
    EXPECT_EQ(fs::path(application_path).parent_path(), fs::canonical(hr_resources_folder()));

    char resume_name[256];
    st_string_get_f(resume_name, EN_STRING_RESUME_FILE);
    EXPECT_STREQ(en_resume_file_identifier.name, resume_name);
    EXPECT_EQ(en_resume_file_identifier.file_kind, 6);
    char path[1024];
    ASSERT_TRUE(fm_file_identifier_path_get_f(&en_resume_file_identifier, path, sizeof path));
    // The first step up leaves the file's own folder, the second must arrive at the configuration
    // folder; the name of the folder between is left open.
    EXPECT_EQ(fs::path(path).parent_path().parent_path(), config); // the program's folder in XDG config
}

TEST_F(Environment, SpecialFolders) {
    FM_FILE_IDENTIFIER_TYPE folder;
    EXPECT_TRUE(en_directory_find_file_identifier_f(&folder, fourcc("pref")));
    char path[1024];
    ASSERT_TRUE(fm_file_identifier_path_get_f(&folder, path, sizeof path));
    EXPECT_EQ(fs::path(path), config);
    EXPECT_FALSE(en_directory_recent_servers_get_f(&folder)); // no such folder on this desktop
    EXPECT_FALSE(en_directory_favorites_get_f(&folder));
    EXPECT_TRUE(en_directory_desktop_get_f(&folder));
    EXPECT_EQ(folder.volume_ref_num, 0);
}
// A changed document and the save-changes question answered with `answer`.
int16_t answer = 2;
// Reads answer at the moment of the call, so a test can change the reply between two exits without
// installing the service again.
int16_t save_changes(const char*, const char*, bool) { return answer; }

TEST_F(Environment, ExitCanBeCancelledOnlyWhenAllowed) {
    en_enviroment_initialize();
    dc_initialize();
    rf_resume_file_document_kind_install();
    PS_PLATFORM_SERVICES services{};
    services.save_changes_alert_do = save_changes;
    ps_platform_services.install(services);
    int32_t id = DC_NO_DOCUMENT;
    ASSERT_FALSE(dc_document_create_e(DC_KIND_GENERIC, &id));
    dc_document_changed_set(id);
    answer = 2; // cancel
    // Has to return: if cancelling did not hold, the process would end here and none of the later
    // checks would run.
    ex_exit(true);
    EXPECT_TRUE(dc_document_hndl_get_f(id));
    EXPECT_EQ(dc_resume_file_document_id, DC_NO_DOCUMENT);
    answer = 3; // don't save
    // Runs in a child process, so the exit is observed while this process lives on and reaches the
    // reset below.
    EXPECT_EXIT(ex_exit(false), ::testing::ExitedWithCode(0), "");
    ps_platform_services.reset();
}

TEST_F(Environment, StartingWithoutDocumentsOpensTheDefaultPaletteMenus) {
    // Static, so the lambda below can reach it without a capture; cleared next because it outlives
    // a single run of the test.
    static std::vector<std::string> opened;
    opened.clear();
    en_enviroment_initialize();
    dc_initialize();
    rf_resume_file_document_kind_install();
    EN_ENVIRONMENT_SERVICES services{};
    services.file_open_e = [](const FM_FILE_IDENTIFIER_TYPE* file, int16_t) {
        opened.push_back(file->name);
        // False means no error, as with the other functions ending in _e.
        return false;
    };
    en_environment_services.install(services);
    EXPECT_FALSE(en_enviroment_default_files_open()); // no resume file: nothing to reopen, no error
    char first[256], second[256];
    st_indexed_str_get_f(EN_STRING_LIST_DEFAULT_FILES, 4, first);
    st_indexed_str_get_f(EN_STRING_LIST_DEFAULT_FILES, 5, second);
    // Compares number and order as well: exactly these two files, entry 4 before entry 5.
    EXPECT_EQ(opened, (std::vector<std::string>{first, second}));
}

TEST_F(Environment, LaunchingReportsAProgramThatCannotStart) {
    FM_FILE_IDENTIFIER_TYPE program, document;
    ASSERT_TRUE(fm_file_identifier_path_set_f(&program, "/bin/true"));
    // An odd but valid file name, with a leading dash, spaces and a semicolon, which could be
    // misread as an option or as several commands.
    fs::path odd = config / "-name; rm -rf x";
    std::ofstream(odd.c_str()) << "x";
    ASSERT_TRUE(fm_file_identifier_path_set_f(&document, odd.c_str()));
    EXPECT_TRUE(lch_launch_apprlication_with_documents_f(&program, &document, false, false));
    // Differs from the program that starts only in its name, so the missing file is the one cause
    // of failure.
    FM_FILE_IDENTIFIER_TYPE missing = program;
    fmi_file_identifier_name_set_f(&missing, "zv-no-such-program");
    EXPECT_FALSE(lch_launch_apprlication_with_documents_f(&missing, &document, false, false));
    EXPECT_TRUE(em_error_occurred_f());
}

TEST_F(Environment, DocumentIconsAreRegisteredFromTheResources) {
    en_environment_icons_register();
    // Five characters hold the four of the type and the closing zero; "ZVI " is padded with a
    // space to reach four.
    struct Case {
        const char type[5];
        int16_t family;
    } cases[] = {{"DAN2", 401}, {"DANC", 413}, {"STN2", 402}, {"STNC", 402},
                 {"STMN", 403}, {"ZVHS", 419}, {"ZVI ", 131}, {"TEXT", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(en_document_icon_family_get_f(fourcc(c.type), FM_CREATOR), c.family) << c.type;
    // The same type under another creator has no icon: the lookup goes by the pair.
    EXPECT_EQ(en_document_icon_family_get_f(fourcc("DAN2"), fourcc("ttxt")), 0);
    Handle icon = rm_get_resource_f(EN_ICON_RESOURCE_TYPE, 401);
    ASSERT_TRUE(icon);
    // These four bytes open every PNG file, so the handle must hold image data itself.
    EXPECT_EQ(std::memcmp(*icon, "\x89PNG", 4), 0);
}

TEST_F(Environment, TheIconResourceCommand) {
    EXPECT_EQ(en_command_icon_resources_build_f(281, 0, -1, 0), 1);
    EXPECT_EQ(en_command_icon_resources_build_f(281, 0, -1, 9), 255);
    FM_FILE_IDENTIFIER_TYPE missing;
    fm_file_identifier_path_set_f(&missing, "/nonexistent-zv/none.icns");
    EXPECT_TRUE(en_icon_resource_build(&missing, 426, "Recent Items")); // nothing to read is no failure
    EXPECT_FALSE(em_error_occurred_f());
}

TEST_F(Environment, TheApplicationsName) {
    char name[256];
    EXPECT_STREQ(apl_application_name_get(name), "Zelvatrope");
}

TEST_F(Environment, MenuTextsNameWindowKindsViewsAndTheApplication) {
    const int16_t menus[] = {1, 5, 6, 33};
    // Loaded before the set-up, which writes its texts into their items, and disposed of at the
    // end.
    for (int16_t menu : menus) mn_menu_load(menu);
    mni_menu_text_setup();
    char hide[256], about[256], help[256], format[256], timeline[256], editor[256], camera[256];
    vw_view_window_kind_name_get_f(VW_WINDOW_KIND_TIMELINE, timeline);
    vw_view_window_kind_name_get_f(VW_WINDOW_KIND_FIGURE_EDITOR, editor);
    vw_view_window_kind_name_get_f(VW_WINDOW_KIND_CAMERA, camera);
    // The one format buffer serves three calls in turn, each using it up before the next
    // overwrites it.
    st_nprintf_f(hide, 256, st_string_get_f(format, 18007), editor);
    st_nprintf_f(about, 256, st_string_get_f(format, 18010), "Zelvatrope");
    st_nprintf_f(help, 256, st_string_get_f(format, 18011), "Zelvatrope");
    struct Case {
        int16_t menu, item;
        std::string text;
    } cases[] = {{5, 2, timeline}, {5, 3, editor}, {5, 5, camera}, {5, 4, hide}, {1, 1, about}, {33, 1, help}};
    for (const Case& c : cases) {
        char text[256];
        mn_item_string_get(c.menu, c.item, text);
        EXPECT_EQ(text, c.text) << c.menu << "/" << c.item;
    }
    // Menu 6 names the 3D views in its own order.
    const int16_t view_kinds[] = {0, 2, 1, 3, 5, 4};
    // Items count from 1 and the array from 0, so item 2 shows kind 2 and item 3 shows kind 1.
    for (int16_t item = 1; item <= 6; ++item) {
        char view[256], text[256];
        acc_view_3d_kind_name_get(view_kinds[item - 1], view);
        mn_item_string_get(6, item, text);
        // Without this, two empty texts would compare equal and pass.
        EXPECT_NE(view[0], 0) << item;
        EXPECT_STREQ(text, view) << item;
    }
    for (int16_t menu : menus) mn_menu_dispose(menu);
}

} // namespace

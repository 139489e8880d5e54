#include "platform/file_dialogs.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/environment_state.h"
#include "core/platform_services.h"
#include "file/file_formats.h"
#include "host/files/files.h"
#include "platform/dialog.h"
#include "platform/dialog_internal.h"
#include "platform/dialog_script.h"
#include "platform/window.h"
#include "platform_fixture.h"

namespace {

class FileDialogs : public PlatformTest, protected TempFolder {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        ASSERT_FALSE(wm_initialize());
        dm_initialize();
        en_interaction_with_user_flag_set(true);
        dm_confirm_with_user_set(1);
        fm_file_kind_formats_register();
        folder_make("zv-dialogs");
        menu_ = mn_menu_create("Show");
        ASSERT_NE(menu_, 0);
        map_ = fmd_kind_active_menu_map_create_f(menu_, 0);
        ASSERT_TRUE(map_);
    }
    void TearDown() override {
        dt_data_dispose(map_);
        dm_cleanup();
        wm_cleanup();
        folder_remove();
        PlatformTest::TearDown();
    }
    DIR_DIRECTORY_IDENTIFIER_TYPE folder() const { return {volume_, directory_}; }
    static std::vector<std::string> names(const std::vector<FM_FILE_IDENTIFIER_TYPE>& items) {
        std::vector<std::string> out;
        for (const auto& item : items) out.push_back(item.name);
        return out;
    }
    void dialog_in_folder() {
        FM_FILE_IDENTIFIER_TYPE anchor = file("anchor");
        fmd_default_location_set_f(&anchor);
    }
    int16_t menu_ = 0;
    DT_DATA_HNDL map_;
};

TEST_F(FileDialogs, EachPopupItemListsFoldersAndTheFilesOfItsFormats) {
    std::filesystem::create_directory(folder_ + "/sub");
    for (const char* name : {"a.zva", "b.yqa", "c", "d.txt"}) write(name, "x");
    FM_FILE_IDENTIFIER_TYPE typed = file("c");
    ASSERT_FALSE(fm_file_type_and_creator_set_e(&typed, fourcc("DAN2"), FM_CREATOR));
    EXPECT_EQ(fmd_kind_active_menu_map_item_add_f(map_, "All Files"), 1);
    EXPECT_EQ(fmd_kind_active_menu_map_item_add_f(map_, "Dances"), 2);
    EXPECT_EQ(fmd_kind_active_menu_map_item_add_f(map_, "Dances"), 2) << "found by its text";
    fmd_kind_active_menu_map_item_format_active_set(map_, 1, FMD_ALL_FILES);
    fmd_kind_active_menu_map_item_format_active_set(map_, 2, fourcc("DAN2"));
    fmd_kind_active_menu_map_item_format_active_set(map_, 7, fourcc("DAN2")); // beyond the map: nothing

    DIR_DIRECTORY_IDENTIFIER_TYPE here = folder();
    using Names = std::vector<std::string>;
    EXPECT_EQ(names(fmd_folder_list_f(&here, map_, 0)), (Names{"sub", "a.zva", "b.yqa", "c", "d.txt"}));
    EXPECT_EQ(names(fmd_folder_list_f(&here, map_, 1)), (Names{"sub", "a.zva", "b.yqa", "c"}));
    EXPECT_EQ(names(fmd_folder_list_f(&here, map_, 5)), (Names{"sub", "a.zva", "b.yqa", "c", "d.txt"}))
        << "an item outside the map shows everything";

    char name[256];
    EXPECT_STREQ(fmd_kind_active_menu_map_item_name_get_f(map_, 2, name), "Dances");
    EXPECT_STREQ(fmd_kind_active_menu_map_item_name_get_f(map_, 9, name), "");
    EXPECT_TRUE(fmd_kind_active_menu_map_item_extension_active_get_f(map_, 2, "zva"));
    EXPECT_FALSE(fmd_kind_active_menu_map_item_extension_active_get_f(map_, 2, "txt"));
    EXPECT_FALSE(fmd_kind_active_menu_map_item_extension_active_get_f(map_, 3, "zva"));
    FM_FILE_IDENTIFIER_TYPE dance = file("a.zva"), text = file("d.txt");
    EXPECT_TRUE(fmd_kind_active_menu_map_item_file_active_get_f(map_, 1, &dance));
    EXPECT_TRUE(fmd_kind_active_menu_map_item_file_active_get_f(map_, 2, &dance));
    EXPECT_FALSE(fmd_kind_active_menu_map_item_file_active_get_f(map_, 2, &text));
}

TEST_F(FileDialogs, TheAllKnownItemCollectsEveryFormatButAllFilesDuplicatesIncluded) {
    fmd_kind_active_menu_map_item_add_f(map_, "All Known");
    fmd_kind_active_menu_map_item_add_f(map_, "All Files");
    fmd_kind_active_menu_map_item_add_f(map_, "Dances");
    EXPECT_FALSE(fmd_kind_active_menu_map_all_known_item_set_e(map_, 1));
    fmd_kind_active_menu_map_item_format_active_set(map_, 2, FMD_ALL_FILES);
    fmd_kind_active_menu_map_item_format_active_set(map_, 3, fourcc("DAN2"));
    fmd_kind_active_menu_map_item_format_active_set(map_, 3, fourcc("DAN2"));
    EXPECT_EQ(fmd_kind_active_menu_map_format_count_get_f(map_), 2);
    EXPECT_EQ(fmd_kind_active_menu_map_format_get_by_index_f(map_, 1), fourcc("DAN2"));
    EXPECT_EQ(fmd_kind_active_menu_map_format_get_by_index_f(map_, 2), 0);
    EXPECT_TRUE(fmd_kind_active_menu_map_item_format_active_get_f(map_, 1, fourcc("DAN2")));
    EXPECT_FALSE(fmd_kind_active_menu_map_item_format_active_get_f(map_, 1, fourcc("STN2")));
    EXPECT_TRUE(fmd_kind_active_menu_map_item_format_active_get_f(map_, 2, fourcc("STN2")));
    // A file kind's type, but never 'TEXT'.
    fmd_kind_active_menu_map_item_kind_active_set(map_, 3, 2);
    EXPECT_EQ(fmd_kind_active_menu_map_format_count_get_f(map_), fm_file_kind_type_get_f(2) ? 3 : 2);
}

TEST_F(FileDialogs, TheSaveDialogProposesAName) {
    const struct {
        const char* proposed;
        int32_t format;
        const char* expected;
    } cases[] = {{"", fourcc("ZVHS"), ".zvs"}, {"", fourcc("xxxx"), ""}, {"Mine", fourcc("ZVHS"), "Mine"}};
    for (const auto& c : cases) {
        char name[256];
        fmd_save_name_propose(c.proposed, c.format, name);
        EXPECT_STREQ(name, c.expected) << c.proposed;
    }
}

TEST_F(FileDialogs, TheOpenDialogEntersATypedFolderAndAnswersATypedFile) {
    std::filesystem::create_directory(folder_ + "/sub");
    write("sub/inner.zva", "x");
    dialog_in_folder();
    type("sub");
    return_key();
    type("inner.zva");
    return_key();
    FM_FILE_IDENTIFIER_TYPE chosen{};
    ASSERT_TRUE(fmd_open_file_name_get_f(&chosen, "", "", menu_, map_));
    char path[1024];
    ASSERT_TRUE(fm_file_identifier_path_get_f(&chosen, path, sizeof path));
    EXPECT_EQ(std::filesystem::path(path), std::filesystem::path(folder_) / "sub" / "inner.zva");
    EXPECT_FALSE(fmd_open_read_only_get_f());
    EXPECT_EQ(fmd_last_kind_active_menu_id_get_f(), menu_);

    // The arrow keys walk the list (sub, a.zva, b.zva); the first press selects the first row.
    write("a.zva", "x");
    write("b.zva", "x");
    dialog_in_folder();
    for (int i = 0; i < 4; ++i) key(SDL_SCANCODE_DOWN, SDLK_DOWN); // the last one stays on b.zva
    key(SDL_SCANCODE_UP, SDLK_UP);
    key(SDL_SCANCODE_DOWN, SDLK_DOWN);
    return_key();
    ASSERT_TRUE(fmd_open_file_name_get_f(&chosen, "", "", menu_, map_));
    EXPECT_STREQ(chosen.name, "b.zva");

    // Cancelling answers false.
    escape_key();
    EXPECT_FALSE(fmd_open_file_name_get_f(&chosen, "", "", menu_, map_));
}

// A folder of numbered pictures is chosen as it is where the pop-up item shows picture
// sequences, and entered like any folder where it does not.
TEST_F(FileDialogs, APictureSequenceFolderIsChosenWhereItsItemShowsSequences) {
    std::filesystem::create_directory(folder_ + "/walk");
    write("walk/walk1.png", "x");
    write("walk/inner.zva", "x");
    struct Case {
        int32_t format;
        const char* typed_after; // what is typed once inside the folder, or null
        const char* chosen;
    };
    for (const Case& c : {Case{fourcc("PICS"), nullptr, "walk"}, Case{fourcc("DAN2"), "inner.zva", "inner.zva"}}) {
        DT_DATA_HNDL map = fmd_kind_active_menu_map_create_f(menu_, 0);
        fmd_kind_active_menu_map_item_format_active_set(map, fmd_kind_active_menu_map_item_add_f(map, "Only"), c.format);
        dialog_in_folder();
        type("walk");
        return_key();
        if (c.typed_after) {
            type(c.typed_after);
            return_key();
        }
        FM_FILE_IDENTIFIER_TYPE chosen{};
        EXPECT_TRUE(fmd_open_file_name_get_f(&chosen, "", "", menu_, map));
        EXPECT_STREQ(chosen.name, c.chosen);
        dt_data_dispose(map);
    }
}

// The wheel scrolls the list a row a line: a click at one place of the list over thirty files
// picks the file five rows further after the wheel turned down five lines.
TEST_F(FileDialogs, TheWheelScrollsTheListAndAClickPicksAScrolledRow) {
    for (int i = 0; i < 30; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "f%02d.zva", i);
        write(name, "x");
    }
    gm_2d_rect_type list{};
    ASSERT_TRUE(dm_template_item_global_rect_get_f(FMD_OPEN_DIALOG, false, 3, &list));
    const int h = (list.left + list.right) / 2, v = (list.top + list.bottom) / 2;
    auto pick = [&](int lines) {
        dialog_in_folder();
        mouse(SDL_MOUSEMOTION, h, v);
        if (lines) {
            SDL_Event wheel{};
            wheel.type = SDL_MOUSEWHEEL;
            wheel.wheel.y = -lines; // towards the user: down the list
            push(wheel);
        }
        mouse(SDL_MOUSEBUTTONDOWN, h, v);
        mouse(SDL_MOUSEBUTTONUP, h, v);
        return_key();
        FM_FILE_IDENTIFIER_TYPE chosen{};
        EXPECT_TRUE(fmd_open_file_name_get_f(&chosen, "", "", menu_, map_));
        return std::atoi(chosen.name + 1);
    };
    const int still = pick(0);
    EXPECT_EQ(pick(5), still + 5);
    const int far = pick(100);
    EXPECT_GT(far, still + 5);
    EXPECT_EQ(pick(1000), far) << "the list stops at its end";
}

// Names the program's texts cannot show read alike in the dialogs; a file picked or proposed is
// still that very file, never one named as it reads.
TEST_F(FileDialogs, NamesThatReadAlikeAreStillChosenAsThemselves) {
    const std::string cyrillic = "Танец.zva";
    write(cyrillic, "real");
    write("?????.zva", "decoy");
    dialog_in_folder();
    for (int i = 0; i < 2; ++i) key(SDL_SCANCODE_DOWN, SDLK_DOWN); // the decoy sorts first
    return_key();
    FM_FILE_IDENTIFIER_TYPE chosen{};
    ASSERT_TRUE(fmd_open_file_name_get_f(&chosen, "", "", menu_, map_));
    EXPECT_EQ(std::string(chosen.name), cyrillic);
    dialog_in_folder();
    key(SDL_SCANCODE_DOWN, SDLK_DOWN);
    return_key();
    ASSERT_TRUE(fmd_open_file_name_get_f(&chosen, "", "", menu_, map_));
    EXPECT_STREQ(chosen.name, "?????.zva");

    // Saving under the proposed name, left as it shows, saves to that name.
    dialog_in_folder();
    return_key();
    ASSERT_TRUE(fmd_save_file_name_get_f(&chosen, "", cyrillic.c_str(), fourcc("DAN2")));
    EXPECT_EQ(std::string(chosen.name), cyrillic);
}

// A typed name too long for the disk is cut before its extension and shown before it is used.
TEST_F(FileDialogs, ATypedNameTooLongForTheDiskIsShortenedAndShownFirst) {
    static std::string alert;
    PS_PLATFORM_SERVICES services{};
    services.alert_error_message = [](const char* text) { alert = text; };
    ps_platform_services.install(services);
    dialog_in_folder();
    for (uint32_t i = 0; i < 20; ++i) { // a tick apart, so the event queue takes them all
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        SDL_strlcpy(e.text.text, "éééééééééé", sizeof e.text.text); // 10 letters of 2 bytes each
        hs_headless_event_push(e, hs_ticks_f() + 1 + i);
    }
    type(".zva");
    return_key();
    return_key();
    FM_FILE_IDENTIFIER_TYPE chosen{};
    ASSERT_TRUE(fmd_save_file_name_get_f(&chosen, "", "", fourcc("DAN2")));
    ps_platform_services.reset();
    std::string expected;
    for (int i = 0; i < 125; ++i) expected += "é";
    EXPECT_EQ(std::string(chosen.name), expected + ".zva");
    char shown[256];
    EXPECT_NE(alert.find(fm_file_name_text_get_f(chosen.name, shown, sizeof shown)), std::string::npos) << alert;
}

TEST_F(FileDialogs, TheChoiceDialogNeedsTheFoldersFlagAndChoosesTheShownFolder) {
    FM_FILE_IDENTIFIER_TYPE chosen{};
    EXPECT_FALSE(dvd_disk_or_directory_or_file_choose_f(&chosen, nullptr, "Where?", false, false, true, false));
    dialog_in_folder();
    return_key();
    ASSERT_TRUE(dvd_disk_or_directory_or_file_choose_f(&chosen, nullptr, "Where?", false, true, false, false));
    DIR_DIRECTORY_IDENTIFIER_TYPE as_folder{};
    ASSERT_TRUE(dir_file_to_directory_identifier_f(&chosen, &as_folder));
    DIR_DIRECTORY_IDENTIFIER_TYPE here = folder();
    EXPECT_TRUE(dir_directory_equal_f(&as_folder, &here));
}

} // namespace

#include "platform/file_dialogs.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/environment_state.h"
#include "core/platform_services.h"
#include "core/strings_by_number.h"
#include "documents/document.h"
#include "documents/preferences.h"
#include "file/file_formats.h"
#include "file/file_paths.h"
#include "host/files/files.h"
#include "host/resources/resources.h"
#include "platform/dialog.h"
#include "platform/dialog_internal.h"
#include "platform/dialog_script.h"
#include "platform/window.h"
#include "platform_fixture.h"
#include "support/environment_kept.h"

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

// A file chosen to open or saved to is remembered with its folder among the recent places, the
// file first; Cancel remembers nothing.
TEST_F(FileDialogs, ChosenFilesAndTheirFoldersBecomeRecentPlaces) {
    dc_initialize();
    pf_preferences_document_kind_install();
    ASSERT_FALSE(pf_preferences_initialize_e());
    write("opened.zva", "x");
    auto recent = [] {
        std::vector<std::string> out;
        DT_DATA_HNDL places = pf_preferences_recent_places_directory_hndl_get_or_create_f();
        for (int32_t i = 0; i < dt_data_element_count_get_f(places); ++i) {
            FM_FILE_IDENTIFIER_TYPE place{};
            if (fp_file_path_indentifier_get_f(dt_data_element_hndl_get_f(places, i), &place) == 1)
                out.push_back(place.name);
        }
        return out;
    };
    const std::string here = std::filesystem::path(folder_).filename().string();
    using Names = std::vector<std::string>;
    FM_FILE_IDENTIFIER_TYPE chosen{};
    dialog_in_folder();
    escape_key();
    EXPECT_FALSE(fmd_open_file_name_get_f(&chosen, "", "", menu_, map_));
    EXPECT_EQ(recent(), Names{});

    dialog_in_folder();
    type("opened.zva");
    return_key();
    ASSERT_TRUE(fmd_open_file_name_get_f(&chosen, "", "", menu_, map_));
    EXPECT_EQ(recent(), (Names{"opened.zva", here}));

    dialog_in_folder();
    type("saved");
    return_key();
    ASSERT_TRUE(fmd_save_file_name_get_f(&chosen, "", "", fourcc("DAN2")));
    write("saved.zva", "x"); // what the save then writes
    EXPECT_EQ(recent(), (Names{"saved.zva", here, "opened.zva"}));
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
        fmd_kind_active_menu_map_item_format_active_set(map, fmd_kind_active_menu_map_item_add_f(map, "Only"),
                                                        c.format);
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

// Names the program's texts cannot show (bytes that are not UTF-8) read alike in the dialogs; a
// file picked or proposed is still that very file, never one named as it reads.
TEST_F(FileDialogs, NamesThatReadAlikeAreStillChosenAsThemselves) {
    const std::string latin1 = "caf\xE9.zva";
    write(latin1, "real");
    write("caf?.zva", "decoy");
    dialog_in_folder();
    for (int i = 0; i < 2; ++i) key(SDL_SCANCODE_DOWN, SDLK_DOWN); // the decoy sorts first
    return_key();
    FM_FILE_IDENTIFIER_TYPE chosen{};
    ASSERT_TRUE(fmd_open_file_name_get_f(&chosen, "", "", menu_, map_));
    EXPECT_EQ(std::string(chosen.name), latin1);
    dialog_in_folder();
    key(SDL_SCANCODE_DOWN, SDLK_DOWN);
    return_key();
    ASSERT_TRUE(fmd_open_file_name_get_f(&chosen, "", "", menu_, map_));
    EXPECT_STREQ(chosen.name, "caf?.zva");

    // Saving under the proposed name, left as it shows, saves to that name (asked first: it is
    // there already).
    dialog_in_folder();
    return_key();
    return_key();
    ASSERT_TRUE(fmd_save_file_name_get_f(&chosen, "", latin1.c_str(), fourcc("DAN2")));
    EXPECT_EQ(std::string(chosen.name), latin1);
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

// Saving onto the name of an existing file asks first, naming the file and its folder; Cancel
// goes back to the dialog and leaves the file as it was, Replace answers that file.
TEST_F(FileDialogs, SavingOntoAnExistingFileAsksBeforeReplacingIt) {
    write("taken.zva", "old");
    FM_FILE_IDENTIFIER_TYPE chosen{};
    dialog_in_folder();
    type("taken"); // the format's extension is added
    return_key();
    escape_key(); // the question: Cancel
    escape_key(); // the dialog: Cancel
    dm_alert_last_shown_reset();
    EXPECT_FALSE(fmd_save_file_name_get_f(&chosen, "", "", fourcc("DAN2")));
    EXPECT_EQ(dm_alert_last_shown_f(), FMD_REPLACE_ALERT);
    const std::string asked = dm_parameters_substituted_f("^0 ^1");
    EXPECT_NE(asked.find("taken.zva"), std::string::npos) << asked;
    EXPECT_NE(asked.find(std::filesystem::path(folder_).filename().string()), std::string::npos) << asked;
    std::ifstream kept(folder_ + "/taken.zva");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "old");

    // A name that is free is not asked about; a taken one is, and Replace answers it.
    for (const char* name : {"free", "taken"}) {
        dialog_in_folder();
        type(name);
        return_key();
        return_key(); // Replace, when asked
        dm_alert_last_shown_reset();
        ASSERT_TRUE(fmd_save_file_name_get_f(&chosen, "", "", fourcc("DAN2")));
        EXPECT_EQ(std::string(chosen.name), std::string(name) + ".zva");
        EXPECT_EQ(dm_alert_last_shown_f(), std::string(name) == "taken" ? FMD_REPLACE_ALERT : 0);
        he_events_flush(HE_EVERY_EVENT, 0);
    }
}

// Names in any script are typed into the save dialog as they are and reach the disk as the
// host's bytes; the list shows them as they are and picks them again.
TEST_F(FileDialogs, NamesInEveryScriptAreTypedAndListedAsTheyAre) {
    const char* names[] = {"Танец один", "舞蹈", "\xF0\x9F\x92\x83 dance", "Café déjà vu"};
    for (const char* typed : names) {
        SCOPED_TRACE(typed);
        dialog_in_folder();
        ctrl_key('a'); // the whole field, then the name over it
        text_type(typed);
        return_key();
        FM_FILE_IDENTIFIER_TYPE chosen{};
        ASSERT_TRUE(fmd_save_file_name_get_f(&chosen, "", "", fourcc("DAN2")));
        const std::string name = std::string(typed) + ".zva";
        EXPECT_EQ(std::string(chosen.name), name);
        write(name, "x");
        // The list's text for the name is the name itself.
        char shown[256];
        fmi_file_identifier_name_get_f(&chosen, shown, sizeof shown);
        EXPECT_EQ(hr_mac_roman_to_utf8(shown), name);
    }
    // Reopened through the list: each row picks its own file.
    DIR_DIRECTORY_IDENTIFIER_TYPE here = folder();
    const std::vector<FM_FILE_IDENTIFIER_TYPE> listed = fmd_folder_list_f(&here, DT_DATA_HNDL(), 0);
    for (size_t row = 0; row < listed.size(); ++row) {
        dialog_in_folder();
        for (size_t i = 0; i <= row; ++i) key(SDL_SCANCODE_DOWN, SDLK_DOWN);
        return_key();
        FM_FILE_IDENTIFIER_TYPE chosen{};
        ASSERT_TRUE(fmd_open_file_name_get_f(&chosen, "", "", menu_, map_));
        EXPECT_EQ(std::string(chosen.name), std::string(listed[row].name));
    }
}

// The dialogs by mouse and keyboard: a click on a row then Open, a double click on a file or a
// folder, Return on a selected row; the shown folder follows.
TEST_F(FileDialogs, RowsAreOpenedByClickAndOpenByDoubleClickAndByReturn) {
    std::filesystem::create_directory(folder_ + "/sub");
    write("sub/inner.zva", "x");
    for (const char* name : {"a.zva", "b.zva"}) write(name, "x");
    gm_2d_rect_type list{}, open{};
    ASSERT_TRUE(dm_template_item_global_rect_get_f(FMD_OPEN_DIALOG, false, 3, &list));
    ASSERT_TRUE(dm_template_item_global_rect_get_f(FMD_OPEN_DIALOG, false, 1, &open));
    const int h = (list.left + list.right) / 2;
    const auto row_v = [&](int row) { return list.top + 2 + row * 16 + 8; }; // rows: sub, a.zva, b.zva
    const auto click = [&](int x, int y) {
        mouse(SDL_MOUSEBUTTONDOWN, x, y);
        mouse(SDL_MOUSEBUTTONUP, x, y);
    };
    const auto chosen_name = [&] {
        FM_FILE_IDENTIFIER_TYPE chosen{};
        EXPECT_TRUE(fmd_open_file_name_get_f(&chosen, "", "", menu_, map_));
        he_events_flush(HE_EVERY_EVENT, 0);
        return std::string(chosen.name);
    };

    dialog_in_folder();
    click(h, row_v(2));
    click((open.left + open.right) / 2, (open.top + open.bottom) / 2);
    EXPECT_EQ(chosen_name(), "b.zva") << "a click, then Open";

    dialog_in_folder();
    click(h, row_v(1));
    click(h, row_v(1));
    EXPECT_EQ(chosen_name(), "a.zva") << "a double click";

    dialog_in_folder();
    click(h, row_v(0));
    click(h, row_v(0)); // into sub, whose first row is inner.zva
    click(h, row_v(0));
    return_key();
    EXPECT_EQ(chosen_name(), "inner.zva") << "a double-clicked folder, then Return on a selected row";
    key(SDL_SCANCODE_DOWN, SDLK_DOWN); // the next dialog starts in the folder the last one showed
    return_key();
    EXPECT_EQ(chosen_name(), "inner.zva");

    // Two clicks far apart in time are two single clicks.
    dialog_in_folder();
    click(h, row_v(1));
    last_tick() += 120;
    click(h, row_v(1));
    escape_key();
    FM_FILE_IDENTIFIER_TYPE none{};
    EXPECT_FALSE(fmd_open_file_name_get_f(&none, "", "", menu_, map_));
}

// The save dialog: a typed folder path goes there with the proposed name back; a typed name
// gets the format's extension unless it has one of a known format (a script saved as x.zvs
// stays x.zvs); a refused name says why.
TEST_F(FileDialogs, SaveGoesToTypedFoldersAndSaysWhyANameIsRefused) {
    static std::vector<std::string> alerts;
    alerts.clear();
    PS_PLATFORM_SERVICES services{};
    services.alert_error_message = [](const char* text) { alerts.push_back(text); };
    ps_platform_services.install(services);
    std::filesystem::create_directory(folder_ + "/sub");
    write("notes.txt", "x");
    FM_FILE_IDENTIFIER_TYPE chosen{};

    dialog_in_folder();
    ctrl_key('a');
    text_type(folder_ + "/sub");
    return_key(); // goes to sub, "mine.zva" back in the field
    return_key();
    ASSERT_TRUE(fmd_save_file_name_get_f(&chosen, "", "mine.zva", fourcc("DAN2")));
    char path[1024];
    ASSERT_TRUE(fm_file_identifier_path_get_f(&chosen, path, sizeof path));
    EXPECT_EQ(std::filesystem::path(path), std::filesystem::path(folder_) / "sub" / "mine.zva");

    const struct {
        const char* typed;
        const char* saved;
    } names[] = {{"plain", "plain.zva"},  {"plain.ZVA", "plain.ZVA"}, {"notes.txt", "notes.txt.zva"},
                 {"v1.2", "v1.2.zva"},    {"x.zvs", "x.zvs"},         {"x.zvp", "x.zvp"},
                 {"sub/deep", "deep.zva"}};
    for (const auto& c : names) {
        dialog_in_folder();
        ctrl_key('a');
        text_type(c.typed);
        return_key();
        ASSERT_TRUE(fmd_save_file_name_get_f(&chosen, "", "", fourcc("DAN2"))) << c.typed;
        EXPECT_STREQ(chosen.name, c.saved);
    }
    EXPECT_TRUE(alerts.empty());

    const struct {
        const char* typed;
        int32_t said;
    } refused[] = {{"", FMD_STRING_NAME_EMPTY},
                   {"   ", FMD_STRING_NAME_EMPTY},
                   {".hidden", FMD_STRING_NAME_DOT},
                   {"a:b", FMD_STRING_NAME_COLON},
                   {"notes.txt/x", FMD_STRING_NO_FOLDER}};
    for (const auto& c : refused) {
        SCOPED_TRACE(c.typed);
        alerts.clear();
        dialog_in_folder();
        ctrl_key('a');
        backspace_key();
        text_type(c.typed);
        return_key();
        escape_key();
        EXPECT_FALSE(fmd_save_file_name_get_f(&chosen, "", "", fourcc("DAN2")));
        ASSERT_EQ(alerts.size(), 1u);
        char format[256];
        ASSERT_TRUE(st_string_get_f(format, c.said));
        const std::string before = std::string(format).substr(0, std::string(format).find("%s"));
        EXPECT_EQ(alerts[0].rfind(before, 0), 0u) << alerts[0];
    }
    ps_platform_services.reset();
}

// A typed path into folders that do not exist asks, naming them and the folder they go in, and
// Make Folder makes them all and saves there; Cancel goes back to the dialog with nothing made. A
// path through a file, or a folder name that cannot be one, is refused saying why.
TEST_F(FileDialogs, ATypedPathMakesItsMissingFoldersWhenTheUserAgrees) {
    static std::vector<std::string> alerts;
    alerts.clear();
    PS_PLATFORM_SERVICES services{};
    services.alert_error_message = [](const char* text) { alerts.push_back(text); };
    ps_platform_services.install(services);
    write("notes.txt", "x");
    const struct {
        const char* typed;
        bool agree;        // the answer to the question, when asked
        const char* saved; // the file saved, from the test's folder; null: none
        const char* asked; // what the question names, "" when not asked
        int32_t refusal;   // the refusal said, 0 for none
    } cases[] = {
        {"Dances/Circle Dance", true, "Dances/Circle Dance.zva", "Dances", 0},
        {"/deep/er/x", true, "deep/er/x.zva", "deep/er", 0},
        {"Dances/again", true, "Dances/again.zva", "", 0}, // the folder made above
        {"kept/x", false, nullptr, "kept", 0},
        {"notes.txt/sub/x", true, nullptr, "", FMD_STRING_NO_FOLDER},
        {"a:b/x", true, nullptr, "", FMD_STRING_FOLDER_NAME_SLASH},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        alerts.clear();
        dialog_in_folder();
        ctrl_key('a');
        // A path from the root is the test's folder's.
        text_type(c.typed[0] == '/' ? folder_ + c.typed : c.typed);
        return_key();
        if (c.asked[0]) c.agree ? return_key() : escape_key();
        if (!c.saved) escape_key(); // the dialog
        dm_alert_last_shown_reset();
        FM_FILE_IDENTIFIER_TYPE chosen{};
        ASSERT_EQ(fmd_save_file_name_get_f(&chosen, "", "", fourcc("DAN2")), c.saved != nullptr);
        EXPECT_EQ(dm_alert_last_shown_f(), c.asked[0] ? FMD_MAKE_FOLDER_ALERT : 0);
        if (c.asked[0]) {
            const std::string asked = dm_parameters_substituted_f("^0|^1");
            EXPECT_EQ(asked.substr(0, asked.find('|')), c.asked);
            EXPECT_NE(asked.find(std::filesystem::path(folder_).filename().string()), std::string::npos) << asked;
        }
        if (c.saved) {
            char path[1024];
            ASSERT_TRUE(fm_file_identifier_path_get_f(&chosen, path, sizeof path));
            EXPECT_EQ(std::filesystem::path(path), std::filesystem::path(folder_) / c.saved);
            EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::path(path).parent_path()));
        }
        ASSERT_EQ(alerts.size(), c.refusal ? 1u : 0u);
        if (c.refusal) {
            char format[256];
            ASSERT_TRUE(st_string_get_f(format, c.refusal));
            EXPECT_EQ(alerts[0].rfind(std::string(format).substr(0, std::string(format).find("%s")), 0), 0u)
                << alerts[0];
        }
        he_events_flush(HE_EVERY_EVENT, 0);
    }
    EXPECT_FALSE(std::filesystem::exists(folder_ + "/kept"));
    EXPECT_FALSE(std::filesystem::exists(folder_ + "/a:b"));
    ps_platform_services.reset();
}

// New Folder in the save dialog names the folder in a dialog of its own, refusing a name taken
// or one that cannot be a folder's and asking again; the folder made is entered and the file
// saved there. The choice dialog has it too: Cancel makes nothing, and the folder made is chosen.
TEST_F(FileDialogs, NewFolderMakesAFolderWhereTheDialogIsAndGoesThere) {
    static std::vector<std::string> alerts;
    alerts.clear();
    PS_PLATFORM_SERVICES services{};
    services.alert_error_message = [](const char* text) { alerts.push_back(text); };
    ps_platform_services.install(services);
    std::filesystem::create_directory(folder_ + "/taken");
    const auto new_folder_click = [](int16_t dialog, int16_t item) {
        gm_2d_rect_type button{};
        ASSERT_TRUE(dm_template_item_global_rect_get_f(dialog, false, item, &button));
        const int h = (button.left + button.right) / 2, v = (button.top + button.bottom) / 2;
        mouse(SDL_MOUSEBUTTONDOWN, h, v);
        mouse(SDL_MOUSEBUTTONUP, h, v);
    };

    dialog_in_folder();
    new_folder_click(FMD_SAVE_DIALOG, 8);
    for (const char* name : {"taken", ".dot", "a/b", "Pieces"}) {
        text_type(name); // over the name shown, selected
        return_key();
    }
    return_key(); // the save dialog, now in Pieces
    FM_FILE_IDENTIFIER_TYPE chosen{};
    ASSERT_TRUE(fmd_save_file_name_get_f(&chosen, "", "mine.zva", fourcc("DAN2")));
    char path[1024];
    ASSERT_TRUE(fm_file_identifier_path_get_f(&chosen, path, sizeof path));
    EXPECT_EQ(std::filesystem::path(path), std::filesystem::path(folder_) / "Pieces" / "mine.zva");
    const int32_t said[] = {FMD_STRING_FOLDER_NAME_TAKEN, FMD_STRING_FOLDER_NAME_DOT, FMD_STRING_FOLDER_NAME_SLASH};
    ASSERT_EQ(alerts.size(), std::size(said));
    for (size_t i = 0; i < alerts.size(); ++i) {
        char format[256];
        ASSERT_TRUE(st_string_get_f(format, said[i]));
        EXPECT_EQ(alerts[i].rfind(std::string(format).substr(0, std::string(format).find("%s")), 0), 0u) << alerts[i];
    }
    ps_platform_services.reset();

    dialog_in_folder();
    new_folder_click(FMD_CHOOSE_DIALOG, 7);
    escape_key(); // the name: Cancel
    new_folder_click(FMD_CHOOSE_DIALOG, 7);
    ctrl_key('a');
    text_type("Out");
    return_key();
    return_key(); // Choose
    ASSERT_TRUE(dvd_disk_or_directory_or_file_choose_f(&chosen, nullptr, "Where?", false, true, false, false));
    ASSERT_TRUE(fm_file_identifier_path_get_f(&chosen, path, sizeof path));
    EXPECT_EQ(std::filesystem::path(path), std::filesystem::path(folder_) / "Out");
    size_t folders = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) folders += entry.is_directory();
    EXPECT_EQ(folders, 3u) << "taken, Pieces and Out";
}

// Each kind of file starts where files of its kind were last saved, in Documents the first
// time: a palette saved into a folder of its own leaves where dances and movies go, and every
// picture format is one kind.
TEST_F(FileDialogs, EachKindOfFileStartsWhereItsKindWasLastSaved) {
    for (const char* sub : {"documents", "palettes", "dances", "pictures"})
        std::filesystem::create_directory(folder_ + "/" + sub);
    environment_kept documents("XDG_DOCUMENTS_DIR");
    setenv("XDG_DOCUMENTS_DIR", (folder_ + "/documents").c_str(), 1);
    const struct {
        int32_t format;
        const char* typed; // into the dialog shown in the test's folder; null: Return where it starts
        const char* folder;
    } saves[] = {
        {fourcc("STN2"), "palettes/poses", "palettes"}, {fourcc("DAN2"), nullptr, "documents"},
        {fourcc("MooV"), nullptr, "documents"},         {fourcc("DAN2"), "dances/six", "dances"},
        {fourcc("PNGf"), nullptr, "documents"},         {fourcc("PNGf"), "pictures/still", "pictures"},
        {fourcc("JPEG"), nullptr, "pictures"},          {fourcc("DAN2"), nullptr, "dances"},
        {fourcc("STN2"), nullptr, "palettes"},
    };
    for (const auto& c : saves) {
        SCOPED_TRACE(testing::Message() << c.folder << " " << (c.typed ? c.typed : "(start)"));
        if (c.typed) {
            dialog_in_folder();
            ctrl_key('a');
            text_type(c.typed);
        }
        return_key();
        FM_FILE_IDENTIFIER_TYPE chosen{};
        ASSERT_TRUE(fmd_save_file_name_get_f(&chosen, "", "proposed", c.format));
        char path[1024];
        ASSERT_TRUE(fm_file_identifier_path_get_f(&chosen, path, sizeof path));
        EXPECT_EQ(std::filesystem::path(path).parent_path(), std::filesystem::path(folder_) / c.folder);
    }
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

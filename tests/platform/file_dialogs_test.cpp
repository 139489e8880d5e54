#include "platform/file_dialogs.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/environment_state.h"
#include "file/file_formats.h"
#include "host/files/files.h"
#include "platform/dialog.h"
#include "platform/window.h"
#include "platform_fixture.h"

namespace {

class FileDialogs : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        ASSERT_FALSE(wm_initialize());
        dm_initialize();
        en_interaction_with_user_flag_set(true);
        dm_confirm_with_user_set(1);
        fm_file_kind_formats_register();
        char pattern[] = "/tmp/zv-dialogs-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        ASSERT_EQ(hf_path_to_folder(folder_, volume_, directory_), 0);
        menu_ = mn_menu_create("Show");
        ASSERT_NE(menu_, 0);
        map_ = fmd_kind_active_menu_map_create_f(menu_, 0);
        ASSERT_TRUE(map_);
    }
    void TearDown() override {
        dt_data_dispose(map_);
        dm_cleanup();
        wm_cleanup();
        std::filesystem::remove_all(folder_);
        PlatformTest::TearDown();
    }
    // The identifier of a name in the temporary folder; a file of it with the bytes.
    FM_FILE_IDENTIFIER_TYPE file(const std::string& name) const {
        FM_FILE_IDENTIFIER_TYPE id;
        fmi_file_identifier_null_set(&id);
        fmi_file_identifier_name_set_f(&id, name.c_str());
        id.volume_ref_num = volume_;
        id.directory_id = directory_;
        return id;
    }
    void write(const std::string& name, const std::string& bytes) const {
        FILE* f = std::fopen((folder_ + "/" + name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    // Scripted keys for the modal dialogs; type() takes lower-case letters and '.'.
    static void key(SDL_Scancode scancode, SDL_Keycode sym) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.scancode = scancode;
        e.key.keysym.sym = sym;
        hs_headless_event_push(e, 0);
        e.type = SDL_KEYUP;
        hs_headless_event_push(e, 0);
    }
    static void return_key() { key(SDL_SCANCODE_RETURN, SDLK_RETURN); }
    static void escape_key() { key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE); }
    static void type(const char* text) {
        for (const char* c = text; *c; ++c) {
            if (*c >= 'a' && *c <= 'z')
                key(SDL_Scancode(SDL_SCANCODE_A + (*c - 'a')), SDL_Keycode(*c));
            else if (*c == '.')
                key(SDL_SCANCODE_PERIOD, SDLK_PERIOD);
        }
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
    std::string folder_;
    int16_t volume_ = 0;
    int32_t directory_ = 0;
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

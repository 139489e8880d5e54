/*
 * Exercises a list view that shows the files of a folder, of a stored array of paths, of the
 * desktop or of the open documents. Each test gets its own temporary folder, a list inside a
 * window, and a parent that records the list's messages. The tests fill the folder, point the list
 * at a source and compare the rows' names in order. Time and the shift key come from hooks that
 * read two variables, while changes on disk reach the list through the window idle call.
 */
#include "view_framework/file_list_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <utime.h>
#include <vector>

#include "core/utilities.h"
#include "dance/dance_document.h"
#include "documents/preferences.h"
#include "file/file_formats.h"
#include "file/file_paths.h"
#include "file/folders.h"
#include "host/files/files.h"
#include "platform/file_choosers.h"
#include "platform/menu.h"
#include "support/temporary_folder.h"
#include "views_fixture.h"

namespace {

// The file list sends its parent messages; this parent writes them down.
class list_parent : public vic_view_item_class {
public:
    int32_t childs_message_f(ve_view_class*, int32_t message, intptr_t value) override {
        heard.push_back({message, value});
        return 0;
    }
    std::vector<std::pair<int32_t, intptr_t>> heard;
};

// The utilities' clock and modifier keys, as the tests set them.
uint32_t test_ticks = 1000;
bool test_shift = false;

class FileListView : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // The counter gives each test of this process a folder of its own, and the process id
        // keeps parallel runs apart.
        static int serial = 0;
        root_ = test_temporary_path("zv-file-list-") + std::to_string(getpid()) + "-" + std::to_string(++serial);
        std::filesystem::create_directories(root_);
        fm_file_kind_formats_register();
        test_ticks = 1000;
        test_shift = false;
        UT_UTILITY_HOOKS hooks{};
        hooks.ticks_get = [] { return test_ticks; };
        // Answers that no event is waiting but still fills in the modifiers, which is how a test
        // holds the shift key down.
        hooks.event_get = [](uint16_t, bool, UT_EVENT_TYPE* out) {
            *out = UT_EVENT_TYPE{};
            out->modifiers = uint16_t(test_shift ? UT_SHIFT_KEY : 0);
            return false;
        };
        // Installed before the list is made, so that the list meets the test's clock from the
        // start.
        ut_utility_hooks.install(hooks);
        parent_ = new list_parent;
        ASSERT_FALSE(parent_->init_view_item_e(win_, 1, 2, 0, 0, 0, 0, 0, nullptr));
        list_ = flv_file_list_view_class::file_list_view_create_f(parent_, 2, 0, 0, 0, 0);
        ASSERT_TRUE(list_);
    }
    void TearDown() override {
        ut_utility_hooks.reset();
        // Documents are reached by id and not through the fixture, so the loop goes over the whole
        // range of ids and disposes of those a test left open. This happens before the window
        // comes down and the folder is removed.
        for (int32_t id = 0; id < DC_DOCUMENT_COUNT; ++id)
            if (dc_document_hndl_get_f(id)) dc_document_dispose_f(id, false);
        WindowTest::TearDown();
        std::filesystem::remove_all(root_);
    }
    void write(const std::string& name, const std::string& bytes = "x") const {
        // The name may lead into a subfolder, as in "watched/one.zva", but that folder must exist
        // already, since opening a stream creates none.
        std::ofstream(std::filesystem::path(root_) / name, std::ios::binary) << bytes;
    }
    // Sets the file's modification time to a moment `seconds` after a fixed one.
    void dated(const std::string& name, int seconds) const {
        const time_t when = 1700000000 + seconds;
        // Access and modification time are set alike.
        const utimbuf times{when, when};
        ASSERT_EQ(utime((root_ + "/" + name).c_str(), &times), 0);
    }
    DIR_DIRECTORY_IDENTIFIER_TYPE folder(const std::string& path) const {
        int16_t volume = 0;
        int32_t id = 0;
        EXPECT_EQ(hf_path_to_folder(path, volume, id), 0) << path;
        return {volume, id};
    }
    // Builds the identifier from the folder and the name alone, so the file need not exist, as for
    // a document about to be saved.
    FM_FILE_IDENTIFIER_TYPE file(const std::string& name) const {
        const DIR_DIRECTORY_IDENTIFIER_TYPE f = folder(root_);
        FM_FILE_IDENTIFIER_TYPE id;
        fmi_file_identifier_null_set(&id);
        id.volume_ref_num = f.volume_ref_num;
        id.directory_id = f.directory_id;
        // The copy adds no terminator and takes one byte less than the field holds, so the last
        // byte stays as fmi_file_identifier_null_set left it.
        name.copy(id.name, sizeof id.name - 1);
        return id;
    }
    // The rows' file names (the identifiers' own bytes), in order.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (int32_t row = 0; row < list_->row_count_get_f(); ++row) {
            FM_FILE_IDENTIFIER_TYPE id;
            // Each row is read through the list's own call, so the names are what the list holds
            // and not what is on disk.
            EXPECT_TRUE(list_->file_get_f(&id, row));
            out.push_back(id.name);
        }
        return out;
    }
    bool show(const std::string& path) {
        const DIR_DIRECTORY_IDENTIFIER_TYPE f = folder(path);
        return list_->directory_change_f(&f);
    }
    // Moves the test clock on and gives the list one idle call, so a wait costs no real time.
    void idle_after(uint32_t ticks) {
        test_ticks += ticks;
        list_->idle();
    }

    std::string root_;
    list_parent* parent_ = nullptr;
    flv_file_list_view_class* list_ = nullptr;
};

TEST_F(FileListView, AFolderSortsByNameOrDateEitherWayStably) {
    // The numbers are seconds for the modification time. The files d and e share 5, which makes
    // them the tie for the sorts by date.
    const std::pair<const char*, int> files[] = {
        {"b.zva", 20}, {"a.zva", 10}, {"c.zva", 30}, {"d.zva", 5}, {"e.zva", 5}};
    for (const auto& [name, seconds] : files) {
        write(name);
        dated(name, seconds);
    }
    ASSERT_TRUE(show(root_));
    EXPECT_EQ(list_->display_mode_get_f(), FLV_MODE_FOLDER);
    EXPECT_TRUE(list_->sort_enabled_f());
    EXPECT_EQ(names(), (std::vector<std::string>{"a.zva", "b.zva", "c.zva", "d.zva", "e.zva"}));
    EXPECT_EQ(list_->row_selected_get_f(), 0);
    struct Case {
        flv_sort_by_type by;
        flv_sort_direction_type direction;
        std::vector<std::string> rows;
    };
    // With equal dates d stays before e in both directions, even though the case by decreasing
    // name has just put e first. Turning the direction round therefore does not turn round a tie.
    const Case cases[] = {
        {FLV_SORT_BY_NAME, FLV_SORT_DECREASING, {"e.zva", "d.zva", "c.zva", "b.zva", "a.zva"}},
        {FLV_SORT_BY_DATE, FLV_SORT_DECREASING, {"c.zva", "b.zva", "a.zva", "d.zva", "e.zva"}},
        {FLV_SORT_BY_DATE, FLV_SORT_INCREASING, {"d.zva", "e.zva", "a.zva", "b.zva", "c.zva"}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(list_->sort_change_f(c.by, c.direction));
        EXPECT_EQ(names(), c.rows) << c.by << " " << c.direction;
    }
    FLV_FILE_DATA_TYPE row;
    // After the last case, increasing by date, row 0 is d.zva.
    ASSERT_TRUE(list_->file_data_get_f(&row, 0));
    const int32_t year = row.modification_date.year, format = row.format;
    EXPECT_NE(year, -1);
    EXPECT_EQ(format, fourcc("DAN2"));
    // Five files fill rows 0 to 4, so row 5 is out of range and is refused.
    EXPECT_FALSE(list_->file_data_get_f(&row, 5));
}

TEST_F(FileListView, BlankNamesNeverAndInvisibleFilesOnlyWithShiftAreListed) {
    write("dance.zva");
    write("   ");
    write(".hidden");
    ASSERT_TRUE(show(root_));
    EXPECT_EQ(names(), std::vector<std::string>{"dance.zva"});
    test_shift = true;
    // The folder is shown again because the key counts when the list is built, not while it
    // stands.
    ASSERT_TRUE(show(root_));
    EXPECT_EQ(names(), (std::vector<std::string>{".hidden", "dance.zva"}));
}

TEST_F(FileListView, NamesInAnyScriptOrInNoEncodingListAndOpenAsTheyAre) {
    const std::string cyrillic = "\xD0\xA2\xD0\xB0\xD0\xBD\xD0\xB5\xD1\x86.zva"; // "Танец.zva"
    // The bytes FF and FE occur nowhere in valid UTF-8, so this name cannot be decoded and has to
    // pass through as bytes.
    const std::string broken = "bad\xFF\xFE.zva";
    write(cyrillic, "cyrillic");
    write(broken, "broken");
    ASSERT_TRUE(show(root_));
    ASSERT_EQ(names().size(), 2u);
    for (const std::string& name : {cyrillic, broken}) {
        // This identifier serves only for the search. It is then overwritten from the found row,
        // so the name compared and the file opened are the list's own.
        FM_FILE_IDENTIFIER_TYPE listed = file(name);
        const int32_t row = list_->file_find_f(&listed);
        ASSERT_NE(row, -1) << name;
        ASSERT_TRUE(list_->file_get_f(&listed, row));
        EXPECT_EQ(std::string(listed.name), name);
        const int32_t reference = fm_file_open_f(&listed, FM_READ_ONLY);
        ASSERT_NE(reference, -1) << name;
        // Six bytes are enough to tell the files apart: "cyrill" opens the one and "broken" is the
        // whole of the other. The buffer starts as zeros, so a short read would fail the
        // comparison.
        char bytes[16] = {};
        fm_file_read_f(reference, bytes, 6);
        fm_file_close(reference);
        EXPECT_EQ(std::string(bytes, 6), name == cyrillic ? "cyrill" : "broken");
    }
    em_error_reset();
}

TEST_F(FileListView, AKindMenuMapHidesTheKindsItsItemDoesNotShowButNotFolders) {
    mni_menus_initialize();
    write("dance.zva");
    write("notes.txt");
    std::filesystem::create_directories(root_ + "/folder");
    DT_DATA_HNDL map = fc_open_kind_active_menu_map_create_f();
    ASSERT_TRUE(map);
    list_->kind_active_menu_map_set(map);
    // Chosen before anything is shown, so it takes effect with the listing made by show below.
    list_->current_map_item_set(2); // dances
    ASSERT_TRUE(show(root_));
    EXPECT_EQ(names(), (std::vector<std::string>{"dance.zva", "folder"}));
    // Unlike the set call above, this one lists the folder again by itself, with no new call to
    // show.
    list_->current_map_item_change(7); // all files
    EXPECT_EQ(names(), (std::vector<std::string>{"dance.zva", "folder", "notes.txt"}));
    // The map is taken off the list before it is disposed, so that the list is not left holding
    // it.
    list_->kind_active_menu_map_set(DT_DATA_HNDL());
    dt_data_dispose(map);
    mni_menus_dispose_all();
}

TEST_F(FileListView, StoredPathsToDeletedFilesAreListedOnlyWhenAskedForByNameAlone) {
    write("kept.zva");
    write("deleted.zva");
    DT_DATA_HNDL paths = dt_data_directory_create_f(fourcc("TSTP"));
    // The paths are made while both files exist; deleted.zva is removed only afterwards, which
    // leaves a stored path to a missing file.
    for (const char* name : {"kept.zva", "deleted.zva"}) {
        FP_FILE_PATH_TYPE path = fp_file_path_create_f();
        const FM_FILE_IDENTIFIER_TYPE id = file(name);
        ASSERT_FALSE(fp_file_path_set_e(path, &id));
        ASSERT_FALSE(dt_data_element_hndl_insert_e(paths, path, -1));
    }
    std::filesystem::remove(root_ + "/deleted.zva");
    EXPECT_TRUE(list_->file_path_array_display_f(paths));
    EXPECT_EQ(list_->display_mode_get_f(), FLV_MODE_FILE_PATH_ARRAY);
    EXPECT_FALSE(list_->sort_enabled_f());
    EXPECT_EQ(names(), std::vector<std::string>{"kept.zva"});
    // The flag is followed by a rebuild, which makes the rows anew. The order is that of the
    // array: sorted by name, deleted.zva would come first.
    list_->display_non_existent_files(true);
    EXPECT_TRUE(list_->file_list_rebuild_f());
    EXPECT_EQ(names(), (std::vector<std::string>{"kept.zva", "deleted.zva"}));
    FLV_FILE_DATA_TYPE row;
    ASSERT_TRUE(list_->file_data_get_f(&row, 1));
    const int32_t year = row.modification_date.year;
    EXPECT_EQ(year, -1) << "no date for a file that is not there";
    dt_data_dispose(paths); // the list holds its own reference
    EXPECT_TRUE(list_->file_list_rebuild_f());
    EXPECT_EQ(names().size(), 2u);
    em_error_reset();
}

TEST_F(FileListView, TheRecentPlacesFolderSwitchesToTheirPathArray) {
    dc_initialize();
    // The document kind is installed before the preferences are initialized, and both come before
    // a recent place is added.
    pf_preferences_document_kind_install();
    ASSERT_FALSE(pf_preferences_initialize_e());
    write("recent.zva");
    const FM_FILE_IDENTIFIER_TYPE recent = file("recent.zva");
    ASSERT_TRUE(pf_preferences_recent_place_add_f(&recent));
    // Volume 0 with this id names a virtual folder, not one on disk. The list is asked for a
    // directory but ends up in path array mode.
    const DIR_DIRECTORY_IDENTIFIER_TYPE places{0, DIR_VIRTUAL_PLACES_1_ID};
    list_->directory_change_f(&places);
    EXPECT_EQ(list_->display_mode_get_f(), FLV_MODE_FILE_PATH_ARRAY);
    EXPECT_EQ(names(), std::vector<std::string>{"recent.zva"});
}

TEST_F(FileListView, AShownFolderIsListedAgainAsSoonAsItChangesAndTellsOnceThatItWent) {
    std::filesystem::create_directories(root_ + "/watched");
    write("watched/one.zva");
    ASSERT_TRUE(show(root_ + "/watched"));
    EXPECT_FALSE(list_->idle_flag_get_f()) << "a watched folder asks for no idle time";
    // Within the same second as the listing, and with no tick gone by.
    write("watched/two.zva");
    vw_view_window_idle();
    // The test clock has not moved since the listing, so the new row comes from watching the
    // folder and not from a timed check.
    EXPECT_EQ(names(), (std::vector<std::string>{"one.zva", "two.zva"}));
    std::filesystem::rename(root_ + "/watched/one.zva", root_ + "/watched/three.zva");
    vw_view_window_idle();
    EXPECT_EQ(names(), (std::vector<std::string>{"three.zva", "two.zva"}));
    // An idle call with nothing changed. So far the parent has heard nothing: changes inside the
    // folder are shown without a message.
    vw_view_window_idle();
    EXPECT_TRUE(parent_->heard.empty());

    // Folders are known by inode: held open, the removed folder's inode cannot be handed to a
    // folder another test makes meanwhile, which the search by identity would then find.
    const int held = open((root_ + "/watched").c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(held, 0);
    std::filesystem::remove_all(root_ + "/watched");
    vw_view_window_idle();
    EXPECT_EQ(parent_->heard, (std::vector<std::pair<int32_t, intptr_t>>{{FLV_MESSAGE_FOLDER_GONE, 0}}));
    vw_view_window_idle();
    EXPECT_EQ(parent_->heard.size(), 1u) << "told once";
    EXPECT_EQ(names().size(), 2u) << "the rows stay";
    close(held);
}

TEST_F(FileListView, TheDesktopIsWatchedLikeAFolder) {
    // The desktop is $HOME/Desktop while no user-dirs file names another.
    const char* home = std::getenv("HOME");
    // The value is copied because the setenv call below may invalidate the pointer that getenv
    // returned.
    const std::string saved = home ? home : "";
    setenv("HOME", root_.c_str(), 1);
    // The folder is made before the desktop is shown, so there is something to watch from the
    // start.
    std::filesystem::create_directories(root_ + "/Desktop");
    EXPECT_TRUE(list_->desktop_display_f());
    EXPECT_EQ(list_->display_mode_get_f(), FLV_MODE_DESKTOP);
    EXPECT_FALSE(list_->idle_flag_get_f()) << "a watched desktop asks for no idle time";
    write("Desktop/put.zva");
    vw_view_window_idle();
    const std::vector<std::string> shown = names();
    // Asks only that the new file is among the rows, so other entries of the desktop do not
    // matter.
    EXPECT_NE(std::find(shown.begin(), shown.end(), "put.zva"), shown.end());
    setenv("HOME", saved.c_str(), 1);
}

TEST_F(FileListView, OpenDocumentsFollowTheWindowsOrderAndKeepTheSelectedFile) {
    dc_initialize();
    dnd_dance_document_initialize();
    int32_t windows[2];
    const char* names_of[2] = {"first.zva", "second.zva"};
    for (int i = 0; i < 2; ++i) {
        int32_t dance = DC_NO_DOCUMENT;
        ASSERT_FALSE(dc_document_create_e(DC_KIND_DANCE, &dance));
        const FM_FILE_IDENTIFIER_TYPE f = file(names_of[i]);
        // Saving gives each document a file, whose name is what the list shows for it.
        ASSERT_FALSE(dc_document_save_as_file_e(dance, &f));
        windows[i] = window(VW_WINDOW_KIND_STAGE, dance, {int16_t(80 + 20 * i), 60, 300, 400});
    }
    EXPECT_TRUE(list_->open_files_display_f());
    EXPECT_FALSE(list_->sort_enabled_f());
    // The list's own window stands behind the two it was made before.
    EXPECT_EQ(names(), (std::vector<std::string>{"second.zva", "first.zva"}));
    const FM_FILE_IDENTIFIER_TYPE second = file("second.zva");
    // The file is selected while it stands in row 0; after the reorder it is in row 1. A selection
    // kept by row number would then name first.zva.
    ASSERT_TRUE(list_->file_select_f(&second));
    // The check answers false while the windows stand as they were listed, and true below once
    // their order has changed.
    EXPECT_FALSE(list_->open_files_do_f(FLV_OPEN_FILES_CHECK));
    vw_view_window_select(windows[0]);
    vw_view_window_layer_maintain_do();
    EXPECT_TRUE(list_->open_files_do_f(FLV_OPEN_FILES_CHECK));
    // The new order is read after the clock has moved on by 121 ticks and the list has had an idle
    // call.
    idle_after(121);
    EXPECT_EQ(names(), (std::vector<std::string>{"first.zva", "second.zva"}));
    FM_FILE_IDENTIFIER_TYPE selected;
    ASSERT_TRUE(list_->file_selected_get_f(&selected));
    EXPECT_STREQ(selected.name, "second.zva");
}

} // namespace

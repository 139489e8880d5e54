/*
 * Fills a directory combo box with a file and its enclosing folders, with the contents of a
 * folder, or with the mounted volumes, and reads the rows back as text, as file identifiers and as
 * menu icons. The folders are real ones below a temporary root, while the volumes come from a
 * mount table the tests replace. Volume changes are followed through the messages the parent panel
 * hears, since the parent is the one that rebuilds the rows. Icons are worked out late, so some
 * checks depend on whether the list has popped up or a row has been read. The mount table, the
 * caches and the hooks outlive a test, so TearDown restores them.
 */
#include "view_framework/directory_combo_box.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "controls_fixture.h"
#include "core/utilities.h"
#include "file/file_formats.h"
#include "file/file_paths.h"
#include "file/folders.h"
#include "host/files/files.h"
#include "host/files/mount_table_fixture.h"
#include "platform/menu.h"
#include "support/temporary_folder.h"

namespace {

namespace fs = std::filesystem;

class DirectoryComboBox : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        hf_caches_clear(); // the mounts are read afresh
        fm_file_kind_formats_register();
        fs::create_directories(root_ + "/a/b/c");
        combo_ = dcb_directory_combo_box_class::directory_combo_box_create_f(panel_, 3, 10, 10, 30, 300);
        ASSERT_NE(combo_, nullptr);
    }
    void TearDown() override {
        hf_mount_table_source_set("");
        // Cleared after the source is put back, so that no later test finds these mounts in a
        // cache.
        hf_caches_clear();
        ut_utility_hooks.reset();
        ControlsTest::TearDown();
        // Removed last, once the controls that refer to files in it have been torn down.
        fs::remove_all(root_);
    }
    // Makes the file only when nothing is at that path, so an existing folder such as \"a/b/c\" is
    // simply identified and the contents are then ignored. The folder holding the file must
    // already exist, because opening a stream does not create it.
    FM_FILE_IDENTIFIER_TYPE item(const std::string& relative, const std::string& contents = "") {
        const std::string path = root_ + "/" + relative;
        if (!fs::exists(path)) std::ofstream(path) << contents;
        FM_FILE_IDENTIFIER_TYPE id;
        fmi_file_identifier_null_set(&id);
        EXPECT_TRUE(fm_file_identifier_path_set_f(&id, path.c_str())) << path;
        return id;
    }
    // Reads the texts through the combo box in row order, starting at row 0. A text longer than
    // the 256-byte buffer would come back shortened.
    std::vector<std::string> rows() {
        std::vector<std::string> texts;
        for (int32_t row = 0; row < combo_->row_count_get_f(); ++row) {
            char text[256];
            combo_->row_string_get(row, text, 256);
            texts.push_back(text);
        }
        return texts;
    }
    // The mounted volumes: "/" and folders under the root, each its own device.
    void mount(std::initializer_list<std::string> mounted) { mount_table_set(root_, mounted); }

    // The process id keeps test processes that run at the same time out of each other's folders.
    std::string root_ = test_temporary_path("zv-combo-") + std::to_string(getpid());
    dcb_directory_combo_box_class* combo_ = nullptr;
};

TEST_F(DirectoryComboBox, AFileIsListedWithItsFoldersOutwardAndTheDesktopLast) {
    const FM_FILE_IDENTIFIER_TYPE file = item("a/b/c/dance.txt");
    EXPECT_TRUE(combo_->current_file_change_f(&file));
    const std::vector<std::string> listed = rows();
    // The file, its three folders and the desktop make five. The folders above the root depend on
    // where temporary files live, so there is no upper limit.
    ASSERT_GE(listed.size(), 5u);
    EXPECT_EQ(listed[0], "dance.txt");
    EXPECT_EQ(listed[1], "c");
    EXPECT_EQ(listed[2], "b");
    EXPECT_EQ(listed[3], "a");
    char desktop[256];
    FM_FILE_IDENTIFIER_TYPE desktop_item;
    vol_desktop_indentifier_get_f(&desktop_item);
    fmi_file_identifier_name_get_f(&desktop_item, desktop, 256);
    EXPECT_EQ(listed.back(), desktop);
    // The desktop closes the list and must not turn up a second time among the folders.
    EXPECT_EQ(std::count(listed.begin(), listed.end(), std::string(desktop)), 1);
    EXPECT_EQ(combo_->row_selected_get_f(), 0);

    // Each row after the first is the folder holding the one before it, up to the volume.
    FM_FILE_IDENTIFIER_TYPE below = file;
    // Walks outward: row 1 must hold the file, row 2 must hold row 1, and so on. The last row is
    // skipped, as the desktop ends the list without having to hold the row before it.
    for (int32_t row = 1; row + 1 < int32_t(listed.size()); ++row) {
        FM_FILE_IDENTIFIER_TYPE folder;
        ASSERT_TRUE(combo_->file_get_f(&folder, row)) << row;
        DIR_DIRECTORY_IDENTIFIER_TYPE holder, as_folder;
        dir_file_identifier_directory_get_f(&below, &holder);
        dir_file_to_directory_identifier_f(&folder, &as_folder);
        EXPECT_TRUE(dir_directory_equal_f(&holder, &as_folder)) << listed[size_t(row)];
        below = folder;
    }
    DCB_ROW_RECORD_TYPE first{};
    ASSERT_TRUE(combo_->file_data_get_f(&first, 0));
    EXPECT_EQ(first.kind, DCB_ROW_FILE);
    EXPECT_NE(first.display.icon, 0) << "a file row shows an icon";
    // Menu items count from 1 and rows from 0, so item 2 is row 1, the folder c.
    EXPECT_EQ(mn_item_icon_id_get_f(combo_->menu_id_get_f(), 2), 350) << "a folder shows the folder icon";

    // The file's folder is found, selected and read back.
    FM_FILE_IDENTIFIER_TYPE b;
    ASSERT_TRUE(combo_->file_get_f(&b, 2));
    // Finding gives the row and leaves the selection alone; file_select_f is what changes it, as
    // reading the selected file back shows.
    EXPECT_EQ(combo_->file_find_f(&b), 2);
    EXPECT_TRUE(combo_->file_select_f(&b));
    FM_FILE_IDENTIFIER_TYPE selected;
    ASSERT_TRUE(combo_->file_selected_get_f(&selected));
    EXPECT_STREQ(selected.name, "b");

    // Made for the desktop, the list shows the desktop once.
    EXPECT_TRUE(combo_->current_file_change_f(&desktop_item));
    // The whole list is compared, so neither a second desktop nor the folders of the previous file
    // may remain.
    EXPECT_EQ(rows(), std::vector<std::string>{desktop});
    DIR_DIRECTORY_IDENTIFIER_TYPE c_folder;
    const FM_FILE_IDENTIFIER_TYPE c = item("a/b/c");
    ASSERT_TRUE(dir_file_to_directory_identifier_f(&c, &c_folder));
    EXPECT_TRUE(combo_->directory_change_f(&c_folder));
    EXPECT_EQ(rows()[0], "c");
    FM_FILE_IDENTIFIER_TYPE current;
    combo_->current_file_get_f(&current);
    EXPECT_STREQ(current.name, "c");
}

TEST_F(DirectoryComboBox, HiddenFilesAndOtherFormatsStayOutAndTextRowsHoldNoFile) {
    // One plain file, one hidden by its leading dot, and one whose extension belongs to a
    // registered format. With the two folders they cover what the filters below let through.
    item("a/visible.txt");
    item("a/.hidden");
    item("a/steps.yqa");
    fs::create_directories(root_ + "/a/sub");
    const FM_FILE_IDENTIFIER_TYPE a = item("a");
    DIR_DIRECTORY_IDENTIFIER_TYPE folder;
    ASSERT_TRUE(dir_file_to_directory_identifier_f(&a, &folder));
    // A format of 0 filters nothing by kind, so the folders b and sub are listed along with the
    // files. Only the hidden file stays out.
    ASSERT_TRUE(combo_->directory_files_add_f(&folder, 0));
    std::vector<std::string> listed = rows();
    // The order in which a folder is read is not fixed, so the names are sorted before they are
    // compared.
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{"b", "steps.yqa", "sub", "visible.txt"}));

    combo_->empty_list();
    EXPECT_EQ(combo_->row_count_get_f(), 0);
    // With a format given, the folders drop out as well as the text file.
    ASSERT_TRUE(combo_->directory_files_add_f(&folder, fourcc("DAN2")));
    EXPECT_EQ(rows(), std::vector<std::string>{"steps.yqa"});
    combo_->row_icons_complete(); // as the list pops up
    EXPECT_EQ(mn_item_icon_id_get_f(combo_->menu_id_get_f(), 1), FID_ICON_DANCE);

    const FM_FILE_IDENTIFIER_TYPE hidden = item("a/.hidden");
    EXPECT_TRUE(combo_->file_add_f(&hidden)) << "an invisible file is no failure";
    EXPECT_EQ(combo_->row_count_get_f(), 1) << "but it is not listed";

    // The append answers 2, although the new row is read back as row 1: the result is not a row
    // index.
    EXPECT_EQ(combo_->row_append_string_f("Recent Places"), 2);
    EXPECT_EQ(combo_->row_kind_get_f(1), DCB_ROW_TEXT);
    FM_FILE_IDENTIFIER_TYPE untouched;
    // A marker that shows the failed reads leave the caller's identifier alone.
    std::strcpy(untouched.name, "poison");
    EXPECT_FALSE(combo_->file_get_f(&untouched, 1)) << "a text row holds no file";
    EXPECT_STREQ(untouched.name, "poison");
    FM_FILE_IDENTIFIER_TYPE none;
    fmi_file_identifier_null_set(&none);
    // A null identifier must not match the text row just because that row holds no file either.
    EXPECT_EQ(combo_->file_find_f(&none), -1);
    combo_->row_selected_set(1);
    EXPECT_FALSE(combo_->file_selected_get_f(&untouched));

    // Past the last row.
    DCB_ROW_RECORD_TYPE record{};
    record.kind = 77;
    // Row 2 is one past the last. The 77 set beforehand shows that the record is not written on
    // failure.
    EXPECT_FALSE(combo_->file_data_get_f(&record, 2));
    EXPECT_EQ(record.kind, 77);
    EXPECT_EQ(combo_->row_kind_get_f(2), -1);
    EXPECT_EQ(combo_->row_kind_get_f(-1), -1);
    EXPECT_FALSE(combo_->file_get_f(&untouched, 2));
}

TEST_F(DirectoryComboBox, AVolumeListFollowsMountTableChangesAndActivation) {
    // The stand-in volumes are folders in the temporary folder: where that lies in a place kept
    // for the system (a TMPDIR in /dev/shm, say), no volume there is one a user keeps files on.
    int16_t volume = 0;
    int32_t folder = 0;
    HF_VOLUME_INFO temporary;
    ASSERT_EQ(hf_path_to_folder(root_, volume, folder), HF_NO_ERR);
    ASSERT_EQ(hf_volume_by_reference(volume, temporary), HF_NO_ERR);
    if (!temporary.browsable) GTEST_SKIP() << root_ << " lies in a place kept for the system";
    mount({"usb"});
    combo_->volumes_add_f();
    // The root volume \"/\" is listed beside the mounted one, hence two.
    EXPECT_EQ(combo_->volume_count_get_f(), 2);
    EXPECT_EQ(rows(), (std::vector<std::string>{"/", "usb"}));
    EXPECT_FALSE(combo_->idle_flag_get_f()) << "the mount table tells of changes: no idle time is asked for";
    FM_FILE_IDENTIFIER_TYPE inside = item("usb/take.txt");
    // A file is matched to the volume it lies on, so a file in usb selects row 1.
    EXPECT_TRUE(combo_->file_volume_select_f(&inside));
    EXPECT_EQ(combo_->row_selected_get_f(), 1);

    panel_->heard.clear();
    // The call compares the mount table with the one last seen, so a notice without a real change
    // sends nothing to the parent.
    combo_->file_system_changed();
    EXPECT_TRUE(panel_->heard.empty()) << "the table did not change";
    mount({"usb", "card"});
    combo_->file_system_changed();
    ASSERT_EQ(panel_->heard.size(), 1u);
    // Checks only how the message starts: the item number 3 and the kind. The value after them is
    // left open.
    EXPECT_EQ(panel_->heard[0].rfind("3 " + std::to_string(DCB_MESSAGE_VOLUME_NEW) + " ", 0), 0u) << panel_->heard[0];
    EXPECT_EQ(rows().size(), 2u) << "the parent rebuilds the rows, not the combo box";

    // The test plays the parent here. The list has to be emptied first, because volumes_add_f adds
    // to the rows already there.
    combo_->empty_list(); // the parent's rebuild: three volumes now
    combo_->volumes_add_f();
    EXPECT_EQ(combo_->volume_count_get_f(), 3);
    mount({"card"});
    panel_->heard.clear();
    // No change notice is sent this time; becoming active again is enough for the box to notice
    // that usb is gone.
    combo_->deactivate();
    combo_->activate();
    EXPECT_EQ(panel_->heard, std::vector<std::string>{"3 " + std::to_string(DCB_MESSAGE_VOLUME_GONE) + " 0"});

    // A list of places rather than volumes is not watched.
    dcb_directory_combo_box_class* places =
        dcb_directory_combo_box_class::directory_combo_box_create_f(panel_, 4, 40, 10, 60, 300);
    ASSERT_NE(places, nullptr);
    // Filled from a file instead of volumes_add_f, so this list stays silent when the mounts
    // change below.
    places->current_file_change_f(&inside);
    panel_->heard.clear();
    mount({});
    places->deactivate();
    places->activate();
    EXPECT_TRUE(panel_->heard.empty());
}

// The closed box shows a name alone, so the rows' icons (a folder's may take a listing of it)
// are worked out when the list pops up, as they would have been when it was filled.
TEST_F(DirectoryComboBox, ThePopupShowsEachRowsIconWhenItOpens) {
    fs::create_directories(root_ + "/a/walk");
    const FM_FILE_IDENTIFIER_TYPE picture = item("a/walk/walk_0001.png");
    win_->deactivate(); // items made after the window became active are made active with it
    win_->activate();
    ASSERT_TRUE(combo_->current_file_change_f(&picture));
    const int16_t menu = combo_->menu_id_get_f();
    ASSERT_GE(combo_->row_count_get_f(), 4);
    EXPECT_EQ(mn_item_icon_id_get_f(menu, 2), 0) << "closed, no row has asked for its format";

    // Queues the mouse for the click that follows. Both calls name the same place, horizontal
    // first here and vertical first in the point; the box covers 10 to 300 across and 10 to 30
    // down.
    press(100, 20, 30); // held, then let go on the current row
    EXPECT_TRUE(ev_view_window_services.get().control_click_f(w_, {20, 100}, 0, hs_ticks_f()));
    // Item 2 is row 1, the folder walk, which shows the picture sequence icon because of the
    // numbered picture in it.
    EXPECT_EQ(mn_item_icon_id_get_f(menu, 2), ffr_file_format_icon_small_get_f(fourcc("PICS")))
        << "the picture sequence folder";
    EXPECT_EQ(mn_item_icon_id_get_f(menu, 3), 350) << "a plain folder";
    // Works out each row's icon afresh from its file and compares it with both places it is kept,
    // the menu item and the row's record.
    for (int32_t row = 0; row < combo_->row_count_get_f(); ++row) {
        FM_FILE_IDENTIFIER_TYPE file;
        ASSERT_TRUE(combo_->file_get_f(&file, row));
        FID_FILE_IDENTIFIER_DISPLAY_DATA_TYPE shown{};
        fid_file_identifier_display_data_get_f(&shown, &file, ffr_file_format_get_f(&file), nullptr, false);
        EXPECT_EQ(mn_item_icon_id_get_f(menu, int16_t(row + 1)), shown.icon) << file.name;
        DCB_ROW_RECORD_TYPE record{};
        ASSERT_TRUE(combo_->file_data_get_f(&record, row));
        EXPECT_EQ(record.display.icon, shown.icon) << file.name;
    }

    // Filled again for another file, its rows wait once more; reading a row works them out.
    const FM_FILE_IDENTIFIER_TYPE folder = item("a/walk");
    ASSERT_TRUE(combo_->current_file_change_f(&folder));
    // Refilling makes walk itself the first row, so it is menu item 1 now, and its icon is pending
    // again although the list popped up before.
    EXPECT_EQ(mn_item_icon_id_get_f(menu, 1), 0);
    DCB_ROW_RECORD_TYPE record{};
    // Reading the record works out the icon of the row and sets it in the menu item too, without a
    // popup.
    ASSERT_TRUE(combo_->file_data_get_f(&record, 0));
    EXPECT_EQ(record.display.icon, ffr_file_format_icon_small_get_f(fourcc("PICS")));
    EXPECT_EQ(mn_item_icon_id_get_f(menu, 1), record.display.icon);
}

} // namespace

// The browser panel: history back and forward, recent places capped at 26, the parent chosen
// selecting the folder one came from, empty shortcuts taking the selection, sorting by name and
// date, and a dropped document shown selected in its folder.
#include <gtest/gtest.h>

#include "documents/preferences.h"
#include "external_code_interface/filter_registry.h"
#include "file_browser/file_browser_panel.h"
#include "file_browser_fixture.h"
#include "import_and_export/preferences_dialog.h"
#include "platform/dialog_script.h"
#include "view_framework/directory_combo_box.h"
#include "view_framework/file_button.h"
#include "view_framework/file_list_view.h"
#include "view_framework/simple_controls.h"

namespace {

// Exercises the file browser panel on real folders made under the fixture's temporary directory.
// Most tests open a folder, send the panel the message a control would send, and then read back
// the current container, the selection or the sort order. The panel is created anew for each test
// inside the fixture's plain window, which must exist first. Recent places live in the
// preferences, not in the panel, so one test replaces those records underneath it. The last test
// swaps the Preferences dialog for a function that notes its arguments.
class BrowserPanel : public FileBrowserTest {
protected:
    void SetUp() override {
        FileBrowserTest::SetUp();
        panel_ = fbp_file_browser_panel_class::file_browser_panel_create_f(host(), 2000, 0, 2, 0, -2, nullptr, 0);
        ASSERT_NE(panel_, nullptr);
    }
    // The folder is made before its identifier is asked for, since file() resolves the parent
    // directory and expects it to exist. Nested names work too, because missing parents are
    // created along the way.
    FM_FILE_IDENTIFIER_TYPE folder_item(const std::string& name) {
        std::filesystem::create_directories(path(name));
        return file(name);
    }
    bool enabled(int16_t item) { return panel_->child_find_f(item)->enable_get_f(); }
    FM_FILE_IDENTIFIER_TYPE current() {
        FM_FILE_IDENTIFIER_TYPE out{};
        panel_->current_container_get_f(&out);
        return out;
    }
    bool shows(const FM_FILE_IDENTIFIER_TYPE& item) {
        const FM_FILE_IDENTIFIER_TYPE shown = current();
        return fmi_file_identifiers_equal_f(&shown, &item);
    }
    // Hands the panel the child's message directly, with no mouse event or position involved. The
    // item must exist, as the lookup is not checked.
    void click(int16_t item) { panel_->childs_message_f(panel_->child_find_f(item), 0, 0); }

    fbp_file_browser_panel_class* panel_ = nullptr;
};

TEST_F(BrowserPanel, BackAndForwardWalkTheContainersVisited) {
    const FM_FILE_IDENTIFIER_TYPE a = folder_item("a"), b = folder_item("b"), c = folder_item("c");
    ASSERT_TRUE(panel_->open_f(&a));
    EXPECT_FALSE(enabled(FBP_ITEM_BACK)) << "one container";
    ASSERT_TRUE(panel_->open_f(&a));
    EXPECT_EQ(panel_->history_count_get_f(), 1) << "the same twice is one entry";
    ASSERT_TRUE(panel_->open_f(&b));
    EXPECT_TRUE(enabled(FBP_ITEM_BACK));
    EXPECT_FALSE(enabled(FBP_ITEM_FORWARD));
    click(FBP_ITEM_BACK);
    EXPECT_TRUE(shows(a));
    EXPECT_TRUE(enabled(FBP_ITEM_FORWARD));
    EXPECT_EQ(panel_->history_count_get_f(), 2) << "back adds nothing";
    click(FBP_ITEM_FORWARD);
    EXPECT_TRUE(shows(b));
    // -1 asks for a step forward; at the newest entry there is none, so the call reports false and
    // leaves the place alone.
    EXPECT_FALSE(panel_->back_forward_do_f(-1)) << "nothing forward of the newest";
    click(FBP_ITEM_BACK);
    // The history holds b and a, with the panel standing on a. Opening c drops b and adds c, so
    // the count stays 2, where keeping b would make it 3.
    ASSERT_TRUE(panel_->open_f(&c));
    EXPECT_EQ(panel_->history_count_get_f(), 2) << "a new container drops the forward part";
    FM_FILE_IDENTIFIER_TYPE newest{};
    // Index 0 is the newest entry, so c must be found there.
    ASSERT_TRUE(panel_->back_list_file_get_f(&newest, 0));
    EXPECT_TRUE(fmi_file_identifiers_equal_f(&newest, &c));
}

TEST_F(BrowserPanel, ATwentySeventhRecentPlaceDropsTheOldest) {
    std::vector<FM_FILE_IDENTIFIER_TYPE> places;
    // 27 is one more than FBP_RECENT_PLACES_MAX. Should the limit change, this count and the two
    // names expected below must change with it.
    for (int i = 0; i < 27; ++i) places.push_back(folder_item("place" + std::to_string(i)));
    for (const FM_FILE_IDENTIFIER_TYPE& p : places) panel_->add_to_recent_f(&p);
    DT_DATA_HNDL recent = pf_preferences_hndl_get_f(PF_DATA_KIND_RECENT_PLACES);
    // Asserted before the list is indexed, as the oldest place is read at the last index the limit
    // allows. With 0 the newest, index 25 holds "place1".
    ASSERT_EQ(dt_data_element_count_get_f(recent), FBP_RECENT_PLACES_MAX);
    FM_FILE_IDENTIFIER_TYPE newest{}, oldest{};
    fp_file_path_indentifier_get_f(dt_data_element_hndl_get_f(recent, 0), &newest);
    fp_file_path_indentifier_get_f(dt_data_element_hndl_get_f(recent, FBP_RECENT_PLACES_MAX - 1), &oldest);
    EXPECT_STREQ(newest.name, "place26");
    EXPECT_STREQ(oldest.name, "place1") << "place0 went";
}

TEST_F(BrowserPanel, AParentChosenSelectsTheFolderOneCameFrom) {
    const FM_FILE_IDENTIFIER_TYPE inner = folder_item("inner");
    folder_item("inner/deeper");
    ASSERT_TRUE(panel_->open_f(&inner));
    auto* path_box = dynamic_cast<dcb_directory_combo_box_class*>(panel_->child_find_f(FBP_ITEM_PATH));
    ASSERT_NE(path_box, nullptr);
    path_box->row_selected_set(1); // the parent folder
    // Setting the row in code stands for the choice itself, and this call for the message the box
    // would then send its panel.
    panel_->childs_message_f(path_box, 1, 0);
    EXPECT_TRUE(shows(file("")));
    FM_FILE_IDENTIFIER_TYPE selected{};
    ASSERT_TRUE(panel_->file_selected_get_f(&selected));
    // The folder just left is selected in its parent, so one can step straight back into it.
    EXPECT_TRUE(fmi_file_identifiers_equal_f(&selected, &inner));
}

TEST_F(BrowserPanel, EveryEmptyShortcutTakesTheSelectedFolderAndShowsItNextClick) {
    const FM_FILE_IDENTIFIER_TYPE files = file(""), inner = folder_item("inner");
    for (int16_t item = FBP_ITEM_SHORTCUT_USER_FIRST; item <= FBP_ITEM_SHORTCUT_LAST; ++item) {
        // Reopened on each round because the previous shortcut's second click left the panel
        // inside `inner`. It also makes the last check mean something: the panel is elsewhere
        // before that click.
        ASSERT_TRUE(panel_->open_f(&files));
        ASSERT_TRUE(panel_->file_select_f(&inner));
        auto* button = dynamic_cast<fbn_file_button_class*>(panel_->child_find_f(item));
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->empty_get_f()) << item;
        // The same message does two things, depending on whether the button holds a file: the
        // first stores the selected folder, and the second, below, opens it.
        button->parent_message_send_f(0, 0);
        FM_FILE_IDENTIFIER_TYPE held{};
        ASSERT_TRUE(button->file_get_f(&held)) << item;
        EXPECT_TRUE(fmi_file_identifiers_equal_f(&held, &inner));
        button->parent_message_send_f(0, 0);
        EXPECT_TRUE(shows(inner)) << item;
    }
}

TEST_F(BrowserPanel, NameTwiceReversesDateFirstIsNewestFirst) {
    const FM_FILE_IDENTIFIER_TYPE files = file("");
    written("a.zva", "a");
    ASSERT_TRUE(panel_->open_f(&files));
    flv_file_list_view_class* list = panel_->file_list_get_f();
    // Date starts decreasing, which puts the newest first.
    click(FBP_ITEM_DATE);
    EXPECT_EQ(list->sort_by_get_f(), FLV_SORT_BY_DATE);
    EXPECT_EQ(list->sort_direction_get_f(), FLV_SORT_DECREASING);
    // Changing the key starts from that key's own direction, not from the one left by the date.
    // Only a second click on the same key turns it round.
    click(FBP_ITEM_NAME);
    EXPECT_EQ(list->sort_by_get_f(), FLV_SORT_BY_NAME);
    EXPECT_EQ(list->sort_direction_get_f(), FLV_SORT_INCREASING);
    click(FBP_ITEM_NAME);
    EXPECT_EQ(list->sort_direction_get_f(), FLV_SORT_DECREASING);
}

TEST_F(BrowserPanel, ADroppedDocumentShowsItsFolderWithItSelected) {
    // Made before the file, since opening a stream for writing does not create missing folders.
    folder_item("inner");
    const FM_FILE_IDENTIFIER_TYPE dropped = written("inner/dropped.zva", "x");
    // A point with both coordinates negative, so that the drop does not depend on hitting a
    // control.
    const gm_2d_point_type nowhere{-100, -100};
    EXPECT_TRUE(panel_->drag_file_acceptable_f(nullptr, &nowhere, &dropped));
    // Returns an error code, so false means that the drop went through.
    EXPECT_FALSE(panel_->drag_file_receive_e(nullptr, &nowhere, &dropped));
    EXPECT_TRUE(shows(file("inner")));
    FM_FILE_IDENTIFIER_TYPE selected{};
    ASSERT_TRUE(panel_->file_selected_get_f(&selected));
    EXPECT_STREQ(selected.name, "dropped.zva");
}

TEST_F(BrowserPanel, RecentPlacesOutliveAPreferencesCancelAndAVolumeThatCameMeanwhile) {
    const FM_FILE_IDENTIFIER_TYPE a = folder_item("a"), b = folder_item("b");
    panel_->add_to_recent_f(&a);
    // Cancel puts the preference records back as new ones.
    pdc_preferences_dialog_install();
    // Comes before the command because the dialog runs inside that call, which returns once the
    // key has ended it.
    escape_key();
    ASSERT_EQ(pf_preferences_command_function_dialog(PF_COMMAND_PREFERENCES, 0, -1, 1), 1);
    // The browser's window comes to the front again and finds a new volume: the places are rebuilt.
    std::filesystem::create_directories(root_ / "card");
    mount_table_volume_add((root_ / "mountinfo").string(), (root_ / "card").string());
    // Tells the fixture's TearDown to put the mount table back and clear the caches, so the added
    // volume does not reach later tests.
    own_volume_ = true;
    panel_->deactivate();
    panel_->activate();
    dcb_directory_combo_box_class* places = panel_->places_box_get_f();
    EXPECT_GE(places->file_find_f(&a), 0) << "the recent place kept";
    // Added after both changes, so it has to reach the preference records now in force and the
    // rebuilt list. Writing to the records from before the Cancel would lose it.
    panel_->add_to_recent_f(&b);
    EXPECT_GE(places->file_find_f(&b), 0) << "a new place reaches the list";
    EXPECT_GE(places->file_find_f(&a), 0);
}

} // namespace

namespace {

// What the Preferences dialog was asked to show.
struct settings_call {
    // Counted so that the test can tell one request from none or from several.
    int calls = 0;
    int32_t kind = 0, select_kind = 0, panel_value = 0;
    uint8_t only_with_dialog = 0;
    std::string file;
} settings_asked;

// Stands in for the dialog: it opens nothing, keeps what it was asked, and returns 1.
int16_t settings_dialog_do(DT_DATA_HNDL globals, int32_t kind, int32_t, int32_t select_kind, int32_t,
                           int32_t panel_value, FM_FILE_IDENTIFIER_TYPE* file, int32_t, const char*,
                           uint8_t only_with_dialog) {
    EXPECT_EQ(globals, nullptr) << "the preferences themselves";
    // The new record is put together before it replaces the old one, so the count read here is
    // still the previous one. A null file is kept as an empty name.
    settings_asked = {settings_asked.calls + 1, kind, select_kind, panel_value, only_with_dialog,
                      file ? file->name : ""};
    return 1;
}

TEST_F(BrowserPanel, FormatSettingsOpenTheImportFiltersPreferencesWithTheSelectedFileFirst) {
    // Starts from the hooks in force and changes a single one, so the others go on working; the
    // fixture's TearDown resets them.
    PF_PREFERENCES_HOOKS hooks = pf_preferences_hooks.get();
    hooks.dialog_do = settings_dialog_do;
    pf_preferences_hooks.install(hooks);
    // The record is global, so calls noted earlier must not count here.
    settings_asked = {};
    const FM_FILE_IDENTIFIER_TYPE folder = folder_item("motion");
    written("motion/walk.bvh", "HIERARCHY");
    ASSERT_TRUE(panel_->open_f(&folder));
    EXPECT_TRUE(enabled(FBP_ITEM_FORMAT_SETTINGS));
    const FM_FILE_IDENTIFIER_TYPE walk = file("motion/walk.bvh");
    // Selected before the click, because the panel passes on the file selected at that moment.
    ASSERT_TRUE(panel_->file_select_f(&walk));
    click(FBP_ITEM_FORMAT_SETTINGS);
    EXPECT_EQ(settings_asked.calls, 1);
    EXPECT_EQ(settings_asked.kind, FLT_FILTER_KIND_ANIMATION_IMPORT);
    EXPECT_EQ(settings_asked.select_kind, FLT_FILTER_KIND_ANIMATION_IMPORT);
    EXPECT_EQ(settings_asked.panel_value, -1);
    EXPECT_EQ(settings_asked.only_with_dialog, 1) << "only filters with settings";
    EXPECT_EQ(settings_asked.file, "walk.bvh");
}

} // namespace

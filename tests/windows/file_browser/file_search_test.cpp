// The browser's search walks the shown folder's volume, that folder's tree first: at most 200
// hits in walk order, no hits keep the previous results, an empty text searches the kind (dances by type, a kind with an extension
// by that extension in the program), folders and links are never hits, a text is one history row, and a
// cancel stops the walk with nothing saved.
#include <gtest/gtest.h>

#include <SDL.h>

#include "../../support/sdl_mouse_event.h"
#include "core/status.h"
#include "file_browser/file_browser_panel.h"
#include "file_browser_fixture.h"
#include "palettes/palette_menu.h"
#include "platform/file_choosers.h"
#include "view_framework/directory_combo_box.h"
#include "view_framework/file_list_view.h"
#include "view_framework/text_edit_view.h"

namespace {

// Writes small files, runs a search through a file browser panel and then reads the hits back from
// the results file the panel saved, so most checks are on the saved document and not on the list
// on screen. SetUp opens the panel on the fixture's base folder, which is where a search starts
// unless a test opens another folder first. The last test goes round the panel and calls the walk
// itself. Results stay in their file between searches, and the tests about empty and cancelled
// searches rely on that.
class Search : public FileBrowserTest {
protected:
    void SetUp() override {
        FileBrowserTest::SetUp();
        files_volume_make();
        pm_palette_menu_document_kind_install();
        panel_ = fbp_file_browser_panel_class::file_browser_panel_create_f(host(), 2000, 0, 2, 0, -2,
                                                                           fc_open_kind_active_menu_map_create_f(), 1);
        ASSERT_NE(panel_, nullptr);
        const FM_FILE_IDENTIFIER_TYPE files = file("");
        ASSERT_TRUE(panel_->open_f(&files));
    }
    // The names the search results file lists, in order.
    std::vector<std::string> results() {
        // Only the file names are kept, not their folders, so two files of one name in different
        // folders come back as two equal entries.
        FM_FILE_IDENTIFIER_TYPE r{};
        EXPECT_TRUE(panel_->search_results_file_id_get_f(&r));
        std::vector<std::string> names;
        const int32_t menu = dc_document_open_without_windows_f(&r, FM_READ_ONLY);
        if (menu == -1) {
            // A results file that cannot be opened gives an empty list, and the error is cleared
            // so that it does not show up in a later check.
            em_error_reset();
            return names;
        }
        DT_DATA_HNDL root = dc_document_data_hndl_get_f(menu);
        for (int32_t i = 0; i < dt_data_element_count_get_f(root); ++i) {
            FM_FILE_IDENTIFIER_TYPE hit{};
            fp_file_path_indentifier_get_f(dt_data_element_hndl_get_f(root, i), &hit);
            names.push_back(hit.name);
        }
        dc_document_dispose_f(menu, false);
        return names;
    }
    bool search(const std::string& text) {
        // The buffer starts all zero and at most 255 characters are copied, so the text stays
        // terminated even when it is cut.
        char buffer[256] = "";
        std::strncpy(buffer, text.c_str(), sizeof buffer - 1);
        const bool done = panel_->search_f(buffer);
        // The panel gets a writable buffer, and what it holds after the call is kept so that a
        // test can see whether the search changed the text.
        last_text_ = buffer;
        return done;
    }
    fbp_file_browser_panel_class* panel_ = nullptr;
    std::string last_text_;
};

TEST_F(Search, NamesMatchInWalkOrderAtMost200NeverFoldersOrLinks) {
    std::filesystem::create_directories(path("deep/er"));
    // Two folders of 150 files make 300 matches against a limit of 200: all 150 of "deep" and then
    // 50 of "deep/er". The capital S marks the lower folder's files, and finding them with "step"
    // also shows that case is ignored.
    for (int i = 0; i < 150; ++i) written("deep/step" + std::to_string(i) + ".zva", "s");
    for (int i = 0; i < 150; ++i) written("deep/er/Step" + std::to_string(i) + ".zva", "s");
    // The names of the folder and the link contain the text too, so only their type can keep them
    // out of the hits.
    std::filesystem::create_directories(path("step folder"));
    std::filesystem::create_symlink(path("deep"), path("step link"));
    ASSERT_TRUE(search("step"));
    const std::vector<std::string> hits = results();
    ASSERT_EQ(hits.size(), 200u);
    for (const std::string& h : hits) EXPECT_EQ(h.find("folder"), std::string::npos);
    EXPECT_EQ(hits.front().substr(0, 4), "step") << "the upper folder's files come first";
    EXPECT_EQ(hits.back().substr(0, 4), "Step");
    EXPECT_EQ(panel_->file_list_get_f()->row_count_get_f(), 200) << "the panel shows the hits";
}

TEST_F(Search, TheWholeVolumeIsSearchedTheShownFoldersTreeFirst) {
    std::filesystem::create_directories(path("shown/inner"));
    std::filesystem::create_directories(path("beside"));
    written("beside/walk.zva", "w");
    written("shown/inner/walk.zva", "w");
    written("walk at the top.zva", "w");
    const FM_FILE_IDENTIFIER_TYPE shown = file("shown");
    // Opening a lower folder moves the start of the search: "shown/inner" lies below it, while
    // "beside" and the top file are reached only by a walk that goes on to the rest of the volume.
    ASSERT_TRUE(panel_->open_f(&shown));
    ASSERT_TRUE(search("walk"));
    const std::vector<std::string> hits = results();
    ASSERT_EQ(hits.size(), 3u) << "the walks beside and above the folder shown are found too";
    EXPECT_EQ(hits[0], "walk.zva") << "the folder shown comes first";
    // Past the first hit the order is left open, so the others are counted: one "walk.zva" from
    // "shown/inner" and one from "beside" make 2.
    EXPECT_EQ(std::count(hits.begin(), hits.end(), "walk.zva"), 2);
    EXPECT_EQ(std::count(hits.begin(), hits.end(), "walk at the top.zva"), 1);
}

TEST_F(Search, ThePlacesShowTheResultsFileAfterASearch) {
    written("alpha.txt", "a");
    ASSERT_TRUE(search("alpha"));
    FM_FILE_IDENTIFIER_TYPE results_file{}, place{};
    ASSERT_TRUE(panel_->search_results_file_id_get_f(&results_file));
    ASSERT_TRUE(panel_->places_box_get_f()->file_selected_get_f(&place));
    EXPECT_STREQ(place.name, results_file.name);
    // The selected place is checked twice, as the file it stands for and as the text its row
    // shows.
    char row[256] = "";
    panel_->places_box_get_f()->row_string_get(panel_->places_box_get_f()->row_selected_get_f(), row, sizeof row);
    EXPECT_STREQ(row, results_file.name);
}

TEST_F(Search, NoHitsKeepThePreviousResults) {
    written("alpha.txt", "a");
    ASSERT_TRUE(search("alpha"));
    ASSERT_EQ(results(), std::vector<std::string>{"alpha.txt"});
    // The search returns true although it finds nothing, so only the results file can tell that
    // the earlier hit was kept.
    ASSERT_TRUE(search("nothing like it"));
    EXPECT_EQ(results(), std::vector<std::string>{"alpha.txt"});
}

TEST_F(Search, AnEmptyTextOnTheDanceKindFindsEveryDance) {
    dance_saved("one.zva");
    std::filesystem::create_directories(path("sub"));
    dance_saved("sub/two.zva");
    written("plain.txt", "p");
    // With an empty text the chosen kind is all there is to search by, so it is set before the
    // search; "plain.txt" is there to be left out.
    panel_->kind_item_change(2);
    ASSERT_TRUE(search(""));
    std::vector<std::string> hits = results();
    // Sorted because this test is about which files are found, not about their order.
    std::sort(hits.begin(), hits.end());
    EXPECT_EQ(hits, (std::vector<std::string>{"one.zva", "two.zva"}));
    EXPECT_EQ(last_text_, "") << "a type search leaves the text";
}

TEST_F(Search, ATextIsOneHistoryRowAndACancelStopsWithNothingSaved) {
    written("kept.txt", "k");
    auto* field = dynamic_cast<tev_text_edit_view*>(panel_->child_find_f(FBP_ITEM_SEARCH_TEXT));
    ASSERT_NE(field, nullptr);
    field->string_set_e("kept");
    // The same text is sent twice through the search button, and the second press must not add a
    // row to the history.
    panel_->childs_message_f(panel_->child_find_f(FBP_ITEM_SEARCH), 0, 0);
    panel_->childs_message_f(panel_->child_find_f(FBP_ITEM_SEARCH), 0, 0);
    EXPECT_EQ(panel_->search_history_count_get_f(), 1);
    char shown[256];
    field->string_get(shown, sizeof shown);
    EXPECT_STREQ(shown, "kept");
    // A click waiting while the walk runs cancels it.
    written("other.txt", "o");
    stw_status_mode_set(STW_MODE_CANCEL_ON_USER_EVENTS);
    // The click is queued before the search starts because the search runs to its end inside the
    // call, leaving no later moment to send one.
    hs_headless_event_push(sdl_mouse_event(SDL_MOUSEBUTTONDOWN, 5, 5), hs_ticks_f());
    EXPECT_TRUE(search("other"));
    stw_status_mode_reset();
    // A cancelled search also returns true, so the cancel is read from the error state, which is
    // then cleared before the results file is opened.
    EXPECT_TRUE(em_user_cancelled_f());
    em_error_reset();
    EXPECT_EQ(results(), std::vector<std::string>{"kept.txt"});
}

TEST_F(Search, TheWalkStaysOnItsFileSystemAndSkipsFoldersItCannotRead) {
    std::filesystem::create_directories(path("closed"));
    written("closed/secret.txt", "s");
    written("open.txt", "o");
    std::filesystem::permissions(path("closed"), std::filesystem::perms::none);
    int16_t volume = 0;
    int32_t folder = 0;
    ASSERT_EQ(hf_path_to_folder(path(""), volume, folder), 0);
    const DIR_DIRECTORY_IDENTIFIER_TYPE root{volume, folder};
    const std::vector<FM_FILE_IDENTIFIER_TYPE> hits = fbp_file_search_f(&root, ".txt", 0, 0, 200);
    // Access is given back before the first assertion, since a failing ASSERT leaves the test at
    // once and the folder would stay closed to the cleanup.
    std::filesystem::permissions(path("closed"), std::filesystem::perms::owner_all);
    ASSERT_FALSE(hits.empty());
    EXPECT_STREQ(hits[0].name, "open.txt");
    EXPECT_FALSE(em_error_occurred_f());
}

} // namespace

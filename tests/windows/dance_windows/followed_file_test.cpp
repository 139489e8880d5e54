// A dance's file renamed on disk while the dance is open: the event loop's upkeep follows the
// file by its identity, and the windows and the next save follow it.
#include <gtest/gtest.h>

#include <string>

#include "windows_layer_fixture.h"

namespace {

class FollowedFile : public WindowsLayerTest {
protected:
    static std::string title(int32_t window) {
        char text[256];
        vw_view_window_title_get(window, text);
        return text;
    }
};

TEST_F(FollowedFile, ADanceRenamedOnDiskWhileOpenTakesTheNewNameInItsTitlesAndSavesToIt) {
    int32_t dance = DC_NO_DOCUMENT;
    ASSERT_FALSE(dc_document_create_e(DC_KIND_DANCE, &dance));
    const FM_FILE_IDENTIFIER_TYPE before = file("Before.zva");
    ASSERT_FALSE(dc_document_save_as_file_e(dance, &before));
    const gm_2d_rect_type r{60, 20, 400, 600};
    const int32_t window = vw_view_window_create_f(VW_WINDOW_KIND_TIMELINE, dance, &r, 0, "");
    ASSERT_NE(window, -1);
    dc_document_window_titles_update_f(dance);
    EXPECT_NE(title(window).find("Before"), std::string::npos) << title(window);

    EXPECT_FALSE(ev_window_file_set_f(window)) << "nothing moved";
    std::filesystem::rename(root_ + "/Before.zva", root_ + "/After.zva");
    hs_headless_ticks_advance(EV_WINDOWS_FILE_SET_TICKS + 1);
    ev_event_handle_e(0); // the turn's upkeep looks for moved files
    FM_FILE_IDENTIFIER_TYPE now;
    ASSERT_TRUE(dc_document_file_identifier_get_f(dance, &now));
    EXPECT_STREQ(now.name, "After.zva");
    EXPECT_NE(title(window).find("After"), std::string::npos) << title(window);

    std::filesystem::resize_file(root_ + "/After.zva", 0); // so that the save shows
    dc_document_changed_set(dance);
    EXPECT_FALSE(dc_document_save_e(dance));
    EXPECT_FALSE(std::filesystem::exists(root_ + "/Before.zva")) << "no file is made under the old name";
    EXPECT_GT(std::filesystem::file_size(root_ + "/After.zva"), 10u);

    // A file deleted meanwhile is not followed: the dance keeps the name it had.
    std::filesystem::remove(root_ + "/After.zva");
    EXPECT_FALSE(ev_window_file_set_f(window));
    ASSERT_TRUE(dc_document_file_identifier_get_f(dance, &now));
    EXPECT_STREQ(now.name, "After.zva");
}

} // namespace

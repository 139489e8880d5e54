/*
 * Checks which icon and which name a file identifier is shown with, using a real folder on disk
 * and a few virtual folders. The fixture registers the file formats first, because the folder row
 * looks its format up, then writes one file and one inner folder for the tests to point at.
 * Display data is filled by one call, drawn through the current port and then disposed, so the
 * drawing checks read the pixels of a canvas made current beforehand.
 */
#include "platform/file_display.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "core/environment_state.h"
#include "core/utilities.h"
#include "file/file_formats.h"
#include "file/folders.h"
#include "host/gfx2d/gfx2d_fixture.h"
#include "platform_fixture.h"
#include "support/temporary_folder.h"

namespace {

class FileDisplay : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        fm_file_kind_formats_register();
        std::filesystem::create_directories(folder_ + "/inner");
        std::ofstream(folder_ + "/notes.txt") << "notes";
    }
    // A test leaves the port of one of its local canvases current, and that canvas is gone once
    // the body ends, so the port is cleared before anything else runs.
    void TearDown() override {
        hg_current_port_set(nullptr);
        std::filesystem::remove_all(folder_);
        PlatformTest::TearDown();
    }
    // Uses EXPECT because a fatal ASSERT returns without a value and cannot be used in a function
    // that returns one; after a failure the caller still gets an identifier.
    FM_FILE_IDENTIFIER_TYPE at(const std::string& relative) const {
        FM_FILE_IDENTIFIER_TYPE id;
        fmi_file_identifier_null_set(&id);
        EXPECT_TRUE(fm_file_identifier_path_set_f(&id, (folder_ + "/" + relative).c_str()));
        return id;
    }
    static FM_FILE_IDENTIFIER_TYPE virtual_folder(int32_t id) {
        DIR_DIRECTORY_IDENTIFIER_TYPE folder{0, id};
        FM_FILE_IDENTIFIER_TYPE item;
        fmi_file_identifier_null_set(&item);
        EXPECT_TRUE(dir_directory_to_file_identifier_f(&folder, &item));
        return item;
    }
    // The process id keeps test programs that run at the same time out of each other's folder.
    std::string folder_ = test_temporary_path("zv-file-display-") + std::to_string(getpid());
};

TEST_F(FileDisplay, EachKindOfItemGetsItsIconAndTheOddVirtualFolderNone) {
    const FM_FILE_IDENTIFIER_TYPE notes = at("notes.txt"), inner = at("inner");
    struct {
        FM_FILE_IDENTIFIER_TYPE file;
        int32_t format;
        int32_t icon;
        const char* what;
    } cases[] = {
        {notes, fourcc("DAN2"), FID_ICON_DANCE, "a dance shows the dance icon whatever the file"},
        {notes, fourcc("STN2"), FID_ICON_STANCE_PALETTE, "a stance palette"},
        {inner, ffr_file_format_get_f(&inner), 350, "a folder: its format's icon"},
        {virtual_folder(DIR_VIRTUAL_DESKTOP_ID), 0, FID_ICON_COMPUTER, "the desktop overview"},
        {virtual_folder(DIR_VIRTUAL_NETWORK_ID), 0, FID_ICON_NETWORK, "the network"},
        {virtual_folder(DIR_VIRTUAL_PLACES_1_ID), 0, FID_ICON_RECENT, "the recent items"},
        {virtual_folder(DIR_VIRTUAL_PLACES_2_ID), 0, 0, "the second places folder has none"},
    };
    for (const auto& c : cases) {
        FID_FILE_IDENTIFIER_DISPLAY_DATA_TYPE data{-1};
        // The return value says whether there is an icon: the row with icon 0 must return false
        // and still leave 0 in the data.
        EXPECT_EQ(fid_file_identifier_display_data_get_f(&data, &c.file, c.format, nullptr, false), c.icon != 0)
            << c.what;
        EXPECT_EQ(data.icon, c.icon) << c.what;
    }

    // The icon is drawn scaled into the rectangle; none draws nothing; disposing twice is harmless.
    FID_FILE_IDENTIFIER_DISPLAY_DATA_TYPE data{};
    ASSERT_TRUE(fid_file_identifier_display_data_get_f(&data, &inner, ffr_file_format_get_f(&inner), nullptr, false));
    canvas where(16, 16);
    hg_current_port_set(where.port());
    const gm_2d_rect_type rect{0, 0, 16, 16};
    fid_file_identifier_display_icon_draw(&data, &rect);
    // The canvas starts white, so this counts the pixels the icon changed, more than 100 of 256.
    EXPECT_GT(16 * 16 - where.count(WHITE_PIXEL), 100);
    fid_file_identifier_display_data_dispose(&data);
    fid_file_identifier_display_data_dispose(&data);
    EXPECT_EQ(data.icon, 0);
    canvas blank(16, 16);
    hg_current_port_set(blank.port());
    fid_file_identifier_display_icon_draw(&data, &rect);
    EXPECT_EQ(blank.count(WHITE_PIXEL), 16 * 16);
}

TEST_F(FileDisplay, TheApplicationsOwnFileShowsTheApplicationsName) {
    const FM_FILE_IDENTIFIER_TYPE notes = at("notes.txt");
    FID_FILE_IDENTIFIER_DISPLAY_DATA_TYPE data{};
    // Room for five characters and the terminator, so "notes.txt" comes back as "notes".
    char name[6];
    EXPECT_TRUE(fid_file_identifier_display_name_get_f(&data, &notes, name, sizeof name));
    EXPECT_STREQ(name, "notes") << "cut to length - 1";
    // The application's identifier is a global, so it is put back right after the call and before
    // the results are compared.
    const FM_FILE_IDENTIFIER_TYPE saved = en_application_file_identifier;
    en_application_file_identifier = notes;
    char own[256];
    fid_file_identifier_display_name_get_f(&data, &notes, own, sizeof own);
    en_application_file_identifier = saved;
    char expected[32];
    ut_application_name_get(expected);
    EXPECT_STREQ(own, expected);
}

} // namespace

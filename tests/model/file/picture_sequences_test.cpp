/*
 * Checks how a picture's number is read from its file name, how a folder of such files is opened
 * as a sequence, and how file times become local dates. The names alone decide what belongs to a
 * sequence. Opening a folder gives a positive reference that the count, maximum and file lookups
 * take until it is closed.
 */
#include "file/picture_sequences.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include "core/utilities.h"
#include "file/file_formats.h"
#include "file/file_test_folder.h"

namespace {

class PictureSequences : public FileTestFolder {};

TEST(PictureNumbers, TheNumberJustBeforeAPictureExtensionIsTheId) {
    struct Case {
        const char* name;
        bool picture;
        int16_t number;
    };
    // Leading zeros and the case of the extension do not matter: walk_0129.PNG gives 129. In
    // a.b.7.jpeg only the digits right before the extension count, so it gives 7. The number must
    // fit 16 signed bits, so 32767 passes and 32768 is refused, not wrapped.
    const Case cases[] = {
        {"128.png", true, 128},           {"walk_0129.PNG", true, 129}, {"a.b.7.jpeg", true, 7},
        {"frame1.jpg", true, 1},          {"x0.tif", true, 0},          {"x32767.tiff", true, 32767},
        {"x32768.png", false, 0},         {"walk.png", false, 0},       {"12.gif", false, 0},
        {"12.png.txt", false, 0},         {".12.png", false, 0},        {"12", false, 0},
        {"99999999999999.png", false, 0},
    };
    for (const Case& c : cases) {
        // The number is compared only for pictures; what a refused name leaves in it is not fixed
        // by this test.
        int16_t number = -5;
        EXPECT_EQ(psq_picture_number_get_f(c.name, &number), c.picture) << c.name;
        if (c.picture) {
            EXPECT_EQ(number, c.number) << c.name;
        }
    }
    EXPECT_FALSE(psq_picture_number_get_f(nullptr, nullptr));
}

TEST_F(PictureSequences, AFolderOfNumberedPicturesIsASequenceOfFormatPics) {
    // The contents are not valid pictures, which shows that recognising, opening and counting a
    // sequence do not decode the files.
    write("walk/walk_128.png", "not read here");
    write("walk/walk_131.png", "");
    write("walk/walk_129.jpg", "");
    write("walk/notes.txt", "");
    write("plain/readme.txt", "");
    fm_file_kind_formats_register();
    FM_FILE_IDENTIFIER_TYPE walk = id_of("walk"), plain = id_of("plain"), picture = id_of("walk/walk_128.png");
    EXPECT_TRUE(psq_folder_is_sequence_f(&walk));
    EXPECT_FALSE(psq_folder_is_sequence_f(&plain));
    EXPECT_FALSE(psq_folder_is_sequence_f(&picture));
    EXPECT_EQ(ffr_file_format_get_f(&walk), fourcc("PICS"));
    EXPECT_EQ(ffr_file_format_get_f(&plain), fourcc("fdrp"));

    // Failure answers -1, so a usable reference has to be above 0.
    const int16_t sequence = psq_sequence_open_f(&walk);
    ASSERT_GT(sequence, 0);
    EXPECT_EQ(psq_sequence_open_f(&walk), sequence) << "an open folder answers its reference again";
    // Numbers may have gaps: 128, 129 and 131 make three pictures with a maximum of 131, and
    // asking for 130 fails. Code that loops up to the maximum must expect that.
    EXPECT_EQ(psq_picture_count_get_f(sequence), 3);
    EXPECT_EQ(psq_picture_number_max_get_f(sequence), 131);
    FM_FILE_IDENTIFIER_TYPE file;
    ASSERT_TRUE(psq_picture_file_get_f(sequence, 129, &file));
    EXPECT_STREQ(file.name, "walk_129.jpg");
    EXPECT_FALSE(psq_picture_file_get_f(sequence, 130, &file));
    // The folder was opened twice, yet one close ends it, so openings are not counted. A closed
    // reference still answers, with 0 and -1.
    psq_sequence_close(sequence);
    EXPECT_EQ(psq_picture_count_get_f(sequence), 0);
    EXPECT_EQ(psq_picture_number_max_get_f(sequence), -1);

    FM_FILE_IDENTIFIER_TYPE gone = id_of("gone");
    EXPECT_EQ(psq_sequence_open_f(&gone), -1);
    EXPECT_EQ(last_error(), (std::pair<int32_t, int16_t>{HF_FILE_NOT_FOUND_ERR, EM_MANAGER_PLATFORM}));
    em_error_reset();
    EXPECT_EQ(psq_sequence_open_f(&picture), -1) << "a picture file is no sequence";
}

TEST_F(PictureSequences, FileDatesAreTheLocalDateTimesOfTheFilesTimes) {
    write("dated.zva", "x");
    struct tm local {};
    // The tm fields count years from 1900 and months from 0, so month 2 here must come back as 3.
    local.tm_year = 2024 - 1900;
    local.tm_mon = 2;
    local.tm_mday = 9;
    local.tm_hour = 14;
    local.tm_min = 30;
    local.tm_sec = 5;
    // With -1, mktime works out daylight saving itself, so the hour holds in any time zone.
    local.tm_isdst = -1;
    const utimbuf times{mktime(&local), mktime(&local)};
    ASSERT_EQ(utime((root + "/dated.zva").c_str(), &times), 0);
    FM_FILE_IDENTIFIER_TYPE file = id_of("dated.zva"), missing = id_of("missing.zva");
    alignas(4) ut_date_time_type modified;
    // Filled with a pattern so that a field the call failed to write would show.
    std::memset(&modified, 0xde, sizeof modified);
    // A date that is not wanted may be passed as null.
    ASSERT_TRUE(fm_file_dates_get_f(&file, nullptr, &modified));
    EXPECT_EQ(modified.year, 2024);
    EXPECT_EQ(modified.month, 3);
    EXPECT_EQ(modified.day, 9);
    EXPECT_EQ(modified.hour, 14);
    EXPECT_EQ(modified.minute, 30);
    EXPECT_EQ(modified.second, 5);
    alignas(4) ut_date_time_type untouched;
    std::memset(&untouched, 0xde, sizeof untouched);
    // A missing file leaves both dates unwritten and puts no error on the stack.
    EXPECT_FALSE(fm_file_dates_get_f(&missing, &untouched, &untouched));
    EXPECT_EQ(untouched.year, int32_t(0xdededede));
    EXPECT_FALSE(em_error_occurred_f());
}

} // namespace

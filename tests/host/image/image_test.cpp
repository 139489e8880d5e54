/*
 * Checks image reading and writing on real files in a temporary folder that each test gets for
 * itself. Pictures from pattern_image are written, read back and compared byte by byte, while
 * damaged or unsuitable input must give a specific error number. Zero means success for both
 * reading and writing. The later tests look at the folder itself: which part files remain, who
 * holds a lock, and whether a refused write left the earlier file in place.
 */
#include "host/image/image.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/file.h>
#include <unistd.h>

#include "host/files/files.h"
#include "support/temporary_folder.h"

namespace {

namespace fs = std::filesystem;

class HostImage : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = test_temporary_folder_make("zv-image");
        ASSERT_FALSE(folder_.empty());
    }
    void TearDown() override { fs::remove_all(folder_); }
    std::string path(const char* name) const { return (fs::path(folder_) / name).string(); }
    // The stream is a temporary, so it is flushed and closed at the end of the statement, before a
    // test reads the file.
    void bytes_write(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }

    std::string folder_;
};

// A 5 x 3 image whose every pixel differs, with partial alpha where the format keeps it; the
// opaque one changes gently, as a lossy format can keep it.
HI_IMAGE pattern_image(bool opaque) {
    // Four bytes a pixel in the order alpha, red, green, blue. Without opaque the step is 40, so
    // pixel (2, 1) is 140, 110, 130, 120. The largest values, such as alpha 60 + 40 * 4 = 220,
    // still fit a byte.
    HI_IMAGE image;
    image.width = 5;
    image.height = 3;
    const int step = opaque ? 3 : 40;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            image.argb.insert(image.argb.end(), {uint8_t(opaque ? 255 : 60 + step * x), uint8_t(30 + step * x),
                                                 uint8_t(90 + step * y), uint8_t(200 - step * x)});
    return image;
}

TEST_F(HostImage, EachFormatRoundTripsItsPixels) {
    // The lossy case also gets the opaque pattern, so partial alpha is tested on PNG, TIFF and
    // BMP.
    const struct {
        hi_image_format_type format;
        const char* name; // a misleading extension: the bytes tell the format
        bool lossy;
    } cases[] = {{HI_FORMAT_PNG, "a.tif", false},
                 {HI_FORMAT_TIFF, "b.png", false},
                 {HI_FORMAT_JPEG, "c.png", true},
                 {HI_FORMAT_BMP, "d.jpg", false}};
    for (const auto& c : cases) {
        const HI_IMAGE written = pattern_image(c.lossy);
        ASSERT_EQ(hi_image_write(path(c.name), written, c.format), 0) << c.name;
        HI_IMAGE read;
        ASSERT_EQ(hi_image_read(path(c.name), read), 0) << c.name;
        ASSERT_EQ(read.width, 5);
        ASSERT_EQ(read.height, 3);
        // Stops on a size mismatch, because the loop indexes both arrays by the same counter.
        ASSERT_EQ(read.argb.size(), written.argb.size());
        for (size_t i = 0; i < read.argb.size(); ++i) {
            // The lossy format may be off by 6 in any byte; the others must match exactly.
            if (c.lossy)
                EXPECT_NEAR(read.argb[i], written.argb[i], 6) << c.name << " byte " << i;
            else
                EXPECT_EQ(read.argb[i], written.argb[i]) << c.name << " byte " << i;
        }
    }
}

TEST_F(HostImage, TheFormatListNamesEveryReaderAndWriter) {
    const struct {
        uint32_t type;
        hi_image_format_type format;
        const char* extensions;
    } expected[] = {{0x504E4766u, HI_FORMAT_PNG, "png"},
                    {0x4A504547u, HI_FORMAT_JPEG, "jpg, jpeg,jpe"},
                    {0x54494646u, HI_FORMAT_TIFF, "tif, tiff"},
                    {0x424D5066u, HI_FORMAT_BMP, "bmp"}};
    const auto& formats = hi_image_formats();
    // The loop indexes both lists together, so the sizes must agree first. The order of the
    // formats is checked as well.
    ASSERT_EQ(formats.size(), std::size(expected));
    for (size_t i = 0; i < formats.size(); ++i) {
        EXPECT_EQ(formats[i].type, expected[i].type);
        EXPECT_EQ(formats[i].format, expected[i].format);
        EXPECT_STREQ(formats[i].extensions, expected[i].extensions);
        EXPECT_GT(std::strlen(formats[i].name), 0u);
        EXPECT_TRUE(formats[i].reads && formats[i].writes);
    }
}

TEST_F(HostImage, UnreadableFilesAreRefusedWithTheirNumber) {
    // Starts with pixels in it, so the checks below show that a failed read empties the image
    // instead of leaving the old picture.
    HI_IMAGE image = pattern_image(true);
    EXPECT_EQ(hi_image_read(path("missing.png"), image), HI_FILE_NOT_FOUND_ERR);
    EXPECT_EQ(image.width, 0);
    EXPECT_TRUE(image.argb.empty());

    bytes_write(path("text.png"), "not an image at all");
    // No known signature gives the unknown-format error; a known signature with bad content after
    // it gives the damaged error.
    EXPECT_EQ(hi_image_read(path("text.png"), image), HI_UNKNOWN_FORMAT_ERR);

    // Each format's signature followed by garbage, and a good file cut short.
    bytes_write(path("bad.png"), std::string("\x89PNG\r\n\x1a\n", 8) + std::string(40, 'x'));
    bytes_write(path("bad.jpg"), std::string("\xFF\xD8\xFF\xE0", 4) + std::string(40, 'x'));
    // The length is given explicitly because the signature contains a zero byte, at which a plain
    // string conversion would stop.
    bytes_write(path("bad.tif"), std::string("II*\0", 4) + std::string(40, '\xff'));
    bytes_write(path("bad.bmp"), "BM" + std::string(40, '\xff'));
    ASSERT_EQ(hi_image_write(path("whole.png"), pattern_image(false), HI_FORMAT_PNG), 0);
    // Half the file keeps the valid signature but loses the end of the data.
    fs::resize_file(path("whole.png"), fs::file_size(path("whole.png")) / 2);
    for (const char* name : {"bad.png", "bad.jpg", "bad.tif", "bad.bmp", "whole.png"}) {
        EXPECT_EQ(hi_image_read(path(name), image), HI_DAMAGED_ERR) << name;
        EXPECT_TRUE(image.argb.empty()) << name;
    }
}

// A write killed part way leaves its part file; the next write into the folder takes it, never
// one another writer holds (that write fails instead, their part untouched).
TEST_F(HostImage, PartFilesLeftByKilledWritesGoAtTheNextWrite) {
    // The stream closes at once and nothing holds a lock on the file, which is the state a killed
    // writer leaves.
    std::ofstream(path("killed.png") + HF_PART_SUFFIX) << "half a picture";
    ASSERT_EQ(hi_image_write(path("next.png"), pattern_image(false), HI_FORMAT_PNG), 0);
    // The abandoned part belonged to another name, so the write clears the folder and not just its
    // own part file.
    EXPECT_FALSE(std::filesystem::exists(path("killed.png") + HF_PART_SUFFIX));
    std::ofstream(path("held.png") + HF_PART_SUFFIX) << "being written";
    // A flock lock belongs to the open file, not to the process, so this separate descriptor
    // conflicts with the writer even though both are in one process.
    const int other = open((path("held.png") + HF_PART_SUFFIX).c_str(), O_RDONLY);
    ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(hi_image_write(path("held.png"), pattern_image(false), HI_FORMAT_PNG), HF_FILE_BUSY_ERR);
    EXPECT_TRUE(std::filesystem::exists(path("held.png") + HF_PART_SUFFIX));
    EXPECT_FALSE(std::filesystem::exists(path("held.png")));
    // Closing the descriptor also releases the lock.
    close(other);
}

TEST_F(HostImage, AFailedWriteKeepsThePreviousFile) {
    ASSERT_EQ(hi_image_write(path("keep.png"), pattern_image(false), HI_FORMAT_PNG), 0);
    const auto size = fs::file_size(path("keep.png"));
    HI_IMAGE short_pixels = pattern_image(false);
    // 5 x 3 pixels need 60 bytes; 59 no longer match the stated size.
    short_pixels.argb.pop_back();
    EXPECT_EQ(hi_image_write(path("keep.png"), short_pixels, HI_FORMAT_PNG), HI_DAMAGED_ERR);
    HI_IMAGE huge;
    huge.width = HI_SIDE_MAX + 1;
    huge.height = 1;
    // The byte count fits the width, so the side limit is the one thing wrong with this image.
    huge.argb.resize(static_cast<size_t>(huge.width) * 4);
    EXPECT_EQ(hi_image_write(path("keep.png"), huge, HI_FORMAT_TIFF), HI_DAMAGED_ERR);
    // Why the file could not be made: the alert says it.
    EXPECT_EQ(hi_image_write(path("no-folder/x.png"), pattern_image(false), HI_FORMAT_PNG), HF_FILE_NOT_FOUND_ERR);
    EXPECT_EQ(fs::file_size(path("keep.png")), size);
    // A single entry means that the refused writes left no part files beside keep.png.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
}

} // namespace

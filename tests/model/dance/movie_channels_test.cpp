/*
 * Tests movie channels attached to a dancer: adding and removing them, placing them over time, and
 * writing them to a stream and back. Adding a channel makes a directory on first use and appends
 * the channel to it; a channel holds a file path and an info record. Placements are keyed by frame
 * and live in the dancer itself under a kind chosen by channel index, so they are separate from
 * the channel and outlast it. Reading a placement steps back to the latest key at or before the
 * frame.
 */
#include "dance/movie_channels.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "support/file_identifier.h"
#include "dance_fixture.h"
#include "dt_data/dt_data_file.h"
#include "file/file_paths.h"
#include "host/files/files.h"

namespace {

class MovieChannels : public DanceFixture {
protected:
    void SetUp() override {
        DanceFixture::SetUp();
        // The process id keeps test processes running at the same time out of each other's folder,
        // which TearDown removes whole.
        folder_ = std::filesystem::temp_directory_path() / ("zv_mch_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        std::ofstream(folder_ / "a.mov") << "a";
        std::ofstream(folder_ / "b.mov") << "b";
        dancer_ = add_dancer();
    }
    void TearDown() override {
        std::filesystem::remove_all(folder_);
        DanceFixture::TearDown();
    }
    FM_FILE_IDENTIFIER_TYPE file(const char* name) { return zv_file_identifier(folder_.string(), name); }
    static MCH_MOVIE_CHANNEL_FRAME_INFO_TYPE_STRUCT placement(int16_t top) {
        // Only top, and bottom 100 below it, differ between placements, so checking top tells
        // which key was returned.
        return {{top, 2, int16_t(top + 100), 200}, 5, 6, 3000, 0};
    }
    std::filesystem::path folder_;
    DT_DATA_HNDL dancer_;
};

TEST_F(MovieChannels, AChannelHoldsItsPathThenItsInfoAndTheDirectoryKeepsTheOrderOfAdding) {
    const FM_FILE_IDENTIFIER_TYPE a = file("a.mov"), b = file("b.mov");
    // Asking does not create the directory; the first add does.
    EXPECT_FALSE(mch_movie_channel_directory_get_f(dancer_));
    DT_DATA_HNDL first = mch_movie_channel_add_f(dancer_, &a, 12);
    ASSERT_TRUE(first);
    DT_DATA_HNDL directory = mch_movie_channel_directory_get_f(dancer_);
    ASSERT_TRUE(directory);
    EXPECT_EQ(dt_data_kind_get_f(directory), MCH_KIND_DIRECTORY);
    EXPECT_EQ(dt_data_element_hndl_get_f(dancer_, dt_data_element_count_get_f(dancer_) - 1), directory)
        << "appended as the owner's last element";
    DT_DATA_HNDL second = mch_movie_channel_add_f(dancer_, &b, 0);
    ASSERT_TRUE(second);
    EXPECT_EQ(mch_channel_directory_get_or_add_f(dancer_), directory) << "one directory for both";
    ASSERT_EQ(dt_data_element_count_get_f(directory), 2);
    EXPECT_EQ(dt_data_element_hndl_get_f(directory, 0), first);
    EXPECT_EQ(dt_data_element_hndl_get_f(directory, 1), second);

    ASSERT_EQ(dt_data_element_count_get_f(first), 2);
    EXPECT_EQ(dt_data_kind_get_f(dt_data_element_hndl_get_f(first, 0)), DT_DATA_KIND_FILE_PATH);
    EXPECT_EQ(dt_data_kind_get_f(dt_data_element_hndl_get_f(first, 1)), MCH_KIND_INFO);
    const MCH_MOVIE_CHANNEL_INFO_TYPE_STRUCT* info = mch_movie_channel_info_fields_get_f(first);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->start_frame, 12);
    EXPECT_EQ(info->visable, 1);
    EXPECT_EQ(info->use_bounds, 0) << "a new channel fills its view";
    // Or-ing the four edges gives 0 only if each of them is 0.
    EXPECT_EQ(info->bounds.top | info->bounds.left | info->bounds.bottom | info->bounds.right, 0);
    EXPECT_EQ(info->origin_x | info->origin_y, 0);

    FM_FILE_IDENTIFIER_TYPE found{};
    EXPECT_EQ(fp_file_path_indentifier_get_f(mch_movie_channel_file_path_get_f(second), &found), 1);
    EXPECT_TRUE(fm_file_identifiers_equal(&found, &b));

    // Removing a channel disposes it and leaves its placements in the owner.
    const MCH_MOVIE_CHANNEL_FRAME_INFO_TYPE_STRUCT p = placement(1);
    // Stored in the dancer for channel index 0, so it must survive the removal of the first
    // channel.
    ASSERT_TRUE(mch_channel_info_set_f(dancer_, 0, 0, &p));
    // After this call the handle in first must not be used again.
    mch_movie_channel_remove_f(dancer_, first);
    ASSERT_EQ(dt_data_element_count_get_f(directory), 1);
    EXPECT_EQ(dt_data_element_hndl_get_f(directory, 0), second);
    EXPECT_TRUE(dt_data_field_hndl_get_f(dancer_, MCH_KIND_FRAME_INFO));
    mch_movie_channel_remove_f(add_dancer(), second); // no directory: nothing
    EXPECT_EQ(dt_data_element_count_get_f(directory), 1);
}

TEST_F(MovieChannels, ACreationThatFailsLeavesNothing) {
    const FM_FILE_IDENTIFIER_TYPE a = file("a.mov");
    const int32_t live = hm_live_handle_count();
    // Each round sets the failure one allocation later. Creation may need fewer than n
    // allocations, so a round can also succeed; either way the count of live handles has to come
    // back to its starting value.
    for (int32_t n = 1; n <= 4; ++n) {
        hm_allocation_fail_after(n);
        DT_DATA_HNDL channel = mch_movie_channel_create_f(&a, 0);
        // Injection is switched off before the checks, which must not hit the planned failure
        // themselves.
        hm_allocation_fail_after(0);
        if (channel) {
            dt_data_dispose(channel);
        } else {
            EXPECT_TRUE(em_error_occurred_f()) << n;
        }
        em_error_reset();
        EXPECT_EQ(hm_live_handle_count(), live) << "allocation " << n;
    }
}

TEST_F(MovieChannels, PlacementsStepFromKeyToKeyAndReplaceAtTheSameFrame) {
    // The channel index picks the last letter of the kind: 0 gives A and 2 gives C.
    EXPECT_EQ(mch_movie_channel_info_data_kind_get_f(dancer_, 0), fourcc("MCHA"));
    EXPECT_EQ(mch_movie_channel_info_data_kind_get_f(dancer_, 2), fourcc("MCHC"));
    MCH_MOVIE_CHANNEL_FRAME_INFO_TYPE_STRUCT out;
    std::memset(&out, 0xde, sizeof out);
    EXPECT_FALSE(mch_channel_info_get_f(dancer_, 5, 0, &out)) << "no record";
    const MCH_MOVIE_CHANNEL_FRAME_INFO_TYPE_STRUCT at10 = placement(10), at20 = placement(20), again = placement(30);
    ASSERT_TRUE(mch_channel_info_set_f(dancer_, 10, 0, &at10));
    ASSERT_TRUE(mch_channel_info_set_f(dancer_, 20, 0, &at20));
    struct Case {
        int32_t frame;
        bool found;
        int16_t top;
    } cases[] = {{9, false, 0}, {10, true, 10}, {19, true, 10}, {20, true, 20}, {500, true, 20}};
    for (const Case& c : cases) {
        // Refilled for each case, so a failed read that wrote to the output would show, and a
        // value left from the case before cannot pass.
        std::memset(&out, 0xde, sizeof out);
        EXPECT_EQ(mch_channel_info_get_f(dancer_, c.frame, 0, &out), c.found) << c.frame;
        if (c.found) {
            EXPECT_EQ(out.bounds.top, c.top) << c.frame;
            EXPECT_EQ(out.zoom, 3000);
        } else {
            EXPECT_EQ(uint8_t(out.bounds.top), 0xde) << "untouched before the first key";
        }
    }
    ASSERT_TRUE(mch_channel_info_set_f(dancer_, 20, 0, &again));
    // Two keys, at 10 and 20: the second set at 20 took the place of the first.
    EXPECT_EQ(dt_data_element_count_real_get_f(dt_data_field_hndl_get_f(dancer_, MCH_KIND_FRAME_INFO)), 2);
    ASSERT_TRUE(mch_channel_info_get_f(dancer_, 25, 0, &out));
    EXPECT_EQ(out.bounds.top, 30);
    EXPECT_FALSE(mch_channel_info_get_f(dancer_, 25, 1, &out)) << "another channel's record";
}

TEST_F(MovieChannels, ChannelsAndPlacementsRoundTripBigEndian) {
    const FM_FILE_IDENTIFIER_TYPE a = file("a.mov");
    // Distinct bytes in the sample values make a swapped or shifted field visible in the stream.
    DT_DATA_HNDL channel = mch_movie_channel_add_f(dancer_, &a, 0x01020304);
    ASSERT_TRUE(channel);
    MCH_MOVIE_CHANNEL_INFO_TYPE_STRUCT* info = mch_movie_channel_info_fields_get_f(channel);
    info->use_bounds = 1;
    info->bounds = {0x0A0B, 0x0C0D, 0x0E0F, 0x1011};
    info->origin_x = 0x1213;
    const MCH_MOVIE_CHANNEL_FRAME_INFO_TYPE_STRUCT p{{0x2122, 0x2324, 0x2526, 0x2728}, 0x292A, 0x2B2C, 0x31323334, 0};
    ASSERT_TRUE(mch_channel_info_set_f(dancer_, 7, 0, &p));

    Handle stream = mm_handle_create_f(0);
    ASSERT_FALSE(dt_data_handle_write_e(dancer_, stream));
    const auto* bytes = reinterpret_cast<const uint8_t*>(*stream);
    const int32_t size = mm_handle_size_get_f(stream);
    // Four bytes of start frame, one each for visable and use_bounds, eight of bounds, then
    // origin_x and a zero origin_y: 18 bytes in a row with no padding.
    const uint8_t start_and_flags[] = {0x01, 0x02, 0x03, 0x04, 0x01, 0x01, 0x0A, 0x0B, 0x0C,
                                       0x0D, 0x0E, 0x0F, 0x10, 0x11, 0x12, 0x13, 0x00, 0x00};
    EXPECT_NE(std::search(bytes, bytes + size, std::begin(start_and_flags), std::end(start_and_flags)), bytes + size)
        << "'MCHI' fields high byte first";
    const uint8_t key[] = {0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28,
                           0x29, 0x2A, 0x2B, 0x2C, 0x31, 0x32, 0x33, 0x34};
    EXPECT_NE(std::search(bytes, bytes + size, std::begin(key), std::end(key)), bytes + size)
        << "'MCHA' key high byte first";

    int32_t position = 0;
    DT_DATA_HNDL copy = dt_data_handle_read_f(stream, &position);
    // Gone before the checks, so the copy has to stand on its own.
    mm_handle_dispose(stream);
    ASSERT_TRUE(copy);
    DT_DATA_HNDL directory = mch_movie_channel_directory_get_f(copy);
    ASSERT_TRUE(directory);
    ASSERT_EQ(dt_data_element_count_get_f(directory), 1);
    const MCH_MOVIE_CHANNEL_INFO_TYPE_STRUCT* back =
        mch_movie_channel_info_fields_get_f(dt_data_element_hndl_get_f(directory, 0));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->start_frame, 0x01020304);
    EXPECT_EQ(back->bounds.right, 0x1011);
    EXPECT_EQ(back->origin_x, 0x1213);
    MCH_MOVIE_CHANNEL_FRAME_INFO_TYPE_STRUCT out{};
    // The key is at 7; frame 9 finds it because a key holds onward.
    ASSERT_TRUE(mch_channel_info_get_f(copy, 9, 0, &out));
    // Compares the whole struct, including the last field of 0 that the byte search above leaves
    // out.
    EXPECT_EQ(std::memcmp(&out, &p, sizeof p), 0);
    FM_FILE_IDENTIFIER_TYPE found{};
    EXPECT_EQ(fp_file_path_indentifier_get_f(
                  mch_movie_channel_file_path_get_f(dt_data_element_hndl_get_f(directory, 0)), &found),
              1);
    EXPECT_TRUE(fm_file_identifiers_equal(&found, &a));
    dt_data_dispose(copy);
}

} // namespace

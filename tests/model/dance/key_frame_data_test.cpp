/*
 * Exercises the typed values a dancer can store per frame under a caller-chosen record kind. A
 * value is set under a kind, frame and undo number, and reads back when type, count and frame
 * match what the record holds. Other cases cover undo, overwriting a key in place, and the swap
 * between the host's byte order and the big-endian file form. Each test starts from the fixture's
 * new dancer and makes the records it needs itself.
 */
#include "dance/key_frame_data.h"

#include <cstring>
#include <vector>

#include "dance_fixture.h"
#include "dt_data/dt_data_descriptor.h"
#include "dt_data/dt_data_variables.h"

namespace {

constexpr int32_t kMine = fourcc("MINE");

class KeyFrameData : public DanceFixture {
protected:
    void SetUp() override {
        DanceFixture::SetUp();
        dancer_ = add_dancer();
    }
    DT_DATA_HNDL dancer_;
};

TEST_F(KeyFrameData, ElementSizesArePaddedToEven) {
    struct Case {
        int32_t type, count, size;
    };
    // A size is 16 bytes of element header plus the values, rounded up to even: three chars give
    // 16 + 3 = 19, so 20, and four shorts give 16 + 8 = 24. Type 9 and a count of 0 both give 0.
    for (const Case c : {Case{DTV_TYPE_CHAR, 3, 20}, Case{DTV_TYPE_CHAR, 1, 18}, Case{DTV_TYPE_SHORT, 4, 24},
                         Case{DTV_TYPE_DOUBLE, 1, 24}, Case{9, 1, 0}, Case{DTV_TYPE_LONG, 0, 0}})
        EXPECT_EQ(kfd_key_frame_element_size_get_f(c.type, c.count), c.size) << c.type << " x " << c.count;
    DT_DATA_HNDL record = kfd_key_frame_data_hndl_add_if_not_found_f(dancer_, kMine, DTV_TYPE_CHAR, 3);
    ASSERT_TRUE(record);
    EXPECT_EQ(dt_data_element_size_get_f(record), 20);
    // The first call fixes the layout: asking again with nine floats returns the record of three
    // chars.
    EXPECT_EQ(kfd_key_frame_data_hndl_add_if_not_found_f(dancer_, kMine, DTV_TYPE_FLOAT, 9), record);
}

TEST_F(KeyFrameData, GettersCheckTypeCountAndKey) {
    EXPECT_EQ(kfd_key_frame_short_set_f(dancer_, kMine, 5, 1, 7), KFD_OK);
    EXPECT_EQ(kfd_key_frame_short_get_f(dancer_, kMine, 5, -1), 7);
    float f = 0;
    EXPECT_EQ(kfd_key_frame_data_get_f(dancer_, kMine, 5, &f, DTV_TYPE_FLOAT, 1), KFD_TYPE_DIFFERS);
    // The mismatch makes the getter hand back the caller's default of 2.5, not a converted 7.
    EXPECT_EQ(kfd_key_frame_float_get_f(dancer_, kMine, 5, 2.5f), 2.5f);
    int16_t pair[2];
    EXPECT_EQ(kfd_key_frame_data_get_f(dancer_, kMine, 5, pair, DTV_TYPE_SHORT, 2), KFD_COUNT_DIFFERS);
    EXPECT_EQ(kfd_key_frame_data_get_f(dancer_, kMine, 6, pair, DTV_TYPE_SHORT, 1), KFD_NO_KEY);
    EXPECT_EQ(kfd_key_frame_data_get_f(dancer_, fourcc("NONE"), 5, pair, DTV_TYPE_SHORT, 1), KFD_NO_RECORD);
    EXPECT_EQ(kfd_key_frame_data_set_f(dancer_, kMine, 5, pair, DTV_TYPE_SHORT, 2, 1), KFD_COUNT_DIFFERS)
        << "more values than a key holds";
}

TEST_F(KeyFrameData, UndoingASetBringsTheOldValueBack) {
    ASSERT_EQ(kfd_key_frame_float_set_f(dancer_, kMine, 5, 1, 1.0f), KFD_OK);
    ASSERT_EQ(kfd_key_frame_float_set_f(dancer_, kMine, 5, 2, 2.0f), KFD_OK);
    EXPECT_EQ(kfd_key_frame_float_get_f(dancer_, kMine, 5, 0), 2.0f);
    // Undo number 2 belongs to the second set alone, so the 1.0 from undo number 1 comes back.
    ky_key_frame_undo(dancer_, 2);
    EXPECT_EQ(kfd_key_frame_float_get_f(dancer_, kMine, 5, 0), 1.0f);
}

TEST_F(KeyFrameData, ExistingValuesOnlyChangeWhereThereIsAKey) {
    const double value = 4.25;
    ASSERT_EQ(kfd_key_frame_double_set_f(dancer_, kMine, 1, 1, 1.0), KFD_OK);
    DT_DATA_HNDL record = dt_data_field_hndl_get_f(dancer_, kMine);
    EXPECT_EQ(kfd_key_frame_existing_data_set_f(dancer_, kMine, 2, &value, DTV_TYPE_DOUBLE, 1), KFD_NO_KEY);
    EXPECT_EQ(dt_data_element_count_get_f(record), 1);
    EXPECT_EQ(kfd_key_frame_existing_data_set_f(dancer_, kMine, 1, &value, DTV_TYPE_DOUBLE, 1), KFD_OK);
    EXPECT_EQ(kfd_key_frame_double_get_f(dancer_, kMine, 1, 0), 4.25);
    EXPECT_EQ(kfd_key_frame_data_set_without_undo_f(dancer_, kMine, 1, &value, DTV_TYPE_DOUBLE, 1), KFD_OK);
    EXPECT_EQ(dt_data_element_count_get_f(record), 1) << "in place";
}

// The bytes of a record's block.
std::vector<unsigned char> bytes_of(DT_DATA_HNDL record) {
    const auto* p = reinterpret_cast<const unsigned char*>(*record.as<char>());
    return {p, p + hm_handle_size(record.number())};
}

TEST_F(KeyFrameData, BodyAndDataRecordsAreWrittenBigEndian) {
    struct Case {
        DT_DATA_HNDL record;
        int32_t value_at; // offset of a 16-bit value inside element 0
    };
    body_key(dancer_, 3, 90, 0, 0);
    ASSERT_EQ(kfd_key_frame_short_set_f(dancer_, kMine, 3, 1, 0x1234), KFD_OK);
    for (const Case c : {Case{dt_data_field_hndl_get_f(dancer_, DT_DATA_KIND_KEY_BODY_ANGLES), 16},
                         Case{dt_data_field_hndl_get_f(dancer_, kMine), 16}}) {
        const std::vector<unsigned char> host = bytes_of(c.record);
        // Element 0 begins after the record's fixed part, and its first value lies behind the
        // 16-byte element header.
        const int32_t at = (**c.record).fixed_size + c.value_at;
        dtb_data_byte_swap_write(c.record);
        const std::vector<unsigned char> file = bytes_of(c.record);
        EXPECT_EQ(file[at], host[at + 1]) << "the element's values are swapped";
        EXPECT_EQ(file[at + 1], host[at]);
        // Holds only because the sample's two bytes differ: 0x1234 is 34 12 on a little-endian
        // host and 12 34 in the file.
        EXPECT_NE(file[at], host[at]);
        const int32_t element = at - c.value_at;
        // Frame 3 has its low byte first on the host and last, at offset 3, in the file.
        EXPECT_EQ(file[element + 3], host[element]) << "and the frame in the element header";
        dtb_data_byte_swap_read(c.record);
        EXPECT_EQ(bytes_of(c.record), host) << "reading restores the record";
    }
    EXPECT_EQ(kfd_key_frame_short_get_f(dancer_, kMine, 3, 0), 0x1234);
}

TEST_F(KeyFrameData, TablesAreMadeOnlyForKeyFrameForms) {
    DT_DATA_HNDL selection = dt_data_create_f(DT_DATA_KIND_DANCE_SELECTION, 0, 0);
    EXPECT_EQ(kfd_key_frame_data_write_declaration_table_create_f(selection), nullptr);
    EXPECT_EQ(kfd_key_frame_data_write_declaration_table_create_f(nullptr), nullptr);
    dt_data_dispose(selection);
}

} // namespace

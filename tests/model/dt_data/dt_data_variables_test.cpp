/*
 * Tests of small pieces of data kept as child records inside an ordinary directory record: typed
 * variables, names, active flags and version stamps. A variable's value goes into a store for its
 * type, while one directory, shared by the stores, maps its id to a type, an offset and a count.
 * Most tests write through a setter, read back through the matching getter, and then look at the
 * child records to see whether something was replaced in place or appended. The fixture supplies
 * the parent record and checks that no handle outlives a test.
 */
#include "dt_data/dt_data_variables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/error_manager.h"
#include "core/memory_manager.h"

namespace {

// The live handle count is taken before the record is made and compared after it is disposed, so
// children of the record are covered by its disposal. A test that creates anything outside the
// record must dispose of it itself. Forced allocation failure is switched off here as well, in
// case a failed assertion left a test early.
class DtDataVariables : public ::testing::Test {
protected:
    void SetUp() override {
        em_error_reset();
        live_ = hm_live_handle_count();
        record = dt_data_directory_create_f(DT_DATA_KIND_NULL);
    }
    void TearDown() override {
        dt_data_dispose(record);
        hm_allocation_fail_after(0);
        em_error_reset();
        EXPECT_EQ(hm_live_handle_count(), live_) << "handles leaked";
    }
    DT_DATA_HNDL record;
    int32_t live_ = 0;
};

TEST_F(DtDataVariables, LongVariableIsStoredInPlaceAndReadByLength) {
    ASSERT_TRUE(dtv_data_variable_long_set_f(record, 7, 5));
    DT_DATA_HNDL store = dt_data_field_hndl_get_f(record, fourcc("DTV3"));
    DT_DATA_HNDL directory = dt_data_field_hndl_get_f(record, fourcc("DTVL"));
    ASSERT_TRUE(store && directory);
    DTV_VARIABLE_DIRECTORY_ENTRY_LARGE_TYPE entry;
    ASSERT_TRUE(dt_data_element_get_f(directory, &entry, 0, sizeof entry));
    EXPECT_EQ(entry.id, 7);
    EXPECT_EQ(entry.type, DTV_TYPE_LONG);
    EXPECT_EQ(entry.offset, 0);
    EXPECT_EQ(entry.count, 1);

    ASSERT_TRUE(dtv_data_variable_long_set_f(record, 7, 9));
    EXPECT_EQ(dt_data_element_count_get_f(store), 1); // in place
    EXPECT_EQ(dtv_data_variable_long_get_f(record, 7, 0), 9);
    // Reads compare only the length of the stored value with the wanted one, not the type. A float
    // is as long as a long, so the raw bits come back and not the default.
    float as_float = dtv_data_variable_float_get_f(record, 7, 1.5f); // four bytes: the bits of 9
    int32_t bits;
    std::memcpy(&bits, &as_float, 4);
    EXPECT_EQ(bits, 9);
    EXPECT_EQ(dtv_data_variable_short_get_f(record, 7, 3), 3); // length differs: the default
    EXPECT_EQ(dtv_data_variable_long_get_f(record, 8, 42), 42);
    EXPECT_EQ(dtv_data_variable_long_get_f(nullptr, 7, 42), 42);

    // A clash of type is logged and refused.
    EXPECT_FALSE(dtv_data_variable_short_set_f(record, 7, 1));
    EXPECT_EQ(dtv_data_variable_long_get_f(record, 7, 0), 9);

    // A second long goes to the same store after the first.
    ASSERT_TRUE(dtv_data_variable_long_set_f(record, 8, -4));
    int32_t type = 0, count = 0, offset = -1, bytes = 0;
    ASSERT_TRUE(dtv_data_variable_directory_entry_get_f(record, 8, &type, &count, &offset, &bytes));
    // The offset counts elements of the store, not bytes. The second long is at 1, where a byte
    // offset would be 4.
    EXPECT_EQ(offset, 1);
    EXPECT_EQ(bytes, 4);
    EXPECT_EQ(dt_data_element_count_get_f(store), 2);

    // Other types get their own stores, in the same directory.
    ASSERT_TRUE(dtv_data_variable_double_set_f(record, 20, 2.5));
    ASSERT_TRUE(dtv_data_variable_char_set_f(record, 21, 'z'));
    EXPECT_EQ(dtv_data_variable_double_get_f(record, 20, 0), 2.5);
    EXPECT_EQ(dtv_data_variable_char_get_f(record, 21, 0), 'z');
    // Ids 7, 8, 20 and 21 have one entry each in the single directory, though their values lie in
    // three stores.
    EXPECT_EQ(dt_data_element_count_get_f(directory), 4);
    // The refused short above must not leave an error pending.
    EXPECT_FALSE(em_error_occurred_f());
}

TEST_F(DtDataVariables, SmallDirectoryKeepsEightBitEntries) {
    // The last argument picks the small form of directory. It has to be made before the first
    // variable is set, because a plain set on an empty record creates the large one.
    ASSERT_TRUE(dtv_data_variable_store_add_f(record, DTV_TYPE_SHORT, false));
    DT_DATA_HNDL small = dtv_data_store_directory_hndl_get_f(record);
    ASSERT_EQ(dt_data_kind_get_f(small), fourcc("DTVs"));
    ASSERT_TRUE(dtv_data_variable_short_set_f(record, 300, 11));
    DTV_VARIABLE_DIRECTORY_ENTRY_SMALL_TYPE entry;
    ASSERT_TRUE(dt_data_element_get_f(small, &entry, 0, sizeof entry));
    // 300 is 256 + 44, so only 44 survives in the entry, and the value is read back under that id.
    EXPECT_EQ(entry.id, 44); // 300 cut to 8 bits
    EXPECT_EQ(dtv_data_variable_short_get_f(record, 44, 0), 11);
    // A later type added to the record still goes through the small directory.
    ASSERT_TRUE(dtv_data_variable_long_set_f(record, 5, 77));
    EXPECT_FALSE(dt_data_field_hndl_get_f(record, fourcc("DTVL")));
    EXPECT_EQ(dtv_data_variable_long_get_f(record, 5, 0), 77);
    EXPECT_EQ(dtv_data_variable_short_get_f(record, 44, 0), 11);
}

TEST_F(DtDataVariables, FailedAddLeavesNothingHalfAdded) {
    ASSERT_TRUE(dtv_data_variable_long_set_f(record, 1, 1));
    DT_DATA_HNDL directory = dtv_data_store_directory_hndl_get_f(record);
    DT_DATA_HNDL store = dt_data_field_hndl_get_f(record, fourcc("DTV3"));
    // Each pass lets the forced failure strike later, until the add gets through. Entry and value
    // are separate records, so after a failure their element counts must still agree; otherwise an
    // entry would point at no value, or a value would have no entry.
    for (int32_t fail = 1; fail <= 3; ++fail) {
        em_error_reset();
        hm_allocation_fail_after(fail);
        bool added = dtv_data_variable_long_set_f(record, 2, 2);
        hm_allocation_fail_after(0);
        EXPECT_EQ(added, !em_error_occurred_f()) << fail;
        EXPECT_EQ(dt_data_element_count_get_f(directory), dt_data_element_count_get_f(store)) << fail;
        // Once id 2 exists, another set would overwrite it in place and no longer exercise the
        // adding path.
        if (added) break;
    }
    em_error_reset();
    EXPECT_EQ(dtv_data_variable_long_get_f(record, 1, 0), 1);
    EXPECT_FALSE(dtv_data_variable_add_f(record, 3, nullptr, 9, 1)); // unknown type
    EXPECT_EQ(dtv_type_size_get_f(9), 0);
    EXPECT_FALSE(dtv_type_declaration_table_get_f(9));
    EXPECT_EQ(dtv_type_declaration_table_get_f(DTV_TYPE_DOUBLE), en_short_double_type_dtd_type);
}

TEST_F(DtDataVariables, NamesAreSetFoundAndReplaced) {
    char out[64];
    EXPECT_FALSE(dtp_data_name_get_f(record, out, sizeof out));
    ASSERT_TRUE(dtp_data_name_set_f(record, "Left arm"));
    ASSERT_TRUE(dtp_data_name_get_f(record, out, sizeof out));
    EXPECT_STREQ(out, "Left arm");
    EXPECT_EQ(dtp_data_property_id_get_f(record, "Left arm"), DT_DATA_PROPERTY_ID_NAME);
    ASSERT_TRUE(dtp_data_name_set_f(record, "Right"));
    ASSERT_TRUE(dtp_data_name_get_f(record, out, sizeof out));
    EXPECT_STREQ(out, "Right");
    // The old text is no longer found, which shows that the name was replaced and not added beside
    // the first.
    EXPECT_EQ(dtp_data_property_id_get_f(record, "Left arm"), -1);

    // -1 numbers the property by the element count before the append.
    EXPECT_EQ(dtp_data_property_name_add_f(record, "second", -1), 1);
    EXPECT_EQ(dtp_data_property_name_set_f(record, "ten", 10), 10);
    ASSERT_TRUE(dtp_data_property_name_get_f(record, out, 10, sizeof out));
    EXPECT_STREQ(out, "ten");
    // Room for the text and its NUL, not one byte less.
    EXPECT_TRUE(dtp_data_property_name_get_f(record, out, 10, 5));
    EXPECT_FALSE(dtp_data_property_name_get_f(record, out, 10, 4));
    EXPECT_FALSE(dtp_data_property_name_hndl_get_f(record, std::string(256, 'x').c_str()));
}

TEST_F(DtDataVariables, ActiveFlagsDefaultToTrue) {
    DT_DATA_HNDL active = ac_data_active_create_f();
    ASSERT_TRUE(active);
    EXPECT_TRUE(ac_data_active_get_f(active, 11));
    EXPECT_TRUE(ac_data_active_get_f(nullptr, 11));
    // The setter returns an error code, so false means that it worked.
    EXPECT_FALSE(ac_data_active_set_e(active, 11, 0));
    EXPECT_FALSE(ac_data_active_set_e(active, fourcc("KYLf"), 0));
    EXPECT_FALSE(ac_data_active_get_f(active, 11));
    EXPECT_FALSE(ac_data_active_get_f(active, fourcc("KYLf")));
    // Kind 15 was never set. An absent entry reads as active, and reading it does not create one,
    // as the count of 2 below shows.
    EXPECT_TRUE(ac_data_active_get_f(active, 15));
    EXPECT_FALSE(ac_data_active_set_e(active, 11, 1)); // in place, not appended
    EXPECT_EQ(dt_data_element_count_get_f(active), 2);
    // Unlike the single setter, this returns the number of entries it changed.
    EXPECT_EQ(ac_data_active_set_all_e(active, 1), 2);
    EXPECT_TRUE(ac_data_active_get_f(active, fourcc("KYLf")));
    dt_data_dispose(active);
}

TEST_F(DtDataVariables, VersionsGateReadingAndWarnOnce) {
    VR_VERSION_TYPE_STRUCT program{};
    ASSERT_TRUE(vr_version_get_f(&program));
    EXPECT_TRUE(dtvr_data_version_compatable_check_f(record));

    // The sum is an int, and the cast is needed because braces do not allow it to narrow to 16
    // bits. A major number above the program's own makes this program too old to read the record.
    const VR_VERSION_TYPE_STRUCT newer{static_cast<int16_t>(program.major + 6), 0, 0, 0};
    DT_DATA_HNDL v = dtvr_data_version_add_f(record, DTVR_ID_OLDEST_READER, &newer, "Made by a later program.");
    ASSERT_TRUE(v);
    // The fixed part takes 53 bytes and the text 24 characters plus its NUL.
    EXPECT_EQ((*v)->size, 53 + 25);
    EXPECT_FALSE(dtvr_data_version_compatable_check_f(record));
    int32_t code = 0;
    int16_t manager = 0, level = 0;
    // A failed check also raises an error, which has to be cleared before the calls that follow.
    ASSERT_TRUE(em_error_get(&code, &manager, &level));
    EXPECT_EQ(manager, EM_MANAGER_UNIX);
    em_error_reset();
    // Adding again replaces the record in place.
    const VR_VERSION_TYPE_STRUCT older{1, 0, 0, 0};
    EXPECT_EQ(dtvr_data_version_add_f(record, DTVR_ID_OLDEST_READER, &older, nullptr), v);
    // A null text is stored as an empty one, so only the NUL remains of the 25 characters held
    // before.
    EXPECT_EQ(dt_data_element_count_get_f(v), 1);
    EXPECT_TRUE(dtvr_data_version_compatable_check_f(record));

    char text[256] = "untouched";
    EXPECT_FALSE(dtvr_data_version_warning_get_f(record, text));
    // Without a warning record the caller's buffer is left as it was.
    EXPECT_STREQ(text, "untouched");
    ASSERT_TRUE(dtvr_data_version_add_f(record, DTVR_ID_WARNING, &newer, "Careful."));
    EXPECT_TRUE(dtvr_data_version_warning_get_f(record, text));
    // Fetching the warning removes its record, so a second request finds nothing.
    EXPECT_FALSE(dt_data_element_hndl_find_f(record, DT_DATA_KIND_VERSION, DTVR_ID_WARNING));
    EXPECT_FALSE(dtvr_data_version_warning_get_f(record, text));
}

// A version or name record read from a damaged file with elements wider than a byte is made
// anew when written: the text is not copied as that many wider elements.
TEST_F(DtDataVariables, ADamagedTextRecordIsMadeAnewWhenWritten) {
    VR_VERSION_TYPE_STRUCT program{};
    ASSERT_TRUE(vr_version_get_f(&program));
    const std::string text(200, 'v');
    struct Case {
        const char* what;
        int32_t kind, size;
    };
    for (const Case& c : {Case{"version", DT_DATA_KIND_VERSION, DTVR_FIXED_SIZE},
                          Case{"name", DT_DATA_KIND_PROPERTY_NAME, DT_DATA_SMALL_HEADER_SIZE}}) {
        SCOPED_TRACE(c.what);
        DT_DATA_HNDL damaged =
            dt_data_element_add_without_template_f(record, -1, c.kind, c.size, 4, DT_ELEMENT_KIND_GENERIC);
        ASSERT_TRUE(damaged);
        // The id must be the one written below. With another, the writer would add a fresh record
        // and never meet the damaged one.
        dt_data_id_set(damaged, 7);
        ASSERT_FALSE(dt_data_element_count_set_e(damaged, 3));
        char out[256] = "";
        if (c.kind == DT_DATA_KIND_VERSION) {
            DT_DATA_HNDL v = dtvr_data_version_add_f(record, 7, &program, text.c_str());
            ASSERT_TRUE(v);
            // 200 characters and the NUL, counted as single bytes. Kept at four bytes an element,
            // the same count would span 804 bytes.
            EXPECT_EQ(dt_data_element_count_get_f(v), 201);
        } else {
            EXPECT_EQ(dtp_data_property_name_set_f(record, text.c_str(), 7), 7);
            ASSERT_TRUE(dtp_data_property_name_get_f(record, out, 7, sizeof out));
            EXPECT_EQ(out, text);
        }
        EXPECT_FALSE(em_error_occurred_f());
    }
}


} // namespace

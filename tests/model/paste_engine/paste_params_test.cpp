/*
 * Exercises the paste parameter directory: a record of fixed layout plus an array of active data
 * kinds, found through one directory handle. Tests mostly read the record into a local struct,
 * change it, write it back and read it again after the call under test. The base fixture compares
 * the count of live handles before and after, so a test must dispose of directories it creates
 * itself. The previous set is released by the fixture and the default set by its preferences
 * document. The derived fixture adds that document, because the defaults are stored there.
 */
#include "paste_engine/paste_params.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "documents/document.h"
#include "documents/preferences.h"
#include "dt_data/dt_data_file.h"
#include "dance/key_frame.h"
#include "dt_data/dt_data_variables.h"
#include "host/memory/memory.h"
#include "snap/snap.h"

namespace {

// Checks two things around each test: that no error is left raised and that no handle is left
// over. A call that refuses bad input must therefore do so without raising an error, or TearDown
// fails the test.
class PasteParamsTest : public ::testing::Test {
protected:
    void SetUp() override {
        em_error_reset();
        live_before_ = hm_live_handle_count();
    }
    void TearDown() override {
        // The previous set outlives the call that returns it, so it has to go before the handles
        // are counted; otherwise a test that asked for it would be reported as a leak.
        psp_previous_params_dispose();
        EXPECT_FALSE(em_error_occurred_f());
        EXPECT_EQ(hm_live_handle_count(), live_before_) << "records leaked";
    }
    int32_t live_before_ = 0;
};

TEST_F(PasteParamsTest, NewDirectoryHoldsTheDefaults) {
    DT_DATA_HNDL directory = create_paste_params_dir();
    ASSERT_TRUE(directory);
    DT_DATA_HNDL record = psp_paste_params_get_f(directory);
    ASSERT_TRUE(record);
    // Sizes and offsets are written as plain numbers here, not taken from the struct, so an
    // accidental change of the layout fails the test even when struct and code change together.
    EXPECT_EQ((*record)->fixed_size, 122);
    const auto* bytes = reinterpret_cast<const uint8_t*>(*record);
    // shape, location, altitude, facing, notes on; facing absolute; locations relative; no joint
    // paste; timing adjusted on the clipboard.
    const uint8_t expected_flags[] = {1, 1, 1, 1, 1, 1, 0, 0, 1, 1};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(bytes[44 + i], expected_flags[i]) << "offset " << 44 + i;
    PSP_PASTE_PARAM_TYPE_STRUCT p{};
    ASSERT_TRUE(psp_paste_params_read_f(directory, &p));
    // EXPECT_EQ takes its arguments by reference; the braces hand it a temporary copy instead of a
    // reference to a field inside the record.
    EXPECT_EQ(int16_t{p.scale_x_kind}, 0);
    EXPECT_EQ(int16_t{p.scale_y_kind}, 0);
    EXPECT_EQ(int16_t{p.scale_z_kind}, 0);
    EXPECT_EQ(float{p.scale_x}, 1.0f);
    EXPECT_EQ(float{p.scale_y}, 1.0f);
    EXPECT_EQ(float{p.scale_z}, 1.0f);
    EXPECT_EQ(float{p.scale_min}, 0.01f);
    EXPECT_EQ(float{p.scale_max}, 50.0f);
    EXPECT_EQ(bytes[80], 255) << "no joint group";
    for (int offset = 81; offset < 122; ++offset) EXPECT_EQ(bytes[offset], 0) << "offset " << offset;

    DT_DATA_HNDL active = psp_data_active_array_get_f(directory);
    ASSERT_TRUE(active);
    // The casts give the braced list a single element type, which the loop needs to deduce it.
    // Together with the count of six below, this shows that no further kind is active.
    for (int32_t kind : {int32_t(DT_DATA_KIND_KEY_BODY_ANGLES), DT_DATA_KIND_KEY_LOCATIONS, DT_DATA_KIND_KEY_HEIGHTS,
                         int32_t(DT_DATA_KIND_KEY_TURNS), int32_t(33), SNP_DATA_KIND_SNAP})
        EXPECT_TRUE(ac_data_active_get_f(active, kind)) << kind;
    EXPECT_EQ(dt_data_element_count_get_f(active), 6);
    EXPECT_FALSE(psp_joints_selection_get_f(directory));
    // Releases the record and the active array along with the directory: neither is disposed of
    // separately, yet the handle count has to match.
    dt_data_dispose(directory);
}

TEST_F(PasteParamsTest, FixMakesTheRecordConsistent) {
    // The first three fields are the switches written before the fix; the remaining four are what
    // the record must hold after it.
    struct Case {
        boolean shape, location, facing;
        uint8_t group;
        boolean joints_only, absolute;
        char mode;
    };
    const Case cases[] = {
        {1, 1, 1, 3, 1, 0, PSP_FACING_MODE_RELATIVE},   // all on: nothing changes
        {0, 1, 1, 255, 0, 0, PSP_FACING_MODE_RELATIVE}, // no shape: no group, no joint paste
        {1, 0, 1, 3, 1, 1, PSP_FACING_MODE_RELATIVE},   // no location: absolute locations
        {1, 1, 0, 3, 1, 0, PSP_FACING_MODE_ABSOLUTE},   // no facing: absolute facing
    };
    for (const Case& c : cases) {
        DT_DATA_HNDL directory = create_paste_params_dir();
        PSP_PASTE_PARAM_TYPE_STRUCT p{};
        ASSERT_TRUE(psp_paste_params_read_f(directory, &p));
        p.shape = c.shape;
        p.location = c.location;
        p.facing = c.facing;
        // Each case starts from the values the fix may have to undo: a group, joint paste on,
        // relative facing. Locations start relative by default. In the second case, with shape
        // off, group 3 becomes 255 and joint paste goes from 1 to 0, while the rest stays.
        p.group_selection = 3;
        p.selected_joints_only = 1;
        p.facing_mode = PSP_FACING_MODE_RELATIVE;
        ASSERT_TRUE(psp_paste_params_write_f(directory, &p));
        dep_paste_params_fix(directory);
        // The fix changes the record inside the directory, not the local copy, so the copy must be
        // read again before it is compared.
        ASSERT_TRUE(psp_paste_params_read_f(directory, &p));
        EXPECT_EQ(p.group_selection, c.group);
        EXPECT_EQ(p.selected_joints_only, c.joints_only);
        EXPECT_EQ(p.location_absolute, c.absolute);
        EXPECT_EQ(p.facing_mode, c.mode);
        EXPECT_EQ(p.altitude, 1) << "other fields kept";
        dt_data_dispose(directory);
    }
}

// The set is one lasting directory: a later call returns the same handle with the earlier choices
// in it, but clears the group selection on the way out.
TEST_F(PasteParamsTest, PreviousSetKeepsChoicesButNeverAGroup) {
    DT_DATA_HNDL first = psp_previous_params_get_f();
    ASSERT_TRUE(first);
    PSP_PASTE_PARAM_TYPE_STRUCT p{};
    ASSERT_TRUE(psp_paste_params_read_f(first, &p));
    p.notes = 0;
    p.group_selection = 4;
    ASSERT_TRUE(psp_paste_params_write_f(first, &p));
    // This second call does the clearing, so the record is read again only after it: notes stay 0,
    // while group 4 turns into PSP_GROUP_NONE.
    EXPECT_EQ(psp_previous_params_get_f(), first);
    ASSERT_TRUE(psp_paste_params_read_f(first, &p));
    EXPECT_EQ(p.notes, 0);
    EXPECT_EQ(p.group_selection, PSP_GROUP_NONE);
}

TEST_F(PasteParamsTest, MissingOrDamagedRecordsAreRefused) {
    PSP_PASTE_PARAM_TYPE_STRUCT p{};
    EXPECT_FALSE(psp_paste_params_read_f(nullptr, &p));
    // A null directory is accepted and nothing happens; TearDown confirms that no error was
    // raised.
    dep_paste_params_fix(nullptr);
    DT_DATA_HNDL directory = dt_data_directory_create_f(PSP_DATA_KIND_DIRECTORY);
    // Adds a record of the right kind with only 60 of the 122 bytes. Finding the kind is not
    // enough: the getter has to check the size too, since reading or writing the full struct would
    // run past the end.
    ASSERT_TRUE(dt_data_element_add_without_template_f(directory, -1, PSP_DATA_KIND_PARAMS, 60, 0, 0));
    EXPECT_FALSE(psp_paste_params_get_f(directory)) << "too short for the layout";
    EXPECT_FALSE(psp_paste_params_write_f(directory, &p));
    EXPECT_FALSE(psp_data_active_array_get_f(directory));
    dt_data_dispose(directory);
}

// The same, with an open preferences document (in memory).
class PasteParamsPreferencesTest : public PasteParamsTest {
protected:
    void SetUp() override {
        // The base runs first so that its handle count is taken before the document exists;
        // TearDown goes the other way round and disposes of the document before the base counts
        // again.
        PasteParamsTest::SetUp();
        dc_initialize();
        pf_preferences_document_kind_install();
        // The call returns an error code, so false means success.
        ASSERT_FALSE(dc_document_create_e(DC_KIND_PREFERENCES, &preferences_));
    }
    void TearDown() override {
        dc_document_dispose_f(preferences_, false);
        PasteParamsTest::TearDown();
    }
    // Copies the fields after the small header, so two records compare equal by content whatever
    // their headers hold. The copy stays valid after the directory is disposed of. The directory
    // must have a usable record, as the handle is dereferenced unchecked.
    static std::vector<uint8_t> body(DT_DATA_HNDL directory) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(*psp_paste_params_get_f(directory));
        return {bytes + DT_DATA_SMALL_HEADER_SIZE, bytes + sizeof(PSP_PASTE_PARAM_TYPE_STRUCT)};
    }
    int32_t preferences_ = -1;
};

TEST_F(PasteParamsPreferencesTest, DefaultsAreKeptInThePreferencesAndNeverKeepAGroup) {
    DT_DATA_HNDL fresh = create_paste_params_dir();
    const std::vector<uint8_t> defaults = body(fresh);
    dt_data_dispose(fresh);

    DT_DATA_HNDL kept = psp_default_params_get_f();
    ASSERT_TRUE(kept);
    // The caller gets the stored directory itself, not a copy. It belongs to the preferences
    // document, so the test must not dispose of it.
    EXPECT_EQ(kept, pf_preferences_hndl_get_f(PSP_DATA_KIND_DIRECTORY));
    EXPECT_EQ(body(kept), defaults);
    EXPECT_TRUE(ac_data_active_get_f(psp_data_active_array_get_f(kept), SNP_DATA_KIND_SNAP));

    PSP_PASTE_PARAM_TYPE_STRUCT p{};
    ASSERT_TRUE(psp_paste_params_read_f(kept, &p));
    p.notes = 0;
    p.group_selection = 4;
    ASSERT_TRUE(psp_paste_params_write_f(kept, &p));
    EXPECT_EQ(psp_default_params_get_f(), kept);
    ASSERT_TRUE(psp_paste_params_read_f(kept, &p));
    EXPECT_EQ(p.notes, 0) << "the user's choice stays";
    EXPECT_EQ(p.group_selection, PSP_GROUP_NONE);
}

TEST_F(PasteParamsPreferencesTest, ADamagedStoredDirectoryIsRepaired) {
    DT_DATA_HNDL fresh = create_paste_params_dir();
    const std::vector<uint8_t> defaults = body(fresh);
    dt_data_dispose(fresh);
    struct Case {
        // The damage functions are lambdas without captures, which convert to plain function
        // pointers.
        const char* name;
        void (*damage)(DT_DATA_HNDL directory);
    };
    const Case cases[] = {
        {"no record", [](DT_DATA_HNDL d) { dt_data_element_data_hndl_delete(d, psp_paste_params_get_f(d)); }},
        {"no data-active array",
         [](DT_DATA_HNDL d) { dt_data_element_data_hndl_delete(d, psp_data_active_array_get_f(d)); }},
        {"record cut short", [](DT_DATA_HNDL d) { dt_data_fixed_size_change_e(psp_paste_params_get_f(d), 60); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DT_DATA_HNDL kept = psp_default_params_get_f();
        ASSERT_TRUE(kept);
        PSP_PASTE_PARAM_TYPE_STRUCT p{};
        ASSERT_TRUE(psp_paste_params_read_f(kept, &p));
        // Makes the record differ from the defaults before the damage. Equality afterwards then
        // proves that the contents were rebuilt, even where only the active array was removed and
        // the record itself was still whole.
        p.shape = 0;
        ASSERT_TRUE(psp_paste_params_write_f(kept, &p));
        c.damage(kept);
        DT_DATA_HNDL repaired = psp_default_params_get_f();
        ASSERT_TRUE(repaired);
        // The repaired directory is looked up afresh, not compared with the handle from before the
        // damage, so a repair may replace it as long as the preferences hold the result.
        EXPECT_EQ(repaired, pf_preferences_hndl_get_f(PSP_DATA_KIND_DIRECTORY));
        ASSERT_TRUE(psp_data_active_array_get_f(repaired));
        EXPECT_EQ(body(repaired), defaults);
    }
    EXPECT_FALSE(em_error_occurred_f());
}

TEST_F(PasteParamsTest, WithoutPreferencesThereAreNoDefaults) { EXPECT_FALSE(psp_default_params_get_f()); }

TEST_F(PasteParamsTest, RecordImageIsBigEndianAndReadsBackEqual) {
    DT_DATA_HNDL directory = create_paste_params_dir();
    ASSERT_TRUE(directory);
    PSP_PASTE_PARAM_TYPE_STRUCT p{};
    ASSERT_TRUE(psp_paste_params_read_f(directory, &p));
    p.facing_mode = PSP_FACING_MODE_USE_PATH_DIRECTION;
    // The values have bytes that differ from each other, so a swapped or skipped field shows up:
    // 0x0102 must appear as 01 02, and -2 as ff fe.
    p.scale_x_kind = 0x0102;
    p.scale_y_kind = 1;
    p.scale_z_kind = -2;
    p.scale_x = 1.5f;
    p.scale_y = 2.25f;
    p.scale_z = -3.0f;
    p.scale_max = 40.0f;
    p.group_selection = 7;
    p.always_show_joint_maps = 1;
    p.don_t_comment = 1;
    p.unused_boolean[1] = 1;
    for (int i = 0; i < 9; ++i) p.unused[i] = 0x01020304 * (i + 1);
    ASSERT_TRUE(psp_paste_params_write_f(directory, &p));

    Handle image = mm_handle_create_f(0);
    ASSERT_FALSE(dt_data_handle_write_e(psp_paste_params_get_f(directory), image));
    // The file image leaves out the 12 memory-only bytes of the header.
    const auto* bytes = reinterpret_cast<const uint8_t*>(*image);
    ASSERT_EQ(mm_handle_size_get_f(image), 122 - 12);
    // Takes an offset in the memory record and finds it in the image, which is 12 bytes shorter at
    // the front: the field at 54 sits at image byte 42.
    auto at = [&](int offset) { return bytes + offset - 12; };
    EXPECT_EQ(at(54)[0], 0x01);
    EXPECT_EQ(at(54)[1], 0x02);
    EXPECT_EQ(at(58)[0], 0xff);
    EXPECT_EQ(at(58)[1], 0xfe);
    const uint8_t one_and_a_half[] = {0x3f, 0xc0, 0x00, 0x00};
    EXPECT_EQ(std::memcmp(at(60), one_and_a_half, 4), 0);
    EXPECT_EQ(at(80)[0], 7);
    // The ninth unused value is 0x01020304 * 9 = 0x09121b24, with no carry between bytes. It fills
    // the last four bytes, 118 to 121, so the swap has to reach the end of the record.
    const uint8_t last_unused[] = {0x09, 0x12, 0x1b, 0x24};
    EXPECT_EQ(std::memcmp(at(118), last_unused, 4), 0);

    int32_t position = 0;
    DT_DATA_HNDL back = dt_data_handle_read_f(image, &position);
    ASSERT_TRUE(back);
    EXPECT_EQ((*back)->fixed_size, 122);
    EXPECT_EQ(std::memcmp(reinterpret_cast<const char*>(*back) + DT_DATA_SMALL_HEADER_SIZE,
                          reinterpret_cast<const char*>(*psp_paste_params_get_f(directory)) + DT_DATA_SMALL_HEADER_SIZE,
                          122 - DT_DATA_SMALL_HEADER_SIZE),
              0);
    dt_data_dispose(back);
    mm_handle_dispose(image);
    dt_data_dispose(directory);
}

} // namespace

/*
 * Checks the record of paste choices and the directory that holds it: the defaults, the rules that
 * keep its fields consistent, the set remembered between calls, and the refusals. The tests edit a
 * copy: psp_paste_params_read_f fills a struct, and changes reach the record only through
 * psp_paste_params_write_f. The fixture fails a test that leaves an error or a handle behind.
 */
#include "paste_special_dialog/paste_params.h"

#include <gtest/gtest.h>

#include "core/error_manager.h"
#include "dance/key_frame.h"
#include "dt_data/dt_data_variables.h"
#include "host/memory/memory.h"
#include "snap/snap.h"

namespace {

class PasteParamsTest : public ::testing::Test {
protected:
    void SetUp() override {
        em_error_reset();
        live_before_ = hm_live_handle_count();
    }
    void TearDown() override {
        // The remembered set outlives the test that asked for it, so it is released before the
        // handles are counted; otherwise it would show as a leak.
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
    EXPECT_EQ((*record)->fixed_size, 122);
    // Offsets count from the start of the block that also holds fixed_size, so a field that shifts
    // is caught even if its name still reads right. The pointer is good only until the directory
    // is disposed of.
    const auto* bytes = reinterpret_cast<const uint8_t*>(*record);
    // shape, location, altitude, facing, notes on; facing absolute; locations relative; no joint
    // paste; timing adjusted on the clipboard.
    const uint8_t expected_flags[] = {1, 1, 1, 1, 1, 1, 0, 0, 1, 1};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(bytes[44 + i], expected_flags[i]) << "offset " << 44 + i;
    PSP_PASTE_PARAM_TYPE_STRUCT p{};
    ASSERT_TRUE(psp_paste_params_read_f(directory, &p));
    // EXPECT_EQ takes references; the braces hand it a temporary copy, whatever the field's
    // alignment in the struct.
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
    for (int32_t kind : {int32_t(DT_DATA_KIND_KEY_BODY_ANGLES), DT_DATA_KIND_KEY_LOCATIONS, DT_DATA_KIND_KEY_HEIGHTS,
                         int32_t(DT_DATA_KIND_KEY_TURNS), int32_t(33), SNP_DATA_KIND_SNAP})
        EXPECT_TRUE(ac_data_active_get_f(active, kind)) << kind;
    EXPECT_EQ(dt_data_element_count_get_f(active), 6);
    EXPECT_FALSE(psp_joints_selection_get_f(directory));
    // The record and the active array go with the directory; the count in TearDown would show
    // either left behind.
    dt_data_dispose(directory);
}

TEST_F(PasteParamsTest, FixMakesTheRecordConsistent) {
    // The first three fields are set before the fix. The rest are expected after it, from a start
    // of group 3, joint paste on, relative facing and the default relative locations. In the
    // second row, with shape off, the group goes from 3 to 255 and joint paste from 1 to 0.
    struct Case {
        boolean shape, location, facing;
        uint8_t group;
        boolean joints_only, absolute;
        char mode;
    };
    const Case cases[] = {
        {1, 1, 1, 3, 1, 0, PSP_FACING_MODE_RELATIVE},  // all on: nothing changes
        {0, 1, 1, 255, 0, 0, PSP_FACING_MODE_RELATIVE}, // no shape: no group, no joint paste
        {1, 0, 1, 3, 1, 1, PSP_FACING_MODE_RELATIVE},  // no location: absolute locations
        {1, 1, 0, 3, 1, 0, PSP_FACING_MODE_ABSOLUTE},  // no facing: absolute facing
    };
    for (const Case& c : cases) {
        DT_DATA_HNDL directory = create_paste_params_dir();
        PSP_PASTE_PARAM_TYPE_STRUCT p{};
        ASSERT_TRUE(psp_paste_params_read_f(directory, &p));
        p.shape = c.shape;
        p.location = c.location;
        p.facing = c.facing;
        p.group_selection = 3;
        p.selected_joints_only = 1;
        p.facing_mode = PSP_FACING_MODE_RELATIVE;
        ASSERT_TRUE(psp_paste_params_write_f(directory, &p));
        dep_paste_params_fix(directory);
        // The fix works on the record, so the struct is stale until it is read again.
        ASSERT_TRUE(psp_paste_params_read_f(directory, &p));
        EXPECT_EQ(p.group_selection, c.group);
        EXPECT_EQ(p.selected_joints_only, c.joints_only);
        EXPECT_EQ(p.location_absolute, c.absolute);
        EXPECT_EQ(p.facing_mode, c.mode);
        EXPECT_EQ(p.altitude, 1) << "other fields kept";
        dt_data_dispose(directory);
    }
}

TEST_F(PasteParamsTest, PreviousSetKeepsChoicesButNeverAGroup) {
    DT_DATA_HNDL first = psp_previous_params_get_f();
    ASSERT_TRUE(first);
    PSP_PASTE_PARAM_TYPE_STRUCT p{};
    ASSERT_TRUE(psp_paste_params_read_f(first, &p));
    p.notes = 0;
    p.group_selection = 4;
    ASSERT_TRUE(psp_paste_params_write_f(first, &p));
    // Asking again returns the same directory and clears the group on the way; a plain write and
    // read would keep it, as the first row of the fix test shows.
    EXPECT_EQ(psp_previous_params_get_f(), first);
    ASSERT_TRUE(psp_paste_params_read_f(first, &p));
    EXPECT_EQ(p.notes, 0);
    EXPECT_EQ(p.group_selection, PSP_GROUP_NONE);
}

TEST_F(PasteParamsTest, MissingOrDamagedRecordsAreRefused) {
    PSP_PASTE_PARAM_TYPE_STRUCT p{};
    EXPECT_FALSE(psp_paste_params_read_f(nullptr, &p));
    dep_paste_params_fix(nullptr);
    DT_DATA_HNDL directory = dt_data_directory_create_f(PSP_DATA_KIND_DIRECTORY);
    // 60 bytes fall short of the 122 a full record takes. The refusals must be silent too, since
    // TearDown allows no error.
    ASSERT_TRUE(dt_data_element_add_without_template_f(directory, -1, PSP_DATA_KIND_PARAMS, 60, 0, 0));
    EXPECT_FALSE(psp_paste_params_get_f(directory)) << "too short for the layout";
    EXPECT_FALSE(psp_paste_params_write_f(directory, &p));
    EXPECT_FALSE(psp_data_active_array_get_f(directory));
    dt_data_dispose(directory);
}

} // namespace

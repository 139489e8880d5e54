#include "paste_engine/paste_engine.h"

#include <vector>

#include "../dance/dance_fixture.h"
#include "dance/dance_selection.h"
#include "documents/document.h"
#include "skeleton/joint_data.h"
#include "skeleton/joint_values.h"

namespace {

class PasteEngineTest : public DanceFixture {
protected:
    // Location keys (1, 2) at 0 and (3, 4) at 10, height 0.5 at 10.
    DT_DATA_HNDL source_dancer() {
        DT_DATA_HNDL dancer = add_dancer();
        EXPECT_TRUE(drf_dancer_frame_location_set(dancer, 0, 1.0f, 2.0f, 1));
        EXPECT_TRUE(drf_dancer_frame_location_set(dancer, 10, 3.0f, 4.0f, 1));
        EXPECT_TRUE(drf_dancer_frame_altitude_set(dancer, 10, 0.5f, 1));
        return dancer;
    }
    float x(DT_DATA_HNDL d, int32_t f) { return drf_dancer_frame_value_get_f(d, static_cast<float>(f), DRF_VALUE_X); }
    float z(DT_DATA_HNDL d, int32_t f) { return drf_dancer_frame_value_get_f(d, static_cast<float>(f), DRF_VALUE_Z); }
};

TEST_F(PasteEngineTest, ScalesThePastedPathToTheTargetsSize) {
    struct Case {
        int16_t x_kind, y_kind;
        float given;
        float x10, height10;
        bool ok;
        float target_height;
    };
    const Case cases[] = {
        {0, 0, 1.0f, 6.0f, 1.0f, true, 4.0f},  // match: target twice the source's height
        {1, 2, 3.0f, 9.0f, 0.5f, true, 4.0f},  // given factor in x, heights unscaled
        {2, 2, 3.0f, 3.0f, 0.5f, true, 4.0f},  // no scaling at all
        {0, 0, 1.0f, 3.0f, 0.5f, false, 0.0f}, // a zero height: refused, nothing changes
    };
    for (const Case& c : cases) {
        DT_DATA_HNDL source = source_dancer();
        dr_dancer_height_set(source, 2.0f);
        DT_DATA_HNDL target = add_dancer();
        ASSERT_TRUE(drf_dancer_frame_location_set(target, 0, 0.0f, 0.0f, 1));
        dr_dancer_height_set(target, c.target_height);
        PSP_PASTE_PARAM_TYPE_STRUCT p = psp_paste_params_default_get_f();
        p.scale_x_kind = p.scale_z_kind = c.x_kind;
        p.scale_y_kind = c.y_kind;
        p.scale_x = p.scale_z = c.given;
        EXPECT_EQ(selection_scale_to_match_f(2, &p, target, 0, source, 0, 20), c.ok);
        EXPECT_NEAR(x(source, 10), c.x10, 1e-4f);
        EXPECT_NEAR(drf_dancer_frame_value_get_f(source, 10, DRF_VALUE_ALTITUDE), c.height10, 1e-4f);
        EXPECT_FALSE(em_error_occurred_f()) << "a zero height is not reported";
    }
}

TEST_F(PasteEngineTest, PathStartsWhereTheTargetStandsAndUndoPutsItBack) {
    DT_DATA_HNDL source = source_dancer();
    ASSERT_TRUE(drf_dancer_frame_location_set(source, 30, 9.0f, 9.0f, 1));
    DT_DATA_HNDL target = add_dancer();
    ASSERT_TRUE(drf_dancer_frame_location_set(target, 5, -1.0f, 0.5f, 1));
    EXPECT_TRUE(selection_translate_to_match_f(2, target, 5, source, 0, 20));
    EXPECT_NEAR(x(source, 0), -1.0f, 1e-5f);
    EXPECT_NEAR(z(source, 0), 0.5f, 1e-5f);
    EXPECT_NEAR(x(source, 10), 1.0f, 1e-5f);
    EXPECT_NEAR(z(source, 10), 2.5f, 1e-5f);
    EXPECT_NEAR(x(source, 30), 9.0f, 1e-5f) << "keys after the range stay";
    ky_key_frame_undo(source, 2);
    EXPECT_NEAR(x(source, 0), 1.0f, 1e-5f);
    EXPECT_NEAR(x(source, 10), 3.0f, 1e-5f);
}

TEST_F(PasteEngineTest, PastedRangeTurnsToTheTargetsFacing) {
    DT_DATA_HNDL target = add_dancer();
    body_key(target, 5, 0, 0, 0);
    ASSERT_TRUE(drf_dancer_frame_location_set(target, 5, 1.0f, 1.0f, 1));
    ASSERT_TRUE(drf_dancer_frame_turn_set(target, 5, 90.0f, 1));
    // The pasted dancer walks 2 units straight ahead (+z) facing 0.
    DT_DATA_HNDL source = add_dancer();
    body_key(source, 0, 0, 0, 0);
    body_key(source, 10, 0, 0, 0);
    ASSERT_TRUE(drf_dancer_frame_location_set(source, 0, 1.0f, 1.0f, 1));
    ASSERT_TRUE(drf_dancer_frame_location_set(source, 10, 1.0f, 3.0f, 1));
    ASSERT_TRUE(drf_dancer_frame_turn_set(source, 0, 0.0f, 1));
    ASSERT_TRUE(drf_dancer_frame_turn_set(source, 10, 0.0f, 1));

    EXPECT_TRUE(selection_rotate_to_match_f(2, target, 5, 5, source, 0, 11, PSP_FACING_MODE_RELATIVE));
    EXPECT_NEAR(dep_root_facing_get_f(source, 0), dep_root_facing_get_f(target, 5), 0.1f);
    EXPECT_NEAR(dep_root_facing_get_f(source, 10), dep_root_facing_get_f(target, 5), 0.1f);
    // The walk still goes straight ahead of the turned body, from the same place.
    const float dx = x(source, 10) - x(source, 0);
    const float dz = z(source, 10) - z(source, 0);
    EXPECT_NEAR(std::hypot(dx, dz), 2.0f, 1e-4f);
    EXPECT_NEAR(std::atan2(dx, dz) * 57.29578f, dep_root_facing_get_f(source, 0), 0.1f);
    EXPECT_NEAR(x(source, 0), 1.0f, 1e-4f);
    EXPECT_NEAR(z(source, 0), 1.0f, 1e-4f);
}

TEST_F(PasteEngineTest, PastedFramesFollowTheTargetSelection) {
    DT_DATA_HNDL target = dn_dance_selection_create_f();
    DT_DATA_HNDL source = dn_dance_selection_create_f();
    DT_DATA_HNDL out = dn_dance_selection_create_f();
    ASSERT_FALSE(dn_dance_selection_insert_e(target, 4, 50, 60));
    ASSERT_FALSE(dn_dance_selection_insert_e(source, 0, 10, 30));
    ASSERT_FALSE(dn_dance_selection_insert_e(source, 1, 10, 30));
    ASSERT_FALSE(dn_dance_selection_insert_e(out, 7, 0, 1));
    dep_frames_pasted_selection_get(target, source, out);
    EXPECT_EQ(dn_dance_selection_count_get_f(out), 1) << "as many entries as the shorter selection";
    int32_t start = 0;
    int32_t end = 0;
    EXPECT_TRUE(dn_dance_selection_get_f(out, 4, &start, &end));
    EXPECT_EQ(start, 50);
    EXPECT_EQ(end, 70) << "the source's length, moved to the target start";
    for (DT_DATA_HNDL s : {target, source, out}) dn_dance_selection_dispose(s);
}

// A clipboard document at 180 frames per minute whose dancer (on the fixture's figure) walks
// from (1, 2) at frame 0 to (1, 4) at frame 10 facing ahead with the head turned 30 degrees, and
// a target dancer at 360 frames per minute on a figure with the same joints renamed into
// another order and an extra one.
class WholePaste : public PasteEngineTest {
protected:
    void SetUp() override {
        PasteEngineTest::SetUp();
        const char* names[] = {"pelvis", "spine", "head"};
        for (int16_t j = 0; j < 3; ++j) skj_joint_name_set_e(human_, j, names[j]);
        ASSERT_FALSE(dc_document_create_e(DC_KIND_GENERIC, &clipboard_));
        DT_DATA_HNDL dance = dn_dance_create_f(clipboard_);
        ASSERT_TRUE(dance);
        dc_document_data_hndl_set(clipboard_, dance);
        dn_dance_frame_rate_set(clipboard_, 180);
        dn_dance_frame_rate_set(document_, 360);
        source_ = dn_dancer_add_f(clipboard_, nullptr);
        ASSERT_TRUE(source_);
        dr_dancer_height_set(source_, 2.0f);
        for (int32_t f : {0, 10}) {
            body_key(source_, f, 0, 0, 30);
            ASSERT_TRUE(drf_dancer_frame_turn_set(source_, f, 0.0f, 1));
        }
        ASSERT_TRUE(drf_dancer_frame_location_set(source_, 0, 1.0f, 2.0f, 1));
        ASSERT_TRUE(drf_dancer_frame_location_set(source_, 10, 1.0f, 4.0f, 1));

        SK_SKELETON_HNDL other = sk_skeleton_hndl_create_f();
        ASSERT_TRUE(other);
        const struct {
            int16_t parent;
            const char* name;
        } joints[] = {{-1, "pelvis"}, {0, "tail"}, {0, "spine"}, {2, "head"}};
        for (const auto& j : joints) {
            const int16_t n = skj_joint_create_f(other);
            skj_joint_parent_set_e(other, n, j.parent);
            const coord3 offset{0, j.parent < 0 ? 1.0f : 0.25f, 0};
            skj_joint_offset_set_e(other, n, &offset);
            skj_joint_name_set_e(other, n, j.name);
        }
        target_ = dn_dancer_add_f(document_, other);
        ASSERT_TRUE(target_);
        dr_dancer_height_set(target_, 4.0f);
        const uq_quaternion rest[4] = {turn_y(0), turn_y(0), turn_y(0), turn_y(0)};
        for (int32_t f : {0, 5, 40}) {
            ASSERT_FALSE(dt_data_undoable_element_replace_data_e(
                dt_data_field_hndl_get_f(target_, DT_DATA_KIND_KEY_BODY_ANGLES), 1, rest, f));
            ASSERT_TRUE(drf_dancer_frame_turn_set(target_, f, 90.0f, 1));
        }
        ASSERT_TRUE(drf_dancer_frame_location_set(target_, 0, 0.0f, 0.0f, 1));
        ASSERT_TRUE(drf_dancer_frame_location_set(target_, 5, 0.0f, 0.0f, 1));
        ASSERT_TRUE(drf_dancer_frame_location_set(target_, 40, 5.0f, 0.0f, 1));

        target_selection_ = dn_dance_selection_create_f();
        source_selection_ = dn_dance_selection_create_f();
        directory_ = create_paste_params_dir();
        ASSERT_TRUE(target_selection_ && source_selection_ && directory_);
        ASSERT_FALSE(dn_dance_selection_insert_e(target_selection_, dr_dancer_id_get_f(target_), 5, 5));
        ASSERT_FALSE(dn_dance_selection_insert_e(source_selection_, dr_dancer_id_get_f(source_), 0, 11));
    }
    void TearDown() override {
        for (DT_DATA_HNDL s : {target_selection_, source_selection_}) dn_dance_selection_dispose(s);
        dt_data_dispose(directory_);
        // The undo data a paste stores belongs to the document block, not its tree.
        for (int32_t d : {document_, clipboard_}) {
            if (DT_DATA_HNDL undo = dc_document_undo_data_get_f(d)) dt_data_dispose(undo);
            dc_document_undo_data_set(d, nullptr);
        }
        dc_document_dispose_f(clipboard_, false);
        PasteEngineTest::TearDown();
    }
    bool paste() {
        return dep_dance_edit_paste_f(document_, target_selection_, clipboard_, source_selection_, directory_);
    }
    // Pastes frames [0, end) of the clipboard at `rate`, with body keys at `keys` too, converted at
    // the caret of the dance at 1440; the target's keys from the caret to `before`.
    std::vector<int32_t> converted_paste(int32_t rate, std::initializer_list<int32_t> keys, int32_t end, int32_t caret,
                                         int32_t before) {
        dn_dance_frame_rate_set(clipboard_, rate);
        dn_dance_frame_rate_set(document_, 1440);
        for (int32_t f : keys) body_key(source_, f, 0, 0, 30);
        std::vector<int32_t> pasted;
        if (dn_dance_selection_insert_e(source_selection_, dr_dancer_id_get_f(source_), 0, end) ||
            dn_dance_selection_insert_e(target_selection_, dr_dancer_id_get_f(target_), caret, caret) || !paste())
            return pasted;
        for (int32_t f = ky_key_frame_next_key_id_get_f(target_, caret - 1, nullptr); f >= 0 && f < before;
             f = ky_key_frame_next_key_id_get_f(target_, f, nullptr))
            pasted.push_back(f);
        return pasted;
    }
    float joint_degrees(int32_t frame, int16_t joint) {
        SJV_VALUES_HNDL pose = ky_key_frame_joints_values_get_f(target_, frame);
        uq_quaternion q{};
        sjv_joint_orientation_get(pose, joint, &q);
        sjv_joints_values_dispose(pose);
        return y_degrees(q);
    }

    int32_t clipboard_ = -1;
    DT_DATA_HNDL source_ = nullptr;
    DT_DATA_HNDL target_ = nullptr;
    DT_DATA_HNDL target_selection_ = nullptr;
    DT_DATA_HNDL source_selection_ = nullptr;
    DT_DATA_HNDL directory_ = nullptr;
};

TEST_F(WholePaste, ThroughAJointMapWithTimeScaledAndFacingMatched) {
    PSP_PASTE_PARAM_TYPE_STRUCT p = psp_paste_params_default_get_f();
    p.facing_mode = PSP_FACING_MODE_RELATIVE;
    ASSERT_TRUE(psp_paste_params_write_f(directory_, &p));
    const float facing_before = dep_root_facing_get_f(target_, 5);

    ASSERT_TRUE(paste());
    EXPECT_EQ(dn_dance_frame_rate_get_f(document_), 360) << "the target keeps its rate";
    // The clipboard was converted to 360 frames per minute: its 11 frames became 22, the key
    // at 10 landing on 20, at its time.
    EXPECT_EQ(dn_dance_selection_start_get_f(target_selection_), 27) << "caret after the pasted frames";
    EXPECT_EQ(dn_dance_selection_size_get_f(target_selection_), 0);
    EXPECT_TRUE(drf_dancer_frame_is_key_f(target_, 25, DT_DATA_KIND_KEY_BODY_ANGLES));
    EXPECT_NEAR(joint_degrees(25, 3), 30.0f, 0.5f) << "the head reaches the renamed head";
    EXPECT_NEAR(joint_degrees(25, 1), 0.0f, 0.5f) << "the unmapped joint keeps its pose";
    // The pasted walk starts where the target stood, turned to its facing, twice as long.
    EXPECT_NEAR(dep_root_facing_get_f(target_, 5), facing_before, 0.5f);
    EXPECT_NEAR(x(target_, 5), 0.0f, 1e-3f);
    EXPECT_NEAR(z(target_, 5), 0.0f, 1e-3f);
    const float dx = x(target_, 25) - x(target_, 5);
    const float dz = z(target_, 25) - z(target_, 5);
    EXPECT_NEAR(std::hypot(dx, dz), 4.0f, 1e-3f) << "scaled to the taller target";
    EXPECT_NEAR(std::atan2(dx, dz) * 57.29578f, facing_before, 0.5f);
    EXPECT_TRUE(drf_dancer_frame_is_key_f(target_, 62, DT_DATA_KIND_KEY_LOCATIONS)) << "later keys moved by 22";
}

// Keys at frames 1, 2, 3 of a dance at 180 a minute (a third of a second apart), pasted with the
// clipboard converted at frame 8 of a dance at 1440: they land 8 frames apart, at their times,
// and so does the clipboard's key at frame 11.
TEST_F(WholePaste, AClipboardConvertedToAFasterRateKeepsItsKeysTimes) {
    EXPECT_EQ(converted_paste(180, {1, 2}, 11, 7, 95), (std::vector<int32_t>{7, 15, 23, 87}));
    EXPECT_EQ(dn_dance_selection_start_get_f(target_selection_), 7 + 88) << "caret after the 11 frames converted";
    EXPECT_EQ(dn_dance_frame_rate_get_f(document_), 1440);
}

// Keys at frames 1, 11, 31 and 61 of a dance at 3600 a minute, frames 1-61 copied and pasted with
// the clipboard converted at frame 6 of a dance at 1440: each lands at its time, the last too
// (1.0 s is frame 24 there, past the 24 frames the 61 become), the caret after it.
TEST_F(WholePaste, AClipboardConvertedToASlowerRateKeepsItsLastKeysTime) {
    EXPECT_EQ(converted_paste(3600, {30, 60}, 61, 5, 30), (std::vector<int32_t>{5, 9, 17, 29}));
    EXPECT_EQ(dn_dance_selection_start_get_f(target_selection_), 5 + 25) << "caret after the frames converted";
}

TEST_F(WholePaste, AFailedPasteReportsItAndLeavesTheTargetAsItWas) {
    auto snapshot = [&] {
        std::vector<float> v;
        for (int32_t kind :
             {int32_t(DT_DATA_KIND_KEY_BODY_ANGLES), DT_DATA_KIND_KEY_LOCATIONS, int32_t(DT_DATA_KIND_KEY_TURNS)})
            v.push_back(static_cast<float>(dt_data_element_count_get_f(dt_data_field_hndl_get_f(target_, kind))));
        for (int32_t f : {0, 5, 20, 40, 62}) {
            v.push_back(x(target_, f));
            v.push_back(dep_root_facing_get_f(target_, static_cast<float>(f)));
        }
        return v;
    };
    dn_dance_frame_rate_set(clipboard_, 360);
    const std::vector<float> before = snapshot();
    bool pasted = false;
    // Fail each allocation of the paste in turn until it goes through.
    for (int32_t n = 1; n < 400 && !pasted; ++n) {
        hm_allocation_fail_after(n);
        pasted = paste();
        hm_allocation_fail_after(0);
        if (pasted) break;
        EXPECT_TRUE(em_error_occurred_f()) << "allocation " << n;
        em_error_reset();
        EXPECT_EQ(snapshot(), before) << "allocation " << n;
        EXPECT_EQ(dn_dance_selection_size_get_f(target_selection_), 0);
        EXPECT_EQ(dn_dance_selection_start_get_f(target_selection_), 5);
    }
    EXPECT_TRUE(pasted);
    EXPECT_FALSE(em_error_occurred_f());
    EXPECT_NE(snapshot(), before);
}

} // namespace

#include "paste_engine/paste_engine.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "dance/dance.h"
#include "dance/dance_selection.h"
#include "dance/dance_services.h"
#include "dance/dancer.h"
#include "dance/dancer_frame.h"
#include "dance/key_frame.h"
#include "dt_data/dt_data_variables.h"
#include "dt_data/dt_ordered_array.h"
#include "edit_motion/geometry_edits.h"
#include "gen/fraction.h"
#include "dance/human_dancer_fixture.h"
#include "skeleton/joint.h"
#include "skeleton/joint_data.h"
#include "skeleton/joint_groups.h"
#include "skeleton/joint_map.h"
#include "skeleton/joint_values.h"
#include "skeleton/skeleton.h"
#include "snap/snap.h"

namespace {

constexpr int16_t LEFT_UPPER_ARM = 15;
constexpr int16_t LEFT_FOREARM = 16;
constexpr int16_t LEFT_FINGERS = 18;
constexpr int16_t RIGHT_UPPER_ARM = 10;
constexpr int16_t LEFT_THIGH = 40;

// The built-in human figure, a dance to paste into and a clipboard dance, both at one rate. The
// clipboard dancer (human) walks from (1, 2) at frame 0 to (5, 2) at frame 10 turned 45 degrees,
// every joint j turned 10 + j degrees about y at frame 0 and 60 at frame 10; it is selected over
// 0 .. 11.
class PasteEngineFigures : public FigureFilesFixture {
protected:
    void SetUp() override {
        FigureFilesFixture::SetUp();
        human_ = built_in_human_install();
        ASSERT_TRUE(human_);
        for (int32_t* d : {&document_, &clipboard_}) ASSERT_NO_FATAL_FAILURE(dance_document_create(d));
        source_ = dn_dancer_add_f(clipboard_, nullptr);
        ASSERT_TRUE(source_);
        pose_key(source_, 0, [](int16_t j) { return 10.0f + j; });
        pose_key(source_, 10, [](int16_t) { return 60.0f; });
        for (int32_t f : {0, 10}) ASSERT_TRUE(drf_dancer_frame_turn_set(source_, f, 45.0f, 1));
        ASSERT_TRUE(drf_dancer_frame_location_set(source_, 0, 1.0f, 2.0f, 1));
        ASSERT_TRUE(drf_dancer_frame_location_set(source_, 10, 5.0f, 2.0f, 1));
        target_selection_ = dn_dance_selection_create_f();
        source_selection_ = dn_dance_selection_create_f();
        directory_ = create_paste_params_dir();
        ASSERT_TRUE(target_selection_ && source_selection_ && directory_);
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
        EXPECT_FALSE(em_error_occurred_f()) << "an error was left on the stack";
        FigureFilesFixture::TearDown();
    }

    // A body key at the frame with joint j turned degrees(j) about y.
    template <class Degrees>
    void pose_key(DT_DATA_HNDL dancer, int32_t frame, Degrees degrees) {
        SJV_VALUES_HNDL pose = ky_key_frame_joints_values_create_f(dancer);
        ASSERT_TRUE(pose);
        for (int16_t j = 0; j < sjv_joints_values_orientation_count_get_f(pose); ++j) {
            uq_quaternion q{};
            uq_rotatey(&q, degrees(j) * 0.017453292f);
            sjv_joint_orientation_set(pose, j, &q);
        }
        EXPECT_FALSE(ky_key_frame_angles_assume_e(dancer, frame, 1, pose, nullptr));
        sjv_joints_values_dispose(pose);
    }
    // The joint's turn about y in the pose / at the frame, in degrees.
    static float pose_degrees(SJV_VALUES_HNDL pose, int16_t joint) {
        uq_quaternion q{};
        sjv_joint_orientation_get(pose, joint, &q);
        return 2.0f * std::atan2(q.axis.y / 16384.0f, q.w / 16384.0f) * 57.29578f;
    }
    static float joint_degrees(DT_DATA_HNDL dancer, int32_t frame, int16_t joint) {
        SJV_VALUES_HNDL pose = ky_key_frame_joints_values_get_f(dancer, frame);
        const float degrees = pose_degrees(pose, joint);
        sjv_joints_values_dispose(pose);
        return degrees;
    }
    static float value(DT_DATA_HNDL dancer, int32_t frame, int32_t kind) {
        return drf_dancer_frame_value_get_f(dancer, static_cast<float>(frame), kind);
    }
    // Everything about the dancer that a paste may change, sampled over frames 0 .. 60.
    static std::vector<float> snapshot(DT_DATA_HNDL dancer, bool with_joints = true) {
        std::vector<float> v;
        for (int32_t kind : {int32_t(DT_DATA_KIND_KEY_BODY_ANGLES), DT_DATA_KIND_KEY_LOCATIONS,
                             DT_DATA_KIND_KEY_HEIGHTS, int32_t(DT_DATA_KIND_KEY_TURNS)})
            v.push_back(static_cast<float>(dt_data_element_count_real_get_f(dt_data_field_hndl_get_f(dancer, kind))));
        v.push_back(static_cast<float>(ky_key_frame_last_key_get_f(dancer)));
        for (int32_t f = 0; f <= 60; f += 3) {
            for (int32_t kind : {DRF_VALUE_X, DRF_VALUE_Z, DRF_VALUE_ALTITUDE, DRF_VALUE_TURN})
                v.push_back(value(dancer, f, kind));
            const int16_t joints = with_joints ? ky_key_frame_joint_count_get_f(dancer) : 0;
            for (int16_t j = 0; j < joints; ++j) v.push_back(joint_degrees(dancer, f, j));
        }
        return v;
    }
    // A figure of a pelvis, both upper arms and the left forearm; named as on the human figure,
    // or with names from which a joint map can guess only the root.
    static SK_SKELETON_HNDL arms_figure(bool named) {
        SK_SKELETON_HNDL figure = sk_skeleton_hndl_create_f();
        const struct {
            int16_t parent;
            const char* name;
        } joints[] = {{-1, "Pelvis"}, {0, "Right Upper Arm"}, {0, "Left Upper Arm"}, {2, "Left Forearm"}};
        const char* unnamed[] = {"J0", "J1", "J2", "J3"};
        for (const auto& j : joints) {
            const int16_t n = skj_joint_create_f(figure);
            skj_joint_parent_set_e(figure, n, j.parent);
            const coord3 offset{0, j.parent < 0 ? 1.0f : 0.3f, 0};
            skj_joint_offset_set_e(figure, n, &offset);
            skj_joint_name_set_e(figure, n, named ? j.name : unnamed[n]);
        }
        return figure;
    }
    // A target dancer standing at (0, 0) facing 90 degrees with keys at 0, 5 and 40 (every joint at
    // 0 degrees, then 40 at frame 40) and height 0.5 at 40; on the human figure when null.
    DT_DATA_HNDL target_add(SK_SKELETON_HNDL figure) {
        DT_DATA_HNDL target = dn_dancer_add_f(document_, figure);
        EXPECT_TRUE(target);
        dr_dancer_height_set(target, dr_dancer_height_get_f(source_));
        for (int32_t f : {0, 5, 40}) {
            pose_key(target, f, [f](int16_t) { return f == 40 ? 40.0f : 0.0f; });
            EXPECT_TRUE(drf_dancer_frame_turn_set(target, f, 90.0f, 1));
            EXPECT_TRUE(drf_dancer_frame_location_set(target, f, f == 40 ? 3.0f : 0.0f, 0.0f, 1));
        }
        EXPECT_TRUE(drf_dancer_frame_altitude_set(target, 40, 0.5f, 1));
        return target;
    }
    void params_set(uint8_t group, bool selected_joints_only) {
        PSP_PASTE_PARAM_TYPE_STRUCT p = psp_paste_params_default_get_f();
        p.group_selection = group;
        p.selected_joints_only = selected_joints_only;
        ASSERT_TRUE(psp_paste_params_write_f(directory_, &p));
    }
    bool paste() {
        return dep_dance_edit_paste_f(document_, target_selection_, clipboard_, source_selection_, directory_);
    }

    inline static SK_SKELETON_HNDL human_;
    int32_t document_ = -1;
    int32_t clipboard_ = -1;
    DT_DATA_HNDL source_ = nullptr;
    DT_DATA_HNDL target_selection_ = nullptr;
    DT_DATA_HNDL source_selection_ = nullptr;
    DT_DATA_HNDL directory_ = nullptr;
};

TEST_F(PasteEngineFigures, LeftArmGroupOntoACaretFillsTheClipboardLengthAndMovesOnlyTheArm) {
    DT_DATA_HNDL target = target_add(nullptr);
    ASSERT_FALSE(dn_dance_selection_insert_e(target_selection_, dr_dancer_id_get_f(target), 5, 5));
    params_set(GRS_GROUP_ID_LEFT_ARM, false);
    // The joints outside the left arm, and the rest of the dancer.
    auto others = [&] {
        std::vector<float> v;
        for (int32_t f : {0, 15, 30})
            for (int16_t j = 0; j < ky_key_frame_joint_count_get_f(target); ++j)
                if (j < LEFT_UPPER_ARM || j > LEFT_FINGERS) v.push_back(joint_degrees(target, f, j));
        return v;
    };
    const std::vector<float> before[2] = {others(), snapshot(target, false)};

    ASSERT_TRUE(paste());
    // Stretched from the caret to the clipboard's 11 frames: the clipboard's key at 10 lands on
    // 15 and the target's later keys stay where they were.
    EXPECT_EQ(dn_dance_selection_start_get_f(target_selection_), 16);
    EXPECT_EQ(dn_dance_selection_size_get_f(target_selection_), 0);
    for (int16_t j = LEFT_UPPER_ARM; j <= LEFT_FINGERS; ++j) {
        EXPECT_NEAR(joint_degrees(target, 5, j), 10.0f + j, 0.2f) << j;
        EXPECT_NEAR(joint_degrees(target, 15, j), 60.0f, 0.2f) << j;
    }
    std::vector<float> after[2] = {others(), snapshot(target, false)};
    EXPECT_EQ(after[1][0], before[1][0] + 1) << "one body key more, at 15";
    after[1][0] = before[1][0];
    for (int n = 0; n < 2; ++n) {
        ASSERT_EQ(after[n].size(), before[n].size());
        for (size_t i = 0; i < before[n].size(); ++i) EXPECT_NEAR(after[n][i], before[n][i], 0.2f) << n << " " << i;
    }
    // Channels the paste turned off for itself stay on in the parameters.
    for (int32_t kind :
         {DT_DATA_KIND_KEY_LOCATIONS, DT_DATA_KIND_KEY_HEIGHTS, int32_t(DT_DATA_KIND_KEY_TURNS), SNP_DATA_KIND_SNAP})
        EXPECT_TRUE(ac_data_active_get_f(psp_data_active_array_get_f(directory_), kind)) << kind;
}

TEST_F(PasteEngineFigures, SelectedJointsCrossToAnotherFigureThroughTheJointMap) {
    DT_DATA_HNDL target = target_add(arms_figure(true));
    ASSERT_TRUE(jtm_joint_mapping_needed_f(human_, dr_dancer_skeleton_get_f(target)));
    ASSERT_FALSE(dn_dance_selection_insert_e(target_selection_, dr_dancer_id_get_f(target), 5, 16));
    // The stored selection, on the clipboard's figure: the left upper arm and forearm.
    JTS_SELECTION_HNDL joints = jts_joint_selection_create_f(human_);
    ASSERT_TRUE(joints);
    jts_joint_selection_set(joints, LEFT_UPPER_ARM, true);
    jts_joint_selection_set(joints, LEFT_FOREARM, true);
    ASSERT_FALSE(dt_data_element_hndl_insert_e(directory_, joints, -1));
    params_set(PSP_GROUP_NONE, true);
    const float unselected = joint_degrees(target, 15, 1);
    // What the map makes of the clipboard's poses on the arms figure.
    float mapped[2][4] = {};
    DT_DATA_HNDL map = sjm_skeleton_joint_map_best_duplicate_get_f(human_, dr_dancer_skeleton_get_f(target));
    ASSERT_TRUE(map);
    for (int32_t k = 0; k < 2; ++k) {
        SJV_VALUES_HNDL pose = ky_key_frame_joints_values_get_f(source_, 10 * k);
        SJV_VALUES_HNDL carried = ky_key_frame_joints_values_create_f(target);
        jtm_joints_values_map(map, pose, carried, nullptr);
        for (int16_t j = 0; j < 4; ++j) mapped[k][j] = pose_degrees(carried, j);
        sjv_joints_values_dispose(pose);
        sjv_joints_values_dispose(carried);
    }
    dt_data_dispose(map);
    ASSERT_GT(std::fabs(mapped[0][1] - unselected), 1.0f) << "the clipboard moves the right arm too";

    ASSERT_TRUE(paste());
    for (int16_t j : {2, 3}) {
        EXPECT_NEAR(joint_degrees(target, 5, j), mapped[0][j], 0.2f) << j;
        EXPECT_NEAR(joint_degrees(target, 15, j), mapped[1][j], 0.2f) << j;
    }
    for (int16_t j : {0, 1})
        EXPECT_NEAR(joint_degrees(target, 15, j), unselected, 0.2f) << "joint " << j << " left out";
    // The pasted walk (location is on) starts where the target stood.
    EXPECT_NEAR(value(target, 5, DRF_VALUE_X), 0.0f, 1e-3f);
    EXPECT_NEAR(value(target, 5, DRF_VALUE_Z), 0.0f, 1e-3f);
    EXPECT_EQ(dn_dance_selection_start_get_f(target_selection_), 16);
}

TEST_F(PasteEngineFigures, AJointPasteThatCannotGoThroughFailsAndChangesNothing) {
    const struct {
        const char* what;
        bool other_figure;
        uint8_t group;
        bool with_selection;
    } cases[] = {
        {"no joint selection stored", false, PSP_GROUP_NONE, false},
        {"no joint map reaches the left arm", true, GRS_GROUP_ID_LEFT_ARM, true},
    };
    for (const auto& c : cases) {
        DT_DATA_HNDL target = target_add(c.other_figure ? arms_figure(false) : nullptr);
        ASSERT_FALSE(dn_dance_selection_insert_e(target_selection_, dr_dancer_id_get_f(target), 5, 5));
        params_set(c.group, true);
        const std::vector<float> before = snapshot(target);
        EXPECT_FALSE(paste()) << c.what;
        EXPECT_TRUE(em_error_occurred_f()) << c.what;
        em_error_reset();
        EXPECT_EQ(snapshot(target), before) << c.what;
        EXPECT_EQ(dn_dance_selection_start_get_f(target_selection_), 5) << c.what;
        dn_dance_selection_clear(target_selection_);
    }
}

// Every byte of the dancer's key-frame records, with their kinds, in child order.
std::vector<char> paste_engine_records_get(DT_DATA_HNDL dancer) {
    std::vector<char> bytes;
    for (int32_t i = 0; i < dt_data_element_count_get_f(dancer); ++i) {
        DT_DATA_HNDL record = dt_data_element_hndl_get_f(dancer, i);
        if (!ky_key_frame_record_check_f(record)) continue;
        const int32_t kind = dt_data_kind_get_f(record);
        const int32_t size = dt_data_element_count_get_f(record) * dt_data_element_size_get_f(record);
        const char* head = reinterpret_cast<const char*>(&kind);
        bytes.insert(bytes.end(), head, head + sizeof kind);
        if (size > 0) {
            const char* elements = dt_data_element_index_ptr_get_f(record, 0);
            bytes.insert(bytes.end(), elements, elements + size);
        }
    }
    return bytes;
}

TEST_F(PasteEngineFigures, AJointPasteFailingAnywhereLeavesTheTargetAsItWas) {
    // Both dancers on one small figure, the upper arm and forearm selected.
    int32_t clipboard = -1;
    ASSERT_FALSE(dc_document_create_e(DC_KIND_GENERIC, &clipboard));
    DT_DATA_HNDL dance = dn_dance_create_f(clipboard);
    ASSERT_TRUE(dance);
    dc_document_data_hndl_set(clipboard, dance);
    DT_DATA_HNDL source = dn_dancer_add_f(clipboard, arms_figure(true));
    ASSERT_TRUE(source);
    dr_dancer_height_set(source, 1.0f);
    pose_key(source, 0, [](int16_t j) { return 10.0f * j; });
    pose_key(source, 10, [](int16_t) { return 60.0f; });
    dn_dance_selection_clear(source_selection_);
    ASSERT_FALSE(dn_dance_selection_insert_e(source_selection_, dr_dancer_id_get_f(source), 0, 11));
    DT_DATA_HNDL target = target_add(arms_figure(true));
    ASSERT_FALSE(jtm_joint_mapping_needed_f(dr_dancer_skeleton_get_f(source), dr_dancer_skeleton_get_f(target)));
    ASSERT_FALSE(dn_dance_selection_insert_e(target_selection_, dr_dancer_id_get_f(target), 5, 5));
    JTS_SELECTION_HNDL joints = jts_joint_selection_create_f(dr_dancer_skeleton_get_f(source));
    ASSERT_TRUE(joints);
    jts_joint_selection_set(joints, 2, true);
    jts_joint_selection_set(joints, 3, true);
    ASSERT_FALSE(dt_data_element_hndl_insert_e(directory_, joints, -1));
    params_set(PSP_GROUP_NONE, true);
    const std::vector<char> before = paste_engine_records_get(target);
    bool pasted = false;
    // Fail each allocation of the paste in turn until it goes through.
    for (int32_t n = 1; n < 3000 && !pasted; ++n) {
        hm_allocation_fail_after(n);
        pasted = dep_dance_edit_paste_f(document_, target_selection_, clipboard, source_selection_, directory_);
        hm_allocation_fail_after(0);
        if (pasted) break;
        ASSERT_TRUE(em_error_occurred_f()) << "allocation " << n;
        em_error_reset();
        ASSERT_EQ(paste_engine_records_get(target), before) << "allocation " << n;
        ASSERT_EQ(dn_dance_selection_start_get_f(target_selection_), 5) << "allocation " << n;
    }
    EXPECT_TRUE(pasted);
    EXPECT_NEAR(joint_degrees(target, 15, 3), 60.0f, 0.2f);
}

TEST_F(PasteEngineFigures, PathDirectionModeContinuesTheTargetsPath) {
    // The target sidesteps along +x facing +z (turn 0), from (0, 0) at 0 to (2, 0) at 10, with a
    // body key at 4 between its location and turn keys.
    DT_DATA_HNDL target = dn_dancer_add_f(document_, nullptr);
    ASSERT_TRUE(target);
    for (int32_t f : {0, 4, 10}) pose_key(target, f, [](int16_t) { return 0.0f; });
    for (int32_t f : {0, 10}) {
        ASSERT_TRUE(drf_dancer_frame_turn_set(target, f, 0.0f, 1));
        ASSERT_TRUE(drf_dancer_frame_location_set(target, f, f / 5.0f, 0.0f, 1));
    }
    ASSERT_TRUE(drf_dancer_frame_location_set(target, 30, 2.0f, 4.0f, 1));
    // The clipboard walks along +z turned 45 degrees.
    ASSERT_TRUE(drf_dancer_frame_location_set(source_, 10, 1.0f, 5.0f, 1));
    ASSERT_FALSE(dn_dance_selection_insert_e(target_selection_, dr_dancer_id_get_f(target), 10, 10));
    PSP_PASTE_PARAM_TYPE_STRUCT p = psp_paste_params_default_get_f();
    p.facing_mode = PSP_FACING_MODE_USE_PATH_DIRECTION;
    ASSERT_TRUE(psp_paste_params_write_f(directory_, &p));

    ASSERT_TRUE(paste());
    // Turned by 90 degrees: the pasted walk goes on along +x from (2, 0), the body with it.
    EXPECT_NEAR(value(target, 10, DRF_VALUE_X), 2.0f, 1e-3f);
    EXPECT_NEAR(value(target, 10, DRF_VALUE_Z), 0.0f, 1e-3f);
    EXPECT_NEAR(value(target, 20, DRF_VALUE_X), 5.0f, 1e-3f);
    EXPECT_NEAR(value(target, 20, DRF_VALUE_Z), 0.0f, 1e-3f);
    EXPECT_NEAR(value(target, 20, DRF_VALUE_TURN), 135.0f, 0.1f);
    // The earlier motion holds up to the body key at 4.
    EXPECT_TRUE(drf_dancer_frame_is_key_f(target, 4, DT_DATA_KIND_KEY_TURNS));
    for (int32_t f : {2, 4}) {
        EXPECT_NEAR(value(target, f, DRF_VALUE_TURN), 0.0f, 0.1f) << f;
        EXPECT_NEAR(value(target, f, DRF_VALUE_X), f / 5.0f, 1e-3f) << f;
    }
    // The rest, which went on 4 units along +z, now starts at the pasted walk's end and goes on
    // along its direction (+x).
    EXPECT_NEAR(value(target, 41, DRF_VALUE_X), 9.0f, 1e-3f);
    EXPECT_NEAR(value(target, 41, DRF_VALUE_Z), 0.0f, 1e-3f);
}

TEST_F(PasteEngineFigures, SnapRecordsFollowThePasteOntoAnotherFigure) {
    DT_DATA_HNDL target = target_add(arms_figure(true));
    ASSERT_FALSE(dn_dance_selection_insert_e(target_selection_, dr_dancer_id_get_f(target), 20, 20));
    ASSERT_TRUE(drf_dancer_frame_location_set(source_, 5, 3.0f, 2.0f, 1));
    SNP_SNAP_INFO_TYPE record;
    snp_snap_info_initialize(&record);
    record.joint_id = LEFT_FOREARM;
    ASSERT_TRUE(snp_snap_info_set_f(source_, 0, &record, 1));
    record.joint_id = LEFT_THIGH; // the arms figure has no legs
    ASSERT_TRUE(snp_snap_info_set_f(source_, 5, &record, 1));
    ASSERT_TRUE(drf_dancer_frame_location_set(source_, 8, 4.0f, 2.0f, 1));
    record.joint_id = -1; // a frame that is not snapped
    ASSERT_TRUE(snp_snap_info_set_f(source_, 8, &record, 1));

    ASSERT_TRUE(paste());
    SNP_SNAP_INFO_TYPE out{};
    ASSERT_TRUE(snp_snap_info_get_f(target, 20, &out));
    EXPECT_EQ(out.joint_id, 3) << "the forearm, mapped";
    EXPECT_FALSE(snp_snap_info_get_f(target, 25, &out)) << "an unmappable joint loses its record";
    EXPECT_FALSE(drf_dancer_frame_is_key_f(target, 25, DT_DATA_KIND_KEY_LOCATIONS)) << "and its frame's location key";
    ASSERT_TRUE(snp_snap_info_get_f(target, 28, &out)) << "a record without a joint stays as it is";
    EXPECT_EQ(out.joint_id, -1);
    EXPECT_TRUE(drf_dancer_frame_is_key_f(target, 28, DT_DATA_KIND_KEY_LOCATIONS)) << "with its location key";
    EXPECT_TRUE(drf_dancer_frame_is_key_f(target, 30, DT_DATA_KIND_KEY_LOCATIONS));
    EXPECT_FALSE(dt_data_field_hndl_get_f(target, SNP_DATA_KIND_POSITIONS)) << "the snap pass ran to its end";
    // The clipboard keeps its own records.
    ASSERT_TRUE(snp_snap_info_get_f(source_, 5, &out));
    EXPECT_EQ(out.joint_id, LEFT_THIGH);
}

// The lowest point of a figure's parts at rest, found joint by joint from the stored offsets and
// unit points (2.14 units below the root). Poses that only turn joints about the vertical axis
// keep every height, so it is also their lowest point.
int32_t rest_lowest(SK_SKELETON_HNDL skeleton) {
    int32_t lowest = 16384;
    const int16_t root = sk_skeleton_root_joint_get_f(skeleton);
    for (int16_t j = 0; j < skj_joint_count_get_f(skeleton); ++j) {
        const O3_OBJECT_3D_HNDL part = skj_joint_object_3d_get_f(skeleton, j);
        if (!part) continue;
        int32_t above = 0;
        for (int16_t k = j; k != root && k >= 0;) {
            UN_COORD3 offset{};
            skj_joint_offset_units_get_e(skeleton, k, &offset);
            above += offset.y;
            skj_joint_parent_get_e(skeleton, k, &k);
        }
        const UN_COORD3* points = o3_object_unit_points_get_f(part);
        for (int32_t p = 0; p < o3_object_points_count_get_f(part); ++p) lowest = std::min(lowest, above + points[p].y);
    }
    return lowest;
}

TEST_F(PasteEngineFigures, MatchingAnotherFigureScalesByTheRatioOfTheFloorOffsets) {
    SK_SKELETON_HNDL female = hms_human_skeleton_get_by_name_f("Female");
    ASSERT_TRUE(female);
    DT_DATA_HNDL target = target_add(female);
    const DT_SELECTION_TYPE range = {0, 11, 0, 0};
    // The source pose at the range start turns joints about y only: each figure's floor offset is
    // its lowest point at rest, scaled to the dancer's height.
    SK_SKELETON_HNDL figure = dr_dancer_skeleton_get_f(target);
    auto metres = [](SK_SKELETON_HNDL s, float height) {
        return -rest_lowest(s) / 16384.0f * sk_skeleton_unitize_scale_factor_get_f(s) * height /
               sk_skeleton_default_height_get_f(s);
    };
    const float source_offset = metres(human_, 1.5f), target_offset = metres(figure, 1.8f);
    EXPECT_GT(source_offset, 0.4f * 1.5f) << "the legs and feet reach about half the height down";
    EXPECT_LT(source_offset, 0.6f * 1.5f);
    EXPECT_NEAR(kys_key_frame_scale_get_f(source_, target, &range, nullptr, 1.5f, 1.8f), target_offset / source_offset,
                1e-3f);
    // A source without a body key from the range start on has no pose to measure.
    const DT_SELECTION_TYPE later = {11, 20, 0, 0};
    EXPECT_EQ(kys_key_frame_scale_get_f(source_, target, &later, nullptr, 1.5f, 1.8f), 1.0f);
}

} // namespace

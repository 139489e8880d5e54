/*
 * Checks the snap pass, which shifts a dancer so that a chosen point on a joint holds its place,
 * together with the record lookups, clearing and mapping around it. The usual dancer walks and
 * turns between two keys, and the planted point lies off the turning axis, so without the pass it
 * would drift. Records are stored on the frames first, then the pass runs over a range, and
 * locations or world positions are compared with those from before. Records can also name another
 * dancer as anchor, which is why deleting a dancer and pasting records are tested here too.
 */
#include "snap/snap.h"

#include <cstring>

#include "../dance/dance_fixture.h"
#include "dance/dance_selection.h"
#include "dance/key_frame_data.h"
#include "skeleton/joint_map.h"
#include "skeleton/joint_map_list.h"

namespace {

class SnapTest : public DanceFixture {
protected:
    // A planted record on the pelvis, the point off the turning axis so that turns move it.
    static SNP_SNAP_INFO_TYPE planted(int16_t joint = 0) {
        SNP_SNAP_INFO_TYPE record;
        snp_snap_info_initialize(&record);
        record.joint_id = joint;
        record.offset = {0.3f, 0.0f, 0.0f};
        return record;
    }
    // The joint and offset come from the record itself, so this measures the very point that the
    // pass has to hold.
    coord3 point_at(DT_DATA_HNDL dancer, int32_t frame, const SNP_SNAP_INFO_TYPE& record) {
        const coord3 point = record.offset;
        coord3 out{};
        drf_dancer_frame_joint_position_get(dancer, frame, record.joint_id, &point, &out);
        return out;
    }
    // Body keys at 0 and 10, the dancer walking 1 unit in x and turning 90 degrees between them.
    DT_DATA_HNDL walking_dancer() {
        DT_DATA_HNDL dancer = add_dancer();
        body_key(dancer, 0, 0, 0, 0);
        body_key(dancer, 10, 0, 0, 0);
        EXPECT_TRUE(drf_dancer_frame_location_set(dancer, 0, 0.0f, 0.0f, 1));
        EXPECT_TRUE(drf_dancer_frame_location_set(dancer, 10, 1.0f, 0.0f, 1));
        EXPECT_TRUE(drf_dancer_frame_turn_set(dancer, 0, 0.0f, 1));
        EXPECT_TRUE(drf_dancer_frame_turn_set(dancer, 10, 90.0f, 1));
        return dancer;
    }
};

TEST_F(SnapTest, RecordDefaultsAndStorage) {
    SNP_SNAP_INFO_TYPE record;
    // The fill pattern makes any field that the initializer forgets show up as garbage rather than
    // as a lucky zero.
    std::memset(&record, 0xde, sizeof record);
    snp_snap_info_initialize(&record);
    EXPECT_EQ(record.snap_location_x, 1);
    EXPECT_EQ(record.snap_location_y, 0);
    EXPECT_EQ(record.snap_location_z, 1);
    EXPECT_EQ(record.snap_rotate_x | record.snap_rotate_y | record.snap_rotate_z, 0);
    EXPECT_EQ(record.adjust_following_location_x, 1);
    EXPECT_EQ(record.adjust_following_location_y, 0);
    EXPECT_EQ(record.adjust_following_location_z, 1);
    EXPECT_EQ(record.automatic, 0);
    EXPECT_EQ(record.keyframes_only, 0);
    EXPECT_EQ(record.joint_id, -1);
    EXPECT_EQ(float{record.orientation.w}, 1.0f);
    EXPECT_EQ(int32_t{record.anchor_figure_id}, -1);
    EXPECT_EQ(record.anchor_joint_id, -1);

    DT_DATA_HNDL dancer = add_dancer();
    SNP_SNAP_INFO_TYPE out = planted(2);
    EXPECT_FALSE(snp_snap_info_get_f(dancer, 5, &out));
    EXPECT_EQ(snp_snap_figure_next_get_f(dancer, 0, &out), -1) << "no 'SNap' data yet";
    // Each record carries its own frame number in the anchor joint, so a lookup can be checked for
    // the record it copied and not only for the frame it returned.
    for (int32_t frame : {5, 9, 12}) {
        SNP_SNAP_INFO_TYPE r = planted(2);
        r.anchor_joint_id = static_cast<int16_t>(frame);
        ASSERT_TRUE(snp_snap_info_set_f(dancer, frame, &r, 3));
    }
    struct Case {
        int32_t frame, next, previous;
    };
    // Both lookups leave out the frame they start from: from 9, which has a record itself, the
    // next is 12 and the previous 5. The start need not hold a record, as 4 and 30 show, and -1
    // means there is none on that side.
    for (const Case& c : {Case{4, 5, -1}, Case{5, 9, -1}, Case{9, 12, 5}, Case{12, -1, 9}, Case{30, -1, 12}}) {
        out = SNP_SNAP_INFO_TYPE{};
        EXPECT_EQ(snp_snap_figure_next_get_f(dancer, c.frame, &out), c.next) << c.frame;
        if (c.next >= 0) {
            EXPECT_EQ(out.anchor_joint_id, c.next);
        }
        EXPECT_EQ(snp_snap_figure_previous_get_f(dancer, c.frame, &out), c.previous) << c.frame;
        if (c.previous >= 0) {
            EXPECT_EQ(out.anchor_joint_id, c.previous);
        }
    }
    ASSERT_TRUE(snp_snap_info_get_f(dancer, 9, &out));
    EXPECT_EQ(out.joint_id, 2);
    EXPECT_FLOAT_EQ(float{out.offset.x}, 0.3f);
}

TEST_F(SnapTest, SelectionRangesAndKeyLookups) {
    DT_DATA_HNDL dancer = walking_dancer();
    DT_DATA_HNDL selection = dn_dance_selection_create_f();
    int32_t start = -5;
    int32_t end = -5;
    EXPECT_FALSE(snp_snap_figure_selection_get_f(selection, dancer, &start, &end));
    // Start and end are equal here, which as a half-open range would be empty; the lookup widens
    // it to one frame.
    ASSERT_FALSE(dn_dance_selection_insert_e(selection, dr_dancer_id_get_f(dancer), 4, 4));
    EXPECT_TRUE(snp_snap_figure_selection_get_f(selection, dancer, &start, &end));
    EXPECT_EQ(start, 4);
    EXPECT_EQ(end, 5) << "a caret is one frame";
    dn_dance_selection_dispose(selection);

    EXPECT_TRUE(snp_snapable_keyframe_f(dancer, 10));
    EXPECT_FALSE(snp_snapable_keyframe_f(dancer, 5));
    // These searches also leave out the given frame, so the first key has no previous one and the
    // last no next.
    EXPECT_EQ(snp_snap_previous_keyframe_get_f(dancer, 10, false), 0);
    EXPECT_EQ(snp_snap_previous_keyframe_get_f(dancer, 0, false), -1);
    EXPECT_EQ(snp_snap_next_keyframe_get_f(dancer, 0, false), 10);
    EXPECT_EQ(snp_snap_next_keyframe_get_f(dancer, 10, false), -1);
}

// At frame 0 the point stands at about x = 0.3. At frame 10 the dancer would be at x = 1 with the
// offset turned out of x, so the point would be near x = 1. Holding it takes a shift of about
// -0.7, which puts the dancer near x = 0.3 and carries the later key at frame 20 from 3.0 to about
// 2.3.
TEST_F(SnapTest, PlantedPointStaysPutBetweenTwoKeys) {
    DT_DATA_HNDL dancer = walking_dancer();
    ASSERT_TRUE(drf_dancer_frame_location_set(dancer, 20, 3.0f, 0.5f, 1));
    const SNP_SNAP_INFO_TYPE record = planted();
    // Frame 0 gets no record: it stays as it is and supplies the place that the later frames must
    // hold.
    for (int32_t frame = 1; frame <= 10; ++frame) ASSERT_TRUE(snp_snap_info_set_f(dancer, frame, &record, 2));
    const coord3 planted_at = point_at(dancer, 0, record);
    const float before_20 = drf_dancer_frame_value_get_f(dancer, 20, DRF_VALUE_X);

    snp_snap_figure_snap_e(document_, dancer, 0, 11, 2);

    for (int32_t frame = 0; frame <= 10; ++frame) {
        const coord3 at = point_at(dancer, frame, record);
        EXPECT_NEAR(at.x, planted_at.x, 1e-3f) << frame;
        EXPECT_NEAR(at.z, planted_at.z, 1e-3f) << frame;
    }
    EXPECT_FALSE(dt_data_field_hndl_get_f(dancer, SNP_DATA_KIND_POSITIONS)) << "saved positions removed";
    // Without snapping the dancer would stand at x = 1 at frame 10; the shift reaches frame 20.
    const float shift = drf_dancer_frame_value_get_f(dancer, 10, DRF_VALUE_X) - 1.0f;
    EXPECT_NEAR(drf_dancer_frame_value_get_f(dancer, 20, DRF_VALUE_X), before_20 + shift, 1e-4f);
}

TEST_F(SnapTest, PassEdgeCases) {
    // No records: nothing moves and no saved positions stay behind.
    DT_DATA_HNDL dancer = walking_dancer();
    // Frame 5 lies halfway between the keys at x = 0 and x = 1, so 0.5 is its interpolated value,
    // and the pass must not turn it into a key.
    snp_snap_figure_snap_e(document_, dancer, 0, 11, 2);
    EXPECT_FLOAT_EQ(drf_dancer_frame_value_get_f(dancer, 5, DRF_VALUE_X), 0.5f);
    EXPECT_FALSE(drf_dancer_frame_is_key_f(dancer, 5, DT_DATA_KIND_KEY_LOCATIONS));
    EXPECT_FALSE(dt_data_field_hndl_get_f(dancer, SNP_DATA_KIND_POSITIONS));

    // A record at frame 0 keeps the frame where it is.
    SNP_SNAP_INFO_TYPE record = planted();
    // Frame 0 has no earlier frame whose position the point could hold, so nothing is shifted
    // there or afterwards.
    ASSERT_TRUE(snp_snap_info_set_f(dancer, 0, &record, 2));
    snp_snap_figure_snap_e(document_, dancer, 0, 1, 2);
    EXPECT_FLOAT_EQ(drf_dancer_frame_value_get_f(dancer, 0, DRF_VALUE_X), 0.0f);
    EXPECT_FLOAT_EQ(drf_dancer_frame_value_get_f(dancer, 10, DRF_VALUE_X), 1.0f);

    // Carry-on flags off: the keys after the range stay even though the range moved.
    DT_DATA_HNDL other = walking_dancer();
    ASSERT_TRUE(drf_dancer_frame_location_set(other, 20, 3.0f, 0.0f, 1));
    record.adjust_following_location_x = record.adjust_following_location_y = record.adjust_following_location_z = 0;
    // Only frame 10 has a record, so its point is held where it was just before and the dancer
    // leaves x = 1. With the carry-on flags off, that shift stops at the range and the key at 20
    // keeps its 3.0.
    ASSERT_TRUE(snp_snap_info_set_f(other, 10, &record, 2));
    snp_snap_figure_snap_e(document_, other, 10, 11, 2);
    EXPECT_NE(drf_dancer_frame_value_get_f(other, 10, DRF_VALUE_X), 1.0f);
    EXPECT_FLOAT_EQ(drf_dancer_frame_value_get_f(other, 20, DRF_VALUE_X), 3.0f);
}

// Point and anchor are the same joint, offset and dancer at frame 5, so the target is where the
// point already is and the shift is zero. At frame 6 the anchor names a dancer that does not
// exist, and the record is passed over. Both frames keep their interpolated x, 0.5 and 0.6.
TEST_F(SnapTest, AnchorOnItselfKeepsTheDancerAndAMissingAnchorChangesNothing) {
    DT_DATA_HNDL dancer = walking_dancer();
    SNP_SNAP_INFO_TYPE record = planted(2);
    record.anchor_figure_id = dr_dancer_id_get_f(dancer);
    record.anchor_joint_id = 2;
    record.anchor_offset = record.offset;
    ASSERT_TRUE(snp_snap_info_set_f(dancer, 5, &record, 2));
    record.anchor_figure_id = 7; // no such dancer
    ASSERT_TRUE(snp_snap_info_set_f(dancer, 6, &record, 2));
    snp_snap_figure_snap_e(document_, dancer, 5, 7, 2);
    EXPECT_NEAR(drf_dancer_frame_value_get_f(dancer, 5, DRF_VALUE_X), 0.5f, 1e-5f);
    EXPECT_NEAR(drf_dancer_frame_value_get_f(dancer, 6, DRF_VALUE_X), 0.6f, 1e-5f);
    EXPECT_FLOAT_EQ(drf_dancer_frame_value_get_f(dancer, 10, DRF_VALUE_X), 1.0f);
}

// The dancers have ids 0, 1 and 2 in the order they are added. Deleting 0 moves B to 0 and C to 1,
// so anchors stored as 1 and 2 must become 0 and 1. An anchor on the deleted dancer becomes -1,
// and the record's joint does too.
TEST_F(SnapTest, DeletingADancerKeepsTheOthersOnTheirAnchors) {
    add_dancer(); // A, deleted below
    DT_DATA_HNDL b = add_dancer(), c = add_dancer();
    const struct {
        DT_DATA_HNDL dancer;
        int32_t frame, anchor;
    } records[] = {{c, 2, 1}, {c, 4, 0}, {b, 3, 2}, {b, 5, -1}};
    for (const auto& r : records) {
        SNP_SNAP_INFO_TYPE record = planted(1);
        record.anchor_figure_id = r.anchor;
        ASSERT_TRUE(snp_snap_info_set_f(r.dancer, r.frame, &record, 1));
    }
    ASSERT_FALSE(dr_dancer_delete_e(document_, 0));
    ASSERT_EQ(dr_dancer_id_get_f(b), 0);
    ASSERT_EQ(dr_dancer_id_get_f(c), 1);
    // Each record with the dancer it now names and its joint: C still on B, B still on C, B
    // still on its own keys; the one anchored to A snaps to nothing.
    const struct {
        DT_DATA_HNDL dancer;
        int32_t frame, anchor;
        int16_t joint;
    } expected[] = {{c, 2, 0, 1}, {c, 4, -1, -1}, {b, 3, 1, 1}, {b, 5, -1, 1}};
    // Two records end with anchor -1, and only the joint tells them apart: -1 for the lost anchor,
    // 1 for the record that never had one.
    for (const auto& e : expected) {
        SNP_SNAP_INFO_TYPE record{};
        ASSERT_TRUE(snp_snap_info_get_f(e.dancer, e.frame, &record)) << e.frame;
        EXPECT_EQ(int32_t{record.anchor_figure_id}, e.anchor) << e.frame;
        EXPECT_EQ(record.joint_id, e.joint) << e.frame;
    }
}

// Each call clears a single frame. Only the second asks for altitudes, so frame 0 keeps its height
// key and frame 10 loses it.
TEST_F(SnapTest, ClearRemovesLocationsRecordsAndOptionallyAltitudes) {
    DT_DATA_HNDL dancer = walking_dancer();
    SNP_SNAP_INFO_TYPE record = planted();
    for (int32_t frame : {0, 10}) {
        ASSERT_TRUE(snp_snap_info_set_f(dancer, frame, &record, 2));
        ASSERT_TRUE(drf_dancer_frame_altitude_set(dancer, frame, 0.2f, 1));
    }
    EXPECT_TRUE(snp_snap_data_clear_f(dancer, 0, 1, false, 2));
    EXPECT_TRUE(snp_snap_data_clear_f(dancer, 10, 11, true, 2));
    EXPECT_FALSE(snp_snap_info_get_f(dancer, 0, nullptr));
    EXPECT_FALSE(drf_dancer_frame_is_key_f(dancer, 0, DT_DATA_KIND_KEY_LOCATIONS));
    EXPECT_TRUE(drf_dancer_frame_is_key_f(dancer, 0, DT_DATA_KIND_KEY_HEIGHTS));
    EXPECT_FALSE(drf_dancer_frame_is_key_f(dancer, 10, DT_DATA_KIND_KEY_HEIGHTS));
    EXPECT_TRUE(drf_dancer_frame_is_key_f(dancer, 10, DT_DATA_KIND_KEY_BODY_ANGLES)) << "body keys stay";
    // The altitude keys were set with stamp 1 and cleared with stamp 2, so undoing 2 takes back
    // the clearing but not the keys themselves.
    ky_key_frame_undo(dancer, 2);
    EXPECT_TRUE(drf_dancer_frame_is_key_f(dancer, 10, DT_DATA_KIND_KEY_HEIGHTS));
}

} // namespace

namespace {

class SnapMapTest : public SnapTest {};

// Mapping is needed only between differing skeletons, so the destination gets a figure of four
// joints. The one stored entry sends source joint 2 to joint 3; a record on any other joint has
// nowhere to go and is removed along with its frame's location key.
TEST_F(SnapMapTest, PastedRecordsFollowTheJointMapOntoAnotherSkeleton) {
    DT_DATA_HNDL source = add_dancer();
    DT_DATA_HNDL destination = dn_dancer_add_f(document_, sk_skeleton_unlinked_create_f(4));
    ASSERT_TRUE(destination);
    SK_SKELETON_HNDL from = dr_dancer_skeleton_get_f(source);
    SK_SKELETON_HNDL to = dr_dancer_skeleton_get_f(destination);
    ASSERT_TRUE(jtm_joint_mapping_needed_f(from, to));
    JTM_JOINTS_MAPS_TYPE map = jtm_joints_maps_create_f();
    ASSERT_TRUE(jtm_joints_maps_initialize_f(map, from, to));
    jtm_joints_maps_clear(map);
    const JTM_JOINT_MAP_TYPE entry{{2, 2}, {3, 3}, 0, 0, {1, {0, 0, 0}}, {1, {0, 0, 0}}};
    ASSERT_FALSE(jtm_joint_map_entry_insert_e(map, 0, &entry));
    ASSERT_FALSE(sjm_skeletons_joint_map_store_e(from, to, map));
    dt_data_dispose(map);

    // Pasted records still name the source skeleton's joints: 2 is mapped, 1 is not.
    SNP_SNAP_INFO_TYPE record = planted(2);
    record.anchor_figure_id = 0;
    ASSERT_TRUE(snp_snap_info_set_f(destination, 3, &record, 2));
    record = planted(1);
    ASSERT_TRUE(snp_snap_info_set_f(destination, 4, &record, 2));
    // This key is set so that its removal with the unmappable record can be seen.
    ASSERT_TRUE(drf_dancer_frame_location_set(destination, 4, 1.0f, 1.0f, 1));
    DT_DATA_HNDL one = dn_dance_selection_create_f();

    snp_figure_snaps_map_e(document_, source, document_, destination, 0, 10, 2, one, one);

    SNP_SNAP_INFO_TYPE out{};
    ASSERT_TRUE(snp_snap_info_get_f(destination, 3, &out));
    EXPECT_EQ(out.joint_id, 3);
    EXPECT_EQ(int32_t{out.anchor_figure_id}, 0) << "one dancer on either side: the anchor is kept";
    EXPECT_FALSE(snp_snap_info_get_f(destination, 4, &out)) << "unmappable record removed";
    EXPECT_FALSE(drf_dancer_frame_is_key_f(destination, 4, DT_DATA_KIND_KEY_LOCATIONS));
    dn_dance_selection_dispose(one);
}

} // namespace

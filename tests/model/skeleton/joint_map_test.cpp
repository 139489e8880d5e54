/*
 * Exercises a joint map from its creation to the poses it carries: name matching, table setup,
 * conversion of two older table kinds, guessing, mirroring, range edits, reordering and inversion.
 * A map holds a table of entries, each pairing a source joint range with a destination range,
 * where a source of -1 means unmapped. Most tests initialize the table from two skeletons first,
 * then change entries by reading a copy, editing it and setting it back. The last test sends a
 * pose through two guessed maps, there and back, and expects the same pose again.
 */
#include "skeleton/joint_map.h"

#include <cmath>
#include <cstring>

#include "skeleton/figure_files_fixture.h"
#include "skeleton/skeleton_fixture.h"
#include "skeleton/skeleton_joint_ranges.h"

namespace {

// No rotation: w is 1 and the axis is zero. Some tests compare against it byte by byte, so
// converted entries must hold exactly these values, not merely close ones.
constexpr quaternion IDENTITY = {1, {0, 0, 0}};

TEST(JointMapNames, SimplifiedNamesAndSynonyms) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    } cases[] = {
        {"LEFTUPPERARM", "LSHLDR", true}, {"RIGHTTHIGH", "RHIP", true},   {"HIPS", "PELVIS", true},
        {"LOWERARM", "FOREARM", true},    {"RIGHTUPLEG", "RTHIGH", true}, {"ABDOMEN", "LOWERBACK", true},
        {"LSHLDR", "RSHLDR", false},      {"KNEE", "HIP", false},         {"", "", true},
    };
    // Each pair is tried both ways round, because a synonym lookup could work from one side and
    // fail from the other.
    for (const Case& c : cases) {
        EXPECT_EQ(jtm_names_equal_f(c.a, c.b), c.equal) << c.a << " / " << c.b;
        EXPECT_EQ(jtm_names_equal_f(c.b, c.a), c.equal) << c.b << " / " << c.a;
    }
    struct Simple {
        const char* in;
        const char* out;
    } simple[] = {{"l_Upper Arm.001", "LUPPERARM"}, {"a\tb c", "ABC"}, {".hidden", ""}, {"Hips", "HIPS"}};
    // The name is simplified in place, so the literal is first copied to a writable buffer. In
    // "l_Upper Arm.001" the underscore and space go, the part from the dot is cut, and the rest is
    // put in capitals: LUPPERARM.
    for (const Simple& s : simple) {
        char name[JTM_NAME_SIZE] = {};
        std::strcpy(name, s.in);
        simplifyName(name, JTM_NAME_SIZE);
        EXPECT_STREQ(name, s.out);
    }
    char text[JTM_NAME_SIZE] = "LUPPERARM";
    EXPECT_EQ(st_str_find_f(text, "UPPER"), 1);
    EXPECT_EQ(st_str_find_f(text, "LOWER"), -1);
    EXPECT_TRUE(st_str_substitute_f(text, "UPPER", "UP", JTM_NAME_SIZE));
    EXPECT_STREQ(text, "LUPARM");
    // The full result would be LUP + PERARMS = LUPPERARMS, 10 characters. A size of 8 includes the
    // terminator, so 7 remain, and the call still returns true.
    EXPECT_TRUE(st_str_substitute_f(text, "ARM", "PERARMS", 8)); // cut to 7 characters
    EXPECT_STREQ(text, "LUPPERA");
}

// Gives each test two equal skeletons and a new map with an empty table. The map is not
// initialized here, because some tests need the empty state or put an older table in its place.
class JointMap : public SkeletonFixture {
protected:
    void SetUp() override {
        SkeletonFixture::SetUp();
        build_figure();
        other_ = dt_data_duplicate_f(skeleton_);
        map_ = jtm_joints_maps_create_f();
        ASSERT_TRUE(map_);
    }
    void TearDown() override {
        dt_data_dispose(map_);
        sk_skeleton_hndl_dispose(other_);
        SkeletonFixture::TearDown();
    }
    // Returns a copy of entry n, so a change to it reaches the map only through
    // jtm_joint_map_entry_set. The argument is a table position; it equals the destination joint
    // number only while the table has one entry per joint in joint order.
    JTM_JOINT_MAP_TYPE entry(int32_t n) {
        JTM_JOINT_MAP_TYPE e;
        jtm_joint_map_entry_get(map_, n, &e);
        return e;
    }
    SK_SKELETON_HNDL other_;
    JTM_JOINTS_MAPS_TYPE map_;
};

TEST_F(JointMap, CreatedEmptyAndInitializedPerJointAndNamedRange) {
    EXPECT_TRUE(jtm_joint_map_show_editor_get_f(map_));
    EXPECT_TRUE(jtm_joint_map_auto_map_mirrors_get_f(map_));
    EXPECT_FALSE(jtm_joint_map_xforms_are_valid(map_));
    ASSERT_EQ(dt_data_element_count_get_f(map_), 2);
    EXPECT_EQ(dt_data_kind_get_f(dt_data_element_hndl_get_f(map_, 0)), JTM_DATA_KIND_PLACEHOLDER);
    EXPECT_EQ(dt_data_kind_get_f(dt_data_element_hndl_get_f(map_, 1)), JTM_DATA_KIND_TABLE);
    EXPECT_EQ(jtm_joint_map_entry_count_get_f(map_), 0);
    EXPECT_EQ(jtm_joint_map_dest_joint_find_f(map_, other_, PELVIS), -1);

    ASSERT_FALSE(sjr_skeleton_joint_range_add_e(other_, SPINE, NECK));
    // Set to true beforehand so that the check after initializing can show the flag being reset.
    jtm_joint_map_xforms_are_valid_set(map_, true);
    ASSERT_TRUE(jtm_joints_maps_initialize_f(map_, skeleton_, other_));
    EXPECT_FALSE(jtm_joint_map_xforms_are_valid(map_));
    // SPINE, CHEST and NECK share one entry because of the named range, so 15 joints give 15 - 3 +
    // 1 = 13 entries, and HEAD moves up to position 2.
    ASSERT_EQ(jtm_joint_map_entry_count_get_f(map_), 15 - 3 + 1);
    const JTM_JOINT_MAP_TYPE range = entry(SPINE);
    EXPECT_EQ(range.dest.start_joint, SPINE);
    EXPECT_EQ(range.dest.end_joint, NECK);
    EXPECT_EQ(range.source.start_joint, -1);
    EXPECT_EQ(entry(2).dest.start_joint, HEAD);
    EXPECT_EQ(jtm_joint_map_dest_joint_find_f(map_, other_, CHEST), SPINE);
    // A joint counts as inside only past the start of the range: CHEST leads to the SPINE entry,
    // while SPINE itself gives -1.
    EXPECT_EQ(jtm_joint_map_dest_joint_inside_range_find_f(map_, other_, CHEST), SPINE);
    EXPECT_EQ(jtm_joint_map_dest_joint_inside_range_find_f(map_, other_, SPINE), -1);
    EXPECT_EQ(jtm_entries_mapped_get_f(map_), 0);
}

TEST_F(JointMap, AnOldTableIsConvertedOnFirstAccessAndKept) {
    // The current table has to go first, or the map would already be up to date and the old one
    // would not be converted.
    dt_data_element_data_hndl_delete(map_, dt_data_field_hndl_get_f(map_, JTM_DATA_KIND_TABLE));
    DT_DATA_HNDL old =
        dt_data_element_add_without_template_f(map_, -1, JTM_DATA_KIND_TABLE_OLD, DT_DATA_SMALL_HEADER_SIZE,
                                               sizeof(JTM_JOINT_MAP_OLD_TYPE), DT_ELEMENT_KIND_GENERIC);
    ASSERT_FALSE(dt_data_element_count_set_e(old, 2));
    const JTM_JOINT_MAP_OLD_TYPE entries[2] = {{{R_HIP, R_HIP}, {L_HIP, L_HIP}, 3, 1, {1, 2, 3}, {1, 1, 1}, 1},
                                               {{-1, -1}, {HEAD, HEAD}, 0, 0, {0, 0, 0}, {0, 0, 0}, 0}};
    dt_data_elements_set(old, entries, 0, 2);
    // Turned off so that finding it on again below shows that the conversion resets it.
    jtm_joint_map_show_editor_set(map_, false);

    // Asking for the entry count is the first access to the table and sets off the conversion. The
    // old table stays in the map beside the new one.
    ASSERT_EQ(jtm_joint_map_entry_count_get_f(map_), 2);
    EXPECT_TRUE(jtm_joint_map_show_editor_get_f(map_));
    EXPECT_TRUE(dt_data_field_hndl_get_f(map_, JTM_DATA_KIND_TABLE_OLD));
    const JTM_JOINT_MAP_TYPE e = entry(0);
    EXPECT_EQ(e.source.start_joint, R_HIP);
    EXPECT_EQ(e.dest.end_joint, L_HIP);
    EXPECT_EQ(e.mirror, 1);
    // The old entry's rotation and offset numbers are not carried over; both new quaternions start
    // as identity.
    EXPECT_EQ(std::memcmp(&e.xform, &IDENTITY, sizeof IDENTITY), 0);
    EXPECT_EQ(std::memcmp(&e.offset, &IDENTITY, sizeof IDENTITY), 0);
    EXPECT_EQ(jtm_entries_mapped_get_f(map_), 1);
    EXPECT_FALSE(jtm_joint_map_convert_to_latest_f(map_)); // already current
}

TEST_F(JointMap, A39TableIsServedAsItIsUntilConvertedOnce) {
    dt_data_element_data_hndl_delete(map_, dt_data_field_hndl_get_f(map_, JTM_DATA_KIND_TABLE));
    DT_DATA_HNDL old =
        dt_data_element_add_without_template_f(map_, -1, JTM_DATA_KIND_TABLE_OLD_3_9, DT_DATA_SMALL_HEADER_SIZE,
                                               sizeof(JTM_JOINT_MAP_TYPE), DT_ELEMENT_KIND_GENERIC);
    quaternion turn;
    qt_rotatey(&turn, 0.5f);
    const JTM_JOINT_MAP_TYPE e{{R_KNEE, R_KNEE}, {R_KNEE, R_KNEE}, 1, 0, turn, IDENTITY};
    ASSERT_FALSE(dt_data_elements_insert_e(old, &e, -1, 1));
    EXPECT_EQ(jtm_joint_map_entry_count_get_f(map_), 1);
    EXPECT_NEAR(entry(0).xform.axis.y, turn.axis.y, 1e-6);
    // Reading entries works although no current table exists, so code that needs the current
    // table's handle has to convert the map first.
    EXPECT_FALSE(jtm_joint_map_table_hndl_get_f(map_));

    // The 3.9 formula: X x G x inverse(X), here a turn of the knee carried by the xform.
    SJV_VALUES_HNDL from = sjv_joints_values_create_f(skeleton_), to = sjv_joints_values_create_f(other_);
    uq_quaternion bend;
    uq_rotatex(&bend, 0.6f);
    sjv_joint_orientation_set(from, R_KNEE, &bend);
    jtm_joints_values_map(map_, from, to, nullptr);
    quaternion g, expected, got, x_inverse;
    uq_convert_unit_to_float(&g, &bend);
    // Turning the bend about y keeps its angle, and so w, but swings its axis from x towards z,
    // which is why w, x and z are compared. The tolerance leaves room for the rounding of unit
    // quaternions.
    qt_invert(&x_inverse, &turn);
    qt_multiply(&expected, &turn, &g);
    qt_multiply(&expected, &expected, &x_inverse);
    sjv_joint_orientation_float_get(to, R_KNEE, &got);
    EXPECT_NEAR(got.w, expected.w, 2e-4);
    EXPECT_NEAR(got.axis.x, expected.axis.x, 2e-4);
    EXPECT_NEAR(got.axis.z, expected.axis.z, 2e-4);
    sjv_joints_values_dispose(from);
    sjv_joints_values_dispose(to);

    EXPECT_TRUE(jtm_joint_map_convert_to_latest_f(map_));
    EXPECT_FALSE(jtm_joint_map_convert_to_latest_f(map_));
    // Held in a variable because memcmp needs an address and entry returns a temporary. Conversion
    // drops the 3.9 turn in favour of identity, yet keeps the mirror value.
    const quaternion converted = entry(0).xform;
    EXPECT_EQ(std::memcmp(&converted, &IDENTITY, sizeof IDENTITY), 0);
    EXPECT_EQ(entry(0).mirror, 1);
}

TEST_F(JointMap, GuessingByNamesFallsBackToTheRootsAndUsesEachSourceJointOnce) {
    // This name matches no source joint, so the pelvis can be mapped only by pairing the two
    // roots.
    skj_joint_name_set_e(other_, PELVIS, "Base");
    skj_joint_name_set_e(other_, R_HIP, "rThigh");
    skj_joint_name_set_e(other_, L_HIP, "rThigh"); // both ask for the same source joint
    skj_joint_name_set_e(other_, R_KNEE, "");
    skj_joint_name_set_e(other_, L_SHOULDER, "LeftCollar");
    skj_joint_name_set_e(skeleton_, L_SHOULDER, "lCollar");
    ASSERT_TRUE(jtm_joints_maps_initialize_f(map_, skeleton_, other_));
    // Three joints are missing from the count: PELVIS, which is paired as a root, L_HIP, whose
    // source R_HIP has already taken, and R_KNEE, which finds no match.
    EXPECT_EQ(jtm_joints_maps_guess_by_name(skeleton_, other_, map_), 15 - 3);
    EXPECT_EQ(entry(PELVIS).source.start_joint, PELVIS); // the root, uncounted
    EXPECT_EQ(entry(R_HIP).source.start_joint, R_HIP);
    EXPECT_EQ(entry(L_HIP).source.start_joint, -1);
    EXPECT_EQ(entry(R_KNEE).source.start_joint, -1);
    EXPECT_EQ(entry(L_SHOULDER).source.start_joint, L_SHOULDER);
    // Looks the other way through the map: a joint of the source skeleton goes in and the
    // destination joint comes out.
    EXPECT_EQ(jtm_joint_map_dest_start_joint_get_f(map_, skeleton_, L_ELBOW), L_ELBOW);
    EXPECT_EQ(jtm_joints_maps_guess_by_name(nullptr, other_, map_), 0);

    // Mirror twins: unmapped twins below the pelvis are filled, mapped ones kept.
    jtm_joints_maps_mirrors_set(map_, skeleton_, other_, PELVIS);
    EXPECT_EQ(entry(L_HIP).source.start_joint, L_HIP);
    EXPECT_EQ(entry(R_KNEE).source.start_joint, R_KNEE);
    JTM_JOINT_MAP_TYPE e = entry(R_WRIST);
    e.source = {R_ELBOW, R_ELBOW};
    e.mirror = 1;
    jtm_joint_map_entry_set(map_, R_WRIST, &e);
    // Unlike the pass over all twins above, this call overwrites a mapped twin: L_WRIST had its
    // own source from the guess and now gets L_ELBOW, the twin of R_ELBOW.
    jtm_joints_maps_mirror_entry_map(map_, skeleton_, other_, R_WRIST);
    EXPECT_EQ(entry(L_WRIST).source.start_joint, L_ELBOW);
    EXPECT_EQ(entry(L_WRIST).mirror, 1);

    // Clearing removes the sources but leaves the destinations, so the table can be guessed again
    // without initializing it.
    jtm_joints_maps_clear(map_);
    EXPECT_EQ(jtm_entries_mapped_get_f(map_), 0);
    EXPECT_EQ(entry(L_WRIST).dest.start_joint, L_WRIST);
}

TEST_F(JointMap, SettingADestinationRangeShrinksTheEntriesItOverlaps) {
    ASSERT_TRUE(jtm_joints_maps_initialize_f(map_, skeleton_, other_));
    JTM_JOINT_MAP_TYPE e = entry(CHEST);
    e.dest = {CHEST, HEAD};
    jtm_joint_map_entry_set(map_, CHEST, &e);
    const JTR_JOINT_RANGE_TYPE range{SPINE, NECK};
    // The SPINE entry grows to SPINE..NECK. The CHEST entry, which reached to HEAD, is cut back to
    // CHEST alone, and the entries inside the new range stay in the table. The return value is the
    // position of the entry that was set.
    EXPECT_EQ(jtm_joint_map_dest_range_set_f(map_, other_, &range), SPINE);
    EXPECT_EQ(entry(SPINE).dest.end_joint, NECK);
    EXPECT_EQ(entry(CHEST).dest.end_joint, CHEST);
    EXPECT_EQ(entry(NECK).dest.end_joint, NECK);
    EXPECT_EQ(entry(HEAD).dest.end_joint, HEAD);
    const JTR_JOINT_RANGE_TYPE nowhere{99, 99};
    EXPECT_EQ(jtm_joint_map_dest_range_set_f(map_, other_, &nowhere), -1);
}

TEST_F(JointMap, ReorderingFollowsTheDisplayOrderAndDropsStrayEntries) {
    ASSERT_TRUE(jtm_joints_maps_initialize_f(map_, skeleton_, other_));
    // No joint 99 exists in the figure, so this entry has no place in the display order.
    const JTM_JOINT_MAP_TYPE stray{{-1, -1}, {99, 99}, 0, 0, IDENTITY, IDENTITY};
    ASSERT_FALSE(jtm_joint_map_entry_insert_e(map_, 0, &stray));
    const JTM_JOINT_MAP_TYPE head_again = entry(HEAD);
    // A second entry for a destination that is already present brings the table to 17. Reordering
    // must drop this one and the stray to get back to 15.
    ASSERT_FALSE(jtm_joint_map_entry_insert_e(map_, -1, &head_again));
    DT_DATA_HNDL table = jtm_joint_map_table_hndl_get_f(map_);
    jtm_joint_map_reorder_to_display_order(map_, other_);
    // The table is rewritten under the same handle, so a handle taken before the reordering can
    // still be used after it.
    EXPECT_EQ(jtm_joint_map_table_hndl_get_f(map_), table);
    ASSERT_EQ(jtm_joint_map_entry_count_get_f(map_), 15);
    for (int16_t position = 0; position < 15; ++position)
        EXPECT_EQ(entry(position).dest.start_joint, skj_joint_get_by_display_order_f(other_, position)) << position;
    jtm_joint_map_entry_delete(map_, 0, nullptr);
    EXPECT_EQ(jtm_joint_map_entry_count_get_f(map_), 14);
}

TEST_F(JointMap, ARootMappedWithIdentityGetsTheSourceRootsWorldTurn) {
    ASSERT_TRUE(jtm_joints_maps_initialize_f(map_, skeleton_, other_));
    JTM_JOINT_MAP_TYPE e = entry(PELVIS);
    e.source = {PELVIS, PELVIS};
    jtm_joint_map_entry_set(map_, PELVIS, &e);
    SJV_VALUES_HNDL from = sjv_joints_values_create_f(skeleton_), to = sjv_joints_values_create_f(other_);
    uq_quaternion turn, bend, got;
    uq_rotatey(&turn, 0.7f);
    uq_rotatex(&bend, 0.3f);
    sjv_joint_orientation_set(from, PELVIS, &turn);
    sjv_joint_orientation_set(to, HEAD, &bend); // unmapped: kept
    jtm_joints_values_map(map_, from, to, nullptr);
    sjv_joint_orientation_get(to, PELVIS, &got);
    // The tolerance counts steps of the unit quaternion, not fractions, and allows for rounding on
    // the way through the map. HEAD has no source and is not written, so it is compared exactly.
    EXPECT_NEAR(got.w, turn.w, 2);
    EXPECT_NEAR(got.axis.y, turn.axis.y, 2);
    sjv_joint_orientation_get(to, HEAD, &got);
    EXPECT_EQ(got.axis.x, bend.axis.x);

    // Selections: the destination of each entry whose source is selected; nothing cleared.
    JTS_SELECTION_HNDL a = jts_joint_selection_create_f(skeleton_), b = jts_joint_selection_create_f(other_);
    jts_joint_selection_set(a, PELVIS, true);
    jts_joint_selection_set(b, HEAD, true);
    // The 15 returned is not the number of joints now selected. That is 2: PELVIS, carried over
    // from a, and HEAD, which was already set in b.
    EXPECT_EQ(jtm_joints_selection_map_f(map_, skeleton_, a, other_, b), 15);
    EXPECT_EQ(jts_joints_selected_count_get_f(b), 2);
    EXPECT_TRUE(jts_joint_selection_get_f(b, PELVIS));
    // A null source selection stands for every joint, and b ends up full even though PELVIS is the
    // one entry with a source.
    jtm_joints_selection_map_f(map_, skeleton_, nullptr, other_, b);
    EXPECT_TRUE(jts_joint_selected_all_get_f(b));
    jts_joint_selection_dispose(a);
    jts_joint_selection_dispose(b);
    sjv_joints_values_dispose(from);
    sjv_joints_values_dispose(to);
}

TEST_F(JointMap, TheOppositeMapFillsItInverted) {
    ASSERT_TRUE(jtm_joints_maps_initialize_f(map_, skeleton_, other_));
    JTM_JOINTS_MAPS_TYPE reverse = jtm_joints_maps_create_f();
    ASSERT_TRUE(jtm_joints_maps_initialize_f(reverse, other_, skeleton_));
    quaternion turn;
    qt_rotatez(&turn, 0.4f);
    // This entry belongs to the reverse map, so its source L_KNEE is a joint of other_ and its
    // destination R_KNEE a joint of skeleton_.
    JTM_JOINT_MAP_TYPE b{{L_KNEE, L_KNEE}, {R_KNEE, R_KNEE}, 1, 0, turn, IDENTITY};
    jtm_joint_map_entry_set(reverse, R_KNEE, &b);
    // Source and destination change places and the turn is inverted, which for a unit quaternion
    // negates the axis: z becomes -z. The mirror value of 1 is not taken over.
    jtm_joints_maps_copy_from_opposite(map_, reverse, skeleton_, other_);
    const JTM_JOINT_MAP_TYPE a = entry(L_KNEE);
    EXPECT_EQ(a.source.start_joint, R_KNEE);
    EXPECT_EQ(a.dest.start_joint, L_KNEE);
    EXPECT_EQ(a.mirror, 0);
    EXPECT_NEAR(a.xform.axis.z, -turn.axis.z, 1e-6);
    EXPECT_NEAR(a.offset.w, 1.0f, 1e-6);
    dt_data_dispose(reverse);

    jtm_joint_map_skeleton_set_e(map_, other_, JTM_SKELETON_ID_DEST);
    jtm_joint_map_skeleton_set_e(map_, other_, JTM_SKELETON_ID_DEST);
    // The placeholder, the table and one skeleton make 3 elements; setting the same side twice
    // must not add a fourth.
    EXPECT_EQ(dt_data_element_count_get_f(map_), 3);
    ASSERT_TRUE(jtm_joint_map_dest_skeleton_get_f(map_));
    EXPECT_FALSE(jtm_joint_map_source_skeleton_get_f(map_));
    JTM_JOINTS_MAPS_TYPE bare = jtm_joint_map_duplicate_without_skeletons_f(map_);
    EXPECT_FALSE(jtm_joint_map_dest_skeleton_get_f(bare));
    EXPECT_EQ(jtm_joint_map_entry_count_get_f(bare), 15);
    EXPECT_TRUE(jtm_joint_map_dest_skeleton_get_f(map_));
    dt_data_dispose(bare);
}

// Needs no members of its own; the separate name groups the test that works on the built-in human.
class HumanJointMap : public FigureFilesFixture {};

TEST_F(HumanJointMap, APoseCarriedToARenamedCopyAndBackIsUnchanged) {
    // Must run before the lookup by name, which is expected to find the human skeleton afterwards.
    // That skeleton is not disposed here, unlike the renamed copy.
    built_in_install();
    SK_SKELETON_HNDL human = hms_human_skeleton_get_by_name_f("Human");
    ASSERT_TRUE(human);
    SK_SKELETON_HNDL renamed = dt_data_duplicate_f(human);
    sk_skeleton_model_creator_set(renamed, 0);
    // The names mix synonyms, side prefixes, capitals, spaces, underscores and a numbered suffix,
    // so the guess has to use all its matching rules to pair the 22 joints.
    const struct {
        int16_t joint;
        const char* name;
    } names[] = {{0, "Hips"},       {1, "head"},          {8, "neck"},           {35, "Abdomen"},
                 {9, "rCollar"},    {10, "rShldr"},       {11, "RightLowerArm"}, {12, "RightWrist"},
                 {13, "rFingers"},  {14, "lCollar"},      {15, "LeftUpperArm"},  {16, "lForeArm"},
                 {17, "lHand"},     {18, "Left_Fingers"}, {36, "RightUpLeg"},    {37, "RightLowerLeg"},
                 {38, "rAnkle"},    {39, "Right Toes"},   {40, "lThigh"},        {41, "lShin"},
                 {42, "LeftAnkle"}, {43, "l_toes.001"}};
    for (const auto& n : names) skj_joint_name_set_e(renamed, n.joint, n.name);
    UN_COORD3 toe;
    skj_joint_offset_units_get_e(renamed, 43, &toe);
    ++toe.z; // no longer equal: poses need the map
    skj_joint_offset_units_set_e(renamed, 43, &toe);
    ASSERT_TRUE(jtm_joint_mapping_needed_f(human, renamed));

    JTM_JOINTS_MAPS_TYPE there = jtm_joints_maps_create_f(), back = jtm_joints_maps_create_f();
    ASSERT_TRUE(jtm_joints_maps_initialize_f(there, human, renamed));
    ASSERT_TRUE(jtm_joints_maps_initialize_f(back, renamed, human));
    // Two ranges, of 17 and 7 joints, take one entry each: 44 - 17 - 7 + 2 = 22. The guess reports
    // all 22, the root included, because here its name matches too.
    EXPECT_EQ(jtm_joint_map_entry_count_get_f(there), 44 - 17 - 7 + 2);
    EXPECT_EQ(jtm_joints_maps_guess_by_name(human, renamed, there), 22);
    EXPECT_EQ(jtm_joints_maps_guess_by_name(renamed, human, back), 22);

    SJV_VALUES_HNDL pose = sjv_joints_values_create_f(human), carried = sjv_joints_values_create_f(renamed),
                    returned = sjv_joints_values_create_f(human);
    const struct {
        int16_t joint;
        float x, y;
    } turns[] = {{0, 0.2f, 0.5f}, {1, 0.3f, -0.2f},  {9, 0.1f, 0.1f},   {10, 0.8f, 0.3f},
                 {11, 1.1f, 0},   {12, -0.4f, 0.2f}, {15, -0.6f, 0.4f}, {36, -0.5f, 0.1f},
                 {37, 1.2f, 0},   {38, 0.3f, 0.1f},  {42, -0.2f, 0}};
    for (const auto& t : turns) {
        quaternion qx, qy, q;
        qt_rotatex(&qx, t.x);
        qt_rotatey(&qy, t.y);
        qt_multiply(&q, &qx, &qy);
        sjv_joint_orientation_float_set(pose, t.joint, &q);
    }
    jtm_joints_values_map(there, pose, carried, nullptr);
    jtm_joints_values_map(back, carried, returned, nullptr);
    // Joints that were never turned are compared as well, so a turn that lands on the wrong joint
    // shows up. Each component is checked with its sign, so a negated quaternion would fail
    // although it means the same rotation.
    for (int16_t j = 0; j < HMS_JOINT_COUNT; ++j) {
        uq_quaternion a, b;
        sjv_joint_orientation_get(pose, j, &a);
        sjv_joint_orientation_get(returned, j, &b);
        EXPECT_NEAR(a.w, b.w, 4) << j;
        EXPECT_NEAR(a.axis.x, b.axis.x, 4) << j;
        EXPECT_NEAR(a.axis.y, b.axis.y, 4) << j;
        EXPECT_NEAR(a.axis.z, b.axis.z, 4) << j;
    }
    sjv_joints_values_dispose(pose);
    sjv_joints_values_dispose(carried);
    sjv_joints_values_dispose(returned);
    dt_data_dispose(there);
    dt_data_dispose(back);
    sk_skeleton_hndl_dispose(renamed);
}

} // namespace

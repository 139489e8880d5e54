/*
 * Exercises whole skeletons: creation, walks and damage checks, placeholders, derived copies,
 * settings copied between figures, lists, the file image and the root's facing. Tests start from
 * the fixture's empty skeleton and grow it with add and part; the walk tests pass callbacks that
 * log their calls into a vector, which is compared with the expected order. Joint ids are
 * positions in the joint array, and a newly added child goes to the front of its parent's list.
 * The error record and the allocation failure counter outlive a single call, so tests that provoke
 * failures reset them before going on.
 */
#include "skeleton/skeleton.h"

#include <cstring>
#include <string>
#include <vector>

#include "documents/document.h"
#include "dt_data/dt_data_file.h"
#include "file/file_formats.h"
#include "human_stand_in.h"
#include "skeleton/skeleton_internal.h"
#include "skeleton/skeleton_quick_draw.h"
#include "skeleton_fixture.h"
#include "support/record_image.h"

namespace {

using SkeletonTest = SkeletonFixture;

// With an empty figure standing in for the human skeleton, which the program always has.
class SkeletonWithHumanTest : public SkeletonFixture {
protected:
    // Saving and finding the human skeleton's file reads texts and tables the program keeps for its
    // life: read here first, so that a test run alone counts only its own records.
    static void SetUpTestSuite() {
        SkeletonFixture::SetUpTestSuite();
        dc_initialize();
        fm_file_kind_formats_register();
        // A throwaway human figure goes through the same setting and orientation calls the tests
        // make, so whatever they load on first use is loaded before a test starts.
        HumanStandIn stand_in;
        SK_SKELETON_HNDL human = sk_skeleton_hndl_create_f();
        ASSERT_TRUE(human);
        stand_in.install(human);
        const uq_quaternion identity{16384, {0, 0, 0}};
        uq_quaternion out;
        sk_skeleton_rotate_y_set(human, 90);
        // The result is not read; the call is made for what it loads.
        sk_skeleton_root_orientation_calc(human, &identity, 90, &out);
        stand_in.remove();
        // An error recorded during this warm-up must not show up in the first test.
        em_error_reset();
    }
    void SetUp() override {
        SkeletonFixture::SetUp();
        dc_initialize();
        fm_file_kind_formats_register();
        human_ = sk_skeleton_hndl_create_f();
        ASSERT_TRUE(human_);
        stand_in_.install(human_);
    }
    void TearDown() override {
        stand_in_.remove();
        SkeletonFixture::TearDown();
    }
    HumanStandIn stand_in_;
    SK_SKELETON_HNDL human_{};
};

// One callback call as a value. The defaulted comparison lets a test compare a whole walk with a
// list of calls in one step.
struct SkeletonCall {
    int16_t phase, joint;
    bool operator==(const SkeletonCall&) const = default;
};

// Logs the call and returns false, which tells the walk to go on. The data pointer must be the
// vector of calls.
boolean record_call(int16_t phase, SK_SKELETON_HNDL, int16_t joint, void* data) {
    static_cast<std::vector<SkeletonCall>*>(data)->push_back({phase, joint});
    return false;
}

// Logs first and decides afterwards, so the call that stops the walk is the last one in the log.
// Other phases at joint 2 do not stop it.
boolean stop_at_two(int16_t phase, SK_SKELETON_HNDL, int16_t joint, void* data) {
    static_cast<std::vector<SkeletonCall>*>(data)->push_back({phase, joint});
    return phase == 0 && joint == 2;
}

// Keeps the element order, because other tests here fetch the joint array as element 1 and the
// part array as element 2.
std::vector<int32_t> kinds_of(DT_DATA_HNDL directory) {
    std::vector<int32_t> kinds;
    for (int32_t i = 0; i < dt_data_element_count_get_f(directory); ++i)
        kinds.push_back(dt_data_kind_get_f(dt_data_element_hndl_get_f(directory, i)));
    return kinds;
}

TEST_F(SkeletonTest, CreationAndInfo) {
    EXPECT_EQ(kinds_of(skeleton_), (std::vector<int32_t>{51, 52, 53, fourcc("SKJL")}));
    EXPECT_EQ(sk_skeleton_version_get_f(skeleton_), 3);
    EXPECT_EQ(sk_skeleton_lock_get_f(skeleton_), 0);
    EXPECT_EQ(skj_joint_count_get_f(skeleton_), 0);
    EXPECT_EQ(sk_skeleton_unitize_scale_factor_get_f(skeleton_), 1.0f) << "0 reads as 1";
    // A tiny scale of either sign reads back as 1, so callers never get a value next to zero:
    // 0.00005 becomes 1 while 0.0002 is returned unchanged.
    const struct {
        float stored, read;
    } units[] = {{0.00005f, 1.0f}, {-0.00005f, 1.0f}, {0.0002f, 0.0002f}, {39.37f, 39.37f}};
    for (const auto& c : units) {
        sk_skeleton_units_per_meter_set(skeleton_, c.stored);
        EXPECT_EQ(sk_skeleton_units_per_meter_get_f(skeleton_), c.read) << c.stored;
    }
    sk_skeleton_default_location_set(skeleton_, 1, 2, 3);
    float x, y, z;
    sk_skeleton_default_location_get(skeleton_, &x, &y, &z);
    EXPECT_EQ(y, 2.0f);
    EXPECT_TRUE(sk_skeleton_validate_f(skeleton_));
    // The skeleton's first element is a valid record but not a skeleton, so validation has to look
    // at the kind and not just at the handle.
    EXPECT_FALSE(sk_skeleton_validate_f(dt_data_element_hndl_get_f(skeleton_, 0)));

    // The skeleton has no name until a joint is added; what it reports is the root joint's name.
    add(-1, {}, "Figure");
    char name[SKJ_JOINT_NAME_SIZE];
    sk_skeleton_name_get(skeleton_, name);
    EXPECT_STREQ(name, "Figure");
}

TEST_F(SkeletonTest, WalkPhases) {
    std::vector<SkeletonCall> calls;
    EXPECT_FALSE(sk_skeleton_traverse(skeleton_, record_call, &calls));
    EXPECT_TRUE(calls.empty()) << "no joints, no calls";

    // 0 -> 1 -> 2 (a chain), then 2 gets three children 3, 4, 5 (listed 5, 4, 3).
    add(-1);
    add(0);
    add(1);
    EXPECT_FALSE(sk_skeleton_traverse(skeleton_, record_call, &calls));
    // Phases 1 and 2 bracket a joint, and phase 0 is the joint itself. Only children such as 1 and
    // 2 get phase 0 alone, while the root gets the brackets too.
    EXPECT_EQ(calls, (std::vector<SkeletonCall>{{1, 0}, {0, 0}, {0, 1}, {0, 2}, {2, 0}}));

    // Each of the three siblings now gets its own pair of brackets, and they come newest first.
    // The root's closing call stays last, after all of its subtree.
    for (int i = 0; i < 3; ++i) add(2);
    calls.clear();
    sk_skeleton_traverse(skeleton_, record_call, &calls);
    EXPECT_EQ(calls, (std::vector<SkeletonCall>{{1, 0},
                                                {0, 0},
                                                {0, 1},
                                                {0, 2},
                                                {1, 5},
                                                {0, 5},
                                                {2, 5},
                                                {1, 4},
                                                {0, 4},
                                                {2, 4},
                                                {1, 3},
                                                {0, 3},
                                                {2, 3},
                                                {2, 0}}));

    calls.clear();
    // Starts below the root, so no call for joint 0 appears. The true result reports that the
    // callback stopped the walk, and none of joint 2's children are visited.
    EXPECT_TRUE(sk_skeleton_joint_traverse_f(skeleton_, 1, stop_at_two, &calls));
    EXPECT_EQ(calls, (std::vector<SkeletonCall>{{0, 1}, {0, 2}}));
    calls.clear();
    // Walking a node covers that joint and what hangs below it. Joint 4 links on to sibling 3,
    // which must not be followed.
    EXPECT_FALSE(sk_node_traverse(skeleton_, 4, record_call, &calls));
    EXPECT_EQ(calls, (std::vector<SkeletonCall>{{1, 4}, {0, 4}, {2, 4}}));
    EXPECT_EQ(sk_skeleton_verify_e(skeleton_), 0);
    EXPECT_FALSE(em_error_occurred_f());
}

// Each case breaks one small tree in its own way. Verification has to refuse it quietly, and a
// walk has to end; in the cases marked as errors, the walk must also stop and record an error.
TEST_F(SkeletonTest, DamagedJointArraysAreRefused) {
    const struct {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing. It receives the
        // start of the joint array, so j[2] is joint 2.
        void (*damage)(SK_JOINT_TYPE* joints);
        bool error; // the walk records "The skeleton is damaged"
    } cases[] = {
        {"first child leads back to the root", [](SK_JOINT_TYPE* j) { j[2].first_child_id = 0; }, false},
        {"sibling chain runs in a circle", [](SK_JOINT_TYPE* j) { j[2].next_sibling_id = 3; }, true},
        {"child id past the array", [](SK_JOINT_TYPE* j) { j[1].first_child_id = 40; }, true},
        {"sibling id below -1", [](SK_JOINT_TYPE* j) { j[2].next_sibling_id = -7; }, true},
        {"root has a sibling",
         [](SK_JOINT_TYPE* j) {
             j[1].first_child_id = 2;
             j[0].next_sibling_id = 3;
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the previous case's walk recorded; otherwise the check that verification
        // records nothing would fail on an old error.
        em_error_reset();
        // Rebuilds from nothing, since the previous case left its damaged links in the array.
        sk_skeleton_hndl_dispose(skeleton_);
        skeleton_ = sk_skeleton_hndl_create_f();
        // 0 -> 1 -> {3, 2}
        add(-1);
        add(0);
        add(1);
        add(1);
        // With children listed newest first, joint 1 points to 3 and 3 to 2. Setting joint 2's
        // sibling to 3 therefore closes a circle 3, 2, 3.
        c.damage(record(0));
        EXPECT_EQ(sk_skeleton_verify_e(skeleton_), -1);
        EXPECT_FALSE(em_error_occurred_f()) << "verify records nothing";
        std::vector<SkeletonCall> calls;
        bool stopped = sk_skeleton_traverse(skeleton_, record_call, &calls);
        // The tree has four joints, so 200 is far above a normal walk and only catches one that
        // keeps circling.
        EXPECT_LT(calls.size(), 200u) << "the walk ends";
        if (c.error) {
            EXPECT_TRUE(stopped);
            int32_t code;
            int16_t manager, level;
            ASSERT_TRUE(em_error_first_get(&code, &manager, &level));
            EXPECT_EQ(manager, EM_MANAGER_SKELETON);
        }
    }
    em_error_reset();
    // Takes back the last case's link, so the root has no sibling when the root id itself is
    // damaged. Ids run from 0 to 3, which makes 9 out of range.
    record(0)->next_sibling_id = -1;
    sk_skeleton_root_joint_set(skeleton_, 9);
    EXPECT_EQ(sk_skeleton_verify_e(skeleton_), -1) << "root outside the array";
}

TEST_F(SkeletonTest, PlaceholderSkeleton) {
    sk_skeleton_hndl_dispose(skeleton_);
    skeleton_ = sk_skeleton_unlinked_create_f(3);
    ASSERT_TRUE(skeleton_);
    EXPECT_FALSE(em_error_occurred_f());
    ASSERT_EQ(skj_joint_count_get_f(skeleton_), 3);
    const char* names[] = {"Joint 0", "Joint 1", "Joint 2"};
    for (int16_t j = 0; j < 3; ++j) {
        char name[SKJ_JOINT_NAME_SIZE];
        skj_joint_name_get_e(skeleton_, j, name);
        EXPECT_STREQ(name, names[j]);
        ASSERT_TRUE(skj_joint_object_3d_get_f(skeleton_, j));
        EXPECT_EQ(o3_object_geom_count_get_f(skj_joint_object_3d_get_f(skeleton_, j)), 6);
    }
    // Joints 1 and 2 both hang from the root, and the later one is listed first.
    EXPECT_EQ(children(0), (std::vector<int16_t>{2, 1}));
    EXPECT_EQ(sk_skeleton_verify_e(skeleton_), 0);
    // The root box is 2 high and the others sit inside it: down 2 plus span 2.
    EXPECT_NEAR(sk_skeleton_max_height_depth_width_get_f(skeleton_), 4.0f, 1e-5f);
    EXPECT_NEAR(sk_skeleton_unitize_scale_factor_get_f(skeleton_), 4.0f, 1e-5f);
    EXPECT_NEAR(sk_skeleton_default_height_get_f(skeleton_), 2.0f, 1e-5f);
    // The root box reaches 1.0 above its joint. Divided by the scale of 4 that is 0.25, or 4096 in
    // 2.14.
    UN_COORD3 b[2];
    o3_object_unit_bounds_get(skj_joint_object_3d_get_f(skeleton_, 0), b);
    EXPECT_EQ(b[1].y, 4096);
    EXPECT_EQ(dt_data_element_count_get_f(dt_data_element_hndl_get_f(
                  skj_joint_object_3d_get_f(skeleton_, 0).as<DT_DATA_HEADER_TYPE_STRUCT>(), O3_POSITION_POINTS)),
              0)
        << "float points removed";
    EXPECT_EQ(sk_skeleton_hndl_edit_begin_f(skeleton_), 0);
}

// The stand-in as it was first built, a joint at a time, each record growing as it went: the
// reference the build that sizes each record once must equal.
SK_SKELETON_HNDL stand_in_joint_by_joint(int16_t count) {
    // Six faces of four corners, each corner a triple of signs to multiply by the half size. For
    // the root's half size (0.1, 1, 0.1), the corner (-1, 1, -1) becomes (-0.1, 1, -0.1).
    static constexpr int8_t faces[6][4][3] = {
        {{-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}}, {{-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {1, -1, -1}},
        {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}}, {{1, 1, 1}, {1, 1, -1}, {1, -1, -1}, {1, -1, 1}},
        {{1, 1, 1}, {1, -1, 1}, {-1, -1, 1}, {-1, 1, 1}},     {{1, 1, 1}, {-1, 1, 1}, {-1, 1, -1}, {1, 1, -1}}};
    SK_SKELETON_HNDL skeleton = sk_skeleton_hndl_create_f();
    for (int16_t i = 0; i < count; ++i) {
        const int16_t joint = skj_joint_create_f(skeleton);
        // The first joint is the root and the others become its direct children, so the figure is
        // one level deep.
        skj_joint_parent_set_e(skeleton, joint, i == 0 ? SKJ_NONE : 0);
        O3_OBJECT_3D_HNDL part = o3_object_create_f();
        skj_joint_name_set_e(skeleton, joint, ("Joint " + std::to_string(i)).c_str());
        skj_joint_object_3d_set_e(skeleton, joint, part);
        // The root's box is ten times as tall as the others, which makes its part the one with a
        // different shape.
        const coord3 half{0.1f, i == 0 ? 1.0f : 0.1f, 0.1f};
        // Six faces with four corners of their own need 24 points; corners are not shared between
        // faces. Face f starts at point 4 * f, so the last one starts at 20.
        o3_object_points_count_set_e(part, 24);
        for (int32_t f = 0; f < 6; ++f) o3_object_geom_add_e(part, f * 4, O3_GEOM_KIND_POLYGON);
        // The pointer is taken after the points are sized and the faces added, since growing a
        // part may move its memory.
        coord3* points = o3_object_points_get_f(part);
        for (int f = 0; f < 6; ++f)
            for (int c = 0; c < 4; ++c)
                points[f * 4 + c] = {faces[f][c][0] * half.x, faces[f][c][1] * half.y, faces[f][c][2] * half.z};
        // The faces were added with a start index only; their point counts are filled in here from
        // the finished layout.
        o3_object_geom_point_count_set(part);
        const coord3 corners[2] = {{-half.x, -half.y, -half.z}, half};
        o3_object_bounds_set(part, corners);
    }
    sk_skeleton_hndl_edit_end_f(skeleton);
    sk_skeleton_contours_add_e(skeleton);
    sk_skeleton_outlines_add_e(skeleton);
    // The float points are dropped last, after the edit has ended and the cuts are in place. The
    // placeholder under test keeps none either, and the two images have to match.
    sk_skeleton_floating_point_objects_remove(skeleton);
    return skeleton;
}

TEST_F(SkeletonTest, APlaceholderSkeletonIsTheOneBuiltJointByJoint) {
    // Zero joints covers the empty figure and one a root without children; the larger counts have
    // several parts of the same shape in a row.
    for (const int16_t joints : {0, 1, 2, 3, 17}) {
        SCOPED_TRACE(joints);
        SK_SKELETON_HNDL reference = stand_in_joint_by_joint(joints);
        SK_SKELETON_HNDL built = sk_skeleton_unlinked_create_f(joints);
        ASSERT_TRUE(reference && built);
        EXPECT_FALSE(em_error_occurred_f());
        EXPECT_EQ(skj_joint_count_get_f(built), joints);
        // Compares the images of the whole records, so a difference in size, order or content of a
        // nested record counts too, not just the values the accessors return.
        EXPECT_EQ(record_image(built), record_image(reference));
        sk_skeleton_hndl_dispose(reference);
        sk_skeleton_hndl_dispose(built);
    }
}

// Parts shaped and turned alike take the cuts of the part before them: every part's contours
// and outline are still those it gets cut on its own, also where a neighbour differs only in
// its axis or in one point.
TEST_F(SkeletonTest, EveryPartKeepsTheCutsItGetsOnItsOwn) {
    sk_skeleton_hndl_dispose(skeleton_);
    skeleton_ = sk_skeleton_unlinked_create_f(6);
    ASSERT_TRUE(skeleton_);
    // Cuts a duplicate of each part by itself and compares it with the part in the skeleton.
    // Working on a duplicate keeps the check from repairing the part it is checking.
    auto expect_own_cuts = [&] {
        int16_t s[3];
        sk_skeleton_spacings_get(skeleton_, s);
        for (int16_t j = 0; j < skj_joint_count_get_f(skeleton_); ++j) {
            SCOPED_TRACE(j);
            O3_OBJECT_3D_HNDL part = skj_joint_object_3d_get_f(skeleton_, j);
            DT_DATA_HNDL own = dt_data_duplicate_f(part.as<DT_DATA_HEADER_TYPE_STRUCT>());
            ASSERT_TRUE(own);
            // The cut depends on the joint's axis as well as on the spacings, so a cut borrowed
            // from a part with another axis would not match.
            o3_object_geom_to_contours(s[0], s[1], s[2], skj_joint_axis_get_f(skeleton_, j),
                                       own.as<O3_OBJECT_3D_TYPE_STRUCT>());
            o3_object_geom_to_outline(s[0], s[1], s[2], own.as<O3_OBJECT_3D_TYPE_STRUCT>());
            EXPECT_EQ(record_image(part.as<DT_DATA_HEADER_TYPE_STRUCT>()), record_image(own));
            // Without this, a part and a duplicate that both lack contours would compare as equal.
            EXPECT_GT(o3_object_contour_geom_count_get_f(part), 0);
            dt_data_dispose(own);
        }
    };
    // In the fresh placeholder, parts 1 to 5 have the same shape, so this pass covers cuts taken
    // over from a neighbour.
    expect_own_cuts();
    const sk_joint_axis_type axis = skj_joint_axis_get_f(skeleton_, 3);
    // Moves joint 3 to the next axis, wrapping to the first after the last, so that it differs
    // from both neighbours while its points stay the same.
    skj_joint_axis_set_e(skeleton_, 3, static_cast<sk_joint_axis_type>((axis + 1) % SK_JOINT_AXIS_COUNT));
    // Halves one coordinate of one point in the last part. A comparison that looked only at counts
    // or bounds could miss this and reuse part 4's cuts.
    o3_object_unit_points_get_f(skj_joint_object_3d_get_f(skeleton_, 5))[0].x /= 2;
    EXPECT_FALSE(sk_skeleton_contours_add_e(skeleton_));
    EXPECT_FALSE(sk_skeleton_outlines_add_e(skeleton_));
    expect_own_cuts();
}

// Memory running out part way gives a placeholder of the joints made so far, every per-joint
// record as long as the joint array and no empty part slot, or none at all; nothing leaks.
TEST_F(SkeletonTest, APlaceholderCutShortByMemoryKeepsItsRecordsInStep) {
    constexpr int16_t kJoints = 5;
    int32_t cut_short = 0;
    // Makes a different allocation fail in each round, moving the failure step by step through the
    // build. High rounds may finish without reaching the failure.
    for (int32_t fail_at = 1; fail_at < 300; ++fail_at) {
        hm_allocation_fail_after(fail_at);
        SK_SKELETON_HNDL built = sk_skeleton_unlinked_create_f(kJoints);
        // Zero switches the failure off again before the checks and the disposal below, which must
        // not run out of memory themselves.
        hm_allocation_fail_after(0);
        em_error_reset();
        // Getting no skeleton at all is an accepted outcome, so there is nothing further to check
        // in that round.
        if (!built) continue;
        SCOPED_TRACE(fail_at);
        const int32_t joints = skj_joint_count_get_f(built);
        cut_short += joints < kJoints;
        EXPECT_EQ(dt_data_element_count_get_f(skj_joint_limits_hndl_get_f(built)), joints);
        EXPECT_EQ(dt_data_element_count_get_f(skj_skeleton_joint_data_hndl_get_f(built, SKJ_DATA_KIND_JOINT_NAME)),
                  joints);
        // Counts the joints that have a part and compares that with the length of the part array.
        // An empty slot would make the array longer than the count.
        int32_t parts = 0;
        for (int16_t j = 0; j < joints; ++j) parts += skj_joint_object_3d_get_f(built, j) ? 1 : 0;
        EXPECT_EQ(dt_data_element_count_get_f(dt_data_element_hndl_get_f(built, 2)), parts);
        EXPECT_GE(parts, joints - 1) << "only the last joint made may lack its part";
        if (joints > 0) {
            EXPECT_EQ(sk_skeleton_verify_e(built), 0);
        }
        sk_skeleton_hndl_dispose(built);
    }
    // Shows that at least one round did produce a shortened figure. If every failure gave null or
    // a full figure, the checks above would say nothing about partial builds.
    EXPECT_GT(cut_short, 0);
}

// Follows one figure through its derived copies: the bare hierarchy, the copy from before editing,
// the undeformed view and the box figure. Joint ids stay the same in them, so a link or part can
// be looked up by the original id.
TEST_F(SkeletonTest, DerivedCopiesKeepJointIds) {
    int16_t root = add(-1, {}, "Root");
    int16_t arm = add(root, {0.5f, 0, 0}, "Arm");
    part(arm, {-0.1f, -0.2f, -0.1f}, {0.1f, 0.2f, 0.1f});
    // Eight bytes per joint: seven characters and the terminating zero.
    skj_skeleton_joint_data_set_e(skeleton_, arm, SKJ_DATA_KIND_COLOR, 8, "colour!");
    // A figure that has been drawn holds its drawing cache, which never reaches a file.
    ASSERT_TRUE(skq_skeleton_quick_draw_hndl_get_or_create_f(skeleton_));

    // The hierarchy copy belongs to the caller, who disposes it. It keeps the links between joints
    // but not names, colours or parts.
    SK_SKELETON_HNDL hierarchy = sk_skeleton_hierarchy_duplicate_f(skeleton_);
    ASSERT_TRUE(hierarchy);
    EXPECT_FALSE(skq_skeleton_quick_draw_hndl_get_f(hierarchy)) << "the drawing cache copied, to be saved with it";
    EXPECT_EQ(skj_joint_count_get_f(hierarchy), 2);
    EXPECT_EQ(skj_joint_object_3d_get_f(hierarchy, arm), nullptr) << "no part objects";
    char name[SKJ_JOINT_NAME_SIZE];
    skj_joint_name_get_e(hierarchy, arm, name);
    EXPECT_STREQ(name, "");
    EXPECT_FALSE(skj_skeleton_joints_color_table_get_f(hierarchy));
    EXPECT_EQ(skj_first_child_get_f(hierarchy, root), arm);
    sk_skeleton_hndl_dispose(hierarchy);

    // This copy is kept inside the figure. A second request returns the same handle, and the test
    // does not dispose it.
    SK_SKELETON_HNDL before = sk_skeleton_unmodified_get_or_create_f(skeleton_);
    ASSERT_TRUE(before);
    EXPECT_EQ(dt_data_id_get_f(before), 0);
    EXPECT_EQ(sk_skeleton_unmodified_get_or_create_f(skeleton_), before);
    EXPECT_TRUE(skj_joint_object_3d_get_f(before, arm));

    EXPECT_EQ(sk_skeleton_undeformed_get_f(skeleton_), skeleton_) << "no deform data";

    // The figure holds one reference to the box copy and the caller gets another, hence 2. Each
    // further request adds one and has to be matched by a dispose.
    SK_SKELETON_HNDL box = sk_skeleton_bounding_box_duplicate_f(skeleton_);
    ASSERT_TRUE(box);
    EXPECT_EQ(dt_data_id_get_f(box), fourcc("SKBB"));
    EXPECT_EQ(dt_data_reference_count_get_f(box), 2);
    EXPECT_FALSE(dt_data_element_hndl_find_f(box, DT_DATA_KIND_SKELETON, 0)) << "the pre-edit copy is left out";
    O3_OBJECT_3D_HNDL p = skj_joint_object_3d_get_f(box, arm);
    ASSERT_TRUE(p);
    EXPECT_EQ(o3_object_geom_count_get_f(p), 6);
    // Reads the sixth face: four points to a face put its start at 5 * 4 = 20.
    O3_OBJECT_GEOM_TYPE last;
    ASSERT_TRUE(dt_data_element_get_f(dt_data_element_hndl_get_f(p.as<DT_DATA_HEADER_TYPE_STRUCT>(), O3_POSITION_GEOMS),
                                      &last, 5, sizeof last));
    EXPECT_EQ(last.kind, O3_GEOM_KIND_POLYGON);
    const int32_t index = last.point_index, count = last.point_count;
    EXPECT_EQ(index, 20);
    EXPECT_EQ(count, 4);
    // Point 12 opens the fourth face at the box's upper corner. The conversion cuts off the
    // fraction: 0.1 gives 1638 and 0.2 gives 3276.
    const UN_COORD3 face3 = o3_object_unit_points_get_f(p)[12]; // (x1, y1, z1)
    EXPECT_EQ(face3.x, int16_t(0.1f * 16384));
    EXPECT_EQ(face3.y, int16_t(0.2f * 16384));
    EXPECT_EQ(sk_skeleton_bounding_box_duplicate_f(skeleton_), box);
    EXPECT_EQ(dt_data_reference_count_get_f(box), 3);
    // Gives back the two references obtained here; the one the figure holds remains.
    dt_data_dispose(box);
    dt_data_dispose(box);
}

// The copies a figure keeps inside itself, and saves with it, keep out of files what the figure
// keeps out (a working record of its own, a memory-only record nested deeper).
TEST_F(SkeletonTest, DerivedCopiesKeptInTheFigureKeepItsMemoryOnlyRecordsOut) {
    const int16_t root = add(-1, {}, "Root");
    part(add(root, {0.5f, 0, 0}, "Arm"), {-0.1f, -0.2f, -0.1f}, {0.1f, 0.2f, 0.1f});
    // Sets up two cases: a working record directly in the skeleton, and one buried in a holder
    // that is itself meant to be saved.
    DT_DATA_HNDL working = dt_data_element_add_without_template_f(skeleton_, -1, fourcc("TWRK"), DT_DATA_HEADER_SIZE, 4,
                                                                  DT_ELEMENT_KIND_DATA_HNDL);
    DT_DATA_HNDL holder = dt_data_element_add_without_template_f(skeleton_, -1, fourcc("THLD"), DT_DATA_HEADER_SIZE, 4,
                                                                 DT_ELEMENT_KIND_DATA_HNDL);
    ASSERT_TRUE(working && holder);
    DT_DATA_HNDL deeper = dt_data_element_add_without_template_f(holder, -1, fourcc("TDEP"), DT_DATA_SMALL_HEADER_SIZE,
                                                                 8, DT_ELEMENT_KIND_GENERIC);
    ASSERT_TRUE(deeper);
    // The marks have to be in place before the first copy is requested, because the copies are
    // made once and then handed out again.
    for (DT_DATA_HNDL record : {working, deeper}) dt_data_memory_only_set(record, 1);
    SK_SKELETON_HNDL box = sk_skeleton_bounding_box_duplicate_f(skeleton_);
    for (SK_SKELETON_HNDL copy : {sk_skeleton_unmodified_get_or_create_f(skeleton_), box}) {
        ASSERT_TRUE(copy);
        SCOPED_TRACE(dt_data_id_get_f(copy));
        EXPECT_TRUE(dt_data_memory_only_get_f(dt_data_field_hndl_get_f(copy, fourcc("TWRK"))));
        DT_DATA_HNDL kept = dt_data_field_hndl_get_f(copy, fourcc("THLD"));
        // The holder must stay savable: the mark belongs to the nested record and may not spread
        // to what contains it.
        EXPECT_FALSE(dt_data_memory_only_get_f(kept));
        EXPECT_TRUE(dt_data_memory_only_get_f(dt_data_field_hndl_get_f(kept, fourcc("TDEP"))));
    }
    // Only the box copy came with a reference for the caller; the other copy belongs to the
    // figure.
    dt_data_dispose(box);
}

// The deform data name a base joint for each joint. With -1 the root is an ordinary joint, while
// the skin joint, based on the root, is dropped from the view.
TEST_F(SkeletonTest, UndeformedViewDropsDeformJoints) {
    int16_t root = add(-1);
    int16_t skin = add(root, {0, 0.25f, 0});
    int16_t hand = add(skin, {0, 0.25f, 0});
    const int16_t none = -1;
    // The size of 2 is that of the int16_t joint id stored for each joint.
    skj_skeleton_joint_data_set_e(skeleton_, root, SKJ_SKELETON_DATA_KIND_DEFORM_BASE_JOINT, 2, &none);
    skj_skeleton_joint_data_set_e(skeleton_, skin, SKJ_SKELETON_DATA_KIND_DEFORM_BASE_JOINT, 2, &root);
    SK_SKELETON_HNDL view = sk_skeleton_undeformed_get_f(skeleton_);
    ASSERT_TRUE(view);
    ASSERT_NE(view, skeleton_);
    EXPECT_TRUE(dt_data_memory_only_get_f(view));
    // With the skin joint gone, hand moves up to the root and takes over the lost offset: 0.25
    // plus 0.25 is 0.5, so it stays where it was.
    EXPECT_EQ(skj_first_child_get_f(view, root), hand);
    coord3 t;
    skj_joint_total_offset_get(view, hand, &t);
    expect_coord(t, 0, 0.5f, 0);
    EXPECT_EQ(skj_first_child_get_f(skeleton_, root), skin) << "the skeleton itself is untouched";
    // The view is kept after the first request, so asking again returns the same one.
    EXPECT_EQ(sk_skeleton_undeformed_get_f(skeleton_), view);
}

TEST_F(SkeletonTest, CopiesBetweenSkeletons) {
    for (int i = 0; i < 10; ++i) add(i == 0 ? -1 : 0);
    // Starts with 10 joints against 11, so the first copy has to be refused and must leave the
    // target's limits at their default of 180.
    SK_SKELETON_HNDL other = sk_skeleton_hndl_create_f();
    for (int i = 0; i < 11; ++i) skj_joint_create_f(other);
    skj_joint_limits_set(skeleton_, 3, 0, 10, -10);
    EXPECT_FALSE(sk_skeleton_joint_limits_copy_f(skeleton_, other));
    float first, second;
    skj_joint_limits_get_f(other, 3, 0, &first, &second);
    EXPECT_EQ(first, 180.0f) << "nothing changed";
    // Copying a skeleton onto itself is refused as well, though the counts agree.
    EXPECT_FALSE(sk_skeleton_joint_limits_copy_f(skeleton_, skeleton_));

    // The eleventh joint makes the counts equal, which lets the copies below go through.
    skj_joint_create_f(skeleton_);
    skj_joint_mirror_set_e(skeleton_, 1, 2);
    skj_joint_axis_set_e(skeleton_, 4, SK_JOINT_AXIS_NEG_Z);
    EXPECT_TRUE(sk_skeleton_joint_limits_copy_f(skeleton_, other));
    skj_joint_limits_get_f(other, 3, 0, &first, &second);
    EXPECT_EQ(first, 10.0f);
    EXPECT_TRUE(sk_skeleton_joint_mirror_copy_f(skeleton_, other));
    // Mirroring was set from joint 1 to joint 2 only, yet joint 2 answers 1: the pair is held in
    // both directions.
    EXPECT_EQ(skj_joint_mirror_get_f(other, 2), 1);
    EXPECT_FALSE(sk_skeleton_joint_axis_equal_f(skeleton_, other)) << "not the same skeleton";
    EXPECT_TRUE(sk_skeleton_joint_axis_copy_f(skeleton_, other));
    EXPECT_EQ(skj_joint_axis_get_f(other, 4), SK_JOINT_AXIS_NEG_Z);
    EXPECT_TRUE(sk_skeleton_joint_axis_equal_f(skeleton_, skeleton_));
    sk_skeleton_hndl_dispose(other);
}

// Writes a figure to memory and reads it back, checking a value from several kinds of record:
// joints, names, limits, facing and part bounds.
TEST_F(SkeletonTest, SkeletonSurvivesTheFileImage) {
    build_figure();
    part(HEAD, {-0.1f, 0, -0.1f}, {0.1f, 0.25f, 0.1f});
    skj_joint_limits_set(skeleton_, R_ELBOW, 2, 150, -5);
    skj_joint_axis_set_e(skeleton_, R_ELBOW, SK_JOINT_AXIS_NEG_X);
    sk_skeleton_rotate_y_set(skeleton_, 45);
    Handle image = mm_handle_create_f(0);
    ASSERT_FALSE(dt_data_handle_write_e(skeleton_, image));
    // Reading starts at this offset in the image, which holds nothing but the one skeleton.
    int32_t position = 0;
    SK_SKELETON_HNDL back = dt_data_handle_read_f(image, &position);
    // The image is gone before the checks begin, so the skeleton read back has to stand on its own
    // memory.
    mm_handle_dispose(image);
    ASSERT_TRUE(back);
    EXPECT_EQ(sk_skeleton_verify_e(back), 0);
    ASSERT_EQ(skj_joint_count_get_f(back), skj_joint_count_get_f(skeleton_));
    for (int16_t j = 0; j < skj_joint_count_get_f(back); ++j) {
        const SK_JOINT_TYPE* a = record(j);
        const SK_JOINT_TYPE* b =
            reinterpret_cast<SK_JOINT_TYPE*>(dt_data_element_index_ptr_get_f(dt_data_element_hndl_get_f(back, 1), j));
        // Only the first 39 bytes of each joint record take part in the comparison.
        EXPECT_EQ(std::memcmp(a, b, 39), 0) << "joint " << j;
    }
    char name[SKJ_JOINT_NAME_SIZE];
    skj_joint_name_get_e(back, L_WRIST, name);
    EXPECT_STREQ(name, "Left Wrist");
    float first, second;
    skj_joint_limits_get_f(back, R_ELBOW, 2, &first, &second);
    EXPECT_EQ(first, 150.0f);
    EXPECT_EQ(second, -5.0f);
    EXPECT_EQ(sk_skeleton_rotate_y_get_f(back), 45.0f);
    coord3 b[2];
    o3_object_bounds_get(skj_joint_object_3d_get_f(back, HEAD), b);
    EXPECT_FLOAT_EQ(b[1].y, 0.25f);
    sk_skeleton_hndl_dispose(back);
}

// Returns true, which ends the traversal, at the first skeleton with exactly this many joints.
boolean count_and_stop(SK_SKELETON_HNDL skeleton, int32_t user) { return skj_joint_count_get_f(skeleton) == user; }

TEST_F(SkeletonTest, SkeletonLists) {
    DT_DATA_HNDL list = sk_skeleton_list_create_f();
    EXPECT_EQ(dt_data_kind_get_f(list), fourcc("SKSL"));
    // The two are told apart by joint count: a has none and b has one. Asking for 1 stops at b,
    // while 5 matches neither and the traversal runs to the end.
    SK_SKELETON_HNDL a = sk_skeleton_hndl_create_f(), b = sk_skeleton_hndl_create_f();
    skj_joint_create_f(b);
    EXPECT_FALSE(sk_skeleton_list_add_e(list, a));
    EXPECT_FALSE(sk_skeleton_list_add_e(list, b));
    EXPECT_EQ(sk_skeleton_list_skeleton_count_get_f(list), 2);
    EXPECT_EQ(sk_skeleton_list_skeleton_get_f(list, 1), b);
    // Valid indices are 0 and 1, and an index past the end gives null.
    EXPECT_EQ(sk_skeleton_list_skeleton_get_f(list, 2), nullptr);
    EXPECT_TRUE(slt_skeleton_list_traverse_f(list, count_and_stop, 1));
    EXPECT_FALSE(slt_skeleton_list_traverse_f(list, count_and_stop, 5));
    // The list is all that gets disposed here; the two skeletons were handed over to it.
    dt_data_dispose(list);
}

TEST_F(SkeletonWithHumanTest, RootOrientationAddsFacingAndTurn) {
    const uq_quaternion identity{16384, {0, 0, 0}};
    uq_quaternion out;
    for (SK_SKELETON_HNDL figure : {skeleton_, human_}) sk_skeleton_rotate_y_set(figure, 90);
    // Facing 90 plus turn 90 makes 180 degrees. The quaternion holds the half angle, so w is cos
    // 90 = 0 and y is 1.0. The sign of y is left open because q and -q are the same rotation.
    sk_skeleton_root_orientation_calc(skeleton_, &identity, 90, &out);
    EXPECT_NEAR(out.w, 0, 2) << "a half turn about y";
    EXPECT_NEAR(std::abs(out.axis.y), 16384, 2);
    sk_skeleton_root_orientation_calc(human_, &identity, 90, &out);
    // Here the 90 degree turn counts alone, so w is cos 45, or 0.7071 * 16384 = 11585.
    EXPECT_NEAR(out.w, 11585, 2) << "the human skeleton's own turn is not added";
}

TEST_F(SkeletonTest, TreeCheckFindsAJointReachedTwice) {
    EXPECT_TRUE(sk_skeleton_tree_check_f(skeleton_)) << "no joints";
    build_figure();
    EXPECT_TRUE(sk_skeleton_tree_check_f(skeleton_));
    // Every joint the first child of the one before and the next sibling of the one before that:
    // a walk would take exponentially many paths.
    for (int16_t j = 0; j < skj_joint_count_get_f(skeleton_); ++j) {
        // Ids stay within the array, so the check cannot fail on a range. Joint 2, for example, is
        // reached both as the child of 1 and as the sibling of 0.
        record(j)->first_child_id = j + 1 < skj_joint_count_get_f(skeleton_) ? static_cast<int16_t>(j + 1) : -1;
        record(j)->next_sibling_id = j + 2 < skj_joint_count_get_f(skeleton_) ? static_cast<int16_t>(j + 2) : -1;
    }
    // The check has to notice a joint met a second time and give up there, instead of following
    // all the paths.
    EXPECT_FALSE(sk_skeleton_tree_check_f(skeleton_));
}

TEST_F(SkeletonTest, ThePartsCheckPassesOverAnEmptySlot) {
    // A part array read from a file may hold a slot its reader left empty.
    build_figure();
    DT_DATA_HNDL parts = dt_data_field_hndl_get_f(skeleton_, DT_DATA_KIND_OBJECT_3D_ARRAY);
    ASSERT_TRUE(parts);
    const int32_t count = dt_data_element_count_get_f(parts);
    // Adds one slot behind the real parts and clears its four bytes, which makes it an empty
    // handle.
    ASSERT_FALSE(dt_data_element_count_set_e(parts, count + 1));
    std::memset(dt_data_element_index_ptr_get_f(parts, count), 0, 4);
    EXPECT_TRUE(sk_skeleton_parts_check_f(skeleton_));
    // Removes the empty slot again, so the figure is whole when the fixture takes it down.
    ASSERT_FALSE(dt_data_element_count_set_e(parts, count));
}

TEST_F(SkeletonTest, APartArrayOfOtherElementsThanHandlesFailsThePartsCheck) {
    // A damaged file's part array whose slots are plain bytes: never walked as handles.
    build_figure();
    DT_DATA_HNDL parts = dt_data_field_hndl_get_f(skeleton_, DT_DATA_KIND_OBJECT_3D_ARRAY);
    ASSERT_TRUE(parts);
    (*parts)->element_kind = DT_ELEMENT_KIND_GENERIC;
    // The slots still hold real handles and just the declared element kind differs, so the kind
    // alone must be enough to refuse the array.
    EXPECT_FALSE(sk_skeleton_parts_check_f(skeleton_));
    (*parts)->element_kind = DT_ELEMENT_KIND_DATA_HNDL;
    // With the kind put back the same array passes, which shows that nothing else about it had
    // caused the refusal.
    EXPECT_TRUE(sk_skeleton_parts_check_f(skeleton_));
}

TEST_F(SkeletonTest, AFacingThatIsNoNumberTurnsNothing) {
    const uq_quaternion identity{16384, {0, 0, 0}};
    // Infinity is tried along with NaN, since it passes a test that only looks for a value unequal
    // to itself.
    for (float damaged : {std::nanf(""), INFINITY}) {
        sk_skeleton_rotate_y_set(skeleton_, damaged);
        EXPECT_EQ(sk_skeleton_rotate_y_get_f(skeleton_), 0.0f);
        uq_quaternion out;
        // With no extra turn and an identity pose, a facing read as 0 leaves w at 1.0; a damaged
        // angle let through would spoil it.
        sk_skeleton_root_orientation_calc(skeleton_, &identity, 0, &out);
        EXPECT_EQ(out.w, 16384);
    }
}

} // namespace

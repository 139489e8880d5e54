/*
 * Checks the joint matrices built from a pose, the deforming of a linked mesh by them, its
 * conversion to face sets, the cutting of meshes into joint parts and the collapse of a named
 * range. The fixture keeps one pose and one matrix array; transforms() resets the first and
 * replaces the second, so a pointer it returned earlier is dead after the next call. mesh() calls
 * transforms(0) itself to bind its links at rest, so the tests build the mesh first and ask for
 * the turned pose afterwards.
 */
#include "skeleton/skeleton_geometry.h"

#include <cstring>
#include <vector>

#include "render/indexed_face_set.h"
#include "skeleton/joint_values.h"
#include "skeleton/skeleton_internal.h"
#include "skeleton/skeleton_joint_ranges.h"
#include "skeleton_fixture.h"

namespace {

// A chain root 0 at (0, 1, 0), 1 above it at (0, 0.5, 0), 2 beside 1 at (0.25, 0, 0), with the
// unitize factor 2: the matrices carry twice the offsets.
class SkeletonGeometry : public SkeletonFixture {
protected:
    void SetUp() override {
        SkeletonFixture::SetUp();
        add(-1, {0, 1, 0});
        add(0, {0, 0.5f, 0});
        add(1, {0.25f, 0, 0});
        // Joint 2 has the total offset (0.25, 1.5, 0), so with factor 2 its rest matrix puts its
        // origin at (0.5, 3, 0); the mesh points below are given in these doubled units.
        sk_info_get_f(skeleton_)->unitize_scale_factor = 2;
    }
    void TearDown() override {
        // The base TearDown disposes the skeleton and compares live handle counts, so what the
        // test holds has to go first. A test that did not call transforms() arrives here with both
        // members null.
        if (pose_) sjv_joints_values_dispose(pose_);
        mm_pointer_dispose(reinterpret_cast<char*>(transforms_));
        SkeletonFixture::TearDown();
    }
    // Joint matrices of the pose whose joint 1 turns by `radians` about z.
    const skg_skeleton_joint_transform_type* transforms(float radians) {
        if (!pose_) pose_ = sjv_joints_values_create_f(skeleton_);
        // The pose is reused between calls, so it goes back to the defaults first; otherwise a
        // turn from an earlier call could remain in it.
        sjv_joints_values_default_set(pose_, nullptr);
        uq_quaternion q;
        uq_rotatez(&q, radians);
        sjv_joint_orientation_set(pose_, 1, &q);
        // Frees the array of the previous call, which ends the life of the pointer that call
        // returned.
        mm_pointer_dispose(reinterpret_cast<char*>(transforms_));
        transforms_ = skg_skeleton_geometry_joint_transforms_create_f(skeleton_, pose_, 1.0f);
        return transforms_;
    }
    // A mesh of the points, its faces, and links: joint -> {points}, bound at the rest matrices.
    gmt_geometry_hndl_type mesh(const std::vector<coord3>& points, const std::vector<std::vector<int32_t>>& faces,
                                const std::vector<std::pair<int16_t, std::vector<int32_t>>>& links) {
        gmt_geometry_hndl_type m = gmt_geometry_mesh_create_f(nullptr);
        // The set points straight into the caller's vectors; the casts are there because its
        // fields are not const.
        pob_indexed_face_set_type set{0, nullptr, static_cast<int32_t>(points.size()),
                                      const_cast<coord3*>(points.data())};
        std::vector<pob_indexed_face_type> face_list;
        for (const auto& f : faces) face_list.push_back({int32_t(f.size()), const_cast<int32_t*>(f.data())});
        // Taken after the loop, since push_back may move the vector's storage and leave an earlier
        // data() pointer dangling.
        set.face_count = static_cast<int32_t>(face_list.size());
        set.faces = face_list.data();
        EXPECT_TRUE(gmt_geometry_mesh_index_face_set_add_f(m, &set));
        // Stays valid through the loop, because nothing in it calls transforms() again.
        const skg_skeleton_joint_transform_type* rest = transforms(0);
        for (const auto& [joint, indices] : links) {
            DT_DATA_HNDL linked = gmt_geometry_joint_link_control_point_index_array_add_f(m, 0, joint, nullptr);
            // The array needs its full size before the copy, which writes all the 4-byte indices
            // in one go from element 0.
            EXPECT_TRUE(gmt_array_size_set_f(linked, static_cast<int32_t>(indices.size())));
            std::memcpy(gmt_geometry_index_array_element_ptr_get_f(linked, 0), indices.data(), 4 * indices.size());
            DT_DATA_HNDL info = gmt_geometry_joint_link_group_info_get_or_add_f(
                gmt_geometry_joint_link_group_get_by_joint_id_f(m, joint));
            auto* i = reinterpret_cast<GMT_GEOMETRY_JOINT_LINK_INFO_TYPE*>(*info);
            if (!i) {
                ADD_FAILURE() << "no link record for joint " << joint;
                continue;
            }
            // The rest matrix is what ties a point to its joint: deforming undoes it and applies
            // the posed one. The translation is stored a second time, taken from row 3 of the
            // matrix.
            std::memcpy(i->transform_link_matrix, rest[joint].transform, sizeof(matrix));
            i->transform_link_translation = {rest[joint].transform[3][0], rest[joint].transform[3][1],
                                             rest[joint].transform[3][2]};
        }
        return m;
    }
    SJV_VALUES_HNDL pose_ = nullptr;
    skg_skeleton_joint_transform_type* transforms_ = nullptr;
};

coord3 geometry_applied(const skg_skeleton_joint_transform_type& t, coord3 p) {
    // The push and pop keep the load from disturbing the caller's matrix stack, whose depth a test
    // below compares.
    mx_push();
    mx_load(t.transform);
    mx_xform(&p, 1, &p);
    mx_pop();
    return p;
}

void geometry_expect_near(const coord3& a, const coord3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-3f);
    EXPECT_NEAR(a.y, b.y, 1e-3f);
    EXPECT_NEAR(a.z, b.z, 1e-3f);
}

TEST_F(SkeletonGeometry, JointMatricesFollowThePose) {
    // Building the matrices has to leave the matrix stack at the depth it found.
    const int16_t depth = mx_top_of_stack_get_f();
    const skg_skeleton_joint_transform_type* rest = transforms(0);
    ASSERT_TRUE(rest);
    EXPECT_EQ(mx_top_of_stack_get_f(), depth);
    for (int16_t j = 0; j < 3; ++j) {
        const coord3 t = total(j);
        // A joint's matrix takes its own origin to its total offset times the unitize factor:
        // joint 1, at (0, 1.5, 0), lands on (0, 3, 0).
        geometry_expect_near(geometry_applied(rest[j], {0, 0, 0}), {2 * t.x, 2 * t.y, 2 * t.z});
    }
    // Joint 1 a quarter turn about z: joint 2's origin (0.5 along x from 1) swings to +y, and a
    // point one unit along joint 2's x turns with it.
    const skg_skeleton_joint_transform_type* posed = transforms(1.5707964f);
    // Joints 0 and 1 keep their rest origins, since a joint turns about its own origin.
    geometry_expect_near(geometry_applied(posed[0], {0, 0, 0}), {0, 2, 0});
    geometry_expect_near(geometry_applied(posed[1], {0, 0, 0}), {0, 3, 0});
    geometry_expect_near(geometry_applied(posed[2], {0, 0, 0}), {0, 3.5f, 0});
    geometry_expect_near(geometry_applied(posed[2], {1, 0, 0}), {0, 4.5f, 0});
    // A quarter turn takes (x, y) to (-y, x), so the point one unit above joint 1 goes from (0, 1)
    // to (-1, 0) around (0, 3).
    geometry_expect_near(geometry_applied(posed[1], {0, 1, 0}), {-1, 3, 0});
}

TEST_F(SkeletonGeometry, ASkinnedMeshMovesWithItsJoints) {
    // Point 0 at joint 2's rest origin and 1 a unit beyond it along x, both on joint 2; point 2
    // on joint 1 a unit above it; point 3 on no joint.
    const std::vector<coord3> points = {{0.5f, 3, 0}, {1.5f, 3, 0}, {0, 4, 0}, {9, 9, 9}};
    gmt_geometry_hndl_type m = mesh(points, {{0, 1, 2}}, {{2, {0, 1}}, {1, {2}}});
    ASSERT_TRUE(skg_skeleton_geometry_add_f(skeleton_, 0, m));
    EXPECT_EQ(skg_skeleton_geometry_count_get_f(skeleton_), 1);
    EXPECT_EQ(skg_skeleton_geometry_get_by_index_f(skeleton_, 0), m);

    // Starts as a copy, so the unlinked point 3 passes whether the call copies it or leaves it
    // alone.
    std::vector<coord3> moved = points;
    // With the rest matrices the link matrix and the joint matrix cancel out, so the points come
    // back unchanged.
    ASSERT_TRUE(skg_skeleton_geometry_deform__points_f(m, skeleton_, points.data(), moved.data(), transforms(0), 1));
    for (size_t i = 0; i < points.size(); ++i) geometry_expect_near(moved[i], points[i]);

    ASSERT_TRUE(
        skg_skeleton_geometry_deform__points_f(m, skeleton_, points.data(), moved.data(), transforms(1.5707964f), 1));
    geometry_expect_near(moved[0], {0, 3.5f, 0});
    geometry_expect_near(moved[1], {0, 4.5f, 0});
    // Point 2 lies (0, 1, 0) from joint 1's origin (0, 3, 0); the turn makes that (-1, 0, 0).
    geometry_expect_near(moved[2], {-1, 3, 0});
    geometry_expect_near(moved[3], {9, 9, 9});
    // In place.
    moved = points;
    // transforms_ still holds the quarter turn from the call above.
    ASSERT_TRUE(skg_skeleton_geometry_deform__points_f(m, skeleton_, moved.data(), moved.data(), transforms_, 1));
    geometry_expect_near(moved[1], {0, 4.5f, 0});
}

TEST_F(SkeletonGeometry, RenderedMeshesAreDeformedFaceSets) {
    const std::vector<coord3> points = {{0.5f, 3, 0}, {1.5f, 3, 0}, {0, 4, 0}, {9, 9, 9}};
    ASSERT_TRUE(skg_skeleton_geometry_add_f(skeleton_, 0, mesh(points, {{0, 1, 2, 3}}, {{2, {0, 1}}, {1, {2}}})));
    ifs_indexed_face_set_class** sets = skg_skeleton_geometry_list_transform_indexed_face_sets_get_f(
        skeleton_, transforms(1.5707964f), nullptr, false, true, 1);
    ASSERT_TRUE(sets);
    ASSERT_TRUE(sets[0]);
    // A face of n corners fans into n - 2 triangles, so the four corners give 2.
    EXPECT_EQ(sets[0]->num_faces_get_f(), 2) << "the quad fanned";
    // The vertices keep the order of the mesh points, so indices 1 and 2 can be checked against
    // the deformed points.
    geometry_expect_near(sets[0]->vertices_get_f()[1], {0, 4.5f, 0});
    geometry_expect_near(sets[0]->vertices_get_f()[2], {-1, 3, 0});
    ASSERT_TRUE(sets[0]->normals_get_f());
    skg_indexed_face_set_array_dispose(skeleton_, sets);
}

TEST_F(SkeletonGeometry, MeshesAreCutIntoJointParts) {
    EXPECT_EQ(skg_skeleton_geometry_count_get_f(skeleton_), 0);
    EXPECT_TRUE(skg_seleton_geometry_list_part_objects_add_f(skeleton_)) << "no meshes: nothing to do";
    EXPECT_FALSE(skj_joint_object_3d_get_f(skeleton_, 2));

    // Two triangles: one on joint 2's points, one on joint 1's; the shared point 2 pulls the
    // second into joint 1's part as well.
    const std::vector<coord3> points = {{0.5f, 3, 0}, {1.5f, 3, 0}, {0.5f, 4, 0}, {0, 4, 0}, {0, 5, 0}};
    ASSERT_TRUE(
        skg_skeleton_geometry_add_f(skeleton_, 0, mesh(points, {{0, 1, 2}, {2, 3, 4}}, {{2, {0, 1}}, {1, {3, 4}}})));
    ASSERT_TRUE(skg_skeleton_geometry_add_f(skeleton_, 0, mesh({{1, 1, 1}, {2, 1, 1}, {1, 2, 1}}, {{0, 1, 2}}, {})));
    ASSERT_TRUE(skg_seleton_geometry_list_part_objects_add_f(skeleton_));
    O3_OBJECT_3D_HNDL hand = skj_joint_object_3d_get_f(skeleton_, 2);
    ASSERT_TRUE(hand);
    EXPECT_EQ(o3_object_geom_count_get_f(hand), 1);
    // Moved into joint 2's frame: its rest origin (0.5, 3, 0) becomes 0.
    geometry_expect_near(o3_object_points_get_f(hand)[0], {0, 0, 0});
    geometry_expect_near(o3_object_points_get_f(hand)[1], {1, 0, 0});
    O3_OBJECT_3D_HNDL arm = skj_joint_object_3d_get_f(skeleton_, 1);
    ASSERT_TRUE(arm);
    EXPECT_EQ(o3_object_geom_count_get_f(arm), 1);
    // Less joint 1's rest origin (0, 3, 0), the second triangle's points are (0.5, 1, 0), (0, 1,
    // 0) and (0, 2, 0); index 1 is the middle one, so the part numbers its points anew.
    geometry_expect_near(o3_object_points_get_f(arm)[1], {0, 1, 0});
    // The mesh without links became joint 0's part, as its id names.
    O3_OBJECT_3D_HNDL root = skj_joint_object_3d_get_f(skeleton_, 0);
    ASSERT_TRUE(root);
    // These points are not moved into the joint's frame: joint 0 rests at (0, 2, 0), which would
    // have turned (2, 1, 1) into (2, -1, 1).
    geometry_expect_near(o3_object_points_get_f(root)[1], {2, 1, 1});
}

TEST_F(SkeletonGeometry, NamedRangesCollapseIntoTheirStart) {
    // 3 above 2: the range 1..3 (spine) leaves 1 with 3's child 4, at its rest position.
    add(2, {0, 0.5f, 0});
    add(3, {0, 0.25f, 0});
    ASSERT_FALSE(sjr_skeleton_joint_range_add_e(skeleton_, 1, 3));
    // Joint 4 totals (0.25, 2.25, 0). Hung directly under joint 1 at (0, 1.5, 0), it needs the
    // offset (0.25, 0.75, 0) to stay there.
    const coord3 before = total(4);
    SK_SKELETON_HNDL copy = sks_skeleton_hierarchy_simplified_duplicate_f(skeleton_);
    ASSERT_TRUE(copy);
    // No joint has the parent -2, as the root's is -1, so a getter that wrote nothing would show.
    int16_t parent = -2;
    // The copy keeps the joint numbers: the former joint 4 is still 4 although 2 and 3 have
    // collapsed.
    skj_joint_parent_get_e(copy, 4, &parent);
    EXPECT_EQ(parent, 1);
    skj_joint_parent_get_e(skeleton_, 4, &parent);
    EXPECT_EQ(parent, 3) << "the original keeps its hierarchy";
    sk_skeleton_hndl_dispose(copy);

    sks_skeleton_hierarchy_simplify(skeleton_);
    skj_joint_parent_get_e(skeleton_, 4, &parent);
    EXPECT_EQ(parent, 1);
    geometry_expect_near(total(4), before);
    // Joint 2 was joint 1's child before; after the collapse 4 is the one child left.
    EXPECT_EQ(children(1), (std::vector<int16_t>{4}));
}

} // namespace

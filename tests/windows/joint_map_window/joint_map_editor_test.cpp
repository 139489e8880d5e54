// The joint-map editor: the entry rotations, twist axes and local axes; OK, Cancel, Guess, Load
// and Save; the frame controls; the list's rows; and the pose assume that opens the editor.
#include "joint_map_window/joint_map_editor_fixture.h"

#include <cmath>
#include <filesystem>

#include "dance/key_frame.h"
#include "edit_motion/geometry_edits.h"
#include "skeleton/joint_data.h"
#include "skeleton/joint_map_list.h"
#include "widgets/axis_edit_widget.h"

namespace {

using JointMapEditor = JointMapEditorTest;

constexpr quaternion kIdentity{1, {0, 0, 0}};

void expect_quaternion_near(const quaternion& a, const quaternion& b, float tolerance = 1e-4f) {
    // q and -q are one rotation.
    const float sign = a.w * b.w + a.axis.x * b.axis.x + a.axis.y * b.axis.y + a.axis.z * b.axis.z < 0 ? -1.0f : 1.0f;
    EXPECT_NEAR(a.w, sign * b.w, tolerance);
    EXPECT_NEAR(a.axis.x, sign * b.axis.x, tolerance);
    EXPECT_NEAR(a.axis.y, sign * b.axis.y, tolerance);
    EXPECT_NEAR(a.axis.z, sign * b.axis.z, tolerance);
}

TEST_F(JointMapEditor, WithNoMapStoredTheBestMapForTheCopyAsksForTheEditor) {
    EXPECT_TRUE(jtm_joint_mapping_needed_f(human_, copy_));
    JTM_JOINTS_MAPS_TYPE best = sjm_skeleton_joint_map_best_duplicate_get_f(human_, copy_);
    ASSERT_TRUE(best);
    EXPECT_TRUE(jtm_joint_map_show_editor_get_f(best));
    dt_data_dispose(best);
}

} // namespace

/*
 * Draws a dancer through the skeleton edit preview and compares the recorded renderer calls, as
 * text, with those of a plain figure submitter. The drawing tests build a view on a dancer, then
 * collect one list from the view and one from the reference. Both lists come out of the same
 * renderer_.calls, which is emptied before each drawing, so a result is copied out before the next
 * one starts. Framing is checked by numbers instead, against the dancer's bounding box.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "camera/camera_fixture.h"
#include "dance/dance_selection.h"
#include "dance/dancer_frame.h"
#include "joint_map_window/skeleton_edit_figure_view.h"
#include "render/skeleton_submit.h"

namespace {

using texts = std::vector<std::string>;

class SkeletonEditPreview : public CameraViewTest {
protected:
    // A preview of the dancer 200 x 200 in the probe, on the recording renderer.
    sew_figure_joint_selection_view_class* preview_make(DT_DATA_HNDL dancer) {
        auto* view = new sew_figure_joint_selection_view_class;
        EXPECT_TRUE(view->init(probe(), 2, 0, 0, 200, 200, document_, nullptr, nullptr, ""));
        rebind(view);
        DT_DATA_HNDL shown = dn_dance_selection_create_f();
        dn_dance_selection_set_e(shown, dr_dancer_id_get_f(dancer), 0, 1);
        view->dance_display_hndl_set(shown);
        return view;
    }
    texts objects(sew_figure_joint_selection_view_class* view) {
        // Calls left from an earlier drawing would otherwise stand in front of this one's and
        // break the comparison.
        renderer_.calls.clear();
        EXPECT_TRUE(view->objects_submit_f());
        return recorded();
    }
    texts recorded() {
        texts out;
        for (const recording_renderer::call& c : renderer_.calls) out.push_back(c.text());
        return out;
    }
    // The dancer as a figure submitter draws it at frame 0 at the origin, unpinned.
    texts reference(DT_DATA_HNDL dancer) {
        renderer_.calls.clear();
        auto* figure = new fsb_figure_submit_class(&renderer_, dancer);
        figure->current_frame_change_e(0.0);
        // Replaces the dancer's own place, such as 2, 3 on the stage, which the preview must
        // ignore.
        const coord3 origin{0, 0, 0};
        figure->position_set(&origin);
        figure->pin_to_floor_set(0);
        figure->submit_f();
        figure->dispose();
        return recorded();
    }
};

TEST_F(SkeletonEditPreview, WithoutAPoseCopyTheDancerIsShownAtFrameZeroAndACopyShowsThatPose) {
    DT_DATA_HNDL dancer = dancer_add(2.0f, 3.0f);
    auto* view = preview_make(dancer);
    const texts own = reference(dancer);
    // Two empty lists would compare equal, so the reference must have drawn something.
    ASSERT_FALSE(own.empty());
    EXPECT_EQ(objects(view), own);

    // The dialog's pose: the dancer's own with its first joint turned.
    auto* figure = new fsb_figure_submit_class(&renderer_, dancer);
    figure->current_frame_change_e(0.0);
    // Duplicated because the figure the values come from is disposed on the next line, while the
    // pose is still to be edited.
    SJV_VALUES_HNDL pose = sjv_joints_values_duplicate_f(figure->joint_values_get_f());
    figure->dispose();
    ASSERT_TRUE(pose);
    ASSERT_GT(sjv_joints_values_orientation_count_get_f(pose), 0);
    sjv_joints_values_orientation_ptr_get_f(pose)[0] = uq_quaternion{0, 0, 11585, 11585};
    view->joints_values_change(pose);
    sjv_joints_values_dispose(pose); // the view keeps its own copy
    ASSERT_TRUE(view->joints_values_get_f());
    EXPECT_NE(objects(view), own);

    // Null drops the view's copy, and the drawing falls back to the dancer's own pose.
    view->joints_values_change(nullptr);
    EXPECT_FALSE(view->joints_values_get_f());
    EXPECT_EQ(objects(view), own);
}

TEST_F(SkeletonEditPreview, ItFramesTheWholeFigureAsDrawnUnpinnedAtTheOrigin) {
    DT_DATA_HNDL dancer = dancer_add(2.0f, 3.0f);
    auto* view = preview_make(dancer);
    coord3 min{}, max{};
    // Asked while the dancer still stands at 2, 3. Moving it to the origin first would let a view
    // that wrongly used the stage place pass.
    ASSERT_TRUE(view->contents_bounds_3d_get_f(AMV_CONTENTS_DISPLAYED, &min, &max));
    // The same figure standing where the preview draws it: unpinned at the origin.
    dr_dancer_pin_to_floor_set(dancer, 0);
    location_set(dancer, 0, 0.0f, 0.0f);
    float drawn[6];
    ASSERT_TRUE(drf_dancer_frame_bounding_box_get_f(dancer, 0, drawn));
    ASSERT_LT(drawn[1], -0.5f) << "the legs hang below the root";
    // Minimum corner first, then maximum, to match the order of drawn, where index 1 is the lowest
    // y.
    const float got[6] = {min.x, min.y, min.z, max.x, max.y, max.z};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(got[i], drawn[i], 1e-4f) << i;
}

TEST_F(SkeletonEditPreview, TheSkeletonsMeshDancerIsDrawnOnlyWhileTheMeshIsVisible) {
    DT_DATA_HNDL dancer = dancer_add();
    auto* view = preview_make(dancer);
    const texts alone = objects(view);

    DT_DATA_HNDL other = dancer_add(1.0f, 0.0f);
    DT_DATA_HNDL skeleton = dr_dancer_skeleton_get_f(dancer);
    DT_DATA_HNDL mesh = dt_data_element_insert_duplicate_e(skeleton, other, -1);
    ASSERT_TRUE(mesh);
    EXPECT_TRUE(view->mesh_visable_get_f());
    texts with_mesh = alone;
    const texts mesh_alone = reference(mesh);
    // The order counts: the dancer's calls come first, then the mesh's, both drawn at the origin
    // although the mesh was copied from a dancer at 1, 0.
    with_mesh.insert(with_mesh.end(), mesh_alone.begin(), mesh_alone.end());
    EXPECT_EQ(objects(view), with_mesh);

    view->mesh_visable_change(false);
    EXPECT_EQ(objects(view), alone);
    dt_data_element_data_hndl_delete(skeleton, mesh); // the mesh shares the skeleton it sits in
}

TEST_F(SkeletonEditPreview, WithoutADancerOrATemplateItemThereIsNoPreview) {
    auto* view = new sew_figure_joint_selection_view_class;
    ASSERT_TRUE(view->init(probe(), 2, 0, 0, 200, 200, document_, nullptr, nullptr, ""));
    rebind(view);
    // Emptied after the set-up, so the check below covers this submit alone.
    renderer_.calls.clear();
    EXPECT_FALSE(view->objects_submit_f());
    EXPECT_TRUE(renderer_.calls.empty());
    EXPECT_EQ(sew_figure_joint_selection_view_class::sew_joint_selection_create_from_template_f(window(), 4, document_),
              nullptr);
}

} // namespace

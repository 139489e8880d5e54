// The figure editor on a dancer with its right forearm selected, drawn by the SDL2 backend
// (offscreen driver) and saved as a PNG in the build folder.
#include "support/screen_shot.h"
#include "support/screenshot_path.h"

#include <cmath>
#include <cstdlib>
#include <set>
#include <vector>

#include "dance_commands/clipboard_commands.h"
#include "dance_commands/dance_commands.h"
#include "edit_motion/geometry_edits.h"
#include "figure_editor_fixture.h"
#include "host/gfx2d/gfx2d.h"
#include "widgets/angle_widget.h"

namespace {

// Runs the editor fixture on a backend that really draws, without a display. SDL reads
// SDL_VIDEODRIVER when its video starts, so the variable is set ahead of the base SetUp; the last
// argument, 1, replaces a value already in the environment.
class FigureEditorScreenshot : public FigureEditorTest {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        FigureEditorTest::SetUp();
    }
    // Goes with the driver chosen in SetUp: offscreen is one of SDL's own drivers, and the
    // variable means nothing to another backend.
    hs_backend_kind backend() const override { return HS_BACKEND_SDL; }
    // The editor redrawn and the screen saved under the name; its pixels.
    std::vector<uint32_t> screenshot(const char* name) {
        // The window is marked for redrawing and the updates are run before the pixels are read. A
        // test may change the view's data directly, as the background test does, and still find
        // the change in the shot.
        vw_view_window_touch(editor_, nullptr);
        zv_updates_run(30);
        std::vector<uint32_t> shot = zv_screen_shot(kWidth, kHeight, name);
        return shot;
    }
};

TEST_F(FigureEditorScreenshot, TheEditorWithAJointSelected) {
    DT_DATA_HNDL dancer = dancer_add();
    ASSERT_TRUE(enter(dancer, 0));
    select_joints({"Right Forearm"});
    const std::vector<uint32_t> shot = screenshot("figure_editor_joint_selected.png");

    // The figure is drawn in the edit view, and the axis widgets and spheres are live.
    gm_2d_rect_type content{}, b{};
    vw_view_window_screen_rect_get(editor_, &content);
    fev()->bounds_get(&b);
    // Every third pixel is sampled, 10 pixels in from the view's edges so that a border does not
    // count. The pixels lie row by row, kWidth to a row, and the mask drops the top byte so that
    // only the colour is compared.
    std::set<uint32_t> colours;
    for (int v = content.top + b.top + 10; v < content.top + b.bottom - 10; v += 3)
        for (int h = content.left + b.left + 10; h < content.left + b.right - 10; h += 3)
            colours.insert(shot[size_t(v) * kWidth + size_t(h)] & 0xffffff);
    EXPECT_GT(colours.size(), 3u) << "the view is not one flat colour";
    EXPECT_TRUE(child<aew_axis_edit_widget>(FEW_ITEM_X_AXIS)->dial_get_f()->enable_get_f());
    EXPECT_TRUE(child<sph_sphere_control_class>(FEW_ITEM_UPPER_SPHERE)->enable_get_f());
}

TEST_F(FigureEditorScreenshot, SelectedJointsAreRingedInAColourAgainstTheBackground) {
    ASSERT_TRUE(enter(dancer_add(), 0));
    select_joints({"Right Upper Arm", "Right Forearm"});
    gm_2d_rect_type content{};
    vw_view_window_screen_rect_get(editor_, &content);
    // The screen box around a limb from its pivot to its end, grown by 8 pixels.
    const auto limb_box = [&](const char* name) {
        gm_2d_point_type p{}, e{};
        fev()->joint_pivot_point_2d_get(joint(name), &p);
        fev()->joint_extent_point_2d_get(joint(name), &e);
        return gm_2d_rect_type{
            int16_t(content.top + std::min(p.v, e.v) - 8), int16_t(content.left + std::min(p.h, e.h) - 8),
            int16_t(content.top + std::max(p.v, e.v) + 8), int16_t(content.left + std::max(p.h, e.h) + 8)};
    };
    const gm_2d_rect_type selected[] = {limb_box("Right Upper Arm"), limb_box("Right Forearm")};
    // These boxes must stay clear of the selected arm, since a single ring pixel inside one of
    // them fails the test.
    const gm_2d_rect_type others[] = {limb_box("Left Upper Arm"), limb_box("Left Forearm"), limb_box("Head"),
                                      limb_box("Right Shin")};
    const auto count = [&](const std::vector<uint32_t>& shot, const gm_2d_rect_type& r, uint32_t colour) {
        int n = 0;
        for (int v = r.top; v < r.bottom; ++v)
            for (int h = r.left; h < r.right; ++h) n += (shot[size_t(v) * kWidth + size_t(h)] & 0xffffffu) == colour;
        return n;
    };
    // The background has 16 bits to a component and the screen 8: 56797 is 0xDDDD and shows as
    // 0xDD, 52428 is 0xCCCC and shows as 0xCC. The ring's colour depends on the background: yellow
    // on the blue, black on the light grey.
    const struct {
        gm_color_type background;
        uint32_t ring;
        const char* name;
    } cases[] = {
        {{0, 0, 56797, 0}, 0xffdd00u, "figure_editor_selected_arm.png"},               // the blue of a new editor
        {{52428, 52428, 52428, 0}, 0x000000u, "figure_editor_selected_arm_light.png"}, // a light grey one
    };
    // Only the background differs between the shots, so the limb boxes measured above hold for
    // both.
    for (const auto& c : cases) {
        (*fev()->stage_floor_get_f().as<SF_STAGE_FLOOR_TYPE>())->background_color = c.background;
        const std::vector<uint32_t> shot = screenshot(c.name);
        for (const auto& r : selected)
            EXPECT_GT(count(shot, r, c.ring), 40) << c.name << ": the selected limb is ringed";
        for (const auto& r : others) EXPECT_EQ(count(shot, r, c.ring), 0) << c.name << ": the others are not";
    }
}

// Arms up and the left leg bent at frame 0, copied; at frame 10 the figure rests. With the arms
// selected, Paste raises them and leaves the legs straight.
TEST_F(FigureEditorScreenshot, TheEditorAfterPastingOntoTheSelectedArms) {
    DT_DATA_HNDL dancer = dancer_add();
    SJV_VALUES_HNDL rest = pose_of(dancer, 0);
    SJV_VALUES_HNDL raised = sjv_joints_values_duplicate_f(rest);
    const SK_SKELETON_HNDL skeleton = sjv_skeleton_hndl_get_f(raised);
    // w is the cosine of half the angle: 0 is a half turn about x, which raises a hanging arm, and
    // 0.7071 is a quarter turn, which bends the thigh.
    const quaternion up{0.0f, {1.0f, 0.0f, 0.0f}}, bent{0.7071f, {0.7071f, 0.0f, 0.0f}};
    sjv_joint_orientation_float_set(raised, skj_joint_id_get_by_name_f(skeleton, "Right Upper Arm"), &up);
    sjv_joint_orientation_float_set(raised, skj_joint_id_get_by_name_f(skeleton, "Left Upper Arm"), &up);
    sjv_joint_orientation_float_set(raised, skj_joint_id_get_by_name_f(skeleton, "Left Thigh"), &bent);
    // Each pose is written to a single frame, as the selection's end is exclusive.
    for (const auto& [frame, pose] : {std::pair{0, raised}, std::pair{10, rest}}) {
        ASSERT_FALSE(dn_dance_selection_set_e(selection(), dr_dancer_id_get_f(dancer), frame, frame + 1));
        ASSERT_FALSE(dn_dance_frame_assume_e(document_, 0, selection(), true, pose, nullptr, nullptr));
    }
    // The loop left the selection at frame 10; it goes back to frame 0 so that the raised pose is
    // the one copied.
    ASSERT_FALSE(dn_dance_selection_set_e(selection(), dr_dancer_id_get_f(dancer), 0, 1));
    ASSERT_EQ(dn_command_function_dance_copy(DNC_COMMAND_COPY, 0, window_, CM_PHASE_RUN), 1);
    ASSERT_TRUE(enter(dancer, 10));
    select_joints({"Right Upper Arm", "Right Forearm", "Right Hand", "Left Upper Arm", "Left Forearm", "Left Hand"});
    cm_commands_enable_handle();
    ASSERT_EQ(cm_command_do_f(DNC_COMMAND_PASTE, 0, -1, CM_PHASE_RUN), 1);
    screenshot("figure_editor_partial_paste.png");

    SJV_VALUES_HNDL shown = fev()->joints_values_get_f();
    const int16_t thigh = skj_joint_id_get_by_name_f(skeleton, "Left Thigh");
    quaternion arm{}, leg{};
    sjv_joint_orientation_float_get(shown, skj_joint_id_get_by_name_f(skeleton, "Right Upper Arm"), &arm);
    sjv_joint_orientation_float_get(shown, thigh, &leg);
    // The sign is dropped because a quaternion and its negative are the same rotation, and a half
    // turn may come back as either.
    EXPECT_NEAR(std::fabs(arm.axis.x), 1.0f, 1e-3f) << "the arm is raised";
    quaternion resting{};
    sjv_joint_orientation_float_get(rest, thigh, &resting);
    // Had the paste reached the unselected thigh, w would be the copied 0.7071.
    EXPECT_NEAR(leg.w, resting.w, 1e-3f) << "the leg is straight";
    // The copied pose is held by the clipboard and not by this test's handles, so it is released
    // separately.
    dnc_dance_clipboard_dispose();
    for (SJV_VALUES_HNDL v : {rest, raised}) sjv_joints_values_dispose(v);
}

} // namespace

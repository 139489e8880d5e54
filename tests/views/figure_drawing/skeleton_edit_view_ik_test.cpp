/*
 * Drags joints of a posed figure through the view's IK skeleton and checks what moved, what stayed
 * and which messages the window got. Tests select joints, start a drag, step it with points on the
 * screen and end it; the selection helps decide whether a chain, a root or a forward drag results.
 * Handles and pivots belong to a drag in progress, so tests look at them before the end call and
 * check the pose, the origin and the messages after it. The last test goes through real mouse
 * events and the event loop instead of calling the steps itself.
 */
#include <cmath>
#include <numbers>
#include <vector>

#include "platform/event_loop.h"
#include "posing_view_fixture.h"
#include "support/sdl_mouse_event.h"
#include "skeleton/skeleton_joint_ranges.h"

namespace {

// Joints are packed 32 to a word: joint 35 is bit 3 of word 1. The joint must not be negative, so
// a failed name lookup must not get here.
bool mask_holds(const uint32_t* mask, int16_t joint) { return (mask[joint / 32] >> (joint % 32) & 1u) != 0; }

TEST_F(PosingViewTest, TheDragChosenFollowsTheSelection) {
    view_->enable_root_drag(true);
    // The same point goes to every drag_f call below, so the differing results come from the
    // selection and the switches alone.
    const gm_2d_point_type p = pivot(joint("Pelvis"));
    select({"Pelvis"});
    EXPECT_TRUE(view_->drag_f(&p, 0, 0));
    EXPECT_FALSE(view_->is_root_drag()) << "the root alone is no root drag";
    select({"Pelvis", "Left Foot"});
    EXPECT_TRUE(view_->drag_f(&p, 0, 0));
    EXPECT_TRUE(view_->is_root_drag());
    // With the limits off, a drag of the forearm turns it directly, without a chain.
    view_->enable_joint_limits(false);
    select({"Right Forearm"});
    EXPECT_TRUE(view_->drag_f(&p, 0, 0));
    EXPECT_FALSE(view_->is_root_drag()) << "a forward drag after a root drag";
    select({});
    EXPECT_FALSE(view_->drag_f(&p, 0, 0)) << "nothing selected";
    view_->drag_enable(false);
    // The selection is still empty here, and the same call returned false just before. The switch
    // is therefore looked at ahead of the selection.
    EXPECT_TRUE(view_->drag_f(&p, 0, 0)) << "dragging off: nothing done, and yes";
    EXPECT_EQ(view_->joint_tracker_get_f(), nullptr);
}

TEST_F(PosingViewTest, AChainDragStartsOnlyOnALimbAndGrabsWhereTaken) {
    const int16_t hand = joint("Right Hand"), forearm = joint("Right Forearm");
    coord3 offset{};
    // The hand's offset from its parent is the forearm's bone. Setting it to zero gives a bone
    // with no length to take hold of; the saved value is put back before the length is measured.
    skj_joint_offset_get_e(human_, hand, &offset);
    const coord3 none{};
    skj_joint_offset_set_e(human_, hand, &none);
    select({"Right Forearm"});
    EXPECT_FALSE(view_->ik_chain_start_f(nullptr, forearm)) << "a bone of length 0";
    EXPECT_EQ(view_->ik_handle_id_get_f(), -1);
    // A refused start sends no begin message, so the window is not left waiting for an end.
    EXPECT_TRUE(win_->messages.empty());
    skj_joint_offset_set_e(human_, hand, &offset);

    select({"Right Upper Arm", "Right Forearm", "Right Hand"});
    const float length = skel_get_length(view_->ik_skel_get_f(), forearm);
    const gm_2d_point_type p = pivot(forearm), e = extent(forearm);
    // The first point is halfway along the bone. The second lies half a bone past its end: for a
    // pivot at 100 and an end at 140 it is at 160, a share of 1.5 that is held to 1.0.
    const struct {
        gm_2d_point_type grab;
        float share;
    } cases[] = {{at((p.v + e.v) / 2, (p.h + e.h) / 2), 0.5f},
                 {at(e.v + (e.v - p.v) / 2, e.h + (e.h - p.h) / 2), 1.0f}};
    for (const auto& c : cases) {
        ASSERT_TRUE(view_->ik_chain_start_f(&c.grab, forearm));
        const IK_HANDLE* h = skel_find_handle(view_->ik_skel_get_f(), view_->ik_handle_id_get_f());
        ASSERT_NE(h, nullptr);
        // The handle's point is measured from the joint's origin, so its length is how far along
        // the bone the grab lies. The 5% leaves room for grab points in whole pixels.
        EXPECT_NEAR(vector_length(&h->pod.point), length * c.share, length * 0.05f) << c.share;
        EXPECT_TRUE(view_->ik_chain_end_f());
    }
}

TEST_F(PosingViewTest, AChainDragBringsTheHandToTheMouseAndMovesNoOrigin) {
    select({"Right Upper Arm", "Right Forearm", "Right Hand"});
    const int16_t hand = joint("Right Hand");
    // Kept to compare with after the drag: the view's origin is moved next, and that must not end
    // up in the figure's own root offset.
    coord3 own_root{};
    skj_joint_offset_get_e(human_, joint("Pelvis"), &own_root);
    const coord3 moved{0.2f, 0.0f, -0.1f};
    view_->skeleton_origin_set(&moved);
    const gm_2d_point_type grab = extent(hand);
    ASSERT_TRUE(view_->ik_chain_start_f(&grab, hand));
    // The arm swung 30 degrees out at the shoulder: a place it reaches within its limits.
    const gm_2d_point_type shoulder = pivot(joint("Right Upper Arm"));
    // The distance on screen from shoulder to grab point is kept and only the angle changes: 0.87
    // of it goes down and 0.5 to the left.
    const double reach = std::hypot(grab.h - shoulder.h, grab.v - shoulder.v), out = 30.0 * std::numbers::pi / 180.0;
    const gm_2d_point_type target =
        at(shoulder.v + int(reach * std::cos(out)), shoulder.h - int(reach * std::sin(out)));
    // The target stands still while the solver gets 20 steps to bring the hand there.
    for (int i = 0; i < 20; ++i) view_->ik_chain_step(&target);
    const IK_HANDLE* h = skel_find_handle(view_->ik_skel_get_f(), view_->ik_handle_id_get_f());
    ASSERT_NE(h, nullptr);
    // The handle's point is in its joint's space. skel_locate turns it into a world place, which
    // is then projected to the screen for comparison with the target.
    coord3 effector = h->pod.point;
    skel_locate(view_->ik_skel_get_f(), h->joint, &effector);
    gm_2d_point_type shown{};
    view_->ik_world_to_screen(&effector, &shown);
    EXPECT_NEAR(shown.h, target.h, 6);
    EXPECT_NEAR(shown.v, target.v, 6);
    EXPECT_TRUE(view_->ik_chain_end_f());
    // Starts as ones, so the zeros below must have been written by the call.
    coord3 delta{1, 1, 1};
    view_->skeleton_delta_origin_get(&delta);
    EXPECT_EQ(delta.x, 0.0f);
    EXPECT_EQ(delta.y, 0.0f);
    EXPECT_EQ(delta.z, 0.0f);
    // One begin, 20 steps and one end.
    ASSERT_EQ(win_->messages.size(), 22u);
    EXPECT_EQ(win_->messages.front(), 0);
    EXPECT_EQ(win_->messages.back(), 2);
    coord3 root_offset{};
    skj_joint_offset_get_e(human_, joint("Pelvis"), &root_offset);
    // Compared exactly, since the offset has to be the old value and not one worked out anew.
    EXPECT_EQ(root_offset.x, own_root.x) << "the figure's own root offset is back";
    EXPECT_EQ(root_offset.y, own_root.y);
    EXPECT_EQ(root_offset.z, own_root.z);
}

TEST_F(PosingViewTest, ARootDragPlantsTheOtherSelectedJoints) {
    // Five joints besides the root are refused, while the cases below with one and with four are
    // accepted.
    select({"Pelvis", "Right Upper Arm", "Left Upper Arm", "Right Thigh", "Left Thigh", "Head"});
    EXPECT_FALSE(view_->ik_root_start_f()) << "six joints";
    EXPECT_TRUE(win_->messages.empty());
    for (const auto& names :
         {std::vector<const char*>{"Pelvis", "Left Foot"},
          std::vector<const char*>{"Pelvis", "Left Foot", "Right Foot", "Left Toes", "Right Toes"}}) {
        // The names come in a vector, which select() cannot take, so the selection is built by
        // hand.
        JTS_SELECTION_HNDL s = jts_joint_selection_create_f(human_);
        for (const char* name : names) jts_joint_selection_set(s, joint(name), true);
        ASSERT_FALSE(view_->joints_selection_change_e(s));
        jts_joint_selection_dispose(s);
        coord3 before{};
        view_->skeleton_origin_get(&before);
        ASSERT_TRUE(view_->ik_root_start_f()) << names.size();
        std::vector<coord3> planted;
        // Starts at 1 because names[0] is the root, which is to move. The joint names[i] therefore
        // has its place in planted[i - 1].
        for (size_t i = 1; i < names.size(); ++i) planted.push_back(world(joint(names[i])));
        const gm_2d_point_type from = pivot(joint("Pelvis"));
        for (int step = 1; step <= 20; ++step) {
            // The root is pulled down by 20 pixels and across by 10 in all; step / 2 drops the
            // half, so the first step goes straight down.
            const gm_2d_point_type to = at(from.v + step, from.h + step / 2);
            view_->ik_root_step(&to);
            // Checked after every step, so a foot that slips and later comes back is still caught.
            for (size_t i = 1; i < names.size(); ++i)
                EXPECT_LT(distance(world(joint(names[i])), planted[i - 1]), 0.01f) << names[i] << " step " << step;
        }
        coord3 now{};
        // Read while the drag is still on. The delta asked for after the end has to match the way
        // from before to now.
        view_->skeleton_origin_get(&now);
        EXPECT_TRUE(view_->ik_root_end_f());
        EXPECT_EQ(skel_num_pivots(view_->ik_skel_get_f()), 0);
        coord3 delta{};
        view_->skeleton_delta_origin_get(&delta);
        EXPECT_FLOAT_EQ(delta.x, now.x - before.x);
        EXPECT_FLOAT_EQ(delta.y, now.y - before.y);
        EXPECT_NE(delta.y, 0.0f) << "the figure moved";
    }
}

TEST_F(PosingViewTest, NamedRangesTurnOnlyThroughTheirStart) {
    const int16_t start = joint("Lumbar 4"), inside = joint("Lumbar 2"), end = joint("Lumbar 1");
    ASSERT_FALSE(sjr_skeleton_joint_range_add_e(human_, start, end));
    SJV_VALUES_HNDL pose = view_->joints_values_get_duplicate_f();
    // Hands the view its own pose again, so the figure looks the same but the drag mask is made
    // anew with the range just added.
    ASSERT_FALSE(view_->joints_values_set_e(pose)) << "a new pose record refills the IK skeleton";
    sjv_joints_values_dispose(pose);
    const IK_SKEL* ik = view_->ik_skel_get_f();
    EXPECT_TRUE(mask_holds(ik->drag_mask, start));
    // Of the range, just its first joint may be turned; its last joint is barred like those
    // between.
    for (int16_t j : {inside, end}) EXPECT_FALSE(mask_holds(ik->drag_mask, j)) << j;

    // A chain from the head down to the lower back leaves the range's interior out.
    select({"Head", "Lower Back"});
    const int16_t head = joint("Head");
    const gm_2d_point_type grab = pivot(head);
    ASSERT_TRUE(view_->ik_chain_start_f(&grab, head));
    bitmask_type mask{};
    // The handle carries a mask of its own, apart from the skeleton's drag mask, so the range has
    // to be left out of both.
    ASSERT_TRUE(skel_get_handle_mask(view_->ik_skel_get_f(), view_->ik_handle_id_get_f(), mask));
    EXPECT_TRUE(mask_holds(mask, start));
    for (int16_t j : {inside, end}) EXPECT_FALSE(mask_holds(mask, j)) << j;
    EXPECT_TRUE(view_->ik_chain_end_f());

    // A sphere drag on a joint of the range is a forward drag with its own begin and end.
    select({"Lumbar 2"});
    // Drops the messages of the chain drag above, leaving only those of the sphere drag for the
    // comparison at the end.
    win_->messages.clear();
    ASSERT_TRUE(view_->ik_start_sphere_drag());
    EXPECT_EQ(view_->ik_handle_id_get_f(), -1) << "no solver";
    const coord3 lean{0.3f, 0.9f, -0.3f};
    view_->ik_do_sphere_drag(&lean);
    EXPECT_TRUE(view_->ik_end_sphere_drag());
    EXPECT_EQ(win_->messages, (std::vector<int32_t>{0, 1, 2}));
}

TEST_F(PosingViewTest, FarOriginsSaturateAndParallelLinesKeepTheGoal) {
    const coord3 far{1.0e6f, -1.0e6f, 0.5f};
    view_->skeleton_float_origin_set(&far);
    coord3 back{};
    view_->skeleton_float_origin_get(&back);
    // The origin is kept in signed 16-bit steps of 1/16384, so the farthest place is 32767 /
    // 16384, just under 2. A million stops there, on either side, while 0.5 fits and comes back as
    // it was.
    EXPECT_NEAR(back.x, 32767.0f / 16384.0f, 1e-3f) << "stops at the edge instead of wrapping";
    EXPECT_NEAR(back.y, -32767.0f / 16384.0f, 1e-3f);
    EXPECT_NEAR(back.z, 0.5f, 1e-3f);

    const coord3 a{0, 0, 0}, b{1, 0, 0}, plane{0, 0, 5}, normal{0, 0, 1};
    coord3 goal{7, 8, 9};
    // The line from a to b runs along x, parallel to the plane at z = 5, so there is no crossing
    // and goal keeps its 7, 8, 9.
    EXPECT_FALSE(sev_drag_plane_goal_f(&a, &b, &plane, &normal, &goal));
    EXPECT_EQ(goal.x, 7.0f);
    EXPECT_EQ(goal.z, 9.0f);
    const coord3 down{0, 0, 10};
    // This line runs from z = 0 to z = 10 and crosses the plane halfway, at z = 5.
    EXPECT_TRUE(sev_drag_plane_goal_f(&a, &down, &plane, &normal, &goal));
    EXPECT_FLOAT_EQ(goal.z, 5.0f);
}

TEST_F(PosingViewTest, ARootDragThatCannotStartLeavesNothingBehind) {
    IK_SKEL* ik = view_->ik_skel_get_f();
    // A shin already turned by the most handles a joint takes.
    skel_set_anchor(ik, skel_get_phantom(ik));
    // The ids are kept so that these handles can be deleted later to make room on the joint.
    std::vector<int16_t> full;
    const coord3 down{0.0f, -0.05f, 0.0f};
    for (int i = 0; i < IK_MAX_JOINT_HANDLES; ++i)
        full.push_back(skel_make_handle(ik, IK_HANDLE_CCD, joint("Left Shin"), &down));
    // The full shin blocks the left leg only, so anything already set up for the right foot has to
    // be undone as well.
    select({"Pelvis", "Right Foot", "Left Foot"});
    EXPECT_FALSE(view_->ik_root_start_f());
    // Drops any error the refused start raised before the checks and the second try go on.
    em_error_reset();
    EXPECT_EQ(skel_num_pivots(ik), 0) << "the pivots toggled back";
    // Exactly the handles made by the loop above are left.
    EXPECT_EQ(ik->handle_count, IK_MAX_JOINT_HANDLES) << "the handles it made deleted";
    for (int16_t id : full) skel_delete_handle(ik, id);
    EXPECT_TRUE(view_->ik_root_start_f()) << "the next root drag starts clean";
    // One pivot for each foot.
    EXPECT_EQ(skel_num_pivots(ik), 2);
    EXPECT_TRUE(view_->ik_root_end_f());
}

} // namespace

namespace {

// Presses at `from` (window-local), moves to `to` after 25 ticks and lets go after 40, through
// the event loop, with the utilities' clock on the screen's virtual one.
void scripted_drag(int32_t window, gm_2d_point_type from, gm_2d_point_type to) {
    UT_UTILITY_HOOKS clock{};
    // The events carry times from the screen's clock, so the utilities must read the same one for
    // the press to count as held.
    clock.ticks_get = [] { return hs_ticks_f(); };
    ut_utility_hooks.install(clock);
    gm_2d_rect_type content{};
    // Mouse events are in screen coordinates, so the window's content corner is added to each
    // point.
    vw_view_window_screen_rect_get(window, &content);
    const uint32_t now = hs_ticks_f();
    hs_headless_event_push(sdl_mouse_event(SDL_MOUSEBUTTONDOWN, content.left + from.h, content.top + from.v), now);
    // Four moves at ticks 25 to 28, each a quarter further: for 80 pixels to the left they are at
    // -20, -40, -60 and -80.
    for (int i = 1; i <= 4; ++i)
        hs_headless_event_push(sdl_mouse_event(SDL_MOUSEMOTION, content.left + from.h + (to.h - from.h) * i / 4,
                                               content.top + from.v + (to.v - from.v) * i / 4),
                               now + 24 + uint32_t(i));
    hs_headless_event_push(sdl_mouse_event(SDL_MOUSEBUTTONUP, content.left + to.h, content.top + to.v), now + 40);
    EventRecord event{};
    while (he_event_next_wait_f(HE_EVERY_EVENT, &event, 1, nullptr)) ev_event_dispatch_f(&event, 0);
    // The hooks are global, so the clock is taken out again for the tests that follow.
    ut_utility_hooks.reset();
}

TEST_F(PosingViewTest, AHeldPressOnALimbDragsItThroughTheEventLoop) {
    vw_view_window_select(w_);
    // Lets the forearm turn towards the mouse freely, as a forward drag.
    view_->enable_joint_limits(false);
    const int16_t forearm = joint("Right Forearm");
    const gm_2d_point_type p = pivot(forearm), e = extent(forearm);
    const gm_2d_point_type middle = at((p.v + e.v) / 2, (p.h + e.h) / 2);
    // Pressed in the middle of the forearm and let go 80 pixels to the left of its pivot, at the
    // pivot's height.
    scripted_drag(w_, middle, at(p.v, p.h - 80));
    std::vector<int16_t> selected;
    for (int16_t j = jts_joint_selected_get_f(view_->joints_selection_get_f()); j >= 0;
         j = jts_joint_selected_next_get_f(view_->joints_selection_get_f(), j))
        selected.push_back(j);
    // The test selected nothing itself, so the press must have picked the forearm, and the forearm
    // alone.
    EXPECT_EQ(selected, std::vector<int16_t>{forearm});
    // A begin, a step and an end at the least; how many steps the loop makes of the moves is left
    // open.
    ASSERT_GE(win_->messages.size(), 3u);
    EXPECT_EQ(win_->messages.front(), 0);
    EXPECT_EQ(win_->messages.back(), 2);
    const gm_2d_point_type moved = extent(forearm);
    // p is the pivot from before the drag. The far end must now be over 30 pixels to its left, out
    // of the 80 the mouse went.
    EXPECT_LT(moved.h, p.h - 30) << "the forearm swung out towards the mouse";
    EXPECT_EQ(view_->joint_tracker_get_f(), nullptr);
}

} // namespace

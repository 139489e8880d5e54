/*
 * Submits animation frames to a recording renderer and then inspects the list of calls it kept.
 * Queued answers to the end-of-rendering call decide how many passes a frame takes, so multi-pass
 * behaviour can be staged without a real renderer. The tests then count, order and compare the
 * recorded calls to see which joints, boxes and floor parts were sent. Each frame object is
 * created with new and ended through dispose, and the checks for balanced calls come after that.
 */
#include "render/animation_submit.h"

#include "render/submit_fixture.h"

namespace {

using AnimationSubmit = SubmitFixture;

// Queues one request for another pass, so the frame is started once, stopped twice and drawn twice
// in full. Dancer 2 is highlighted with joints 1 and 2, yet only one box is expected.
TEST_F(AnimationSubmit, AFrameInTwoPassesIsBalancedNamedAndBoxesOnceInTheFirst) {
    renderer_.answers["rendering_stop_f"] = {LLR_SUBMIT_AGAIN};
    DT_DATA_HNDL highlight = keep(dn_dance_selection_create_f());
    ASSERT_FALSE(dn_dance_selection_insert_e(highlight, 2, 0, 1));
    JTS_SELECTION_HNDL joints = keep(jts_joint_selection_create_f(human_));
    jts_joint_selection_set(joints, 1, true);
    jts_joint_selection_set(joints, 2, true);

    auto* frame = new asb_animation_submit_class(&renderer_, document_);
    frame->current_frame_set(0.0);
    frame->selection_set(highlight, joints);
    EXPECT_TRUE(frame->submit_f());
    frame->dispose();

    expect_balanced();
    EXPECT_EQ(count("rendering_start_f"), 1u);
    EXPECT_EQ(count("rendering_stop_f"), 2u);
    // The colour channels are 16-bit, so dividing by 65535 maps full intensity to exactly 1.0.
    const gm_color_type back =
        (*dn_dance_stage_floor_get_f(document_).as<SF_STAGE_FLOOR_TYPE_STRUCT>())->background_color;
    const recording_renderer::call background{"color_background_set",
                                              {back.red / 65535.0f, back.green / 65535.0f, back.blue / 65535.0f, 1}};
    // The background comes first of all calls, ahead of the start of rendering.
    EXPECT_EQ(renderer_.calls.front().text(), background.text());
    const std::vector<std::string> names = renderer_.texts({"id_set"});
    EXPECT_EQ(names.size(), 2u * 4u * 3u) << "every joint of every dancer, in both passes";
    // A name is the dancer's number times 32000 plus the joint number, so 96002 is joint 2 of
    // dancer 3, the last joint of the last dancer.
    EXPECT_NE(std::find(names.begin(), names.end(), "id_set(96002)"), names.end());
    EXPECT_EQ(count("id_set"), count("id_clear"));

    // Zero doubles as "not found yet" for the first stop, which works because call 0 is the
    // background colour.
    size_t first_stop = 0, box = 0, boxes = 0;
    for (size_t i = 0; i < renderer_.calls.size(); ++i) {
        const std::string& op = renderer_.calls[i].operation;
        if (op == "rendering_stop_f" && !first_stop) first_stop = i;
        if (op == "bounding_box_submit_f") box = i, ++boxes;
    }
    EXPECT_EQ(boxes, 1u) << "one box: the first selected joint, the first pass";
    // A box recorded before the first stop must belong to the first pass.
    EXPECT_LT(box, first_stop);
    EXPECT_EQ(renderer_.calls[box].arguments[0], part(human_, 1));

    // The floor (pattern 2, no texture) is its two colour joints, drawn after the dancers.
    DT_DATA_HNDL floor_skeleton = sf_stage_floor_skeleton_get_f(dn_dance_stage_floor_get_f(document_));
    std::vector<double> parts;
    for (const auto& c : renderer_.calls)
        if (c.operation == "object_3d_submit_f") parts.push_back(c.arguments[0]);
    // Each pass sends twelve joints, four dancers of three, followed by two floor joints: 28 in
    // total. Indices 12 and 13 are thus the floor of the first pass.
    ASSERT_EQ(parts.size(), 2u * (4u * 3u + 2u));
    EXPECT_EQ(parts[12], part(floor_skeleton, 1));
    EXPECT_EQ(parts[13], part(floor_skeleton, 2));
}

// Without a floor the frame reports false before touching the renderer, so not even a background
// colour is recorded.
TEST_F(AnimationSubmit, ADanceWithoutStageFloorDrawsNothing) {
    DT_DATA_HNDL dance = dc_document_data_hndl_get_f(document_);
    dt_data_element_data_hndl_delete(dance, dt_data_field_hndl_get_f(dance, DT_DATA_KIND_STAGE_FLOOR));
    auto* frame = new asb_animation_submit_class(&renderer_, document_);
    EXPECT_FALSE(frame->submit_f());
    frame->dispose();
    EXPECT_TRUE(renderer_.calls.empty());
}

// Drawing only the stage leaves starting the frame to the caller, while still setting the
// background and sending both floor joints. Unlocking the textures returns 4, matching the figure
// count.
TEST_F(AnimationSubmit, TheStageAloneAndTheTextureImagesOfEveryDancer) {
    auto* frame = new asb_animation_submit_class(&renderer_, document_);
    EXPECT_TRUE(frame->stage_submit_f());
    EXPECT_EQ(count("rendering_start_f"), 0u) << "inside the caller's frame";
    EXPECT_EQ(count("color_background_set"), 1u);
    EXPECT_EQ(count("object_3d_submit_f"), 2u);
    EXPECT_EQ(frame->texture_handle_unlock(), 4);
    EXPECT_EQ(frame->figure_count_get_f(), 4);
    EXPECT_EQ(frame->animation_get_f(), document_);
    frame->dispose();
    expect_balanced();
}

TEST_F(AnimationSubmit, ARendererThatAlwaysAsksAgainGetsABoundedNumberOfPasses) {
    // A hundred identical answers keep the renderer asking, so the pass limit has to end the loop.
    // The false result tells the caller that the frame never completed, and the calls must still
    // balance.
    renderer_.answers["rendering_stop_f"] = std::deque<int32_t>(100, LLR_SUBMIT_AGAIN);
    auto* frame = new asb_animation_submit_class(&renderer_, document_);
    EXPECT_FALSE(frame->submit_f());
    frame->dispose();
    EXPECT_EQ(count("rendering_stop_f"), size_t(LLR_PASSES_MAX));
    expect_balanced();
}

// An empty display selection hides every dancer, which differs from passing none at all, as the
// other tests do. The floor is not subject to it.
TEST_F(AnimationSubmit, DisplaySelectionsChooseDancersAndJointsDisplayWinsOverHighlight) {
    DT_DATA_HNDL display = keep(dn_dance_selection_create_f());
    JTS_SELECTION_HNDL shown = keep(jts_joint_selection_create_f(human_));
    jts_joint_selection_set(shown, 0, true);
    DT_DATA_HNDL highlight = keep(dn_dance_selection_create_f());
    ASSERT_FALSE(dn_dance_selection_insert_e(highlight, 1, 0, 1));
    // Joint 0 of dancer 1 is both highlighted here and displayed below, so it would qualify for a
    // box; finding none shows that the display selection takes precedence.
    JTS_SELECTION_HNDL boxed = keep(jts_joint_selection_create_f(human_));
    jts_joint_selection_set(boxed, 0, true);

    auto* nobody = new asb_animation_submit_class(&renderer_, document_, display, nullptr);
    EXPECT_TRUE(nobody->submit_f());
    nobody->dispose();
    EXPECT_EQ(count("id_set"), 0u) << "no dancer has an entry";
    EXPECT_EQ(count("object_3d_submit_f"), 2u) << "the floor still is drawn";

    // The recording is cleared so the counts below cover the second frame alone.
    renderer_.calls.clear();
    ASSERT_FALSE(dn_dance_selection_insert_e(display, 1, 0, 1));
    auto* one = new asb_animation_submit_class(&renderer_, document_, display, shown);
    one->selection_set(highlight, boxed);
    EXPECT_TRUE(one->submit_f());
    one->dispose();
    EXPECT_EQ(renderer_.texts({"id_set"}),
              (std::vector<std::string>{"id_set(32000)", "id_set(32001)", "id_set(32002)"}))
        << "names and transforms for every joint of dancer 1";
    EXPECT_EQ(count("object_3d_submit_f"), 1u + 2u) << "joint 0 only, then the floor";
    EXPECT_EQ(count("bounding_box_submit_f"), 0u);
    expect_balanced();
}

} // namespace

/*
 * Checks what submitting a dance sends to a renderer, using a recording_renderer that keeps each
 * call as an operation name with its arguments. The fixture supplies the figure and four dancers;
 * a test then creates a frame, stage or figure submitter on them, sets its selections, submits,
 * disposes it and compares the recorded calls. Queued replies in renderer_.answers steer how many
 * passes a frame makes. The call list keeps growing across submissions, so a test that submits
 * twice and counts calls clears it in between.
 */
#include "render/animation_submit.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "dance/dance_fixture.h"
#include "dance/dance_selection.h"
#include "dance/stage_floor.h"
#include "render/recording_renderer.h"
#include "render/render_settings.h"
#include "skeleton/part_object_builder.h"

namespace {

// Four dancers (ids 0 to 3) on the fixture's three-joint figure, each joint carrying a box.
class AnimationSubmit : public DanceFixture {
protected:
    void SetUp() override {
        DanceFixture::SetUp();
        // Every joint gets a part of its own, so the handle number recorded with
        // object_3d_submit_f tells which joint was drawn.
        for (int16_t j = 0; j < 3; ++j) {
            O3_OBJECT_3D_HNDL part = pob_part_object_obj_create_f(0);
            ASSERT_TRUE(pob_part_object_cube_add(part, 0.1f, 0.1f, 0.1f, 0));
            ASSERT_FALSE(skj_joint_object_3d_set_e(human_, j, part));
        }
        sk_skeleton_hndl_edit_end_f(human_);
        for (int i = 0; i < 4; ++i) add_dancer();
        ASSERT_FALSE(em_error_occurred_f());
    }
    // The test framework runs this after a failed ASSERT too, so records passed to keep() are
    // disposed even when a test stops halfway.
    void TearDown() override {
        for (DT_DATA_HNDL h : owned_) dt_data_dispose(h);
        DanceFixture::TearDown();
    }
    // Registers a record for disposal in TearDown and hands back the same typed handle, so it can
    // wrap the creating call directly.
    template <class T> T keep(T record) {
        owned_.push_back(record.template as<DT_DATA_HEADER_TYPE_STRUCT>());
        return record;
    }
    // The number of each call, and the group depth checked at every call: never below zero,
    // zero at every rendering stop.
    void expect_balanced() {
        // Begin, begin, end, end, stop runs 1, 2, 1, 0 and passes; begin followed by stop fails
        // with depth 1. A failed ASSERT_GE leaves only this helper, and the calling test goes on.
        int depth = 0;
        for (const auto& c : renderer_.calls) {
            if (c.operation == "group_begin_f") ++depth;
            if (c.operation == "group_end_f") --depth;
            ASSERT_GE(depth, 0);
            if (c.operation == "rendering_stop_f") {
                EXPECT_EQ(depth, 0);
            }
        }
    }
    size_t count(const char* operation) const { return renderer_.texts({operation}).size(); }
    // The part's handle number as a double, the form in which it is compared with recorded
    // arguments.
    double part(DT_DATA_HNDL skeleton, int16_t joint) { return double(skj_joint_object_3d_get_f(skeleton, joint).number()); }

    recording_renderer renderer_;
    std::vector<DT_DATA_HNDL> owned_;
};

TEST_F(AnimationSubmit, PickNamesDecodeToDancerAndJoint) {
    // A pick name is the dancer times 32000 plus the joint: 3 * 32000 + 17 = 96017.
    EXPECT_EQ(sksb_skeleton_submit_class::figure_selection_encode(3, 17), 96017);
    // Both start at -1, which is neither expected result, so an output left unwritten fails the
    // checks.
    int32_t dancer = -1, joint = -1;
    sksb_skeleton_submit_class::figure_selection_decode(96017, &dancer, &joint);
    EXPECT_EQ(dancer, 3);
    EXPECT_EQ(joint, 17);
}

TEST_F(AnimationSubmit, AFrameInTwoPassesIsBalancedNamedAndBoxesOnceInTheFirst) {
    // One queued reply asks for another pass; after it the recorder answers LLR_DONE, which makes
    // two passes.
    renderer_.answers["rendering_stop_f"] = {LLR_SUBMIT_AGAIN};
    DT_DATA_HNDL highlight = keep(dn_dance_selection_create_f());
    ASSERT_FALSE(dn_dance_selection_insert_e(highlight, 2, 0, 1));
    JTS_SELECTION_HNDL joints = keep(jts_joint_selection_create_f(human_));
    // Two joints are selected so that the single box expected below shows that only the first of
    // them gets one.
    jts_joint_selection_set(joints, 1, true);
    jts_joint_selection_set(joints, 2, true);

    auto* frame = new asb_animation_submit_class(&renderer_, document_);
    frame->current_frame_set(0.0);
    frame->selection_set(highlight, joints);
    EXPECT_TRUE(frame->submit_f());
    frame->dispose();

    expect_balanced();
    // A repeated pass does not start the rendering again: one start is followed by two stops.
    EXPECT_EQ(count("rendering_start_f"), 1u);
    EXPECT_EQ(count("rendering_stop_f"), 2u);
    // Colour channels are 16-bit, so dividing by 65535 maps them to 0 to 1; alpha is fixed at 1.
    const gm_color_type back = (*dn_dance_stage_floor_get_f(document_).as<SF_STAGE_FLOOR_TYPE_STRUCT>())->background_color;
    const recording_renderer::call background{
        "color_background_set", {back.red / 65535.0f, back.green / 65535.0f, back.blue / 65535.0f, 1}};
    // The background colour has to be the very first call, ahead of rendering_start_f.
    EXPECT_EQ(renderer_.calls.front().text(), background.text());
    const std::vector<std::string> names = renderer_.texts({"id_set"});
    EXPECT_EQ(names.size(), 2u * 4u * 3u) << "every joint of every dancer, in both passes";
    // 96002 is 3 * 32000 + 2, the last joint of the last dancer.
    EXPECT_NE(std::find(names.begin(), names.end(), "id_set(96002)"), names.end());
    EXPECT_EQ(count("id_set"), count("id_clear"));

    // Zero can stand for "no stop found yet" because call 0 is the background colour.
    size_t first_stop = 0, box = 0, boxes = 0;
    for (size_t i = 0; i < renderer_.calls.size(); ++i) {
        const std::string& op = renderer_.calls[i].operation;
        if (op == "rendering_stop_f" && !first_stop) first_stop = i;
        if (op == "bounding_box_submit_f") box = i, ++boxes;
    }
    EXPECT_EQ(boxes, 1u) << "one box: the first selected joint, the first pass";
    EXPECT_LT(box, first_stop);
    EXPECT_EQ(renderer_.calls[box].arguments[0], part(human_, 1));

    // The floor (pattern 2, no texture) is its two colour joints, drawn after the dancers.
    DT_DATA_HNDL floor_skeleton = sf_stage_floor_skeleton_get_f(dn_dance_stage_floor_get_f(document_));
    std::vector<double> parts;
    for (const auto& c : renderer_.calls)
        if (c.operation == "object_3d_submit_f") parts.push_back(c.arguments[0]);
    // Each pass draws 4 * 3 dancer parts and 2 floor parts, so two passes give 28.
    ASSERT_EQ(parts.size(), 2u * (4u * 3u + 2u));
    // Indexes 0 to 11 are the first pass's dancer parts, which puts its floor parts at 12 and 13.
    EXPECT_EQ(parts[12], part(floor_skeleton, 1));
    EXPECT_EQ(parts[13], part(floor_skeleton, 2));
}

TEST_F(AnimationSubmit, ADanceWithoutStageFloorDrawsNothing) {
    DT_DATA_HNDL dance = dc_document_data_hndl_get_f(document_);
    dt_data_element_data_hndl_delete(dance, dt_data_field_hndl_get_f(dance, DT_DATA_KIND_STAGE_FLOOR));
    auto* frame = new asb_animation_submit_class(&renderer_, document_);
    EXPECT_FALSE(frame->submit_f());
    frame->dispose();
    // The missing floor is noticed before anything is sent, even the background colour.
    EXPECT_TRUE(renderer_.calls.empty());
}

TEST_F(AnimationSubmit, ARendererThatAlwaysAsksAgainGetsABoundedNumberOfPasses) {
    // The queue has to outlast LLR_PASSES_MAX: once it ran empty, the stop would answer LLR_DONE
    // and the frame would succeed.
    renderer_.answers["rendering_stop_f"] = std::deque<int32_t>(100, LLR_SUBMIT_AGAIN);
    auto* frame = new asb_animation_submit_class(&renderer_, document_);
    EXPECT_FALSE(frame->submit_f());
    frame->dispose();
    EXPECT_EQ(count("rendering_stop_f"), size_t(LLR_PASSES_MAX));
    expect_balanced();
}

TEST_F(AnimationSubmit, DisplaySelectionsChooseDancersAndJointsDisplayWinsOverHighlight) {
    // Still without entries: an empty display selection hides every dancer, whereas a frame made
    // without one shows them all.
    DT_DATA_HNDL display = keep(dn_dance_selection_create_f());
    JTS_SELECTION_HNDL shown = keep(jts_joint_selection_create_f(human_));
    jts_joint_selection_set(shown, 0, true);
    // The highlight names the same dancer and joint that are displayed later, so a missing box
    // cannot be put down to a mismatch.
    DT_DATA_HNDL highlight = keep(dn_dance_selection_create_f());
    ASSERT_FALSE(dn_dance_selection_insert_e(highlight, 1, 0, 1));
    JTS_SELECTION_HNDL boxed = keep(jts_joint_selection_create_f(human_));
    jts_joint_selection_set(boxed, 0, true);

    auto* nobody = new asb_animation_submit_class(&renderer_, document_, display, nullptr);
    EXPECT_TRUE(nobody->submit_f());
    nobody->dispose();
    EXPECT_EQ(count("id_set"), 0u) << "no dancer has an entry";
    EXPECT_EQ(count("object_3d_submit_f"), 2u) << "the floor still is drawn";

    renderer_.calls.clear();
    ASSERT_FALSE(dn_dance_selection_insert_e(display, 1, 0, 1));
    auto* one = new asb_animation_submit_class(&renderer_, document_, display, shown);
    one->selection_set(highlight, boxed);
    EXPECT_TRUE(one->submit_f());
    one->dispose();
    // Joints 1 and 2 are not displayed but still get their names, 1 * 32000 + 1 and + 2.
    EXPECT_EQ(renderer_.texts({"id_set"}), (std::vector<std::string>{"id_set(32000)", "id_set(32001)", "id_set(32002)"}))
        << "names and transforms for every joint of dancer 1";
    EXPECT_EQ(count("object_3d_submit_f"), 1u + 2u) << "joint 0 only, then the floor";
    EXPECT_EQ(count("bounding_box_submit_f"), 0u);
    expect_balanced();
}

TEST_F(AnimationSubmit, StageSettingsAndFloorTexturesChooseWhatTheStageDraws) {
    DT_DATA_HNDL floor = dn_dance_stage_floor_get_f(document_);
    DT_DATA_HNDL settings = rst_render_settings_dir_get_with_elements_f(document_, RST_ID_SCREEN);
    ASSERT_TRUE(settings);
    (*rst_render_props_get_f(settings))->stage = 0;
    (*rst_render_props_get_f(settings))->background = 0;
    // One submitter serves both halves of the test, so the changed stage setting has to take
    // effect at the next submit_f.
    auto* stage = new ssb_stage_submit_class(&renderer_, floor, settings);
    EXPECT_TRUE(stage->submit_f());
    EXPECT_EQ(renderer_.texts({"color_background_set", "object_3d_submit_f", "group_begin_f"}).size(), 1u)
        << "the background colour only";

    renderer_.calls.clear();
    (*rst_render_props_get_f(settings))->stage = 1;
    JOT_JOINT_TEXTURE_HNDL texture = jot_joint_texture_create_f();
    // The texture is given a pixmap before the floor receives it.
    ASSERT_TRUE(jot_joint_texture_pixmap_hndl_get_or_create_f(texture));
    ASSERT_TRUE(sf_stage_floor_add_texture_f(floor, texture));
    EXPECT_TRUE(stage->submit_f());
    const std::vector<std::string> parts = renderer_.texts({"object_3d_submit_f"});
    ASSERT_EQ(parts.size(), 1u) << "a textured floor is the plain floor joint";
    EXPECT_EQ(renderer_.calls.back().operation, "group_end_f");
    DT_DATA_HNDL skeleton = sf_stage_floor_skeleton_get_f(floor);
    // The text up to the first comma holds the operation and the handle number; the integer cast
    // keeps decimals out of the expected string.
    EXPECT_EQ(parts[0].substr(0, parts[0].find(',')), "object_3d_submit_f(" + std::to_string(int64_t(part(skeleton, 0))));
    stage->dispose();
    expect_balanced();
}

TEST_F(AnimationSubmit, APathIsASquareAtEachLocationKeyJoinedByLines) {
    DT_DATA_HNDL dancer = dn_dancer_hndl_indexed_get_f(document_, 0);
    ASSERT_TRUE(drf_dancer_frame_location_set(dancer, 10, 1.0f, 2.0f, 1));
    ASSERT_TRUE(drf_dancer_frame_location_set(dancer, 20, 3.0f, 4.0f, 1));
    auto* figure = new fsb_figure_submit_class(&renderer_, dancer);
    // Having nothing to draw still counts as success.
    EXPECT_TRUE(figure->figure_path_submit_f()) << "paths off: nothing";
    EXPECT_TRUE(renderer_.calls.empty());
    figure->show_paths_flag_set(1);
    EXPECT_TRUE(figure->figure_path_submit_f());
    figure->dispose();
    const std::vector<std::string> polygons = renderer_.texts({"polygon_submit_f"});
    // Two keys are set here but three squares come out: the dancer already has a location ahead of
    // them, so index 1 is the key at (1, 2). Three squares need two joining lines.
    ASSERT_EQ(polygons.size(), 3u);
    EXPECT_EQ(count("line_submit_f"), 2u);
    // The square reaches 0.02 to each side of the key, in the first and third coordinates with the
    // second at 0. Its fifth point repeats the first to close the outline.
    EXPECT_EQ(polygons[1], "polygon_submit_f(5, 1.01999998, 0, 2.01999998, 0.980000019, 0, 2.01999998, 0.980000019, 0, "
                           "1.98000002, 1.01999998, 0, 1.98000002, 1.01999998, 0, 2.01999998)");
}

} // namespace

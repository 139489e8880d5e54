/*
 * Checks which calls the stage, figure and animation submitters make on a renderer, using a
 * recording renderer instead of real drawing. Each test builds a submitter on the fixture's
 * document, submits it, disposes of it and reads the recorded calls back as text. Tests that
 * submit more than once clear the recorded calls in between, because the counts cover everything
 * recorded since the last clear.
 */
#include "render/skeleton_submit.h"

#include "render/animation_submit.h"

#include "render/submit_fixture.h"

namespace {

using SkeletonSubmit = SubmitFixture;

TEST_F(SkeletonSubmit, PickNamesDecodeToDancerAndJoint) {
    // The dancer is multiplied by 32000 and the joint added: 3 * 32000 + 17 = 96017. Decoding must
    // give both numbers back.
    EXPECT_EQ(sksb_skeleton_submit_class::figure_selection_encode(3, 17), 96017);
    int32_t dancer = -1, joint = -1;
    sksb_skeleton_submit_class::figure_selection_decode(96017, &dancer, &joint);
    EXPECT_EQ(dancer, 3);
    EXPECT_EQ(joint, 17);
}

TEST_F(SkeletonSubmit, StageSettingsAndFloorTexturesChooseWhatTheStageDraws) {
    DT_DATA_HNDL floor = dn_dance_stage_floor_get_f(document_);
    DT_DATA_HNDL settings = rst_render_settings_dir_get_with_elements_f(document_, RST_ID_SCREEN);
    ASSERT_TRUE(settings);
    (*rst_render_props_get_f(settings))->stage = 0;
    (*rst_render_props_get_f(settings))->background = 0;
    auto* stage = new ssb_stage_submit_class(&renderer_, floor, settings);
    EXPECT_TRUE(stage->submit_f());
    // The filter covers three operations together, so a size of 1 means that one of them was
    // called once and the other two not at all.
    EXPECT_EQ(renderer_.texts({"color_background_set", "object_3d_submit_f", "group_begin_f"}).size(), 1u)
        << "the background colour only";

    renderer_.calls.clear();
    (*rst_render_props_get_f(settings))->stage = 1;
    JOT_JOINT_TEXTURE_HNDL texture = jot_joint_texture_create_f();
    // The texture needs a pixmap record before it is added to the floor, which is what turns the
    // floor into a textured one.
    ASSERT_TRUE(jot_joint_texture_pixmap_hndl_get_or_create_f(texture));
    ASSERT_TRUE(sf_stage_floor_add_texture_f(floor, texture));
    EXPECT_TRUE(stage->submit_f());
    const std::vector<std::string> parts = renderer_.texts({"object_3d_submit_f"});
    ASSERT_EQ(parts.size(), 1u) << "a textured floor is the plain floor joint";
    EXPECT_EQ(renderer_.calls.back().operation, "group_end_f");
    DT_DATA_HNDL skeleton = sf_stage_floor_skeleton_get_f(floor);
    // The first argument of the recorded call is the handle number of the object drawn. It must be
    // the object of joint 0 of the floor's skeleton.
    EXPECT_EQ(parts[0].substr(0, parts[0].find(',')),
              "object_3d_submit_f(" + std::to_string(int64_t(part(skeleton, 0))));
    stage->dispose();
    expect_balanced();
}

TEST_F(SkeletonSubmit, APathIsASquareAtEachLocationKeyJoinedByLines) {
    DT_DATA_HNDL dancer = dn_dancer_hndl_indexed_get_f(document_, 0);
    ASSERT_TRUE(drf_dancer_frame_location_set(dancer, 10, 1.0f, 2.0f, 1));
    ASSERT_TRUE(drf_dancer_frame_location_set(dancer, 20, 3.0f, 4.0f, 1));
    auto* figure = new fsb_figure_submit_class(&renderer_, dancer);
    EXPECT_TRUE(figure->figure_path_submit_f()) << "paths off: nothing";
    EXPECT_TRUE(renderer_.calls.empty());
    figure->show_paths_flag_set(1);
    EXPECT_TRUE(figure->figure_path_submit_f());
    figure->dispose();
    const std::vector<std::string> polygons = renderer_.texts({"polygon_submit_f"});
    // Two keys were set above and the dancer already had one, which makes three squares and two
    // lines between them.
    ASSERT_EQ(polygons.size(), 3u);
    EXPECT_EQ(count("line_submit_f"), 2u);
    // This is the key at frame 10, with x 1 and z 2. The corners lie 0.02 to each side, from 0.98
    // to 1.02 and from 1.98 to 2.02, at height 0. The fifth point repeats the first to close the
    // square.
    EXPECT_EQ(polygons[1],
              "polygon_submit_f(5, 1.01999998, 0, 2.01999998, 0.980000019, 0, 2.01999998, 0.980000019, 0, "
              "1.98000002, 1.01999998, 0, 1.98000002, 1.01999998, 0, 2.01999998)");
}

TEST_F(SkeletonSubmit, OnlyFiguresOfOtherModelsAddTheSkeletonsOwnTurn) {
    sk_skeleton_rotate_y_set(human_, 90.0f);
    for (int32_t creator : {SK_MODEL_CREATOR_HUMAN, fourcc("OTHR")}) {
        sk_skeleton_model_creator_set(human_, creator);
        renderer_.calls.clear();
        auto* figure = new fsb_figure_submit_class(&renderer_, dn_dancer_hndl_indexed_get_f(document_, 0));
        figure->current_frame_change_e(0.0);
        // With the dancer's own turn at 0, any rotation in the first transform comes from the
        // skeleton.
        figure->turn_angle_set(0.0f);
        EXPECT_TRUE(figure->submit_f());
        figure->dispose();
        const std::vector<std::string> turns = renderer_.texts({"quaternion_transform_f"});
        ASSERT_FALSE(turns.empty());
        // The order is w, x, y, z. A turn of 90 degrees about y gives cos 45 and sin 45, both
        // 0.7071, in w and y; the human model gives the identity.
        EXPECT_EQ(turns[0], creator == SK_MODEL_CREATOR_HUMAN
                                ? "quaternion_transform_f(1, 0, 0, 0)"
                                : "quaternion_transform_f(0.707106769, 0, 0.707106769, 0)");
        expect_balanced();
    }
}

TEST_F(SkeletonSubmit, AJointsDisplayOfNoJointStillNamesAndPlacesEveryJoint) {
    JTS_SELECTION_HNDL none = keep(jts_joint_selection_create_f(human_));
    auto* figure = new fsb_figure_submit_class(&renderer_, dn_dancer_hndl_indexed_get_f(document_, 2));
    figure->current_frame_change_e(0.0);
    figure->joints_display_set(none);
    EXPECT_TRUE(figure->submit_f());
    figure->dispose();
    // Dancer 2 starts at 2 * 32000 = 64000, and its three joints follow as 64000 to 64002.
    EXPECT_EQ(renderer_.texts({"id_set"}),
              (std::vector<std::string>{"id_set(64000)", "id_set(64001)", "id_set(64002)"}));
    EXPECT_EQ(count("translate_f"), 1u + 2u) << "the figure, then every joint but the root";
    EXPECT_EQ(count("object_3d_submit_f"), 0u);
}

TEST_F(SkeletonSubmit, AnInterruptedRedrawDrawsNoPartButClosesEveryGroup) {
    DSV_DANCE_SERVICES_TYPE services{};
    // The service reports an interrupt every time it is asked, so the redraw counts as interrupted
    // from its very start.
    services.redraw_interrupt = [] { return true; };
    dsv_dance_services.install(services);
    auto* figure = new fsb_figure_submit_class(&renderer_, dn_dancer_hndl_indexed_get_f(document_, 0));
    figure->current_frame_change_e(0.0);
    EXPECT_TRUE(figure->submit_f());
    figure->dispose();
    // A single figure still names its three joints when interrupted; only the drawing of the parts
    // is left out.
    EXPECT_EQ(count("id_set"), 3u);
    EXPECT_EQ(count("object_3d_submit_f"), 0u);
    expect_balanced();

    renderer_.calls.clear();
    // The whole animation goes further than a single figure: it skips the dancers entirely, yet
    // must still stop the rendering once.
    auto* frame = new asb_animation_submit_class(&renderer_, document_);
    EXPECT_TRUE(frame->submit_f()) << "the renderer still finished its frame";
    frame->dispose();
    EXPECT_EQ(count("id_set"), 0u) << "the dancers of the pass are skipped";
    EXPECT_EQ(count("rendering_stop_f"), 1u);
    expect_balanced();
}

} // namespace

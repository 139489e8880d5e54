/*
 * Runs the walk generator on a dancer in a new document and looks at the key frames and foot
 * positions that come out. The order used is setup with a frame range, the step options, the start
 * pose, walk_do_f, and then either reading the walk's own dancer or inserting it into the real
 * one. Few results are asserted: the calls must succeed and leave no error behind, while sizes,
 * positions and key counts are printed for reading by eye.
 */
#include "walk_generator/gaitor_dancer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "dance/dance.h"
#include "dance/dancer.h"
#include "dance/dancer_frame.h"
#include "dance/key_frame.h"
#include "dance/key_frame_data.h"
#include "dt_data/dt_ordered_array.h"
#include "gen/fraction.h"
#include "skeleton/figure_files_fixture.h"
#include "skeleton/joint.h"

namespace {

class GaitorDancer : public FigureFilesFixture {
protected:
    // Done once for the whole suite, as the fraction set-up does not depend on any one test's
    // document.
    static void SetUpTestSuite() {
        FigureFilesFixture::SetUpTestSuite();
        fr_fraction_math_init_e();
    }
    void SetUp() override {
        FigureFilesFixture::SetUp();
        built_in_install();
        human_ = hms_human_skeleton_get_f();
        ASSERT_TRUE(human_);
        ASSERT_FALSE(dc_document_create_e(DC_KIND_GENERIC, &document_));
        // The dance becomes the document's root data, and the tests add their dancers to it
        // through the document.
        DT_DATA_HNDL dance = dn_dance_create_f(document_);
        ASSERT_TRUE(dance);
        dc_document_data_hndl_set(document_, dance);
    }
    void TearDown() override {
        // The generator goes first, while its document still exists. The undo data is disposed by
        // hand, and the document's reference is then cleared so that it does not point at freed
        // data.
        if (gaitor_) gaitor_->dispose();
        if (DT_DATA_HNDL undo = dc_document_undo_data_get_f(document_)) dt_data_dispose(undo);
        dc_document_undo_data_set(document_, nullptr);
        // A test that provokes an error must reset it before it ends, or it fails here.
        EXPECT_FALSE(em_error_occurred_f()) << "an error was left on the stack";
        FigureFilesFixture::TearDown();
    }
    // The generator is kept in gaitor_ for TearDown to dispose, so call this once per test: a
    // second call would overwrite the pointer to the first.
    gdc_gaitor_dancer_class* setup(DT_DATA_HNDL dancer, int32_t start, int32_t end, float fps = 30, int32_t first = -1) {
        gaitor_ = new gdc_gaitor_dancer_class;
        EXPECT_EQ(gaitor_->gaitor_dancer_setup_f(document_, dancer, start, end, dc_document_command_stamp_next_get_f(document_), fps, first), 0);
        return gaitor_;
    }
    static std::vector<int32_t> keys(DT_DATA_HNDL dancer, int32_t kind) {
        std::vector<int32_t> frames;
        DT_DATA_HNDL record = dt_data_field_hndl_get_f(dancer, kind);
        // Starting from -1 gives the first element, and a negative index ends the loop. The id in
        // each element's header is the frame number of the key, and the header is copied out so
        // that nothing depends on the alignment of the raw data.
        for (int32_t i = dt_data_element_next_get_f(record, -1); i >= 0; i = dt_data_element_next_get_f(record, i)) {
            DT_ELEMENT_HEADER_TYPE header;
            std::memcpy(&header, dt_data_element_index_ptr_get_f(record, i), sizeof header);
            frames.push_back(header.id);
        }
        return frames;
    }
    SK_SKELETON_HNDL human_ = nullptr;
    int32_t document_ = -1;
    gdc_gaitor_dancer_class* gaitor_ = nullptr;
};

TEST_F(GaitorDancer, Smoke) {
    DT_DATA_HNDL dancer = dn_dancer_add_f(document_, nullptr);
    ASSERT_TRUE(dancer);
    gdc_gaitor_dancer_class* g = setup(dancer, 0, 1);
    printf("height %f thigh %f\n", g->height_get_f(), g->engine_get_f().body.thigh);
    g->include_start_step_set(1);
    g->include_end_step_set(1);
    g->important_frames_only_set(0);
    g->step_count_set(3);
    g->start_pose_setup_f();
    ASSERT_EQ(g->walk_do_f(), 0);
    printf("frames %d\n", g->walk_frame_count_get_f());
    auto k = keys(g->walk_dancer_get_f(), DT_DATA_KIND_KEY_BODY_ANGLES);
    printf("body keys %zu first %d last %d\n", k.size(), k.front(), k.back());
    for (int32_t f = 0; f < 61; f += 6) { float x, z, t; drf_dancer_frame_location_get(g->walk_dancer_get_f(), f, &x, &z); drf_dancer_frame_turn_get(g->walk_dancer_get_f(), f, &t); printf("f %d loc %.3f %.3f turn %.1f\n", f, x, z, t); }
    // Up to here the walk is held in a dancer of its own. Only after the insert does it make sense
    // to count the keys of the document's dancer.
    EXPECT_FALSE(g->walk_insert_e());
    printf("dancer keys %zu\n", keys(dancer, DT_DATA_KIND_KEY_BODY_ANGLES).size());
}

} // namespace
namespace {
TEST_F(GaitorDancer, FeetExplore) {
    DT_DATA_HNDL dancer = dn_dancer_add_f(document_, nullptr);
    gdc_gaitor_dancer_class* g = setup(dancer, 0, 1);
    g->include_start_step_set(1); g->include_end_step_set(1); g->important_frames_only_set(0); g->step_count_set(3);
    g->start_pose_setup_f();
    ASSERT_EQ(g->walk_do_f(), 0);
    DT_DATA_HNDL w = g->walk_dancer_get_f();
    {
        SJV_VALUES_HNDL pose = sjv_joints_values_create_f(human_);
        // Transforming a joint's own origin gives the joint's position in the pose, printed next
        // to its stored offset for comparison.
        for (int16_t j : {0, 36, 37, 38, 39}) { coord3 o{0,0,0}, p, off; sjv_joint_coord_transform(pose, j, &o, &p, 1); skj_joint_offset_get_e(human_, j, &off);
            printf("joint %d at %.3f %.3f %.3f offset %.3f %.3f %.3f\n", j, p.x, p.y, p.z, off.x, off.y, off.z); }
        printf("unitize %f default height %f\n", sk_skeleton_unitize_scale_factor_get_f(human_), sk_skeleton_default_height_get_f(human_));
        sjv_joints_values_dispose(pose);
    }
    // Each round gets a pose of its own and must dispose it.
    for (int32_t f = 0; f <= 60; ++f) {
        SJV_VALUES_HNDL pose = ky_key_frame_joints_values_get_f(w, f);
        float x, z; drf_dancer_frame_location_get(w, f, &x, &z);
        coord3 o{0,0,0}, ra, la, rt, lt;
        sjv_joint_coord_transform(pose, 38, &o, &ra, 1); sjv_joint_coord_transform(pose, 42, &o, &la, 1);
        sjv_joint_coord_transform(pose, 39, &o, &rt, 1); sjv_joint_coord_transform(pose, 43, &o, &lt, 1);
        const float u = sk_skeleton_unitize_scale_factor_get_f(human_);
        // Joint positions are in the skeleton's units, so they are scaled before the dancer's
        // location is added. The location has only x and z, so the heights are the scaled y alone.
        printf("f %2d R ankle %.3f %.3f %.3f toe y %.3f | L ankle %.3f %.3f %.3f toe y %.3f\n", f, x + u*ra.x, u*ra.y, z + u*ra.z, u*rt.y, x + u*la.x, u*la.y, z + u*la.z, u*lt.y);
        sjv_joints_values_dispose(pose);
    }
}
}
namespace {
TEST_F(GaitorDancer, FemaleExplore) {
    SK_SKELETON_HNDL female = hms_human_skeleton_get_by_name_f("Female");
    ASSERT_TRUE(female);
    DT_DATA_HNDL dancer = dn_dancer_add_f(document_, female);
    ASSERT_TRUE(dancer);
    // The cast through bool prints only whether a joint map was found, not its address.
    printf("mapping needed %d map %p\n", jtm_joint_mapping_needed_f(human_, dr_dancer_skeleton_get_f(dancer)), (void*)(bool)sjm_skeleton_joint_map_find_f(human_, dr_dancer_skeleton_get_f(dancer), 0));
    gaitor_ = new gdc_gaitor_dancer_class;
    // Called directly and not through setup(), which expects a result of 0. Here the result is
    // only printed.
    int32_t r = gaitor_->gaitor_dancer_setup_f(document_, dancer, 0, 1, 5, 30, -1);
    printf("setup %d err %d height %f thigh %f shank %f prop %f %f %f\n", r, em_error_occurred_f(), gaitor_->height_get_f(), gaitor_->engine_get_f().body.thigh, gaitor_->engine_get_f().body.shank, gaitor_->engine_get_f().proportions[2], gaitor_->engine_get_f().proportions[3], gaitor_->engine_get_f().proportions[6]);
    // The message has to be read before the reset, and the reset is needed for the error check in
    // TearDown to pass.
    char m[256]; em_error_message_get(m, 200); printf("%s\n", m); em_error_reset();
}
}

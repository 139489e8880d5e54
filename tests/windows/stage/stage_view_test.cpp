// The stage view: its fresh settings, the projection's divisors by floor size, older view
// records, and ghosts at the neighbouring location keys.
#include "stage_fixture.h"

#include "dance/stage_floor.h"
#include "host/memory/memory.h"
#include "stage/stage_view.h"

namespace {

using StageView = StageTest;

// The view is created straight from the stage view class, so the values checked are those it is
// born with. Looping play sets it apart from the stage window's own view, which is why both are
// asked.
TEST_F(StageView, AFreshViewLooksTenDegreesDownFromThreeThousandInOutline) {
    svc_stage_view_class* plain = svc_stage_view_class::stage_view_create_f(view_, 99, 0, 0, 150, 150);
    ASSERT_NE(plain, nullptr);
    EXPECT_FLOAT_EQ(plain->rotate_get_f(0), -10.0f);
    EXPECT_FLOAT_EQ(plain->rotate_get_f(1), 0.0f);
    EXPECT_EQ(plain->origin_get_f(2), 3000);
    EXPECT_EQ(svc_stage_view_body_type_get_f(plain), 16);
    EXPECT_EQ(svc_stage_view_paths_flag_get_f(plain), SVC_PATHS_NONE);
    EXPECT_FALSE(plain->continuous_play_enabled_get_f()) << "a plain view plays through once";
    EXPECT_FALSE(plain->playing_f());
    EXPECT_EQ(plain->document_id_get_f(), -1);
    plain->dispose();
    EXPECT_TRUE(view_->continuous_play_enabled_get_f()) << "the window's view may loop";
}

TEST(StageViewDivisors, FollowTheFloorsLargerSide) {
    struct row {
        float metres;
        int16_t x_y, z;
    };
    // Rows sit on both sides of a step: 15 metres gives 1 and 1 while 15.01 gives 2 and 2, and 75
    // gives 3 and 4 while 76 gives 4 and 8. In these rows z doubles whenever x_y grows by one.
    for (const row& r : {row{16, 2, 2}, row{60, 3, 4}, row{15, 1, 1}, row{15.01f, 2, 2}, row{75, 3, 4}, row{76, 4, 8},
                         row{200.5f, 5, 16}, row{501, 6, 32}, row{0, 1, 1}}) {
        // Both start at 0, which no row expects, so an output left unwritten fails.
        int16_t x_y = 0, z = 0;
        svc_stage_view_scale_divisors_get(r.metres, &x_y, &z);
        EXPECT_EQ(x_y, r.x_y) << r.metres;
        EXPECT_EQ(z, r.z) << r.metres;
    }
}

TEST_F(StageView, TheProjectionTakesItsDivisorsFromTheDancesFloor) {
    DT_DATA_HNDL floor = dn_dance_stage_floor_get_f(document_);
    ASSERT_TRUE(floor);
    auto* f = *floor.as<SF_STAGE_FLOOR_TYPE_STRUCT>();
    // The larger side decides: a depth of 60 should give the 3 and 4 of the 60 metre row above.
    f->stage_width = 20.0f;
    f->stage_depth = 60.0f;
    view_->current_view_push_set();
    SKD_SKELETON_DRAW_PARAMS_TYPE_STRUCT params{};
    view_->drawing_parameters_set(&params);
    // The divisors are globals, so they are read while the view is still current, before the pop.
    EXPECT_EQ(gm_3d_scale_divisor_x_y, 3);
    EXPECT_EQ(gm_3d_scale_divisor_z, 4);
    ve_view_class::current_view_pop();
}

TEST_F(StageView, AnOlderShorterRecordReadsTheOutlineStyleAndGrowsWhenSet) {
    SV_STAGE_VIEW_HNDL record = view_->record_get_f();
    // As an older program wrote it: without the drawing style.
    constexpr int32_t kOlder = SVC_RECORD_SIZE - 4;
    // The handle itself is cut four bytes short, and both sizes in its header must then agree with
    // it.
    ASSERT_EQ(hm_handle_resize(record.number(), kOlder), 0);
    (*record)->data_header.size = kOlder;
    (*record)->data_header.fixed_size = kOlder;
    EXPECT_EQ(svc_stage_view_body_type_get_f(view_), 16);
    svc_stage_view_body_type_set(view_, 8);
    // The setter has to lengthen the record to its full size before the style has a place in it.
    EXPECT_EQ(hm_handle_size(record.number()), SVC_RECORD_SIZE);
    EXPECT_EQ(svc_stage_view_body_type_get_f(view_), 8);
}

TEST_F(StageView, GhostsStandAtTheNeighbouringLocationKeys) {
    DT_DATA_HNDL dancer = dancer_add(0.0f, 0.0f);
    ASSERT_TRUE(dancer);
    // With x at 0, 1.5 and 3 metres on frames 0, 10 and 20, frame 14 lies between two keys: ghost
    // 255 should match frame 10 and ghost 1 frame 20.
    location_set(dancer, 10, 1.5f, 0.0f);
    location_set(dancer, 20, 3.0f, 0.0f);
    const gm_2d_rect_type at10 = drawn_bounds(10), at14 = drawn_bounds(14), at20 = drawn_bounds(20);
    ASSERT_FALSE(gm_2d_rect_empty(&at14));
    // Were these equal, a ghost drawn at the frame itself would pass for one drawn at the key.
    ASSERT_NE(at10.left, at14.left) << "the dancer moves between the keys";
    const gm_2d_rect_type previous = drawn_bounds(14, 255), next = drawn_bounds(14, 1);
    EXPECT_EQ(previous.left, at10.left);
    EXPECT_EQ(previous.right, at10.right);
    EXPECT_EQ(next.left, at20.left);
    EXPECT_EQ(next.right, at20.right);
    const gm_2d_rect_type past_last = drawn_bounds(25, 1);
    EXPECT_TRUE(gm_2d_rect_empty(&past_last)) << "no next key, no ghost";
}

} // namespace

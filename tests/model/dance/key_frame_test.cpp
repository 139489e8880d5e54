/*
 * Checks how a dancer's keys become values at a given time, first for plain heights and then for
 * whole poses under the interpolation modes. Tests write keys to the dancer's records and call the
 * search functions, whose result tells the cases apart: 0 for no keys, 2 when the whole frame is a
 * key and 1 otherwise. Later tests cover key lookup across records, undo, one-frame copies, and
 * the choice of skeleton with its textures. A test that changes what the skeleton choice depends
 * on drops the dancer's memory-only fields before asking again.
 */
#include "dance/key_frame.h"

#include "dance/interp_modes.h"
#include "dance_fixture.h"
#include "dt_data/dt_data_variables.h"
#include "core/strings.h"
#include "file/file_paths.h"
#include "render/pixmap.h"
#include "render/surface_attributes.h"
#include "skeleton/human_skeleton.h"
#include "skeleton/skeleton_file.h"
#include "skeleton/joint_values.h"

namespace {

// Gives each test one three-joint dancer with its height and body records at hand. The base SetUp
// has to run first, since the dancer is added to what it builds.
class KeyFrames : public DanceFixture {
protected:
    void SetUp() override {
        DanceFixture::SetUp();
        dancer_ = add_dancer();
        heights_ = dt_data_field_hndl_get_f(dancer_, DT_DATA_KIND_KEY_HEIGHTS);
        body_ = dt_data_field_hndl_get_f(dancer_, DT_DATA_KIND_KEY_BODY_ANGLES);
    }
    void heights(std::initializer_list<std::pair<int32_t, float>> keys) {
        // A failed assertion leaves only this helper, so the calling test still runs on. The keys
        // carry undo number 1.
        for (auto [frame, y] : keys) ASSERT_TRUE(drf_dancer_frame_altitude_set(dancer_, frame, y, 1));
    }
    // The dancer's pose at a time, joint angles about y in degrees.
    std::array<float, 3> pose_at(double time) {
        SJV_VALUES_HNDL values = ky_key_frame_joints_values_create_f(dancer_);
        result_ = ky_key_frame_interp_angles_get_f(dancer_, time, values);
        std::array<float, 3> out{};
        for (int16_t j = 0; j < 3; ++j) {
            uq_quaternion q;
            sjv_joint_orientation_get(values, j, &q);
            out[j] = y_degrees(q);
        }
        sjv_joints_values_dispose(values);
        return out;
    }
    DT_DATA_HNDL dancer_, heights_, body_;
    int16_t result_ = -1;
};

TEST_F(KeyFrames, KeySearchHoldsAndInterpolatesBetweenKeys) {
    heights({{10, 1.0f}, {20, 3.0f}});
    struct Case {
        int32_t frame;
        int16_t result;
        float y;
    };
    // Before the first key and after the last the nearest key's height holds. Between them it is
    // linear: frame 15 gives 1 + 2 * 5/10 = 2 and frame 19 gives 1 + 2 * 9/10 = 2.8.
    for (const Case c : {Case{5, 1, 1.0f}, Case{9, 1, 1.0f}, Case{10, 2, 1.0f}, Case{15, 1, 2.0f}, Case{19, 1, 2.8f},
                         Case{20, 2, 3.0f}, Case{25, 1, 3.0f}}) {
        float y = -99.0f;
        EXPECT_EQ(ky_key_frame_interp_get_f(heights_, c.frame, &y, ky_key_frame_interp_function_height_f, nullptr),
                  c.result)
            << c.frame;
        EXPECT_NEAR(y, c.y, 1e-5f) << c.frame;
    }
    float y = -99.0f;
    EXPECT_EQ(ky_key_frame_interp_between_key_get_f(heights_, 10.5, &y, ky_key_frame_interp_between_function_height_f,
                                                    nullptr, 0),
              2)
        << "the whole frame is a key";
    // Time 10.5 is a twentieth of the way from 10 to 20, so the height is 1 + 2 * 0.05 = 1.1 even
    // though the result reports a key.
    EXPECT_NEAR(y, 1.1f, 1e-5f);
}

TEST_F(KeyFrames, NoKeysGiveTheDefaults) {
    const uq_quaternion rest = turn_y(30);
    // A default of 30 degrees tells the default pose apart from a pose of zeros.
    skj_joint_orientation_default_set_e(human_, 1, &rest);
    float y = -99.0f;
    EXPECT_EQ(ky_key_frame_interp_get_f(heights_, 5, &y, ky_key_frame_interp_function_height_f, nullptr), 0);
    EXPECT_EQ(y, 0.0f);
    const auto pose = pose_at(5);
    EXPECT_EQ(result_, 0);
    EXPECT_NEAR(pose[1], 30.0f, 0.1f) << "the skeleton's default pose";
    EXPECT_NEAR(pose[0], 0.0f, 0.1f);
}

TEST_F(KeyFrames, ModesBetweenBodyKeys) {
    body_key(dancer_, 10, 0, 20, 0);
    body_key(dancer_, 20, 0, 40, 0);
    body_key(dancer_, 30, 0, 80, 0);
    struct Case {
        char mode;
        double time;
        float joint1;
    };
    // Joint 1 goes 20, 40, 80. Halfway through the first interval modes 0, 3 and 7 give 30, while
    // mode 1 holds 20 up to frame 19 and jumps to 40 on the key. Before the first key modes 0 and
    // 1 show its 20 degrees.
    for (const Case c : {Case{0, 15, 30}, Case{7, 15, 30}, Case{3, 15, 30}, Case{1, 15, 20}, Case{1, 19, 20},
                         Case{1, 20, 40}, Case{2, 20, 40}, Case{0, 5, 20}, Case{1, 5, 20}, Case{0, 35, 80}}) {
        dr_dancer_joint_angles_interp_mode_set(dancer_, c.mode);
        EXPECT_NEAR(pose_at(c.time)[1], c.joint1, 0.3f) << "mode " << int(c.mode) << " at " << c.time;
    }
    dr_dancer_joint_angles_interp_mode_set(dancer_, 2);
    const float spline = pose_at(15)[1];
    // The neighbouring keys bend the curve, so only a band around the linear 30 is checked.
    EXPECT_GT(spline, 25.0f);
    EXPECT_LT(spline, 35.0f);
    EXPECT_NEAR(pose_at(5)[1], 0.0f, 0.1f) << "before the first key a spline shows the default pose";
}

TEST_F(KeyFrames, LabanHoldsAJointThatBarelyMoves) {
    uq_quaternion from[3] = {turn_y(0), turn_y(10), turn_y(0)};
    uq_quaternion to[3] = {from[0], from[1], turn_y(90)};
    // Joint 1 now differs by a single unit in w, small enough for this mode to hold it; joint 2
    // makes a real turn for contrast.
    to[1].w = static_cast<int16_t>(to[1].w + 1);
    ASSERT_FALSE(dt_data_undoable_element_replace_data_e(body_, 1, from, 0));
    ASSERT_FALSE(dt_data_undoable_element_replace_data_e(body_, 1, to, 10));
    dr_dancer_joint_angles_interp_mode_set(dancer_, 3);
    SJV_VALUES_HNDL values = ky_key_frame_joints_values_create_f(dancer_);
    // Just before the second key a joint that moves is nearly at its end: joint 2 is at 0.999 * 90
    // = 89.9 degrees, while joint 1 still has the first key's exact numbers.
    ky_key_frame_interp_angles_get_f(dancer_, 9.99, values);
    uq_quaternion q;
    sjv_joint_orientation_get(values, 1, &q);
    EXPECT_EQ(q.w, from[1].w);
    EXPECT_EQ(q.axis.y, from[1].axis.y);
    sjv_joint_orientation_get(values, 2, &q);
    EXPECT_NEAR(y_degrees(q), 89.9f, 0.5f);
    sjv_joints_values_dispose(values);
}

TEST_F(KeyFrames, KeyIdsAcrossRecords) {
    // Three records with one key each: turn at 4, body at 7, height at 10. The lookups must merge
    // them, and give -1 past the last.
    heights({{10, 1.0f}});
    drf_dancer_frame_turn_set(dancer_, 4, 90.0f, 1);
    body_key(dancer_, 7, 0, 0, 0);
    EXPECT_EQ(ky_key_frame_previous_key_id_get_f(dancer_, 7, nullptr), 4) << "never the frame itself";
    EXPECT_EQ(ky_key_frame_next_key_id_get_f(dancer_, 7, nullptr), 10);
    EXPECT_EQ(ky_key_frame_next_key_id_get_f(dancer_, 10, nullptr), -1);
    DT_DATA_HNDL active = ac_data_active_create_f();
    // With heights switched off, the key at 10 no longer counts and nothing follows 7.
    ac_data_active_set_e(active, DT_DATA_KIND_KEY_HEIGHTS, 0);
    EXPECT_EQ(ky_key_frame_next_key_id_get_f(dancer_, 7, active), -1) << "inactive kinds are skipped";
    dt_data_dispose(active);
    EXPECT_EQ(ky_key_frame_last_key_get_f(dancer_), 10);
    EXPECT_EQ(ky_key_frame_height_max_get_f(dancer_), 1);
}

TEST_F(KeyFrames, DeletedKeysAreInvisibleUntilUndone) {
    heights({{10, 1.0f}, {20, 3.0f}});
    // Covers the one frame 20. The clear is undo number 2, apart from the keys' number 1, so it
    // can be undone alone.
    DT_SELECTION_TYPE range{20, 21, 0, 0};
    ASSERT_FALSE(dt_data_undoable_clear_e(heights_, 2, &range));
    EXPECT_EQ(ky_key_frame_last_key_get_f(dancer_), 10);
    ky_key_frame_undo(dancer_, 2);
    EXPECT_EQ(ky_key_frame_last_key_get_f(dancer_), 20);
}

TEST_F(KeyFrames, AssumingAPoseForSelectedJointsKeepsTheOthersInterpolated) {
    body_key(dancer_, 0, 10, 10, 10);
    body_key(dancer_, 10, 30, 30, 30);
    SJV_VALUES_HNDL pose = ky_key_frame_joints_values_create_f(dancer_);
    const uq_quaternion turned = turn_y(90);
    // All joints of the pose are turned, including the unselected one, so ignoring the selection
    // would show 90 at joint 1 and not the 20 halfway between 10 and 30.
    for (int16_t j = 0; j < 3; ++j) sjv_joint_orientation_set(pose, j, &turned);
    JTS_SELECTION_HNDL selection = jts_joint_selection_create_f(human_);
    jts_joint_selection_set(selection, 0, true);
    jts_joint_selection_set(selection, 2, true);
    ASSERT_FALSE(ky_key_frame_angles_assume_e(dancer_, 5, 2, pose, selection));
    const auto at5 = pose_at(5);
    EXPECT_EQ(result_, 2);
    EXPECT_NEAR(at5[0], 90.0f, 0.2f);
    EXPECT_NEAR(at5[1], 20.0f, 0.2f) << "the unselected joint keeps its in-between rotation";
    EXPECT_NEAR(at5[2], 90.0f, 0.2f);
    jts_joint_selection_dispose(selection);
    sjv_joints_values_dispose(pose);
}

TEST_F(KeyFrames, AOneFrameCopyHoldsOneKeyPerRecord) {
    heights({{10, 1.0f}, {20, 3.0f}});
    body_key(dancer_, 0, 0, 0, 0);
    body_key(dancer_, 20, 0, 40, 0);
    DT_DATA_HNDL copy = ky_key_frame_duplicate_f(dancer_, 15);
    ASSERT_TRUE(copy);
    DT_DATA_HNDL copied = dt_data_field_hndl_get_f(copy, DT_DATA_KIND_KEY_HEIGHTS);
    ASSERT_EQ(dt_data_element_count_get_f(copied), 1);
    float y = 0;
    ky_key_frame_interp_get_f(copied, 15, &y, ky_key_frame_interp_function_height_f, nullptr);
    EXPECT_NEAR(y, 2.0f, 1e-5f);
    EXPECT_EQ(dt_data_element_count_get_f(dt_data_field_hndl_get_f(copy, DT_DATA_KIND_KEY_BODY_ANGLES)), 1);
    dt_data_dispose(copy);
    struct Case {
        int32_t start, end, height_keys;
    };
    // The range 15 to 16 adds a height key at 15 to those at 10 and 20, giving 3; the range 10 to
    // 20 adds none. The body record is cut to one key in both cases.
    for (const Case c : {Case{15, 16, 3}, Case{10, 20, 2}}) {
        copy = ky_key_frame_duplicate_selection_f(dancer_, c.start, c.end, 15);
        ASSERT_TRUE(copy);
        EXPECT_EQ(dt_data_element_count_get_f(dt_data_field_hndl_get_f(copy, DT_DATA_KIND_KEY_HEIGHTS)), c.height_keys)
            << "other records keep their keys, keyed at the frame only for a one-frame range";
        EXPECT_EQ(dt_data_element_count_get_f(dt_data_field_hndl_get_f(copy, DT_DATA_KIND_KEY_BODY_ANGLES)), 1);
        dt_data_dispose(copy);
    }
}

TEST_F(KeyFrames, AWrongSizedSkeletonIsReplacedByAnUnlinkedOne) {
    // Five joints cannot match body keys made for three, so this skeleton has to be passed over.
    DT_DATA_HNDL other = sk_skeleton_unlinked_create_f(5);
    ASSERT_TRUE(other);
    dt_data_element_hndl_insert_e(dancer_, other, -1);
    dtm_data_memory_only_field_dispose(dancer_);
    DT_DATA_HNDL used = ky_key_frame_skeleton_get_f(dancer_);
    EXPECT_NE(used, other);
    EXPECT_EQ(skj_joint_count_get_f(used), 3);
}

TEST_F(KeyFrames, AFigureLendsItsJointTexturesToDancersWithoutTheirOwn) {
    // Joint 1's texture is the figure's only; joint 2 has one of the dancer's own.
    JOT_JOINT_TEXTURE_HNDL skin = jot_skeleton_joint_texture_get_or_create_f(human_, 1);
    ASSERT_TRUE(jot_joint_texture_pixmap_hndl_get_or_create_f(skin));
    (*skin)->rotation = 0.5f;
    JOT_JOINT_TEXTURE_HNDL figure_two = jot_skeleton_joint_texture_get_or_create_f(human_, 2);
    ASSERT_TRUE(jot_joint_texture_pixmap_hndl_get_or_create_f(figure_two));
    JOT_JOINT_TEXTURE_HNDL own = jot_joint_texture_create_f();
    ASSERT_TRUE(jot_joint_texture_pixmap_hndl_get_or_create_f(own));
    ASSERT_TRUE(jot_texture_hndl_insert_f(own, dancer_, 2));
    dtm_data_memory_only_field_dispose(dancer_);
    ASSERT_EQ(ky_key_frame_skeleton_get_f(dancer_), human_);

    JOT_JOINT_TEXTURE_HNDL lent = jot_joint_texture_get_from_dancer_f(dancer_, 1);
    ASSERT_TRUE(lent);
    EXPECT_NE(lent, skin);
    EXPECT_TRUE(dt_data_memory_only_get_f(lent.as<DT_DATA_HEADER_TYPE_STRUCT>()));
    EXPECT_EQ(pix_pixmap_get_f(lent), pix_pixmap_get_f(skin)) << "the pixmap is shared";
    EXPECT_TRUE(jot_textures_compare(lent, skin));
    EXPECT_EQ(jot_joint_texture_get_from_dancer_f(dancer_, 2), own);

    // Resolving again replaces the lent copy, not the dancer's own.
    dtm_data_memory_only_field_dispose(dancer_);
    ky_key_frame_skeleton_get_f(dancer_);
    // A count of 1 shows that the earlier loan was not left beside the new one.
    EXPECT_EQ(dt_data_element_count_get_f(jat_attrib_group_get_from_dancer_f(dancer_, 1)), 1);
    EXPECT_EQ(jot_joint_texture_get_from_dancer_f(dancer_, 2), own);
    // These textures were put on the fixture's figure, not on the dancer, so the test takes them
    // off itself.
    jat_skeleton_attrib_array_delete_f(human_);
}

} // namespace

namespace {

TEST_F(KeyFrames, AnOlderFigureFileNameFindsItsNewerFile) {
    // The built-in folder holds the figure under its newer name only.
    const FM_FILE_IDENTIFIER_TYPE newer = human_stand_in_.figure_save("male modern.zvs", 3);
    FM_FILE_IDENTIFIER_TYPE file;
    fmi_file_identifier_null_set(&file);
    fmi_file_identifier_name_set_f(&file, "M_Modern.zvs");
    DT_DATA_HNDL path = fp_file_path_create_f();
    ASSERT_TRUE(path);
    fp_file_path_set_e(path, &file);
    // Cleared here so that the error check further down sees only what was raised from this point
    // on.
    em_error_reset();
    ASSERT_FALSE(dt_data_element_hndl_insert_e(dancer_, path, -1));
    dtm_data_memory_only_field_dispose(dancer_);
    const SK_SKELETON_HNDL used = ky_key_frame_skeleton_get_f(dancer_);
    const int32_t read = dc_document_find_by_file_idenitier_f(&newer);
    ASSERT_NE(read, DC_NO_DOCUMENT) << "the newer file was read";
    EXPECT_EQ(used, sdc_skeleton_document_skeleton_get_f(read));
    EXPECT_TRUE(dt_data_field_hndl_get_f(dancer_, DT_DATA_KIND_SKELETON)) << "a box copy keeps the dance drawable";
    EXPECT_FALSE(em_error_occurred_f());
    // Without the dancer nobody holds the figure: its document closes.
    EXPECT_FALSE(dr_dancer_delete_e(document_, dr_dancer_id_get_f(dancer_)));
    EXPECT_EQ(dc_document_find_by_file_idenitier_f(&newer), DC_NO_DOCUMENT);
}

} // namespace

#include "dance/dancer.h"

#include <cstring>

#include "dance/dance_selection.h"
#include "dance_fixture.h"
#include "skeleton/joint_data.h"

namespace {

class Dancers : public DanceFixture {
protected:
    void SetUp() override {
        DanceFixture::SetUp();
        dancer_ = add_dancer();
    }
    // Looks the record up on each call and returns a pointer into it, so a test can store values
    // without going through the setters.
    DR_DANCER_INFO_TYPE* info() {
        return *dr_dancer_info_get_f(dancer_, DT_DATA_KIND_DANCER_INFO).as<DR_DANCER_INFO_TYPE>();
    }
    DT_DATA_HNDL dancer_;
};

TEST_F(Dancers, ANewDancerIsPlacedColouredAndNamed) {
    EXPECT_EQ(info()->normal_color_index, 5);
    int16_t x = 0, y = 0;
    dr_dancer_line_width_get(dancer_, &x, &y);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(dr_dancer_color_scheme_get_f(dancer_), 1);
    EXPECT_TRUE(drf_dancer_frame_is_key_f(dancer_, 0, DT_DATA_KIND_KEY_LOCATIONS)) << "placed at frame 0";
    EXPECT_EQ(ky_key_frame_joint_count_get_f(dancer_), 3) << "body keys sized to the figure";
    EXPECT_EQ(dr_dancer_orientations_count_get_f(dancer_), 3);
    EXPECT_EQ(dr_dancer_skeleton_get_f(dancer_), human_);
}

TEST_F(Dancers, PaletteIndexWrapsOverThePalette) {
    DSV_DANCE_SERVICES_TYPE services{};
    services.palette_size_get = [] { return int16_t{8}; };
    dsv_dance_services.install(services);
    // With a palette of eight colours the index has to stay within 0 to 7. This dancer is made
    // without a document, so the test disposes of it.
    DT_DATA_HNDL third = dr_dancer_create_f(3, 'D', nullptr);
    ASSERT_TRUE(third);
    EXPECT_EQ((*dr_dancer_info_get_f(third, DT_DATA_KIND_DANCER_INFO).as<DR_DANCER_INFO_TYPE>())->normal_color_index,
              6);
    dt_data_dispose(third);
}

TEST_F(Dancers, HeightsNearZeroReadTheFiguresHeight) {
    const float standard = sk_skeleton_default_height_get_f(human_);
    struct Case {
        float stored, read;
    };
    // The limit lies between 0.00005 and 0.0002: a stored height below it reads as the figure's
    // default height, one above it reads back as stored.
    for (const Case c : {Case{0.00005f, standard}, Case{0.0002f, 0.0002f}, Case{1.8f, 1.8f}}) {
        info()->dancer_height = c.stored;
        EXPECT_EQ(dr_dancer_height_get_f(dancer_), c.read) << c.stored;
    }
}

TEST_F(Dancers, SettingsAndTheirDefaultsWithoutARecord) {
    dr_dancer_line_width_set(dancer_, 2, 3);
    int16_t x = 0, y = 0;
    dr_dancer_line_width_get(dancer_, &x, &y);
    EXPECT_EQ(x, 2);
    EXPECT_EQ(y, 3);
    dr_dancer_transfer_mode_set(dancer_, 0);
    EXPECT_EQ(dr_dancer_transfer_mode_get_f(dancer_), 8);
    dr_dancer_pin_to_floor_set(dancer_, 0);
    // The record keeps the opposite of the setting, so turning the pin off stores 1.
    EXPECT_EQ(info()->dont_pin_to_floor, 1);
    dr_dancer_name_set(dancer_, "A name far longer than the sixty characters a dancer's name field can hold here");
    char name[DR_DANCER_NAME_SIZE];
    dr_dancer_name_get(dancer_, name);
    EXPECT_EQ(std::strlen(name), 59u);

    // A dancer without an info record: the getters answer width 1, mode 8, pinned and unlocked,
    // and setting the lock must simply return.
    DT_DATA_HNDL bare = dt_data_directory_create_f(DT_DATA_KIND_DANCER);
    dr_dancer_line_width_get(bare, &x, &y);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 1);
    EXPECT_EQ(dr_dancer_transfer_mode_get_f(bare), 8);
    EXPECT_TRUE(dr_dancer_pin_to_floor_get_f(bare));
    EXPECT_EQ(dr_dancer_lock_get_f(bare), 0);
    dr_dancer_lock_set(bare, 1);
    dt_data_dispose(bare);
}

TEST_F(Dancers, JointColoursComeFromTheNearestAncestor) {
    ASSERT_TRUE(dr_dancer_joints_color_table_get_f(dancer_));
    DT_DATA_HNDL table = dt_data_field_hndl_get_f(dancer_, DR_DATA_KIND_JOINT_COLORS);
    const gm_color_type red{0xffff, 0, 0, 0};
    ASSERT_TRUE(dr_dancer_joint_color_set_f(dancer_, 1, &red));
    // Two elements cover joints 0 and 1 only. Joint 2 then takes its red from joint 1; the false
    // answer tells that the colour is inherited, but it is filled in all the same.
    dt_data_element_count_set_e(table, 2);
    gm_color_type out{};
    EXPECT_FALSE(dr_dancer_joint_color_get_f(dancer_, 2, &out)) << "joint 2 is beyond the table";
    EXPECT_EQ(out.red, 0xffff);
    EXPECT_TRUE(dr_dancer_joint_color_get_f(dancer_, 1, &out));
}

TEST_F(Dancers, HeightChangesScaleThePath) {
    info()->dancer_height = 1.5f;
    drf_dancer_frame_location_set(dancer_, 5, 2.0f, 4.0f, 1);
    drf_dancer_frame_altitude_set(dancer_, 5, 1.0f, 1);
    // Going from 1.5 to 3 is a factor of 2, so x, z and the altitude double. Undoing stamp 2
    // further down brings x back to 2, although a call under stamp 3 came in between.
    EXPECT_TRUE(dr_dancer_height_set_and_positions_scale_f(dancer_, 3.0f, 2));
    float x = 0, z = 0, y = 0;
    drf_dancer_frame_location_get(dancer_, 5, &x, &z);
    drf_dancer_frame_altitude_get(dancer_, 5, &y);
    EXPECT_FLOAT_EQ(x, 4.0f);
    EXPECT_FLOAT_EQ(z, 8.0f);
    EXPECT_FLOAT_EQ(y, 2.0f);
    EXPECT_FLOAT_EQ(dr_dancer_height_get_f(dancer_), 3.0f);
    EXPECT_TRUE(dr_dancer_height_set_and_positions_scale_f(dancer_, 3.0f, 3)) << "a factor of 1 changes nothing";
    ky_key_frame_undo(dancer_, 2);
    drf_dancer_frame_location_get(dancer_, 5, &x, &z);
    EXPECT_FLOAT_EQ(x, 2.0f);
}

TEST_F(Dancers, VoicesAreKeptInTheirOwnRecord) {
    TTS_VOICE_DESCRIPTION_TYPE voice{};
    EXPECT_FALSE(dr_dancer_voice_descrition_get_f(dancer_, &voice));
    voice.age = 30;
    std::strcpy(voice.name, "Clara");
    // This setter answers true on success, where drf_dancer_frame_note_set_e answers zero.
    ASSERT_TRUE(dr_dancer_voice_descrition_set_e(dancer_, &voice));
    TTS_VOICE_DESCRIPTION_TYPE back{};
    EXPECT_TRUE(dr_dancer_voice_descrition_get_f(dancer_, &back));
    EXPECT_STREQ(back.name, "Clara");
    EXPECT_EQ(back.age, 30);
}

// Picking: the drawing service reports hit level 1 for dancer 0 and 2 for dancer 1.
void hit_by_id(DT_DATA_HNDL dancer, int32_t, SKD_SKELETON_DRAW_PARAMS_TYPE_STRUCT* params) {
    params->selected = static_cast<int16_t>(dr_dancer_id_get_f(dancer) + 1);
    params->bounds = {10, 10, 20, 20};
}

TEST_F(Dancers, PickingSelectsOnlyTheHighestLevel) {
    DT_DATA_HNDL second = add_dancer();
    DSV_DANCE_SERVICES_TYPE services{};
    services.key_frame_do = hit_by_id;
    dsv_dance_services.install(services);
    // In the first round level 1 comes before level 2, so the second dancer has to replace the
    // first. In the reversed round level 2 is already selected and level 1 must not join it. Both
    // rounds end with dancer 1 alone.
    for (bool reversed : {false, true}) {
        DT_DATA_HNDL selection = dn_dance_selection_create_f();
        SKD_SKELETON_DRAW_PARAMS_TYPE_STRUCT params;
        params.mode = SKD_MODE_PICK;
        DT_DATA_HNDL order[2] = {reversed ? second : dancer_, reversed ? dancer_ : second};
        for (DT_DATA_HNDL d : order) EXPECT_FALSE(dr_dancer_frame_do(d, 4, &params, selection));
        ASSERT_EQ(dn_dance_selection_count_get_f(selection), 1) << reversed;
        EXPECT_EQ(dn_dance_selection_dancer_id_get_f(selection, 0), 1) << reversed;
        EXPECT_EQ(dn_dance_selection_start_get_f(selection), 4);
        dn_dance_selection_dispose(selection);
    }
}

TEST_F(Dancers, ALockedDancerIsDrawnButNeverPicked) {
    // Static so that the lambda can count without a capture. The value outlives a run of the test,
    // so it is set to 0 again each time.
    static int drawn = 0;
    drawn = 0;
    DSV_DANCE_SERVICES_TYPE services{};
    services.key_frame_do = [](DT_DATA_HNDL d, int32_t f, SKD_SKELETON_DRAW_PARAMS_TYPE_STRUCT* p) {
        ++drawn;
        hit_by_id(d, f, p);
    };
    dsv_dance_services.install(services);
    dr_dancer_lock_set(dancer_, 1);
    DT_DATA_HNDL selection = dn_dance_selection_create_f();
    SKD_SKELETON_DRAW_PARAMS_TYPE_STRUCT params;
    params.mode = SKD_MODE_PICK;
    dr_dancer_frame_do(dancer_, 0, &params, selection);
    EXPECT_EQ(dn_dance_selection_count_get_f(selection), 0);
    // For a pick the lock is honoured before the drawing service is called, not by dropping its
    // hit afterwards.
    EXPECT_EQ(drawn, 0);
    params.mode = SKD_MODE_DRAW;
    // Cleared so that the bottom edge checked below can only come from this drawing call.
    params.bounds = {};
    dr_dancer_frame_do(dancer_, 0, &params, selection);
    EXPECT_EQ(drawn, 1);
    EXPECT_EQ(params.bounds.bottom, 20) << "the figure's bounds are kept";
    EXPECT_EQ(params.transfer_mode, 8);
    EXPECT_TRUE(params.style & SKD_STYLE_PIN_TO_FLOOR);
    dn_dance_selection_dispose(selection);
}

} // namespace

/*
 * Checks the dance record reached through its document number: defaults, frame and time texts, the
 * list of dancers, the length, and the copying of a single frame. The tests start from the empty
 * dance that the fixture attaches to its document. Settings made through the document, such as the
 * rate and the number of frames, govern the later text conversions, so the loops set them before
 * converting. Dancers are numbered from 0 and their ids follow their place, which the removal
 * tests rely on. Records that a test creates outside the document are disposed by that test, or
 * the fixture's leak check fails.
 */
#include "dance/dance.h"

#include <cstring>
#include <string>

#include "dance/dance_selection.h"
#include "dance_fixture.h"
#include "documents/preferences.h"

namespace {

using Dances = DanceFixture;

TEST_F(Dances, ANewDanceHasItsDefaults) {
    EXPECT_EQ(dn_dance_number_of_frames_get_f(document_), 100);
    // The rate counts frames per minute, so 180 is three frames a second.
    EXPECT_EQ(dn_dance_frame_rate_get_f(document_), 180);
    EXPECT_EQ(dn_dance_tempo_get_f(document_), 1.0f);
    EXPECT_EQ(dn_dance_show_names_get_f(document_), 0);
    EXPECT_EQ(dn_dance_ghost_previous_get_f(document_), 0);
    EXPECT_EQ(dn_dance_talking_notes_get_f(document_), 0);
    EXPECT_EQ(dn_dancer_count_get_f(document_), 0);
    EXPECT_EQ(dt_data_id_get_f(dn_dance_stage_floor_get_f(document_)), 0);
}

TEST_F(Dances, ThePreferredRateAndATwoColourScreenShapeANewDance) {
    // The preferred rate is kept in a preferences document, so one with an empty directory has to
    // exist before the setter is called.
    const int32_t preferences = dc_document_allocate_f(DC_KIND_PREFERENCES);
    ASSERT_GE(preferences, 0);
    dc_document_data_hndl_set(preferences, dt_data_directory_create_f(DT_DATA_KIND_PREFERENCES_DIRECTORY));
    EXPECT_EQ(dn_dance_preferred_frame_rate_get_f(), 0);
    dn_dance_preferred_frame_rate_set(0x00000258); // 600, kept big-endian
    uint8_t bytes[4] = {};
    ASSERT_EQ(pf_preferences_data_get_f(DN_PREFERENCE_FRAME_RATE, bytes, 4), 4);
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[2], 0x02);
    EXPECT_EQ(bytes[3], 0x58);
    EXPECT_EQ(dn_dance_preferred_frame_rate_get_f(), 600);
    DSV_DANCE_SERVICES_TYPE services{};
    // With this hook answering true, the new dance starts with its names shown, where the
    // fixture's dance has 0.
    services.two_colour_screen = [] { return true; };
    dsv_dance_services.install(services);
    DT_DATA_HNDL dance = dn_dance_create_f(7);
    ASSERT_TRUE(dance);
    // The pointer reaches into the dance's own record, so the fields are copied out before the
    // dance is disposed.
    const auto* info = *dt_data_field_hndl_get_f(dance, DT_DATA_KIND_DANCE_INFO).as<DN_DANCE_INFO_TYPE>();
    const int32_t rate = info->frame_rate;
    const int32_t show_names = info->show_names;
    EXPECT_EQ(rate, 600);
    EXPECT_EQ(show_names, 1);
    EXPECT_EQ(dt_data_id_get_f(dance), 7);
    dt_data_dispose(dance);
    dc_document_dispose_f(preferences, false);
}

TEST_F(Dances, AccessorsOfADocumentWithoutDataAnswerDefaults) {
    // Without data the rate falls back to 1, while the tempo and the number of frames fall back to
    // 0.
    EXPECT_EQ(dn_dance_frame_rate_get_f(77), 1);
    EXPECT_EQ(dn_dance_tempo_get_f(77), 0.0f);
    EXPECT_EQ(dn_dance_number_of_frames_get_f(77), 0);
    EXPECT_EQ(dn_dancer_add_f(77, nullptr), nullptr);
    // The setter ignores the missing dance and leaves no error on the stack.
    dn_dance_tempo_set(77, 2.0f);
    EXPECT_FALSE(em_error_occurred_f());
}

TEST_F(Dances, FrameTexts) {
    char text[32];
    // Frames are counted from 0 inside and from 1 in the text.
    dn_dance_frame_number_to_string(0, text);
    EXPECT_STREQ(text, "1");
    struct Case {
        int32_t rate, frame;
        const char* text;
    };
    // At 180 a second holds 3 frames, so frame 7 is second 2 and frame 1 within it. From 600 up
    // the frame part has two digits, and at 59, below one frame a second, it is left out. At 1438
    // a second holds about 23.97 frames: second 1 starts at frame 24, so frame 23 is still
    // 0:00.23. At 90, second 2 starts at frame 3, which makes frame 4 read 0:02.1.
    for (const Case c :
         {Case{180, 7, "0:02.1"}, Case{1800, 95, "0:03.05"}, Case{59, 295, "5:00"}, Case{60, 61, "1:01.0"},
          Case{599, 0, "0:00.0"}, Case{600, 10, "0:01.00"}, Case{60, 8000000, "133333:20.0"},
          // Rates that are no whole number of frames a second count each second from its own first frame.
          Case{1438, 23, "0:00.23"}, Case{1438, 24, "0:01.00"}, Case{1438, 48, "0:02.00"}, Case{90, 1, "0:00.1"},
          Case{90, 2, "0:01.0"}, Case{90, 4, "0:02.1"}}) {
        dn_dance_frame_rate_set(document_, c.rate);
        dn_dance_frame_number_to_time_string(document_, c.frame, text, sizeof text);
        EXPECT_STREQ(text, c.text) << c.rate << " " << c.frame;
    }
    // The length includes the closing null, so 3 leaves room for two characters.
    dn_dance_frame_number_to_time_string(document_, 7, text, 3);
    EXPECT_STREQ(text, "0:") << "cut at the length";
}

TEST_F(Dances, TimeTextsToFrames) {
    struct Case {
        int32_t frames;
        const char* text;
        int32_t current;
        int32_t frame;
        bool valid, relative, is_time;
    };
    // The rate stays at 180, so 1:30 is 90 seconds times 3, or 270, and is held to 100 in a dance
    // of 100 frames. A plain number counts from 1, so "1" is frame 0 and "0" is refused with -1. A
    // signed number is added to the current frame: -20 from 10 returns -10 but is marked invalid.
    // In "-+5" the later sign decides.
    for (const Case c : {Case{300, "1:30", 0, 270, true, false, true}, Case{100, "1:30", 0, 100, true, false, true},
                         Case{300, "2.1", 0, 7, true, false, true}, Case{300, "1", 0, 0, true, false, false},
                         Case{300, "0", 0, -1, false, false, false}, Case{300, "+5", 10, 15, true, true, false},
                         Case{300, "-5", 10, 5, true, true, false}, Case{300, "-20", 10, -10, false, true, false},
                         Case{300, "-+5", 10, 15, true, true, false}, Case{300, "500", 0, 300, true, false, false},
                         Case{300, "1a", 0, -1, false, false, false}, Case{300, "1.x", 0, -1, false, false, false}}) {
        dn_dance_number_of_frames_set(document_, c.frames);
        // Each flag starts as the opposite of what is expected, so one that the call leaves
        // unwritten fails the checks.
        bool valid = !c.valid, relative = !c.relative, is_time = !c.is_time;
        EXPECT_EQ(dn_dance_time_string_to_frame_number_f(document_, c.text, c.current, &valid, &relative, &is_time),
                  c.frame)
            << c.text;
        EXPECT_EQ(valid, c.valid) << c.text;
        // For refused texts only the validity and the returned frame are compared.
        if (c.valid) {
            EXPECT_EQ(relative, c.relative) << c.text;
            EXPECT_EQ(is_time, c.is_time) << c.text;
        }
    }
}

TEST_F(Dances, TheTimeParserFillsOnlyTheTimeOfDay) {
    ut_date_time_type time;
    // The fill pattern tells written fields from untouched ones: the year and the day of the week
    // must come back as 0, while the unused field must keep the pattern.
    std::memset(&time, 0x5a, sizeof time);
    const int32_t spare = time.unused;
    int32_t fraction = -1;
    EXPECT_EQ(st_string_to_time_f("2:03:04.5", &time, &fraction), ':');
    EXPECT_EQ(time.hour, 2);
    EXPECT_EQ(time.minute, 3);
    EXPECT_EQ(time.second, 4);
    EXPECT_EQ(fraction, 5);
    EXPECT_EQ(time.year, 0);
    EXPECT_EQ(time.day_of_week, 0);
    EXPECT_EQ(time.unused, spare);
    // A text without a colon returns 1 instead of the separator, and its number lands in the
    // fraction while the seconds are cleared.
    EXPECT_EQ(st_string_to_time_f("12", &time, &fraction), 1);
    EXPECT_EQ(fraction, 12);
    EXPECT_EQ(time.second, 0);
}

TEST_F(Dances, DancersAreAddedRemovedAndRenumbered) {
    for (int i = 0; i < 3; ++i) add_dancer();
    char name[DR_DANCER_SHORT_NAME_SIZE];
    dr_dancer_short_name_get(dn_dancer_hndl_indexed_get_f(document_, 1), name);
    EXPECT_STREQ(name, "B");
    char long_name[DR_DANCER_NAME_SIZE];
    dr_dancer_name_get(dn_dancer_hndl_indexed_get_f(document_, 2), long_name);
    EXPECT_STREQ(long_name, "Dancer C");
    EXPECT_EQ(dn_dancer_hndl_get_by_name_f(document_, "Dancer C"), dn_dancer_hndl_indexed_get_f(document_, 2));
    // Removing the middle dancer moves the third one down to id 1. Its colour index follows the
    // new id, 1 + 5 = 6, but its short name stays C.
    EXPECT_FALSE(dr_dancer_delete_e(document_, 1));
    ASSERT_EQ(dn_dancer_count_get_f(document_), 2);
    for (int32_t i = 0; i < 2; ++i) {
        DT_DATA_HNDL dancer = dn_dancer_hndl_indexed_get_f(document_, i);
        EXPECT_EQ(dr_dancer_id_get_f(dancer), i);
        EXPECT_EQ(
            (*dr_dancer_info_get_f(dancer, DT_DATA_KIND_DANCER_INFO).as<DR_DANCER_INFO_TYPE>())->normal_color_index,
            i + 5);
    }
    dr_dancer_short_name_get(dn_dancer_hndl_indexed_get_f(document_, 1), name);
    EXPECT_STREQ(name, "C");
    EXPECT_EQ(dn_dancer_index_get_f(document_, 1), 1);
    EXPECT_EQ(dn_dancer_hndl_get_f(document_, 2), nullptr);
}

// The next dancer's letter follows the last short name's first character; after a name in
// another alphabet (its first byte starts a wide character) or none, it follows the place.
TEST_F(Dances, TheNextLetterFollowsTheLastShortName) {
    // "Kay" gives L from its K. The last three rows fall back to the place: the added dancer is
    // the third, hence C.
    struct {
        const char* last;
        const char* next;
    } cases[] = {{"B", "C"}, {"Kay", "L"}, {"\x1A\xD0\xAF", "C"}, {"", "C"}, {"\xFE", "C"}};
    add_dancer();
    add_dancer();
    for (const auto& c : cases) {
        dr_dancer_short_name_set(dn_dancer_hndl_indexed_get_f(document_, 1), c.last);
        DT_DATA_HNDL added = add_dancer();
        char name[DR_DANCER_SHORT_NAME_SIZE];
        dr_dancer_short_name_get(added, name);
        EXPECT_STREQ(name, c.next) << c.last;
        // Going back to two dancers keeps the next one in third place, so the fallback letter is C
        // in each round.
        EXPECT_FALSE(dr_dancer_delete_e(document_, 2));
    }
}

TEST_F(Dances, LastKeyFrameAndLength) {
    // With no keys at all the answer is 1. A key at frame 120 makes it 121, and the update then
    // sets the length to 122.
    EXPECT_EQ(dn_dance_last_key_frame_get_f(document_), 1);
    DT_DATA_HNDL dancer = add_dancer();
    drf_dancer_frame_altitude_set(dancer, 120, 2.0f, 1);
    EXPECT_EQ(dn_dance_last_key_frame_get_f(document_), 121);
    // Writing a key past the end does not lengthen the dance; the update call does.
    EXPECT_EQ(dn_dance_last_frame_get_f(document_), 100);
    EXPECT_TRUE(dn_dance_number_of_frames_update_f(document_));
    EXPECT_EQ(dn_dance_number_of_frames_get_f(document_), 122);
    dn_dance_number_of_frames_set(document_, 500);
    EXPECT_FALSE(dn_dance_number_of_frames_update_f(document_)) << "never shortens";
    EXPECT_EQ(dn_dance_number_of_frames_get_f(document_), 500);
    EXPECT_EQ(dn_dance_height_max_get_f(document_), 2);
}

TEST_F(Dances, VersionOneMeansEveryDancerUsesTheBuiltInFigure) {
    // A dance with no dancers passes too, as there is none with a figure of its own.
    EXPECT_TRUE(dn_dance_version_1_check_f(document_));
    add_dancer();
    EXPECT_TRUE(dn_dance_version_1_check_f(document_));
    DT_DATA_HNDL own = sk_skeleton_unlinked_create_f(3);
    ASSERT_TRUE(dn_dancer_add_f(document_, own));
    EXPECT_FALSE(dn_dance_version_1_check_f(document_));
}

TEST_F(Dances, FigureNamesThatLeaveTheModelsFolderAreRefused) {
    for (const char* name : {"../secret", "a/b", "bad\x01name", ""}) {
        EXPECT_EQ(dn_dancer_add_by_name_f(document_, name), nullptr) << name;
        EXPECT_TRUE(em_error_occurred_f()) << name;
        // Each refusal leaves an error behind. It is cleared here so that the next name is judged
        // by its own error and the teardown finds the stack empty.
        em_error_reset();
    }
    EXPECT_EQ(dn_dancer_count_get_f(document_), 0);
    // A plain name is a figure file of the built-in folder.
    human_stand_in_.figure_save("female ballet", 3);
    DT_DATA_HNDL dancer = dn_dancer_add_by_name_f(document_, "female ballet");
    ASSERT_TRUE(dancer) << "found in the built-in folder";
    char name[DR_DANCER_NAME_SIZE];
    dr_dancer_name_get(dancer, name);
    EXPECT_STREQ(name, "female ballet");
    EXPECT_FALSE(em_error_occurred_f());
    EXPECT_FALSE(dr_dancer_delete_e(document_, dr_dancer_id_get_f(dancer))) << "its figure's document closes";
}

TEST_F(Dances, AOneFrameDanceHoldsTheSelectedDancers) {
    DT_DATA_HNDL a = add_dancer();
    add_dancer();
    drf_dancer_frame_altitude_set(a, 10, 4.0f, 1);
    DT_DATA_HNDL selection = dn_dance_selection_create_f();
    // Only dancer 0 is selected, with a range that covers frame 10, so the copy holds one of the
    // two dancers.
    dn_dance_selection_insert_e(selection, 0, 0, 20);
    DT_DATA_HNDL copy = dn_dance_frame_get_f(document_, 10, selection, true, false);
    ASSERT_TRUE(copy);
    DT_DATA_HNDL dancers = dt_data_field_hndl_get_f(copy, DT_DATA_KIND_DANCERS_ARRAY);
    ASSERT_EQ(dt_data_element_count_get_f(dancers), 1);
    float y = 0;
    // The copied dancer still answers for its original frame number, 10, not for frame 0.
    drf_dancer_frame_altitude_get(dt_data_element_hndl_get_f(dancers, 0), 10, &y);
    EXPECT_EQ(y, 4.0f);
    dt_data_dispose(copy);
    dn_dance_selection_dispose(selection);
}

} // namespace

// The script reader in the started program (headless): a written script read into a new dance
// gives the dance back, and each failing line gives its code.
#include "app/script_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/environment.h"
#include "app/file_commands.h"
#include "app/platform_start.h"
#include "app/headless_program_fixture.h"
#include "core/command_manager.h"
#include "core/environment_state.h"
#include "core/platform_services.h"
#include "core/strings_by_number.h"
#include "dance/dance.h"
#include "dance/dancer.h"
#include "dance/dancer_frame.h"
#include "dance/export_options.h"
#include "documents/document.h"
#include "documents/preferences.h"
#include "documents/resume_file.h"
#include "file/file_formats.h"
#include "platform/dialog.h"
#include "platform/dialog_internal.h"
#include "platform/standard_dialogs.h"
#include "script/script_writer.h"
#include "skeleton/joint.h"
#include "skeleton/joint_data.h"
#include "skeleton/skeleton_joint_ranges.h"
#include "dance/stance_palette.h"
#include "dance/key_frame.h"
#include "program_teardown.h"

namespace {

// Drives the script reader end to end in a headless program: scripts are built from keyword texts
// fetched by number, run against dances, and judged by the keys, return codes, error item and
// alerts they leave. The fixture supplies files in the private config folder and a front dance
// with a known number of dancers. A script that runs New Dance changes which dance is in front, so
// tests ask for the front dance again after such a run. Script lines count frames from 1 while the
// dance calls count from 0, so line frame 5 is checked at frame 4.
std::string keyword(int16_t k) {
    char text[256];
    st_indexed_str_get_f(SCF_KEYWORD_LIST, k, text);
    return text;
}

class ScriptReader : public HeadlessProgramTest {
protected:
    void SetUp() override {
        HeadlessProgramTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so without this
        // check the set-up would go on with a program that did not start.
        if (HasFatalFailure()) return;
        ASSERT_FALSE(pf_preferences_initialize_e());
        em_error_reset();
    }
    // Creates an empty file when there is none and leaves an existing one untouched, so a test may
    // write the contents before or after asking for the identifier.
    FM_FILE_IDENTIFIER_TYPE file(const std::string& name) const {
        const auto path = config / name;
        if (!std::filesystem::exists(path)) std::ofstream{path};
        FM_FILE_IDENTIFIER_TYPE id{};
        EXPECT_TRUE(fm_file_identifier_path_set_f(&id, path.c_str()));
        return id;
    }
    static int32_t front_dance() { return dc_top_document_find_layer_f(DC_KIND_DANCE, VW_LAYER_DOCUMENT); }
    // A new dance (New Dance) holding `dancers` dancers.
    static int32_t new_dance(int32_t dancers) {
        EXPECT_EQ(cm_command_execute(1), 1);
        const int32_t dance = front_dance();
        while (dn_dancer_count_get_f(dance) < dancers) dn_dancer_add_f(dance, nullptr);
        // Surplus dancers are removed from the front, so the loop works whatever number the new
        // dance starts with; the survivors move down to index 0 onward.
        while (dn_dancer_count_get_f(dance) > dancers)
            dr_dancer_delete_e(dance, dr_dancer_id_get_f(dn_dancer_hndl_indexed_get_f(dance, 0)));
        return dance;
    }
};

TEST_F(ScriptReader, AWrittenScriptReadIntoANewDanceGivesEveryKeyBack) {
    const int32_t dance = new_dance(2);
    ASSERT_GE(dance, 0);
    // A figure of a built-in file other than the human one comes back by its file's name.
    ASSERT_TRUE(dn_dancer_add_by_name_f(dance, "Female"));
    // The rate is held in sixtieths of a frame per second: 1799 / 60 is 29.98333. It is chosen
    // because it has no short decimal form and so shows what the written text loses.
    dn_dance_frame_rate_set(dance, 1799);
    DT_DATA_HNDL a = dn_dancer_hndl_indexed_get_f(dance, 0), b = dn_dancer_hndl_indexed_get_f(dance, 1);
    // Keys on frames 0, 3 and 7 leave gaps, so the comparison below also covers frames between
    // keys. The thirds in the location do not end in decimal, which tests the digits written.
    for (int32_t f : {0, 3, 7}) {
        drf_dancer_frame_location_set(b, f, 0.1f * float(f) + 1.0f / 3.0f, -2.5f, 1);
        drf_dancer_frame_altitude_set(a, f, 0.125f * float(f), 1);
        drf_dancer_frame_turn_set(a, f, 30.0f * float(f), 1);
        // A unit quaternion about x, turning by 0.2 * (f + 1) radians. The + 1 keeps frame 0 from
        // being the identity, which a lost key could pass for.
        const quaternion q{std::cos(0.1f * float(f + 1)), {std::sin(0.1f * float(f + 1)), 0, 0}};
        drf_dancer_frame_joint_orientation_set_e(b, float(f), 2, &q, 1);
    }
    // The exported range is inclusive and reaches the last key, frame 7; a shorter end would drop
    // that key from the script.
    DT_DATA_HNDL options = ef_export_file_options_directory_get_f(dance);
    (*efo_export_file_options_hndl_get_f(options))->start_frame = 0;
    (*efo_export_file_options_hndl_get_f(options))->end_frame = 7;
    FM_FILE_IDENTIFIER_TYPE script = file("round.scp");
    ASSERT_EQ(sco_script_output_do_f(options, dance, &script), 0);

    EXPECT_EQ(scp_script_file_do(&script), 0);
    EXPECT_FALSE(em_error_occurred_f());
    const int32_t back = front_dance();
    ASSERT_NE(back, dance) << "New Dance made a dance of its own";
    // 29.9833 * 60 is 1798.998, and dropping the fraction gives 1798, one less than the rate that
    // was written.
    EXPECT_EQ(dn_dance_frame_rate_get_f(back), 1798) << "29.9833 frames a second, truncated";
    ASSERT_EQ(dn_dancer_count_get_f(back), 3);
    FM_FILE_IDENTIFIER_TYPE figure{};
    ASSERT_TRUE(ky_keyframe_skeleton_file_identifier_get_f(dn_dancer_hndl_indexed_get_f(back, 2), &figure));
    EXPECT_STREQ(figure.name, "Female.zvs");
    // Passes when the dancer has no figure file or when that file is Human.zvs. The name left from
    // the call above does no harm, as it is compared only when this call succeeds.
    EXPECT_FALSE(ky_keyframe_skeleton_file_identifier_get_f(dn_dancer_hndl_indexed_get_f(back, 0), &figure) &&
                 std::string(figure.name) != "Human.zvs")
        << "the human figure stays the default one";
    for (int32_t i = 0; i < 3; ++i) {
        DT_DATA_HNDL from = dn_dancer_hndl_indexed_get_f(dance, i), to = dn_dancer_hndl_indexed_get_f(back, i);
        const int16_t joints = skj_joint_count_get_f(ky_key_frame_skeleton_get_f(from));
        // Frames 0 to 7 are the whole exported range. Key flags are compared as well as values,
        // since a key written on a frame that had none could leave the values unchanged.
        for (int32_t f = 0; f < 8; ++f) {
            SCOPED_TRACE("dancer " + std::to_string(i) + " frame " + std::to_string(f));
            for (int32_t kind : {int32_t(DT_DATA_KIND_KEY_LOCATIONS), int32_t(DT_DATA_KIND_KEY_HEIGHTS),
                                 int32_t(DT_DATA_KIND_KEY_TURNS), int32_t(DT_DATA_KIND_KEY_BODY_ANGLES)})
                EXPECT_EQ(drf_dancer_frame_is_key_f(to, f, kind), drf_dancer_frame_is_key_f(from, f, kind)) << kind;
            // A turn is kept in 16 bits, which the degrees read back may fall one unit short of.
            for (int32_t value = DRF_VALUE_X; value <= DRF_VALUE_TURN; ++value)
                EXPECT_NEAR(drf_dancer_frame_value_get_f(to, float(f), value),
                            drf_dancer_frame_value_get_f(from, float(f), value),
                            value == DRF_VALUE_TURN ? 360.0 / 65536 : 1e-4)
                    << value;
            // The keyed rotations are about x, so w and axis.x are the parts that carry them.
            for (int16_t j = 0; j < joints; ++j) {
                quaternion p{}, q{};
                drf_dancer_frame_joint_orientation_get(from, float(f), j, &p, false);
                drf_dancer_frame_joint_orientation_get(to, float(f), j, &q, false);
                EXPECT_NEAR(q.w, p.w, 2e-4) << j;
                EXPECT_NEAR(q.axis.x, p.axis.x, 2e-4) << j;
            }
        }
    }
}

TEST_F(ScriptReader, FailingLinesGiveTheirCodes) {
    const int32_t dance = new_dance(3);
    // A rate of 600, 10 frames a second, is compared again after the table to show that the
    // refused rate lines left it alone.
    dn_dance_frame_rate_set(dance, 600);
    // The facing case below names this dancer as "ann" and is expected to fail at the angle, not
    // at the dancer, so names must match without regard to case.
    dr_dancer_name_set(dn_dancer_hndl_indexed_get_f(dance, 0), "Ann");
    char joint[256];
    skj_joint_internal_name_get_e(ky_key_frame_skeleton_get_f(dn_dancer_hndl_indexed_get_f(dance, 0)), 1, joint);
    const std::string location = keyword(SCF_KEYWORD_LOCATION), orientation = keyword(SCF_KEYWORD_ORIENTATION);
    const std::string angles = keyword(SCF_KEYWORD_ANGLES), rate = keyword(SCF_KEYWORD_FRAME_RATE);
    // Each row gives a line, its code and the text expected in scp_error_item. Several values sit
    // at a limit: frame 0 is below the first frame, 1073741825 is one past the last, 1e39 exceeds
    // a float's range, and a rate of 0.01 is 0.6 sixtieths, which truncates to 0. An orientation
    // of four zeros has no length to normalize.
    const struct {
        std::string line;
        int16_t code;
        const char* item;
    } cases[] = {
        {location + ", 9, 1, 0, 0", SCP_ERROR_NO_DANCER, "9"},
        {location + ", Bob, 1, 0, 0", SCP_ERROR_NO_DANCER, "Bob"},
        {location + ", 0, 1a, 0, 0", SCP_ERROR_FRAME, "1a"},
        {location + ", 0, 0, 0, 0", SCP_ERROR_FRAME, "0"},
        {location + ", 0, , 0, 0", SCP_ERROR_FRAME, ""},
        {location + ", 0, 2147483647, 0, 0", SCP_ERROR_FRAME, "2147483647"}, // past what a dance holds
        {location + ", 0, 1073741825, 0, 0", SCP_ERROR_FRAME, "1073741825"},
        {location + ", 0, 1, nan, 0", SCP_ERROR_X_OR_HEIGHT, "nan"},
        {location + ", 0, 1, 0, inf", SCP_ERROR_Z, "inf"},
        {location + ", 0, 1, 1e39, 0", SCP_ERROR_X_OR_HEIGHT, "1e39"},
        {keyword(SCF_KEYWORD_FACING) + ", ann, 1, east", SCP_ERROR_ANGLE, "east"},
        {rate + ",0", SCP_ERROR_FRAME_RATE, "0"},
        {rate + ",-3", SCP_ERROR_FRAME_RATE, "-3"},
        {rate + ",0.01", SCP_ERROR_FRAME_RATE, "0.01"},
        {angles + ", 0, 1, " + joint + ", XY, 0, 0, 0", SCP_ERROR_UNKNOWN, ""},
        {angles + ", 0, 1, " + joint + ", XYW, 0, 0, 0", SCP_ERROR_UNKNOWN, ""},
        {angles + ", 0, 1, nose, XYZ, 0, 0, 0", SCP_ERROR_JOINT, "nose"},
        {orientation + ", 0, 1, " + joint + ", 0, 0, 0, 0", SCP_ERROR_ORIENTATION, "0"},
        {orientation + ", 0, 1, " + joint + ", 0, 0, 0, x", SCP_ERROR_ORIENTATION, "x"},
        {keyword(SCF_KEYWORD_FIGURE) + ",No Such Figure", SCP_ERROR_FIGURE, "No Such Figure"},
        {"bogus", SCP_ERROR_UNKNOWN, "bogus"},
        {"", SCP_OK, ""},
        {"   ", SCP_OK, ""},
        {keyword(SCF_KEYWORD_COMMENT) + " anything at all", SCP_OK, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Clears the item left by the row before; otherwise a row that expects an empty item would
        // see the earlier text.
        scp_script_error_report_item("");
        EXPECT_EQ(scp_line_do_f(dance, c.line.c_str()), c.code);
        EXPECT_STREQ(scp_error_item, c.item);
        EXPECT_FALSE(em_error_occurred_f());
    }
    EXPECT_EQ(dn_dance_frame_rate_get_f(dance), 600) << "a refused rate changes nothing";
    // Line frame 1073741824 is frame 1073741823 counted from 0, so the dance must become at least
    // 1073741824 frames long.
    EXPECT_EQ(scp_line_do_f(dance, (location + ", 0, 1073741824, 0, 0").c_str()), SCP_OK)
        << "the last frame a dance holds";
    EXPECT_GE(dn_dance_number_of_frames_get_f(dance), 1073741824) << "and the length holds it";
    // Line frame 0 would be frame -1 counted from 0; the refused line must not have put a key
    // there.
    EXPECT_FALSE(drf_dancer_frame_is_key_f(dn_dancer_hndl_indexed_get_f(dance, 0), -1, DT_DATA_KIND_KEY_LOCATIONS));
    EXPECT_EQ(scp_line_do_f(-1, (location + ", 0, 1, 0, 0").c_str()), SCP_ERROR_NO_DANCE);
}

TEST_F(ScriptReader, DancersAreFoundByNameFirstAndAxisOrdersInAnyCase) {
    const int32_t dance = new_dance(3);
    DT_DATA_HNDL third = dn_dancer_hndl_indexed_get_f(dance, 2);
    // Positions count from 0, so with three dancers "2" is the last one and "3" finds nobody.
    EXPECT_EQ(scp_dancer_find_f(dance, "2"), third);
    EXPECT_EQ(scp_dancer_find_f(dance, "3"), DT_DATA_HNDL());

    char joint[256];
    skj_joint_internal_name_get_e(ky_key_frame_skeleton_get_f(third), 1, joint);
    const int16_t keyed = skj_joint_id_get_by_internal_name_f(ky_key_frame_skeleton_get_f(third), joint);
    const std::string angles = keyword(SCF_KEYWORD_ANGLES) + ", 2, ";
    // The same angles go to line frames 1 and 2, differing only in the case of the axis order, and
    // are read back at frames 0 and 1.
    ASSERT_EQ(scp_line_do_f(dance, (angles + "1, " + joint + ", zyx, 10, 20, 30").c_str()), SCP_OK);
    ASSERT_EQ(scp_line_do_f(dance, (angles + "2, " + joint + ", ZYX, 10, 20, 30").c_str()), SCP_OK);
    quaternion lower{}, upper{};
    drf_dancer_frame_joint_orientation_get(third, 0, keyed, &lower, false);
    drf_dancer_frame_joint_orientation_get(third, 1, keyed, &upper, false);
    EXPECT_NEAR(lower.w, upper.w, 1e-4);
    EXPECT_NEAR(lower.axis.x, upper.axis.x, 1e-4);
    EXPECT_NEAR(lower.axis.z, upper.axis.z, 1e-4);
    // Guards the comparisons above, which would also hold if neither line had keyed anything. Half
    // angles of 5, 10 and 15 degrees give a w of about 0.95, while an untouched joint has 1.
    EXPECT_LT(upper.w, 0.99f) << "a rotation was keyed";

    // Position 2 still exists, so "2" now fits two dancers: the first by name and the third by
    // position.
    dr_dancer_name_set(dn_dancer_hndl_indexed_get_f(dance, 0), "2");
    EXPECT_EQ(scp_dancer_find_f(dance, "2"), dn_dancer_hndl_indexed_get_f(dance, 0)) << "a name comes first";
}

TEST_F(ScriptReader, KeyLinesFollowTheFrontDanceAndLengthenItByTheEndOfTheRun) {
    const int32_t first = new_dance(2);
    // The dance is made shorter than line frames 40 and 41, so the run has to lengthen it.
    dn_dance_number_of_frames_set(first, 10);
    char command[256];
    // A command's own name is a valid script line; using the name of command 1 makes the script
    // itself run New Dance partway through.
    cm_command_name_get_f(1, command);
    const std::string location = keyword(SCF_KEYWORD_LOCATION);
    // Dancer "1" by position in the first dance, then, after New Dance and a new dancer, dancer
    // "0" of the new dance.
    const std::string text = location + ", 1, 40, 1, 2\r" + location + ", 1, 41, 1, 3\r" + command + "\r" +
                             keyword(SCF_KEYWORD_DANCER) + "\r" + location + ", 0, 5, 7, 8\r" + location +
                             ", 0, 6, 7, 9\r";
    EXPECT_EQ(scp_script_do_f(text.c_str()), SCP_OK);
    const int32_t second = front_dance();
    ASSERT_NE(second, first);
    DT_DATA_HNDL a = dn_dancer_hndl_indexed_get_f(first, 0), b = dn_dancer_hndl_indexed_get_f(first, 1);
    EXPECT_TRUE(drf_dancer_frame_is_key_f(b, 39, DT_DATA_KIND_KEY_LOCATIONS));
    EXPECT_TRUE(drf_dancer_frame_is_key_f(b, 40, DT_DATA_KIND_KEY_LOCATIONS));
    // Line frame 5 belongs to the second dance. A key at frame 4 on either dancer here would mean
    // the run had kept writing to the first dance.
    EXPECT_FALSE(drf_dancer_frame_is_key_f(a, 4, DT_DATA_KIND_KEY_LOCATIONS));
    EXPECT_FALSE(drf_dancer_frame_is_key_f(b, 4, DT_DATA_KIND_KEY_LOCATIONS));
    // The last key is at frame 40 counted from 0, so at least 41 frames are needed.
    EXPECT_GT(dn_dance_number_of_frames_get_f(first), 40) << "the first dance holds its last key";
    DT_DATA_HNDL c = dn_dancer_hndl_indexed_get_f(second, 0);
    EXPECT_EQ(drf_dancer_frame_value_get_f(c, 4, DRF_VALUE_X), 7.0f);
    EXPECT_EQ(drf_dancer_frame_value_get_f(c, 5, DRF_VALUE_Z), 9.0f);
    EXPECT_GT(dn_dance_number_of_frames_get_f(second), 5);
    EXPECT_TRUE(dc_document_changed_get_f(first));
    EXPECT_TRUE(dc_document_changed_get_f(second));
}

TEST_F(ScriptReader, EmptyFilesRefusedLinesAndSelfOpeningScriptsEnd) {
    FM_FILE_IDENTIFIER_TYPE empty = file("empty.scp");
    EXPECT_EQ(scp_script_file_do(&empty), 0);

    // A line over 255 characters is refused whole; the alert's Stop (the headless answer) ends the run.
    new_dance(1);
    const std::string too_long = keyword(SCF_KEYWORD_LOCATION) + ", 0, 1, 0, " + std::string(260, '1');
    dm_alert_last_shown_reset();
    EXPECT_EQ(scp_script_do_f((too_long + "\r" + keyword(SCF_KEYWORD_FRAME_RATE) + ",1\r").c_str()), SCP_ERROR_UNKNOWN);
    EXPECT_EQ(dm_alert_last_shown_f(), SCF_ALERT);
    // The second line would have set 1 frame a second, stored as 60, so any other rate shows that
    // it was not run.
    EXPECT_NE(dn_dance_frame_rate_get_f(front_dance()), 60) << "the run stopped at the long line";
    EXPECT_EQ(drf_dancer_frame_value_get_f(dn_dancer_hndl_indexed_get_f(front_dance(), 0), 0, DRF_VALUE_Z), 0.0f);

    // A damaged file: a NUL byte ends no run silently, its line is refused like a long one.
    const std::string damaged = keyword(SCF_KEYWORD_LOCATION) + ", 0, 1, 2, 3" + std::string(1, '\0') + "junk\r" +
                                keyword(SCF_KEYWORD_FRAME_RATE) + ",1\r";
    // Binary mode and an explicit length carry the NUL and the carriage returns into the file
    // unchanged; writing it as a C string would stop at the NUL.
    std::ofstream(config / "damaged.scp", std::ios::binary).write(damaged.data(), std::streamsize(damaged.size()));
    FM_FILE_IDENTIFIER_TYPE damaged_file = file("damaged.scp");
    dm_alert_last_shown_reset();
    EXPECT_EQ(scp_script_file_do(&damaged_file), SCP_ERROR_UNKNOWN);
    EXPECT_EQ(dm_alert_last_shown_f(), SCF_ALERT);
    // The text before the NUL is a complete location line with z 3. Had the reader stopped at the
    // NUL and accepted that part, z would be 3 here.
    EXPECT_EQ(drf_dancer_frame_value_get_f(dn_dancer_hndl_indexed_get_f(front_dance(), 0), 0, DRF_VALUE_Z), 0.0f);

    // A script that opens itself stops at the nesting bound.
    FM_FILE_IDENTIFIER_TYPE self = file("self.scp");
    char path[256];
    ASSERT_TRUE(fm_file_id_to_path_name_f(&self, path));
    // The file has to be named before its text can be built, since the script contains its own
    // path. This write replaces the empty file made above.
    std::ofstream(config / "self.scp") << keyword(SCF_KEYWORD_OPEN) << "," << path << "\r";
    dm_alert_last_shown_reset();
    // The refused innermost opening shows in the alert and not in the result: the outermost run
    // still returns 0.
    EXPECT_EQ(scp_script_file_do(&self), 0);
    EXPECT_EQ(dm_alert_last_shown_f(), SCF_ALERT);
    EXPECT_FALSE(em_error_occurred_f());
}

} // namespace

namespace {

// A joint of the skeleton, from 1 on, that has a display name and lies in no named range.
int16_t plain_joint_f(SK_SKELETON_HNDL skeleton, int16_t after) {
    char name[256];
    JTR_JOINT_RANGE_TYPE range{};
    // Starting past `after` lets a second call find a different joint. The look-up by display name
    // must lead back to j, which rules out a joint whose name finds another one first.
    for (int16_t j = int16_t(after + 1); j < skj_joint_count_get_f(skeleton); ++j)
        if (skj_joint_name_get_e(skeleton, j, name) == 0 && name[0] &&
            !sjr_skeleton_joint_range_find_f(skeleton, j, &range) &&
            skj_joint_id_get_by_display_name_f(skeleton, name) == j)
            return j;
    return -1;
}

TEST_F(ScriptReader, ShapeLinesKeyAStanceOnTheSelectedJointsOnly) {
    const int32_t dance = new_dance(1);
    DT_DATA_HNDL dancer = dn_dancer_hndl_indexed_get_f(dance, 0);
    SK_SKELETON_HNDL skeleton = ky_key_frame_skeleton_get_f(dancer);
    // Both joints are turned in the stance but only the first is selected, so the second shows
    // whether the selection is respected.
    const int16_t chosen = plain_joint_f(skeleton, 0), other = plain_joint_f(skeleton, chosen);
    ASSERT_GE(other, 0);

    // A stance palette on the dancer's figure with one stance, "Reach", turning both joints.
    const int32_t palette = sn_stance_create_from_dancer_f(dancer);
    ASSERT_GE(palette, 0);
    DT_DATA_HNDL pseudo = sn_stance_key_frames_hndl_get_f(palette);
    SJV_VALUES_HNDL pose = ky_key_frame_joints_values_create_f(pseudo);
    uq_quaternion turned;
    // A turn of 0.5 radians gives a w of cos(0.25), about 0.969, far enough from 1 to tell a
    // turned joint from an untouched one.
    uq_rotatey(&turned, 0.5f);
    sjv_joint_orientation_set(pose, chosen, &turned);
    sjv_joint_orientation_set(pose, other, &turned);
    ASSERT_FALSE(ky_key_frame_angles_assume_e(pseudo, 0, 1, pose, DT_DATA_HNDL()));
    // The pose values were created here and are disposed of here, once the stance has been keyed
    // from them.
    sjv_joints_values_dispose(pose);
    ASSERT_FALSE(sn_stance_name_set_e(dc_document_data_hndl_get_f(palette), 0, "Reach", 1));
    FM_FILE_IDENTIFIER_TYPE palette_file = file("poses.zvp");
    ASSERT_FALSE(dc_document_save_as_file_e(palette, &palette_file));
    // The palette is saved and then closed, so the shape line has to open it from its path, and
    // the last check can tell whether the line closed it again.
    dc_document_dispose_f(palette, true);
    char path[256];
    ASSERT_TRUE(fm_file_id_to_path_name_f(&palette_file, path));

    char name[256];
    skj_joint_name_get_e(skeleton, chosen, name);
    const std::string select = keyword(SCF_KEYWORD_SELECT) + ", 0, ", shape = keyword(SCF_KEYWORD_SHAPE) + ", 0, 3, ";
    char none[256];
    st_indexed_str_get_f(SCF_SELECTION_LIST, SCF_SELECT_NONE, none);
    // Clearing the selection first leaves the named joint as the sole one selected by the next
    // line.
    EXPECT_EQ(scp_line_do_f(dance, (select + none).c_str()), SCP_OK);
    EXPECT_EQ(scp_line_do_f(dance, (select + name).c_str()), SCP_OK);
    // The refused selection must leave the earlier one standing, because the shape line that
    // follows still relies on it.
    EXPECT_EQ(scp_line_do_f(dance, (select + "no such joint").c_str()), SCP_ERROR_JOINT);
    // The stance was saved as "Reach", so this also shows that stance names match in any case.
    // Line frame 3 is read back below as frame 2.
    EXPECT_EQ(scp_line_do_f(dance, (shape + path + ", reach").c_str()), SCP_OK);
    EXPECT_EQ(scp_line_do_f(dance, (shape + path + ", Crouch").c_str()), SCP_ERROR_NO_STANCE);
    EXPECT_STREQ(scp_error_item, "Crouch");
    EXPECT_FALSE(em_error_occurred_f());

    quaternion a{}, b{};
    drf_dancer_frame_joint_orientation_get(dancer, 2, chosen, &a, false);
    drf_dancer_frame_joint_orientation_get(dancer, 2, other, &b, false);
    EXPECT_NEAR(a.w, std::cos(0.25f), 1e-3) << "the selected joint took the stance";
    EXPECT_NEAR(b.w, 1.0f, 1e-4) << "the other kept its pose";
    EXPECT_EQ(dc_document_find_by_file_idenitier_f(&palette_file), -1) << "the palette the line opened is closed";
}

} // namespace

/*
 * Exports small dances to text and compares the result with text the tests put together
 * themselves. A test fills the fixture's document with dancers and keys, may narrow the frame span
 * with range(), then calls written(), which runs the export into a folder named after the process
 * and returns the file's bytes. Expected text starts with head(), the command line and the frame
 * rate, and takes its keywords from the string list through keyword(). The base fixture's SetUp
 * has to run before the export options can be fetched, because they come from its document.
 */
#include "script/script_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <unistd.h>

#include "../core/status_recorder.h"
#include "../dance/dance_fixture.h"
#include "core/command_manager.h"
#include "core/strings_by_number.h"
#include "dance/export_options.h"
#include "file/file_formats.h"
#include "model_file/model_file.h"
#include "script/script_format.h"
#include "skeleton/joint_data.h"

namespace {

std::string keyword(int16_t k) {
    char text[256];
    st_indexed_str_get_f(SCF_KEYWORD_LIST, k, text);
    return text;
}

// Holds the output folder and the document's export options, both set up anew for each test.
class ScriptWriter : public DanceFixture {
protected:
    void SetUp() override {
        fm_file_kind_formats_register();
        DanceFixture::SetUp();
        // The process id keeps test programs running at the same time out of each other's folder.
        folder_ = std::filesystem::temp_directory_path() / ("zv-script-writer-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_);
        directory_ = ef_export_file_options_directory_get_f(document_);
        ASSERT_TRUE(directory_);
        // Internal frames 0 to 100 are the span for tests that set none of their own.
        range(0, 100);
    }
    void TearDown() override {
        std::filesystem::remove_all(folder_);
        // Clears the status hooks, so that none set during a test carry over to the next.
        stw_status_window_hooks.reset();
        DanceFixture::TearDown();
    }
    // Both ends are inclusive and count from 0, while the text counts from 1: range(2, 4) covers
    // the frames written as 3, 4 and 5.
    void range(int32_t start, int32_t end) {
        (*efo_export_file_options_hndl_get_f(directory_))->start_frame = start;
        (*efo_export_file_options_hndl_get_f(directory_))->end_frame = end;
    }
    // Writes the dance as "dance.scp" and reads the file back ("" when none).
    std::string written(int32_t expected_answer = 0) {
        const auto path = folder_ / "dance.scp";
        // An empty file is made only when none is there, so content put in beforehand survives
        // until the export; the cancellation test relies on this.
        if (!std::filesystem::exists(path)) std::ofstream{path};
        FM_FILE_IDENTIFIER_TYPE file{};
        EXPECT_TRUE(fm_file_identifier_path_set_f(&file, path.c_str()));
        // The answer is 0 for a finished export and 1 for a cancelled one.
        EXPECT_EQ(sco_script_output_do_f(directory_, document_, &file), expected_answer);
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Lines end in a carriage return alone, and the rate follows its comma without a space, unlike
    // the values of key lines.
    std::string head(const char* rate) {
        char command[256];
        cm_command_name_get_f(1, command);
        return std::string(command) + "\r" + keyword(SCF_KEYWORD_FRAME_RATE) + "," + rate + "\r";
    }

    std::filesystem::path folder_;
    DT_DATA_HNDL directory_;
};

TEST_F(ScriptWriter, ALocationKeyAtTheFirstFrameIsWrittenExactlyWithCrsAndAPoint) {
    // These locales write a decimal comma, so 1.5 would come out as "1,5" if the writer followed
    // the locale. The loop stops at the first one installed; with none installed the locale stays
    // as it was.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"})
        if (std::setlocale(LC_NUMERIC, name)) break;
    // The rate is held in sixtieths of a frame per second: 1800 / 60 gives the "30" expected
    // below.
    dn_dance_frame_rate_set(document_, 1800);
    DT_DATA_HNDL dancer = add_dancer();
    ASSERT_EQ(dr_dancer_id_get_f(dancer), 0);
    // The key at internal frame 0 is written as frame 1, giving ", 0, 1, 1.5, -2": dancer id,
    // frame, then the two coordinates.
    ASSERT_TRUE(drf_dancer_frame_location_set(dancer, 0, 1.5f, -2.0f, 1));
    const std::string text = written();
    // Put back before the checks, so that a failing one can't leave the comma locale to later
    // tests.
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(text,
              head("30") + keyword(SCF_KEYWORD_DANCER) + "\r" + keyword(SCF_KEYWORD_LOCATION) + ", 0, 1, 1.5, -2\r");
    EXPECT_EQ(text.find('\n'), std::string::npos);
    int32_t type = 0, creator = 0;
    FM_FILE_IDENTIFIER_TYPE file{};
    fm_file_identifier_path_set_f(&file, (folder_ / "dance.scp").c_str());
    fm_file_type_and_creator_get_e(&file, &type, &creator);
    EXPECT_EQ(type, fourcc("TEXT"));
    EXPECT_EQ(creator, fourcc("QRVT"));
}

TEST_F(ScriptWriter, EveryKeyOfTheRangeIsWrittenInOrderByDancerId) {
    // 1799 / 60 is 29.98333..., which is written with six significant digits as 29.9833.
    dn_dance_frame_rate_set(document_, 1799);
    const char* names[] = {"Joint 1", "Joint 2", "Joint 3"};
    for (int16_t j = 0; j < 3; ++j) skj_joint_internal_name_set_e(human_, j, names[j]);
    DT_DATA_HNDL first = add_dancer(), second = add_dancer();
    dr_dancer_name_set(second, "Lead");
    // With the range 2 to 4 set below, only the key at 2 is written; 0 lies before the range and 5
    // after it.
    for (int32_t f : {0, 2, 5}) {
        drf_dancer_frame_location_set(second, f, float(f), 0.5f, 1);
        drf_dancer_frame_altitude_set(second, f, 0.25f, 1);
        drf_dancer_frame_turn_set(second, f, 90.0f, 1);
        body_key(second, f, 0, 0, 0);
    }
    body_key(first, 3, 0, 0, 0);
    range(2, 4);
    const std::string line_start = ", 1, 3";
    // Order goes by dancer first, not by time: the first dancer's frame 4 comes before the
    // second's frame 3.
    const std::string expected =
        head("29.9833") + keyword(SCF_KEYWORD_DANCER) + "\r" + keyword(SCF_KEYWORD_DANCER) + "\r" +
        // the first dancer: only its body key at frame 4 (internal 3), one line per joint
        keyword(SCF_KEYWORD_ORIENTATION) + ", 0, 4, Joint 1, 0, 0, 0, 1\r" + keyword(SCF_KEYWORD_ORIENTATION) +
        ", 0, 4, Joint 2, 0, 0, 0, 1\r" + keyword(SCF_KEYWORD_ORIENTATION) + ", 0, 4, Joint 3, 0, 0, 0, 1\r" +
        // the second: location, altitude, facing (90 degrees as a 16-bit turn keeps it), then
        // each joint, at frame 3 (internal 2) only
        keyword(SCF_KEYWORD_LOCATION) + line_start + ", 2, 0.5\r" + keyword(SCF_KEYWORD_ALTITUDE) + line_start +
        ", 0.25\r" + keyword(SCF_KEYWORD_FACING) + line_start + ", 89.9999\r" + keyword(SCF_KEYWORD_ORIENTATION) +
        line_start + ", Joint 1, 0, 0, 0, 1\r" + keyword(SCF_KEYWORD_ORIENTATION) + line_start +
        ", Joint 2, 0, 0, 0, 1\r" + keyword(SCF_KEYWORD_ORIENTATION) + line_start + ", Joint 3, 0, 0, 0, 1\r";
    EXPECT_EQ(written(), expected);
}

// A figure read from a model file is named after that file and comes back from it: its line
// names the file's path and the figure.
TEST_F(ScriptWriter, AFigureOfAModelFileIsWrittenWithTheFilesPath) {
    dn_dance_frame_rate_set(document_, 600);
    std::ofstream(folder_ / "robot.obj") << "a model";
    FM_FILE_IDENTIFIER_TYPE model{};
    ASSERT_TRUE(fm_file_identifier_path_set_f(&model, (folder_ / "robot.obj").c_str()));
    SK_SKELETON_HNDL figure = sk_skeleton_unlinked_create_f(3);
    ASSERT_TRUE(figure);
    ASSERT_FALSE(sk_skeleton_model_file_set_e(figure, &model));
    // The figure already has its model file here, and the new dancer's name is made from that
    // file's name.
    DT_DATA_HNDL dancer = dn_dancer_add_f(document_, figure);
    ASSERT_TRUE(dancer);
    char name[DR_DANCER_NAME_SIZE];
    dr_dancer_name_get(dancer, name);
    EXPECT_STREQ(name, "robot.obj, A");
    char path[256], skeleton_name[256];
    ASSERT_TRUE(fm_file_id_to_path_name_f(&model, path));
    sk_skeleton_name_get(figure, skeleton_name);
    const std::string text = written();
    // Finding the text at position 0 checks how the output begins and leaves open what follows the
    // figure line.
    EXPECT_EQ(text.find(head("10") + keyword(SCF_KEYWORD_FIGURE) + "," + path + "," + skeleton_name + "\r"), 0u)
        << text;
}

// The writer reads each key's pose whole, keeps number texts and writes through a large block;
// the text must stay what asking each value on its own and formatting it gives. Three dancers
// with many keys of arbitrary 2.14 components (the whole range, extremes included) and
// locations on and off that grid make more than one block of text.
TEST_F(ScriptWriter, ManyKeysAreWrittenAsEachValueAskedAloneGives) {
    dn_dance_frame_rate_set(document_, 1800);
    // A fixed seed gives the same keys on each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::uniform_int_distribution<int32_t> unit(-32768, 32767);
    const float places[] = {0.0f, -0.0f, 1.0f / 16384, -2.0f, 1.99994f, 0.1f, 123.456f, -1e-5f, 3e7f};
    constexpr int32_t kFrames = 2500;
    DT_DATA_HNDL dancers[3];
    for (DT_DATA_HNDL& dancer : dancers) {
        dancer = add_dancer();
        for (int32_t f = 0; f < kFrames; ++f) {
            uq_quaternion key[3];
            for (uq_quaternion& q : key)
                q = {int16_t(unit(random)), {int16_t(unit(random)), int16_t(unit(random)), int16_t(unit(random))}};
            // Random draws may miss the ends of the range, so frame 1 sets them: -32768 / 16384 is
            // -2 and 32767 / 16384 is about 1.99994.
            if (f == 1) key[0] = {-32768, {32767, 0, -1}};
            ASSERT_FALSE(dt_data_undoable_element_replace_data_e(
                dt_data_field_hndl_get_f(dancer, DT_DATA_KIND_KEY_BODY_ANGLES), 1, key, f));
            // Locations go on the first nine frames of every hundred, one for each entry of
            // places, which makes 225 per dancer.
            if (f % 100 < 9) drf_dancer_frame_location_set(dancer, f, places[f % 100], float(unit(random)) / 16384, 1);
        }
    }
    range(0, kFrames - 1);
    std::string expected = head("30") + keyword(SCF_KEYWORD_DANCER) + "\r" + keyword(SCF_KEYWORD_DANCER) + "\r" +
                           keyword(SCF_KEYWORD_DANCER) + "\r";
    for (DT_DATA_HNDL dancer : dancers) {
        const std::string start = ", " + std::to_string(dr_dancer_id_get_f(dancer)) + ", ";
        for (int32_t f = 0; f < kFrames; ++f) {
            // Must match the condition used when the keys were set, since a location line is
            // expected only where there is a key.
            if (f % 100 >= 9) continue;
            float x = 0, z = 0;
            drf_dancer_frame_location_get(dancer, float(f), &x, &z);
            expected += keyword(SCF_KEYWORD_LOCATION) + start + std::to_string(f + 1) + ", ";
            scf_number_append(expected, x);
            expected += ", ";
            scf_number_append(expected, z);
            expected += "\r";
        }
        // All frames of one joint come before the next joint's.
        for (int16_t j = 0; j < 3; ++j) {
            char name[256] = "";
            skj_joint_internal_name_get_e(human_, j, name);
            for (int32_t f = 0; f < kFrames; ++f) {
                quaternion q{};
                drf_dancer_frame_joint_orientation_get(dancer, float(f), j, &q, false);
                expected += keyword(SCF_KEYWORD_ORIENTATION) + start + std::to_string(f + 1) + ", " + name;
                // The scalar part goes last, which is why a zero turn reads "0, 0, 0, 1".
                for (float value : {q.axis.x, q.axis.y, q.axis.z, q.w}) {
                    expected += ", ";
                    scf_number_append(expected, value);
                }
                expected += "\r";
            }
        }
    }
    // Without more than one block of text, the passage from one block to the next would go
    // untested.
    ASSERT_GT(expected.size(), SCO_WRITE_BLOCK);
    const std::string text = written();
    // Equal sizes must be established first, because the std::mismatch call below has no end for
    // expected and could run past it.
    ASSERT_EQ(text.size(), expected.size());
    EXPECT_TRUE(text == expected) << "first difference at byte "
                                  << std::mismatch(text.begin(), text.end(), expected.begin()).first - text.begin();
}

TEST_F(ScriptWriter, ADanceWithoutDancersGivesTheCommandAndTheRateOnly) {
    dn_dance_frame_rate_set(document_, 600);
    EXPECT_EQ(written(), head("10"));
}

TEST_F(ScriptWriter, ACancelledWriteLeavesTheEarlierFileAsItWas) {
    DT_DATA_HNDL dancer = add_dancer();
    for (int32_t f = 0; f < 20; ++f) body_key(dancer, f, float(f), 0, 0);
    std::ofstream(folder_ / "dance.scp") << "earlier";
    status_recorder::install();
    status_recorder::cancel_at() = 3; // Cancel as the bar comes to the last joint
    // Expects the answer 1 and the old content, so the export can't have written straight over the
    // file.
    EXPECT_EQ(written(1), "earlier");
    EXPECT_TRUE(em_user_cancelled_f());
    // A cancellation stays recorded as an error until it is reset.
    em_error_reset();
    EXPECT_EQ(status_recorder::log().front().rfind("open ", 0), 0u);
    EXPECT_EQ(status_recorder::log().back(), "end");
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) files += entry.is_regular_file();
    EXPECT_EQ(files, 1u) << "no temporary file left behind";
}

} // namespace

/*
 * Checks setting a new pose on a dancer's selected joints over a range of frames. The absolute
 * edit holds the pose between two fades, while the relative edit adds a weighted share of the
 * change to the keys already there. Both start from a window id, which a hook installed by the
 * fixture turns into the document, and on success they record one undoable step and send one
 * window update. The tests take the next stamp before an edit and compare it with the bookkeeping
 * afterwards. Refused or failed edits must leave the dance, the bookkeeping and the update count
 * alone.
 */
#include "edit_motion/range_edit.h"

#include <functional>
#include <vector>

#include "dance/channels.h"
#include "edit_fixture.h"

namespace {

// The one window id that the fixture's hook knows. Any other id, such as this one plus 1, leads to
// no document.
constexpr int32_t kRangeEditWindow = 3;

// A dance document seen through one window, whose dance-window updates are counted.
class RangeEditTest : public EditFixture {
protected:
    void SetUp() override {
        EditFixture::SetUp();
        // The lambdas below capture nothing and so reach the test's state through static members.
        // These outlive a test, so they are set anew each time.
        window_document_ = document_;
        updates_ = 0;
        DC_DOCUMENT_HOOKS hooks{};
        hooks.window_document_id_get_f = [](int32_t window) {
            return window == kRangeEditWindow ? window_document_ : DC_NO_DOCUMENT;
        };
        dc_document_hooks.install(hooks);
        DSV_DANCE_SERVICES_TYPE services{};
        // Stands in for the window update and checks its arguments on every call: the same
        // selection is passed as old and new, with kind -1 and no active data.
        services.dance_windows_update_minimal = [](int32_t document, int32_t window, DT_DATA_HNDL old_selection,
                                                   DT_DATA_HNDL new_selection, int16_t kind, DT_DATA_HNDL active) {
            EXPECT_EQ(document, window_document_);
            EXPECT_EQ(window, kRangeEditWindow);
            EXPECT_TRUE(old_selection && old_selection == new_selection);
            EXPECT_EQ(kind, -1);
            EXPECT_FALSE(active);
            ++updates_;
        };
        dsv_dance_services.install(services);
        joints_ = jts_joint_selection_create_f(human_);
        // Joint 1, the spine, is the one selected joint. Joints 0 and 2 serve as the controls that
        // must keep their motion.
        jts_joint_selection_set(joints_, 1, true);
    }
    void TearDown() override {
        jts_joint_selection_dispose(joints_);
        // A test that never asked for a pose leaves this null.
        if (pose_) sjv_joints_values_dispose(pose_);
        dc_document_hooks.reset();
        EditFixture::TearDown();
    }

    // A dancer whose body keys turn every joint by the key's frame in degrees, history committed.
    DT_DATA_HNDL turning_dancer(std::vector<int32_t> frames) {
        DT_DATA_HNDL dancer = add_dancer();
        for (int32_t f : frames) body_key(dancer, f, float(f), float(f), float(f));
        ky_key_frame_deletion_commit(dancer, 0x7fffffff);
        return dancer;
    }
    // The new pose: the dancer's pose at the frame with the spine and head (only the spine
    // selected) turned to the angle.
    SJV_VALUES_HNDL pose(DT_DATA_HNDL dancer, int32_t frame, float degrees) {
        pose_ = dr_dancer_frame_joints_values_get_f(dancer, frame);
        const uq_quaternion turned = turn_y(degrees);
        sjv_joint_orientation_set(pose_, 1, &turned);
        sjv_joint_orientation_set(pose_, 2, &turned);
        return pose_;
    }
    // Reads the pose shown at the frame, with or without a key there, so it also serves to check
    // ramps between keys.
    static float angle(DT_DATA_HNDL dancer, int32_t frame, int16_t joint) {
        SJV_VALUES_HNDL values = dr_dancer_frame_joints_values_get_f(dancer, frame);
        uq_quaternion q{};
        sjv_joint_orientation_get(values, joint, &q);
        sjv_joints_values_dispose(values);
        return y_degrees(q);
    }
    // The step bookkeeping a test compares before and after.
    struct Bookkeeping {
        int32_t last_stamp;
        int16_t command;
        int16_t undo_state;
        // Compares all three fields, which lets EXPECT_EQ work on the whole struct.
        bool operator==(const Bookkeeping&) const = default;
    };
    Bookkeeping bookkeeping() const {
        return {dc_document_command_stamp_last_get_f(document_), dc_document_command_get_f(document_),
                dc_document_undo_state_get_f(document_)};
    }
    // Call this right after a successful edit and before any undo, with the stamp that was next
    // before the edit. It expects exactly one window update since SetUp, so it suits the first
    // edit of a test.
    void expect_recorded(int16_t command, int32_t stamp) {
        EXPECT_EQ(bookkeeping(), (Bookkeeping{stamp, command, 0}));
        EXPECT_TRUE(dc_document_changed_get_f(document_));
        EXPECT_TRUE(dn_dance_selection_equal_f(de_dance_edit_undo_selection_get_f(document_), selection_));
        EXPECT_EQ(updates_, 1);
    }

    inline static int32_t window_document_ = DC_NO_DOCUMENT;
    inline static int updates_ = 0;
    JTS_SELECTION_HNDL joints_ = nullptr;
    SJV_VALUES_HNDL pose_ = nullptr;
};

TEST_F(RangeEditTest, WeightsRampOverTheFades) {
    struct Case {
        int32_t frame;
        float weight;
    };
    // Range [10, 40), fade-in 20, fade-out 30.
    for (const Case& c : {Case{10, 0.0f}, Case{15, 0.5f}, Case{20, 1.0f}, Case{25, 1.0f}, Case{30, 1.0f},
                          Case{35, 0.5f}, Case{39, 0.1f}})
        EXPECT_NEAR(rer_range_edit_weight_get_f(c.frame, 10, 40, 20, 30), c.weight, 1e-6f) << c.frame;
    // With the fades on the ends of the range both ramps have no length, and the weight must be a
    // full 1 from the first frame.
    EXPECT_EQ(rer_range_edit_weight_get_f(10, 10, 40, 10, 40), 1.0f) << "no ramps";
}

TEST_F(RangeEditTest, RelativeEditAddsTheWeightedChangeToTheSelectedJoints) {
    DT_DATA_HNDL dancer = add_dancer();
    for (int32_t frame : {5, 10, 15, 20, 25, 35, 45}) body_key(dancer, frame, 0, 10, 0);
    const int32_t id = dr_dancer_id_get_f(dancer);
    select(dancer, 10, 40);
    ASSERT_TRUE(dn_dance_selection_fade_in_set(selection_, id, 20));
    ASSERT_TRUE(dn_dance_selection_fade_out_set(selection_, id, 30));
    // The spine turned by 30 degrees at frame 20; the head turned too but is not selected.
    pose(dancer, 20, 40);

    // The change is measured at frame 20, where the spine goes from 10 to 40 degrees, so a key
    // gains 30 times its weight.
    EXPECT_TRUE(addRelativeOffsetsToKeyframes(dancer, 2, 20, selection_, joints_, pose_));
    struct Case {
        int32_t frame;
        float degrees;
    };
    // The keys at 15 and 35 have weight 0.5 and go to 10 + 15 = 25. Those at 20 and 25 have weight
    // 1 and reach 40. The key at 10 has weight 0, and 5 and 45 lie outside the range, so these
    // three stay at 10.
    for (const Case& c :
         {Case{5, 10}, Case{10, 10}, Case{15, 25}, Case{20, 40}, Case{25, 40}, Case{35, 25}, Case{45, 10}})
        EXPECT_NEAR(angle(dancer, c.frame, 1), c.degrees, 0.2f) << c.frame;
    EXPECT_NEAR(angle(dancer, 20, 2), 0.0f, 0.1f) << "unselected joints stay";

    // No key of the selected joints in the range: refused, nothing changes.
    select(dancer, 50, 60);
    EXPECT_FALSE(addRelativeOffsetsToKeyframes(dancer, 3, 20, selection_, joints_, pose_));
    EXPECT_NEAR(angle(dancer, 45, 1), 10.0f, 0.2f);
}

TEST_F(RangeEditTest, RelativeWeightsFollowTheDancersOwnEntry) {
    // Another dancer's entry comes first; its range must not shape this dancer's ramps.
    DT_DATA_HNDL dancer = add_dancer();
    for (int32_t frame : {10, 15, 20}) body_key(dancer, frame, 0, 0, 0);
    DT_DATA_HNDL other = add_dancer();
    select(dancer, 10, 40);
    select(other, 0, 100);
    pose(dancer, 20, 30);
    EXPECT_TRUE(addRelativeOffsetsToKeyframes(dancer, 2, 20, selection_, joints_, pose_));
    // The dancer's own range starts at 10, so the weight there is 0. Under the other entry, which
    // starts at 0, frame 10 would lie inside the range and gain part of the 30 degrees.
    for (auto [frame, degrees] : {std::pair{10, 0.0f}, {15, 30.0f}, {20, 30.0f}})
        EXPECT_NEAR(angle(dancer, frame, 1), degrees, 0.2f) << frame;
}

TEST_F(RangeEditTest, AbsoluteEditHoldsThePoseBetweenTheFadesAndUndoes) {
    DT_DATA_HNDL dancer = turning_dancer({0, 12, 20, 38, 50});
    select(dancer, 10, 40); // fades 15 and 35
    const int32_t id = dr_dancer_id_get_f(dancer);
    ASSERT_EQ(dn_dance_selection_fade_in_get_f(selection_, id), 15);
    ASSERT_EQ(dn_dance_selection_fade_out_get_f(selection_, id), 35);
    // Taken before the edit, because the edit uses this stamp up.
    const int32_t stamp = dc_document_command_stamp_next_get_f(document_);

    ASSERT_TRUE(rea_range_edit_absolute_joint_values(kRangeEditWindow, selection_, id, joints_, pose(dancer, 20, 90)));
    expect_recorded(REA_COMMAND_ABSOLUTE, stamp);
    // The spine keeps the motion at 10 and 39, holds the pose over 15..34 and lost its keys at
    // 12, 20 and 38 (the body keys there now carry the ramps and the hold); the other joints
    // keep every key's value.
    EXPECT_EQ(keys(dancer), (std::vector<int32_t>{0, 10, 12, 15, 20, 34, 38, 39, 50}));
    struct Case {
        int32_t frame;
        float spine;
    };
    // Frame 12 is on the ramp from 10 degrees at 10 to 90 at 15: 10 + 80 x 2 / 5 = 42. Frame 38 is
    // on the ramp from 90 at 34 down to 39 at 39: 90 - 51 x 4 / 5 = 49.2.
    for (const Case& c : {Case{0, 0}, Case{10, 10}, Case{12, 42}, Case{15, 90}, Case{20, 90}, Case{34, 90},
                          Case{38, 49.2f}, Case{39, 39}, Case{50, 50}}) {
        EXPECT_NEAR(angle(dancer, c.frame, 1), c.spine, 0.3f) << c.frame;
        EXPECT_NEAR(angle(dancer, c.frame, 0), float(c.frame), 0.3f) << c.frame;
        EXPECT_NEAR(angle(dancer, c.frame, 2), float(c.frame), 0.3f) << c.frame;
    }

    EXPECT_FALSE(de_dance_edit_undo(document_));
    EXPECT_EQ(keys(dancer), (std::vector<int32_t>{0, 12, 20, 38, 50}));
    for (int32_t frame : {0, 12, 20, 38, 50})
        for (int16_t joint : {0, 1, 2}) EXPECT_NEAR(angle(dancer, frame, joint), float(frame), 0.3f) << frame;
    // Undoing again brings the edit back.
    EXPECT_FALSE(de_dance_edit_undo(document_));
    EXPECT_NEAR(angle(dancer, 20, 1), 90.0f, 0.3f) << "redo";
}

TEST_F(RangeEditTest, AbsoluteEditOnACaretKeysOneFrame) {
    DT_DATA_HNDL dancer = turning_dancer({0, 20});
    select(dancer, 10, 10);
    ASSERT_TRUE(rea_range_edit_absolute_joint_values(kRangeEditWindow, selection_, dr_dancer_id_get_f(dancer), joints_,
                                                     pose(dancer, 10, 90)));
    // The caret has grown to the one frame [10, 11), and the selection itself has been changed to
    // say so.
    EXPECT_EQ(dn_dance_selection_start_get_f(selection_), 10);
    EXPECT_EQ(dn_dance_selection_end_get_f(selection_), 11);
    EXPECT_EQ(keys(dancer), (std::vector<int32_t>{0, 10, 20}));
    EXPECT_NEAR(angle(dancer, 10, 1), 90.0f, 0.3f);
    // The joints that are not selected keep the value the motion had at 10, halfway between the
    // keys at 0 and 20, in the new key.
    EXPECT_NEAR(angle(dancer, 10, 0), 10.0f, 0.3f);
    EXPECT_NEAR(angle(dancer, 10, 2), 10.0f, 0.3f);
}

TEST_F(RangeEditTest, FailedEditsChangeNothingAndRecordNoStep) {
    DT_DATA_HNDL dancer = turning_dancer({0, 12, 20, 50});
    DT_DATA_HNDL other = add_dancer();
    const int32_t id = dr_dancer_id_get_f(dancer);
    pose(dancer, 20, 90);
    // The last field tells a plain refusal, which returns false and raises no error, from a
    // failure that is also reported as an error.
    struct Case {
        const char* name;
        std::function<bool()> run;
        bool reported;
    };
    // The lambdas set up their own selection when they run, because the loop clears it before each
    // case.
    const Case cases[] = {
        {"empty range behind a longer first entry",
         [&] {
             select(dancer, 10, 10);
             select(other, 0, 20);
             return rea_range_edit_absolute_joint_values(kRangeEditWindow, selection_, id, joints_, pose_);
         },
         false},
        {"window without a document",
         [&] {
             select(dancer, 10, 30);
             return rea_range_edit_absolute_joint_values(kRangeEditWindow + 1, selection_, id, joints_, pose_);
         },
         false},
        {"relative edit without keys of the selected joints in the range",
         [&] {
             // The range [25, 45) falls between the keys at 20 and 50, so there is nothing to add
             // the change to.
             select(dancer, 25, 45);
             return rer_range_edit_relative_joint_values(kRangeEditWindow, selection_, 20, id, joints_, pose_);
         },
         false},
        {"relative edit over an empty range",
         [&] {
             // A key stands at 12, but the empty range does not take it in. Unlike the absolute
             // edit on a lone caret, the relative edit does not widen it to one frame.
             select(dancer, 12, 12);
             return rer_range_edit_relative_joint_values(kRangeEditWindow, selection_, 20, id, joints_, pose_);
         },
         false},
        {"selected id without a dancer",
         [&] {
             EXPECT_FALSE(dn_dance_selection_insert_e(selection_, 9, 10, 30));
             return rea_range_edit_absolute_joint_values(kRangeEditWindow, selection_, 9, joints_, pose_);
         },
         true},
    };
    for (const Case& c : cases) {
        dn_dance_selection_clear(selection_);
        const std::vector<char> before = image();
        const Bookkeeping state = bookkeeping();
        EXPECT_FALSE(c.run()) << c.name;
        EXPECT_EQ(em_error_occurred_f(), c.reported) << c.name;
        // Clears the expected error after it has been checked, so that the next case starts
        // without one.
        em_error_reset();
        EXPECT_EQ(image(), before) << c.name;
        EXPECT_EQ(bookkeeping(), state) << c.name;
        EXPECT_FALSE(de_dance_edit_undo_selection_get_f(document_)) << c.name;
        // The count runs on over the cases, so one stray update would also show in those after it.
        EXPECT_EQ(updates_, 0) << c.name;
    }
}

TEST_F(RangeEditTest, ChannelEditWithoutFadesLeavesTheCopyAlone) {
    DT_DATA_HNDL dancer = turning_dancer({10, 20});
    select(add_dancer(), 10, 30); // the dancer itself has no entry, so no fade frames
    const std::vector<int32_t> before = keys(dancer);
    EXPECT_FALSE(setJointChannelsForDancer(dancer, 2, selection_, joints_, pose(dancer, 10, 90)));
    // The refusal has to come before the dancer's orientation channels are split up, not just
    // before keys are made.
    EXPECT_FALSE(chn_channels_orientation_separate_check_f(dancer));
    EXPECT_EQ(keys(dancer), before);
}

TEST_F(RangeEditTest, DancerWithoutAnEntryOnlyRecordsTheStep) {
    DT_DATA_HNDL dancer = turning_dancer({0, 20});
    select(add_dancer(), 0, 10);
    const int32_t stamp = dc_document_command_stamp_next_get_f(document_);
    const std::vector<char> before = image();
    // The edit succeeds although it has nothing to change, so it counts as a step with its own
    // stamp and window update. Undoing it flips the undo state and leaves the image as it is.
    EXPECT_TRUE(rea_range_edit_absolute_joint_values(kRangeEditWindow, selection_, dr_dancer_id_get_f(dancer), joints_,
                                                     pose(dancer, 5, 90)));
    expect_recorded(REA_COMMAND_ABSOLUTE, stamp);
    EXPECT_EQ(image(), before);
    EXPECT_FALSE(de_dance_edit_undo(document_));
    EXPECT_EQ(dc_document_undo_state_get_f(document_), 1);
    EXPECT_EQ(image(), before);
}

TEST_F(RangeEditTest, RelativeEditIsOneUndoableStep) {
    DT_DATA_HNDL dancer = turning_dancer({0, 10, 15, 20, 45});
    select(dancer, 10, 40); // fades 15 and 35
    const int32_t stamp = dc_document_command_stamp_next_get_f(document_);
    ASSERT_TRUE(rer_range_edit_relative_joint_values(kRangeEditWindow, selection_, 20, dr_dancer_id_get_f(dancer),
                                                     joints_, pose(dancer, 20, 50)));
    expect_recorded(RER_COMMAND_RELATIVE, stamp);
    // The spine changes by 50 - 20 = 30 degrees at frame 20. The key at 10 has weight 0 and stays,
    // 15 is at the fade-in with weight 1 and goes to 45, and 45 lies outside the range.
    for (auto [frame, spine] : {std::pair{0, 0.0f}, {10, 10.0f}, {15, 45.0f}, {20, 50.0f}, {45, 45.0f}}) {
        EXPECT_NEAR(angle(dancer, frame, 1), spine, 0.3f) << frame;
        EXPECT_NEAR(angle(dancer, frame, 2), float(frame), 0.3f) << frame;
    }
    EXPECT_FALSE(de_dance_edit_undo(document_));
    EXPECT_EQ(keys(dancer), (std::vector<int32_t>{0, 10, 15, 20, 45}));
    for (int32_t frame : {10, 15, 20}) EXPECT_NEAR(angle(dancer, frame, 1), float(frame), 0.3f) << frame;
}

TEST_F(RangeEditTest, EditsThatRunOutOfMemoryChangeNothing) {
    DT_DATA_HNDL dancer = turning_dancer({0, 12, 20, 38, 50});
    const int32_t id = dr_dancer_id_get_f(dancer);
    select(dancer, 10, 40);
    pose(dancer, 20, 90);
    const std::pair<const char*, std::function<bool()>> edits[] = {
        {"absolute",
         [&] { return rea_range_edit_absolute_joint_values(kRangeEditWindow, selection_, id, joints_, pose_); }},
        {"relative",
         [&] { return rer_range_edit_relative_joint_values(kRangeEditWindow, selection_, 20, id, joints_, pose_); }},
    };
    // The edits run on the same dancer, one after the other. The absolute edit finally succeeds
    // and stays, so the image is taken afresh before each try.
    for (const auto& [name, edit] : edits) {
        SCOPED_TRACE(name);
        bool failed_once = false;
        for (int32_t n = 1; n < 1000; ++n) {
            const std::vector<char> before = image();
            const int32_t last = dc_document_command_stamp_last_get_f(document_);
            hm_allocation_fail_after(n);
            const bool done = edit();
            hm_allocation_fail_after(0);
            // The first try without an error is past the last allocation of the edit. It must also
            // return true, which ends the search.
            if (!em_error_occurred_f()) {
                EXPECT_TRUE(done);
                break;
            }
            failed_once = true;
            em_error_reset();
            EXPECT_FALSE(done);
            ASSERT_EQ(image(), before) << "allocation " << n;
            EXPECT_EQ(dc_document_command_stamp_last_get_f(document_), last) << "allocation " << n;
        }
        // Guards against a loop that proves nothing because its very first try already succeeded.
        EXPECT_TRUE(failed_once);
    }
}

} // namespace

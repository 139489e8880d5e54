/*
 * Lays out body keys on a dancer, runs one range edit on the selected frames and compares the live
 * key frames with hand-worked lists. Because the fixture turns each key by its own frame number in
 * degrees, an angle read afterwards tells which original key now sits at a frame. Several tests
 * finish through undo_redo, which needs the edit to have left one undoable step. Other tests cover
 * queries and copying, edits with failing allocations, frame rate changes and imported figures.
 */
#include "edit_motion/edit_primitives.h"

#include <functional>

#include "edit_fixture.h"
#include "edit_motion/time_scaling.h"

namespace {

using Frames = std::vector<int32_t>;

class EditPrimitivesTest : public EditFixture {
protected:
    // Undo gives `before`, undo again gives `after` once more.
    void undo_redo(DT_DATA_HNDL dancer, const Frames& before, const Frames& after) {
        // One function serves both directions: the first call undoes and leaves the state at redo,
        // the second call redoes and leaves it at undo. The dance therefore ends as the edit left
        // it.
        ASSERT_FALSE(de_dance_edit_undo(document_));
        EXPECT_EQ(keys(dancer), before);
        EXPECT_EQ(dc_document_undo_state_get_f(document_), DC_UNDO_CAN_REDO);
        ASSERT_FALSE(de_dance_edit_undo(document_));
        EXPECT_EQ(keys(dancer), after);
        EXPECT_EQ(dc_document_undo_state_get_f(document_), DC_UNDO_CAN_UNDO);
    }
};

// The range 10-20 is ten frames long. Key 12 lies in it and goes, key 30 moves back by ten to 20,
// and key 5 stays. The selection shrinks to a caret at 10 with size 0.
TEST_F(EditPrimitivesTest, DeleteClosesTheGapAndLeavesACaret) {
    DT_DATA_HNDL dancer = dancer_with_keys({5, 12, 30});
    const Frames before = keys(dancer);
    select(dancer, 10, 20);
    de_dance_edit_delete(document_, selection_, nullptr);
    EXPECT_EQ(keys(dancer), (Frames{5, 20}));
    // The key now at 20 still carries 30 degrees, so it is the moved key and not a new one sampled
    // at 20.
    EXPECT_NEAR(body_angle(dancer, 20), 30.0f, 0.1f);
    EXPECT_EQ(dn_dance_selection_start_get_f(selection_), 10);
    EXPECT_EQ(dn_dance_selection_size_get_f(selection_), 0);
    EXPECT_TRUE(dc_document_changed_get_f(document_));
    undo_redo(dancer, before, {5, 20});
}

// Only key 12 goes. Key 30 keeps its frame because no gap is closed, and the selection keeps its
// ten frames.
TEST_F(EditPrimitivesTest, ClearKeepsLaterKeysAndTheSelection) {
    DT_DATA_HNDL dancer = dancer_with_keys({5, 12, 30});
    const Frames before = keys(dancer);
    select(dancer, 10, 20);
    de_dance_edit_clear(document_, selection_, nullptr);
    EXPECT_EQ(keys(dancer), (Frames{5, 30}));
    EXPECT_EQ(dn_dance_selection_size_get_f(selection_), 10);
    undo_redo(dancer, before, {5, 30});
}

// The range end is exclusive, so frames 0 to 9 are turned round and a key at f lands on 9 - f: 0
// goes to 9, 3 to 6 and 9 to 0. Key 12 stays where it is.
TEST_F(EditPrimitivesTest, RetrogradeReversesTheRangeAndIsItsOwnUndo) {
    DT_DATA_HNDL dancer = dancer_with_keys({0, 3, 9, 12});
    select(dancer, 0, 10);
    ASSERT_FALSE(de_dance_edit_retrograde_e(document_, selection_, nullptr));
    // The caller records the step itself here: the undo stamp and the command number are set only
    // after the reversal succeeded, and undo_redo below relies on them.
    dc_document_undo_set(document_, dc_document_command_stamp_next_get_f(document_));
    dc_document_command_set(document_, DE_COMMAND_RETROGRADE);
    EXPECT_EQ(keys(dancer), (Frames{0, 6, 9, 12}));
    EXPECT_NEAR(body_angle(dancer, 0), 9.0f, 0.1f); // the former frame 9
    EXPECT_NEAR(body_angle(dancer, 6), 3.0f, 0.1f);
    EXPECT_NEAR(body_angle(dancer, 9), 0.0f, 0.1f);
    EXPECT_NEAR(body_angle(dancer, 12), 12.0f, 0.1f); // outside the range
    undo_redo(dancer, {0, 3, 9, 12}, {0, 6, 9, 12});
    // Frame 0 has a key both before and after the edit, so the frame lists alone could not show
    // that redo brought the reversed pose back.
    EXPECT_NEAR(body_angle(dancer, 0), 9.0f, 0.1f);
}

TEST_F(EditPrimitivesTest, MirrorTurnsTheRangesBodyKeysOverKeyingItsStartFirstWhenAsked) {
    for (const bool key_first : {true, false}) {
        DT_DATA_HNDL dancer = dancer_with_keys({0, 10, 20});
        // The dancer of the first pass is still in the document. Clearing the selection keeps the
        // second pass to its own dancer.
        dn_dance_selection_clear(selection_);
        select(dancer, 5, 15);
        ASSERT_FALSE(de_dance_edit_mirror_e(document_, selection_, key_first)) << key_first;
        EXPECT_EQ(keys(dancer), key_first ? (Frames{0, 5, 10, 20}) : (Frames{0, 10, 20})) << key_first;
        if (key_first) {
            // Frame 5 is halfway between the keys of 0 and 10 degrees, so the pose shown there is
            // turned by 5 degrees, and mirrored by -5.
            EXPECT_NEAR(body_angle(dancer, 5), -5.0f, 0.5f) << "the pose shown at 5, mirrored";
        }
        EXPECT_NEAR(body_angle(dancer, 10), -10.0f, 0.1f) << key_first;
        EXPECT_NEAR(body_angle(dancer, 0), 0.0f, 0.1f) << "before the range";
        EXPECT_NEAR(body_angle(dancer, 20), 20.0f, 0.1f) << "after the range";
        EXPECT_TRUE(dc_document_changed_get_f(document_));
    }
}

// A caret at 10 takes one new frame. The key on the caret itself counts as later, so 10 and 20
// move to 11 and 21 while 9 stays. The caret moves along to 11.
TEST_F(EditPrimitivesTest, InsertMovesLaterKeysAndTheSelection) {
    DT_DATA_HNDL dancer = dancer_with_keys({9, 10, 20});
    const Frames before = keys(dancer);
    select(dancer, 10, 10);
    ASSERT_FALSE(de_dance_edit_insert_f(document_, selection_, 1, nullptr));
    EXPECT_EQ(keys(dancer), (Frames{9, 11, 21}));
    EXPECT_EQ(dn_dance_selection_start_get_f(selection_), 11);
    undo_redo(dancer, before, {9, 11, 21});
}

TEST_F(EditPrimitivesTest, ExpandInABracketStretchesTheRange) {
    DT_DATA_HNDL dancer = dancer_with_keys({10, 11, 15, 19, 25});
    const Frames before = keys(dancer);
    select(dancer, 10, 20);
    // The scaling runs between begin and end, which together make it the single step that
    // undo_redo takes back below.
    ASSERT_TRUE(de_dance_edit_begin_f(document_));
    ASSERT_FALSE(de_dance_edit_compress_expand_e(document_, selection_, 2.0, nullptr));
    ASSERT_TRUE(de_dance_edit_end_f(document_, 60));
    // The range grows from 10 to 20 frames, so key 25 behind it moves by ten to 35. The key on the
    // start stays, and the inner keys land one frame past plain doubling: 11 on 13 rather than 12,
    // 15 on 21 and 19 on 29.
    EXPECT_EQ(keys(dancer), (Frames{10, 13, 21, 29, 35}));
    EXPECT_NEAR(body_angle(dancer, 35), 25.0f, 0.1f);
    EXPECT_EQ(dn_dance_selection_size_get_f(selection_), 20);
    undo_redo(dancer, before, {10, 13, 21, 29, 35});
}

// Ten frames are squeezed into five. Plain halving would put keys 0 to 3 on 0, 0.5, 1 and 1.5, yet
// all four must survive on frames of their own. Ten keys cannot fit in five frames, and frames 0
// to 4 remain.
TEST_F(EditPrimitivesTest, CompressKeepsKeysWhenTheyFitAndDropsThemWhenNot) {
    struct Case {
        Frames keys;
        bool fits;
        Frames after;
    };
    const Case cases[] = {
        {{0, 1, 2, 3}, true, {0, 1, 2, 3}},
        {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, false, {0, 1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        DT_DATA_HNDL dancer = dancer_with_keys(c.keys);
        dn_dance_selection_clear(selection_);
        select(dancer, 0, 10);
        // The check only answers whether all keys would fit. The compression is run whatever it
        // says, and drops keys in the second case.
        EXPECT_EQ(de_dance_edit_compress_check_f(document_, selection_, 0.5, nullptr), c.fits);
        ASSERT_TRUE(de_dance_edit_begin_f(document_));
        de_dance_edit_compress_expand_e(document_, selection_, 0.5, nullptr);
        ASSERT_TRUE(de_dance_edit_end_f(document_, 60));
        EXPECT_EQ(keys(dancer), c.after);
        EXPECT_EQ(dn_dance_selection_size_get_f(selection_), 5);
        // One undo also has to return the keys that were dropped, so the second case gets all ten
        // back.
        ASSERT_FALSE(de_dance_edit_undo(document_));
        EXPECT_EQ(keys(dancer), c.keys);
    }
}

TEST_F(EditPrimitivesTest, NeighbouringKeyQueries) {
    DT_DATA_HNDL dancer = dancer_with_keys({5, 30});
    select(dancer, 10, 20);
    EXPECT_EQ(de_dance_edit_previous_keyframe_get_f(document_, selection_, nullptr), 5);
    EXPECT_EQ(de_dance_edit_next_keyframe_get_f(document_, selection_, nullptr), 30);
    int32_t low = 0, high = 0;
    // The lowest frame allowed is one past the previous key, 5 + 1 = 6. The high limit is the next
    // key itself, 30, because it bounds the exclusive end of the range.
    EXPECT_EQ(de_dance_edit_ids_adjust_limits_get_f(document_, selection_, &low, &high, nullptr), 6);
    EXPECT_EQ(high, 30);
    dn_dance_selection_clear(selection_);
    select(dancer, 31, 40);
    // No key follows frame 31, so both the query and the high limit give the same marker for none.
    EXPECT_EQ(de_dance_edit_next_keyframe_get_f(document_, selection_, nullptr), DE_FRAME_NONE_AFTER);
    de_dance_edit_ids_adjust_limits_get_f(document_, selection_, &low, &high, nullptr);
    EXPECT_EQ(high, DE_FRAME_NONE_AFTER);
    dn_dance_selection_clear(selection_);
    select(dancer, -5, 0);
    EXPECT_EQ(de_dance_edit_previous_keyframe_get_f(document_, selection_, nullptr), -1);
}

// The copy keeps keys 12 and 15 on their original frames, not shifted to 0. It also carries the
// selection and the dance information. The caller owns the clipboard and disposes it.
TEST_F(EditPrimitivesTest, CopyCutsEachDancerToItsRange) {
    DT_DATA_HNDL dancer = dancer_with_keys({5, 12, 15, 30});
    select(dancer, 10, 20);
    DT_DATA_HNDL clipboard = de_dance_edit_copy_f(document_, selection_, nullptr);
    ASSERT_TRUE(clipboard);
    DT_DATA_HNDL copied =
        dt_data_element_hndl_get_f(dt_data_field_hndl_get_f(clipboard, DT_DATA_KIND_DANCERS_ARRAY), 0);
    EXPECT_EQ(keys(copied), (Frames{12, 15}));
    EXPECT_TRUE(dt_data_field_hndl_get_f(clipboard, DT_DATA_KIND_DANCE_SELECTION));
    EXPECT_TRUE(dt_data_field_hndl_get_f(clipboard, DT_DATA_KIND_DANCE_INFO));
    EXPECT_EQ(keys(dancer), (Frames{5, 12, 15, 30})); // the source is untouched
    dt_data_dispose(clipboard);
}

// Every allocation of each primitive is made to fail in turn: a failed edit must leave the
// dance exactly as it was, with Undo disabled and the error pending.
TEST_F(EditPrimitivesTest, AFailedEditLeavesTheDanceAsItWas) {
    // The closures read selection_ when they are called, so one table serves every round although
    // the selection is refilled for each edit.
    const std::pair<const char*, std::function<void()>> edits[] = {
        {"delete", [&] { de_dance_edit_delete(document_, selection_, nullptr); }},
        {"clear", [&] { de_dance_edit_clear(document_, selection_, nullptr); }},
        {"insert", [&] { de_dance_edit_insert_f(document_, selection_, 3, nullptr); }},
        {"key frame", [&] { de_dance_edit_key_frame_e(document_, selection_, -1); }},
        {"retrograde", [&] { de_dance_edit_retrograde_e(document_, selection_, nullptr); }},
        {"ids adjust", [&] { de_dance_edit_ids_adjust_e(document_, selection_, 2, nullptr); }},
        {"expand", [&] { de_dance_edit_compress_expand_e(document_, selection_, 2.0, nullptr); }},
        {"compress", [&] { de_dance_edit_compress_expand_e(document_, selection_, 0.3, nullptr); }},
        {"undoable make", [&] { de_dance_selection_undoable_make_e(document_, selection_, nullptr); }},
    };
    for (const auto& [name, edit] : edits) {
        SCOPED_TRACE(name);
        DT_DATA_HNDL a = dancer_with_keys({5, 11, 12, 14, 30});
        DT_DATA_HNDL b = dancer_with_keys({2, 13, 19, 25});
        dn_dance_selection_clear(selection_);
        select(a, 10, 20);
        select(b, 12, 21);
        bool failed_once = false;
        // The failing allocation moves one further each round until the edit needs fewer than n.
        // That round reports no error and ends the loop with the edit really done. failed_once
        // proves that at least one round did fail.
        for (int32_t n = 1; n < 1000; ++n) {
            const std::vector<char> before = image();
            const int32_t start = dn_dance_selection_start_get_f(selection_);
            // The failure is armed just before the edit and switched off just after it, so taking
            // the images cannot use it up.
            hm_allocation_fail_after(n);
            edit();
            hm_allocation_fail_after(0);
            if (!em_error_occurred_f()) break;
            failed_once = true;
            em_error_reset();
            ASSERT_EQ(image(), before) << "allocation " << n;
            EXPECT_EQ(dn_dance_selection_start_get_f(selection_), start);
            EXPECT_EQ(dc_document_undo_state_get_f(document_), DC_UNDO_NOTHING);
        }
        EXPECT_TRUE(failed_once);
        ASSERT_FALSE(em_error_occurred_f());
        // Both dancers are removed so that the next edit starts with only its own two in the
        // dance.
        dr_dancer_delete_e(document_, dr_dancer_id_get_f(b));
        dr_dancer_delete_e(document_, dr_dancer_id_get_f(a));
    }
}

} // namespace

namespace {

// Halving the frame rate halves every key time and every dancer's range with its own keys.
TEST_F(EditPrimitivesTest, AFrameRateChangeScalesEachDancersRangeWithItsKeys) {
    DT_DATA_HNDL early = dancer_with_keys({0, 16, 30});
    DT_DATA_HNDL late = dancer_with_keys({0, 40, 60});
    select(early, 16, 30);
    select(late, 40, 60);
    dn_dance_number_of_frames_set(document_, 80);
    const int32_t rate = dn_dance_frame_rate_get_f(document_);
    // Each range is scaled by the same half as the keys: 16-30 becomes 8-15 and 40-60 becomes
    // 20-30. The ranges differ per dancer, so one common range would not pass.
    ASSERT_FALSE(de_dance_edit_frame_rate_change_e(document_, selection_, rate / 2));
    EXPECT_EQ(keys(early), (Frames{0, 8, 15}));
    EXPECT_EQ(keys(late), (Frames{0, 20, 30}));
    for (const auto& [dancer, start, end] : {std::tuple{early, 8, 15}, std::tuple{late, 20, 30}}) {
        int32_t s = -1, e = -1;
        ASSERT_TRUE(dn_dance_selection_get_f(selection_, dr_dancer_id_get_f(dancer), &s, &e));
        EXPECT_EQ(s, start);
        EXPECT_EQ(e, end);
    }
}

// Import Figures adds a copy of a copied dancer: what the dancer's own figure keeps out of files
// (a drawing cache, working records, at any depth) stays out in the copy, so the new dancer's
// figure is saved as the one it came from.
TEST_F(EditPrimitivesTest, ImportedFiguresKeepOutOfFilesWhatTheirFiguresDo) {
    // The extra records go into a duplicate, which leaves the fixture's own figure as it was.
    SK_SKELETON_HNDL figure = dt_data_duplicate_f(human_);
    ASSERT_TRUE(figure);
    DT_DATA_HNDL working = dt_data_element_add_without_template_f(figure, -1, fourcc("TWRK"), DT_DATA_HEADER_SIZE, 4,
                                                                  DT_ELEMENT_KIND_DATA_HNDL);
    ASSERT_TRUE(working);
    dt_data_memory_only_set(working, 1);
    // This record is an ordinary one that does get written. Only the record added inside it is
    // marked as memory only, which tests the mark below the top level.
    DT_DATA_HNDL nested = dt_data_element_add_without_template_f(figure, -1, fourcc("TNST"), DT_DATA_HEADER_SIZE, 4,
                                                                 DT_ELEMENT_KIND_DATA_HNDL);
    ASSERT_TRUE(nested);
    DT_DATA_HNDL cache = dt_data_element_add_without_template_f(nested, -1, fourcc("TCCH"), DT_DATA_SMALL_HEADER_SIZE,
                                                                8, DT_ELEMENT_KIND_GENERIC);
    ASSERT_TRUE(cache);
    dt_data_memory_only_set(cache, 1);
    DT_DATA_HNDL dancer = dn_dancer_add_f(document_, figure);
    ASSERT_TRUE(dancer);
    body_key(dancer, 0, 10, 0, 0);
    select(dancer, 0, 5);
    DT_DATA_HNDL clipboard = de_dance_edit_copy_f(document_, selection_, nullptr);
    ASSERT_TRUE(clipboard);
    ASSERT_TRUE(de_dance_edit_begin_f(document_));
    EXPECT_FALSE(de_dance_edit_dances_merge_e(document_, clipboard));
    EXPECT_TRUE(de_dance_edit_end_f(document_, 170));
    // The clipboard is gone before the checks, so the imported figure has to stand on its own
    // records.
    dt_data_dispose(clipboard);

    ASSERT_EQ(dn_dancer_count_get_f(document_), 2);
    SK_SKELETON_HNDL imported = dr_dancer_skeleton_get_f(dn_dancer_hndl_indexed_get_f(document_, 1));
    ASSERT_TRUE(imported && imported != figure);
    const auto written = [](DT_DATA_HNDL record) {
        Handle handle = mm_handle_create_f(0);
        EXPECT_FALSE(dt_data_handle_write_e(record, handle));
        std::vector<char> bytes(*handle, *handle + mm_handle_size_get_f(handle));
        mm_handle_dispose(handle);
        return bytes;
    };
    EXPECT_TRUE(written(imported) == written(figure)) << "the imported figure writes what its original writes";
    // Equal bytes would also result if the copy lacked these records altogether, so the marks are
    // asked of the copied records themselves.
    EXPECT_TRUE(dt_data_memory_only_get_f(dt_data_field_hndl_get_f(imported, fourcc("TWRK"))));
    EXPECT_TRUE(dt_data_memory_only_get_f(
        dt_data_field_hndl_get_f(dt_data_field_hndl_get_f(imported, fourcc("TNST")), fourcc("TCCH"))));
}

} // namespace

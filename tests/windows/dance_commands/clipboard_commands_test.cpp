/*
 * Runs the dance editing commands against real documents and windows and checks the keys,
 * selections, notes, undo state and menu marks they leave. Tests lay down dancers with location
 * keys, select a range of frames on a row, send a command and read the dance back. Copied dances
 * live in two places, the system clipboard and the program's own copy, and tests empty one or both
 * to settle which of them a Paste can draw on. Selections run from a start frame up to but not
 * including the end frame, so equal numbers make a caret with no frames in it.
 */
#include "dance_commands_fixture.h"

#include <cstring>

#include "core/memory_manager.h"
#include "paste_engine/paste_params.h"

namespace {

using Keys = std::vector<std::pair<int32_t, float>>;

// One Copy fills both clipboards. The test then empties them one after the other, so Paste goes
// off, on, stays on with the program's own copy, and goes off once that too is gone.
TEST_F(DanceCommandsTest, PasteIsOffWithBothClipboardsEmptyAndOnAfterCopy) {
    keyed_dancer({0, 5});
    select(0, 0, 6);
    sr_scrap_zero(); // what earlier tests copied
    // Both clipboards must be emptied before the first check, since either could still hold a
    // dance from an earlier test and keep Paste on.
    dnc_dance_clipboard_dispose();
    EXPECT_EQ(enabled(DNC_COMMAND_PASTE), 0);
    EXPECT_EQ(run(DNC_COMMAND_COPY), 1);
    EXPECT_TRUE(sr_scrap_available_f(SR_KIND_DANCE));
    EXPECT_EQ(enabled(DNC_COMMAND_PASTE), 1);
    // The program's own copy alone keeps Paste on.
    sr_scrap_zero();
    EXPECT_EQ(enabled(DNC_COMMAND_PASTE), 1);
    dnc_dance_clipboard_dispose();
    EXPECT_EQ(enabled(DNC_COMMAND_PASTE), 0);
}

TEST_F(DanceCommandsTest, CopyInOneDancePastesInAnotherThroughTheSystemClipboard) {
    keyed_dancer({0, 5, 9});
    // The end frame is not part of the range, so 10 is needed to take in the key at 9.
    select(0, 0, 10);
    ASSERT_EQ(run(DNC_COMMAND_COPY), 1);
    dnc_dance_clipboard_dispose(); // only the system clipboard's image is left
    EXPECT_FALSE(dc_document_changed_get_f(document_)) << "copying changes nothing";

    int32_t other = -1;
    ASSERT_FALSE(dc_document_create_e(DC_KIND_DANCE, &other));
    const gm_2d_rect_type r{100, 40, 500, 900};
    const int32_t timeline = vw_view_window_create_f(VW_WINDOW_KIND_TIMELINE, other, &r, 0, "Other");
    ASSERT_NE(timeline, -1);
    DT_DATA_HNDL target = keyed_dancer({}, other);
    DT_DATA_HNDL caret = dn_dance_selection_create_f();
    // Start and end are both 20: a caret that selects nothing and only says where the paste
    // begins. The copied keys at 0, 5 and 9 therefore land at 20, 25 and 29.
    dn_dance_selection_set_e(caret, 0, 20, 20);
    dn_dance_window_selection_set(timeline, caret);
    // The caller still owns the selection after handing it to the window and disposes it here,
    // before the paste uses the window's caret.
    dn_dance_selection_dispose(caret);

    // The command is sent with the other dance's timeline as its window, which makes that dance
    // the one pasted into and, further down, the one undone in.
    ASSERT_EQ(cm_command_do_f(DNC_COMMAND_PASTE, 0, timeline, CM_PHASE_RUN), 1);
    EXPECT_FALSE(em_error_occurred_f());
    const Keys pasted = location_keys(target);
    ASSERT_EQ(pasted.size(), 3u);
    EXPECT_EQ(pasted[0].first, 20);
    EXPECT_EQ(pasted[1].first, 25);
    EXPECT_EQ(pasted[2].first, 29);
    // Only the distance between the first and last pasted location is compared, so an offset
    // shared by all the pasted keys does not matter.
    EXPECT_NEAR(pasted[2].second - pasted[0].second, 0.9f, 1e-4);
    EXPECT_TRUE(dc_document_changed_get_f(other));
    EXPECT_EQ(dc_document_undo_state_get_f(other), DC_UNDO_CAN_UNDO);

    ASSERT_EQ(cm_command_do_f(DNC_COMMAND_UNDO, 0, timeline, CM_PHASE_RUN), 1);
    // One key is allowed to remain, so the check does not depend on whether a dancer made without
    // keys has a starting key; what matters is that the three pasted ones are gone.
    EXPECT_TRUE(location_keys(target).size() <= 1) << "undo takes the pasted keys away";
}

TEST_F(DanceCommandsTest, PasteIntoADanceWithoutDancersAddsThemAndItsTimelineShowsThem) {
    int32_t source = -1;
    ASSERT_FALSE(dc_document_create_e(DC_KIND_DANCE, &source));
    keyed_dancer({0, 4}, source);
    const gm_2d_rect_type r{100, 40, 500, 900};
    const int32_t timeline = vw_view_window_create_f(VW_WINDOW_KIND_TIMELINE, source, &r, 0, "Source");
    DT_DATA_HNDL all = dn_dance_selection_create_f();
    // Frames 0 up to 5 of row 0 cover both source keys, at 0 and 4.
    dn_dance_selection_set_e(all, 0, 0, 5);
    dn_dance_window_selection_set(timeline, all);
    dn_dance_selection_dispose(all);
    ASSERT_EQ(cm_command_do_f(DNC_COMMAND_COPY, 0, timeline, CM_PHASE_RUN), 1);

    // The row count is taken before the paste because the check is relative: the open timeline has
    // to gain rows by itself, without being made anew.
    const int32_t rows = view_->row_count_get_f();
    ASSERT_EQ(dn_dancer_count_get_f(document_), 0);
    ASSERT_EQ(enabled(DNC_COMMAND_PASTE), 1);
    ASSERT_EQ(run(DNC_COMMAND_PASTE), 1);
    EXPECT_EQ(dn_dancer_count_get_f(document_), 1);
    EXPECT_GT(view_->row_count_get_f(), rows) << "the timeline has a row for the pasted dancer";
    EXPECT_TRUE(dc_document_changed_get_f(document_));
}

TEST_F(DanceCommandsTest, DamagedDanceImageOnTheClipboardIsRefused) {
    DT_DATA_HNDL dancer = keyed_dancer({0, 4});
    select(0, 0, 5);
    ASSERT_EQ(run(DNC_COMMAND_COPY), 1);
    Handle good = sr_scrap_get_f(SR_KIND_DANCE);
    ASSERT_TRUE(good);
    const int32_t size = mm_handle_size_get_f(good);
    // The size is passed along with the bytes because the image is binary: built from the pointer
    // alone, the string would end at the first zero byte.
    const std::string image(*good, size_t(size));
    mm_handle_dispose(good);

    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"garbage", std::string(64, '\x5a')},
        {"cut short", image.substr(0, image.size() / 2)},
        {"trailing bytes", image + std::string(16, '\0')},
    };
    const Keys before = location_keys(dancer);
    for (const auto& c : cases) {
        // Each case ends with an error set, so it is cleared first; otherwise the check for an
        // error would pass on the one left by the case before.
        em_error_reset();
        // The program's own copy has to go, or Paste would have an intact dance to fall back on
        // instead of the damaged image.
        dnc_dance_clipboard_dispose();
        Handle damaged = mm_handle_create_f(int32_t(c.bytes.size()));
        ASSERT_TRUE(damaged);
        std::memcpy(*damaged, c.bytes.data(), c.bytes.size());
        ASSERT_FALSE(sr_scrap_put_e(damaged, SR_KIND_DANCE));
        mm_handle_dispose(damaged);
        // The caret stands at 10, beyond the dancer's keys at 0 and 4, so anything pasted by
        // mistake would show up as extra keys in the comparison.
        select(0, 10, 10);
        // The command returns 1 even when the image is refused: the result says that it ran, and
        // the failure is found only in the error state.
        EXPECT_EQ(run(DNC_COMMAND_PASTE), 1) << c.name;
        EXPECT_TRUE(em_error_occurred_f()) << c.name << ": refused with an error";
        EXPECT_EQ(location_keys(dancer), before) << c.name << ": nothing pasted";
        // A refused image must not be left behind as the program's own copy either, where a later
        // Paste would find it.
        EXPECT_EQ(dnc_dance_clipboard_get_f(), DT_DATA_HNDL()) << c.name;
    }
    em_error_reset();
}

TEST_F(DanceCommandsTest, FileDroppedOnTheTimelinePastesWithItsNameAsANote) {
    int32_t source = -1;
    ASSERT_FALSE(dc_document_create_e(DC_KIND_DANCE, &source));
    keyed_dancer({0, 3, 6}, source);
    const FM_FILE_IDENTIFIER_TYPE walk = file("Sidestep.zva");
    ASSERT_FALSE(dc_document_save_as_file_e(source, &walk));
    // With the source document closed, the keys can only come from the saved file.
    dc_document_dispose_f(source, false);

    DT_DATA_HNDL dancer = keyed_dancer({});
    DT_DATA_HNDL at = dn_dance_selection_create_f();
    dn_dance_selection_set_e(at, 0, 10, 10);
    DNC_PASTE_REQUEST_TYPE drop{walk, nullptr, at, DT_DATA_HNDL(), 1};
    // The request travels as an address in the command's integer parameter, so it and the
    // selection it holds must live until the call returns.
    EXPECT_EQ(run(DNC_COMMAND_PASTE_FILE, reinterpret_cast<intptr_t>(&drop)), 1);
    dn_dance_selection_dispose(at);
    EXPECT_FALSE(em_error_occurred_f());
    const Keys keys = location_keys(dancer);
    ASSERT_GE(keys.size(), 3u);
    // Counting back from the end finds the three pasted keys even if the dancer has a key of its
    // own before them. The first was at 0 in the file and lands on the caret at 10.
    EXPECT_EQ(keys[keys.size() - 3].first, 10);
    std::string notes;
    for (int32_t f = 0; f < 40; ++f) {
        char note[256] = "";
        if (drf_dancer_frame_note_get_f(dancer, f, note, nullptr)) notes += std::to_string(f) + ":" + note + ";";
    }
    // The match covers the frame and the start of the note, so text after the name is accepted.
    EXPECT_NE(notes.find("10:Sidestep"), std::string::npos) << notes;
}

// The check before a paste only asks whether the source can be compressed: the paste compresses
// it, once. A source whose keys would land on one frame cannot, and the timing is not fitted.
TEST_F(DanceCommandsTest, TheTimingCheckLeavesTheSourceForThePasteToCompress) {
    // Keys at 0, 10 and 20 scale by destination rate over source rate. From 30 to 15 they fall on
    // 0, 5 and 10, still apart; from 300 to 10 the key at 10 would fall at about 0.33, on top of
    // the one at 0.
    const struct {
        int32_t source_rate, destination_rate;
        bool adjusted;
    } cases[] = {
        {30, 15, true}, // half as many frames a minute: the paste compresses
        {15, 30, true}, // a faster destination: nothing to check
        {30, 30, true},
        {300, 10, false}, // a thirtieth: the keys would meet on one frame
    };
    for (const auto& c : cases) {
        int32_t source = -1;
        ASSERT_FALSE(dc_document_create_e(DC_KIND_DANCE, &source));
        DT_DATA_HNDL dancer = keyed_dancer({0, 10, 20}, source);
        dn_dance_frame_rate_set(source, c.source_rate);
        dn_dance_frame_rate_set(document_, c.destination_rate);
        DT_DATA_HNDL source_selection = dn_dance_selection_create_f();
        dn_dance_selection_set_e(source_selection, 0, 0, 21);
        DT_DATA_HNDL destination = dn_dance_selection_create_f();
        dn_dance_selection_set_e(destination, 0, 0, 21);
        DT_DATA_HNDL params = create_paste_params_dir();
        PSP_PASTE_PARAM_TYPE_STRUCT p{};
        ASSERT_TRUE(psp_paste_params_read_f(params, &p));
        p.adjust_timing = p.adjust_clipboard = 1;
        psp_paste_params_write_f(params, &p);

        // The check returns true in every case, even where compressing is impossible: it does not
        // refuse the paste but switches adjust_timing off in the parameters.
        EXPECT_TRUE(dnc_paste_params_verify_f(document_, destination, source, source_selection, params, false));
        std::vector<int32_t> frames;
        for (const auto& k : location_keys(dancer)) frames.push_back(k.first);
        EXPECT_EQ(frames, (std::vector<int32_t>{0, 10, 20})) << c.source_rate << " into " << c.destination_rate;
        // The parameters are read again because the check changes the record behind the handle,
        // not the local copy written to it earlier.
        ASSERT_TRUE(psp_paste_params_read_f(params, &p));
        EXPECT_EQ(p.adjust_timing != 0, c.adjusted) << c.source_rate << " into " << c.destination_rate;
        dt_data_dispose(params);
        dn_dance_selection_dispose(source_selection);
        dn_dance_selection_dispose(destination);
        dc_document_dispose_f(source, false);
    }
}

TEST_F(DanceCommandsTest, ClearEmptiesOnlyItsChannel) {
    // Clearing snaps must leave both other channels alone, while the plain Clear empties both.
    const struct {
        int16_t command;
        bool locations_left, turns_left;
    } cases[] = {
        {DNC_COMMAND_CLEAR_LOCATIONS, false, true},
        {DNC_COMMAND_CLEAR_TURNS, true, false},
        {DNC_COMMAND_CLEAR_SNAPS, true, true},
        {DNC_COMMAND_CLEAR, false, false},
    };
    DT_DATA_HNDL dancer = keyed_dancer({});
    for (const auto& c : cases) {
        // Both keys are set anew for each case, since the case before may have cleared them. Both
        // frames lie inside the selected 3 to 8.
        for (int32_t f : {4, 6}) {
            drf_dancer_frame_location_set(dancer, f, 1.0f, 0.0f, 0);
            drf_dancer_frame_turn_set(dancer, f, 90.0f, 0);
        }
        select(0, 3, 8);
        EXPECT_EQ(run(c.command), 1) << c.command;
        EXPECT_EQ(drf_dancer_frame_is_key_f(dancer, 4, DT_DATA_KIND_KEY_LOCATIONS), c.locations_left) << c.command;
        EXPECT_EQ(drf_dancer_frame_is_key_f(dancer, 6, DT_DATA_KIND_KEY_TURNS), c.turns_left) << c.command;
        EXPECT_EQ(dc_document_command_get_f(document_), c.command);
    }
    select(0, 3, 3);
    EXPECT_EQ(enabled(DNC_COMMAND_CLEAR), 0) << "off without frames selected";
}

TEST_F(DanceCommandsTest, CutTakesTheKeysAwayAndUndoBringsThemBack) {
    DT_DATA_HNDL dancer = keyed_dancer({0, 2, 4, 8});
    const Keys before = location_keys(dancer);
    // Frames 1 up to 5 take in the keys at 2 and 4 and leave those at 0 and 8 outside the Cut.
    select(0, 1, 5);
    ASSERT_EQ(run(DNC_COMMAND_CUT), 1);
    EXPECT_TRUE(sr_scrap_available_f(SR_KIND_DANCE));
    EXPECT_FALSE(drf_dancer_frame_is_key_f(dancer, 2, DT_DATA_KIND_KEY_LOCATIONS));
    EXPECT_TRUE(dc_document_changed_get_f(document_));
    ASSERT_EQ(run(DNC_COMMAND_UNDO), 1);
    EXPECT_EQ(location_keys(dancer), before);
}

// Cut on the stage or in the timeline, then Undo in the same window: every window of the dance
// shows again the selection the Cut began from, not only the window undone in; Redo shows the
// Cut's in every window again.
TEST_F(DanceCommandsTest, UndoOfACutGivesTheSelectionBackInEveryWindowOfTheDance) {
    keyed_dancer({0, 2, 4, 8});
    const gm_2d_rect_type r{100, 100, 400, 500};
    const int32_t stage = vw_view_window_create_f(VW_WINDOW_KIND_STAGE, document_, &r, 0, "Stage");
    ASSERT_NE(stage, -1);
    // Reads the range a window shows on row 0; the starting -1 values cannot be mistaken for a
    // real range.
    const auto shown = [](int32_t window) {
        int32_t start = -1, end = -1;
        dn_dance_selection_get_f(dn_dance_window_selection_get(window), 0, &start, &end);
        return std::make_pair(start, end);
    };
    for (const int32_t source : {stage, window_}) {
        SCOPED_TRACE(source == stage ? "stage" : "timeline");
        // The stage holds its frame as a one-frame range, and the timeline shows the same.
        DT_DATA_HNDL frame = dn_dance_selection_create_f();
        ASSERT_FALSE(dn_dance_selection_set_e(frame, 0, 2, 3));
        for (const int32_t w : {stage, window_}) dn_dance_window_selection_set(w, frame);
        dn_dance_selection_dispose(frame);
        ASSERT_EQ(cm_command_do_f(DNC_COMMAND_CUT, 0, source, CM_PHASE_RUN), 1);
        const auto cut = shown(source);
        // The Cut has to change the selection, or the undo and redo steps below would expect the
        // same range and prove nothing.
        ASSERT_NE(cut, std::make_pair(2, 3));
        EXPECT_EQ(shown(stage), shown(window_)) << "the other window follows the Cut";
        for (const auto& [step, expected] :
             {std::make_pair("undo", std::make_pair(2, 3)), std::make_pair("redo", cut)}) {
            // The same command serves both steps: sent once it undoes the Cut, sent again it
            // redoes it, so the order of the two pairs matters.
            ASSERT_EQ(cm_command_do_f(DNC_COMMAND_UNDO, 0, source, CM_PHASE_RUN), 1);
            EXPECT_EQ(shown(stage), expected) << step;
            EXPECT_EQ(shown(window_), expected) << step;
        }
    }
    vw_view_window_dispose(stage);
}

TEST_F(DanceCommandsTest, PasteDefaultsToggleAndCheckTheirItems) {
    // The first two items are switches that flip with each run, from on to off and back. The
    // location items are a choice between two, so running one again leaves it checked. The
    // relative item must come last, because the final check expects location_absolute to be 0.
    const struct {
        int16_t command;
        bool checked_after_first, checked_after_second;
    } cases[] = {
        {DNC_COMMAND_ADJUST_TIMING, false, true}, // on by default
        {DNC_COMMAND_ADD_COMMENTS, false, true},
        {DNC_COMMAND_LOCATION_ABSOLUTE, true, true},
        {DNC_COMMAND_LOCATION_RELATIVE, true, true},
    };
    for (const auto& c : cases) {
        PSP_PASTE_PARAM_TYPE_STRUCT before{}, after{};
        ASSERT_TRUE(psp_paste_params_read_f(psp_default_params_get_f(), &before));
        ASSERT_EQ(cm_command_do_f(c.command, 0, -1, CM_PHASE_RUN), 1);
        ASSERT_TRUE(psp_paste_params_read_f(psp_default_params_get_f(), &after));
        int16_t menu = 0, item = 0;
        ASSERT_TRUE(cm_command_menu_find_f(c.command, &menu, &item));
        EXPECT_EQ(mn_item_mark_get_f(menu, item) != 0, c.checked_after_first) << c.command;
        cm_command_do_f(c.command, 0, -1, CM_PHASE_RUN);
        EXPECT_EQ(mn_item_mark_get_f(menu, item) != 0, c.checked_after_second) << c.command;
    }
    PSP_PASTE_PARAM_TYPE_STRUCT p{};
    ASSERT_TRUE(psp_paste_params_read_f(psp_default_params_get_f(), &p));
    EXPECT_EQ(p.location_absolute, 0);
}

} // namespace

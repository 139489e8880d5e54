// What a dance window keeps in its saved record, read back from the older generation of view
// records alone and from a record of another kind of window; the channels a restore leaves on;
// the storing of a timeline's note at its edges (emptied, absent, unchanged, too long), and
// before a command, whose step Undo then takes back.
#include "stage/stage_fixture.h"

#include <string>
#include <vector>

#include "core/command_manager.h"
#include "dance/dancer_frame.h"
#include "dance_commands/clipboard_commands.h"
#include "dance_commands/dance_commands.h"
#include "dance_commands/walk_dialog.h"
#include "dance_windows/dance_window_state.h"
#include "dance_windows/window_operations.h"
#include "documents/document.h"
#include "dt_data/dt_data_variables.h"
#include "edit_motion/edit_primitives.h"
#include "stage/stage_view_edit.h"
#include "timeline/timeline_window.h"
#include "view_framework/window_save.h"

namespace {

class DanceWindowState : public StageTest {
protected:
    struct view_state {
        float angle_x, angle_y;
        int32_t zoom, frame, h, v;
    };
    view_state state() const {
        return {view_->rotate_get_f(0),
                view_->rotate_get_f(1),
                view_->origin_get_f(2),
                sg_stage_current_frame_get_f(window_),
                view_->scroll_value_get_f(VIC_AXIS_HORIZONTAL),
                view_->scroll_value_get_f(VIC_AXIS_VERTICAL)};
    }
    // The stage turned, zoomed, scrolled and moved to a frame; what it then shows.
    view_state stage_set(float angle_x, float angle_y, int32_t zoom, int32_t frame, int32_t h, int32_t v) {
        dw_dance_window_window_view_set(window_, angle_x, angle_y, zoom, 0, 0);
        view_->scroll_value_set_f(VIC_AXIS_HORIZONTAL, h);
        view_->scroll_value_set_f(VIC_AXIS_VERTICAL, v);
        dw_dance_window_current_frame_set(window_, frame);
        return state();
    }
    static void child_delete(DT_DATA_HNDL record, int32_t kind) {
        DT_DATA_HNDL child = dt_data_field_hndl_get_f(record, kind);
        ASSERT_TRUE(child);
        dt_data_element_data_hndl_delete(record, child);
    }
};

// A document written before the 'WSSV' and 'WSSS' records existed opens from kinds 32 and 31:
// the same view within the older records' losses (the zoom through a short, the stage's scroll
// divided by 8).
TEST_F(DanceWindowState, AStageComesBackFromEitherGenerationOfItsViewRecords) {
    dn_dance_number_of_frames_set(document_, 40);
    const view_state saved = stage_set(-30.0f, 45.0f, 20000, 6, 37, -21);
    for (bool older_only : {false, true}) {
        DT_DATA_HNDL record = ws_window_save_f(window_);
        ASSERT_TRUE(record);
        if (older_only) {
            child_delete(record, DW_DATA_KIND_SAVE_VIEW);
            child_delete(record, DW_DATA_KIND_SAVE_SCROLL);
        }
        stage_set(0.0f, 0.0f, 15000, 0, 0, 0);
        vw_view_window_restore(window_, record);
        dt_data_dispose(record);
        const view_state back = state();
        EXPECT_NEAR(back.angle_x, saved.angle_x, 0.01f) << older_only;
        EXPECT_NEAR(back.angle_y, saved.angle_y, 0.01f) << older_only;
        EXPECT_NEAR(back.zoom, saved.zoom, older_only ? 2 : 0) << older_only;
        EXPECT_EQ(back.frame, saved.frame) << older_only;
        EXPECT_NEAR(back.h, saved.h, older_only ? 7 : 0) << older_only;
        EXPECT_NEAR(back.v, saved.v, older_only ? 7 : 0) << older_only;
    }
}

// A view record copied from another kind of window (a stage's view opened in a figure editor)
// gives only its angles: the zoom, frame and scrolls stay.
TEST_F(DanceWindowState, ARecordOfAnotherKindOfWindowGivesOnlyItsAngles) {
    dn_dance_number_of_frames_set(document_, 40);
    const view_state saved = stage_set(-30.0f, 45.0f, 20000, 6, 37, -21);
    DT_DATA_HNDL record = ws_window_save_f(window_);
    ASSERT_TRUE(record);
    WS_WINDOW_SAVE_FIELDS fields{};
    ws_window_save_fields_get(record, &fields);
    fields.window_kind = VW_WINDOW_KIND_FIGURE_EDITOR;
    ws_window_save_fields_set(record, &fields);
    const view_state kept = stage_set(0.0f, 10.0f, 15000, 3, 0, 0);
    dw_dance_window_3d_restore(window_, record, SG_ITEM_VIEW);
    dt_data_dispose(record);
    const view_state back = state();
    EXPECT_NEAR(back.angle_x, saved.angle_x, 0.01f);
    EXPECT_NEAR(back.angle_y, saved.angle_y, 0.01f);
    EXPECT_EQ(back.zoom, kept.zoom);
    EXPECT_EQ(back.frame, kept.frame);
    EXPECT_EQ(back.h, kept.h);
    EXPECT_EQ(back.v, kept.v);
}

// A timeline with one dancer; its note at a frame is opened and stored as the user types it.
class TimelineNotes : public DanceWindowState {
protected:
    void SetUp() override {
        DanceWindowState::SetUp();
        if (HasFatalFailure()) return;
        dancer_ = dancer_add();
        ASSERT_TRUE(dancer_);
        const gm_2d_rect_type r{580, 20, 740, 820};
        timeline_ = vw_view_window_create_f(VW_WINDOW_KIND_TIMELINE, document_, &r, 0, "Timeline");
        ASSERT_NE(timeline_, -1);
    }
    // Opens the note at the frame for typing; its text edit.
    te_text_edit_hndl open(int32_t frame) {
        DT_DATA_HNDL notes = dr_dancer_info_get_f(dancer_, DT_DATA_KIND_DANCER_NOTES);
        EXPECT_TRUE(notes);
        DT_DATA_HNDL selection = dn_dance_selection_create_f();
        dn_dance_selection_insert_e(selection, 0, frame, frame + 1);
        const gm_2d_rect_type box{10, 10, 40, 200};
        dw_dance_window_text_edit_click(timeline_, &box, &box, {12, 12}, selection, notes, false);
        dt_data_dispose(selection);
        te_text_edit_hndl edit = dw_dance_window_text_edit_hndl_get_f(timeline_);
        EXPECT_TRUE(edit);
        return edit;
    }
    // Opens the note at the frame, types the text over it and stores it with the length.
    bool store(int32_t frame, const std::string& text, int32_t length) {
        te_text_edit_hndl edit = open(frame);
        if (!edit) return true;
        te_text_edit_text_set_e(edit, text.c_str(), int32_t(text.size()));
        const bool failed = dw_dance_window_text_edit_store_e(timeline_, length);
        dw_dance_window_text_edit_off(timeline_);
        return failed;
    }
    std::string note(int32_t frame, int32_t* length = nullptr) const {
        char text[256] = {};
        int32_t stored = -1;
        if (!drf_dancer_frame_note_get_f(dancer_, frame, text, &stored)) return "<none>";
        if (length) *length = stored;
        return text;
    }

    DT_DATA_HNDL dancer_{};
    int32_t timeline_ = -1;
};

// Each case stores a text with a length over what the frame holds; an unchanged note leaves
// the document, its last stamp and its Undo alone.
TEST_F(TimelineNotes, ANoteIsStoredDeletedOrLeftAloneAtItsEdges) {
    const std::string long_text(300, 'x');
    const struct {
        const char* name;
        const char* before; // null: no note at the frame
        int32_t before_length;
        std::string typed;
        int32_t length;
        std::string after;
        int32_t after_length;
        bool document_changed;
    } cases[] = {
        {"emptied with the length kept: deleted", "hop", 3, "", 0, "<none>", 0, true},
        {"empty where there was none: stays absent", nullptr, 0, "", 0, "<none>", 0, false},
        {"the same text, length kept", "hop", 3, "hop", 0, "hop", 3, false},
        {"the same text and length", "hop", 3, "hop", 3, "hop", 3, false},
        {"the same text, a new length", "hop", 3, "hop", 5, "hop", 5, true},
        {"a new note takes one frame", nullptr, 0, "skip", 0, "skip", 1, true},
        {"a text too long is cut to 255", nullptr, 0, long_text, 2, long_text.substr(0, 255), 2, true},
    };
    int32_t frame = 2;
    for (const auto& c : cases) {
        frame += 3;
        if (c.before) {
            ASSERT_FALSE(store(frame, c.before, c.before_length)) << c.name;
        }
        dc_document_changed_clear(document_);
        const int32_t stamp = dc_document_command_stamp_last_get_f(document_);
        const int16_t undo = dc_document_undo_state_get_f(document_);
        EXPECT_FALSE(store(frame, c.typed, c.length)) << c.name;
        int32_t length = 0;
        EXPECT_EQ(note(frame, &length), c.after) << c.name;
        if (c.after != "<none>") {
            EXPECT_EQ(length, c.after_length) << c.name;
        }
        EXPECT_EQ(dc_document_changed_get_f(document_), c.document_changed) << c.name;
        if (!c.document_changed) {
            EXPECT_EQ(dc_document_command_stamp_last_get_f(document_), stamp) << c.name;
            EXPECT_EQ(dc_document_undo_state_get_f(document_), undo) << c.name;
        } else {
            EXPECT_EQ(dc_document_command_get_f(document_), DW_COMMAND_NOTE) << c.name;
        }
    }
}

// A note being typed goes in before a command runs, so the command's step is the one Undo takes
// back, after a save as before it; Undo itself leaves what is typed since for the note.
TEST_F(TimelineNotes, ANoteBeingTypedGoesInBeforeACommandWhoseStepUndoTakesBack) {
    constexpr int32_t kFrame = 5;
    drf_dancer_frame_location_set(dancer_, 3, 1.0f, 0.0f, 1);
    ASSERT_FALSE(dn_dance_selection_set_e(dn_dance_window_selection_get(window_), 0, 0, 8));
    te_text_edit_hndl edit = open(kFrame);
    ASSERT_TRUE(edit);
    auto type = [edit](const std::string& text) { te_text_edit_text_set_e(edit, text.c_str(), int32_t(text.size())); };
    auto undo_names = [this] {
        char text[256] = {};
        return std::string(cm_command_name_get_f(dc_document_command_get_f(document_), text));
    };
    auto x_at_3 = [this] {
        float x = 0, z = 0;
        drf_dancer_frame_location_get(dancer_, 3.0f, &x, &z);
        return x;
    };
    auto save_data = [this] {
        dc_document_hooks.get().window_broadcast(document_, -1, 0, DC_WINDOW_MESSAGE_SAVE_DATA, 0);
    };
    char clear[256] = {};
    cm_command_name_get_f(DNC_COMMAND_CLEAR_LOCATIONS, clear);

    type("hop");
    cm_commands_enable_handle();
    ASSERT_EQ(cm_command_execute(DNC_COMMAND_CLEAR_LOCATIONS), 1);
    EXPECT_EQ(x_at_3(), 0.0f);
    EXPECT_EQ(note(kFrame), "hop") << "stored before the command";
    EXPECT_EQ(undo_names(), clear);
    save_data();
    EXPECT_EQ(undo_names(), clear) << "a save stores nothing more";

    type("hop and turn");
    EXPECT_EQ(cm_command_execute(DNC_COMMAND_UNDO), 1);
    EXPECT_EQ(x_at_3(), 1.0f) << "Undo gives the location back";
    EXPECT_EQ(dw_dance_window_text_edit_hndl_get_f(timeline_), edit) << "the note is still being typed";
    save_data();
    EXPECT_EQ(note(kFrame), "hop and turn");
    EXPECT_EQ(undo_names(), "Note");
    dw_dance_window_text_edit_off(timeline_);
    EXPECT_FALSE(em_error_occurred_f());
}

// Whatever the saved channels said of the notes, a restored timeline shows them; the other
// channels come back as saved.
TEST_F(TimelineNotes, ARestoredTimelineAlwaysShowsTheNotes) {
    DT_DATA_HNDL record = ws_window_save_f(timeline_);
    ASSERT_TRUE(record);
    DT_DATA_HNDL saved = dt_data_field_hndl_get_f(record, DT_DATA_KIND_DATA_ACTIVE);
    ASSERT_TRUE(saved);
    ac_data_active_set_e(saved, DW_CHANNEL_NOTES, 0);
    ac_data_active_set_e(saved, DW_CHANNEL_TURNS, 0);
    vw_view_window_restore(timeline_, record);
    dt_data_dispose(record);
    DT_DATA_HNDL active = dw_dance_window_data_active_get_f(timeline_);
    EXPECT_TRUE(ac_data_active_get_f(active, DW_CHANNEL_NOTES));
    EXPECT_FALSE(ac_data_active_get_f(active, DW_CHANNEL_TURNS));
    EXPECT_TRUE(ac_data_active_get_f(active, DW_CHANNEL_BODY_ANGLES));
}

// A note stored in the timeline tells every window of the dance, the notes named as what
// changed: a window of a kind declared elsewhere may list the notes too.
TEST_F(TimelineNotes, AStoredNoteTellsEveryWindowOfTheDance) {
    constexpr int16_t kNotesKind = 122;
    static std::vector<int32_t> told;
    told.clear();
    static constexpr DW_WINDOW_OPERATIONS_TYPE operations = {
        .update = [](int32_t window, int32_t, DT_DATA_HNDL, DT_DATA_HNDL, DT_DATA_HNDL active) {
            if (active && ac_data_active_get_f(active, DW_CHANNEL_NOTES)) told.push_back(window);
        }};
    ASSERT_TRUE(dw_window_operations_install(kNotesKind, &operations));
    const gm_2d_rect_type r{100, 100, 300, 400};
    const int32_t list = vw_view_window_create_f(kNotesKind, document_, &r, 0, "Notes");
    ASSERT_NE(list, -1);
    EXPECT_FALSE(store(4, "hop", 3));
    EXPECT_EQ(told, std::vector<int32_t>{list});
    vw_view_window_dispose(list);
    EXPECT_TRUE(dw_window_operations_install(kNotesKind, nullptr));
}

// Undo of a note's step while the note is still open shows the note as the undo left it, and
// Redo brings the typing back into the open note; a save then stores nothing of its own.
TEST_F(TimelineNotes, UndoOfANoteStillOpenShowsItInTheNote) {
    constexpr int32_t kFrame = 6;
    te_text_edit_hndl edit = open(kFrame);
    ASSERT_TRUE(edit);
    auto shown = [edit] {
        Handle text = te_text_edit_text_get_e(edit);
        return text ? std::string(*text.as<char>(), size_t(te_text_edit_text_size_get_f(edit))) : std::string();
    };
    te_text_edit_text_set_e(edit, "hop", 3);
    dc_document_hooks.get().window_broadcast(document_, -1, 0, DC_WINDOW_MESSAGE_SAVE_DATA, 0);
    ASSERT_EQ(note(kFrame), "hop");
    const struct {
        const char* stored;
        std::string shown;
    } steps[] = {{"<none>", ""}, {"hop", "hop"}};
    for (const auto& step : steps) {
        EXPECT_EQ(cm_command_execute(DNC_COMMAND_UNDO), 1) << step.stored;
        EXPECT_EQ(note(kFrame), step.stored);
        EXPECT_EQ(shown(), step.shown);
        const int32_t stamp = dc_document_command_stamp_last_get_f(document_);
        dc_document_hooks.get().window_broadcast(document_, -1, 0, DC_WINDOW_MESSAGE_SAVE_DATA, 0);
        EXPECT_EQ(dc_document_command_stamp_last_get_f(document_), stamp) << "a save after " << step.stored;
    }
    dw_dance_window_text_edit_off(timeline_);
}

// Edits while a note is open, a walk among them giving the dancer a new notes record: the note
// goes into the record the dancer has now, not the freed one it was opened in.
TEST_F(TimelineNotes, ANoteOpenAcrossAWalkGoesIntoTheDancersRecord) {
    constexpr int32_t kFrame = 4;
    te_text_edit_hndl edit = open(kFrame);
    ASSERT_TRUE(edit);
    te_text_edit_text_set_e(edit, "hop", 3);
    DT_DATA_HNDL all = dn_dance_selection_create_f();
    ASSERT_TRUE(all);
    de_dance_edit_select_all_e(document_, all);
    ASSERT_FALSE(de_dance_edit_frame_rate_change_e(document_, all, 3600));
    ASSERT_FALSE(de_dance_edit_walk(document_, all, true));
    dt_data_dispose(all);
    dc_document_hooks.get().window_broadcast(document_, -1, 0, DC_WINDOW_MESSAGE_SAVE_DATA, 0);
    EXPECT_FALSE(em_error_occurred_f());
    EXPECT_EQ(note(kFrame), "hop");
    dw_dance_window_text_edit_off(timeline_);
}

} // namespace

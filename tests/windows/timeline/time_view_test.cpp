// The time view: its layout, the time ruler's step, selections dragged out with the mouse, a
// key drag as one undoable step, the minimal update after an edit, and the fade handles and
// current-frame marker dragged.
#include <pixman.h>

#include <utility>

#include "dance/dancer_frame.h"
#include "dance/key_frame.h"
#include "dance_commands/dance_commands.h"
#include "dance_windows/dance_window_state.h"
#include "figure_editor/enter_body.h"
#include "dance_windows/dance_windows.h"
#include "dt_data/dt_data_variables.h"
#include "dt_data/dt_ordered_array.h"
#include "host/memory/memory.h"
#include "documents/preferences.h"
#include "figure_editor/figure_editor_window.h"
#include "timeline_fixture.h"
#include "view_framework/buttons.h"
#include "support/sdl_key_event.h"
#include "support/screen_shot.h"

namespace {

using TimeView = TimelineTest;

// A time view that cannot be allocated, or whose record cannot, is not made: the failure is on
// the error stack and the window has no half-made item; once memory suffices it is made.
TEST_F(TimeView, AFailedAllocationIsReportedAndMakesNoView) {
    vwc_view_window_class* window = vw_view_window_obj_get_f(window_);
    constexpr int16_t kItem = 40;
    tv_time_view_class* view = nullptr;
    int32_t failed = 0;
    for (int32_t n = 1; n < 50 && !view; ++n) {
        em_error_reset();
        hm_allocation_fail_after(n);
        view = tv_time_view_class::time_view_create_f(window, kItem, 0, 0, 100, 100);
        hm_allocation_fail_after(0);
        if (view) break;
        ++failed;
        EXPECT_TRUE(em_error_occurred_f()) << "allocation " << n;
        EXPECT_EQ(vi_view_item_hndl_get_f(window_, kItem), nullptr) << "allocation " << n;
    }
    EXPECT_GT(failed, 0) << "the object itself comes first";
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(em_error_occurred_f());
    EXPECT_TRUE(view->record_get_f());
    view->dispose();
    em_error_reset();
}

TEST_F(TimeView, NarrowCellsMakeCompactRowsAndWideOnesMakeRoomForBodies) {
    TV_TIME_VIEW_HNDL record = view_->record_get_f();
    ASSERT_TRUE(record);
    const int16_t note_height = int16_t((*record)->note_lines * view_->line_height_get_f());
    ASSERT_GT(note_height, 0);
    struct {
        int16_t width;
        int32_t height;
    } cases[] = {{19, note_height + 65}, {20, 20 + note_height + 53}, {50, 50 + note_height + 53}};
    for (const auto& c : cases) {
        view_->cell_width_update(c.width);
        EXPECT_EQ(view_->cell_height_get_f(), c.height) << "cell width " << c.width;
        EXPECT_EQ((*record)->note_height, note_height);
    }
    EXPECT_EQ(view_->margin_left_get_f(), TV_NAME_COLUMN_WIDTH);
    EXPECT_EQ(view_->margin_top_get_f(), 2 * view_->line_height_get_f() + 4);
}

TEST_F(TimeView, TimeLabelsFallOnWholeSecondsAtAWholeFrameRate) {
    struct {
        int32_t step, frames_per_minute, expected;
    } cases[] = {
        {37, 1800, 60}, {30, 1800, 30}, {31, 1800, 60}, {12, 1800, 12}, {37, 1810, 37}, {61, 1800, 90},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tv_time_label_step_f(c.step, c.frames_per_minute), c.expected)
            << c.step << " frames at " << c.frames_per_minute << " a minute";
}

// Presses and drags over the cells of the first dancer, each from an empty selection but the
// Shift-press, which extends [5, 9).
TEST_F(TimeView, SelectionsFollowThePressAndTheCellBoundariesDraggedOver) {
    dancer_add();
    dancer_add();
    struct {
        const char* what;
        double fraction;   // where in column 7 the press lands
        uint32_t hold;     // ticks held before moving
        int32_t to_column; // -1: no move
        double to_fraction;
        std::pair<int32_t, int32_t> expected;
    } cases[] = {
        {"a quick press on column 7", 0.75, 0, -1, 0, {7, 7}},
        {"held still on its left half", 0.25, 40, -1, 0, {7, 7}},
        {"held still on its right half", 0.75, 40, -1, 0, {7, 8}},
        {"dragged past the middle of column 9", 0.25, 0, 9, 0.6, {7, 10}},
        {"dragged left into the left half of column 4", 0.25, 0, 4, 0.25, {4, 7}},
    };
    for (const auto& c : cases) {
        dn_dance_selection_clear(selection());
        hs_headless_ticks_advance(100);
        const gm_2d_point_type from = cell_point(0, 7, c.fraction);
        if (c.to_column < 0) {
            mouse(SDL_MOUSEBUTTONDOWN, from, hs_ticks_f());
            mouse(SDL_MOUSEBUTTONUP, from, hs_ticks_f() + c.hold);
            turns();
        } else {
            gesture(from, {cell_point(0, 8, 0.5), cell_point(0, c.to_column, c.to_fraction)}, c.hold);
        }
        EXPECT_EQ(dn_dance_selection_count_get_f(selection()), 1) << c.what;
        EXPECT_EQ(range(), c.expected) << c.what;
    }

    // Shift extends from the far end of the present range.
    ASSERT_FALSE(dn_dance_selection_set_e(selection(), 0, 5, 9));
    hs_headless_ticks_advance(100);
    shift(true);
    const gm_2d_point_type press = cell_point(0, 2);
    mouse(SDL_MOUSEBUTTONDOWN, press, hs_ticks_f());
    mouse(SDL_MOUSEBUTTONUP, press, hs_ticks_f() + 1);
    turns();
    shift(false);
    turns(2);
    EXPECT_EQ(range(), std::make_pair(2, 9));

    // A press below the last dancer selects nothing new.
    ASSERT_FALSE(dn_dance_selection_set_e(selection(), 1, 3, 4));
    hs_headless_ticks_advance(100);
    gesture(cell_point(5, 3), {});
    EXPECT_EQ(range(1), std::make_pair(3, 4));
    EXPECT_FALSE(em_error_occurred_f());
}

bool key_at(DT_DATA_HNDL dancer, int32_t frame) {
    DT_DATA_HNDL keys = dt_data_field_hndl_get_f(dancer, DT_DATA_KIND_KEY_BODY_ANGLES);
    return keys && dt_data_element_index_equal_get_f(keys, frame) >= 0;
}

// Keys at frames 2 and 12 of one dancer; frame 2 selected.
class KeyDrag : public TimelineTest {
protected:
    void SetUp() override {
        TimelineTest::SetUp();
        dancer_ = dancer_add();
        for (int32_t frame : {12, 2}) {
            ASSERT_FALSE(dn_dance_selection_set_e(selection(), 0, frame, frame + 1));
            ASSERT_EQ(de_command_function_dance_key_frame(DNC_COMMAND_KEY_FRAME, 0, window_, CM_PHASE_RUN), 1);
        }
        ASSERT_TRUE(key_at(dancer_, 2));
        ASSERT_TRUE(key_at(dancer_, 12));
        hs_headless_ticks_advance(100);
    }
    // The selection of frames [start, end) stretched by its grow tab to end at `column`.
    void grow(int32_t start, int32_t end, int32_t column) {
        view_->cell_width_update(20); // frame 24 in view
        ASSERT_FALSE(dn_dance_selection_set_e(selection(), 0, start, end));
        gm_2d_rect_type tab{};
        view_->dance_selection_grow_rect_get(0, start, end, &tab);
        gm_2d_rect_type content{};
        vw_view_window_screen_rect_get(window_, &content);
        const gm_2d_point_type from{int16_t(content.top + (tab.top + tab.bottom) / 2),
                                    int16_t(content.left + tab.left + 3)};
        gm_2d_point_type to = cell_point(0, column, 0.5);
        to.v = from.v;
        gesture(from, {to});
    }
    DT_DATA_HNDL dancer_;
};

TEST_F(KeyDrag, DraggingSelectedKeysIsOneUndoableStepThatRedoes) {
    gesture(cell_point(0, 2, 0.5), {cell_point(0, 3, 0.5), cell_point(0, 4, 0.5), cell_point(0, 6, 0.5)});
    ASSERT_FALSE(em_error_occurred_f());
    EXPECT_FALSE(key_at(dancer_, 2));
    EXPECT_TRUE(key_at(dancer_, 6));
    EXPECT_TRUE(key_at(dancer_, 12)) << "the key after the range stays";
    EXPECT_EQ(range(), std::make_pair(6, 7)) << "the selection moves with its keys";
    EXPECT_EQ(dc_document_command_get_f(document_), TV_COMMAND_MOVE_KEYS);
    EXPECT_TRUE(dc_document_changed_get_f(document_));

    ASSERT_EQ(cm_command_do_f(DNC_COMMAND_UNDO, 0, window_, CM_PHASE_RUN), 1);
    EXPECT_TRUE(key_at(dancer_, 2)) << "one undo takes the whole drag back";
    EXPECT_FALSE(key_at(dancer_, 6));
    EXPECT_EQ(range(), std::make_pair(2, 3));
    ASSERT_EQ(cm_command_do_f(DNC_COMMAND_UNDO, 0, window_, CM_PHASE_RUN), 1);
    EXPECT_FALSE(key_at(dancer_, 2)) << "and redo brings it again";
    EXPECT_TRUE(key_at(dancer_, 6));
    EXPECT_TRUE(key_at(dancer_, 12));
}

TEST_F(KeyDrag, KeysStopAtTheNeighbouringKey) {
    gesture(cell_point(0, 2, 0.5), {cell_point(0, 8, 0.5), cell_point(0, 16, 0.5)});
    EXPECT_TRUE(key_at(dancer_, 11)) << "the moved key stops just before the next one";
    EXPECT_TRUE(key_at(dancer_, 12));
    EXPECT_FALSE(key_at(dancer_, 2));
}

TEST_F(KeyDrag, AQuickClickInsideTheSelectionStartsANewOne) {
    const gm_2d_point_type at = cell_point(0, 2, 0.25);
    mouse(SDL_MOUSEBUTTONDOWN, at, hs_ticks_f());
    mouse(SDL_MOUSEBUTTONUP, at, hs_ticks_f() + 2);
    turns();
    EXPECT_EQ(range(), std::make_pair(2, 2));
    EXPECT_TRUE(key_at(dancer_, 2)) << "no key moved";
    EXPECT_NE(dc_document_command_get_f(document_), TV_COMMAND_MOVE_KEYS);
}

TEST_F(KeyDrag, TheGrowTabScalesTheSelectedFrames) {
    grow(2, 13, 24);
    ASSERT_FALSE(em_error_occurred_f());
    EXPECT_EQ(dc_document_command_get_f(document_), TV_COMMAND_EXPAND);
    EXPECT_TRUE(key_at(dancer_, 2));
    EXPECT_FALSE(key_at(dancer_, 12));
    EXPECT_TRUE(key_at(dancer_, 23)) << "eleven frames stretched to twenty-two: the last frame's key stays last";
    EXPECT_EQ(range(), std::make_pair(2, 24));
}

// A stretch moves every key after the selection along, however far on: undone, each is back
// where it was, a key two million frames on included; redone, it is moved again.
TEST_F(KeyDrag, AStretchIsUndoneForEveryKeyItMoved) {
    constexpr int32_t kFar = 2000000;
    ASSERT_FALSE(dn_dance_selection_set_e(selection(), 0, kFar, kFar + 1));
    ASSERT_EQ(de_command_function_dance_key_frame(DNC_COMMAND_KEY_FRAME, 0, window_, CM_PHASE_RUN), 1);
    ASSERT_TRUE(key_at(dancer_, kFar));
    view_->scroll_value_set_f(VIC_AXIS_HORIZONTAL, 0); // keying there took the view along
    view_->scroll();
    grow(2, 13, 24);
    ASSERT_FALSE(em_error_occurred_f());
    EXPECT_TRUE(key_at(dancer_, kFar + 11));
    ASSERT_EQ(cm_command_do_f(DNC_COMMAND_UNDO, 0, window_, CM_PHASE_RUN), 1);
    for (int32_t frame : {2, 12, kFar}) EXPECT_TRUE(key_at(dancer_, frame)) << "undone: frame " << frame;
    EXPECT_FALSE(key_at(dancer_, kFar + 11));
    ASSERT_EQ(cm_command_do_f(DNC_COMMAND_UNDO, 0, window_, CM_PHASE_RUN), 1);
    for (int32_t frame : {2, 23, kFar + 11}) EXPECT_TRUE(key_at(dancer_, frame)) << "redone: frame " << frame;
    EXPECT_FALSE(key_at(dancer_, kFar));
}

// The window's invalid area's bounds, content-local.
gm_2d_rect_type invalid_bounds(int32_t window) {
    const int32_t host = wm_window_ptr_get_f(int16_t(vw_view_window_obj_get_f(window)->window_id_get_f()))->host_window;
    pixman_region32_t region;
    pixman_region32_init(&region);
    hs_window_invalid_region_get(host, &region);
    const pixman_box32_t* box = pixman_region32_extents(&region);
    gm_2d_rect_type r{int16_t(box->y1), int16_t(box->x1), int16_t(box->y2), int16_t(box->x2)};
    pixman_region32_fini(&region);
    return r;
}

// A key a billion frames along (a script may put one there) lies further right than a pixel
// count holds: the view scrolls from the start of the dance to just before the key and back,
// and its rows are drawn at both places.
TEST_F(TimeView, AKeyFarAlongALongDanceIsDrawnWithoutOverflow) {
    DT_DATA_HNDL dancer = dancer_add();
    constexpr int32_t kFar = 999999999;
    ASSERT_TRUE(drf_dancer_frame_location_set(dancer, kFar, 1, 1, dc_document_command_stamp_next_get_f(document_)));
    dn_dance_number_of_frames_update_f(document_);
    ASSERT_GT(dn_dance_number_of_frames_get_f(document_), kFar);
    view_->cell_width_update(50);
    for (int32_t first : {0, kFar - 3, 0}) {
        view_->scroll_value_set_f(VIC_AXIS_HORIZONTAL, first);
        view_->scroll();
        vw_view_window_touch(window_, nullptr);
        zv_updates_run(20);
        EXPECT_FALSE(em_error_occurred_f()) << "from frame " << first;
    }
}

// A channel's row is shaded only after its last key, however far along that key lies: scrolled
// to just before it, the row of a key a billion frames along looks as that of a key a million
// frames along.
// A channel's row is shaded only after its last key, however far along that key lies: scrolled
// to just before it, the row of a dancer whose key is a billion frames along looks as it does
// with its key a million frames along. (The keys lie a whole number of the shade pattern's
// widths apart, so that its dots fall alike.)
TEST_F(TimeView, ARowIsShadedOnlyAfterItsLastKeyHoweverFarAlong) {
    constexpr int32_t kKeys[] = {1000000, 1000000000};
    DT_DATA_HNDL dancer = dancer_add();
    DT_DATA_HNDL locations = dt_data_field_hndl_get_f(dancer, DT_DATA_KIND_KEY_LOCATIONS);
    // Room after the far key, so that either key can be scrolled to the same column.
    dn_dance_number_of_frames_set(document_, kKeys[1] + 100);
    view_->cell_width_update(50);
    std::vector<uint32_t> rows[2];
    for (int32_t k = 0; k < 2; ++k) {
        const dt_stamp_type stamp = dc_document_command_stamp_next_get_f(document_);
        if (k > 0) {
            ASSERT_FALSE(dt_data_undoable_element_delete_e(locations, stamp, kKeys[k - 1]));
        }
        ASSERT_TRUE(drf_dancer_frame_location_set(dancer, kKeys[k], 1, 1, stamp));
        view_->scroll_value_set_f(VIC_AXIS_HORIZONTAL, kKeys[k] - 3);
        view_->scroll();
        vw_view_window_touch(window_, nullptr);
        zv_updates_run(20);
        gm_2d_rect_type b{}, cells{};
        view_->bounds_get(&b);
        view_->content_rect_get(&cells);
        const gm_2d_rect_type row{int16_t(b.top + view_->row_top_get_f(0)), cells.left,
                                  int16_t(b.top + view_->row_bottom_get_f(0)), cells.right};
        rows[k] = window_pixels(row);
    }
    EXPECT_TRUE(rows[0] == rows[1]);
}

TEST_F(TimeView, AMinimalUpdateRedrawsOnlyTheChangedStrips) {
    dancer_add();
    dancer_add();
    turns();
    const int32_t host = host_window();
    DT_DATA_HNDL before = dn_dance_selection_create_f();
    ASSERT_FALSE(dn_dance_selection_set_e(before, 1, 3, 4));
    gm_2d_rect_type b{}, cells{};
    view_->bounds_get(&b);
    view_->content_rect_get(&cells);
    const int32_t row_top = b.top + view_->row_top_get_f(1);
    const int32_t row_bottom = row_top + view_->cell_height_get_f();
    const int16_t note_height = (*view_->record_get_f())->note_height;

    struct {
        const char* what;
        int32_t channel;
        int32_t top, bottom;
    } cases[] = {
        {"a note", DT_DATA_KIND_DANCER_NOTES, row_bottom - note_height - 2, row_bottom},
        {"a turn key", DT_DATA_KIND_KEY_TURNS, row_bottom - note_height - 2 - 48, row_bottom - note_height - 2},
        {"a body key", DT_DATA_KIND_KEY_BODY_ANGLES, row_top, row_bottom},
    };
    for (const auto& c : cases) {
        hs_window_validate(host, nullptr);
        dn_dance_windows_update_minimal_data_kind(document_, -1, before, before, -1, c.channel);
        const gm_2d_rect_type r = invalid_bounds(window_);
        EXPECT_EQ(r.top, c.top) << c.what;
        EXPECT_EQ(r.bottom, c.bottom) << c.what << ": only the second dancer's row";
        EXPECT_EQ(r.left, cells.left) << c.what;
        EXPECT_EQ(r.right, b.right) << c.what;
    }

    // An edit that ends before the first visible frame and moves no later key changes nothing.
    view_->scroll_value_set_f(VIC_AXIS_HORIZONTAL, 20);
    hs_window_validate(host, nullptr);
    dn_dance_windows_update_minimal_data_kind(document_, -1, before, before, -1, DT_DATA_KIND_KEY_BODY_ANGLES);
    const gm_2d_rect_type none = invalid_bounds(window_);
    EXPECT_EQ(none.bottom - none.top, 0) << "nothing invalid";
    dn_dance_selection_dispose(before);
}

} // namespace

namespace {

// A key typed on the keyboard (lower-case letters).
void type_keys(const char* text) {
    for (const char* c = text; *c; ++c) {
        const auto scancode = SDL_Scancode(SDL_SCANCODE_A + (*c - 'a'));
        hs_headless_event_push(sdl_key_event(scancode, SDL_Keycode(*c)), hs_ticks_f());
        hs_headless_event_push(sdl_key_event(scancode, SDL_Keycode(*c), KMOD_NONE, SDL_KEYUP), hs_ticks_f());
    }
}

TEST_F(TimeView, APressInTheNotesStripOpensANoteThatIsStoredAsOneUndoableStep) {
    DT_DATA_HNDL dancer = dancer_add();
    turns();
    const int16_t note_height = (*view_->record_get_f())->note_height;
    gm_2d_point_type in_strip = cell_point(0, 4);
    in_strip.v = int16_t(in_strip.v - 8 + view_->cell_height_get_f() - note_height / 2 - 2);
    hs_headless_ticks_advance(100);
    gesture(in_strip, {});
    ASSERT_TRUE(dw_dance_window_text_edit_hndl_get_f(window_)) << "the note at frame 4 is open for typing";
    EXPECT_EQ(tl_time_line_current_frame_get_f(window_), 4);
    EXPECT_EQ(dn_dance_selection_count_get_f(selection()), 0) << "the cells' selection gives way to the note";

    type_keys("hop");
    turns();
    hs_headless_ticks_advance(100);
    gesture(cell_point(0, 9), {});
    EXPECT_FALSE(dw_dance_window_text_edit_hndl_get_f(window_)) << "a press elsewhere ends the editing";
    char text[256] = {};
    int32_t length = 0;
    ASSERT_TRUE(drf_dancer_frame_note_get_f(dancer, 4, text, &length));
    EXPECT_STREQ(text, "hop");
    EXPECT_EQ(length, 1);
    EXPECT_EQ(dc_document_command_get_f(document_), DW_COMMAND_NOTE);

    ASSERT_EQ(cm_command_do_f(DNC_COMMAND_UNDO, 0, window_, CM_PHASE_RUN), 1);
    EXPECT_FALSE(drf_dancer_frame_note_get_f(dancer, 4, text, &length)) << "undo takes the note away";
}

} // namespace

namespace {

// One dancer selected over [4, 16) (fades at 9 and 11) in the timeline, a second timeline of
// the dance beside it, and a figure editor on the dancer editing a range, so the timeline shows
// its fade handles.
class TimelineDrags : public TimelineTest {
protected:
    void SetUp() override {
        TimelineTest::SetUp();
        if (HasFatalFailure()) return;
        pf_preferences_document_kind_install();
        ASSERT_FALSE(pf_preferences_initialize_e());
        dancer_ = dancer_add();
        dn_dance_number_of_frames_set(document_, 40);
        const gm_2d_rect_type r{580, 20, 740, 900};
        other_ = vw_view_window_create_f(VW_WINDOW_KIND_TIMELINE, document_, &r, 0, "Other");
        ASSERT_NE(other_, -1);
        DT_DATA_HNDL s = dn_dance_selection_create_f();
        ASSERT_FALSE(dn_dance_selection_set_e(s, 0, 4, 5));
        ASSERT_FALSE(dn_dance_enter_body_e(document_, -1, s, false, false));
        dn_dance_selection_dispose(s);
        auto* editor = few_figure_editor_get_f(vw_view_window_find_f(document_, VW_WINDOW_KIND_FIGURE_EDITOR, -2, 1));
        ASSERT_NE(editor, nullptr);
        auto* range_box = dynamic_cast<cbc_check_box_class*>(editor->child_find_f(FEW_ITEM_RANGE_EDIT));
        ASSERT_NE(range_box, nullptr);
        range_box->value_set(1);
        editor->childs_message_f(range_box, 0, 0);
        vw_view_window_select(window_);
        vw_view_window_layer_maintain_do();
        ASSERT_FALSE(dn_dance_selection_insert_e(selection(), 0, 4, 16));
        ASSERT_TRUE(view_->fade_in_out_edit_is_active_f());
        dc_document_changed_clear(document_);
        hs_headless_ticks_advance(100);
    }
    // The middle of a rectangle of the view, global.
    gm_2d_point_type global(const gm_2d_rect_type& r) const {
        gm_2d_rect_type content{};
        vw_view_window_screen_rect_get(window_, &content);
        return {int16_t(content.top + (r.top + r.bottom) / 2), int16_t(content.left + (r.left + r.right) / 2)};
    }
    std::pair<int32_t, int32_t> fades() const {
        return {dn_dance_selection_fade_in_get_f(selection(), 0), dn_dance_selection_fade_out_get_f(selection(), 0)};
    }

    DT_DATA_HNDL dancer_{};
    int32_t other_ = -1;
};

// A fade handle follows the column it is dropped on, kept inside the selection and short of the
// other handle; the selection's range, the dance and its Undo stay as they were.
TEST_F(TimelineDrags, AFadeHandleStaysInsideTheSelectionAndShortOfTheOther) {
    const struct {
        bool fade_in;
        int32_t to_column;
        std::pair<int32_t, int32_t> fades;
    } cases[] = {
        {true, 7, {7, 11}},   {true, 11, {10, 11}}, {true, 14, {10, 11}}, {true, 4, {4, 11}},   {true, 1, {4, 11}},
        {false, 13, {9, 13}}, {false, 9, {9, 10}},  {false, 6, {9, 10}},  {false, 16, {9, 16}}, {false, 20, {9, 16}},
    };
    for (const auto& c : cases) {
        ASSERT_FALSE(dn_dance_selection_insert_e(selection(), 0, 4, 16));
        dn_dance_selection_fade_in_set(selection(), 0, 9);
        dn_dance_selection_fade_out_set(selection(), 0, 11);
        gm_2d_rect_type handle{};
        if (c.fade_in)
            view_->fade_in_rect_get(0, 9, &handle);
        else
            view_->fade_out_rect_get(0, 11, &handle);
        const gm_2d_point_type from = global(handle);
        gesture(from, {{from.v, int16_t(from.h + 3)}, {from.v, cell_point(0, c.to_column, 0.5).h}});
        hs_headless_ticks_advance(100);
        EXPECT_EQ(fades(), c.fades) << (c.fade_in ? "in" : "out") << " to " << c.to_column;
        EXPECT_EQ(range(), std::make_pair(4, 16));
    }
    EXPECT_FALSE(dc_document_changed_get_f(document_)) << "fades are the selection's, not the dance's";
}

// The current-frame marker dragged along the header takes every window of the dance with it;
// pressed while nothing is selected, it starts a selection instead.
TEST_F(TimelineDrags, TheFrameMarkerTakesEveryWindowAlongUnlessNothingIsSelected) {
    dw_dance_window_current_frame_set_all(window_, 6);
    gm_2d_rect_type marker{};
    view_->current_frame_rect_get(6, &marker);
    const gm_2d_point_type from = global(marker);
    gesture(from, {{from.v, int16_t(from.h + 3)}, {from.v, cell_point(0, 12, 0.5).h}});
    hs_headless_ticks_advance(100);
    EXPECT_EQ(tl_time_line_current_frame_get_f(window_), 12);
    EXPECT_EQ(tl_time_line_current_frame_get_f(other_), 12);
    EXPECT_EQ(range(), std::make_pair(4, 16)) << "the selection stays";

    dn_dance_selection_clear(selection());
    view_->current_frame_rect_get(12, &marker);
    const gm_2d_point_type again = global(marker);
    gesture(again, {{again.v, int16_t(again.h + 3)}, {again.v, cell_point(0, 3, 0.5).h}});
    EXPECT_GT(dn_dance_selection_count_get_f(selection()), 0) << "a selection started instead";
    EXPECT_NE(tl_time_line_current_frame_get_f(other_), 3) << "no frame drag";
}

} // namespace

// The stage window: its items and their layout, the fields of a lone dancer and the typing in
// them, the view and body-style commands, playing and stopping, and its saved state.
#include "stage_fixture.h"

#include <algorithm>
#include <functional>
#include <iterator>

#include "dance/dance_animate.h"
#include "dance_commands/clipboard_commands.h"
#include "dance_commands/dance_commands.h"
#include "dance_windows/dance_window_commands.h"
#include "dance_windows/dance_window_state.h"
#include "documents/preferences.h"
#include "platform/menu.h"
#include "platform/native_control.h"
#include "stage/stage_view.h"
#include "view_framework/numeric_edits.h"
#include "view_framework/window_save.h"
#include "widgets/rotate_bar.h"
#include "widgets/zoom_bar.h"

namespace {

using StageWindow = StageTest;

// Command numbers of Play and Stop, passed to the command manager by the playing tests below.
constexpr int16_t kPlay = 20, kStop = 21;

// Gives null when the item is absent or is not a float field, so callers that cannot rule this out
// check the result.
fte_float_edit_view_class* field_of(int32_t window, int16_t item) {
    return dynamic_cast<fte_float_edit_view_class*>(vi_view_item_hndl_get_f(window, item));
}

// Types the text into the field as a user would, replacing what it shows.
void type_into(int32_t window, int16_t item, const char* text) {
    fte_float_edit_view_class* field = field_of(window, item);
    ASSERT_NE(field, nullptr);
    // Focus comes first, as a user's click would give it; the keys are then handed to the field
    // directly and not through the event loop.
    ASSERT_TRUE(field->keyboard_focus_set_f());
    constexpr int32_t kBackspace = 8;
    // Twelve backspaces are enough for the short numbers these tests show; a longer text could
    // leave some characters in front of the new ones.
    for (int i = 0; i < 12; ++i) field->key(kBackspace, 0, 0, 0);
    for (const char* c = text; *c; ++c) field->key(*c, 0, 0, 0);
}

// An item that does not exist gives an all-zero rectangle instead of a failure.
gm_2d_rect_type bounds_of(int32_t window, int16_t item) {
    gm_2d_rect_type r{};
    if (vic_view_item_class* v = vi_view_item_hndl_get_f(window, item)) v->bounds_get(&r);
    return r;
}

TEST_F(StageWindow, AtTwoHundredPixelsTheBarsShareTheEdgeInThirds) {
    vw_view_window_size_set(window_, 500, 200);
    vw_view_window_resize(window_);
    const gm_2d_rect_type rotate = bounds_of(window_, SG_ITEM_ROTATE_X), zoom = bounds_of(window_, SG_ITEM_ZOOM),
                          scroll = bounds_of(window_, SG_ITEM_VERTICAL_SCROLL);
    EXPECT_EQ(rotate.top, 0);
    // The rotate and zoom bars take 61 pixels each, 0 to 61 and 61 to 122, and the scroll bar
    // starts where they end, so neighbours meet without a gap.
    EXPECT_EQ(rotate.bottom, 61);
    EXPECT_EQ(zoom.top, 61);
    EXPECT_EQ(zoom.bottom, 122);
    EXPECT_EQ(scroll.top, 122);
    vw_view_window_size_set(window_, 500, 400);
    vw_view_window_resize(window_);
    EXPECT_EQ(bounds_of(window_, SG_ITEM_ROTATE_X).bottom, 90) << "taller windows keep the fixed lengths";
    // At the fixed lengths the bars share a pixel row: zoom starts at 89 although rotate ends at
    // 90, and it is 85 long, ending at 174.
    EXPECT_EQ(bounds_of(window_, SG_ITEM_ZOOM).top, 89);
    EXPECT_EQ(bounds_of(window_, SG_ITEM_ZOOM).bottom, 174);
}

TEST_F(StageWindow, TypingOnInOneFieldIsOneUndoStepAndAnotherFieldAnother) {
    DT_DATA_HNDL dancer = dancer_add(0.0f, 0.0f);
    ASSERT_TRUE(dancer);
    select(dancer, 0, 1);
    ASSERT_TRUE(vi_view_item_hndl_get_f(window_, SG_ITEM_X)->visable_get_f()) << "a lone dancer shows its fields";
    type_into(window_, SG_ITEM_X, "1.5");
    EXPECT_FLOAT_EQ(x_of(dancer), 1.5f);
    // This second entry, backspaces included, continues the typing begun with 1.5, so it must join
    // the same undo step.
    type_into(window_, SG_ITEM_X, "2.0");
    EXPECT_FLOAT_EQ(x_of(dancer), 2.0f);
    // The fixture gives the dancer's placing an undo step of its own, so this Undo stops at x = 0
    // and does not take the placing back as well.
    ASSERT_EQ(cm_command_do_f(DNC_COMMAND_UNDO, 0, window_, CM_PHASE_RUN), 1);
    EXPECT_FLOAT_EQ(x_of(dancer), 0.0f) << "one Undo takes back all the typing in x";

    // Undo run again reapplies the step just undone. That puts x back to 2, the value the last
    // check needs to show that undoing z leaves x alone.
    ASSERT_EQ(cm_command_do_f(DNC_COMMAND_UNDO, 0, window_, CM_PHASE_RUN), 1); // redo
    type_into(window_, SG_ITEM_Z, "0.5");
    EXPECT_FLOAT_EQ(z_of(dancer), 0.5f);
    ASSERT_EQ(cm_command_do_f(DNC_COMMAND_UNDO, 0, window_, CM_PHASE_RUN), 1);
    EXPECT_FLOAT_EQ(z_of(dancer), 0.0f);
    EXPECT_FLOAT_EQ(x_of(dancer), 2.0f) << "x then z are two steps";
}

TEST_F(StageWindow, AValueTypedShowsItsDecimalsOnceItsFieldIsLeft) {
    DT_DATA_HNDL dancer = dancer_add(0.0f, 0.0f);
    ASSERT_TRUE(dancer);
    select(dancer, 0, 1);
    const gm_2d_rect_type info = bounds_of(window_, SG_ITEM_STAGE_INFO);
    // Four pixels above the bottom edge of the stage info and 20 in from its left, a spot inside
    // the item but clear of its listed dancers.
    const gm_2d_point_type below_the_dancers{int16_t(info.bottom - 4), int16_t(info.left + 20)};
    // Each way of leaving a field; no key: a press below the dancers of the stage info.
    const struct {
        const char* way;
        int16_t item;
        const char* typed;
        const char* shown;
        SDL_Scancode scancode;
        SDL_Keycode sym;
    } ways[] = {{"Tab", SG_ITEM_X, "1.5", "1.50", SDL_SCANCODE_TAB, SDLK_TAB},
                {"Return", SG_ITEM_TURN, "12.5", "12.50", SDL_SCANCODE_RETURN, SDLK_RETURN},
                {"a press elsewhere", SG_ITEM_HEIGHT, ".5", "0.50", SDL_SCANCODE_UNKNOWN, SDLK_UNKNOWN}};
    for (const auto& w : ways) {
        type_into(window_, w.item, w.typed);
        char text[32] = "";
        // The text is read twice: here, still focused, it must be just what was typed, such as .5,
        // and after the field is left it must read 0.50.
        field_of(window_, w.item)->string_get(text, sizeof text);
        EXPECT_STREQ(text, w.typed) << w.way << ": typing is not reformatted";
        if (w.sym != SDLK_UNKNOWN) {
            hs_headless_event_push(sdl_key_event(w.scancode, w.sym), hs_ticks_f());
            turns();
        } else {
            // With an empty path the gesture is a plain click, pressed and released at one point.
            gesture(below_the_dancers, {});
        }
        field_of(window_, w.item)->string_get(text, sizeof text);
        EXPECT_STREQ(text, w.shown) << w.way;
        // Leaving may hand the focus to another item, so the check is only that this field no
        // longer has it.
        EXPECT_NE(vw_view_window_obj_get_f(window_)->keyboard_child_get_f(), field_of(window_, w.item)) << w.way;
    }
    // Reformatting changes the text alone; the dancer's x is still the 1.5 typed in the first
    // round.
    EXPECT_FLOAT_EQ(x_of(dancer), 1.5f);
    EXPECT_EQ(dn_dance_selection_count_get_f(selection()), 1) << "the press below the dancers kept the selection";
}

TEST_F(StageWindow, UndoAndRedoOfAStageEditKeepTheEditedDancerSelected) {
    DT_DATA_HNDL a = dancer_add(-1.5f, 0.0f), b = dancer_add(1.5f, 0.0f);
    ASSERT_TRUE(a && b);
    const gm_2d_rect_type bar = bounds_of(window_, SG_ITEM_HEIGHT_BAR);
    const struct {
        const char* edit;
        // A callable for each row lets typing, commands and a mouse gesture share one loop. The
        // lambdas capture by reference, so they must run inside this test.
        std::function<void()> run;
    } edits[] = {
        {"x typed", [&] { type_into(window_, SG_ITEM_X, "2"); }},
        {"turn typed", [&] { type_into(window_, SG_ITEM_TURN, "30"); }},
        {"height typed", [&] { type_into(window_, SG_ITEM_HEIGHT, ".5"); }},
        {"location key set", [&] { cm_command_do_f(DNC_COMMAND_KEY_FRAME_LOCATION, 0, window_, CM_PHASE_RUN); }},
        {"every key set", [&] { cm_command_do_f(DNC_COMMAND_KEY_FRAME_ALL, 0, window_, CM_PHASE_RUN); }},
        {"height bar held",
         [&] {
             // Holds the button for 20 ticks near the top of the bar without moving, so the height
             // changes by the press alone.
             gesture({int16_t(bar.top + 3), int16_t((bar.left + bar.right) / 2)}, {}, 20);
         }},
    };
    for (const auto& e : edits) {
        // An older step on the other dancer leaves its selection for that step's undo.
        select(a, 0, 1);
        // Gives the dancer a an undo step just before the edit to b. If undoing the edit brought
        // back the selection of the wrong step, a would turn up in the checks below.
        ASSERT_EQ(cm_command_do_f(DNC_COMMAND_CLEAR_NOTES, 0, window_, CM_PHASE_RUN), 1);
        dn_dance_selection_clear(selection());
        select(b, 0, 1);
        const int32_t older = dc_document_command_stamp_last_get_f(document_);
        e.run();
        // A larger stamp shows that the edit made its own step; otherwise the Undo below would act
        // on the Clear Notes step instead.
        ASSERT_GT(dc_document_command_stamp_last_get_f(document_), older) << e.edit << " is a step of its own";
        // The same Undo command runs twice, first taking the edit back and then reapplying it, so
        // each round ends with its edit in place.
        for (const char* step : {"undo", "redo"}) {
            ASSERT_EQ(cm_command_do_f(DNC_COMMAND_UNDO, 0, window_, CM_PHASE_RUN), 1);
            EXPECT_EQ(dn_dance_selection_count_get_f(selection()), 1) << e.edit << ", " << step;
            // A count of one would also hold if a were selected, so the id is compared too.
            EXPECT_EQ(dn_dance_selection_dancer_id_get_f(selection(), 0), dr_dancer_id_get_f(b))
                << e.edit << ", " << step;
        }
    }
}

// Home, End and forward Delete move and delete in the field being typed in; they run their
// commands (First Frame, Last Key Frame, Clear) only when no field has the keys.
TEST_F(StageWindow, HomeEndAndDeleteEditTheFieldBeingTypedInNotTheDance) {
    mni_menus_initialize();
    DT_DATA_HNDL dancer = dancer_add(0.0f, 0.0f);
    ASSERT_TRUE(dancer);
    location_set(dancer, 10, 2.0f, 0.0f);
    // Frame 5 is halfway between the keys at 0 and 10, so x reads 1.00 there. It is also neither
    // the first frame nor the last key, so a Home or End that ran its command would show.
    dw_dance_window_current_frame_set_all(window_, 5);
    select(dancer, 5, 6);
    const auto press = [](uint8_t key_code, uint8_t character) {
        // The message carries the key code in its second byte and the character in its lowest: End
        // with character 4 makes 0x7704. The record goes straight to the key handler, not through
        // the event queue.
        EventRecord key{HE_KEY_DOWN, (uint32_t(key_code) << 8) | character, 0, {}, 0};
        ev_event_handle_key_down(&key);
    };
    constexpr uint8_t kHome = 0x73, kEnd = 0x77, kForwardDelete = 0x75;
    ASSERT_TRUE(field_of(window_, SG_ITEM_X)->keyboard_focus_set_f());
    press(kEnd, 4);
    press(kForwardDelete, 0x7f);
    EXPECT_EQ(sg_stage_current_frame_get_f(window_), 5) << "End stays in the field";
    EXPECT_FLOAT_EQ(x_of(dancer, 10), 2.0f) << "Delete cleared nothing";
    press(kHome, 1);
    // Typed in front of 1.00 the 2 makes 21.00; with the caret still at the end it would make
    // 1.002.
    press(0, '2');
    EXPECT_FLOAT_EQ(x_of(dancer, 5), 21.0f) << "Home put the caret before 1.00";

    // Once the field gives up the focus, the same End press runs its command and moves the stage
    // to the key at frame 10.
    ASSERT_TRUE(field_of(window_, SG_ITEM_X)->keyboard_focus_clear_f(true));
    press(kEnd, 4);
    EXPECT_EQ(sg_stage_current_frame_get_f(window_), 10) << "without a field End goes to the last key frame";
}

TEST_F(StageWindow, BodyStyleCommandsSetTheDrawingStyle) {
    // Styles in the order of their commands, found by the command's distance from the first one.
    // The array needs an entry for every command up to the last, or the loop reads past its end.
    constexpr int16_t kStyles[] = {8, 2, 16, 4, 1};
    for (int16_t command = SG_COMMAND_STYLE_STICKS; command <= SG_COMMAND_STYLE_LAST; ++command) {
        ASSERT_EQ(cm_command_do_f(command, 0, window_, CM_PHASE_RUN), 1);
        EXPECT_EQ(svc_stage_view_body_type_get_f(view_), kStyles[command - SG_COMMAND_STYLE_STICKS]) << command;
    }
    // The human-model variant goes only with the outline style.
    ASSERT_EQ(cm_command_do_f(SG_COMMAND_STYLE_STICKS, 0, window_, CM_PHASE_RUN), 1);
    // The enable phase only asks whether the command is available, 0 meaning grey. The run that
    // follows is made anyway, to show that the stick style 8 stays as it was.
    EXPECT_EQ(cm_command_do_f(SG_COMMAND_HUMAN_MODEL, 0, window_, CM_PHASE_ENABLE), 0);
    cm_command_do_f(SG_COMMAND_HUMAN_MODEL, 0, window_, CM_PHASE_RUN);
    EXPECT_EQ(svc_stage_view_body_type_get_f(view_), 8);
    // Two past the first style command is the outline style, 16 in the table above.
    ASSERT_EQ(cm_command_do_f(SG_COMMAND_STYLE_STICKS + 2, 0, window_, CM_PHASE_RUN), 1);
    EXPECT_EQ(cm_command_do_f(SG_COMMAND_HUMAN_MODEL, 0, window_, CM_PHASE_ENABLE), 1);
    ASSERT_EQ(cm_command_do_f(SG_COMMAND_HUMAN_MODEL, 0, window_, CM_PHASE_RUN), 1);
    // The variant is a bit added to the outline style, so the style underneath survives and a
    // second run gives plain 16 again.
    EXPECT_EQ(svc_stage_view_body_type_get_f(view_), 16 | SG_HUMAN_MODEL_BIT);
    ASSERT_EQ(cm_command_do_f(SG_COMMAND_HUMAN_MODEL, 0, window_, CM_PHASE_RUN), 1);
    EXPECT_EQ(svc_stage_view_body_type_get_f(view_), 16) << "and toggles off";
}

TEST_F(StageWindow, ViewCommandsChooseTheSimpleViewsAndResetTurnsBack) {
    struct row {
        int16_t command, view;
    };
    // The pairs follow no fixed offset: 45 chooses view 2 but 46 view 1, and 143 chooses 5 but 144
    // view 4.
    for (const row& r : {row{44, 0}, row{45, 2}, row{46, 1}, row{83, 3}, row{143, 5}, row{144, 4}}) {
        ASSERT_EQ(cm_command_do_f(r.command, 0, window_, CM_PHASE_RUN), 1) << r.command;
        EXPECT_EQ(view_->simple_view_get_f(), r.view) << r.command;
    }
    ASSERT_EQ(cm_command_do_f(SG_COMMAND_VIEW_RESET, 0, window_, CM_PHASE_RUN), 1);
    // Reset brings back the angles of a fresh view, ten degrees down and no turn.
    EXPECT_FLOAT_EQ(view_->rotate_get_f(0), -10.0f);
    EXPECT_FLOAT_EQ(view_->rotate_get_f(1), 0.0f);
}

TEST_F(StageWindow, ZoomToSelectionIsGreyWithNoDancerSelectedAndZoomsToTheOneSelected) {
    // One dancer stands far out and the other at the middle of the stage, so fitting the selected
    // one asks for a different view. Adding a dancer does not select it, hence the grey command at
    // first.
    DT_DATA_HNDL far = dancer_add(400.0f, 400.0f);
    dancer_add();
    EXPECT_EQ(cm_command_do_f(DW_COMMAND_ZOOM_TO_SELECTION, 0, window_, CM_PHASE_ENABLE), 0);
    EXPECT_EQ(cm_command_do_f(DW_COMMAND_ZOOM_TO_FIT, 0, window_, CM_PHASE_ENABLE), 1);
    select(far, 0, 1);
    EXPECT_EQ(cm_command_do_f(DW_COMMAND_ZOOM_TO_SELECTION, 0, window_, CM_PHASE_ENABLE), 1);
    const int32_t before[] = {view_->origin_get_f(0), view_->origin_get_f(1), view_->origin_get_f(2)};
    ASSERT_EQ(cm_command_do_f(DW_COMMAND_ZOOM_TO_SELECTION, 0, window_, CM_PHASE_RUN), 1);
    const int32_t after[] = {view_->origin_get_f(0), view_->origin_get_f(1), view_->origin_get_f(2)};
    // At least one of the three origin values must differ; where the view ends up is not checked.
    EXPECT_FALSE(std::equal(std::begin(before), std::end(before), std::begin(after))) << "the view moved";
}

TEST_F(StageWindow, TheWindowViewCanBeSetThroughItsSavedState) {
    dw_dance_window_window_view_set(window_, -30.0f, 45.0f, 20000, 0, 0);
    ASSERT_FALSE(em_error_occurred_f());
    // An angle set this way reads back within a full turn: -30 becomes 330.
    EXPECT_NEAR(view_->rotate_get_f(0), 330.0f, 0.01f);
    EXPECT_NEAR(view_->rotate_get_f(1), 45.0f, 0.01f);
    EXPECT_EQ(view_->origin_get_f(2), 20000);
}

// A dance with keys at 0 and 30 and a timeline beside the stage.
class StagePlay : public StageTest {
protected:
    void SetUp() override {
        StageTest::SetUp();
        // The preferences as the program has them: windows follow each other's frame.
        pf_preferences_document_kind_install();
        int32_t preferences = -1;
        ASSERT_FALSE(dc_document_create_e(DC_KIND_PREFERENCES, &preferences));
        dancer_ = dancer_add(0.0f, 0.0f);
        ASSERT_TRUE(dancer_);
        location_set(dancer_, 30, 2.0f, 0.0f);
        // Run after the key at 30 is set, so that the dance's frame count takes it in.
        dn_dance_number_of_frames_update_f(document_);
        const gm_2d_rect_type r{600, 20, 740, 820};
        timeline_ = vw_view_window_create_f(VW_WINDOW_KIND_TIMELINE, document_, &r, 0, "Timeline");
        ASSERT_NE(timeline_, -1);
    }
    // The window's animation data, or null when nothing is playing. The tests call it afresh after
    // event turns or a Stop, since playing may have ended by then.
    DA_ANIMATE_DATA_TYPE_STRUCT* playing() {
        DT_DATA_HNDL data = dw_dance_window_animate_data_get_f(window_);
        return data ? da_animate_data_get_f(data) : nullptr;
    }
    DT_DATA_HNDL dancer_{};
    int32_t timeline_ = -1;
};

TEST_F(StagePlay, PlayRunsFromTheCurrentFrameAndStopLeavesEveryWindowWhereItGot) {
    sg_stage_current_frame_set(window_, 10);
    ASSERT_EQ(cm_command_do_f(kPlay, 0, window_, CM_PHASE_RUN), 1);
    ASSERT_NE(playing(), nullptr);
    // The clock still stands, so the animation is at the frame it began with.
    EXPECT_EQ(playing()->current_frame, 10);
    EXPECT_FALSE(vi_view_item_hndl_get_f(window_, SG_ITEM_HEIGHT_BAR)->visable_get_f()) << "bars hide while playing";
    // Playing runs until the user does something: a click on the desktop half a second on.
    clock_install(true);
    // The click is queued ahead, stamped 30 ticks from now, and the event loop meets it only when
    // playing has moved the clock that far.
    const uint32_t clicked = hs_ticks_f() + 30;
    // Ten pixels in from the screen's bottom right corner, in screen coordinates, so it goes to
    // mouse() without the conversion gesture() makes.
    const gm_2d_point_type desktop{int16_t(kHeight - 10), int16_t(kWidth - 10)};
    mouse(SDL_MOUSEBUTTONDOWN, desktop, clicked);
    mouse(SDL_MOUSEBUTTONUP, desktop, clicked + 1);
    // Reading the time here does not move the clock; the program's own readings through the
    // installed hook do. The limit of 50 turns ends the loop if the clock never gets there.
    for (int i = 0; i < 50 && hs_ticks_f() < clicked; ++i) turns(1);
    clock_install(false);
    ASSERT_NE(playing(), nullptr);
    // Taken before Stop, which does away with the animation data, and with the clock halted again,
    // so it is the frame Stop should leave in both windows.
    const int32_t reached = playing()->current_frame;
    EXPECT_GT(reached, 10);
    ASSERT_EQ(cm_command_do_f(kStop, 0, window_, CM_PHASE_RUN), 1);
    EXPECT_EQ(playing(), nullptr);
    EXPECT_EQ(sg_stage_current_frame_get_f(window_), reached);
    EXPECT_EQ(dw_dance_window_current_frame_get_f(timeline_), reached);
    EXPECT_TRUE(vi_view_item_hndl_get_f(window_, SG_ITEM_HEIGHT_BAR)->visable_get_f());
}

TEST_F(StagePlay, PlayAtTheLastKeyFrameStartsFromTheBeginning) {
    sg_stage_current_frame_set(window_, dn_dance_last_key_frame_get_f(document_) - 1);
    ASSERT_EQ(cm_command_do_f(kPlay, 0, window_, CM_PHASE_RUN), 1);
    ASSERT_NE(playing(), nullptr);
    // No event turn has run since Play, so 0 is the starting frame itself and not one reached by
    // looping round.
    EXPECT_EQ(playing()->current_frame, 0);
    EXPECT_EQ(cm_command_do_f(kPlay, 0, window_, CM_PHASE_ENABLE), 0) << "no second Play while playing";
    ASSERT_EQ(cm_command_do_f(kStop, 0, window_, CM_PHASE_RUN), 1);
    EXPECT_EQ(cm_command_do_f(kStop, 0, window_, CM_PHASE_ENABLE), 0);
}

TEST_F(StagePlay, PlayedToTheEndEveryWindowGoesBackToWhereItStarted) {
    sg_stage_current_frame_set(window_, 12);
    ASSERT_EQ(cm_command_do_f(kPlay, 0, window_, CM_PHASE_RUN), 1);
    clock_install(true);
    // No click is queued this time, so playing has to finish by itself. Should it not, the loop
    // gives up after 20 turns and the next check fails.
    for (int i = 0; i < 20 && playing(); ++i) turns(1);
    clock_install(false);
    EXPECT_EQ(playing(), nullptr);
    // Unlike Stop, which keeps the frame reached, playing to the end returns the stage and the
    // timeline to frame 12.
    EXPECT_EQ(sg_stage_current_frame_get_f(window_), 12);
    EXPECT_EQ(dw_dance_window_current_frame_get_f(timeline_), 12);
}

TEST_F(StageWindow, TheFieldsEditTextsDrawIntoTheirOwnWindowAfterAnotherWindowIsResized) {
    // The desktop's look: native edit texts.
    const int32_t appearance = en_appearance_version;
    // The setting is global, so it is changed only while the stage window is made again and put
    // back at once, before the timeline is created.
    en_appearance_version = 1;
    vw_view_window_dispose(window_);
    window_ = vw_view_window_create_f(VW_WINDOW_KIND_STAGE, document_, &kWindowRect, 0, "Stage");
    en_appearance_version = appearance;
    const gm_2d_rect_type r{600, 20, 700, 820};
    const int32_t other = vw_view_window_create_f(VW_WINDOW_KIND_TIMELINE, document_, &r, 0, "Timeline");
    ASSERT_NE(other, -1);
    vw_view_window_size_set(window_, 700, 420);
    // The timeline is resized last, so an edit text tied to whichever window was handled most
    // recently would carry the wrong port.
    vw_view_window_size_set(other, 700, 120);
    auto* field = dynamic_cast<fte_float_edit_view_class*>(vi_view_item_hndl_get_f(window_, SG_ITEM_X));
    ASSERT_NE(field, nullptr);
    nc_control_ref control = field->control_get_f();
    ASSERT_NE(control, nullptr);
    ASSERT_TRUE(control->edit);
    // The native edit text keeps its own port, which must be that of the stage window holding the
    // field.
    EXPECT_EQ((*control->edit)->port,
              wm_window_ptr_get_f(int16_t(vw_view_window_obj_get_f(window_)->window_id_get_f()))->port);
}

TEST_F(StageWindow, ItsViewAndBarsComeBackWhenTheDanceIsReopened) {
    // As the bars would: the view changes and its controls follow.
    view_->rotate_track_do(nullptr, -35.0f, 0);
    view_->rotate_track_do(nullptr, 60.0f, 1);
    // The angles, distance, paths and frame set here all differ from a fresh view's, so defaults
    // cannot pass for restored values.
    view_->origin_track_do(nullptr, 22000, 2);
    sg_stage_paths_flag_set(window_, SVC_PATHS_ALL);
    sg_stage_current_frame_set(window_, 7);
    // Saved while the window still exists. The handle outlives the window and belongs to the test,
    // which disposes of it after the restore.
    DT_DATA_HNDL saved = ws_window_save_f(window_);
    ASSERT_TRUE(saved);
    vw_view_window_dispose(window_);
    window_ = vw_view_window_create_f(VW_WINDOW_KIND_STAGE, document_, &kWindowRect, 0, "Stage");
    ASSERT_NE(window_, -1);
    vw_view_window_restore(window_, saved);
    dt_data_dispose(saved);
    // The earlier view went with its window, so the pointer is fetched again from the new one
    // before any check.
    view_ = sg_stage_view_get_f(window_);
    // The tilt of -35 comes back as the same angle within a full turn, 325.
    EXPECT_NEAR(view_->rotate_get_f(0), 325.0f, 0.01f);
    EXPECT_NEAR(view_->rotate_get_f(1), 60.0f, 0.01f);
    EXPECT_EQ(view_->origin_get_f(2), 22000);
    EXPECT_EQ(sg_stage_paths_flag_get_f(window_), SVC_PATHS_ALL);
    EXPECT_EQ(sg_stage_current_frame_get_f(window_), 7);
}

} // namespace

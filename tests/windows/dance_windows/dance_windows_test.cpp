// The dance window family keeping a dance's windows in step: which windows follow a frame
// change and a selection with Synchronize Windows on and off (a stage window and a timeline of
// the dance, and a timeline of another dance that never follows), a change of the dance's
// length, the windows that follow a dance while it plays, and a kind of window declared wholly
// by its own install keeping in step like the others.
#include "stage/stage_fixture.h"

#include <string>
#include <vector>

#include "support/screen_shot.h"
#include "control_panel/control_panel_window.h"
#include "dance/dance_animate.h"
#include "dance_windows/dance_window_commands.h"
#include "dance_windows/dance_window_state.h"
#include "dance_windows/window_operations.h"
#include "documents/preferences.h"
#include "platform/window.h"
#include "platform/window_arrange.h"
#include "timeline/time_view.h"
#include "timeline/timeline_window.h"
#include "view_framework/up_down_and_slider.h"
#include "view_framework/window_save.h"

namespace {

constexpr int32_t kFrames = 60;

class DanceWindows : public StageTest {
protected:
    void SetUp() override {
        StageTest::SetUp();
        if (HasFatalFailure()) return;
        pf_preferences_document_kind_install();
        ASSERT_FALSE(pf_preferences_initialize_e());
        ASSERT_TRUE(dancer_add());
        dn_dance_number_of_frames_set(document_, kFrames);
        const gm_2d_rect_type r{580, 20, 740, 820};
        timeline_ = vw_view_window_create_f(VW_WINDOW_KIND_TIMELINE, document_, &r, 0, "Timeline");
        ASSERT_NE(timeline_, -1);
        ASSERT_FALSE(dc_document_create_e(DC_KIND_DANCE, &other_document_));
        dn_dance_number_of_frames_set(other_document_, kFrames);
        other_timeline_ = vw_view_window_create_f(VW_WINDOW_KIND_TIMELINE, other_document_, &r, 0, "Other");
        ASSERT_NE(other_timeline_, -1);
    }
    static void synchronize(bool on) {
        reinterpret_cast<PF_PREFERENCES_TYPE*>(*pf_preferences_hndl_get_f(DT_DATA_KIND_PREFERENCES))
            ->dont_sychronize_windows = on ? 0 : 1;
    }
    // Every window back at frame 0, each on its own.
    void frames_reset() {
        for (int32_t w : {window_, timeline_, other_timeline_}) dw_dance_window_current_frame_set(w, 0);
    }
    std::string frames() const {
        return std::to_string(dw_dance_window_current_frame_get_f(window_)) + " " +
               std::to_string(dw_dance_window_current_frame_get_f(timeline_)) + " " +
               std::to_string(dw_dance_window_current_frame_get_f(other_timeline_));
    }
    // Dancer 0 over [start, end); the caller disposes it.
    static DT_DATA_HNDL range(int32_t start, int32_t end) {
        DT_DATA_HNDL selection = dn_dance_selection_create_f();
        EXPECT_FALSE(dn_dance_selection_insert_e(selection, 0, start, end));
        return selection;
    }


    int32_t timeline_ = -1;
    int32_t other_document_ = -1;
    int32_t other_timeline_ = -1;
};

// The frames read "stage timeline other-dance's-timeline".
TEST_F(DanceWindows, AFrameChangeTravelsToTheDancesWindowsOnlyWhileTheyAreSynchronised) {
    enum how { all, all_except };
    const struct {
        bool synchronised;
        how call;
        bool from_stage;
        const char* frames;
    } cases[] = {
        {true, all, true, "7 7 0"},         {true, all, false, "7 7 0"}, {true, all_except, true, "0 7 0"},
        {true, all_except, false, "7 0 0"}, {false, all, true, "7 0 0"}, {false, all, false, "0 7 0"},
        {false, all_except, true, "0 0 0"},
    };
    for (const auto& c : cases) {
        frames_reset();
        synchronize(c.synchronised);
        const int32_t from = c.from_stage ? window_ : timeline_;
        if (c.call == all)
            dw_dance_window_current_frame_set_all(from, 7);
        else
            dw_dance_window_current_frame_set_all_except(from, 7);
        EXPECT_EQ(frames(), c.frames) << "synchronised " << c.synchronised << ", call " << int(c.call)
                                      << ", from the stage " << c.from_stage;
    }
}

// A reopened dance's windows come back in either order; the timeline keeps no frame of its own,
// and with Synchronize Windows on it shows the frame the stage kept rather than the first.
TEST_F(DanceWindows, RestoredWindowsShowTheFrameTheStageKept) {
    frames_reset();
    dw_dance_window_current_frame_set(window_, 12);
    DT_DATA_HNDL stage_record = ws_window_save_f(window_);
    DT_DATA_HNDL timeline_record = ws_window_save_f(timeline_);
    ASSERT_TRUE(stage_record && timeline_record);
    const struct {
        bool synchronised, stage_first;
        const char* frames;
    } cases[] = {{true, true, "12 12 0"}, {true, false, "12 12 0"}, {false, true, "12 0 0"}};
    for (const auto& c : cases) {
        frames_reset();
        synchronize(c.synchronised);
        for (int32_t w :
             c.stage_first ? std::vector<int32_t>{window_, timeline_} : std::vector<int32_t>{timeline_, window_})
            vw_view_window_restore(w, w == window_ ? stage_record : timeline_record);
        EXPECT_EQ(frames(), c.frames) << "synchronised " << c.synchronised << ", stage first " << c.stage_first;
    }
    dt_data_dispose(stage_record);
    dt_data_dispose(timeline_record);
}

// A selection that reaches the windows moves their frames together: a one-frame selection takes
// every window there, the one it came from too (a walk or a paste from the stage); a stage given
// a longer selection moves to its start and takes the others along (Undo and Redo on the
// stage). Unsynchronised, nothing travels.
TEST_F(DanceWindows, ASelectionThatMovesOneWindowMovesThemAll) {
    enum how { synchronise_from_stage, synchronise_from_timeline, stage_selection_set };
    const struct {
        bool synchronised;
        how call;
        int32_t start, end;
        const char* frames;
        bool timeline_takes_it;
    } cases[] = {
        {true, synchronise_from_stage, 12, 13, "12 12 0", true},
        {true, synchronise_from_timeline, 12, 13, "12 12 0", false},
        {true, synchronise_from_stage, 12, 12, "12 12 0", true}, // an insertion point
        {true, synchronise_from_timeline, 10, 20, "10 10 0", false},
        {true, stage_selection_set, 30, 45, "30 30 0", false},
        {false, synchronise_from_stage, 12, 13, "0 0 0", false},
        {false, stage_selection_set, 30, 45, "30 0 0", false},
    };
    for (const auto& c : cases) {
        frames_reset();
        synchronize(c.synchronised);
        DT_DATA_HNDL empty = dn_dance_selection_create_f();
        dn_dance_window_selection_set(timeline_, empty);
        dt_data_dispose(empty);
        DT_DATA_HNDL selection = range(c.start, c.end);
        const int32_t document = vw_view_window_document_id_get_f(window_);
        if (c.call == synchronise_from_stage)
            dw_dance_windows_selection_synchonize(document, window_, selection, VW_WINDOW_KIND_ANY);
        else if (c.call == synchronise_from_timeline)
            dw_dance_windows_selection_synchonize(document, timeline_, selection, VW_WINDOW_KIND_ANY);
        else
            dn_dance_window_selection_set(window_, selection);
        const std::string label = "case " + std::to_string(&c - cases);
        EXPECT_EQ(frames(), c.frames) << label;
        EXPECT_EQ(dn_dance_selection_equal_f(dn_dance_window_selection_get(timeline_), selection), c.timeline_takes_it)
            << label;
        dt_data_dispose(selection);
    }
}

// A range dragged out in the timeline shows in the stage's frame label at once, as a redraw of
// the whole stage shows it, also when it starts at the frame the stage stands on.
TEST_F(DanceWindows, TheStagesFrameLabelShowsARangeDraggedInTheTimeline) {
    synchronize(true);
    frames_reset();
    dw_dance_window_current_frame_set_all(window_, 10);
    vw_view_window_show(timeline_);
    vw_view_window_select(timeline_);
    vw_view_window_layer_maintain_do();
    auto* view = dynamic_cast<tv_time_view_class*>(vi_view_item_hndl_get_f(timeline_, TL_ITEM_TIME_VIEW));
    ASSERT_NE(view, nullptr);
    const auto shown = [this] {
        zv_updates_run();
        return frame_label_pixels();
    };
    const std::vector<uint32_t> at_frame = shown();
    // Pressed in the dancer's row at frame 10, dragged some frames on and let go.
    gm_2d_rect_type b{}, content{};
    view->bounds_get(&b);
    vw_view_window_screen_rect_get(timeline_, &content);
    const auto at = [&](int32_t frame) {
        return gm_2d_point_type{
            int16_t(content.top + b.top + view->row_top_get_f(0) + 3),
            int16_t(content.left + b.left + view->column_left_get_f(frame) + view->cell_width_get_f() / 2)};
    };
    uint32_t tick = hs_ticks_f();
    mouse(SDL_MOUSEBUTTONDOWN, at(10), tick);
    for (int32_t frame = 12; frame <= 20; frame += 2) mouse(SDL_MOUSEMOTION, at(frame), tick += 3);
    mouse(SDL_MOUSEBUTTONUP, at(20), tick + 3);
    turns();
    int32_t start = -1, end = -1;
    ASSERT_TRUE(dn_dance_selection_get_f(sg_stage_selection_get_f(window_), 0, &start, &end));
    EXPECT_EQ(start, 10) << "from the frame the stage stands on";
    EXPECT_GT(end, 12) << "the stage took the range";
    const std::vector<uint32_t> after_drag = shown();
    EXPECT_NE(after_drag, at_frame) << "the label changed";
    vw_view_window_touch(window_, nullptr);
    EXPECT_EQ(after_drag, shown()) << "as a redraw of the whole stage shows it";
}

// A shorter dance brings a stage window standing past its new end back to the end, leaves the
// others where they are, and the control panel's slider takes the new range.
TEST_F(DanceWindows, AShorterDanceBringsAStagePastItsEndBack) {
    const gm_2d_rect_type nowhere{0, 0, 0, 0};
    ASSERT_NE(vw_view_window_create_f(VW_WINDOW_KIND_CONTROL_PANEL, -1, &nowhere, 0, "Control Panel"), -1);
    vw_view_window_select(window_);
    vw_view_window_layer_maintain_do();
    synchronize(false);
    const struct {
        int32_t stage, frames, stage_after;
    } cases[] = {{50, 20, 20}, {21, 20, 20}, {20, 20, 20}, {19, 20, 19}, {5, 0, 0}};
    for (const auto& c : cases) {
        dn_dance_number_of_frames_set(document_, kFrames);
        dw_dance_window_current_frame_set(window_, c.stage);
        dw_dance_window_current_frame_set(timeline_, 40);
        dn_dance_number_of_frames_set(document_, c.frames);
        EXPECT_EQ(sg_stage_current_frame_get_f(window_), c.stage_after) << c.stage << " of " << c.frames;
        EXPECT_EQ(tl_time_line_current_frame_get_f(timeline_), 40) << "a timeline stays";
        EXPECT_EQ(cpw_control_panel_window_get_f()->frame_slider_get_f()->max_get_f(), std::max(c.frames - 1, 0))
            << c.frames;
    }
}

// A press in the timeline's notes strip opens the note at that frame for typing and takes the
// timeline there; while synchronised the stage goes there too, unsynchronised it stays.
TEST_F(DanceWindows, OpeningANoteTakesTheDancesWindowsToItsFrame) {
    vw_view_window_show(timeline_);
    vw_view_window_layer_maintain_do();
    auto* view = dynamic_cast<tv_time_view_class*>(vi_view_item_hndl_get_f(timeline_, TL_ITEM_TIME_VIEW));
    ASSERT_NE(view, nullptr);
    constexpr int32_t kNote = 6;
    gm_2d_rect_type b{};
    view->bounds_get(&b);
    const gm_2d_point_type in_strip{int16_t(b.top + view->row_top_get_f(0) + view->cell_height_get_f() -
                                            (*view->record_get_f())->note_height / 2 - 2),
                                    int16_t(b.left + view->column_left_get_f(kNote) + view->cell_width_get_f() / 4)};
    for (const auto& [synchronised, expected] : {std::pair{true, "6 6 0"}, std::pair{false, "20 6 0"}}) {
        frames_reset();
        dw_dance_window_current_frame_set(window_, 20);
        synchronize(synchronised);
        bool opened = false;
        vi_in_view_port(view, [&] { opened = view->notes_strip_click_f(in_strip, 0); });
        ASSERT_TRUE(opened && dw_dance_window_text_edit_hndl_get_f(timeline_)) << "the note is open for typing";
        EXPECT_EQ(frames(), expected) << "synchronised " << synchronised;
        dw_dance_window_text_edit_off(timeline_);
    }
}

// While the stage plays, its frame label shows the frame playing and the dance's timeline
// follows it (at most 5 ticks late); unsynchronised, the timeline stays.
TEST_F(DanceWindows, WhileTheStagePlaysTheTimelineFollowsOnlyWhileSynchronised) {
    DT_DATA_HNDL dancer = dn_dancer_hndl_get_f(document_, 0);
    location_set(dancer, 50, 2.0f, 0.0f);
    for (bool synchronised : {true, false}) {
        frames_reset();
        synchronize(synchronised);
        vw_view_window_touch(window_, nullptr);
        turns();
        const std::vector<uint32_t> label_at_start = frame_label_pixels();
        ASSERT_TRUE(dw_dance_window_animate_start_f(window_, 0, nullptr, false));
        // Playing runs until the user does something: a click on the desktop some seconds on.
        clock_install(true);
        const uint32_t clicked = hs_ticks_f() + 200;
        const gm_2d_point_type desktop{int16_t(kHeight - 10), int16_t(kWidth - 10)};
        mouse(SDL_MOUSEBUTTONDOWN, desktop, clicked);
        mouse(SDL_MOUSEBUTTONUP, desktop, clicked + 1);
        for (int i = 0; i < 50 && hs_ticks_f() < clicked; ++i) turns(1);
        clock_install(false);
        DT_DATA_HNDL playing = dw_dance_window_animate_data_get_f(window_);
        ASSERT_TRUE(playing);
        const int32_t shown = da_animate_data_get_f(playing)->current_frame;
        ASSERT_GT(shown, 5);
        EXPECT_EQ(dw_dance_window_shown_frame_get_f(window_), shown);
        EXPECT_NE(frame_label_pixels(), label_at_start) << "the label follows";
        if (synchronised)
            EXPECT_NEAR(tl_time_line_current_frame_get_f(timeline_), shown, 3);
        else
            EXPECT_EQ(tl_time_line_current_frame_get_f(timeline_), 0);
        EXPECT_EQ(tl_time_line_current_frame_get_f(other_timeline_), 0);
        dw_dance_window_animate_stop(window_);
    }
}

// A dance window of a kind past the stored ones and past the built-in kinds, declared wholly
// by its own install: its template row, its class and its operations.
constexpr int16_t kStripKind = 120;

class strip_window : public dwc_dance_window_class {
public:
    bool create_e() override {
        if (dwc_dance_window_class::create_e()) return true;
        DT_DATA_HNDL selection = dn_dance_selection_create_f();
        if (!selection) return true;
        dance_selection_set(selection);
        return false;
    }
};

const DW_WINDOW_OPERATIONS_TYPE strip_operations = {
    .number_of_frames_get_f = dw_dance_window_dance_frames_get_f,
    .selection_synchronize = dw_dance_window_selection_take,
};

// The kind's install, as a window module's is; null rows take the kind out again.
bool strip_install(bool on) {
    static constexpr VW_VIEW_WINDOW_TEMPLATE_TYPE row{.kind = kStripKind,
                                                      .visible = 0,
                                                      .resizable = 1,
                                                      .style = WM_STYLE_DOCUMENT_ZOOM_GROW,
                                                      .layer = VW_LAYER_DOCUMENT};
    const vw_window_class_new_function make = []() -> vwc_view_window_class* { return new strip_window; };
    return vwt_template_install(kStripKind, on ? &row : nullptr) &&
           vwt_class_function_new_install(kStripKind, on ? make : nullptr) &&
           dw_window_operations_install(kStripKind, on ? &strip_operations : nullptr);
}

class DeclaredKind : public DanceWindows {
protected:
    void SetUp() override {
        DanceWindows::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(strip_install(true));
        const gm_2d_rect_type r{100, 100, 400, 500};
        strip_ = vw_view_window_create_f(kStripKind, document_, &r, 0, "Strip");
        ASSERT_NE(strip_, -1);
        vw_view_window_show(strip_);
    }
    void TearDown() override {
        vw_view_window_dispose(strip_);
        EXPECT_TRUE(strip_install(false));
        DanceWindows::TearDown();
    }
    int32_t strip_ = -1;
};

// Made from its own row (a resizable document window, not a modal one) and class, the window
// takes frames and selections from the stage and moves the others with the frame commands,
// which its operations enable; the control panel serves it when it is in front.
TEST_F(DeclaredKind, AKindDeclaredInItsOwnInstallWorksAsADanceWindow) {
    int16_t a = 0, b = 0, c = 0, d = 0;
    EXPECT_EQ(vw_view_window_layer_get_f(strip_), VW_LAYER_DOCUMENT);
    EXPECT_TRUE(vw_view_window_resizable_f(strip_, &a, &b, &c, &d));
    EXPECT_TRUE(dw_dance_window_class_member_f(vw_view_window_obj_get_f(strip_)));
    EXPECT_FALSE(dw_dance_window_data_hndl_get_f(strip_)) << "a class keeps no data block";
    synchronize(true);

    dw_dance_window_current_frame_set_all(window_, 7);
    EXPECT_EQ(dw_dance_window_current_frame_get_f(strip_), 7);

    DT_DATA_HNDL selection = range(12, 20);
    dw_dance_windows_selection_synchonize(document_, window_, selection, VW_WINDOW_KIND_ANY);
    EXPECT_TRUE(dn_dance_selection_equal_f(dn_dance_window_selection_get(strip_), selection));
    dt_data_dispose(selection);

    dw_dance_window_current_frame_set(strip_, kFrames - 2);
    const auto next_frame = [&](char phase) {
        return dw_dance_window_command_function_frame_change(DW_COMMAND_NEXT_FRAME, DW_FRAME_STEP_PLAIN, strip_, phase);
    };
    EXPECT_EQ(next_frame(CM_PHASE_ENABLE), 1);
    EXPECT_EQ(next_frame(CM_PHASE_RUN), 1);
    EXPECT_EQ(dw_dance_window_current_frame_get_f(strip_), kFrames - 1);
    EXPECT_EQ(frames(), std::to_string(kFrames - 1) + " " + std::to_string(kFrames - 1) + " 0");
    EXPECT_EQ(next_frame(CM_PHASE_ENABLE), 0) << "at the dance's last frame";

    vw_view_window_select(strip_);
    vw_view_window_layer_maintain_do();
    EXPECT_EQ(cpw_control_panel_target_window_get_f(), strip_);
}

// Clone Window makes a second window of a declared kind past the stored ones, for the same
// dance; a window of a kind that nothing makes (no class, no function table) leaves it grey.
TEST_F(DeclaredKind, CloneWindowClonesADeclaredKindAndIsGreyForAKindNothingMakes) {
    const auto clone = [](int32_t window, char phase) {
        return wc_window_command_function_clone(WC_COMMAND_CLONE, 0, window, phase);
    };
    const auto windows_of = [&](int16_t kind) {
        std::vector<int32_t> found;
        for (int32_t w = vw_view_window_find_f(document_, kind, -2, 0); w != -1;
             w = vw_view_window_find_f(document_, kind, w, 0))
            found.push_back(w);
        return found;
    };
    EXPECT_EQ(clone(strip_, CM_PHASE_ENABLE), 1);
    EXPECT_EQ(clone(strip_, CM_PHASE_RUN), 1);
    const std::vector<int32_t> strips = windows_of(kStripKind);
    ASSERT_EQ(strips.size(), 2u);
    const int32_t copy = strips[0] == strip_ ? strips[1] : strips[0];
    gm_2d_rect_type was{}, made{};
    vw_view_window_screen_rect_get(strip_, &was);
    vw_view_window_screen_rect_get(copy, &made);
    EXPECT_EQ(made.left - was.left, WS_CLONE_OFFSET_RIGHT);
    EXPECT_EQ(made.top - was.top, WS_CLONE_OFFSET_DOWN);
    EXPECT_TRUE(dw_dance_window_class_member_f(vw_view_window_obj_get_f(copy)));
    vw_view_window_dispose(copy);

    const int16_t unmade = kStripKind + 1;
    const gm_2d_rect_type r{100, 100, 400, 500};
    const int32_t plain = vw_view_window_create_f(unmade, document_, &r, 0, "Plain");
    ASSERT_NE(plain, -1);
    EXPECT_EQ(clone(plain, CM_PHASE_ENABLE), 0);
    EXPECT_EQ(clone(plain, CM_PHASE_RUN), 0);
    EXPECT_EQ(windows_of(unmade), std::vector<int32_t>{plain});
    vw_view_window_dispose(plain);
}

// A kind past the per-kind tables is refused at its install with an error, and nothing of it is
// kept; the tables' last kind is taken.
TEST_F(DeclaredKind, AKindPastTheTablesIsRefusedAtItsInstall) {
    const VW_VIEW_WINDOW_TEMPLATE_TYPE row{
        .kind = 0, .visible = 0, .resizable = 1, .style = WM_STYLE_DOCUMENT_ZOOM_GROW, .layer = VW_LAYER_DOCUMENT};
    for (const int16_t kind : {int16_t(-1), VW_WINDOW_KIND_TABLE_SIZE, int16_t(INT16_MAX)}) {
        em_error_reset();
        EXPECT_FALSE(vwt_template_install(kind, &row)) << kind;
        EXPECT_TRUE(em_error_occurred_f()) << kind;
        em_error_reset();
        EXPECT_FALSE(dw_window_operations_install(kind, &strip_operations)) << kind;
        EXPECT_TRUE(em_error_occurred_f()) << kind;
        EXPECT_EQ(dw_window_operations_get_f(kind), nullptr) << kind;
    }
    em_error_reset();
    const int16_t last = VW_WINDOW_KIND_TABLE_SIZE - 1;
    EXPECT_TRUE(dw_window_operations_install(last, &strip_operations));
    EXPECT_EQ(dw_window_operations_get_f(last), &strip_operations);
    EXPECT_TRUE(dw_window_operations_install(last, nullptr));
    EXPECT_FALSE(em_error_occurred_f());
}

} // namespace

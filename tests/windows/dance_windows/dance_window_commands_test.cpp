// The commands every dance window offers, run on a timeline (and a stage window of the same
// dance, to see frames travel): frame steps at both ends, Shift steps between key frames, Go to
// Frame through its dialog, the selection commands, the colour map of the dancers, and the
// command rows a user reaches.
#include "timeline/timeline_fixture.h"

#include "platform/dialog_script.h"

#include "dance_windows/dance_window_commands.h"
#include "dance_commands/dance_commands.h"
#include "documents/preferences.h"
#include "core/utilities.h"
#include "dt_data/dt_data_variables.h"
#include "platform/graphics_manager.h"
#include "platform/menu.h"
#include "view_framework/drawn_menus.h"
#include "dance/stage_floor.h"
#include "stage/stage_window.h"

namespace {

// The modifier keys the program reads while a command runs (the app's event reader stands
// in here): only Shift, held or not.
bool shift_held = false;
// A plain function, with its state in a file-level variable, because it is installed as a hook and
// has no fixture to reach. The event is cleared first, so the modifiers are the only thing it
// reports, and the result is false whether or not Shift is held.
bool modifiers_event_get(uint16_t, bool, UT_EVENT_TYPE* out) {
    *out = UT_EVENT_TYPE{};
    out->modifiers = shift_held ? 0x0200 : 0;
    return false;
}

// Sets up a twelve-frame dance on the timeline fixture, with short helpers that ask whether a
// frame command is enabled, run it, and read or set the window's current frame.
class DanceWindowCommands : public TimelineTest {
protected:
    void SetUp() override {
        TimelineTest::SetUp();
        // The preferences kind is installed before the preferences are initialized. The record
        // made here is the one the Synchronize Windows test reads its flag from.
        pf_preferences_document_kind_install();
        ASSERT_FALSE(pf_preferences_initialize_e());
        // With twelve frames the last one is 11, which the step cases at the far end rely on.
        dn_dance_number_of_frames_set(document_, kFrames);
    }
    void TearDown() override {
        // Reset here as well as in the test that installs the hook, since a failed ASSERT leaves
        // that test before its own reset. Both the hook and shift_held outlive the fixture and
        // would reach the next test.
        ut_utility_hooks.reset();
        shift_held = false;
        TimelineTest::TearDown();
    }
    // Body keys (every channel) of the dancer at the frames.
    void keys_at(int32_t dancer, std::initializer_list<int32_t> frames) {
        for (int32_t frame : frames) {
            // Each pass replaces the window's selection, so a caller is left with the last dancer
            // and frame keyed and must set the selection it needs afterwards. A failed ASSERT
            // returns only from this helper, not from the test that called it.
            ASSERT_FALSE(dn_dance_selection_set_e(selection(), dancer, frame, frame + 1));
            ASSERT_EQ(de_command_function_dance_key_frame(DNC_COMMAND_KEY_FRAME, 0, window_, CM_PHASE_RUN), 1);
        }
    }
    // A default argument cannot name a member, so -2 stands for the fixture's window. That leaves
    // -1 free to be passed on as it is.
    uint8_t ask(int16_t command, int32_t window = -2) const {
        return dw_dance_window_command_function_frame_change(command, 0, window == -2 ? window_ : window,
                                                             CM_PHASE_ENABLE);
    }
    uint8_t run(int16_t command) const {
        return dw_dance_window_command_function_frame_change(command, 0, window_, CM_PHASE_RUN);
    }
    int32_t frame() const { return dw_dance_window_current_frame_get_f(window_); }
    void frame_set(int32_t f) const { dw_dance_window_current_frame_set(window_, f); }

    static constexpr int32_t kFrames = 12;
};

TEST_F(DanceWindowCommands, FrameStepsAreDisabledAtTheEndsAndMoveEveryWindowOfTheDance) {
    dancer_add();
    // The last key, 7, is well short of the last frame, 11, so a Last Key Frame that went to the
    // end of the dance would be caught.
    keys_at(0, {0, 4, 7});
    const gm_2d_rect_type r{100, 100, 400, 500};
    // The stage is opened on the same document, which is what makes it follow the timeline's
    // frame.
    const int32_t stage = vw_view_window_create_f(VW_WINDOW_KIND_STAGE, document_, &r, 0, "Stage");
    ASSERT_NE(stage, -1);

    struct step_case {
        int32_t at;
        int16_t command;
        uint8_t enabled;
        int32_t to;
    };
    // Each row gives the starting frame, the command, whether it is enabled and the frame it ends
    // on. Next Frame from 10 reaches 11, the last of twelve, and at 11 it is disabled and stays
    // there.
    const step_case cases[] = {
        {0, DW_COMMAND_PREVIOUS_FRAME, 0, 0},   {0, DW_COMMAND_FIRST_FRAME, 0, 0},
        {0, DW_COMMAND_NEXT_FRAME, 1, 1},       {1, DW_COMMAND_PREVIOUS_FRAME, 1, 0},
        {10, DW_COMMAND_NEXT_FRAME, 1, 11},     {11, DW_COMMAND_NEXT_FRAME, 0, 11},
        {11, DW_COMMAND_PREVIOUS_FRAME, 1, 10}, {5, DW_COMMAND_FIRST_FRAME, 1, 0},
        {2, DW_COMMAND_LAST_KEY_FRAME, 1, 7},   {7, DW_COMMAND_LAST_KEY_FRAME, 0, 7},
    };
    for (const step_case& c : cases) {
        frame_set(c.at);
        // The stage is put on the starting frame too, so that a row whose command is disabled can
        // expect both windows to be still where they began.
        dw_dance_window_current_frame_set(stage, c.at);
        EXPECT_EQ(ask(c.command), c.enabled) << c.command << " at " << c.at;
        // Running a disabled command is harmless: it returns 0, the same answer as the enable
        // phase, and the frame does not move.
        EXPECT_EQ(run(c.command), c.enabled) << c.command << " at " << c.at;
        EXPECT_EQ(frame(), c.to) << c.command << " at " << c.at;
        EXPECT_EQ(dw_dance_window_current_frame_get_f(stage), c.to) << "the stage follows: " << c.command;
    }
    // A phase the function does not act on must come back as not handled, rather than as the 0
    // that means disabled.
    EXPECT_EQ(dw_dance_window_command_function_frame_change(DW_COMMAND_NEXT_FRAME, 0, window_, 2),
              CM_PHASE_NOT_HANDLED);
}

TEST_F(DanceWindowCommands, ShiftStepsBetweenTheKeyFramesOfTheSelectedDancers) {
    dancer_add();
    dancer_add();
    keys_at(0, {0, 4, 7});
    keys_at(1, {0, 5});
    // Only dancer 0 is selected, replacing what keys_at left. Dancer 1's key at 5 must then be
    // passed over: the next key from 4 is 7.
    ASSERT_FALSE(dn_dance_selection_set_e(selection(), 0, 0, 1));
    UT_UTILITY_HOOKS hooks{};
    hooks.event_get = modifiers_event_get;
    ut_utility_hooks.install(hooks);
    shift_held = true;
    // Confirms that the installed hook is read as Shift before any case depends on it; otherwise
    // the cases would be testing plain one-frame steps.
    ASSERT_TRUE(ut_shift_key_down_f());
    struct key_case {
        int32_t at;
        int16_t command;
        uint8_t enabled;
        int32_t to;
    };
    // The starting frame need not hold a key: from 2 the next key is 4, and from 5 the previous
    // one is 4 as well. With no key further on, the command returns 0 and the frame stays.
    const key_case cases[] = {
        {0, DW_COMMAND_NEXT_FRAME, 1, 4},     {2, DW_COMMAND_NEXT_FRAME, 1, 4},
        {4, DW_COMMAND_NEXT_FRAME, 1, 7},     {7, DW_COMMAND_NEXT_FRAME, 0, 7}, // no later key
        {7, DW_COMMAND_PREVIOUS_FRAME, 1, 4}, {5, DW_COMMAND_PREVIOUS_FRAME, 1, 4},
        {0, DW_COMMAND_PREVIOUS_FRAME, 0, 0},
    };
    for (const key_case& c : cases) {
        frame_set(c.at);
        // The selection moves along with the frame but keeps naming dancer 0 alone, so the keys
        // searched stay 0, 4 and 7 in every case.
        ASSERT_FALSE(dn_dance_selection_set_e(selection(), 0, c.at, c.at + 1));
        EXPECT_EQ(run(c.command), c.enabled) << c.command << " at " << c.at;
        EXPECT_EQ(frame(), c.to) << c.command << " at " << c.at;
    }
    // A selection naming no dancer asks every dancer: dancer 1's key at 5 comes first.
    dn_dance_selection_clear(selection());
    frame_set(4);
    EXPECT_EQ(run(DW_COMMAND_NEXT_FRAME), 1);
    EXPECT_EQ(frame(), 5);
    shift_held = false;
    frame_set(4);
    EXPECT_EQ(run(DW_COMMAND_NEXT_FRAME), 1);
    EXPECT_EQ(frame(), 5) << "without Shift one frame on";
    ut_utility_hooks.reset();
}

TEST_F(DanceWindowCommands, GoToFrameTakesTheNumberFromOneAndMovesEveryWindow) {
    dancer_add();
    frame_set(6);
    EXPECT_EQ(dw_dance_window_command_function_goto(DW_COMMAND_GOTO, 0, window_, CM_PHASE_ENABLE), 1);
    // The keystrokes wait in a queue for the dialog that the command opens. Backspace clears the
    // number already in the field, so that what is typed replaces it.
    backspace_key();
    type("1");
    return_key();
    EXPECT_EQ(dw_dance_window_command_function_goto(DW_COMMAND_GOTO, 0, window_, CM_PHASE_RUN), 1);
    EXPECT_EQ(frame(), 0) << "1 is frame 0";
    backspace_key();
    type("10");
    return_key();
    EXPECT_EQ(dw_dance_window_command_function_goto(DW_COMMAND_GOTO, 0, window_, CM_PHASE_RUN), 1);
    // The dialog counts frames from one and the window from zero, so 10 typed is frame 9.
    EXPECT_EQ(frame(), 9);
    escape_key();
    // A cancelled dialog still returns 1, so only the unchanged frame shows that nothing was done.
    EXPECT_EQ(dw_dance_window_command_function_goto(DW_COMMAND_GOTO, 0, window_, CM_PHASE_RUN), 1);
    EXPECT_EQ(frame(), 9) << "cancelled";
}

TEST_F(DanceWindowCommands, SelectAllFramesAndSelectLastPaste) {
    dancer_add();
    dancer_add();
    keys_at(0, {0, 4, 7});
    keys_at(1, {2});
    // keys_at left dancer 1 selected, so the selection has to be emptied to test the case that
    // names no dancer.
    dn_dance_selection_clear(selection());
    EXPECT_EQ(
        dw_dance_window_command_function_select_all_frames(DW_COMMAND_SELECT_ALL_FRAMES, 0, window_, CM_PHASE_ENABLE),
        0)
        << "a selection naming no dancer";
    ASSERT_FALSE(dn_dance_selection_set_e(selection(), 0, 3, 4));
    // The insert adds dancer 1 beside dancer 0, where another set would have replaced it.
    ASSERT_FALSE(dn_dance_selection_insert_e(selection(), 1, 3, 4));
    EXPECT_EQ(
        dw_dance_window_command_function_select_all_frames(DW_COMMAND_SELECT_ALL_FRAMES, 0, window_, CM_PHASE_RUN), 1);
    // Each dancer's range runs from 0 to one past its own last key, not to the end of the dance: a
    // last key at 7 gives 0 to 8, and one at 2 gives 0 to 3.
    EXPECT_EQ(range(0), std::make_pair(0, 8));
    EXPECT_EQ(range(1), std::make_pair(0, 3));

    EXPECT_EQ(
        dw_dance_window_command_function_select_last_paste(DW_COMMAND_SELECT_LAST_PASTE, 0, window_, CM_PHASE_ENABLE),
        0)
        << "nothing pasted yet";
    // No paste is run. A selection record placed in the document's data is what the command looks
    // up as the last paste, here frames 5 to 8 of dancer 1.
    DT_DATA_HNDL pasted = dn_dance_selection_create_f();
    ASSERT_FALSE(dn_dance_selection_set_e(pasted, 1, 5, 9));
    ASSERT_FALSE(dt_data_element_hndl_insert_e(dc_document_data_hndl_get_f(document_), pasted, -1));
    EXPECT_EQ(
        dw_dance_window_command_function_select_last_paste(DW_COMMAND_SELECT_LAST_PASTE, 0, window_, CM_PHASE_RUN), 1);
    // The paste replaces the window's selection instead of joining it, so dancer 0, selected until
    // now, has to be gone.
    EXPECT_EQ(dn_dance_selection_count_get_f(selection()), 1);
    EXPECT_EQ(range(1), std::make_pair(5, 9));
    EXPECT_EQ(
        dw_dance_window_command_function_select_last_paste(DW_COMMAND_SELECT_LAST_PASTE, 0, window_, CM_PHASE_ENABLE),
        0)
        << "the window already selects the paste";

    EXPECT_EQ(dw_dance_window_command_function_select(DW_COMMAND_SELECT, 0, window_, CM_PHASE_ENABLE), 1);
}

TEST_F(DanceWindowCommands, ColorMapPutsEachDancersColourAtItsIndexPlusTwo) {
    const gm_color_type colours[] = {{0xFFFF, 0, 0, 0}, {0, 0x8000, 0xFFFF, 0}};
    for (int i = 0; i < 2; ++i) {
        DT_DATA_HNDL dancer = dancer_add();
        ASSERT_TRUE(dancer);
        auto* info = reinterpret_cast<DR_DANCER_INFO_TYPE*>(*dr_dancer_info_get_f(dancer, DT_DATA_KIND_DANCER_INFO));
        info->normal_color = colours[i];
        // The indexes are 20 and 23, so each dancer's colour has a map entry of its own and one
        // cannot overwrite the other before both are read back.
        info->normal_color_index = int16_t(20 + 3 * i);
    }
    VW_FUNCTION_PARAMETER_TYPE block;
    // The window fills the colour map in answer to this message. The loop below then reads the map
    // itself, not the dancers' records.
    vw_view_window_send(window_, VW_MESSAGE_COLOR_MAP, &block);
    for (int i = 0; i < 2; ++i) {
        gm_color_type seen{};
        gm_color_map_get(gm_color_index_type(20 + 3 * i + DW_COLOR_MAP_DANCER_OFFSET), &seen);
        EXPECT_EQ(seen.red, colours[i].red) << i;
        EXPECT_EQ(seen.green, colours[i].green) << i;
        EXPECT_EQ(seen.blue, colours[i].blue) << i;
    }
}

TEST_F(DanceWindowCommands, SynchronizeWindowsTogglesThePreferenceAndStageShowItsFloor) {
    DT_DATA_HNDL record = pf_preferences_hndl_get_f(DT_DATA_KIND_PREFERENCES);
    ASSERT_TRUE(record);
    auto* preferences = reinterpret_cast<PF_PREFERENCES_TYPE*>(*record);
    // The flag is compared with the value found, not with a fixed one, so the test does not depend
    // on the default. The field is worded in the negative: true means the windows are not
    // synchronized.
    const bool was = preferences->dont_sychronize_windows;
    // With -1 there is no window to act for and the command returns 0. The next call passes the
    // document's id in the same place, and that is accepted.
    EXPECT_EQ(dw_dance_window_command_function_synchronize_windows(DW_COMMAND_SYNCHRONIZE_WINDOWS, 0, -1, CM_PHASE_RUN),
              0);
    EXPECT_EQ(dw_dance_window_command_function_synchronize_windows(DW_COMMAND_SYNCHRONIZE_WINDOWS, 0, document_,
                                                                   CM_PHASE_RUN),
              1);
    EXPECT_NE(bool(preferences->dont_sychronize_windows), was);
    // A second run turns the flag back, which checks the toggle in both directions and leaves the
    // preference as it was found.
    dw_dance_window_command_function_synchronize_windows(DW_COMMAND_SYNCHRONIZE_WINDOWS, 0, document_, CM_PHASE_RUN);
    EXPECT_EQ(bool(preferences->dont_sychronize_windows), was);

    EXPECT_EQ(dw_dance_window_command_stage_show_f(DW_COMMAND_SHOW_STAGE, 0, window_, CM_PHASE_ENABLE), 0)
        << "a timeline has no floor";
    const gm_2d_rect_type r{100, 100, 400, 500};
    const int32_t stage = vw_view_window_create_f(VW_WINDOW_KIND_STAGE, document_, &r, 0, "Stage");
    ASSERT_NE(stage, -1);
    DT_DATA_HNDL floor = dw_dance_window_stage_floor_get_f(stage);
    ASSERT_TRUE(floor);
    // Visibility is read before the run because the command flips it, whichever way it stood.
    const bool shown = sf_stage_floor_visable_get_f(floor);
    EXPECT_EQ(dw_dance_window_command_stage_show_f(DW_COMMAND_SHOW_STAGE, 0, stage, CM_PHASE_RUN), 1);
    EXPECT_NE(sf_stage_floor_visable_get_f(floor), shown);
}

TEST_F(DanceWindowCommands, TheColourMenusGiveTheFrontStagesFloorTheChosenSwatch) {
    // The menus have to exist before the colour menus are added to them, and they are disposed of
    // at the end of this test because the fixture does not make them.
    mni_menus_initialize();
    dw_dance_window_color_menus_create();
    EXPECT_EQ(dw_dance_window_menu_command_function_color_f(DW_MENU_STAGE_COLOR, 2, CM_PHASE_ENABLE), 0)
        << "a timeline in front has no floor";
    const gm_2d_rect_type r{100, 100, 400, 500};
    const int32_t stage = vw_view_window_create_f(VW_WINDOW_KIND_STAGE, document_, &r, 0, "Stage");
    ASSERT_NE(stage, -1);
    vw_view_window_show(stage);
    vw_view_window_select(stage);
    // The colour command is given no window and works on the one in front, so the stage has to be
    // shown, selected and brought forward before the command is asked again.
    vw_view_window_layer_maintain_do();
    // Turned off first, so that finding the menu on afterwards can only be the work of the enable
    // call.
    mn_item_enable_set(DW_MENU_STAGE_COLOR, 0, false);
    EXPECT_EQ(dw_dance_window_menu_command_function_color_f(DW_MENU_STAGE_COLOR, 0, CM_PHASE_ENABLE), 1);
    EXPECT_TRUE(mn_item_enable_get_f(DW_MENU_STAGE_COLOR, 0)) << "a stage in front";
    EXPECT_FALSE(sf_stage_floor_figure_find_f(document_)) << "enabling leaves the floor figure to the first choice";
    const auto* floor = reinterpret_cast<const SF_STAGE_FLOOR_TYPE_STRUCT*>(*dw_dance_window_stage_floor_get_f(stage));
    struct swatch_case {
        int16_t menu, item;
    };
    for (const swatch_case& c : {swatch_case{DW_MENU_STAGE_COLOR, 2}, swatch_case{DW_MENU_BACKGROUND_COLOR, 40}}) {
        EXPECT_EQ(dw_dance_window_menu_command_function_color_f(c.menu, c.item, CM_PHASE_RUN), 1) << c.menu;
        // The floor is fetched again after each choice, so the colours compared do not rest on a
        // pointer taken before the command changed the record.
        floor = reinterpret_cast<const SF_STAGE_FLOOR_TYPE_STRUCT*>(*dw_dance_window_stage_floor_get_f(stage));
        // Menu items count from one and the colour table from zero: item 2 is entry 1, and item 40
        // is entry 39.
        const gm_color_type chosen = cmc_color_table_entry_get_f(int16_t(c.item - 1));
        // Each menu sets a colour of its own in the floor record, so the field to compare depends
        // on the menu chosen.
        const gm_color_type shown = c.menu == DW_MENU_STAGE_COLOR ? floor->stage_color : floor->background_color;
        EXPECT_EQ(shown.red, chosen.red) << c.menu;
        EXPECT_EQ(shown.green, chosen.green) << c.menu;
        EXPECT_EQ(shown.blue, chosen.blue) << c.menu;
    }
    EXPECT_TRUE(sf_stage_floor_figure_find_f(document_)) << "made by the choice";
    EXPECT_EQ(dw_dance_window_menu_command_function_color_f(DW_MENU_STAGE_COLOR, 2, 2), CM_PHASE_NOT_HANDLED);
    vw_view_window_dispose(stage);
    mni_menus_dispose_all();
}

// What a user reaches: the rows in each window's tables, through the command manager.
TEST_F(DanceWindowCommands, TheTimelineStageAndDanceTablesHoldTheRows) {
    dancer_add();
    // The timeline is brought to the front so that the command manager looks for the commands
    // through it.
    vw_view_window_select(window_);
    vw_view_window_layer_maintain_do();
    cm_commands_enable_set(0);
    cm_commands_enable_set(1);
    for (int16_t command : {DW_COMMAND_FIRST_FRAME, DW_COMMAND_NEXT_FRAME, DW_COMMAND_PREVIOUS_FRAME, DW_COMMAND_GOTO,
                            DW_COMMAND_LAST_KEY_FRAME, DW_COMMAND_SELECT_LAST_PASTE, DW_COMMAND_SELECT_ALL_FRAMES,
                            DW_COMMAND_SELECT, DW_COMMAND_SYNCHRONIZE_WINDOWS})
        EXPECT_TRUE(cm_command_handled_f(command)) << command;
    // Frame 3 is away from the start, where First Frame would be disabled and the call below would
    // return 0.
    frame_set(3);
    // No window is named, so the command has to find its way to the timeline in front. The frame
    // going from 3 to 0 shows that it arrived there.
    EXPECT_EQ(cm_command_do_f(DW_COMMAND_FIRST_FRAME, 0, -1, CM_PHASE_RUN), 1);
    EXPECT_EQ(frame(), 0);
}

} // namespace

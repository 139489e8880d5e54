#include "dance_commands_fixture.h"

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "dance_commands/dancer_commands.h"
#include "dance_commands/mirror_dialog.h"
#include "dance_commands/walk_dialog.h"
#include "dance_windows/dance_window_commands.h"
#include "edit_motion/edit_sequence.h"
#include "external_code_interface/filter_registry.h"
#include "figure_editor/figure_editor_window.h"
#include "graphics_filters/graphics_filters.h"
#include "host/resources/resources.h"
#include "platform/dialog_internal.h"
#include "platform/graphics_manager.h"
#include "platform/standard_dialogs.h"
#include "playback/dance_playback.h"
#include "stage/stage_window.h"
#include "support/screen_shot.h"
#include "view_framework/drawn_menus.h"
#include "view_framework/view_item_functions.h"

namespace {

using Keys = std::vector<std::pair<int32_t, float>>;

int16_t windows_of(int32_t document, int16_t kind) {
    int16_t n = 0;
    for (int32_t w = vw_view_window_find_f(document, kind, -2, 0); w != -1;
         w = vw_view_window_find_f(document, kind, w, 0))
        ++n;
    return n;
}

TEST_F(DanceCommandsTest, RetrogradeReversesTheSelectionAsDancerReverseDoesAndUndoes) {
    DT_DATA_HNDL dancer = keyed_dancer({2, 5, 9, 14});
    DT_DATA_HNDL twin = keyed_dancer({2, 5, 9, 14});
    const Keys before = location_keys(dancer);
    select(0, 0, 10);
    ASSERT_EQ(run(DNC_COMMAND_RETROGRADE), 1);
    dr_dancer_reverse(twin, 0, 10);
    const Keys reversed = location_keys(dancer);
    EXPECT_EQ(reversed, location_keys(twin));
    // Frame f goes to 9 - f inside [0, 10); the key at 14 stays.
    ASSERT_EQ(reversed.size(), 4u);
    EXPECT_EQ(reversed[0], std::make_pair(0, 0.9f));
    EXPECT_EQ(reversed[1], std::make_pair(4, 0.5f));
    EXPECT_EQ(reversed[2], std::make_pair(7, 0.2f));
    EXPECT_EQ(reversed[3].first, 14);
    EXPECT_TRUE(dc_document_changed_get_f(document_));
    EXPECT_EQ(dc_document_command_get_f(document_), DNC_COMMAND_RETROGRADE);

    ASSERT_EQ(run(DNC_COMMAND_UNDO), 1);
    EXPECT_EQ(location_keys(dancer), before);
    ASSERT_EQ(run(DNC_COMMAND_UNDO), 1); // redo
    EXPECT_EQ(location_keys(dancer), reversed);
    // Reversing twice is the identity; an empty range does nothing.
    dr_dancer_reverse(twin, 0, 10);
    dr_dancer_reverse(twin, 5, 5);
    EXPECT_EQ(location_keys(twin), before);
}

TEST_F(DanceCommandsTest, PlaybackSwitchesNeedTheirWindows) {
    keyed_dancer({0});
    auto on = [this](int16_t command) { return enabled(command, -1); };
    // Only a timeline is open.
    EXPECT_EQ(on(DNC_COMMAND_CONTINUOUS_PLAY), 0);
    EXPECT_EQ(on(DNC_COMMAND_STAY_AT_LAST_FRAME), 0);
    EXPECT_EQ(on(DNC_COMMAND_SMEAR), 0);
    const gm_2d_rect_type r{100, 100, 400, 500};
    const int32_t stage = vw_view_window_create_f(VW_WINDOW_KIND_STAGE, document_, &r, 0, "Stage");
    ASSERT_NE(stage, -1);
    EXPECT_EQ(on(DNC_COMMAND_CONTINUOUS_PLAY), 1);
    EXPECT_EQ(on(DNC_COMMAND_STAY_AT_LAST_FRAME), 1);
    EXPECT_EQ(on(DNC_COMMAND_SMEAR), 1);

    auto* p = reinterpret_cast<PF_PREFERENCES_TYPE*>(*pf_preferences_hndl_get_f(DT_DATA_KIND_PREFERENCES));
    const uint8_t continuous = p->continuous_play, smear = da_smear_flag;
    EXPECT_EQ(cm_command_do_f(DNC_COMMAND_CONTINUOUS_PLAY, 0, -1, CM_PHASE_RUN), 1);
    EXPECT_EQ(cm_command_do_f(DNC_COMMAND_SMEAR, 0, -1, CM_PHASE_RUN), 1);
    p = reinterpret_cast<PF_PREFERENCES_TYPE*>(*pf_preferences_hndl_get_f(DT_DATA_KIND_PREFERENCES));
    EXPECT_NE(p->continuous_play, continuous);
    EXPECT_NE(da_smear_flag, smear);
    cm_command_do_f(DNC_COMMAND_SMEAR, 0, -1, CM_PHASE_RUN);
    EXPECT_EQ(da_smear_flag, smear);
}

// Ghosts of the previous and next frame and the names: each of the stage's commands turns its
// own switch of the dance, and only that one.
TEST_F(DanceCommandsTest, EachStageSwitchTurnsItsOwnDanceSwitch) {
    keyed_dancer({0});
    const gm_2d_rect_type r{100, 100, 400, 500};
    const int32_t stage = vw_view_window_create_f(VW_WINDOW_KIND_STAGE, document_, &r, 0, "Stage");
    ASSERT_NE(stage, -1);
    struct row {
        int16_t command;
        uint8_t (*handler)(int16_t, intptr_t, int32_t, char);
        boolean (*get)(int32_t);
    };
    const row rows[] = {
        {DNC_COMMAND_GHOST_PREVIOUS, dn_command_function_ghosts_previous, dn_dance_ghost_previous_get_f},
        {DNC_COMMAND_GHOST_NEXT, dn_command_function_ghosts_next, dn_dance_ghost_next_get_f},
        {DNC_COMMAND_SHOW_NAMES, dn_command_function_show_names, dn_dance_show_names_get_f}};
    for (const row& turned : rows) {
        EXPECT_EQ(turned.handler(turned.command, 0, stage, CM_PHASE_ENABLE), 1) << turned.command;
        EXPECT_EQ(turned.handler(turned.command, 0, stage, CM_PHASE_RUN), 1) << turned.command;
        for (const row& other : rows)
            EXPECT_EQ(other.get(document_) != 0, other.command == turned.command)
                << turned.command << " " << other.command;
        turned.handler(turned.command, 0, stage, CM_PHASE_RUN);
        EXPECT_FALSE(turned.get(document_)) << "a second run turns it off";
        EXPECT_EQ(turned.handler(turned.command, 0, stage, 2), CM_PHASE_NOT_HANDLED);
    }
}

TEST_F(DanceCommandsTest, StageWindowBringsTheStageForwardAndNewStageOpensAnother) {
    keyed_dancer({0});
    select(0, 3, 6);
    ASSERT_EQ(windows_of(document_, VW_WINDOW_KIND_STAGE), 0);
    // From the timeline: no stage yet, one is made and takes the timeline's selection.
    ASSERT_EQ(run(DNC_COMMAND_STAGE_WINDOW), 1);
    ASSERT_EQ(windows_of(document_, VW_WINDOW_KIND_STAGE), 1);
    const int32_t stage = vw_view_window_find_f(document_, VW_WINDOW_KIND_STAGE, -2, 0);
    EXPECT_TRUE(dn_dance_selection_equal_f(dn_dance_window_selection_get(stage), selection()));
    // Again: the same stage comes forward.
    ASSERT_EQ(run(DNC_COMMAND_STAGE_WINDOW), 1);
    EXPECT_EQ(windows_of(document_, VW_WINDOW_KIND_STAGE), 1);
    EXPECT_EQ(vw_view_window_find_layer_visable_f(document_, -1, -2, 1, VW_LAYER_DOCUMENT), stage);
    // New Stage Window always opens another.
    ASSERT_EQ(cm_command_do_f(DNC_COMMAND_STAGE_NEW, 0, document_, CM_PHASE_RUN), 1);
    EXPECT_EQ(windows_of(document_, VW_WINDOW_KIND_STAGE), 2);
    // Timeline Window from a stage brings the existing timeline forward.
    ASSERT_EQ(cm_command_do_f(DNC_COMMAND_TIMELINE_WINDOW, 0, stage, CM_PHASE_RUN), 1);
    EXPECT_EQ(windows_of(document_, VW_WINDOW_KIND_TIMELINE), 1);
}

TEST_F(DanceCommandsTest, TimelineWindowOpensOneForADanceWithoutAndStartsAtTheFrontWindowsFrame) {
    keyed_dancer({0, 20});
    const gm_2d_rect_type r{100, 100, 400, 500};
    const int32_t stage = vw_view_window_create_f(VW_WINDOW_KIND_STAGE, document_, &r, 0, "Stage");
    vw_view_window_dispose(window_);
    vw_view_window_show(stage);
    vw_view_window_select(stage);
    dw_dance_window_current_frame_set(stage, 12);
    ASSERT_EQ(cm_command_do_f(DNC_COMMAND_TIMELINE_WINDOW, 0, stage, CM_PHASE_RUN), 1);
    const int32_t timeline = vw_view_window_find_f(document_, VW_WINDOW_KIND_TIMELINE, -2, 0);
    ASSERT_NE(timeline, -1);
    EXPECT_EQ(dw_dance_window_current_frame_get_f(timeline), 12);
    window_ = -1;
}

// The commands of the timeline's selection are grey until a dancer is selected, and on at once
// after: the selection asks for the menus' enabling again.
TEST_F(DanceCommandsTest, SelectionCommandsTurnOnWithTheSelection) {
    keyed_dancer({0, 10});
    const int16_t commands[] = {MRD_COMMAND_MIRROR, DNC_COMMAND_KEY_FRAME, DNC_COMMAND_ADD_TO_PALETTE};
    for (int16_t command : commands) EXPECT_EQ(enabled(command), 0) << command;
    select(0, 0, 5);
    for (int16_t command : commands) EXPECT_EQ(enabled(command), 1) << command;
}

TEST_F(DanceCommandsTest, NameRenamesTheOneSelectedDancer) {
    DT_DATA_HNDL dancer = keyed_dancer({0});
    keyed_dancer({0});
    select(0, 0, 1);
    type("ada");
    return_key();
    ASSERT_EQ(run(DRC_COMMAND_NAME), 1);
    char name[DR_DANCER_NAME_SIZE] = "";
    dr_dancer_name_get(dancer, name);
    EXPECT_STREQ(name, "ada");
    EXPECT_TRUE(dc_document_changed_get_f(document_));
    // Two dancers selected: off.
    DT_DATA_HNDL both = dn_dance_selection_create_f();
    dn_dance_selection_insert_e(both, 0, 0, 1);
    dn_dance_selection_insert_e(both, 1, 0, 1);
    dn_dance_window_selection_set(window_, both);
    dn_dance_selection_dispose(both);
    EXPECT_EQ(enabled(DRC_COMMAND_NAME), 0);
}

TEST_F(DanceCommandsTest, DancerSwitchesMarkTheDanceChanged) {
    const struct {
        int16_t command;
        std::function<bool(DT_DATA_HNDL)> changed;
    } cases[] = {
        {DRC_COMMAND_PIN, [](DT_DATA_HNDL d) { return !dr_dancer_pin_to_floor_get_f(d); }},
        {DRC_COMMAND_SPLINE, [](DT_DATA_HNDL d) { return dr_dancer_joint_angles_interp_mode_get_f(d) == 2; }},
        {DRC_COMMAND_LABAN_LINEAR, [](DT_DATA_HNDL d) { return dr_dancer_path_interp_mode_get_f(d) == 3; }},
    };
    DT_DATA_HNDL dancer = keyed_dancer({0});
    for (const auto& c : cases) {
        select(0, 0, 1);
        dc_document_changed_clear(document_);
        ASSERT_EQ(run(c.command), 1) << c.command;
        EXPECT_TRUE(c.changed(dancer)) << c.command;
        EXPECT_TRUE(dc_document_changed_get_f(document_)) << c.command;
    }
}

// The typed rate is stored and the keys keep their times: a key at frame 4 at 180 a minute
// (1.0 s) goes to frame 25 at 1440 (1.0 s), one step that Undo takes back whole. A length
// typed instead keeps the frames.
TEST_F(DanceCommandsTest, FrameRateDialogStoresTheTypedRateAndKeysKeepTheirTimes) {
    dn_dance_frame_rate_set(document_, 180);
    DT_DATA_HNDL dancer = keyed_dancer({0, 3});
    const Keys before = location_keys(dancer);
    dc_document_changed_clear(document_);
    type("1440");
    return_key();
    ASSERT_EQ(cm_command_do_f(DNC_COMMAND_FRAME_RATE, 0, document_, CM_PHASE_RUN), 1);
    EXPECT_EQ(dn_dance_frame_rate_get_f(document_), 1440);
    EXPECT_TRUE(dc_document_changed_get_f(document_));
    const Keys converted = location_keys(dancer);
    EXPECT_EQ(converted, (Keys{{0, 0.0f}, {24, 0.3f}}));
    ASSERT_EQ(run(DNC_COMMAND_UNDO), 1);
    EXPECT_EQ(dn_dance_frame_rate_get_f(document_), 180);
    EXPECT_EQ(location_keys(dancer), before);
    ASSERT_EQ(run(DNC_COMMAND_UNDO), 1); // redo
    EXPECT_EQ(dn_dance_frame_rate_get_f(document_), 1440);
    EXPECT_EQ(location_keys(dancer), converted);
    type("360");
    return_key();
    ASSERT_EQ(cm_command_do_f(DNC_COMMAND_FRAME_RATE, 0, document_, CM_PHASE_RUN), 1);
    EXPECT_EQ(dn_dance_frame_rate_get_f(document_), 360);
    EXPECT_EQ(location_keys(dancer), (Keys{{0, 0.0f}, {6, 0.3f}}));
    // A length typed asks for the frames as they are to last that long.
    const int32_t frames = dn_dance_number_of_frames_get_f(document_);
    key(SDL_SCANCODE_TAB, SDLK_TAB);
    key(SDL_SCANCODE_TAB, SDLK_TAB);
    type("10");
    return_key();
    ASSERT_EQ(cm_command_do_f(DNC_COMMAND_FRAME_RATE, 0, document_, CM_PHASE_RUN), 1);
    EXPECT_EQ(dn_dance_frame_rate_get_f(document_), frames * 60 / 10);
    EXPECT_EQ(location_keys(dancer), (Keys{{0, 0.0f}, {6, 0.3f}}));
    EXPECT_EQ(dn_dance_number_of_frames_get_f(document_), frames);
    // Cancelled: nothing changes.
    escape_key();
    ASSERT_EQ(cm_command_do_f(DNC_COMMAND_FRAME_RATE, 0, document_, CM_PHASE_RUN), 1);
    EXPECT_EQ(dn_dance_frame_rate_get_f(document_), frames * 60 / 10);
}

// Frame Rate… asks before it drops keys, exactly when keys would meet on a frame: raising, or
// lowering where every key keeps a frame of its own, asks nothing. The question says the new
// rate in frames a second and how many of the dance's keys would meet another's frame.
TEST_F(DanceCommandsTest, FrameRateAsksExactlyWhenKeysWouldMeetOnAFrame) {
    std::vector<int32_t> every_frame;
    for (int32_t f = 0; f < 30; ++f) every_frame.push_back(f);
    const struct {
        const char* name;
        const char* typed; // frames a minute, from 1800
        std::vector<int32_t> frames;
        bool asked;
    } cases[] = {
        {"raised", "3600", every_frame, false},
        {"lowered, every key a frame of its own", "900", {0, 4, 10, 20, 29}, false},
        {"lowered, keys meeting", "180", every_frame, true},
    };
    for (const auto& c : cases) {
        dn_dance_frame_rate_set(document_, 1800);
        DT_DATA_HNDL dancer = keyed_dancer(std::initializer_list<int32_t>{});
        for (int32_t f : c.frames) drf_dancer_frame_location_set(dancer, f, float(f) / 10.0f, 0.0f, 0);
        dn_dance_number_of_frames_update_f(document_);
        const Keys before = location_keys(dancer);
        dm_alert_last_shown_reset();
        type(c.typed);
        return_key();
        escape_key(); // the question's Cancel, when it is asked
        ASSERT_EQ(cm_command_do_f(DNC_COMMAND_FRAME_RATE, 0, document_, CM_PHASE_RUN), 1) << c.name;
        turns(); // a key no question took
        EXPECT_EQ(dm_alert_last_shown_f() == DNC_ALERT_FRAME_RATE_DROPS, c.asked) << c.name;
        if (c.asked) {
            EXPECT_EQ(dn_dance_frame_rate_get_f(document_), 1800) << c.name;
            EXPECT_EQ(location_keys(dancer), before) << c.name;
            dm_dialog_ptr alert = dm_dialog_make_f(DNC_ALERT_FRAME_RATE_DROPS, true);
            ASSERT_TRUE(alert);
            char text[256] = "";
            dm_item_str_get(alert, 4, text);
            dm_dialog_dispose(alert);
            EXPECT_EQ(dm_parameters_substituted_f(text).rfind("Lowering the rate to 3 frames a second puts 26 of "
                                                              "the dance's 30 keys on a frame that already has one.",
                                                              0),
                      0u)
                << dm_parameters_substituted_f(text);
        } else {
            EXPECT_EQ(location_keys(dancer).size(), c.frames.size()) << c.name << ": every key kept";
        }
        ASSERT_FALSE(dr_dancer_delete_e(document_, dr_dancer_id_get_f(dancer)));
    }
}

// Each answer to the question on a dancer keyed on every frame of a second at 30 frames a
// second, lowered to 3: Convert keeps the key nearest each frame's time, Keep the Frames every
// key on its frame at the new rate, Cancel changes nothing. Undo gives back the whole dance as it
// was saved before, and Redo the changed one.
TEST_F(DanceCommandsTest, EachAnswerToTheFrameRateQuestionUndoesWhole) {
    dn_dance_frame_rate_set(document_, 1800);
    DT_DATA_HNDL dancer = keyed_dancer(
        {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29});
    const Keys keyed = location_keys(dancer);
    std::vector<int32_t> opened;
    const auto saved = [&](const std::string& name) {
        FM_FILE_IDENTIFIER_TYPE f = file(name);
        EXPECT_FALSE(dc_document_save_to_file_e(document_, &f));
        const int32_t read = dc_document_read_f(&f, FM_READ_ONLY);
        EXPECT_NE(read, DC_NO_DOCUMENT);
        opened.push_back(read);
        return read;
    };
    const int32_t before = saved("before.zva");
    const auto keep_the_frames = [] {
        gm_2d_rect_type r{};
        ASSERT_TRUE(
            dm_template_item_global_rect_get_f(DNC_ALERT_FRAME_RATE_DROPS, true, DNC_FRAME_RATE_KEEP_FRAMES, &r));
        const gm_2d_point_type at{int16_t((r.top + r.bottom) / 2), int16_t((r.left + r.right) / 2)};
        mouse(SDL_MOUSEBUTTONDOWN, at, hs_ticks_f());
        mouse(SDL_MOUSEBUTTONUP, at, hs_ticks_f());
    };
    const struct {
        const char* name;
        std::function<void()> answer;
        int32_t rate;
        Keys keys;
    } cases[] = {
        {"Convert", return_key, 180, {{0, 0.0f}, {1, 1.0f}, {2, 2.0f}, {3, 2.9f}}},
        {"Keep the Frames", keep_the_frames, 180, keyed},
        {"Cancel", escape_key, 1800, keyed},
    };
    for (const auto& c : cases) {
        const int16_t command = dc_document_command_get_f(document_);
        type("180");
        return_key();
        c.answer();
        ASSERT_EQ(cm_command_do_f(DNC_COMMAND_FRAME_RATE, 0, document_, CM_PHASE_RUN), 1) << c.name;
        EXPECT_EQ(dn_dance_frame_rate_get_f(document_), c.rate) << c.name;
        EXPECT_EQ(location_keys(dancer), c.keys) << c.name;
        if (c.rate == 1800) {
            EXPECT_EQ(dc_document_command_get_f(document_), command) << c.name << ": no step";
            EXPECT_EQ(edit_sequence::edit_sequence_records_difference(before, saved("cancelled.zva")), "");
            continue;
        }
        const int32_t after = saved(std::string(c.name) + ".zva");
        ASSERT_EQ(run(DNC_COMMAND_UNDO), 1) << c.name;
        EXPECT_EQ(edit_sequence::edit_sequence_records_difference(before, saved("undone.zva")), "") << c.name;
        ASSERT_EQ(run(DNC_COMMAND_UNDO), 1) << c.name;
        EXPECT_EQ(edit_sequence::edit_sequence_records_difference(after, saved("redone.zva")), "") << c.name;
        ASSERT_EQ(run(DNC_COMMAND_UNDO), 1) << c.name; // back to the dance as keyed
        EXPECT_EQ(location_keys(dancer), keyed) << c.name;
    }
    for (int32_t document : opened) dc_document_dispose_f(document, false);
}

// The stage's frame label reads the dance's rate as soon as it changes, as a redraw of the whole
// window shows it: after Frame Rate… and after Walk…'s raised rate is cancelled in its dialog.
TEST_F(DanceCommandsTest, TheStagesTimeFollowsARateChangeAtOnce) {
    dn_dance_frame_rate_set(document_, 180);
    keyed_dancer({0, 30});
    const gm_2d_rect_type r{100, 100, 400, 500};
    const int32_t stage = vw_view_window_create_f(VW_WINDOW_KIND_STAGE, document_, &r, 0, "Stage");
    ASSERT_NE(stage, -1);
    vw_view_window_show(stage);
    DT_DATA_HNDL first = dn_dance_selection_create_f();
    ASSERT_FALSE(dn_dance_selection_set_e(first, 0, 9, 10));
    dn_dance_window_selection_set(stage, first);
    dn_dance_selection_dispose(first);
    sg_stage_current_frame_set(stage, 9);
    vic_view_item_class* label = vi_view_item_hndl_get_f(stage, SG_ITEM_FRAME_NUMBER);
    ASSERT_TRUE(label);
    const auto shown = [&] {
        zv_updates_run();
        gm_2d_rect_type b{};
        label->bounds_get(&b);
        return window_pixels(b, stage);
    };
    // Whether the label as the change left it reads as the whole window redrawn does.
    const auto current = [&] {
        const std::vector<uint32_t> seen = shown();
        vw_view_window_touch(stage, nullptr);
        return seen == shown();
    };
    const std::vector<uint32_t> at_180 = shown();
    type("1440");
    return_key();
    ASSERT_EQ(cm_command_do_f(DNC_COMMAND_FRAME_RATE, 0, document_, CM_PHASE_RUN), 1);
    EXPECT_TRUE(current()) << "Frame Rate…";
    EXPECT_NE(shown(), at_180);
    // Back at 180; Walk… raises the rate to its own, then its dialog is cancelled.
    ASSERT_EQ(run(DNC_COMMAND_UNDO), 1);
    EXPECT_TRUE(current()) << "Undo";
    return_key();
    escape_key();
    ASSERT_EQ(cm_command_do_f(GTD_COMMAND_WALK, 0, stage, CM_PHASE_RUN), 1);
    EXPECT_EQ(dn_dance_frame_rate_get_f(document_), 180);
    EXPECT_TRUE(current()) << "Walk… cancelled";
}

TEST_F(DanceCommandsTest, FrameRateQuestionIsShownAndAnswered) {
    DT_DATA_HNDL dancer = keyed_dancer({0, 10});
    dn_dance_frame_rate_set(document_, 180);
    DT_DATA_HNDL all = dn_dance_selection_create_f();
    dn_dance_selection_set_e(all, 0, 0, 11);
    // A slower source asks nothing.
    EXPECT_TRUE(dnc_dance_frame_rate_adjust_f(document_, all, 90.0f));
    escape_key(); // Keep
    EXPECT_FALSE(dnc_dance_frame_rate_adjust_f(document_, all, 360.0f));
    EXPECT_EQ(dn_dance_frame_rate_get_f(document_), 180);
    return_key(); // Change
    EXPECT_TRUE(dnc_dance_frame_rate_adjust_f(document_, all, 360.0f));
    EXPECT_EQ(dn_dance_frame_rate_get_f(document_), 360);
    const Keys keys = location_keys(dancer);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_GE(keys[1].first, 20) << "key times doubled over the selection";
    dn_dance_selection_dispose(all);
}

} // namespace

// Import Figures… merges the dancers of a dance file into the dance as one undoable step, their
// letters, names and colours apart from the dance's own, the last of them selected in the front window; its undo takes them out of every window's selection,
// so a stage shows no fields of a dancer that is gone. A file that is no animation adds nothing.
TEST_F(DanceCommandsTest, ImportFiguresMergesTheFilesDancersAsOneStep) {
    gm_skeleton_services_install(); // the program's colour map: dancers' colours of their own
    keyed_dancer({0, 4});
    int32_t source = -1;
    ASSERT_FALSE(dc_document_create_e(DC_KIND_DANCE, &source));
    DT_DATA_HNDL trio = keyed_dancer({0, 3, 6}, source);
    keyed_dancer({2}, source);
    // A file keeps the stamps of the edits its own dance made; one may be the stamp the import
    // runs under here, and the import's redo must leave keys so stamped alone.
    const dt_stamp_type stamp = dc_document_command_stamp_next_get_f(document_);
    DT_DATA_HNDL keys = dt_data_field_hndl_get_f(trio, DT_DATA_KIND_KEY_LOCATIONS);
    (*keys)->last_action_stamp = stamp;
    for (int32_t i = 0; i < dt_data_element_count_get_f(keys); ++i)
        std::memcpy(dt_data_element_index_ptr_get_f(keys, i) + offsetof(DT_ELEMENT_HEADER_TYPE, inserted_stamp), &stamp,
                    sizeof stamp);
    const FM_FILE_IDENTIFIER_TYPE duet = file("Duet.zva");
    ASSERT_FALSE(dc_document_save_as_file_e(source, &duet));
    dc_document_dispose_f(source, false);

    EXPECT_EQ(enabled(DNC_COMMAND_IMPORT_FIGURES), 1);
    EXPECT_EQ(run(DNC_COMMAND_IMPORT_FIGURES, reinterpret_cast<intptr_t>(&duet)), 1);
    EXPECT_FALSE(em_error_occurred_f());
    ASSERT_EQ(dn_dancer_count_get_f(document_), 3);
    EXPECT_EQ(location_keys(dn_dancer_hndl_get_f(document_, 1)).size(), 3u);
    // The file's A and B meet the dance's A: they come as B and C, as New Dancer would name them.
    for (int32_t id = 0; id < 3; ++id) {
        char letter[DR_DANCER_SHORT_NAME_SIZE] = "", name[DR_DANCER_NAME_SIZE] = "", first[DR_DANCER_NAME_SIZE] = "";
        dr_dancer_short_name_get(dn_dancer_hndl_get_f(document_, id), letter);
        dr_dancer_name_get(dn_dancer_hndl_get_f(document_, id), name);
        dr_dancer_name_get(dn_dancer_hndl_get_f(document_, 0), first);
        EXPECT_EQ(std::string(letter), std::string(1, char('A' + id))) << "dancer " << id;
        EXPECT_EQ(std::string(name), std::string(first, std::strlen(first) - 1) + letter) << "dancer " << id;
    }
    // Nor do they keep the file's colours, which the dance's A wears: each takes New Dancer's for its place.
    int32_t fresh = -1;
    ASSERT_FALSE(dc_document_create_e(DC_KIND_DANCE, &fresh));
    gm_color_type first{};
    for (int32_t id = 0; id < 3; ++id) {
        gm_color_type imported{}, made{};
        dr_dancer_color_get(dn_dancer_hndl_get_f(document_, id), &imported);
        dr_dancer_color_get(dn_dancer_add_f(fresh, nullptr), &made);
        EXPECT_EQ(std::memcmp(&imported, &made, sizeof made), 0) << "dancer " << id;
        if (id == 0)
            first = made;
        else
            EXPECT_NE(std::memcmp(&first, &made, sizeof made), 0) << "new dancers in colours of their own";
    }
    dc_document_dispose_f(fresh, false);
    EXPECT_EQ(dn_dance_selection_dancer_id_get_f(selection(), 0), 2) << "the last one comes selected";
    EXPECT_EQ(dc_document_command_get_f(document_), DNC_COMMAND_IMPORT_FIGURES);
    const Keys imported = location_keys(dn_dancer_hndl_get_f(document_, 1));
    const gm_2d_rect_type r{100, 100, 400, 500};
    const int32_t stage = vw_view_window_create_f(VW_WINDOW_KIND_STAGE, document_, &r, 0, "Stage");
    ASSERT_NE(stage, -1);
    dn_dance_window_selection_set(stage, selection());
    auto fields_shown = [&] { return vi_view_item_hndl_get_f(stage, SG_ITEM_X)->visable_get_f(); };
    EXPECT_TRUE(fields_shown()) << "the stage shows the selected dancer's fields";
    const int32_t editor =
        few_figure_editor_open_f(document_, stage, dt_data_duplicate_f(selection()), nullptr, nullptr, 0);
    ASSERT_NE(few_figure_editor_get_f(editor), nullptr);
    // Undone from the editor itself, which closes under its own command.
    ASSERT_EQ(cm_command_do_f(DNC_COMMAND_UNDO, 0, editor, CM_PHASE_RUN), 1);
    EXPECT_EQ(dn_dancer_count_get_f(document_), 1);
    EXPECT_EQ(vw_view_window_obj_get_f(editor), nullptr) << "the editor of a dancer that is gone closes";
    for (int32_t w : {window_, stage})
        EXPECT_EQ(dn_dance_selection_count_get_f(dn_dance_window_selection_get(w)), 0) << "window " << w;
    EXPECT_FALSE(fields_shown()) << "no fields of a dancer that is gone";
    ASSERT_EQ(run(DNC_COMMAND_UNDO), 1); // redo
    ASSERT_EQ(dn_dancer_count_get_f(document_), 3);
    EXPECT_EQ(location_keys(dn_dancer_hndl_get_f(document_, 1)), imported) << "the redo keeps the file's keys";
    ASSERT_EQ(run(DNC_COMMAND_UNDO), 1);

    const std::string text = folder_ + "/notes.txt";
    std::ofstream(text) << "no dance here";
    const FM_FILE_IDENTIFIER_TYPE notes = file("notes.txt");
    EXPECT_EQ(run(DNC_COMMAND_IMPORT_FIGURES, reinterpret_cast<intptr_t>(&notes)), 0);
    EXPECT_TRUE(em_error_occurred_f()) << "said why";
    EXPECT_EQ(dn_dancer_count_get_f(document_), 1);
    em_error_reset();

    // A picture is no animation: it comes as a flat figure textured with it.
    ASSERT_TRUE(qtg_import_file_formats_register_f());
    std::filesystem::copy_file(hr_resources_folder() + "/cursors/4100.png", folder_ + "/picture.png");
    const FM_FILE_IDENTIFIER_TYPE picture = file("picture.png");
    EXPECT_EQ(run(DNC_COMMAND_IMPORT_FIGURES, reinterpret_cast<intptr_t>(&picture)), 1);
    EXPECT_FALSE(em_error_occurred_f());
    EXPECT_EQ(dn_dancer_count_get_f(document_), 2);
    flt_filter_registry_dispose();
}

namespace {

bool same_colour(const gm_color_type& a, const gm_color_type& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

} // namespace

// Dancer Colour…, the colour menu and the colour schemes ask whether the window's own view shows
// more than two colours, not whatever port happens to be current while the menus are set up
// (none, here): with a dancer selected they are on in the timeline and on the stage, and the
// colour chosen is the dancer's, the stage drawing it so.
TEST_F(DanceCommandsTest, DancerColourIsOnWithADancerSelectedAndTheStageDrawsIt) {
    gm_skeleton_services_install(); // the program's colour map
    // The colour menu hangs under Dancer Colour…, as the program sets it up.
    cmc_color_menu_class* colours = cmc_color_menu_class::color_menu_create_f("", DRC_MENU_COLOUR);
    ASSERT_NE(colours, nullptr);
    DT_DATA_HNDL dancer = keyed_dancer({0, 4});
    const int32_t stage = stage_beside();
    ASSERT_NE(stage, -1);
    dw_dance_window_display_with_attributes_set(stage, true);
    select(0, 0, 1);
    dn_dance_window_selection_set(stage, selection());
    const auto on = [&](int16_t command, int32_t window) {
        hg_current_port_set(nullptr);
        return enabled(command, window);
    };
    for (int32_t w : {window_, stage}) EXPECT_EQ(on(DRC_COMMAND_COLOUR, w), 1) << "window " << w;
    // The colour schemes are the stage's, asked with it in front.
    vw_view_window_select(stage);
    vw_view_window_layer_maintain_do();
    for (int16_t command : {DRC_COMMAND_SCHEME_DANCER, DRC_COMMAND_SCHEME_JOINTS, DRC_COMMAND_SCHEME})
        EXPECT_EQ(on(command, stage), 1) << command;
    vw_view_window_select(window_);
    vw_view_window_layer_maintain_do();
    hg_current_port_set(nullptr);
    EXPECT_EQ(dr_dancer_menu_command_function_attributes_f(DRC_MENU_COLOUR, 0, CM_PHASE_ENABLE), 1)
        << "the colour menu";

    // Red pixels of a window's content, once drawn.
    const auto reds = [&](int32_t window) {
        turns(12);
        const hs_surface* content = hs_window_content_surface_get_f(host_window(window));
        size_t n = 0;
        for (uint32_t p : window_pixels({0, 0, int16_t(content->height), int16_t(content->width)}, window))
            n += ((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) < 60 && (p & 0xFF) < 60;
        return n;
    };
    const size_t before = reds(stage);
    type("255");
    key(SDL_SCANCODE_TAB, SDLK_TAB);
    type("0");
    key(SDL_SCANCODE_TAB, SDLK_TAB);
    type("0");
    return_key();
    hg_current_port_set(nullptr);
    ASSERT_TRUE(choose(DRC_COMMAND_COLOUR)) << "Dancer Colour… is grey";
    gm_color_type colour{};
    dr_dancer_color_get(dancer, &colour);
    EXPECT_TRUE(same_colour(colour, {65535, 0, 0, 0}));
    EXPECT_TRUE(dc_document_changed_get_f(document_));
    EXPECT_GT(reds(stage), before) << "the dancer drawn in red";

    // A colour of the colour menu, which Undo takes back.
    hg_current_port_set(nullptr);
    ASSERT_EQ(cm_menu_item_execute(DRC_MENU_COLOUR, 2, 0), 1);
    gm_color_type offered{};
    ASSERT_TRUE(menu_item_color_get_f(DRC_MENU_COLOUR, 2, &offered));
    dr_dancer_color_get(dancer, &colour);
    EXPECT_TRUE(same_colour(colour, offered));
    ASSERT_EQ(run(DNC_COMMAND_UNDO), 1);
    dr_dancer_color_get(dancer, &colour);
    EXPECT_TRUE(same_colour(colour, {65535, 0, 0, 0})) << "undone";
    colours->dispose();
}

// Select All Frames, chosen from its menu with a caret or frames of a dancer selected in the
// timeline, selects from the first frame to the dancer's last key in every window of the dance;
// Select All, as on the stage, selects every dancer at the current frame there too.
TEST_F(DanceCommandsTest, SelectAllFramesAndSelectAllReachEveryWindowOfTheDance) {
    keyed_dancer({0, 3});
    keyed_dancer({1});
    const int32_t stage = stage_beside();
    ASSERT_NE(stage, -1);
    const auto range_in = [](int32_t window, int32_t id) {
        int32_t start = -1, end = -1;
        if (!dn_dance_selection_get_f(dn_dance_window_selection_get(window), id, &start, &end))
            return std::pair(-1, -1);
        return std::pair(start, end);
    };
    for (const auto& [start, end] : {std::pair(0, 0), std::pair(1, 3)}) {
        select(0, start, end); // a caret at frame 1; frames 2-3
        ASSERT_TRUE(choose(DW_COMMAND_SELECT_ALL_FRAMES));
        for (int32_t w : {window_, stage}) {
            EXPECT_EQ(range_in(w, 0), std::pair(0, 4)) << "window " << w << " from " << start;
            EXPECT_EQ(dn_dance_selection_count_get_f(dn_dance_window_selection_get(w)), 1);
        }
    }
    dw_dance_window_current_frame_set_all(window_, 2);
    ASSERT_TRUE(choose(DW_COMMAND_SELECT_ALL)) << "Select All is grey in the timeline";
    for (int32_t w : {window_, stage})
        for (int32_t id : {0, 1}) EXPECT_EQ(range_in(w, id), std::pair(2, 3)) << "window " << w << " dancer " << id;
    ASSERT_TRUE(choose(DW_COMMAND_SELECT_ALL_FRAMES));
    for (int32_t w : {window_, stage}) {
        EXPECT_EQ(range_in(w, 0), std::pair(0, 4));
        EXPECT_EQ(range_in(w, 1), std::pair(0, 2));
    }
}

// A dancer brought in, by Import Figures or by a paste that adds dancers, keeps the colour it
// wears, one a person chose too, unless a dancer of the dance wears it; only then does it take
// the first of the dancer colours from its place's on that no dancer wears.
TEST_F(DanceCommandsTest, DancersBroughtInKeepTheirColoursUnlessADancerWearsThem) {
    gm_skeleton_services_install();                     // the program's colour map: dancers' colours of their own
    const gm_color_type chosen{12336, 41120, 20560, 0}; // no colour of the palette
    int32_t fresh = -1;
    ASSERT_FALSE(dc_document_create_e(DC_KIND_DANCE, &fresh));
    std::vector<gm_color_type> place(5);
    for (gm_color_type& c : place) dr_dancer_color_get(dn_dancer_add_f(fresh, nullptr), &c);
    dc_document_dispose_f(fresh, false);
    const auto colour_of = [&](int32_t id) {
        gm_color_type c{};
        dr_dancer_color_get(dn_dancer_hndl_get_f(document_, id), &c);
        return c;
    };

    int32_t source = -1;
    ASSERT_FALSE(dc_document_create_e(DC_KIND_DANCE, &source));
    dr_dancer_color_set(keyed_dancer({0, 2}, source), &chosen);
    const FM_FILE_IDENTIFIER_TYPE solo = file("Solo.zva");
    ASSERT_FALSE(dc_document_save_as_file_e(source, &solo));
    dc_document_dispose_f(source, false);
    const struct {
        const char* name;
        std::function<void()> prepare, bring;
    } ways[] = {
        {"Import Figures", [] {},
         [&] { ASSERT_EQ(run(DNC_COMMAND_IMPORT_FIGURES, reinterpret_cast<intptr_t>(&solo)), 1); }},
        {"a paste adding dancers",
         [&] {
             // The dance's own dancer copied in the chosen colour, then given back its own.
             DT_DATA_HNDL own = dn_dancer_hndl_get_f(document_, 0);
             dr_dancer_color_set(own, &chosen);
             select(0, 0, 3);
             ASSERT_EQ(run(DNC_COMMAND_COPY), 1);
             dr_dancer_color_set(own, &place[0]);
         },
         [&] {
             select(0, 0, 0);
             dn_dance_selection_clear(selection());
             ASSERT_EQ(run(DNC_COMMAND_PASTE), 1);
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        while (dn_dancer_count_get_f(document_) > 0) dr_dancer_delete_e(document_, 0);
        keyed_dancer({0, 4});
        way.prepare();
        way.bring();
        ASSERT_EQ(dn_dancer_count_get_f(document_), 2);
        EXPECT_TRUE(same_colour(colour_of(1), chosen)) << "its own colour, which no dancer here wears";
        way.bring();
        ASSERT_EQ(dn_dancer_count_get_f(document_), 3);
        EXPECT_TRUE(same_colour(colour_of(2), place[2])) << "its colour is worn: its place's";
        // The dance's first dancer wears the fourth place's colour: the next one comes in the fifth's.
        dr_dancer_color_set(dn_dancer_hndl_get_f(document_, 0), &place[3]);
        way.bring();
        ASSERT_EQ(dn_dancer_count_get_f(document_), 4);
        EXPECT_TRUE(same_colour(colour_of(3), place[4])) << "the first colour from its place's on that none wears";
        // Undo takes the last one out and leaves the others their colours.
        ASSERT_EQ(run(DNC_COMMAND_UNDO), 1);
        ASSERT_EQ(dn_dancer_count_get_f(document_), 3);
        EXPECT_TRUE(same_colour(colour_of(1), chosen));
        EXPECT_TRUE(same_colour(colour_of(2), place[2]));
    }
    // Saved and read again, the colours stay.
    const FM_FILE_IDENTIFIER_TYPE saved = file("Brought.zva");
    ASSERT_FALSE(dc_document_save_as_file_e(document_, &saved));
    const int32_t read = dc_document_read_f(&saved, FM_READ_ONLY);
    ASSERT_NE(read, -1);
    for (int32_t id : {1, 2}) {
        gm_color_type c{};
        dr_dancer_color_get(dn_dancer_hndl_get_f(read, id), &c);
        EXPECT_TRUE(same_colour(c, colour_of(id))) << "dancer " << id;
    }
    dc_document_dispose_f(read, false);
}

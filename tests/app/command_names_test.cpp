// The command numbers the code knows by its constants are those the menus' items give the
// commands by name: a number changed on either side, or a name given to another command, shows
// here before a saved command key or a script reaches the wrong command.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "app/file_commands.h"
#include "camera/camera_commands.h"
#include "core/command_count.h"
#include "core/command_manager.h"
#include "dance/stance_palette.h"
#include "dance_commands/clipboard_commands.h"
#include "dance_commands/dance_commands.h"
#include "dance_commands/dancer_commands.h"
#include "dance_commands/mirror_dialog.h"
#include "dance_commands/snap_commands.h"
#include "dance_commands/walk_dialog.h"
#include "dance_windows/dance_window_commands.h"
#include "dance_windows/dance_window_state.h"
#include "edit_motion/thin.h"
#include "figure_editor/body_commands.h"
#include "figure_editor/enter_body.h"
#include "figure_editor/figure_editor_window.h"
#include "host/resources/resources.h"
#include "import_and_export/export_commands.h"
#include "joint_map_window/joint_map_command.h"
#include "joint_map_window/skeleton_edit_dialog.h"
#include "key_shortcuts/command_key_dialog.h"
#include "movies/movie_backgrounds.h"
#include "palettes/stance_palette_window.h"
#include "palettes/stance_print.h"
#include "platform/menu.h"
#include "platform/window_arrange.h"
#include "playback/stage_drag.h"
#include "printing/dance_print.h"
#include "printing/print_preview.h"
#include "sound/sound.h"
#include "stage/stage_window.h"
#include "stage_maker/stage_maker.h"
#include "support/resources_over.h"
#include "timeline/time_view.h"
#include "timeline/timeline_window.h"

namespace {

// Every name the menu resources give a command, with its number.
std::map<std::string, int> menu_command_numbers() {
    // Keyed by name, so a name that several items carry ends with the number read last, in the
    // order of menus, then items, then pairs within an item.
    std::map<std::string, int> numbers;
    // The bound is inclusive: the menu whose number equals the constant is read too. A name given
    // only on a menu numbered above it never enters the map, and the table test below would then
    // report it as on no item.
    for (int16_t menu = 1; menu <= MN_MENU_RESOURCE_LAST; ++menu) {
        // Menus are stored under their number plus 199, so menu 1 is resource 200 and menu 6 is
        // resource 205. The resource is only read through this pointer, never changed.
        const nlohmann::json* resource = hr_resource_get("menus", menu + 199);
        // Gaps in the numbering and menus without items are passed over rather than reported. The
        // null test has to stand first, since the second half already looks into the resource.
        if (!resource || !resource->contains("items")) continue;
        for (const nlohmann::json& item : (*resource)["items"]) {
            // The names and numbers alternate in one flat array, such as ["first", 3, "second",
            // 8], so one item can carry several commands. An item without the key yields an empty
            // array and adds nothing.
            const nlohmann::json command = item.value("command", nlohmann::json::array());
            // Each pass takes a name at i and its number at i + 1: four entries give i = 0 and 2,
            // while three give only i = 0 and leave the last name out. Comparing i + 1 with the
            // size, instead of i with the size less one, matters for an empty array, where the
            // unsigned subtraction would wrap to a huge bound. A name that is not a string or a
            // number that is not numeric makes the JSON library throw.
            for (size_t i = 0; i + 1 < command.size(); i += 2) numbers[command[i].get<std::string>()] = command[i + 1];
        }
    }
    return numbers;
}

// The check runs from the table to the menus only: every row must be found among the menu names
// with the same number. A menu name that has no row here is not noticed by this test, so a command
// newly given a constant needs its row added by hand.
TEST(CommandNames, TheCodesConstantsAreTheNumbersTheMenusGiveTheirNames) {
    // The constant comes from the program's headers and the name is spelled as the menu resources
    // spell it, so each row joins two sources that the compiler cannot compare. Renumbering a
    // command means changing both the header and the menus; renaming one in the menus means
    // changing its row here.
    const struct {
        int constant;
        const char* name;
    } commands[] = {
        {FC_COMMAND_NEW, "new_dance"},
        {FC_COMMAND_OPEN, "open"},
        {FC_COMMAND_CLOSE, "close"},
        {FC_COMMAND_SAVE, "save"},
        {FC_COMMAND_SAVE_AS, "save_as"},
        {FC_COMMAND_SAVE_ALL, "save_all"},
        {DP_COMMAND_PAGE_SETUP, "page_setup"},
        {DP_COMMAND_PRINT, "print"},
        {FC_COMMAND_QUIT, "quit"},
        {DNC_COMMAND_UNDO, "undo"},
        {DNC_COMMAND_CUT, "cut"},
        {DNC_COMMAND_COPY, "copy"},
        {DNC_COMMAND_PASTE, "paste"},
        {DNC_COMMAND_CLEAR, "clear"},
        {FC_COMMAND_SELECT_ALL, "select_all"},
        {DNC_COMMAND_DANCER_NEW, "new_dancer"},
        {DNC_COMMAND_PLAY, "play"},
        {DNC_COMMAND_STOP, "stop"},
        {DW_COMMAND_FIRST_FRAME, "first_frame"},
        {DW_COMMAND_NEXT_FRAME, "next_frame"},
        {DW_COMMAND_PREVIOUS_FRAME, "previous_frame"},
        {DNC_COMMAND_CONTINUOUS_PLAY, "continuous_play"},
        {DNC_COMMAND_FRAME_RATE, "frame_rate"},
        {EB_COMMAND_FIGURE_EDITOR, "figure_editor"},
        {SMC_COMMAND, "stage_maker"},
        {BC_COMMAND_RESET_JOINTS, "reset_joints"},
        {BC_COMMAND_REVERT_POSE, "revert_pose"},
        {MRD_COMMAND_MIRROR, "mirror_pose"},
        {SN_COMMAND_EDIT_STANCE, "edit_stance"},
        {FC_COMMAND_NEW_STANCE, "new_stance_palette"},
        {FC_COMMAND_ABOUT, "about"},
        {DW_COMMAND_GOTO, "go_to_frame"},
        {DNC_COMMAND_NUMBER_OF_FRAMES, "number_of_frames"},
        {DNC_COMMAND_GHOST_PREVIOUS, "ghost_of_previous_frame"},
        {DNC_COMMAND_GHOST_NEXT, "ghost_of_next_frame"},
        {DNC_COMMAND_SHOW_NAMES, "show_names"},
        {SG_COMMAND_VIEW_FRONT, "front_view"},
        {SG_COMMAND_VIEW_TOP, "top_view"},
        {SG_COMMAND_VIEW_SIDE, "side_view"},
        {DRC_COMMAND_COLOUR, "dancer_colour"},
        {DRC_COMMAND_NAME, "dancer_name"},
        {DRC_COMMAND_HEIGHT, "dancer_height"},
        {DRC_COMMAND_DELETE, "delete_dancer"},
        {PP_COMMAND_PRINT_PREVIEW, "print_preview"},
        {FC_COMMAND_CONTROL_PANEL, "control_panel"},
        {DNC_COMMAND_LAST_KEY_FRAME, "last_key_frame"},
        {DNC_COMMAND_ADD_TO_PALETTE, "add_to_stance_palette"},
        {DNC_COMMAND_RETROGRADE, "retrograde"},
        {FC_COMMAND_PALETTE_MENU, "new_palette_menu"},
        {DNC_COMMAND_PLAY_SELECTION, "play_selection"},
        {DNC_COMMAND_WHOLE_SCREEN, "use_whole_screen"},
        {DNC_COMMAND_INSERT, "insert_frames"},
        {DNC_COMMAND_STAGE_WINDOW, "stage_window"},
        {DNC_COMMAND_TIMELINE_WINDOW, "timeline_window"},
        {EB_COMMAND_NEW_FIGURE_EDITOR, "new_figure_editor"},
        {FC_COMMAND_CLOSE_ALL, "close_all"},
        {CM_COMMAND_HIDE_PALETTES, "hide_stance_palettes"},
        {PS_COMMAND_PRINT, "print_stances"},
        {DNC_COMMAND_REPLACE_STANCE, "replace_stance"},
        {DNC_COMMAND_SMEAR, "smear"},
        {SG_COMMAND_VIEW_RESET, "reset_view"},
        {DNC_COMMAND_STAY_AT_LAST_FRAME, "stay_at_last_frame"},
        {SG_COMMAND_VIEW_BACK, "back_view"},
        {TL_COMMAND_SHOW_JUMPS_AND_TURNS, "show_jumps_and_turns"},
        {SG_COMMAND_PATHS, "show_paths"},
        {DW_COMMAND_SELECT_LAST_PASTE, "select_last_paste"},
        {DW_COMMAND_SELECT_ALL_FRAMES, "select_all_frames"},
        {EF_COMMAND_EXPORT, "export"},
        {DNC_COMMAND_CLEAR_ALL, "clear_all_channels"},
        {DNC_COMMAND_CLEAR_BODY, "clear_body_angles"},
        {DNC_COMMAND_CLEAR_LOCATIONS, "clear_floor_locations"},
        {DNC_COMMAND_CLEAR_TURNS, "clear_turns"},
        {DNC_COMMAND_CLEAR_ALTITUDES, "clear_altitudes"},
        {DNC_COMMAND_CLEAR_NOTES, "clear_notes"},
        {DNC_COMMAND_PASTE_SPECIAL, "paste_special"},
        {WC_COMMAND_CLONE, "clone_window"},
        {WC_COMMAND_TILE, "tile_windows"},
        {WC_COMMAND_STACK, "stack_windows"},
        {WC_COMMAND_HIDE_TOP, "hide_front_window"},
        {WC_COMMAND_HIDE_ALL_BUT_TOP, "hide_other_windows"},
        {WC_COMMAND_HIDE_ALL, "hide_all_windows"},
        {WC_COMMAND_SHOW_ALL, "show_all_windows"},
        {DW_COMMAND_STAGE_COLOR, "stage_colour"},
        {DW_COMMAND_BACKGROUND_COLOR, "background_colour"},
        {CM_COMMAND_PREFERENCES, "preferences"},
        {DW_COMMAND_ATTRIBUTES, "dancer_attributes"},
        {DW_COMMAND_SELECT, "select_menu"},
        {DW_COMMAND_DISPLAY_ATTRIBUTES, "display_with_attributes"},
        {DRC_COMMAND_SCHEME_DANCER, "one_colour_per_dancer"},
        {DRC_COMMAND_SCHEME_JOINTS, "joint_colours"},
        {DRC_COMMAND_SCHEME_RANGES, "joint_range_colours"},
        {DRC_COMMAND_LINE_WIDTH, "line_width"},
        {DRC_COMMAND_TRANSFER_MODE, "drawing_mode"},
        {DW_COMMAND_SYNCHRONIZE_WINDOWS, "synchronize_windows"},
        {DRC_COMMAND_SCHEME, "colour_scheme"},
        {DW_COMMAND_STYLE_STICKS, "sticks"},
        {DW_COMMAND_STYLE_EXTENTS, "extents"},
        {DW_COMMAND_STYLE_OUTLINE, "outline"},
        {DW_COMMAND_STYLE_CONTOURS, "contours"},
        {DW_COMMAND_STYLE_GEOMETRY, "full_geometry"},
        {DNC_COMMAND_DANCER_NEW_FIGURE, "new_figure"},
        {DRC_COMMAND_PIN, "pin_to_floor"},
        {BC_COMMAND_MIRROR_JOINTS_SET, "set_mirror_joints"},
        {BC_COMMAND_DEFAULT_POSE, "make_default_pose"},
        {DNC_COMMAND_KEY_FRAME, "key_frame"},
        {DNC_COMMAND_KEY_FRAME_ALL, "key_frame_all_channels"},
        {DNC_COMMAND_KEY_FRAME_BODY, "key_frame_body_angles"},
        {DNC_COMMAND_KEY_FRAME_LOCATION, "key_frame_location"},
        {DNC_COMMAND_KEY_FRAME_HEIGHT, "key_frame_height"},
        {DNC_COMMAND_KEY_FRAME_TURN, "key_frame_turn"},
        {SG_COMMAND_VIEW_BOTTOM, "bottom_view"},
        {SG_COMMAND_VIEW_OTHER_SIDE, "other_side_view"},
        {BC_COMMAND_TWIST_AXIS, "twist_axis"},
        {BC_COMMAND_TWIST_X, "twist_about_plus_x"},
        {BC_COMMAND_TWIST_Y, "twist_about_plus_y"},
        {BC_COMMAND_TWIST_Z, "twist_about_plus_z"},
        {BC_COMMAND_TWIST_NEGATIVE_X, "twist_about_minus_x"},
        {BC_COMMAND_TWIST_NEGATIVE_Y, "twist_about_minus_y"},
        {BC_COMMAND_TWIST_NEGATIVE_Z, "twist_about_minus_z"},
        {SND_COMMAND_MUTE, "mute"},
        {FC_COMMAND_AUDIO_CD_TRACK, "soundtrack_from_audio_cd"},
        {SND_COMMAND_NO_SOUNDTRACK, "no_soundtrack"},
        {DRC_COMMAND_VOICE, "voice"},
        {SND_COMMAND_TALKING_NOTES, "talking_notes"},
        {SND_COMMAND_SOUNDTRACK_MOVIE, "soundtrack_from_movie_or_sound"},
        {DRC_COMMAND_SKELETON_INFO, "skeleton_information"},
        {DRC_COMMAND_SKELETON_INFO_ALL, "all_skeleton_information"},
        {DRC_COMMAND_REST_ORIENTATIONS, "rest_orientations"},
        {DRC_COMMAND_AXIS_CODES, "axis_codes"},
        {DRC_COMMAND_MIRROR_TWINS, "mirror_twins"},
        {DRC_COMMAND_JOINT_MAPS, "joint_maps_from_file"},
        {DRC_COMMAND_JOINT_LIMITS, "joint_limits"},
        {DNC_COMMAND_IMPORT_FIGURES, "import_figures"},
        {GTD_COMMAND_WALK, "walk"},
        {TKD_COMMAND_THIN, "thin_key_frames"},
        {FC_COMMAND_FILE_BROWSER, "file_browser"},
        {ACC_COMMAND_CAMERA_WINDOW, "camera_window"},
        {ACC_COMMAND_RENDERER_CONFIGURE, "configure_renderer"},
        {ACC_COMMAND_RENDERER, "renderer"},
        {BC_COMMAND_TEXTURE, "texture"},
        {DRC_COMMAND_LOCK, "lock_dancer"},
        {DNC_COMMAND_PASTE_DEFAULTS, "paste_defaults"},
        {DNC_COMMAND_LOCATION_RELATIVE, "relative_location"},
        {DNC_COMMAND_LOCATION_ABSOLUTE, "absolute_location"},
        {DNC_COMMAND_FACING_RELATIVE, "relative_facing"},
        {DNC_COMMAND_FACING_ABSOLUTE, "absolute_facing"},
        {DNC_COMMAND_SCALE_FLOOR, "scale_floor_distances"},
        {DNC_COMMAND_SCALE_HEIGHT, "scale_heights"},
        {DNC_COMMAND_ADJUST_TIMING, "adjust_timing"},
        {DRC_COMMAND_INTERPOLATION, "interpolation"},
        {DRC_COMMAND_HOLD, "hold"},
        {DRC_COMMAND_LINEAR, "linear"},
        {DRC_COMMAND_SPLINE, "spline"},
        {DRC_COMMAND_FIGURE_TYPE, "figure_type"},
        {DW_COMMAND_SHOW_STAGE, "show_stage"},
        {ACC_COMMAND_BACKGROUND, "show_background"},
        {ACC_COMMAND_TEXTURES, "render_textures"},
        {ACC_COMMAND_ANTIALIAS, "antialiasing"},
        {ACC_COMMAND_TRANSPARENCY, "transparency"},
        {ACC_COMMAND_BACKFACE, "backface_removal"},
        {ACC_COMMAND_FLAT, "flat_shading"},
        {ACC_COMMAND_GOURAUD, "gouraud_shading"},
        {ACC_COMMAND_PHONG, "phong_shading"},
        {ACC_COMMAND_RENDER_SETTINGS, "render_settings"},
        {ACC_COMMAND_SHADING, "shading"},
        {ACC_COMMAND_EXPORT_SETTINGS, "export_settings"},
        {ACC_COMMAND_PREVIEW_EXPORT, "preview_with_export_settings"},
        {ACC_COMMAND_BACKDROP_TEXTURE, "backdrop_texture"},
        {FC_COMMAND_DATA_BROWSER, "data_browser"},
        {SEW_COMMAND, "edit_skeleton"},
        {BC_COMMAND_PART_REPLACE, "replace_body_parts"},
        {BC_COMMAND_SAVE_SKELETON_FILE, "save_skeleton_file"},
        {JMW_COMMAND_EDIT_JOINT_MAP, "edit_joint_map"},
        {ACC_COMMAND_STAGE_TEXTURE, "stage_texture"},
        {SNPC_COMMAND_RESNAP, "resnap"},
        {SNPC_COMMAND_SNAP_TO_PREVIOUS, "snap_to_previous"},
        {SNPC_COMMAND_SNAP_TO_NEXT, "snap_to_next"},
        {SNPC_COMMAND_SNAP, "snap"},
        {SNPC_COMMAND_AUTO_SNAP, "auto_snap"},
        {DNC_COMMAND_CLEAR_SNAP_RECORDS, "clear_snap_records"},
        {SNPC_COMMAND_SNAP_ALTITUDE, "snap_altitude"},
        {SNPC_COMMAND_KEYFRAMES_ONLY, "key_frames_only"},
        {SNPC_COMMAND_ADJUST_FOLLOWING, "adjust_following"},
        {SNPC_COMMAND_SNAP_LEFT_TOE_TIP, "snap_to_left_toe_tip"},
        {SNPC_COMMAND_SNAP_RIGHT_TOE_TIP, "snap_to_right_toe_tip"},
        {SNPC_COMMAND_SNAP_LEFT_TOE, "snap_to_left_toe"},
        {SNPC_COMMAND_SNAP_RIGHT_TOE, "snap_to_right_toe"},
        {SNPC_COMMAND_SNAP_LEFT_ANKLE, "snap_to_left_ankle"},
        {SNPC_COMMAND_SNAP_RIGHT_ANKLE, "snap_to_right_ankle"},
        {SNPC_COMMAND_SNAP_LEFT_HAND, "snap_to_left_hand"},
        {SNPC_COMMAND_SNAP_RIGHT_HAND, "snap_to_right_hand"},
        {DNC_COMMAND_FACING_PATH, "facing_along_path"},
        {DNC_COMMAND_ADD_COMMENTS, "add_comments"},
        {SNPC_COMMAND_SNAP_LOCATION, "snap_location"},
        {SG_COMMAND_PATHS_ALL, "show_all_paths"},
        {DW_COMMAND_ZOOM_TO_SELECTION, "zoom_to_selection"},
        {DW_COMMAND_ZOOM_TO_FIT, "zoom_to_fit"},
        {DNC_COMMAND_CLEAR_SNAPS, "clear_snaps"},
        {SG_COMMAND_HUMAN_MODEL, "human_model"},
        {MBG_COMMAND_SET, "set_movie_background"},
        {MBG_COMMAND_CLEAR, "remove_movie_background"},
        {MBG_COMMAND_START_FRAME, "start_movie_background_here"},
        {SNPC_COMMAND_SNAP_TO_FIGURE, "snap_to_figure"},
        {EF_COMMAND_EXPORT_AGAIN, "export_again"},
        {MBG_COMMAND_VIDEO_WINDOW, "video_window"},
        {MBG_COMMAND_BACKGROUND_LIST, "background_list"},
        {DRC_COMMAND_LABAN_LINEAR, "laban_linear"},
        {ACC_COMMAND_STAGE_2, "render_stage"},
        {ACC_COMMAND_BACKGROUND_2, "render_background"},
        {ACC_COMMAND_FLOOR_TEXTURE, "floor_texture"},
        {ACC_COMMAND_BACKGROUND_TEXTURE, "background_texture"},
        {CM_COMMAND_CONVERT, "convert_files"},
        {CM_COMMAND_IMPORT_FILTERS, "import_filter_preferences"},
        {CM_COMMAND_PLUG_INS, "plug_ins"},
        {CKD_COMMAND_KEYS, "command_keys"},
        {SND_COMMAND_SOUNDTRACK_MIDI, "soundtrack_from_midi_file"},
    };
    // Built once before the loop, because each call walks all the menu resources again.
    const std::map<std::string, int> numbers = menu_command_numbers();
    for (const auto& c : commands) {
        // Looked up with find, so that an absent name stays apart from a wrong number. Indexing a
        // map would insert the missing name with 0, which would even match a constant of 0.
        const auto found = numbers.find(c.name);
        // Neither branch stops the loop, so one run reports every row that disagrees. The else is
        // needed as well: found must not be read through when it is the end of the map.
        if (found == numbers.end())
            ADD_FAILURE() << c.name << " is on no item";
        else
            EXPECT_EQ(found->second, c.constant) << c.name;
    }
}

// A command the menus name is one the command key dialog and alerts can name too: its number is
// within the commands counted, and its name is string 5400 + number.
TEST(CommandNames, EveryCommandTheMenusNameIsCountedAndNamed) {
    // The count is an exclusive bound. Were it 300, command 299 would pass the check below and
    // command 300 would fail it.
    const int16_t count = cm_command_count_f();
    // The walk goes by name, so a command that the menus give under two names is checked once for
    // each, and the failure message tells which name led to it.
    for (const auto& [name, number] : menu_command_numbers()) {
        // An expectation rather than an assertion, so a number past the count still has its name
        // looked up and the remaining commands are still checked. The number is compared here as a
        // full int, before the narrowing below: one too large for int16_t fails this line instead
        // of wrapping unnoticed into a valid command.
        EXPECT_LT(number, count) << name << " lies past the commands counted";
        // Declared inside the loop and zeroed, so each command starts with an empty buffer and
        // cannot pass on the name of the one before it.
        char text[256] = {};
        // Only the first character is looked at: a command counts as named when its text is not
        // empty, whatever the wording is.
        EXPECT_NE(cm_command_name_get_f(int16_t(number), text)[0], 0)
            << name << " has no string " << CM_COMMAND_NAME_BASE + number;
    }
}

// The count is one past the last command the names file names, and every name lies within the
// tables' capacity: a new command is counted by its name string alone, and one past the capacity
// would have no enabled state nor a row in the command key dialog.
TEST(CommandNames, TheCountIsOnePastTheLastNamedCommandWithinTheCapacity) {
    // The names are read from the file on disk and not through the resource functions, so the
    // expected count is worked out apart from the function it is compared with.
    const std::string path = hr_resources_folder() + "/strings/commands.json";
    std::ifstream file(path);
    // An assertion, since nothing after it means anything without the file; the path in the
    // message shows which resources folder the test was run against.
    ASSERT_TRUE(file) << "cannot read " << path;
    // The last argument turns the parser's exceptions off. Malformed text then gives a discarded
    // value, which contains no "strings", so the next assertion fails and prints the path instead
    // of an exception ending the test.
    const nlohmann::json names = nlohmann::json::parse(file, nullptr, false);
    ASSERT_TRUE(names.contains("strings")) << path;
    // Starting at -1 makes a file with an empty "strings" object expect a count of 0.
    int last = -1;
    for (const auto& [key, text] : names["strings"].items()) {
        // The keys are numbers written as text: with the base of 5400, "5400" is command 0 and
        // "5412" is command 12. A key that does not start with a number makes stoi throw, which
        // fails the test.
        const int command = std::stoi(key) - CM_COMMAND_NAME_BASE;
        // Catches a string filed below the base: key "5399" would come out as command -1.
        EXPECT_GE(command, 0) << "string " << key << " in " << path << " names no command";
        // The capacity is exclusive as well, so the highest command that fits is
        // CM_COMMAND_ENABLED_COUNT - 1.
        EXPECT_LT(command, CM_COMMAND_ENABLED_COUNT)
            << "string " << key << " names command " << command << ", past the tables' capacity of "
            << CM_COMMAND_ENABLED_COUNT << " commands: raise CM_COMMAND_ENABLED_COUNT in core/command_count.h";
        // The maximum is needed because the JSON library keeps the keys in the order of their
        // text, not of their value: "10000" comes before "5400", so the last key visited need not
        // be the highest.
        last = std::max(last, command);
    }
    // Gaps count too. If the file named only commands 0, 1 and 5, last would be 5 and the expected
    // count 6, not 3.
    EXPECT_EQ(cm_command_count_f(), last + 1);
}

// A name string is all it takes to count a command: one named past the last raises the count.
TEST(CommandNames, ANewNameRaisesTheCount) {
    // Read before anything is laid over the resources, as it serves twice: as the number of the
    // command to be added, which is the first one free, and as the value the count must return to.
    const int16_t count = cm_command_count_f();
    // The added command takes the number count itself, so it fits only while count is below the
    // capacity. With the tables full the test stops here with that message, and the capacity has
    // to be raised before it can go on.
    ASSERT_LT(count, CM_COMMAND_ENABLED_COUNT) << "no room for another command";
    {
        // Lays one extra string over the resources for as long as this object lives, which is the
        // reason for the block around it. With a count of 300 the key would be "5700". The nested
        // braces build JSON objects, because the library turns a list of pairs that each begin
        // with a string into an object.
        const ResourcesOver named(
            nlohmann::json{{"strings", {{std::to_string(CM_COMMAND_NAME_BASE + count), "Test Command"}}}});
        // Checked before the count, so that a failure to lay the string over the resources is not
        // mistaken for a failure to count it.
        ASSERT_TRUE(named.opened());
        // The count was already asked for once above, so this also requires that it follows the
        // strings now in force and is not held from the first call.
        EXPECT_EQ(cm_command_count_f(), count + 1);
        // The string reads "Test Command" while the search is in lower case: finding a command by
        // its name must not depend on capitals.
        EXPECT_EQ(cm_command_name_id_get_f("test command"), count);
    }
    // The object above is gone by now, and the extra command must be gone with it; a count that
    // stayed raised would carry over to later tests in the same process.
    EXPECT_EQ(cm_command_count_f(), count);
}

// A step no menu item runs (typing, dragging, renaming) still names the Undo item.
TEST(CommandNames, EveryStepUndoNamesWithoutAnItemIsNamed) {
    // None of these constants has a row in the table above, since no menu gives them a name, so
    // the tests that start from the menus do not reach them. A new step of this sort has to be
    // added here by hand.
    const int16_t steps[] = {DN_COMMAND_DRAG_MOVE,     DN_COMMAND_DRAG_TURN, DN_COMMAND_DRAG_HEIGHT,
                             FEW_COMMAND_POSE_DRAG,    SN_COMMAND_RENAME,    DW_COMMAND_NOTE,
                             BC_COMMAND_PARTS_CHANGED, TV_COMMAND_MOVE_KEYS};
    for (int16_t step : steps) {
        char text[256] = {};
        // The message gives the command's number and the number of the string to add, because the
        // name itself is what is lacking.
        EXPECT_NE(cm_command_name_get_f(step, text)[0], 0) << step << " has no string " << CM_COMMAND_NAME_BASE + step;
    }
}

} // namespace

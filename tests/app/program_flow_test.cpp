// The program's own services working together after its platform start, without a display.
#include <gtest/gtest.h>

#include <SDL.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <utility>
#include <vector>
#include <string>

#include "app/environment.h"
#include "app/file_commands.h"
#include "app/filter_registration.h"
#include "app/platform_start.h"
#include "app/headless_program_fixture.h"
#include "app/window_menu.h"
#include "dance_commands/dance_commands.h"
#include "platform/dialog_internal.h"
#include "view_framework/view_framework_reset.h"
#include "view_framework/view_item_functions.h"
#include "view_framework/view_windows.h"
#include "view_framework/views_fixture.h"
#include "view_framework/window_save.h"
#include "core/command_manager.h"
#include "core/environment_state.h"
#include "core/platform_services.h"
#include "core/strings_by_number.h"
#include "api/animation.h"
#include "api/figure.h"
#include "api/figure_frame.h"
#include "external_code_interface/filter_registry.h"
#include "external_code_interface/job_document.h"
#include "dance/dance.h"
#include "dance/dance_document.h"
#include "dance/dancer.h"
#include "dance/key_frame.h"
#include "dt_data/dt_ordered_array.h"
#include "documents/preferences.h"
#include "documents/recovery_copy.h"
#include "documents/resume_file.h"
#include "file/file_formats.h"
#include "file/file_manager.h"
#include "host/events/events.h"
#include "host/files/files.h"
#include "host/image/image.h"
#include "host/movie/movie.h"
#include "host/resources/resources.h"
#include "host/screen/screen.h"
#include "platform/apple_events.h"
#include "platform/dialog.h"
#include "platform/dialog_internal.h"
#include "platform/dialog_script.h"
#include "platform/event_loop.h"
#include "platform/file_choosers.h"
#include "platform/file_dialogs.h"
#include "platform/graphics_manager.h"
#include "platform/standard_dialogs.h"
#include "platform/menu.h"
#include "platform/window.h"
#include "platform/window_arrange.h"
#include "movies/movie_window.h"
#include "palettes/palette_menu.h"
#include "pictures/pics_window.h"
#include "skeleton/human_skeleton.h"
#include "timeline/time_view.h"
#include "timeline/timeline_window.h"
#include "program_teardown.h"
#include "windows/movies/bar_movie.h"

namespace {

class ProgramFlow : public HeadlessProgramTest {
protected:
    // The identifier of a name in the private folder.
    FM_FILE_IDENTIFIER_TYPE file(const std::string& name) const {
        FM_FILE_IDENTIFIER_TYPE id;
        fmi_file_identifier_null_set(&id);
        fmi_file_identifier_name_set_f(&id, name.c_str());
        int16_t volume = 0;
        int32_t folder = 0;
        EXPECT_EQ(hf_path_to_folder(config.string(), volume, folder), 0);
        id.volume_ref_num = volume;
        id.directory_id = folder;
        return id;
    }
};

// The file commands follow the general preferences record the program keeps: the dances
// stay open, each new one has a timeline only, and the control panel opens where it was.
TEST_F(ProgramFlow, FileCommandsFollowTheGeneralPreferences) {
    ASSERT_FALSE(pf_preferences_initialize_e());
    DT_DATA_HNDL record = pf_preferences_hndl_get_f(DT_DATA_KIND_PREFERENCES);
    ASSERT_TRUE(record);
    auto* general = reinterpret_cast<PF_PREFERENCES_TYPE*>(*record);
    general->close_animations_on_open_and_create = 1;
    general->stage = 0;
    general->timeline = 1;
    general->edit_body = 0;
    general->control_panel_rect = {60, 20, 160, 320};

    for (int n = 0; n < 2; ++n) ASSERT_EQ(cm_command_execute(FC_COMMAND_NEW), 1);
    ASSERT_FALSE(em_error_occurred_f());
    int32_t dances = 0;
    for (int32_t d = dc_document_find_f(DC_FIND_FROM_START, DC_KIND_DANCE); d != DC_NO_DOCUMENT;
         d = dc_document_find_f(d, DC_KIND_DANCE), ++dances) {
        EXPECT_GE(vw_view_window_find_f(d, FC_WINDOW_TIMELINE, -2, 1), 0);
        EXPECT_LT(vw_view_window_find_f(d, FC_WINDOW_STAGE, -2, 1), 0);
    }
    EXPECT_EQ(dances, 2);

    ASSERT_EQ(cm_command_execute(FC_COMMAND_CONTROL_PANEL), 1);
    const int32_t panel = vw_view_window_find_f(-1, FC_WINDOW_CONTROL_PANEL, -2, 1);
    ASSERT_GE(panel, 0);
    gm_2d_rect_type rect{};
    vw_view_window_screen_rect_get(panel, &rect);
    EXPECT_EQ(rect.top, 60);
    EXPECT_EQ(rect.left, 20);
}

// Answers the next modal dialog with the text and Return.
void dialog_answer(const char* name) {
    type(name);
    return_key();
}

int32_t only_dance_f() {
    int32_t found = dc_document_find_f(DC_FIND_FROM_START, DC_KIND_DANCE);
    EXPECT_EQ(dc_document_find_f(found, DC_KIND_DANCE), DC_NO_DOCUMENT) << "one dance";
    return found;
}

std::string document_name_of(int32_t document) {
    char name[256];
    dc_document_name_get(document, name);
    return name;
}

// New, Save As, Close, Open and Quit through the installed commands; the quit writes the
// preferences and the resume file, and the next start reads both back.
TEST_F(ProgramFlow, ADanceRoundTripsThroughTheCommandsAndTheNextStart) {
    ASSERT_FALSE(pf_preferences_initialize_e());
    ASSERT_EQ(cm_command_execute(FC_COMMAND_NEW), 1);
    ASSERT_FALSE(em_error_occurred_f());
    int32_t dance = only_dance_f();
    ASSERT_NE(dance, DC_NO_DOCUMENT);

    dc_document_changed_set(dance);
    FM_FILE_IDENTIFIER_TYPE anchor = file("anchor");
    fmd_default_location_set_f(&anchor);
    dialog_answer("steps.zva");
    // The handlers are called on the dance directly.
    EXPECT_EQ(fc_command_function_save_as(FC_COMMAND_SAVE_AS, 0, dance, CM_PHASE_RUN), 1);
    ASSERT_FALSE(em_error_occurred_f());
    ASSERT_TRUE(std::filesystem::exists(config / "steps.zva"));
    EXPECT_EQ(document_name_of(dance), "steps.zva");

    EXPECT_EQ(fc_command_function_close(FC_COMMAND_CLOSE, 0, dance, CM_PHASE_RUN), 1);
    EXPECT_EQ(dc_document_find_f(DC_FIND_FROM_START, DC_KIND_DANCE), DC_NO_DOCUMENT);

    fmd_default_location_set_f(&anchor);
    dialog_answer("steps.zva");
    EXPECT_EQ(cm_command_execute(FC_COMMAND_OPEN), 1);
    ASSERT_FALSE(em_error_occurred_f());
    int32_t reopened = only_dance_f();
    ASSERT_NE(reopened, DC_NO_DOCUMENT);
    EXPECT_EQ(document_name_of(reopened), "steps.zva");

    // A changed general record is what the quit must keep.
    reinterpret_cast<PF_PREFERENCES_TYPE*>(*pf_preferences_hndl_get_f(DT_DATA_KIND_PREFERENCES))->tempo = 96.0f;
    EXPECT_EXIT(cm_command_execute(FC_COMMAND_QUIT), ::testing::ExitedWithCode(0), "");

    // The next start: the quit's preferences and the documents open at quit come back. The dance
    // closes with its windows, as the next start has none.
    for (int32_t id = 0; id < DC_DOCUMENT_COUNT; ++id) {
        if (dc_document_hndl_get_f(id) && dc_document_kind_get_f(id) == DC_KIND_DANCE) dc_document_close_f(id, false);
        if (dc_document_hndl_get_f(id)) dc_document_dispose_f(id, false);
    }
    ASSERT_FALSE(pf_preferences_initialize_e());
    EXPECT_FLOAT_EQ(reinterpret_cast<PF_PREFERENCES_TYPE*>(*pf_preferences_hndl_get_f(DT_DATA_KIND_PREFERENCES))->tempo,
                    96.0f);
    // A dance the file browser previews at start (open without windows) keeps none from resuming.
    std::filesystem::copy_file(config / "steps.zva", config / "other.zva");
    const FM_FILE_IDENTIFIER_TYPE other = file("other.zva");
    const int32_t preview = dc_document_open_without_windows_f(&other, FM_READ_ONLY);
    ASSERT_NE(preview, DC_NO_DOCUMENT);
    en_enviroment_default_files_open();
    int32_t resumed = DC_NO_DOCUMENT;
    for (int32_t id = dc_document_find_f(DC_FIND_FROM_START, DC_KIND_DANCE); id != DC_NO_DOCUMENT;
         id = dc_document_find_f(id, DC_KIND_DANCE))
        if (id != preview) resumed = id;
    ASSERT_NE(resumed, DC_NO_DOCUMENT) << "the previewed dance kept the last session's from reopening";
    EXPECT_EQ(document_name_of(resumed), "steps.zva");
    EXPECT_NE(vw_view_window_document_find_f(resumed, -1, -2, 0), -1);
    dc_document_dispose_f(preview, false);
}


// The program is wired as the dance model's tests and the fuzzer wire it: a dance made on a
// built-in figure, saved and opened again through the File menu finds its figure in the
// built-in folder, and its saving stored the placements of its windows.
TEST_F(ProgramFlow, ADanceOpenedThroughTheFileMenuHasTheDanceServices) {
    ASSERT_FALSE(pf_preferences_initialize_e());
    ASSERT_EQ(cm_command_execute(FC_COMMAND_NEW), 1);
    int32_t dance = only_dance_f();
    ASSERT_NE(dance, DC_NO_DOCUMENT);
    ASSERT_TRUE(dn_dancer_add_by_name_f(dance, "Female")) << "a built-in figure by its name";
    FM_FILE_IDENTIFIER_TYPE anchor = file("anchor");
    fmd_default_location_set_f(&anchor);
    dialog_answer("wired.zva");
    EXPECT_EQ(fc_command_function_save_as(FC_COMMAND_SAVE_AS, 0, dance, CM_PHASE_RUN), 1);
    ASSERT_FALSE(em_error_occurred_f());
    EXPECT_EQ(fc_command_function_close(FC_COMMAND_CLOSE, 0, dance, CM_PHASE_RUN), 1);

    fmd_default_location_set_f(&anchor);
    dialog_answer("wired.zva");
    EXPECT_EQ(cm_command_execute(FC_COMMAND_OPEN), 1);
    ASSERT_FALSE(em_error_occurred_f());
    int32_t reopened = only_dance_f();
    ASSERT_NE(reopened, DC_NO_DOCUMENT);
    DT_DATA_HNDL dancer = dn_dancer_hndl_get_by_name_f(reopened, "Female");
    ASSERT_TRUE(dancer);
    FM_FILE_IDENTIFIER_TYPE figure{};
    ASSERT_TRUE(ky_keyframe_skeleton_file_identifier_get_f(dancer, &figure));
    EXPECT_EQ(dr_dancer_skeleton_get_f(dancer), hms_human_skeleton_get_by_file_identifier_f(&figure))
        << "the figure comes from its file in the built-in folder";
    EXPECT_TRUE(ws_document_windows_array_get_f(reopened, 0));
    EXPECT_TRUE(ws_document_windows_array_get_f(reopened, DND_WINDOW_SAVE_ID_ALL));
}

// The frames of the dancer's body-angle keys.
std::set<int32_t> body_keys_of(DT_DATA_HNDL dancer) {
    std::set<int32_t> frames;
    DT_DATA_HNDL keys = dt_data_field_hndl_get_f(dancer, DT_DATA_KIND_KEY_BODY_ANGLES);
    for (int32_t i = keys ? dt_data_element_index_equal_or_greater_get_f(keys, 0) : -1; i >= 0;
         i = ky_key_frame_next_get_f(keys, i))
        frames.insert(reinterpret_cast<const DT_ELEMENT_HEADER_TYPE*>(dt_data_element_index_ptr_get_f(keys, i))->id);
    return frames;
}

std::string file_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A user's road through a dance's timeline, headless: New shows a timeline; a dancer is added;
// frames are selected and keyed with the mouse and the keys dragged along; the dance is saved,
// closed and opened again: the timeline shows the same keys, and the dance saved again writes
// the same bytes at every further round trip.
TEST_F(ProgramFlow, ADanceKeyedInItsTimelineReopensAsSaved) {
    ASSERT_FALSE(pf_preferences_initialize_e());
    mni_menus_initialize();
    ASSERT_EQ(cm_command_execute(FC_COMMAND_NEW), 1);
    const int32_t dance = only_dance_f();
    ASSERT_NE(dance, DC_NO_DOCUMENT);
    const int32_t timeline = vw_view_window_find_f(dance, VW_WINDOW_KIND_TIMELINE, -2, 1);
    ASSERT_NE(timeline, -1) << "a new dance shows its timeline";
    EXPECT_NE(vw_view_window_find_f(dance, VW_WINDOW_KIND_STAGE, -2, 1), -1) << "and its stage, as the preferences ask";
    char untitled[256] = {};
    st_indexed_str_get_f(DC_STRING_LIST, 0, untitled);
    EXPECT_EQ(document_name_of(dance), std::string(untitled) + "-1") << "the first untitled number, preferences open";
    vw_view_window_select(timeline);
    vw_view_window_layer_maintain_do();
    ASSERT_EQ(cm_command_execute(18), 1) << "a new dancer";
    DT_DATA_HNDL dancer = dn_dancer_hndl_indexed_get_f(dance, 0);
    ASSERT_TRUE(dancer);

    auto* view = dynamic_cast<tv_time_view_class*>(vi_view_item_hndl_get_f(timeline, TL_ITEM_TIME_VIEW));
    ASSERT_NE(view, nullptr);
    gm_2d_rect_type content{}, bounds{};
    vw_view_window_screen_rect_get(timeline, &content);
    view->bounds_get(&bounds);
    const auto cell = [&](int32_t column) {
        return gm_2d_point_type{
            int16_t(content.top + bounds.top + view->row_top_get_f(0) + 8),
            int16_t(content.left + bounds.left + view->column_left_get_f(column) + view->cell_width_get_f() / 2)};
    };
    const auto mouse = [](uint32_t type, gm_2d_point_type p, uint32_t tick) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = p.h;
            e.motion.y = p.v;
        } else {
            e.button.x = p.h;
            e.button.y = p.v;
        }
        hs_headless_event_push(e, tick);
    };
    const auto drag = [&](int32_t from, int32_t to) {
        hs_headless_ticks_advance(100);
        const uint32_t tick = hs_ticks_f();
        mouse(SDL_MOUSEBUTTONDOWN, cell(from), tick);
        mouse(SDL_MOUSEMOTION, cell((from + to) / 2), tick + 20);
        mouse(SDL_MOUSEMOTION, cell(to), tick + 40);
        mouse(SDL_MOUSEBUTTONUP, cell(to), tick + 60);
        for (int turn = 0; turn < 8; ++turn) ev_event_handle_e(0);
    };

    // Key frames at 3 and 9: a press held on the middle of a frame selects it, the key command
    // keys it.
    for (int32_t frame : {9, 3}) {
        drag(frame, frame);
        ASSERT_EQ(dn_dance_selection_start_get_f(tl_time_line_selection_get_f(timeline)), frame);
        ASSERT_EQ(cm_command_execute(137), 1);
    }
    ASSERT_EQ(body_keys_of(dancer), (std::set<int32_t>{3, 9}));
    drag(3, 6); // the selected key dragged along
    ASSERT_FALSE(em_error_occurred_f());
    const std::set<int32_t> keyed = body_keys_of(dancer);
    EXPECT_EQ(keyed, (std::set<int32_t>{6, 9}));
    EXPECT_EQ(dc_document_command_get_f(dance), TV_COMMAND_MOVE_KEYS);

    FM_FILE_IDENTIFIER_TYPE anchor = file("anchor");
    fmd_default_location_set_f(&anchor);
    dialog_answer("keyed.zva");
    ASSERT_EQ(fc_command_function_save_as(FC_COMMAND_SAVE_AS, 0, dance, CM_PHASE_RUN), 1);
    ASSERT_FALSE(em_error_occurred_f());
    const std::string saved = file_bytes(config / "keyed.zva");
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(fc_command_function_close(FC_COMMAND_CLOSE, 0, dance, CM_PHASE_RUN), 1);

    fmd_default_location_set_f(&anchor);
    dialog_answer("keyed.zva");
    ASSERT_EQ(cm_command_execute(FC_COMMAND_OPEN), 1);
    ASSERT_FALSE(em_error_occurred_f());
    const int32_t reopened = only_dance_f();
    ASSERT_NE(reopened, DC_NO_DOCUMENT);
    const int32_t shown = vw_view_window_find_f(reopened, VW_WINDOW_KIND_TIMELINE, -2, 1);
    ASSERT_NE(shown, -1) << "the timeline comes back with the dance";
    EXPECT_EQ(body_keys_of(dn_dancer_hndl_indexed_get_f(reopened, 0)), keyed);
    EXPECT_EQ(dn_dance_selection_start_get_f(tl_time_line_selection_get_f(shown)), 6) << "its selection too";

    EXPECT_EQ(file_bytes(config / "keyed.zva"), saved) << "opening leaves the file as it was";

    // The first file also holds the drag's undo records, which a closed dance gives up; from
    // then on a dance saved, closed, opened and saved again writes the same bytes.
    const auto round_trip = [&](int32_t document, const char* name) {
        fmd_default_location_set_f(&anchor);
        dialog_answer(name);
        EXPECT_EQ(fc_command_function_save_as(FC_COMMAND_SAVE_AS, 0, document, CM_PHASE_RUN), 1);
        EXPECT_EQ(fc_command_function_close(FC_COMMAND_CLOSE, 0, document, CM_PHASE_RUN), 1);
        fmd_default_location_set_f(&anchor);
        dialog_answer(name);
        EXPECT_EQ(cm_command_execute(FC_COMMAND_OPEN), 1);
        return only_dance_f();
    };
    const int32_t second = round_trip(reopened, "again.zva");
    const std::string again = file_bytes(config / "again.zva");
    const int32_t third = round_trip(second, "again2.zva");
    EXPECT_EQ(file_bytes(config / "again2.zva"), again);
    EXPECT_EQ(body_keys_of(dn_dancer_hndl_indexed_get_f(third, 0)), keyed);

    // Opened again while open: the dance only comes forward, neither closed nor read again, and
    // nothing asks whether to close it first (were it asked, Cancel).
    DT_DATA_HNDL root = dc_document_data_hndl_get_f(third);
    dt_data_element_add_without_template_f(root, -1, fourcc("TLEF"), 8, 4, DT_ELEMENT_KIND_GENERIC);
    const int32_t elements = dt_data_element_count_get_f(root);
    fmd_default_location_set_f(&anchor);
    dialog_answer("again2.zva");
    escape_key();
    dm_alert_last_shown_reset();
    EXPECT_EQ(cm_command_execute(FC_COMMAND_OPEN), 1);
    he_events_flush(HE_EVERY_EVENT, 0);
    EXPECT_EQ(dm_alert_last_shown_f(), 0);
    ASSERT_FALSE(em_error_occurred_f());
    ASSERT_EQ(only_dance_f(), third);
    EXPECT_EQ(dt_data_element_count_get_f(dc_document_data_hndl_get_f(third)), elements) << "not read again";
}

// With a dance's window in front, the document commands of the File menu are enabled in the
// running program, as they are once the window is made active by the layer upkeep; Save only
// once the dance has changed.
TEST_F(ProgramFlow, WithADancesWindowInFrontTheDocumentCommandsAreEnabled) {
    ASSERT_FALSE(pf_preferences_initialize_e());
    mni_menus_initialize();
    const auto file_menu_items_enabled = [] {
        std::vector<bool> enabled;
        cm_commands_enable_handle();
        cm_commands_enable_handle_do();
        for (int16_t command : {FC_COMMAND_SAVE, FC_COMMAND_SAVE_AS, FC_COMMAND_CLOSE}) {
            int16_t menu = 0, item = 0;
            EXPECT_TRUE(cm_command_menu_find_f(command, &menu, &item));
            enabled.push_back(mn_item_enable_get_f(menu, item));
        }
        return enabled;
    };
    ASSERT_EQ(cm_command_execute(FC_COMMAND_NEW), 1);
    const int32_t dance = only_dance_f();
    const int32_t front = vw_view_window_find_layer_f(-1, -1, -2, 1, VW_LAYER_DOCUMENT);
    ASSERT_NE(front, -1) << "the new dance has its windows";
    EXPECT_EQ(vw_view_window_document_id_get_f(front), dance);
    vw_view_window_layer_maintain_do();
    EXPECT_TRUE(vw_view_window_active_get_f(front));
    EXPECT_EQ(file_menu_items_enabled(), (std::vector<bool>{false, true, true})) << "nothing to save yet";
    dc_document_changed_set(dance);
    EXPECT_EQ(file_menu_items_enabled(), (std::vector<bool>{true, true, true}));
    dc_document_changed_clear(dance);

    // Closing through the menu command closes the dance with its windows.
    EXPECT_EQ(cm_command_execute(FC_COMMAND_CLOSE), 1);
    EXPECT_EQ(dc_document_find_f(DC_FIND_FROM_START, DC_KIND_DANCE), DC_NO_DOCUMENT);
    EXPECT_EQ(vw_view_window_find_f(-1, -1, -2, 0), -1);
    EXPECT_EQ(file_menu_items_enabled(), (std::vector<bool>{false, false, false}));
}

// The program wires the data browser's owner: its item in the application menu is on, and
// choosing it runs the browser on the human skeleton (ended here by Escape) without an error.
TEST_F(ProgramFlow, TheDataBrowserRunsFromItsMenuItem) {
    ASSERT_FALSE(pf_preferences_initialize_e());
    mni_menus_initialize();
    cm_commands_enable_handle();
    cm_commands_enable_handle_do();
    int16_t menu = 0, item = 0;
    ASSERT_TRUE(cm_command_menu_find_f(FC_COMMAND_DATA_BROWSER, &menu, &item));
    EXPECT_TRUE(mn_item_enable_get_f(menu, item));
    escape_key();
    mn_menu_selection_handle(menu, item);
    EXPECT_FALSE(em_error_occurred_f());
    EXPECT_EQ(vw_view_window_find_f(-1, VW_WINDOW_KIND_DATA_BROWSER, -2, 0), -1) << "closed by Escape";
}

// The Preferences group leaves the Edit menu for the application menu; every item above it stays,
// however many items the Edit menu has.
TEST_F(ProgramFlow, TheEditMenuKeepsItsItemsAboveThePreferencesGroup) {
    mni_menus_initialize();
    int16_t menu = 0, item = 0;
    ASSERT_TRUE(cm_command_menu_find_f(DNC_COMMAND_REPLACE_STANCE, &menu, &item));
    ASSERT_LE(item, mn_menu_item_count_get_f(menu)) << "cut with the Preferences group";
    char text[256] = {}, name[256] = {};
    mn_item_string_get(menu, item, text);
    EXPECT_STREQ(text, cm_command_name_get_f(DNC_COMMAND_REPLACE_STANCE, name));
    ASSERT_TRUE(cm_command_menu_find_f(FC_COMMAND_DATA_BROWSER, &menu, &item));
    mn_item_string_get(menu, item, text);
    EXPECT_STREQ(text, cm_command_name_get_f(FC_COMMAND_DATA_BROWSER, name)) << "in the application menu";
}

// A palette menu and a stance palette through the File menu's commands as the program wires
// them: New Palette Menu asks its kind and its file; New Stance Palette shows a palette, which
// Save As puts into the palette menu; closed, the palette opens again from File > Open and from
// its entry, and the palette menu itself from its file.
TEST_F(ProgramFlow, PaletteMenusAndStancePalettesGoThroughTheFileMenu) {
    ASSERT_FALSE(pf_preferences_initialize_e());
    mni_menus_initialize();
    ASSERT_EQ(cm_command_execute(FC_COMMAND_NEW), 1);
    FM_FILE_IDENTIFIER_TYPE anchor = file("anchor");
    fmd_default_location_set_f(&anchor);
    return_key(); // the kind dialog: a menu of stance palettes
    dialog_answer("poses.zvm");
    ASSERT_EQ(cm_command_execute(FC_COMMAND_PALETTE_MENU), 1);
    ASSERT_FALSE(em_error_occurred_f());
    int32_t menu_document = dc_document_find_f(DC_FIND_FROM_START, DC_KIND_PALETTE_MENU);
    ASSERT_NE(menu_document, DC_NO_DOCUMENT);
    EXPECT_EQ(pm_palette_menu_document_kind_get_f(menu_document), PM_KIND_STANCE_PALETTES);
    int16_t menu = (*pm_palette_menu_hndl_get_f(menu_document))->menu_id;
    EXPECT_TRUE(mn_menu_in_bar_f(menu));
    (*pm_palette_menu_hndl_get_f(menu_document))->auto_add = 1;

    ASSERT_EQ(cm_command_execute(FC_COMMAND_NEW_STANCE), 1);
    const int32_t palette = dc_document_find_f(DC_FIND_FROM_START, DC_KIND_STANCE_PALETTE);
    ASSERT_NE(palette, DC_NO_DOCUMENT);
    EXPECT_NE(vw_view_window_find_f(palette, VW_WINDOW_KIND_STANCE_PALETTE, -2, 1), -1);
    fmd_default_location_set_f(&anchor);
    dialog_answer("arms.zvp");
    EXPECT_EQ(fc_command_function_save_as(FC_COMMAND_SAVE_AS, 0, palette, CM_PHASE_RUN), 1);
    ASSERT_FALSE(em_error_occurred_f());
    ASSERT_EQ(pm_palette_menu_entry_count_get_f(menu_document), 1) << "added as it was saved";
    // A first save goes to the user's palettes; File > Open starts there next.
    FM_FILE_IDENTIFIER_TYPE saved{};
    ASSERT_TRUE(dc_document_file_identifier_get_f(palette, &saved));
    const auto palette_open_f = [] {
        const int32_t open = dc_document_find_f(DC_FIND_FROM_START, DC_KIND_STANCE_PALETTE);
        return open != DC_NO_DOCUMENT && vw_view_window_find_f(open, VW_WINDOW_KIND_STANCE_PALETTE, -2, 1) != -1;
    };
    const auto palettes_close = [] {
        for (int32_t d; (d = dc_document_find_f(DC_FIND_FROM_START, DC_KIND_STANCE_PALETTE)) != DC_NO_DOCUMENT;)
            EXPECT_EQ(fc_command_function_close(FC_COMMAND_CLOSE, 0, d, CM_PHASE_RUN), 1);
    };
    palettes_close();
    ASSERT_FALSE(palette_open_f());

    fmd_default_location_set_f(&saved);
    dialog_answer("arms.zvp");
    EXPECT_EQ(cm_command_execute(FC_COMMAND_OPEN), 1);
    EXPECT_FALSE(em_error_occurred_f()) << "a palette file is read";
    EXPECT_TRUE(palette_open_f());
    palettes_close();
    EXPECT_EQ(pm_palette_menu_command_function_f(menu, PM_ITEM_FIRST_ENTRY, CM_PHASE_RUN), 1);
    EXPECT_TRUE(palette_open_f()) << "from its entry";

    // Closed through its own item, the palette menu opens from its file with its entry and menu.
    EXPECT_EQ(pm_palette_menu_command_function_f(menu, PM_ITEM_CLOSE, CM_PHASE_RUN), 1);
    ASSERT_EQ(dc_document_find_f(DC_FIND_FROM_START, DC_KIND_PALETTE_MENU), DC_NO_DOCUMENT);
    fmd_default_location_set_f(&anchor);
    dialog_answer("poses.zvm");
    EXPECT_EQ(cm_command_execute(FC_COMMAND_OPEN), 1);
    menu_document = dc_document_find_f(DC_FIND_FROM_START, DC_KIND_PALETTE_MENU);
    ASSERT_NE(menu_document, DC_NO_DOCUMENT);
    EXPECT_EQ(pm_palette_menu_entry_count_get_f(menu_document), 1);
    menu = (*pm_palette_menu_hndl_get_f(menu_document))->menu_id;
    EXPECT_TRUE(mn_menu_in_bar_f(menu));
}

// At start-up the browser reopens after the documents of the last session: a stance palette that
// stood where the browser now stands (a new one opens there) steps out from under it.
TEST_F(ProgramFlow, APaletteReopenedAtStartIsNotHiddenUnderTheBrowser) {
    ASSERT_FALSE(pf_preferences_initialize_e());
    mni_menus_initialize();
    ASSERT_EQ(cm_command_execute(FC_COMMAND_NEW), 1);
    ASSERT_EQ(cm_command_execute(FC_COMMAND_NEW_STANCE), 1);
    const int32_t palette = dc_document_find_f(DC_FIND_FROM_START, DC_KIND_STANCE_PALETTE);
    ASSERT_NE(palette, DC_NO_DOCUMENT);
    const int32_t window = vw_view_window_find_f(palette, VW_WINDOW_KIND_STANCE_PALETTE, -2, 1);
    ASSERT_NE(window, -1);
    ASSERT_EQ(vw_view_window_find_f(-1, FC_WINDOW_FILE_BROWSER, -2, 0), -1);

    en_enviroment_default_files_open();
    const int32_t browser = vw_view_window_find_f(-1, FC_WINDOW_FILE_BROWSER, -2, 0);
    ASSERT_NE(browser, -1);
    gm_2d_rect_type beside{}, r{};
    vw_view_window_screen_rect_get(browser, &beside);
    vw_view_window_screen_rect_get(window, &r);
    EXPECT_GE(r.left, beside.right) << "the palette is covered by the browser";
}

// A file given to the program that cannot be opened (from the command line or a drop; the
// Open dialog uses the same opener) shows an alert naming the file and saying why.
TEST_F(ProgramFlow, AFileThatFailsToOpenShowsAnAlertNamingIt) {
    ASSERT_FALSE(pf_preferences_initialize_e());
    std::filesystem::create_directories(config / "folder.zva");
    std::ofstream(config / "empty.zva").close();
    std::ofstream(config / "damaged.zva") << std::string("\0\0\0\0\0\0\0\0\0\0garbage", 17);
    struct open_case {
        const char* name;
        const char* shown; // a text the alert holds
    };
    const open_case cases[] = {
        {"missing.zva", "there is no such file"},
        // In a folder that is not there: its path, cut at a folder, keeps the folder and name whole.
        {"Not There/missing.zva", "/Not There/missing.zva\xD3 cannot be opened: there is no such file"},
        {"folder.zva", "is a folder"},
        {"empty.zva", "empty.zva"},
        {"damaged.zva", "damaged.zva"},
    };
    ASSERT_GT((config / cases[1].name).string().size(), size_t(FM_MESSAGE_NAME_LENGTH)) << "a path the alert shortens";
    for (const open_case& c : cases) {
        SCOPED_TRACE(c.name);
        dm_alert_last_shown_reset();
        he_open_documents_post({(config / c.name).string()});
        return_key(); // the alert's answer
        for (int turn = 0; turn < 4 && dm_alert_last_shown_f() == 0; ++turn) ev_event_loop_turn();
        const int16_t alert = dm_alert_last_shown_f();
        ASSERT_TRUE(alert == DI_ERROR_ALERT || alert == DI_ERROR_ACTION_ALERT) << alert;
        const std::string shown = dm_parameters_substituted_f("^0 ^1 ^2");
        EXPECT_NE(shown.find(c.name), std::string::npos) << shown;
        EXPECT_NE(shown.find(c.shown), std::string::npos) << shown;
        EXPECT_FALSE(em_error_occurred_f());
        he_events_flush(HE_EVERY_EVENT, 0);
    }
    // The log says which files failed.
    std::ifstream log(em_log_path_get_f());
    const std::string logged((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(logged.find("Could not open " + (config / "damaged.zva").string()), std::string::npos);
}

// Files named to print (zelvatrope --print) open and print as File > Print prints them, here
// through the print dialog to PDF files: the dance prints and closes without a question, its
// file untouched, the stance palette prints after its Page Setup and stays. A missing file
// among them is named in an alert, and the others still print.
TEST_F(ProgramFlow, FilesNamedToPrintArePrintedAndAMissingOneIsNamed) {
    ASSERT_FALSE(pf_preferences_initialize_e());
    mni_menus_initialize();
    const FM_FILE_IDENTIFIER_TYPE anchor = file("anchor");
    ASSERT_EQ(cm_command_execute(FC_COMMAND_NEW), 1);
    ASSERT_EQ(cm_command_execute(FC_COMMAND_NEW_STANCE), 1);
    std::vector<std::string> saved; // the dance's file, the palette's (among the user's palettes)
    for (const auto& [kind, name] :
         {std::pair{DC_KIND_DANCE, "dance.zva"}, std::pair{DC_KIND_STANCE_PALETTE, "poses.zvp"}}) {
        const int32_t document = dc_document_find_f(DC_FIND_FROM_START, kind);
        fmd_default_location_set_f(&anchor);
        dialog_answer(name);
        EXPECT_EQ(fc_command_function_save_as(FC_COMMAND_SAVE_AS, 0, document, CM_PHASE_RUN), 1);
        FM_FILE_IDENTIFIER_TYPE id{};
        char path[1024];
        ASSERT_TRUE(dc_document_file_identifier_get_f(document, &id));
        ASSERT_TRUE(fm_file_identifier_path_get_f(&id, path, sizeof path));
        saved.push_back(path);
        EXPECT_EQ(fc_command_function_close(FC_COMMAND_CLOSE, 0, document, CM_PHASE_RUN), 1);
    }
    ASSERT_FALSE(em_error_occurred_f());

    const std::string dance_bytes = file_bytes(saved[0]);
    const auto dance_time = std::filesystem::last_write_time(saved[0]);
    fmd_default_location_set_f(&anchor); // the first PDF file is written here, the next beside it
    he_print_documents_post({saved[0], (config / "missing.zva").string(), saved[1]});
    return_key(); // the dance's print dialog: Print, to a PDF file
    return_key(); // the PDF file: dance.pdf
    return_key(); // the alert naming the missing file
    return_key(); // the palette's Page Setup
    return_key(); // its print dialog
    return_key(); // its PDF file: poses.pdf
    dm_alert_last_shown_reset();
    for (int turn = 0; turn < 4; ++turn) ev_event_loop_turn();
    for (const char* pdf : {"dance.pdf", "poses.pdf"}) {
        std::ifstream in(config / pdf);
        std::string head(4, 0);
        in.read(head.data(), 4);
        EXPECT_EQ(head, "%PDF") << pdf;
    }
    EXPECT_EQ(dc_document_find_f(DC_FIND_FROM_START, DC_KIND_DANCE), DC_NO_DOCUMENT) << "the dance closed";
    EXPECT_EQ(file_bytes(saved[0]), dance_bytes);
    EXPECT_EQ(std::filesystem::last_write_time(saved[0]), dance_time);
    EXPECT_NE(dc_document_find_f(DC_FIND_FROM_START, DC_KIND_STANCE_PALETTE), DC_NO_DOCUMENT);
    EXPECT_EQ(dm_alert_last_shown_f(), DI_ERROR_ALERT);
    const std::string shown = dm_parameters_substituted_f("^0 ^1 ^2");
    EXPECT_NE(shown.find("missing.zva"), std::string::npos) << shown;
    EXPECT_FALSE(em_error_occurred_f());
}

// A folder of numbered pictures chosen in the Open dialog, and one dropped on the program,
// opens in a pictures window without an error: it is chosen as it is, not entered.
TEST_F(ProgramFlow, AFolderOfNumberedPicturesOpensInAPicturesWindowFromOpenAndFromADrop) {
    ASSERT_FALSE(pf_preferences_initialize_e());
    mni_menus_initialize();   // the Open dialog's pop-up menu of kinds
    pi_pics_window_install(); // after the menus, as at start
    HI_IMAGE picture;
    picture.width = 8;
    picture.height = 6;
    picture.argb.assign(8 * 6 * 4, 0xFF);
    for (const char* folder : {"walk", "run"}) {
        std::filesystem::create_directories(config / folder);
        for (int n = 128; n < 131; ++n)
            ASSERT_EQ(
                hi_image_write((config / folder / std::string("f").append(std::to_string(n)).append(".png")).string(),
                               picture, HI_FORMAT_PNG),
                0);
    }
    // Copy is the pictures window's only so far: its Edit menu item is off until one is in front.
    int16_t menu = 0, item = 0;
    ASSERT_TRUE(cm_command_menu_find_f(14, &menu, &item));
    cm_commands_enable_handle();
    cm_commands_enable_handle_do();
    EXPECT_FALSE(mn_item_enable_get_f(menu, item));
    FM_FILE_IDENTIFIER_TYPE anchor = file("anchor");
    fmd_default_location_set_f(&anchor);
    dialog_answer("walk");
    EXPECT_EQ(cm_command_execute(FC_COMMAND_OPEN), 1);
    EXPECT_FALSE(em_error_occurred_f());
    const int32_t walk = vw_view_window_find_f(-1, VW_WINDOW_KIND_PICTURES, -2, 1);
    ASSERT_NE(walk, -1);
    ev_event_loop_turn(); // activates it
    cm_commands_enable_handle();
    cm_commands_enable_handle_do();
    EXPECT_TRUE(mn_item_enable_get_f(menu, item));
    char title[256];
    vw_view_window_title_get(walk, title);
    EXPECT_STREQ(title, "walk");

    dm_alert_last_shown_reset();
    he_open_documents_post({(config / "run").string()});
    int32_t run = walk;
    for (int turn = 0; turn < 4 && run == walk; ++turn) {
        ev_event_loop_turn();
        run = vw_view_window_find_f(-1, VW_WINDOW_KIND_PICTURES, -2, 1);
    }
    ASSERT_NE(run, walk);
    vw_view_window_title_get(run, title);
    EXPECT_STREQ(title, "run");
    EXPECT_EQ(dm_alert_last_shown_f(), 0);
    EXPECT_FALSE(em_error_occurred_f());
}

// Names in every script: a dance saved under a name typed in Cyrillic, Chinese, an emoji or
// Latin-1 accents has that very name on disk, in its windows' titles and in the Window menu,
// and so again when opened through the Open dialog's list.
TEST_F(ProgramFlow, ANameTypedInAnyScriptIsTheTitleAndTheWindowMenusItem) {
    ASSERT_FALSE(pf_preferences_initialize_e());
    mni_menus_initialize();
    FM_FILE_IDENTIFIER_TYPE anchor = file("anchor");
    const auto shown_as_utf8 = [](const char* text) { return hr_mac_roman_to_utf8(text); };
    const auto check_shown = [&](int32_t dance, const std::string& name) {
        EXPECT_EQ(shown_as_utf8(document_name_of(dance).c_str()), name);
        const int32_t timeline = vw_view_window_find_f(dance, VW_WINDOW_KIND_TIMELINE, -2, 1);
        ASSERT_NE(timeline, -1);
        char title[256];
        vw_view_window_title_get(timeline, title);
        EXPECT_EQ(shown_as_utf8(title).rfind(name, 0), 0u) << shown_as_utf8(title);
        cm_commands_enable_handle_do();
        mn_window_menu_build_do();
        char item[256];
        mn_item_string_get(WDM_MENU, wdm_first_window_item_f(), item);
        EXPECT_EQ(shown_as_utf8(item).rfind(name, 0), 0u) << shown_as_utf8(item);
    };
    for (const char* typed : {"Танец один", "舞蹈", "\xF0\x9F\x92\x83", "Café déjà vu"}) {
        SCOPED_TRACE(typed);
        const std::string name = std::string(typed) + ".zva";
        ASSERT_EQ(cm_command_execute(FC_COMMAND_NEW), 1);
        const int32_t dance = only_dance_f();
        dc_document_changed_set(dance);
        fmd_default_location_set_f(&anchor);
        ctrl_key('a');
        text_type(typed);
        return_key();
        ASSERT_EQ(fc_command_function_save_as(FC_COMMAND_SAVE_AS, 0, dance, CM_PHASE_RUN), 1);
        ASSERT_FALSE(em_error_occurred_f());
        ASSERT_TRUE(std::filesystem::exists(config / name));
        check_shown(dance, name);
        EXPECT_EQ(fc_command_function_close(FC_COMMAND_CLOSE, 0, dance, CM_PHASE_RUN), 1);

        // Opened again by its row in the list (folders first, then the files the dialog shows).
        DT_DATA_HNDL map = fc_open_kind_active_menu_map_create_f();
        const DIR_DIRECTORY_IDENTIFIER_TYPE folder{anchor.volume_ref_num, anchor.directory_id};
        const std::vector<FM_FILE_IDENTIFIER_TYPE> rows = fmd_folder_list_f(&folder, map, fmd_last_item_index_get_f());
        dt_data_dispose(map);
        const auto row = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return name == r.name; });
        ASSERT_NE(row, rows.end());
        fmd_default_location_set_f(&anchor);
        for (auto i = rows.begin(); i <= row; ++i) key(SDL_SCANCODE_DOWN, SDLK_DOWN);
        return_key();
        ASSERT_EQ(cm_command_execute(FC_COMMAND_OPEN), 1);
        ASSERT_FALSE(em_error_occurred_f());
        const int32_t reopened = only_dance_f();
        ASSERT_NE(reopened, DC_NO_DOCUMENT);
        check_shown(reopened, name);
        EXPECT_EQ(fc_command_function_close(FC_COMMAND_CLOSE, 0, reopened, CM_PHASE_RUN), 1);
    }
}

// The windows behind an alert are drawn while it is up: a new dance's timeline, never drawn
// before the alert came, shows on the screen the alert leaves, not as a blank white window.
TEST_F(ProgramFlow, TheWindowsBehindAnAlertAreDrawnWhileItIsUp) {
    ASSERT_FALSE(pf_preferences_initialize_e());
    mni_menus_initialize();
    ASSERT_EQ(cm_command_execute(FC_COMMAND_NEW), 1);
    const int32_t timeline = vw_view_window_find_f(only_dance_f(), VW_WINDOW_KIND_TIMELINE, -2, 1);
    ASSERT_NE(timeline, -1);
    // The answer comes once the user has read the alert: no key waits while it is drawn.
    SDL_Event answer{};
    answer.type = SDL_KEYDOWN;
    answer.key.keysym.scancode = SDL_SCANCODE_RETURN;
    answer.key.keysym.sym = SDLK_RETURN;
    hs_headless_event_push(answer, hs_ticks_f() + 60);
    di_alert_error_message("Something went wrong.");
    ASSERT_EQ(dm_alert_last_shown_f(), DI_ERROR_ALERT);
    // What the screen showed while the alert was up.
    gm_2d_rect_type whole{}, content{};
    gm_screen_size_whole_get(&whole.right, &whole.bottom);
    std::vector<uint32_t> shown(size_t(whole.right) * size_t(whole.bottom));
    ASSERT_FALSE(hs_screen_read_back_e(reinterpret_cast<uint8_t*>(shown.data()), whole.right * 4));
    vw_view_window_screen_rect_get(timeline, &content);
    int white = 0, counted = 0;
    for (int v = content.top; v < content.bottom; v += 4)
        for (int h = content.left; h < std::min<int>(content.right, content.left + 60); h += 4, ++counted)
            if ((shown[size_t(v) * size_t(whole.right) + size_t(h)] & 0xFFFFFF) == 0xFFFFFF) ++white;
    ASSERT_GT(counted, 0);
    EXPECT_LT(white, counted / 2) << "the timeline's row headers are drawn";
}

// A command's result is on the screen by the next frame, with no further input: seven Ctrl+I
// (Insert Frames) typed quickly over a keyed dancer leave the screen as a full redraw of the
// timeline shows it.
TEST_F(ProgramFlow, ACommandsResultIsOnTheScreenWithoutFurtherInput) {
    ASSERT_FALSE(pf_preferences_initialize_e());
    mni_menus_initialize();
    ASSERT_EQ(cm_command_execute(FC_COMMAND_NEW), 1);
    const int32_t dance = only_dance_f();
    const int32_t timeline = vw_view_window_find_f(dance, VW_WINDOW_KIND_TIMELINE, -2, 1);
    ASSERT_NE(timeline, -1);
    vw_view_window_select(timeline);
    vw_view_window_layer_maintain_do();
    ASSERT_EQ(cm_command_execute(18), 1) << "a new dancer";
    ASSERT_EQ(cm_command_execute(137), 1) << "a key at the current frame";
    // Only events that came are handled, a tick apart: no idle turn may finish what they left.
    const auto events_handled_until = [](uint32_t tick) {
        for (int turn = 0; turn < 500 && (hs_ticks_f() <= tick || he_event_avail_f(HE_EVERY_EVENT, nullptr)); ++turn) {
            if (he_event_avail_f(HE_EVERY_EVENT, nullptr)) ev_event_loop_turn();
            hs_headless_ticks_advance(1);
        }
    };
    events_handled_until(hs_ticks_f());
    const uint32_t start = hs_ticks_f();
    for (uint32_t i = 1; i <= 7; ++i) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.scancode = SDL_SCANCODE_I;
        e.key.keysym.sym = SDLK_i;
        e.key.keysym.mod = KMOD_LCTRL;
        hs_headless_event_push(e, start + i);
    }
    events_handled_until(start + 8);
    ASSERT_FALSE(em_error_occurred_f());
    gm_2d_rect_type content{};
    vw_view_window_screen_rect_get(timeline, &content);
    const auto timeline_pixels = [&] {
        const hs_surface* screen = hs_screen_compose_f();
        std::vector<uint32_t> pixels;
        for (int v = content.top; v < content.bottom; ++v)
            for (int h = content.left; h < content.right; ++h)
                pixels.push_back(reinterpret_cast<const uint32_t*>(screen->pixels + v * screen->stride)[h]);
        return pixels;
    };
    const std::vector<uint32_t> shown = timeline_pixels();
    gm_2d_rect_type whole{};
    wm_window_bounds_rect_get(wa_view_window_services.get().slot_get_f(timeline), &whole);
    wm_window_touch(wa_view_window_services.get().slot_get_f(timeline), &whole);
    events_handled_until(hs_ticks_f());
    const std::vector<uint32_t> redrawn = timeline_pixels();
    size_t differ = 0, first = redrawn.size();
    for (size_t i = 0; i < redrawn.size(); ++i)
        if (shown[i] != redrawn[i]) first = std::min(first, i), ++differ;
    const int16_t width = int16_t(content.right - content.left);
    EXPECT_EQ(differ, 0u) << "differ from a full redraw, the first at row " << first / size_t(width) << ", column "
                          << first % size_t(width);
}

// A screen made smaller keeps every window within reach: each lies inside the area below the
// menu bar, frame included, shrunk to it where it can be; made larger again, it gives the
// windows back where they stood, but for one the user has moved meanwhile.
TEST_F(ProgramFlow, WindowsStayWithinReachWhenTheScreenIsMadeSmaller) {
    ASSERT_FALSE(pf_preferences_initialize_e());
    mni_menus_initialize();
    ASSERT_EQ(cm_command_execute(FC_COMMAND_NEW), 1);
    const int32_t timeline = vw_view_window_find_f(only_dance_f(), VW_WINDOW_KIND_TIMELINE, -2, 1);
    const int32_t stage = vw_view_window_find_f(only_dance_f(), VW_WINDOW_KIND_STAGE, -2, 1);
    ASSERT_NE(timeline, -1);
    ASSERT_NE(stage, -1);
    ev_event_handle_e(0);
    hs_rect first{};
    hs_screen_rect_get(&first);
    gm_2d_rect_type timeline_before{}, stage_before{};
    vw_view_window_screen_rect_get(timeline, &timeline_before);
    vw_view_window_screen_rect_get(stage, &stage_before);
    for (const auto& [width, height] :
         {std::pair{800, 600}, std::pair{420, 300}, std::pair{int(first.right), int(first.bottom)}}) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        ASSERT_FALSE(hs_screen_resize_e(width, height));
        ev_event_handle_e(0);
        gm_2d_rect_type area{}, content{}, border{};
        gm_screen_rect_get(&area);
        vw_view_window_screen_rect_get(timeline, &content);
        wm_window_border_thickness_get(wa_view_window_services.get().slot_get_f(timeline), &border);
        EXPECT_GE(content.top - border.top, area.top);
        EXPECT_GE(content.left - border.left, area.left);
        EXPECT_LE(content.bottom + border.bottom, area.bottom);
        EXPECT_LE(content.right + border.right, area.right);
    }
    gm_2d_rect_type back{};
    vw_view_window_screen_rect_get(timeline, &back);
    EXPECT_EQ(back, timeline_before) << "back where it stood";
    vw_view_window_screen_rect_get(stage, &back);
    EXPECT_EQ(back, stage_before);
    // Moved by the user on the small screen, a window stays where he put it.
    ASSERT_FALSE(hs_screen_resize_e(420, 300));
    ev_event_handle_e(0);
    wa_view_window_services.get().move(stage, 10, 60);
    gm_2d_rect_type moved{};
    vw_view_window_screen_rect_get(stage, &moved);
    ASSERT_FALSE(hs_screen_resize_e(first.right, first.bottom));
    ev_event_handle_e(0);
    vw_view_window_screen_rect_get(stage, &back);
    EXPECT_EQ(back, moved);
    vw_view_window_screen_rect_get(timeline, &back);
    EXPECT_EQ(back, timeline_before);
    // The program's window is kept as wide as its menu bar: every title inside it.
    for (int16_t menu : {1, 2, 3, 4, 5, 6, 7, 38, 47, 54}) {
        gm_2d_rect_type title{};
        if (mn_menu_title_rect_get_f(menu, &title)) {
            EXPECT_LE(title.right, mn_menu_bar_width_get_f()) << menu;
        }
    }
}

// A window moved since its document was saved reopens at the next start where it stood at the
// quit: the quit keeps the view change (unasked, as ever) while the windows still stand.
TEST_F(ProgramFlow, AStancePaletteMovedSinceItsSaveReopensWhereItStoodAtTheQuit) {
    ASSERT_FALSE(pf_preferences_initialize_e());
    mni_menus_initialize();
    ASSERT_EQ(cm_command_execute(FC_COMMAND_NEW), 1);
    ASSERT_EQ(cm_command_execute(FC_COMMAND_NEW_STANCE), 1);
    const auto window_of = [](int32_t palette) {
        return vw_view_window_find_f(palette, VW_WINDOW_KIND_STANCE_PALETTE, -2, 1);
    };
    const int32_t palette = dc_document_find_f(DC_FIND_FROM_START, DC_KIND_STANCE_PALETTE);
    ASSERT_NE(window_of(palette), -1);
    FM_FILE_IDENTIFIER_TYPE anchor = file("anchor");
    fmd_default_location_set_f(&anchor);
    dialog_answer("Moved.zvp");
    ASSERT_EQ(fc_command_function_save_as(FC_COMMAND_SAVE_AS, 0, palette, CM_PHASE_RUN), 1);
    ASSERT_FALSE(em_error_occurred_f());
    gm_2d_rect_type saved{}, moved{}, reopened{};
    vw_view_window_screen_rect_get(window_of(palette), &saved);
    wa_view_window_services.get().move(window_of(palette), int16_t(saved.left + 400), int16_t(saved.top + 250));
    vw_view_window_moved(window_of(palette));
    vw_view_window_screen_rect_get(window_of(palette), &moved);
    ASSERT_NE(moved, saved);

    ASSERT_TRUE(dc_cleanup_f(false)); // the quit, but for leaving the process
    en_enviroment_default_files_open();
    const int32_t again = dc_document_find_f(DC_FIND_FROM_START, DC_KIND_STANCE_PALETTE);
    ASSERT_NE(again, DC_NO_DOCUMENT);
    ASSERT_NE(window_of(again), -1);
    vw_view_window_screen_rect_get(window_of(again), &reopened);
    EXPECT_EQ(reopened, moved);
}

// Quit asks about a movie cut in its window as about a changed document, and Cancel keeps the
// program running with the cut. SIGTERM's quit asks nobody: the movie's file stays as it was,
// the cut goes into a copy beside it, and the next start names that copy.
TEST_F(ProgramFlow, QuitAsksAboutACutMovieAndSigtermKeepsTheCutInACopyNamedAtTheNextStart) {
    ASSERT_FALSE(pf_preferences_initialize_e());
    mni_menus_initialize();
    ASSERT_EQ(bar_movie_write((config / "Cut.mov").string(), 10), 0);
    const std::string as_saved = file_bytes(config / "Cut.mov");
    const FM_FILE_IDENTIFIER_TYPE movie = file("Cut.mov");
    ASSERT_FALSE(fc_open_e(&movie, FM_READ_WRITE));
    auto* w = qmw_quicktime_movie_window_class::movie_window_find_f(&movie);
    ASSERT_NE(w, nullptr);
    hmv_player_selection_set(w->movie_get_f(), 40, 60);
    ASSERT_EQ(cm_command_execute(QMW_COMMAND_CUT), 1);
    ASSERT_TRUE(hmv_player_changed_f(w->movie_get_f()));
    static std::vector<std::string> asked, told;
    asked.clear();
    told.clear();
    PS_PLATFORM_SERVICES services{};
    services.save_changes_alert_do = [](const char* name, const char*, bool) -> int16_t {
        asked.push_back(name);
        return 2; // Cancel
    };
    services.alert_error_message = [](const char* text) { told.push_back(text); };
    ps_platform_services.install(services);
    EXPECT_EXIT(
        {
            cm_command_execute(FC_COMMAND_QUIT);
            std::fprintf(stderr, "running, asked %zu about %s, %s", asked.size(), asked.empty() ? "" : asked[0].c_str(),
                         hmv_player_changed_f(w->movie_get_f()) ? "cut" : "not cut");
            std::_Exit(3);
        },
        ::testing::ExitedWithCode(3), "running, asked 1 about Cut.mov, cut");
    EXPECT_EXIT(
        {
            std::raise(SIGTERM);
            for (int turn = 0; turn < 4; ++turn) ev_event_loop_turn();
            std::_Exit(3);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(file_bytes(config / "Cut.mov"), as_saved);
    ASSERT_TRUE(std::filesystem::exists(config / "Cut (recovered).mov"));
    EXPECT_NE(file_bytes(config / "Cut (recovered).mov"), as_saved);

    // The next start names the copy (the preferences read again as the quit left them).
    for (int32_t id = 0; id < DC_DOCUMENT_COUNT; ++id) dc_document_dispose_f(id, false);
    ASSERT_FALSE(pf_preferences_initialize_e());
    rcv_recovery_copies_tell();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("Cut (recovered).mov"), std::string::npos) << told[0];
}

// Opening a job file that a job window shows brings that window forward, also once the window
// has read the file afresh: the job has one window, listed once in the Window menu.
TEST_F(ProgramFlow, OpeningAJobFileItsWindowShowsBringsThatWindowForward) {
    ASSERT_FALSE(pf_preferences_initialize_e());
    mni_menus_initialize();
    const FM_FILE_IDENTIFIER_TYPE job = file("Export.zvjob"), destination = file("out.mov");
    const int32_t executor = job_job_create_f();
    ASSERT_TRUE(job_job_save_as_f(executor, &job));
    job_job_destination_file_add_f(executor, &destination, 0);
    ASSERT_TRUE(job_job_report_send_f(executor));
    job_job_dispose(executor);
    const auto job_windows = [] {
        int windows = 0;
        for (int32_t w = vw_view_window_find_f(-1, VW_WINDOW_KIND_JOB, -2, 0); w != -1;
             w = vw_view_window_find_f(-1, VW_WINDOW_KIND_JOB, w, 0))
            ++windows;
        return windows;
    };
    const auto front = [] { return vw_view_window_find_layer_visable_f(-1, -1, -2, 1, VW_LAYER_DOCUMENT); };
    ASSERT_FALSE(fc_open_e(&job, FM_READ_WRITE));
    ASSERT_EQ(job_windows(), 1);
    const int32_t shown = vw_view_window_find_f(-1, VW_WINDOW_KIND_JOB, -2, 0);
    for (int turn = 0; turn < 3; ++turn) vw_view_window_idle(); // the window reads its job afresh
    ASSERT_EQ(cm_command_execute(FC_COMMAND_NEW), 1);
    ASSERT_NE(front(), shown);
    ASSERT_FALSE(fc_open_e(&job, FM_READ_WRITE));
    EXPECT_EQ(job_windows(), 1);
    EXPECT_EQ(front(), shown);
}

// A dance file cut short shows an alert that names the file and says it is damaged or
// incomplete; the details go to the log.
TEST_F(ProgramFlow, ACutShortDanceSaysItIsDamagedAndNamesTheFile) {
    ASSERT_FALSE(pf_preferences_initialize_e());
    mni_menus_initialize();
    ASSERT_EQ(cm_command_execute(FC_COMMAND_NEW), 1);
    const int32_t dance = only_dance_f();
    ASSERT_TRUE(dn_dancer_add_by_name_f(dance, "Female"));
    FM_FILE_IDENTIFIER_TYPE anchor = file("anchor");
    fmd_default_location_set_f(&anchor);
    dialog_answer("whole.zva");
    ASSERT_EQ(fc_command_function_save_as(FC_COMMAND_SAVE_AS, 0, dance, CM_PHASE_RUN), 1);
    EXPECT_EQ(fc_command_function_close(FC_COMMAND_CLOSE, 0, dance, CM_PHASE_RUN), 1);
    const std::string bytes = file_bytes(config / "whole.zva");
    ASSERT_GT(bytes.size(), 200u);
    for (const size_t kept : {bytes.size() / 2, bytes.size() - 3}) {
        SCOPED_TRACE(kept);
        std::ofstream(config / "cut.zva", std::ios::binary | std::ios::trunc) << bytes.substr(0, kept);
        dm_alert_last_shown_reset();
        he_open_documents_post({(config / "cut.zva").string()});
        return_key();
        for (int turn = 0; turn < 4 && dm_alert_last_shown_f() == 0; ++turn) ev_event_loop_turn();
        const std::string shown = dm_parameters_substituted_f("^0 ^1 ^2");
        EXPECT_NE(shown.find("cut.zva"), std::string::npos) << shown;
        EXPECT_TRUE(shown.find("damaged") != std::string::npos || shown.find("incomplete") != std::string::npos)
            << shown;
        EXPECT_EQ(dc_document_find_f(DC_FIND_FROM_START, DC_KIND_DANCE), DC_NO_DOCUMENT);
        he_events_flush(HE_EVERY_EVENT, 0);
    }
}

// A new dance is listed in the Window menu by its windows, and Close All closes it, asking
// about its changes first.
TEST_F(ProgramFlow, ANewDanceIsListedInTheWindowMenuAndClosedByCloseAll) {
    ASSERT_FALSE(pf_preferences_initialize_e());
    mni_menus_initialize();
    ASSERT_EQ(cm_command_execute(FC_COMMAND_NEW), 1);
    const int32_t dance = only_dance_f();
    ASSERT_NE(dance, DC_NO_DOCUMENT);
    cm_commands_enable_handle_do();
    mn_window_menu_build_do();
    ASSERT_EQ(mn_menu_item_count_get_f(WDM_MENU), wdm_first_window_item_f());
    char text[256];
    mn_item_string_get(WDM_MENU, wdm_first_window_item_f(), text);
    EXPECT_EQ(std::string(text).rfind(document_name_of(dance), 0), 0u) << "the dance's window, named after it";
    EXPECT_TRUE(cm_command_enable_get_f(FC_COMMAND_CLOSE_ALL));

    dc_document_changed_set(dance);
    dm_alert_last_shown_reset();
    return_key(); // close every dance
    escape_key(); // the save question: cancel
    EXPECT_EQ(cm_command_execute(FC_COMMAND_CLOSE_ALL), 1);
    EXPECT_TRUE(dm_alert_last_shown_f() == 602 || dm_alert_last_shown_f() == 603);
    EXPECT_EQ(only_dance_f(), dance) << "the user cancelled";

    dc_document_changed_clear(dance);
    return_key();
    EXPECT_EQ(cm_command_execute(FC_COMMAND_CLOSE_ALL), 1);
    EXPECT_EQ(dc_document_find_f(DC_FIND_FROM_START, DC_KIND_DANCE), DC_NO_DOCUMENT);
    cm_commands_enable_handle_do();
    mn_window_menu_build_do();
    EXPECT_EQ(mn_menu_item_count_get_f(WDM_MENU), wdm_fixed_items_f());
    EXPECT_FALSE(cm_command_enable_get_f(FC_COMMAND_CLOSE_ALL));
}

// A plug-in the user put in their own plug-in folder joins at the next start: its format opens
// as a dance; a broken library beside it is listed as a failed plug-in and never run.
TEST_F(ProgramFlow, AnImportPlugInInTheUsersFolderOpensItsFilesAsDances) {
    ASSERT_FALSE(pf_preferences_initialize_e());
    const std::filesystem::path own = std::filesystem::path(std::getenv("XDG_DATA_HOME")) / "Zelvatrope" / "Plug-Ins";
    std::filesystem::create_directories(own);
    std::filesystem::copy_file(std::filesystem::path(ZV_TEST_PLUGIN_DIR) / "logging_plugin.so", own / "animation.so",
                               std::filesystem::copy_options::overwrite_existing);
    std::ofstream(own / "broken.so") << "not a library";
    setenv("ZV_TEST_PLUGIN_LOG", (config / "plug-in log.txt").c_str(), 1);
    flt_filter_registry_dispose();
    EXPECT_FALSE(flr_filters_register_e());
    ASSERT_EQ(flt_filter_count_get_f(FLT_FILTER_KIND_FAILED_PLUG_IN), 1);
    char listed[FLT_NAME_SIZE] = "";
    flt_filter_name_get(FLT_FILTER_KIND_FAILED_PLUG_IN, 0, listed, true);
    EXPECT_EQ(std::string(listed).rfind("broken.so :", 0), 0u) << listed;
    EXPECT_TRUE(flt_filter_format_data_hndl_get_f(FLT_FILTER_KIND_ANIMATION_IMPORT, fourcc("ZVTA")));

    std::ofstream(config / "walk.zvta") << "0 0 0\n10 1.5 -2\n";
    FM_FILE_IDENTIFIER_TYPE walk = file("walk.zvta");
    EXPECT_FALSE(fc_open_e(&walk, FM_READ_WRITE));
    const int32_t dance = dc_document_find_f(DC_FIND_FROM_START, DC_KIND_DANCE);
    ASSERT_NE(dance, DC_NO_DOCUMENT);
    ASSERT_EQ(dn_dancer_count_get_f(dance), 1);
    const DT_DATA_HNDL dancer = dn_dancer_hndl_indexed_get_f(dance, 0);
    EXPECT_FLOAT_EQ(fgf_frame_value_get_f(dancer, 10, FGF_CHANNEL_X), 1.5f);
    EXPECT_FLOAT_EQ(fgf_frame_value_get_f(dancer, 10, FGF_CHANNEL_Z), -2.0f);
    std::ifstream in(config / "plug-in log.txt");
    const std::string log((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(log, "LIBS\nCBIN\nLIBR\nFREG\nLIBD\nLIBS\nCBIN\nLIBR\nIMPA\nLIBD\n");

    flt_filter_registry_dispose();
    unsetenv("ZV_TEST_PLUGIN_LOG");
    std::filesystem::remove_all(own);
}

// The example plug-ins of plugins/examples/, built from the public plug-in header alone, in the
// user's plug-in folder: a dance exported through the one is a floor path file, and opening that
// file reads it back through the other into a new dance with the same dancers and keys.
TEST_F(ProgramFlow, TheExamplePlugInsExportAndImportAFloorPath) {
    ASSERT_FALSE(pf_preferences_initialize_e());
    const std::filesystem::path own = std::filesystem::path(std::getenv("XDG_DATA_HOME")) / "Zelvatrope" / "Plug-Ins";
    std::filesystem::create_directories(own);
    for (const char* name : {"floor_path_export.so", "floor_path_import.so"})
        std::filesystem::copy_file(std::filesystem::path(ZV_EXAMPLE_PLUGIN_DIR) / name, own / name,
                                   std::filesystem::copy_options::overwrite_existing);
    flt_filter_registry_dispose();
    EXPECT_FALSE(flr_filters_register_e());
    EXPECT_EQ(flt_filter_count_get_f(FLT_FILTER_KIND_FAILED_PLUG_IN), 0);
    ASSERT_TRUE(flt_filter_format_data_hndl_get_f(FLT_FILTER_KIND_EXPORT, fourcc("ZVFP")));
    ASSERT_TRUE(flt_filter_format_data_hndl_get_f(FLT_FILTER_KIND_ANIMATION_IMPORT, fourcc("ZVFP")));
    EXPECT_EQ(ffr_file_extension_format_get_f("zvfp"), fourcc("ZVFP"));

    // Two dancers walking: keys at frames 0, 12 and 30 for the first, 5 for the second.
    const int32_t dance = anm_animation_create_f();
    ASSERT_GE(dance, 0);
    const struct {
        const char* name;
        std::vector<std::array<float, 4>> keys; // frame, x, z, turn
    } dancers[] = {{"Ann", {{0, 0.0f, 0.0f, 0.0f}, {12, 1.5f, -2.0f, 90.0f}, {30, 3.0f, 0.5f, 180.0f}}},
                   {"Bo", {{5, -1.25f, 2.0f, 45.0f}}}};
    for (const auto& d : dancers) {
        const DT_DATA_HNDL figure = anm_animation_figure_add_by_name_f(dance, "Human", 0);
        ASSERT_TRUE(figure);
        fig_figure_name_set(figure, d.name);
        for (const auto& k : d.keys) {
            fgf_frame_value_set_f(figure, int32_t(k[0]), FGF_CHANNEL_X, k[1]);
            fgf_frame_value_set_f(figure, int32_t(k[0]), FGF_CHANNEL_Z, k[2]);
            fgf_frame_value_set_f(figure, int32_t(k[0]), FGF_CHANNEL_TURN, k[3]);
        }
    }
    const FM_FILE_IDENTIFIER_TYPE path_file = file("walk.zvfp");
    EXPECT_EQ(anm_animation_save_as_f(dance, &path_file, fourcc("ZVFP"), nullptr), 0);
    EXPECT_FALSE(em_error_occurred_f());
    anm_animation_dispose(dance);
    // The file: each dancer's name, then a line per key of its floor path (the turn is kept in
    // fixed point: near the degrees set).
    std::ifstream written(config / "walk.zvfp");
    std::string line;
    ASSERT_TRUE(std::getline(written, line));
    EXPECT_EQ(line, "Zelvatrope floor path 1");
    std::map<std::string, std::map<int32_t, std::array<float, 3>>> exported;
    std::string dancer;
    while (std::getline(written, line)) {
        if (line.rfind("dancer ", 0) == 0) {
            dancer = line.substr(7);
            continue;
        }
        int32_t frame = -1;
        std::array<float, 3> values{};
        ASSERT_EQ(std::sscanf(line.c_str(), "%d %f %f %f", &frame, &values[0], &values[1], &values[2]), 4) << line;
        exported[dancer][frame] = values;
    }
    ASSERT_EQ(exported.size(), 2u);
    for (const auto& d : dancers)
        for (const auto& k : d.keys) {
            ASSERT_TRUE(exported[d.name].count(int32_t(k[0]))) << d.name << " " << k[0];
            const std::array<float, 3>& values = exported[d.name][int32_t(k[0])];
            EXPECT_FLOAT_EQ(values[0], k[1]);
            EXPECT_FLOAT_EQ(values[1], k[2]);
            EXPECT_NEAR(values[2], k[3], 0.05f);
        }

    // Read back: the same dancers, a key at every line, the same values.
    FM_FILE_IDENTIFIER_TYPE opened = path_file;
    EXPECT_FALSE(fc_open_e(&opened, FM_READ_WRITE));
    const int32_t read = dc_document_find_f(DC_FIND_FROM_START, DC_KIND_DANCE);
    ASSERT_NE(read, DC_NO_DOCUMENT);
    ASSERT_EQ(dn_dancer_count_get_f(read), 2);
    for (int32_t i = 0; i < 2; ++i) {
        const DT_DATA_HNDL figure = dn_dancer_hndl_indexed_get_f(read, i);
        char name[60] = "";
        fig_figure_name_get(figure, name);
        EXPECT_STREQ(name, dancers[i].name);
        for (const auto& [frame, values] : exported[name]) {
            EXPECT_TRUE(fgf_frame_value_key_f(figure, frame, FGF_CHANNEL_X)) << name << " " << frame;
            EXPECT_FLOAT_EQ(fgf_frame_value_get_f(figure, frame, FGF_CHANNEL_X), values[0]);
            EXPECT_FLOAT_EQ(fgf_frame_value_get_f(figure, frame, FGF_CHANNEL_Z), values[1]);
            EXPECT_NEAR(fgf_frame_value_get_f(figure, frame, FGF_CHANNEL_TURN), values[2], 0.05f);
        }
    }

    // A file that is no floor path: nothing opens, and the user is told why.
    std::ofstream(config / "notes.zvfp") << "some notes\n";
    FM_FILE_IDENTIFIER_TYPE notes = file("notes.zvfp");
    EXPECT_TRUE(fc_open_e(&notes, FM_READ_WRITE));
    char message[EM_MESSAGE_LENGTH] = "";
    em_error_message_get(message, sizeof message);
    EXPECT_NE(std::string(message).find("is no floor path file"), std::string::npos) << message;
    em_error_reset();

    flt_filter_registry_dispose();
    std::filesystem::remove_all(own);
}

} // namespace

// A dance with its timeline on the headless screen (the timeline fixture), with the preferences
// the program keeps (paste defaults, playback switches) and helpers to key and read the motion
// the dance, dancer and clipboard commands act on.
#pragma once

#include <SDL.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "support/file_identifier.h"
#include "support/sdl_key_event.h"
#include "dance/dancer_frame.h"
#include "dance_commands/clipboard_commands.h"
#include "dance_commands/dance_commands.h"
#include "documents/preferences.h"
#include "platform/clipboard.h"
#include "platform/menu.h"
#include "support/temporary_folder.h"
#include "timeline/timeline_fixture.h"

class DanceCommandsTest : public TimelineTest {
protected:
    void SetUp() override {
        TimelineTest::SetUp();
        mni_menus_initialize();
        pf_preferences_document_kind_install();
        ASSERT_FALSE(dc_document_create_e(DC_KIND_PREFERENCES, &preferences_));
        sr_scrap_zero();
        static int serial = 0;
        folder_ = test_temporary_path("zv-dance-commands-") + std::to_string(getpid()) + "-" + std::to_string(++serial);
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override {
        dnc_dance_clipboard_dispose();
        sr_scrap_zero();
        mni_menus_dispose_all();
        TimelineTest::TearDown();
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }

    // Phase 1 of the command in the timeline, its answer.
    uint8_t run(int16_t command, intptr_t parameter = 0) {
        return cm_command_do_f(command, parameter, window_, CM_PHASE_RUN);
    }
    // Chooses the command's item from its menu as a person does, after the menus' enabling (the
    // window in front its target): false when no item names it or the item is grey.
    static bool choose(int16_t command) {
        int16_t menu = 0, item = 0;
        if (!cm_command_menu_find_f(command, &menu, &item)) return false;
        cm_commands_enable_handle_do();
        if (!mn_item_enable_get_f(menu, item)) return false;
        cm_menu_item_execute(menu, item, 0);
        return true;
    }
    // Phase 0 of the command in the timeline: 1 enabled. The tables in force are brought up to
    // date first, as the event loop does before a menu shows.
    uint8_t enabled(int16_t command, int32_t target = -2) {
        cm_commands_enable_handle_do();
        return cm_command_do_f(command, 0, target == -2 ? window_ : target, CM_PHASE_ENABLE);
    }

    // A dancer with location keys at the frames only, x = frame / 10, z = 0.
    DT_DATA_HNDL keyed_dancer(std::initializer_list<int32_t> frames, int32_t document = -1) {
        if (document == -1) document = document_;
        DT_DATA_HNDL dancer = dn_dancer_add_from_skeleton_file_f(document, nullptr);
        EXPECT_TRUE(dancer);
        // Only the keys asked for: a new dancer stands at its place from the first frames on.
        dt_data_element_count_set_e(dt_data_field_hndl_get_f(dancer, DT_DATA_KIND_KEY_LOCATIONS), 0);
        for (int32_t f : frames) drf_dancer_frame_location_set(dancer, f, float(f) / 10.0f, 0.0f, 0);
        dn_dance_number_of_frames_update_f(document);
        if (document == document_) dn_dancer_count_change_handle(document);
        return dancer;
    }
    // The dancer's location keys as (frame, x).
    static std::vector<std::pair<int32_t, float>> location_keys(DT_DATA_HNDL dancer) {
        std::vector<std::pair<int32_t, float>> keys;
        for (int32_t f = 0; f < 400; ++f)
            if (drf_dancer_frame_is_key_f(dancer, f, DT_DATA_KIND_KEY_LOCATIONS)) {
                float x = 0, z = 0;
                drf_dancer_frame_location_get(dancer, float(f), &x, &z);
                keys.emplace_back(f, x);
            }
        return keys;
    }
    // Selects dancer `id` over [start, end) in the timeline and, as a click does, asks for the
    // menus' enabling again: enabled() answers for the new selection.
    void select(int32_t id, int32_t start, int32_t end) {
        DT_DATA_HNDL s = dn_dance_selection_create_f();
        dn_dance_selection_set_e(s, id, start, end);
        dn_dance_window_selection_set(window_, s);
        dn_dance_selection_dispose(s);
        cm_command_selection_change_handle();
    }
    // A stage of the dance shown beside the timeline, which stays in front; -1 when none opens.
    int32_t stage_beside() {
        const gm_2d_rect_type r{40, 600, 560, 1200};
        const int32_t stage = vw_view_window_create_f(VW_WINDOW_KIND_STAGE, document_, &r, 0, "Stage");
        if (stage == -1) return -1;
        vw_view_window_show(stage);
        vw_view_window_select(window_);
        vw_view_window_layer_maintain_do();
        return stage;
    }
    // A file identifier of a name in the test's folder.
    FM_FILE_IDENTIFIER_TYPE file(const std::string& name) const { return zv_file_identifier(folder_, name); }
    static void key(SDL_Scancode scancode, SDL_Keycode sym) {
        hs_headless_event_push(sdl_key_event(scancode, sym), hs_ticks_f());
        hs_headless_event_push(sdl_key_event(scancode, sym, KMOD_NONE, SDL_KEYUP), hs_ticks_f());
    }
    static void return_key() { key(SDL_SCANCODE_RETURN, SDLK_RETURN); }
    static void escape_key() { key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE); }
    // Types digits and lower-case letters.
    static void type(const char* text) {
        for (const char* c = text; *c; ++c) {
            if (*c >= '1' && *c <= '9') key(SDL_Scancode(SDL_SCANCODE_1 + (*c - '1')), SDL_Keycode(*c));
            if (*c == '0') key(SDL_SCANCODE_0, SDLK_0);
            if (*c >= 'a' && *c <= 'z') key(SDL_Scancode(SDL_SCANCODE_A + (*c - 'a')), SDL_Keycode(*c));
        }
    }

    int32_t preferences_ = -1;
    std::string folder_;
};

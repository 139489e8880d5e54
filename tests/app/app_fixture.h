// A headless screen with the window slots, dialogs and menus up, a temporary folder, the
// program's file dialogs, file commands and Window menu installed, and the fake view windows.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/file_command_hooks.h"
#include "app/file_commands.h"
#include "app/window_menu.h"
#include "classes/view_window_services.h"
#include "classes/view_windows_fixture.h"
#include "classes/window_save.h"
#include "core/command_manager.h"
#include "core/environment_state.h"
#include "core/error_manager.h"
#include "core/window_registry_hooks.h"
#include "documents/document.h"
#include "file/file_formats.h"
#include "host/events/events.h"
#include "host/files/files.h"
#include "host/screen/screen.h"
#include "platform/apple_events.h"
#include "platform/dialog.h"
#include "platform/file_dialogs.h"
#include "platform/menu.h"
#include "platform/window.h"

class AppTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(hs_screen_open_e(HS_BACKEND_HEADLESS, 1024, 768, "app"));
        he_events_initialize();
        ASSERT_FALSE(wm_initialize());
        dm_initialize();
        en_interaction_with_user_flag_set(true);
        dm_confirm_with_user_set(1);
        dc_initialize();
        fm_file_kind_formats_register();
        FakeWindows::install();
        fmd_file_dialogs_install();
        fc_initialize();
        wdm_initialize();
        char pattern[] = "/tmp/zv-app-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        ASSERT_EQ(hf_path_to_folder(folder_, volume_, directory_), 0);
        em_error_reset();
    }
    void TearDown() override {
        for (int32_t d = 0; d < DC_DOCUMENT_COUNT; ++d)
            if (dc_document_hndl_get_f(d)) dc_document_dispose_f(d, false);
        for (int16_t kind = 0; kind < DC_KIND_COUNT; ++kind)
            if (kind != DC_KIND_GENERIC) dc_function_table_install(kind, nullptr);
        vw_view_window_services.reset();
        fch_owner_hooks.reset();
        aeh_file_open_function_set(nullptr);
        vwh_window_registry_hooks.reset();
        dc_document_hooks.reset();
        mni_menus_dispose_all();
        for (int16_t order = 0; order < CT_COMMAND_TABLE_COUNT; ++order)
            if (order != CT_COMMAND_TABLE) ct_command_table_directory_install(order, nullptr);
        dm_cleanup();
        wm_cleanup();
        he_events_close();
        hs_screen_close();
        std::filesystem::remove_all(folder_);
        em_error_reset();
    }

    // The identifier of a name in the temporary folder.
    FM_FILE_IDENTIFIER_TYPE file(const std::string& name) const {
        FM_FILE_IDENTIFIER_TYPE id;
        fmi_file_identifier_null_set(&id);
        fmi_file_identifier_name_set_f(&id, name.c_str());
        id.volume_ref_num = volume_;
        id.directory_id = directory_;
        return id;
    }
    void write(const std::string& name, const std::string& bytes) const {
        FILE* f = std::fopen((folder_ + "/" + name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }

    // Scripted keys for the modal dialogs.
    static void key(SDL_Scancode scancode, SDL_Keycode sym) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.scancode = scancode;
        e.key.keysym.sym = sym;
        hs_headless_event_push(e, 0);
        e.type = SDL_KEYUP;
        hs_headless_event_push(e, 0);
    }
    static void return_key() { key(SDL_SCANCODE_RETURN, SDLK_RETURN); }
    static void escape_key() { key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE); }
    static void backspace_key() { key(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE); }
    // Types lower-case letters, digits and '.'.
    static void type(const char* text) {
        for (const char* c = text; *c; ++c) {
            if (*c >= 'a' && *c <= 'z')
                key(SDL_Scancode(SDL_SCANCODE_A + (*c - 'a')), SDL_Keycode(*c));
            else if (*c >= '1' && *c <= '9')
                key(SDL_Scancode(SDL_SCANCODE_1 + (*c - '1')), SDL_Keycode(*c));
            else if (*c == '0')
                key(SDL_SCANCODE_0, SDLK_0);
            else if (*c == '.')
                key(SDL_SCANCODE_PERIOD, SDLK_PERIOD);
        }
    }

    // The first error on the stack as "manager/code: message".
    static std::string first_error() {
        int32_t code = 0;
        int16_t manager = 0, level = 0;
        if (!em_error_first_get(&code, &manager, &level)) return "none";
        char message[256];
        em_error_message_get(message, sizeof message);
        return std::to_string(manager) + "/" + std::to_string(code) + ": " + message;
    }

    std::string folder_;
    int16_t volume_ = 0;
    int32_t directory_ = 0;
};

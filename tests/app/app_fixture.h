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
#include "platform/dialog_script.h"
#include "platform/file_dialogs.h"
#include "platform/menu.h"
#include "platform/window.h"

class AppTest : public ::testing::Test, protected TempFolder {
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
        folder_make("zv-app");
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
        folder_remove();
        em_error_reset();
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

};

// A headless screen with the window slots, dialogs and menus up, a temporary folder, the
// program's file dialogs, file commands and Window menu installed, and the view windows.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/file_commands.h"
#include "app/window_menu.h"
#include "view_framework/view_framework_reset.h"
#include "view_framework/view_windows.h"
#include "view_framework/window_save.h"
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
#include "program_teardown.h"
#include "app/started_program_fixture.h"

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
        vw_initialize();
        vw_view_framework_install();
        fmd_file_dialogs_install();
        fc_initialize();
        wdm_initialize();
        folder_make("zv-app");
        em_error_reset();
    }
    void TearDown() override {
        documents_dispose_all();
        program_teardown();
        folder_remove();
        em_error_reset();
    }

    // The windows of a document, kind and layer (-1 any for each), front to back.
    static std::vector<int32_t> windows_of(int32_t document, int16_t kind = -1, int16_t layer = -1) {
        std::vector<int32_t> out;
        for (int32_t w = vw_view_window_find_layer_f(document, kind, -2, 1, layer); w != -1;
             w = vw_view_window_find_layer_f(document, kind, w, 1, layer))
            out.push_back(w);
        return out;
    }
    // The first error on the stack as "manager/code: message".
    static std::string first_error() { return error_first_text(); }
};

// The started program without a screen: the platform, window slots, dialogs, view windows,
// environment, documents and file kinds up, as the start-up's steps bring them, with a private
// preferences folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

#include "app/environment.h"
#include "app/platform_start.h"
#include "app/private_config_fixture.h"
#include "app/startup.h"
#include "core/environment_state.h"
#include "core/error_manager.h"
#include "core/platform_services.h"
#include "documents/document.h"
#include "documents/preferences.h"
#include "documents/resume_file.h"
#include "file/file_formats.h"
#include "platform/apple_events.h"
#include "platform/dialog.h"
#include "platform/standard_dialogs.h"
#include "platform/window.h"
#include "program_teardown.h"

class HeadlessProgramTest : public PrivateConfigTest {
protected:
    void SetUp() override {
        PrivateConfigTest::SetUp();
        setenv("ZV_HEADLESS", "1", 1);
        aps_platform_start({});
        ASSERT_FALSE(wm_initialize());
        dm_initialize();
        di_initialize();
        in_startup_services.get().view_windows_initialize();
        en_enviroment_initialize();
        in_startup_services.get().apple_events_initialize_e();
        en_interaction_with_user_flag_set(true);
        dm_confirm_with_user_set(1);
        // A started program has had its first open event, which opened the default files:
        // whatever an earlier test left, files given to it open alone.
        default_files_opened = 1;
        dc_initialize();
        rf_resume_file_document_kind_install();
        pf_preferences_document_kind_install();
        fm_file_kind_formats_register();
        em_error_reset();
    }
    void TearDown() override {
        PrivateConfigTest::TearDown();
        ps_platform_services.reset();
        program_teardown();
        unsetenv("ZV_HEADLESS");
    }
};

// The program started headless as it starts (every window kind, menu and command table its
// start-up installs), with a private preferences folder and the program active.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/platform_start.h"
#include "app/private_config_fixture.h"
#include "app/program_teardown.h"
#include "app/startup.h"
#include "core/command_manager.h"
#include "core/environment_state.h"
#include "core/error_manager.h"
#include "core/platform_services.h"
#include "platform/menu.h"

class StartedProgramTest : public PrivateConfigTest {
protected:
    void SetUp() override {
        PrivateConfigTest::SetUp();
        setenv("ZV_HEADLESS", "1", 1);
        aps_platform_start({});
        en_enviroment_initialize();
        ASSERT_FALSE(in_initialize());
        em_error_reset();
        en_active_set(true);
        enabling_do();
    }
    void TearDown() override {
        PrivateConfigTest::TearDown();
        ps_platform_services.reset();
        program_teardown();
        unsetenv("ZV_HEADLESS");
    }
    // The upkeep of an event-loop turn: the Window menu, then the enabling asked for.
    static void enabling_do() {
        mn_window_menu_build_do();
        cm_commands_enable_handle();
        cm_commands_enable_handle_do();
    }
};

// The first error on the stack as "manager/code: message"; "none" without one.
inline std::string error_first_text() {
    int32_t code = 0;
    int16_t manager = 0, level = 0;
    if (!em_error_first_get(&code, &manager, &level)) return "none";
    char message[256];
    em_error_message_get(message, sizeof message);
    return std::to_string(manager) + "/" + std::to_string(code) + ": " + message;
}

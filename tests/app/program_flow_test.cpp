// The program's own services working together after its platform start, without a display.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/environment.h"
#include "app/file_command_hooks.h"
#include "app/platform_start.h"
#include "app/private_config_fixture.h"
#include "app/file_commands.h"
#include "app/file_dialogs.h"
#include "core/command_manager.h"
#include "core/environment_state.h"
#include "documents/preferences.h"
#include "documents/resume_file.h"
#include "file/file_formats.h"
#include "host/events/events.h"
#include "host/files/files.h"
#include "host/screen/screen.h"
#include "platform/apple_events.h"
#include "platform/dialog.h"
#include "platform/menu.h"
#include "platform/window.h"

namespace {

class ProgramFlow : public PrivateConfigTest {
protected:
    void SetUp() override {
        PrivateConfigTest::SetUp();
        setenv("ZV_HEADLESS", "1", 1);
        aps_platform_start({});
        en_enviroment_initialize();
        en_interaction_with_user_flag_set(true);
        dm_confirm_with_user_set(1);
        dc_initialize();
        rf_resume_file_document_kind_install();
        pf_preferences_document_kind_install();
        fm_file_kind_formats_register();
        em_error_reset();
    }
    void TearDown() override {
        PrivateConfigTest::TearDown();
        for (int16_t kind = 0; kind < DC_KIND_COUNT; ++kind)
            if (kind != DC_KIND_GENERIC) dc_function_table_install(kind, nullptr);
        fch_hooks_reset();
        aeh_file_open_function_set(nullptr);
        dc_document_hooks_reset();
        mni_menus_dispose_all();
        for (int16_t order = 0; order < CT_COMMAND_TABLE_COUNT; ++order)
            if (order != CT_COMMAND_TABLE) ct_command_table_directory_install(order, nullptr);
        dm_cleanup();
        wm_cleanup();
        he_events_close();
        hs_screen_close();
        unsetenv("ZV_HEADLESS");
    }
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

// The file commands read the general preferences record the program keeps.
TEST_F(ProgramFlow, FileCommandsReadTheGeneralPreferences) {
    FCH_GENERAL_PREFERENCES read{};
    ASSERT_NE(fch_owners().general_preferences_get_f, nullptr);
    EXPECT_FALSE(fch_owners().general_preferences_get_f(&read)) << "no preferences open yet";

    ASSERT_FALSE(pf_preferences_initialize_e());
    DT_DATA_HNDL record = pf_preferences_hndl_get_f(DT_DATA_KIND_PREFERENCES);
    ASSERT_TRUE(record);
    auto* general = reinterpret_cast<PF_PREFERENCES_TYPE*>(*record);
    general->close_animations_on_open_and_create = 1;
    general->stage = 0;
    general->timeline = 1;
    general->edit_body = 0;
    general->edit_palette = 1;
    general->palette_edit_body = 0;
    general->control_panel_rect = {10, 20, 110, 320};

    ASSERT_TRUE(fch_owners().general_preferences_get_f(&read));
    EXPECT_EQ(read.close_animations_on_open_and_create, 1);
    EXPECT_EQ(read.stage, 0);
    EXPECT_EQ(read.timeline, 1);
    EXPECT_EQ(read.edit_body, 0);
    EXPECT_EQ(read.edit_palette, 1);
    EXPECT_EQ(read.palette_edit_body, 0);
    EXPECT_EQ(read.control_panel_rect.top, 10);
    EXPECT_EQ(read.control_panel_rect.left, 20);
    EXPECT_EQ(read.control_panel_rect.bottom, 110);
    EXPECT_EQ(read.control_panel_rect.right, 320);
}

} // namespace

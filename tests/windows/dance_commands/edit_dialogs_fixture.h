// A dance in its timeline, as the program installs it, with the preferences document and the
// menus up, for the snap and edit-dialog commands: dancers keyed on every frame, the
// timeline's selection, and the keys a dancer holds.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../timeline/timeline_fixture.h"
#include "dance/key_frame.h"
#include "dance_commands/dance_commands.h"
#include "documents/preferences.h"
#include "paste_engine/paste_params.h"
#include "platform/menu.h"
#include "support/environment_kept.h"

class EditDialogsTest : public TimelineTest {
protected:
    void SetUp() override {
        TimelineTest::SetUp();
        // Preferences of our own, new for every test.
        preferences_ = std::filesystem::temp_directory_path() / ("zv-edit-dialogs-" + std::to_string(getpid()));
        std::filesystem::remove_all(preferences_);
        std::filesystem::create_directories(preferences_);
        setenv("XDG_CONFIG_HOME", preferences_.c_str(), 1);
        pf_preferences_document_kind_install();
        ASSERT_FALSE(pf_preferences_initialize_e());
        mni_menus_initialize();
    }
    void TearDown() override {
        psp_previous_params_dispose();
        TimelineTest::TearDown();
        pf_preferences_hooks.reset();
        std::filesystem::remove_all(preferences_);
    }

    // A dancer with a key in every channel on frames [0, frames).
    DT_DATA_HNDL keyed_dancer(int32_t frames) {
        DT_DATA_HNDL dancer = dancer_add();
        for (int32_t f = 0; f < frames; ++f) EXPECT_FALSE(ky_key_frame_key_frame_e(dancer, f, -1, 0));
        return dancer;
    }
    void select(int32_t dancer, int32_t start, int32_t end) {
        ASSERT_FALSE(dn_dance_selection_set_e(selection(), dancer, start, end));
    }
    // The frames in [from, to) where the dancer has a key in any channel.
    static std::vector<int32_t> keys(DT_DATA_HNDL dancer, int32_t from, int32_t to) {
        std::vector<int32_t> out;
        for (int32_t f = ky_key_frame_next_key_id_get_f(dancer, from - 1, nullptr); f != -1 && f < to;
             f = ky_key_frame_next_key_id_get_f(dancer, f, nullptr))
            out.push_back(f);
        return out;
    }
    std::filesystem::path preferences_;
    environment_kept config_home_{"XDG_CONFIG_HOME"}; // put back after the test

    uint8_t run(int16_t command, char phase = CM_PHASE_RUN) { return cm_command_do_f(command, 0, window_, phase); }
};

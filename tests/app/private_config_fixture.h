// App tests run with a private preferences folder (XDG_CONFIG_HOME), so the resume file and
// the preferences of a test start land there and never in the user's own folders. It lies in the
// test program's own folder (beside its state folder), which goes when the program ends however
// it ends.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/environment.h"
#include "app/startup.h"
#include "core/environment_state.h"
#include "core/error_manager.h"
#include "documents/document.h"
#include "external_code_interface/plug_in_checks.h"
#include "support/environment_kept.h"

class PrivateConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        config = std::filesystem::path(std::getenv("XDG_STATE_HOME")).parent_path() / "app-config";
        std::filesystem::remove_all(config);
        std::filesystem::create_directories(config);
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        em_error_reset();
        in_startup_services.reset();
        en_environment_services.reset();
    }
    void TearDown() override {
        for (int32_t id = 0; id < DC_DOCUMENT_COUNT; ++id)
            if (dc_document_hndl_get_f(id)) dc_document_dispose_f(id, false);
        in_startup_services.reset();
        en_environment_services.reset();
        em_error_reset();
        // The resume file of a folder about to go must not outlive it: a later test's quit
        // would save it wherever that folder's id led.
        en_resume_file_identifier = resume_file_before_;
        std::filesystem::remove_all(config);
        // A start's plug-in check is forgotten: its probes, of the libraries a later test loads
        // from elsewhere, would run the test program.
        pck_plug_ins_forget();
    }
    std::filesystem::path config;

private:
    environment_kept config_home_{"XDG_CONFIG_HOME"}; // put back after the test
    FM_FILE_IDENTIFIER_TYPE resume_file_before_ = en_resume_file_identifier;
};

// Dialog templates of the tests (tests/data/view_framework/templates.json), opened as a resource
// module of their own in front of the program's resources for the fixture's lifetime:
// 30001 a panel's items, 30002 a small data dialog, 30003 a dialog with a list and a 3D view.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "host/resources/resources.h"
#include "views_fixture.h"

class TemplatesTest : public WindowTest {
protected:
    static constexpr int16_t kPanelTemplate = 30001;
    static constexpr int16_t kDialogTemplate = 30002;
    static constexpr int16_t kViewsDialogTemplate = 30003;

    void SetUp() override {
        WindowTest::SetUp();
        int16_t module = 0;
        ASSERT_EQ(hr_resource_file_open(std::string(ZV_TEST_DATA_DIR) + "/view_framework/templates.json", 1, module),
                  0);
    }
    void TearDown() override {
        WindowTest::TearDown();
        hr_module_current_set(HR_PROGRAM_MODULE);
    }
};

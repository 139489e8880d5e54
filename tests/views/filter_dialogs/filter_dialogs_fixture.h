// The filter dialogs' tests: a headless screen with the view framework, the test templates of
// tests/data/filter_dialogs/templates.json in front of the program's resources (30201 and 30202
// two filters' panels, 30203 a filter dialog without a panel item), an empty filter registry,
// and built-in test filters that note every call they get.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "view_framework/views_fixture.h"
#include "core/error_manager.h"
#include "external_code_interface/filter_registry.h"
#include "file/file_formats.h"
#include "host/resources/resources.h"

constexpr int32_t kTestKind = FLT_FILTER_KIND_ANIMATION_IMPORT;
constexpr int32_t kFormatA = fourcc("TFLA");
constexpr int32_t kFormatB = fourcc("TFLB");
constexpr int32_t kFormatC = fourcc("TFLC");
constexpr int16_t kPanelA = 30201;
constexpr int16_t kPanelB = 30202;
constexpr int16_t kDialogWithoutPanelItem = 30203;

// Test filters 0, 1, 2 ("A", "B", "C"). Each notes "<name> init", "<name> hit <item>" and
// "<name> cleanup"; a hit stores the filter's settings (a record of its format and kind, its
// value counting the hits) in the globals it is handed.
struct test_filters {
    static std::vector<std::string>& log() {
        static std::vector<std::string> calls;
        return calls;
    }
    template <int N>
    static int32_t entry(int32_t selector, intptr_t globals, intptr_t, intptr_t, intptr_t a4, intptr_t, intptr_t,
                         intptr_t, intptr_t) {
        const std::string name(1, char('A' + N));
        if (selector == 1) log().push_back(name + " init");
        if (selector == 2) log().push_back(name + " cleanup");
        if (selector == 4) {
            log().push_back(name + " hit " + std::to_string(*reinterpret_cast<const int16_t*>(a4)));
            settings_count_up(fdt_filter_export_file_directory_get_f(globals), format(N));
        }
        return selector == 1 || selector == 2 || selector == 4 ? 0 : 5;
    }
    static constexpr int32_t format(int n) { return n == 0 ? kFormatA : n == 1 ? kFormatB : kFormatC; }
    // The count kept in the filter's settings record (made when missing).
    static void settings_count_up(DT_DATA_HNDL globals, int32_t format) {
        DT_DATA_HNDL record = dt_data_element_hndl_find_f(globals, format, kTestKind);
        if (!record) record = fdt_filter_data_add_f(globals, format, kTestKind, DT_DATA_HEADER_SIZE + 4, 0);
        if (record) ++*reinterpret_cast<int32_t*>(reinterpret_cast<char*>(*record) + DT_DATA_HEADER_SIZE);
    }
    // Registers filter n of kind 4 under its format with that panel template (0: none).
    static void register_filter(int n, int16_t panel, const char* name) {
        static const exc_entry_type entries[] = {entry<0>, entry<1>, entry<2>};
        flt_filter_format_register_e(kTestKind, format(n), false, 0, name, entries[n], panel, 0, nullptr);
    }
};

class FilterDialogsTest : public ViewsTest {
protected:
    void SetUp() override {
        ViewsTest::SetUp();
        fm_file_kind_formats_register();
        flt_filter_registry_dispose();
        test_filters::log().clear();
        int16_t module = 0;
        ASSERT_EQ(hr_resource_file_open(std::string(ZV_TEST_DATA_DIR) + "/filter_dialogs/templates.json", 1, module),
                  0);
    }
    void TearDown() override {
        ViewsTest::TearDown();
        flt_filter_registry_dispose();
        hr_module_current_set(HR_PROGRAM_MODULE);
        em_error_reset();
    }
    // A directory for the filters' settings.
    static DT_DATA_HNDL globals_make() { return dt_data_directory_create_f(fourcc("TGLB")); }
};

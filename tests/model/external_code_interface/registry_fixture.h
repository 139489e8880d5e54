// The file formats registered and an empty filter registry for each test, emptied again afterwards (libraries still loaded
// unloaded), with no error left behind and no record leaked.
#pragma once

#include <gtest/gtest.h>

#include "core/error_manager.h"
#include "external_code_interface/filter_registry.h"
#include "file/file_formats.h"

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        fm_file_kind_formats_register(); // the format registry lives on: made before counting
        flt_filter_registry_dispose();
        em_error_reset();
        live_before_ = hm_live_handle_count();
    }
    void TearDown() override {
        flt_filter_registry_dispose();
        EXPECT_FALSE(em_error_occurred_f()) << "an error was left on the stack";
        em_error_reset();
        EXPECT_EQ(hm_live_handle_count(), live_before_) << "records or pointer numbers leaked";
    }

    // The formats of the kind's table, newest first.
    static std::vector<int32_t> formats(int32_t kind) {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < flt_filter_count_get_f(kind); ++i)
            out.push_back(flt_filter_format_get_by_index_f(kind, i));
        return out;
    }

    int32_t live_before_ = 0;
};

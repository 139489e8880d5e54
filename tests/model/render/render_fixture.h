// Records of the render model, with leak and error-stack checks around every test, the image
// filters registered, and a private folder for image files.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/error_manager.h"
#include "documents/document.h"
#include "dt_data/dt_data.h"
#include "external_code_interface/filter_registry.h"
#include "file/file_formats.h"
#include "file/file_manager.h"
#include "graphics_filters/graphics_filters.h"
#include "host/image/image.h"
#include "quaternion/matrix_stack.h"
#include "support/temporary_folder.h"

class RenderFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() { dc_initialize(); }

    void SetUp() override {
        em_error_reset();
        // Image files are read through the image filters; the format registry lives on.
        fm_file_kind_formats_register();
        qtg_import_file_formats_register_f();
        qtg_export_file_formats_register_f();
        live_before_ = hm_live_handle_count();
        folder_ = test_temporary_folder_make("zv-render");
        ASSERT_FALSE(folder_.empty());
    }
    void TearDown() override {
        for (DT_DATA_HNDL record : owned_) dt_data_dispose(record);
        hm_allocation_fail_after(0);
        EXPECT_FALSE(em_error_occurred_f()) << "an error was left on the stack";
        em_error_reset();
        EXPECT_EQ(hm_live_handle_count(), live_before_) << "records leaked";
        flt_filter_registry_dispose();
        std::filesystem::remove_all(folder_);
    }

    // A directory record standing for a dancer or a skeleton, disposed after the test.
    DT_DATA_HNDL owner() { return keep(dt_data_directory_create_f(fourcc("OWNR"))); }
    DT_DATA_HNDL keep(DT_DATA_HNDL record) {
        owned_.push_back(record);
        return record;
    }

    // A PNG file of w x h pixels, pixel i = 0xAARRGGBB value first + i, as a file identifier.
    FM_FILE_IDENTIFIER_TYPE png_file(const char* name, int32_t w, int32_t h, uint32_t first) {
        HI_IMAGE image;
        image.width = w;
        image.height = h;
        for (int32_t i = 0; i < w * h; ++i) {
            const uint32_t v = first + static_cast<uint32_t>(i);
            image.argb.insert(image.argb.end(), {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
        }
        const std::string path = folder_ + "/" + name;
        EXPECT_EQ(hi_image_write(path, image, HI_FORMAT_PNG), 0);
        FM_FILE_IDENTIFIER_TYPE id{};
        EXPECT_TRUE(fm_file_identifier_path_set_f(&id, path.c_str()));
        return id;
    }

    std::string folder_;
    std::vector<DT_DATA_HNDL> owned_;
    int32_t live_before_ = 0;
};

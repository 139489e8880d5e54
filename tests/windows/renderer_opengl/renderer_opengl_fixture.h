// A built-in renderer bound to a free-standing view (an off-screen frame of its size, drawn on
// Mesa's software rasterizer), small scenes of boxes in front of the camera, and the pixels of
// the finished frame read back. Records are counted around every test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "view_framework/view_enclosure.h"
#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "renderer_opengl/renderer_opengl.h"
#include "skeleton/part_fixture.h"

// A frame pixel as 0xAARRGGBB.
struct rgl_pixel {
    uint32_t value;
    int red() const { return int(value >> 16 & 0xff); }
    int green() const { return int(value >> 8 & 0xff); }
    int blue() const { return int(value & 0xff); }
};

class RendererOpenGl : public ::testing::Test {
protected:
    static constexpr int16_t kWidth = 64, kHeight = 48;
    static constexpr colour4f kRed{1, 0, 0, 1}, kBlue{0, 0, 1, 1}, kWhite{1, 1, 1, 1}, kBlack{0, 0, 0, 1};

    void SetUp() override {
        em_error_reset();
        live_before_ = hm_live_handle_count();
        view_ = new ven_view_enclosure_class;
        const gm_2d_rect_type bounds{0, 0, kHeight, kWidth};
        view_->init_view(0, 0, &bounds);
        renderer_ = rgl_renderer_opengl_create_f();
        ASSERT_TRUE(renderer_);
        ASSERT_EQ(renderer_->initialize_f(), LLR_DONE) << "OpenGL is missing";
        ASSERT_EQ(renderer_->view_set_f(view_), LLR_DONE);
    }
    void TearDown() override {
        if (renderer_) {
            EXPECT_EQ(renderer_->exit_f(), LLR_DONE);
            renderer_->reference_release_f();
        }
        view_->dispose();
        for (O3_OBJECT_3D_HNDL part : parts_) dt_data_dispose(part.as<DT_DATA_HEADER_TYPE_STRUCT>());
        for (DT_DATA_HNDL record : records_) dt_data_dispose(record);
        EXPECT_FALSE(em_error_occurred_f()) << "an error was left on the stack";
        em_error_reset();
        EXPECT_EQ(hm_live_handle_count(), live_before_) << "records leaked";
    }

    // A box part from lo to hi (in 2.14 units: 16384 is 1), kept until the end of the test.
    O3_OBJECT_3D_HNDL box(UN_COORD3 lo = {-8192, -8192, -8192}, UN_COORD3 hi = {8192, 8192, 8192}) {
        O3_OBJECT_3D_HNDL part = o3_object_create_f();
        parts_.push_back(part);
        part_box_add(part, lo, hi);
        return part;
    }
    DT_DATA_HNDL keep(DT_DATA_HNDL record) {
        records_.push_back(record);
        return record;
    }

    // A white directional light shining from the camera's side onto what stands before it.
    void light_from_camera() {
        coord3 towards_light{0, 0, -1};
        ASSERT_EQ(renderer_->dir_light_create_f(1, &kWhite, &towards_light, 0), LLR_DONE);
    }
    // Opens a frame on the background colour.
    void start(const colour4f& background = kBlue) {
        renderer_->color_background_set(background);
        ASSERT_EQ(renderer_->rendering_start_f(), LLR_DONE);
    }
    // The part submitted in a group moved to `at` (the camera looks along +z).
    void submit(O3_OBJECT_3D_HNDL part, coord3 at, DT_DATA_HNDL attributes = nullptr, const colour4f& diffuse = kRed) {
        renderer_->color_diffuse_set(diffuse);
        ASSERT_EQ(renderer_->group_begin_f(), LLR_DONE);
        ASSERT_EQ(renderer_->translate_f(&at), LLR_DONE);
        EXPECT_EQ(renderer_->object_3d_submit_f(part, attributes, 1.0f), LLR_DONE);
        ASSERT_EQ(renderer_->group_end_f(), LLR_DONE);
    }
    // Closes the frame and reads it back.
    void stop() {
        ASSERT_EQ(renderer_->rendering_stop_f(), LLR_DONE);
        DIP_DEVICE_INDEPENDENT_PIXMAP_TYPE* frame = renderer_->pixmap_get_f();
        ASSERT_TRUE(frame);
        width_ = frame->width;
        height_ = frame->height;
        pixels_.assign(static_cast<size_t>(width_) * height_, 0);
        for (int32_t v = 0; v < height_; ++v)
            std::memcpy(&pixels_[static_cast<size_t>(v) * width_],
                        static_cast<const uint8_t*>(frame->data) + static_cast<size_t>(v) * frame->row_bytes,
                        static_cast<size_t>(width_) * 4);
    }
    rgl_pixel at(int32_t h, int32_t v) const { return {pixels_[static_cast<size_t>(v) * width_ + h]}; }
    // Pixels of the frame within `tolerance` of the colour in each component.
    int count(colour4f c, int tolerance = 24) const {
        int n = 0;
        for (uint32_t p : pixels_) {
            const rgl_pixel x{p};
            n += std::abs(x.red() - int(c.red * 255)) <= tolerance &&
                 std::abs(x.green() - int(c.green * 255)) <= tolerance &&
                 std::abs(x.blue() - int(c.blue * 255)) <= tolerance;
        }
        return n;
    }

    ven_view_enclosure_class* view_ = nullptr;
    rgl_renderer_opengl_class* renderer_ = nullptr;
    std::vector<O3_OBJECT_3D_HNDL> parts_;
    std::vector<DT_DATA_HNDL> records_;
    std::vector<uint32_t> pixels_;
    int32_t width_ = 0, height_ = 0;
    int32_t live_before_ = 0;
};

// A white canvas whose port is the current port for the graphics manager tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "core/error_manager.h"
#include "host/gfx2d/gfx2d_fixture.h"
#include "platform/graphics_manager.h"

class GraphicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        em_error_reset();
        cv = std::make_unique<canvas>(64, 48);
        hg_current_port_set(cv->port());
        gm_clip_stack_top = -1;
    }
    void TearDown() override {
        hg_current_port_set(nullptr);
        cv.reset();
        em_error_reset();
    }
    std::unique_ptr<canvas> cv;
};

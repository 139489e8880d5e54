// The figure files' fixture with the window manager and the view framework over a screen the
// test opens, for figure views in windows; what views_open brought up is taken down before the
// figures' folder goes.
#pragma once

#include <gtest/gtest.h>

#include "host/events/events.h"
#include "host/screen/screen.h"
#include "platform/window.h"
#include "skeleton/figure_files_fixture.h"
#include "view_framework/view_framework_reset.h"
#include "view_framework/view_windows.h"

class FigureViewsFixture : public FigureFilesFixture {
protected:
    void TearDown() override {
        views_close();
        FigureFilesFixture::TearDown();
    }
    // After the screen opened: events, windows and the view framework.
    void views_open() {
        open_ = true;
        he_events_initialize();
        ASSERT_FALSE(wm_initialize());
        vw_initialize();
        vw_view_framework_install();
    }
    // Takes down what views_open brought up, and the screen; nothing when it did not run.
    void views_close() {
        if (!open_) return;
        open_ = false;
        view_framework_reset();
        wm_cleanup();
        he_events_close();
        hs_screen_close();
    }

private:
    bool open_ = false;
};

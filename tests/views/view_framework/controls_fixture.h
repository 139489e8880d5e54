// A shown window with a panel that records the child messages of the controls made in it,
// the platform's appearance controls on (the program's own set-up) unless a test turns
// them off for the self-drawn variants, and scripted mouse presses on the headless screen.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

#include "view_framework/view_item.h"
#include "core/environment_state.h"
#include "host/screen/screen.h"
#include "views_fixture.h"

// Records "sender-id message value" for every child message that reaches it.
class message_panel : public vic_view_item_class {
public:
    static message_panel* make(ve_view_class* parent, gm_2d_rect_type r = {0, 0, 0, 0}) {
        auto* panel = new message_panel;
        EXPECT_FALSE(panel->init_view_item_e(parent, 99, 2, r.top, r.left, r.bottom, r.right, 0, nullptr));
        return panel;
    }
    int32_t childs_message_f(ve_view_class* sender, int32_t message, intptr_t value) override {
        heard.push_back(std::to_string(sender ? sender->id_get_f() : -1) + " " + std::to_string(message) + " " +
                        std::to_string(value));
        return 0;
    }
    std::vector<std::string> heard;
};

class ControlsTest : public WindowTest {
protected:
    void SetUp() override {
        saved_appearance_ = en_appearance_version;
        en_appearance_version = appearance_;
        WindowTest::SetUp();
        panel_ = message_panel::make(win_);
    }
    void TearDown() override {
        WindowTest::TearDown();
        en_appearance_version = saved_appearance_;
    }
    // The window's content point (h, v) in global coordinates.
    gm_2d_point_type global(int16_t h, int16_t v) const {
        gm_2d_rect_type content{};
        vw_view_window_screen_rect_get(w_, &content);
        return {int16_t(content.top + v), int16_t(content.left + h)};
    }
    // Presses the left button at a content point now and lets it go `ticks` later.
    void press(int16_t h, int16_t v, uint32_t ticks) const {
        const gm_2d_point_type at = global(h, v);
        SDL_Event e{};
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = at.h;
        e.button.y = at.v;
        e.type = SDL_MOUSEBUTTONDOWN;
        hs_headless_event_push(e, hs_ticks_f());
        e.type = SDL_MOUSEBUTTONUP;
        hs_headless_event_push(e, hs_ticks_f() + ticks);
        EventRecord down{};
        EXPECT_TRUE(he_event_next_wait_f(HE_M_DOWN_MASK, &down, 5, nullptr));
    }

    int32_t appearance_ = 0x0110;
    int32_t saved_appearance_ = 0;
    message_panel* panel_ = nullptr;
};

// The same with the self-drawn variants.
class SelfDrawnControlsTest : public ControlsTest {
protected:
    SelfDrawnControlsTest() { appearance_ = 0; }
};

// The control panel's tempo and continuous-play items in a window of their own: where the
// marker stands for a tempo, what a drag sets, the blank item without a dance, the inverted
// button while playback loops, and a screenshot under SDL2.
#include "windows_layer_fixture.h"

#include "control_panel/control_panel_items.h"
#include "view_framework/view_item.h"
#include "view_framework/view_old.h"
#include "dance/dance.h"

namespace {

// Puts a tempo item and a continuous-play item into a small window and checks them against the
// dance's tempo and the preference they show. Positions are local to the window; drag turns them
// into screen events and runs the event loop, so that the items are reached the way a real mouse
// reaches them. The tempo item shows a dance only once that dance has a window, which is why
// dance_open makes both. The screenshot class runs the same setup on the SDL backend and compares
// pixels.
constexpr int16_t kTempoItem = 1, kContinuousItem = 2;
// A 250-pixel tempo item 14 high: the marker's half-width is 9 and its centre travels 200.
constexpr gm_2d_rect_type kTempoBounds{40, 20, 54, 270};
constexpr gm_2d_rect_type kContinuousBounds{70, 20, 102, 52};
// The marker's centre starts a half-width inside the track, so it runs from kTrackLeft + 9 to
// kTrackLeft + 209, with the middle at kTrackLeft + 109.
constexpr int16_t kHalf = 9, kLength = 200, kTrackLeft = 20 + TP_TRACK_INSET;

// Stands in the control panel's window kind with nothing but the two items under test.
class panel_window : public vwc_view_window_class {
public:
    bool create_e() override {
        // True means failure. The base goes first, since the items are created in a window that
        // must already be set up.
        if (vwc_view_window_class::create_e()) return true;
        const auto& t = kTempoBounds;
        const auto& c = kContinuousBounds;
        tempo = vio_view_item_old_class::view_item_create_f(this, kTempoItem, TP_TEMPO_ITEM_KIND, t.top, t.left,
                                                            t.bottom, t.right, 0, "");
        continuous = vio_view_item_old_class::view_item_create_f(this, kContinuousItem, CN_CONTINUOUS_PLAY_ITEM_KIND,
                                                                 c.top, c.left, c.bottom, c.right, 0, "");
        return !tempo || !continuous;
    }
    vio_view_item_old_class* tempo{};
    vio_view_item_old_class* continuous{};
};

class ControlPanelItems : public WindowsLayerTest {
protected:
    void SetUp() override {
        WindowsLayerTest::SetUp();
        // The window kind makes a panel_window only around this one creation. Setting it back to
        // nullptr keeps the test's class from being used for windows made later.
        vwt_class_function_new_install(VW_WINDOW_KIND_CONTROL_PANEL,
                                       []() -> vwc_view_window_class* { return new panel_window; });
        const gm_2d_rect_type frame{300, 400, 440, 720};
        panel_id_ = vw_view_window_create_f(VW_WINDOW_KIND_CONTROL_PANEL, -1, &frame, 0, "Tempo");
        vwt_class_function_new_install(VW_WINDOW_KIND_CONTROL_PANEL, nullptr);
        ASSERT_GE(panel_id_, 0);
        // The cast holds because the function installed above makes nothing but panel_window
        // objects.
        panel_ = static_cast<panel_window*>(vw_view_window_obj_get_f(panel_id_));
        vw_view_window_show(panel_id_);
        vw_view_window_select(panel_id_);
        vw_view_window_layer_maintain_do();
    }
    // A dance with a window, so that the items show its tempo.
    int32_t dance_open(float tempo) {
        int32_t document = -1;
        // EXPECT is used because this function returns a value, and gtest's ASSERT macros need one
        // that returns void.
        EXPECT_FALSE(dc_document_create_e(DC_KIND_DANCE, &document));
        const gm_2d_rect_type r{60, 20, 260, 380};
        EXPECT_NE(vw_view_window_create_f(VW_WINDOW_KIND_TIMELINE, document, &r, 0, "Timeline"), -1);
        dn_dance_tempo_set(document, tempo);
        return document;
    }
    int16_t apex_h(float tempo) const {
        // The polygon belongs to the caller and is disposed below. Its first point is the apex,
        // and a missing marker yields -1, which lies on no track and so fails the comparison too.
        gm_2d_polygon_hndl marker = tp_control_panel_polygon_get_f(panel_->tempo, tempo);
        EXPECT_TRUE(marker);
        const int16_t h = marker ? (*marker)->points[0].h : -1;
        gm_2d_polygon_dispose(marker);
        return h;
    }
    // A press on the local point, a move to another and the release there, through the event
    // loop: the press reaches the item as its click.
    void drag(gm_2d_point_type from, gm_2d_point_type to) {
        gm_2d_rect_type content{};
        vw_view_window_screen_rect_get(panel_id_, &content);
        uint32_t tick = hs_ticks_f();
        auto event = [&](uint32_t type, gm_2d_point_type p) {
            SDL_Event e{};
            e.type = type;
            // SDL_Event is a union, so the coordinates must go into the member that fits the
            // event's type.
            if (type == SDL_MOUSEMOTION) {
                e.motion.x = content.left + p.h;
                e.motion.y = content.top + p.v;
            } else {
                e.button.button = SDL_BUTTON_LEFT;
                e.button.x = content.left + p.h;
                e.button.y = content.top + p.v;
            }
            hs_headless_event_push(e, tick += 3);
        };
        // All three events are queued before the loop runs, so the move and the release are
        // already waiting when the press is handled.
        event(SDL_MOUSEBUTTONDOWN, from);
        event(SDL_MOUSEMOTION, to);
        event(SDL_MOUSEBUTTONUP, to);
        for (int i = 0; i < 6; ++i) ev_event_handle_e(0);
    }

    int32_t panel_id_ = -1;
    panel_window* panel_ = nullptr;
};

TEST_F(ControlPanelItems, TheMarkerStandsOnTheLogScaleFromATenthToTen) {
    struct place_case {
        float tempo;
        int16_t apex;
    };
    // The logarithm of the tempo runs from -1 to 1 over 200 pixels: 0.1 stands at 0, 1 at 100 and
    // 10 at 200.
    const place_case cases[] = {
        {1.0f, int16_t(kTrackLeft + kHalf + kLength / 2)}, // the middle tick
        {0.1f, int16_t(kTrackLeft + kHalf)},
        {10.0f, int16_t(kTrackLeft + kHalf + kLength)},
    };
    for (const place_case& c : cases) EXPECT_EQ(apex_h(c.tempo), c.apex) << c.tempo;
}

TEST_F(ControlPanelItems, WithoutADanceTheTempoIsZeroAndClicksDoNothing) {
    EXPECT_EQ(tp_control_panel_tempo_get_f(panel_->tempo), 0.0f);
    int32_t document = -1;
    ASSERT_FALSE(dc_document_create_e(DC_KIND_DANCE, &document));
    EXPECT_EQ(tp_control_panel_tempo_get_f(panel_->tempo), 0.0f) << "a dance without a window";
    dn_dance_tempo_set(document, 2.0f);
    const int16_t v = int16_t(kTempoBounds.top + 8);
    // On a live item this drag would end near the low end of the scale, so a tempo still at 2
    // shows that it was ignored.
    drag({v, int16_t(kTrackLeft + 100)}, {v, int16_t(kTrackLeft + 20)});
    EXPECT_FLOAT_EQ(dn_dance_tempo_get_f(document), 2.0f) << "the blank item ignores clicks";
    const gm_2d_rect_type r{60, 20, 260, 380};
    ASSERT_NE(vw_view_window_create_f(VW_WINDOW_KIND_TIMELINE, document, &r, 0, "Timeline"), -1);
    EXPECT_FLOAT_EQ(tp_control_panel_tempo_get_f(panel_->tempo), 2.0f);
}

TEST_F(ControlPanelItems, ADragSetsTheTempoInTenPixelSteps) {
    const int32_t document = dance_open(1.0f);
    const int16_t centre = int16_t(kTrackLeft + kHalf + kLength / 2);
    const int16_t v = int16_t(kTempoBounds.top + 8);
    // Under 10 pixels from the track's start: exactly a tenth.
    drag({v, centre}, {v, int16_t(centre - (kLength / 2) + 5)});
    EXPECT_FLOAT_EQ(dn_dance_tempo_get_f(document), 0.1f);
    // To the far end: ten.
    drag({v, int16_t(kTrackLeft + kHalf)}, {v, int16_t(kTrackLeft + kHalf + kLength + 5)});
    EXPECT_FLOAT_EQ(dn_dance_tempo_get_f(document), 10.0f);
    // Released far outside the track: refused, the tempo stays.
    drag({v, int16_t(kTrackLeft + kHalf + kLength)}, {int16_t(v + 80), int16_t(kTrackLeft + 60)});
    EXPECT_FLOAT_EQ(dn_dance_tempo_get_f(document), 10.0f);
}

TEST_F(ControlPanelItems, ATrackNoWiderThanTheMarkerKeepsTheTempo) {
    const int32_t document = dance_open(3.0f);
    // 14 high gives a marker 18 wide: a track of 18 leaves it nowhere to travel.
    const gm_2d_rect_type narrow{kTempoBounds.top, kTempoBounds.left, kTempoBounds.bottom,
                                 int16_t(kTempoBounds.left + 2 * TP_TRACK_INSET + 2 * kHalf)};
    panel_->tempo->bounds_set(&narrow);
    const int16_t v = int16_t(kTempoBounds.top + 8);
    // The travel is 18 - 18 = 0, so no position can be turned into a tempo and the old value has
    // to stand.
    drag({v, int16_t(kTrackLeft + kHalf)}, {v, int16_t(kTrackLeft + kHalf + 3)});
    EXPECT_FLOAT_EQ(dn_dance_tempo_get_f(document), 3.0f);
}

class ControlPanelItemsScreenshot : public ControlPanelItems {
protected:
    void SetUp() override {
        // SDL reads this variable when its video starts, so it must be set before the base SetUp.
        // The 1 replaces a value that is already there.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        ControlPanelItems::SetUp();
    }
    hs_backend_kind backend() const override { return HS_BACKEND_SDL; }
};

TEST_F(ControlPanelItemsScreenshot, TheTempoScaleAndTheContinuousPlayButtonInvertedWhileSet) {
    dance_open(1.0f);
    ASSERT_FALSE(pf_preferences_initialize_e());
    DT_DATA_HNDL record = pf_preferences_hndl_get_f(DT_DATA_KIND_PREFERENCES);
    ASSERT_TRUE(record);
    auto* preferences = reinterpret_cast<PF_PREFERENCES_TYPE*>(*record);
    // The pointer leads into the preferences record itself, so this takes effect without a setter.
    // It is set to 0 so that the first picture does not depend on the default.
    preferences->continuous_play = 0;
    vw_view_window_select(panel_id_);
    vw_view_window_touch(panel_id_, nullptr);
    updates_run();
    const std::vector<uint32_t> off = screen_read("control_panel_tempo_continuous_off.png");
    preferences->continuous_play = 1;
    // Changing the record does not redraw anything, so the window is marked for update before the
    // second picture.
    vw_view_window_touch(panel_id_, nullptr);
    updates_run();
    const std::vector<uint32_t> on = screen_read("control_panel_tempo_continuous_on.png");
    const int h = kContinuousBounds.left + 4, v = kContinuousBounds.top + 3;
    EXPECT_NE(pixel_at(off, panel_id_, h, v), pixel_at(on, panel_id_, h, v)) << "inverted while set";
    // The marker at tempo 1 stands under the middle tick: ink just below the apex.
    const int apex = kTrackLeft + kHalf + kLength / 2;
    // The row is 4 + 9 - 1 = 12 pixels below the item's top, still inside its height of 14. The
    // mask drops the alpha byte, so only the colour is compared with white.
    EXPECT_NE(pixel_at(on, panel_id_, apex, kTempoBounds.top + 4 + kHalf - 1) & 0xFFFFFF, 0xFFFFFFu);
}

} // namespace

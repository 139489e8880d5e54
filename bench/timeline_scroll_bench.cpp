// Scrolling the timeline of a big dance (20 dancers x 10,000 frames, a body key on every frame,
// no two bodies alike) on the headless screen, one wheel notch a step: the event loop takes the
// turn and the screen is shown. Each step is measured beside a plain repaint of a window of the same size in the same
// run (the wheel turn taken, the whole window erased and framed, the screen shown): the
// `vs_plain` counter is a step's time over the plain repaint's.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <chrono>

#include "view_framework/view_item_functions.h"
#include "view_framework/view_windows.h"
#include "core/environment_state.h"
#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "dance/dance_document.h"
#include "windows/windows_install.h"
#include "documents/document.h"
#include "file/file_formats.h"
#include "gen/fraction.h"
#include "host/events/events.h"
#include "host/gfx2d/gfx2d.h"
#include "host/resources/resources.h"
#include "host/screen/screen.h"
#include "platform/dialog.h"
#include "platform/event_loop.h"
#include "platform/window.h"
#include "quaternion/matrix_stack.h"
#include "skeleton/joint_map_list.h"
#include "skeleton/skeleton_file.h"
#include "timeline/time_view.h"
#include "timeline/timeline_window.h"
#include "tools/big_dance.h"
#include "headless_program.h"

namespace {

constexpr int32_t kScreenWidth = 1280;
constexpr int32_t kScreenHeight = 1024;

struct scroll_scene {
    int32_t window = -1;
    tv_time_view_class* view = nullptr;
    hs_point over_view; // where the wheel turns, global
    int32_t plain = 0;  // the host window repainted plainly
    hg_port* plain_port = nullptr;
};

// Takes every event waiting (the wheel turn and any update it leaves), then shows the screen.
void events_take() {
    while (he_event_avail_f(HE_EVERY_EVENT, nullptr)) ev_event_handle_e(0);
    hs_screen_present();
}

void wheel_post(hs_point where, int32_t lines, bool horizontal) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.mouseX = where.h;
    e.wheel.mouseY = where.v;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    if (horizontal)
        e.wheel.x = lines;
    else
        e.wheel.y = -lines;
    hs_headless_event_push(e, hs_ticks_f());
}

scroll_scene& scene() {
    static scroll_scene s = [] {
        scroll_scene made;
        bench_headless_windows_start(kScreenWidth, kScreenHeight, "bench");
        const int32_t document = bd_big_dance_make_f(hr_resources_folder(), 20, 10000, 1);
        if (document == -1) return made;
        hs_rect available{};
        hs_screen_available_rect_get(&available);
        const gm_2d_rect_type r{int16_t(available.top + 24), 4, int16_t(available.bottom - 4),
                                int16_t(available.right - 4)};
        made.window = vw_view_window_create_f(VW_WINDOW_KIND_TIMELINE, document, &r, 0, "Timeline");
        vw_view_window_show(made.window);
        vw_view_window_layer_maintain_do();
        made.view = dynamic_cast<tv_time_view_class*>(vi_view_item_hndl_get_f(made.window, TL_ITEM_TIME_VIEW));
        gm_2d_rect_type content{}, b{};
        vw_view_window_screen_rect_get(made.window, &content);
        made.view->bounds_get(&b);
        made.over_view = {int16_t(content.top + b.top + 200), int16_t(content.left + b.left + 300)};
        events_take();
        // The plain window: the same size, behind the timeline, repainted whole at every step.
        const hs_rect plain{content.top, content.left, int16_t(content.top + r.bottom - r.top),
                            int16_t(content.left + r.right - r.left)};
        made.plain = hs_window_create_f(plain, HS_FRAME_DOCUMENT, 0, HS_WINDOW_VISIBLE);
        hs_window_validate(made.plain, nullptr);
        const hs_surface* pixels = hs_window_content_surface_get_f(made.plain);
        const hg_surface surface{pixels->width, pixels->height, pixels->stride, pixels->pixels};
        made.plain_port = hg_port_create(&surface, 0, 0);
        return made;
    }();
    return s;
}

// A plain repaint: the wheel turn taken, the whole window erased and a frame drawn, shown.
double plain_repaint_seconds(const scroll_scene& s) {
    const auto start = std::chrono::steady_clock::now();
    wheel_post(s.over_view, 1, false);
    EventRecord event{};
    he_event_next_wait_f(HE_EVERY_EVENT, &event, 0, nullptr);
    const hg_rect whole = hg_port_rect_get(s.plain_port);
    hg_rect_draw(s.plain_port, whole, HG_ERASE);
    hg_rect_draw(s.plain_port, whole, HG_FRAME);
    hs_screen_present();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Wheel steps of one line along an axis. Back and forth (`unseen` false) across `span` steps,
// so that half the steps show bodies drawn before; or always onto bodies not seen yet: frames
// forward only, rows down from the top, going back up (not timed) 30 frames further right.
void scroll_steps(benchmark::State& state, bool horizontal, bool unseen) {
    scroll_scene& s = scene();
    if (!s.view) {
        state.SkipWithError("the big dance could not be made");
        return;
    }
    const int16_t axis = horizontal ? VIC_AXIS_HORIZONTAL : VIC_AXIS_VERTICAL;
    auto place = [&](int32_t row, int32_t frame) {
        s.view->scroll_value_set_f(VIC_AXIS_VERTICAL, row);
        s.view->scroll_value_set_f(VIC_AXIS_HORIZONTAL, frame);
        s.view->scroll();
        events_take();
    };
    int32_t frame = unseen ? 2000 : 0; // the unseen runs start where nothing was shown yet
    place(0, frame);
    const int32_t span = horizontal ? 200 : 12;
    int32_t step = 0;
    double scrolled = 0, plain = 0;
    const int32_t draws = s.view->draw_count_get_f();
    const int32_t bodies = s.view->body_pictures_get_f().drawn_get_f();
    for (auto _ : state) {
        if (unseen && !horizontal && s.view->scroll_value_get_f(axis) == s.view->scroll_max_get_f(axis)) {
            frame += 30;
            place(0, frame);
        }
        const int32_t direction = unseen || (step / span) % 2 == 0 ? 1 : -1;
        const auto start = std::chrono::steady_clock::now();
        wheel_post(s.over_view, direction, horizontal);
        events_take();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        scrolled += seconds;
        plain += plain_repaint_seconds(s);
        ++step;
    }
    state.counters["vs_plain"] = plain > 0 ? scrolled / plain : 0;
    state.counters["plain_ms"] = step > 0 ? plain * 1000 / step : 0;
    state.counters["draws"] = step > 0 ? double(s.view->draw_count_get_f() - draws) / step : 0;
    state.counters["bodies_drawn"] = step > 0 ? double(s.view->body_pictures_get_f().drawn_get_f() - bodies) / step : 0;
}

void BM_TimelineScrollRows(benchmark::State& state) { scroll_steps(state, false, false); }
void BM_TimelineScrollFrames(benchmark::State& state) { scroll_steps(state, true, false); }
void BM_TimelineScrollRowsUnseen(benchmark::State& state) { scroll_steps(state, false, true); }
void BM_TimelineScrollFramesUnseen(benchmark::State& state) { scroll_steps(state, true, true); }

} // namespace

BENCHMARK(BM_TimelineScrollRows)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(48);
BENCHMARK(BM_TimelineScrollFrames)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(400);
BENCHMARK(BM_TimelineScrollRowsUnseen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(48);
BENCHMARK(BM_TimelineScrollFramesUnseen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(400);

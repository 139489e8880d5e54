// Movie backgrounds behind the stage, on the headless screen:
// - BM_BackgroundStepsAgainstBareDecoding: a 640 x 480 movie (MPEG-4, a key frame every 12) as
//   the background of a stage view showing it at that size, stepped to a dance frame and drawn
//   (its cached picture rebuilt) into an off-screen buffer per step, forward and in random order, against bare libavcodec
//   decoding and scaling of the same frames in the same run. Counters (ms per step):
//   `background_forward`, `bare_forward`, `background_random`, `bare_random`, and
//   `forward_ratio` and `random_ratio` (background over bare; 1.3 at most forward).
// - BM_StagePlaybackWithBackground: the twenty walking dancers of the stage playback bench
//   played over that movie, every frame drawn; `ratio_to_30_fps` must stay above 1.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <random>

#include "bench_folder.h"
#include "host/gfx2d/gfx2d.h"
#include "movie_decode.h"
#include "movies/movie_backgrounds.h"
#include "stage_scene.h"

namespace {

using namespace movie_bench;

// The stage scene with the test movie behind its stage; the movie's folder goes with it.
struct background_scene {
    stage_scene scene;
    std::string folder = bench_folder_make("movie-background");
    qmv_quicktime_movie_view_class* background = nullptr;
    std::string path;

    background_scene() {
        en_quick_time_version = qtu_movies_enter_f();
        path = folder + "/background.mov";
        if (!scene.view || !movie_make(path)) return;
        // The view 20 pixels taller than the movie (the room a movie view keeps for its bar),
        // so the background shows at its own 640 x 480.
        vwc_view_window_class* window = vw_view_window_obj_get_f(scene.window);
        window->size_set(int16_t(kInfoWidth + kViewWidth + kBar), int16_t(kViewHeight + QMV_BAR_ROOM + kBar));
        window->resize();
        FM_FILE_IDENTIFIER_TYPE file{};
        if (!fm_file_identifier_path_set_f(&file, path.c_str())) return;
        if (!mbg_window_movie_backgrounds_add_from_file_f(scene.window, &file)) return;
        for (int32_t i = 0; i < scene.view->child_count_get_f(); ++i)
            if (auto* view = dynamic_cast<qmv_quicktime_movie_view_class*>(scene.view->child_get_f(i)))
                background = view;
    }
    ~background_scene() { std::filesystem::remove_all(folder); }

    // Steps through the frames in order, each picture drawn (through the background's cache)
    // into an off-screen buffer of the view's size, as the stage's drawing takes it.
    double steps_ms(const std::vector<int32_t>& order) {
        gm_2d_rect_type bounds{};
        background->bounds_get(&bounds);
        std::vector<uint32_t> buffer(size_t(kViewWidth) * size_t(kViewHeight + QMV_BAR_ROOM));
        hg_surface surface{kViewWidth, kViewHeight + QMV_BAR_ROOM, kViewWidth * 4,
                           reinterpret_cast<uint8_t*>(buffer.data())};
        hg_port* port = hg_port_create(&surface, bounds.left, bounds.top);
        hg_port* before = hg_current_port_get();
        hg_current_port_set(port);
        const auto start = std::chrono::steady_clock::now();
        for (int32_t f : order) {
            scene.view->movie_backgrounds_step(f);
            background->draw();
            benchmark::DoNotOptimize(buffer.data());
        }
        const double ms = milliseconds_since(start);
        hg_current_port_set(before);
        hg_port_dispose(port);
        return ms;
    }
};

void BM_BackgroundStepsAgainstBareDecoding(benchmark::State& state) {
    background_scene b;
    if (!b.background) {
        state.SkipWithError("the background could not be made");
        return;
    }
    // Dance frames at 30 a second are the movie's frames.
    std::vector<int32_t> forward(kFrames), random(kFrames);
    for (int32_t f = 0; f < kFrames; ++f) forward[size_t(f)] = random[size_t(f)] = f;
    std::shuffle(random.begin(), random.end(), std::mt19937(56));
    double gf = 0, bf = 0, gr = 0, br = 0;
    for (auto _ : state) {
        gf += b.steps_ms(forward);
        bf += bare_ms(b.path, forward);
        gr += b.steps_ms(random);
        br += bare_ms(b.path, random);
    }
    const double steps = double(state.iterations()) * kFrames;
    state.counters["background_forward"] = gf / steps;
    state.counters["bare_forward"] = bf / steps;
    state.counters["background_random"] = gr / steps;
    state.counters["bare_random"] = br / steps;
    state.counters["forward_ratio"] = bf > 0 ? gf / bf : 0;
    state.counters["random_ratio"] = br > 0 ? gr / br : 0;
}
BENCHMARK(BM_BackgroundStepsAgainstBareDecoding)->Unit(benchmark::kMillisecond)->Iterations(3);

// As the stage playback bench, in the stage's own outline style, over the movie.
void BM_StagePlaybackWithBackground(benchmark::State& state) {
    background_scene b;
    if (!b.background || dn_dancer_count_get_f(b.scene.document) != kStageDancers) {
        state.SkipWithError("the stage could not be made");
        return;
    }
    svc_stage_view_body_type_set(b.scene.view, 16);
    int64_t frames = 0;
    for (auto _ : state) {
        sg_stage_current_frame_set(b.scene.window, 0);
        sg_stage_animate_start(b.scene.window, DW_PLAY_DANCE, nullptr, false);
        DT_DATA_HNDL playing = dw_dance_window_animate_data_get_f(b.scene.window);
        if (!playing) {
            state.SkipWithError("no playback");
            return;
        }
        da_animate_data_get_f(playing)->timer_in_use = 0;
        b.scene.view->idle();
        frames += kStageFrames;
    }
    state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    state.counters["ratio_to_30_fps"] =
        benchmark::Counter(static_cast<double>(frames) / kStageFloorFps, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StagePlaybackWithBackground)->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace

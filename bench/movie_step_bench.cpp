// Stepping a 640 x 480 movie (MPEG-4, a key frame every 12) through host/movie's player, one
// image drawn into a 32-bit buffer per step, forward and in random order, against bare
// libavcodec decoding and scaling of the same frames in the same run. Counters (ms per step):
// `player_forward`, `bare_forward`, `player_random`, `bare_random`, and `forward_ratio` and
// `random_ratio` (player over bare; aim 1.3 at most forward).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench_folder.h"
#include "movie_decode.h"

namespace {

using namespace movie_bench;

double player_ms(const std::string& path, const std::vector<int32_t>& order) {
    HMV_PLAYER* p = nullptr;
    if (hmv_player_open(path, &p) != 0) return -1;
    std::vector<uint32_t> out(size_t(kWidth) * kHeight);
    const auto start = std::chrono::steady_clock::now();
    for (int32_t f : order) {
        hmv_player_time_set(p, f * kUnitsPerFrame);
        hmv_player_frame_draw_f(p, out.data(), kWidth, kHeight, kWidth * 4);
        benchmark::DoNotOptimize(out.data());
    }
    const double ms = milliseconds_since(start);
    hmv_player_dispose(p);
    return ms;
}

void BM_MovieStepsAgainstBareDecoding(benchmark::State& state) {
    const std::string folder = bench_folder_make("movie-step");
    const std::string path = folder + "/steps.mov";
    if (!movie_make(path)) {
        state.SkipWithError("the movie could not be made");
        std::filesystem::remove_all(folder);
        return;
    }
    std::vector<int32_t> forward(kFrames), random(kFrames);
    for (int32_t f = 0; f < kFrames; ++f) forward[size_t(f)] = random[size_t(f)] = f;
    std::shuffle(random.begin(), random.end(), std::mt19937(56));
    double pf = 0, bf = 0, pr = 0, br = 0;
    for (auto _ : state) {
        pf += player_ms(path, forward);
        bf += bare_ms(path, forward);
        pr += player_ms(path, random);
        br += bare_ms(path, random);
    }
    std::filesystem::remove_all(folder);
    const double steps = double(state.iterations()) * kFrames;
    state.counters["player_forward"] = pf / steps;
    state.counters["bare_forward"] = bf / steps;
    state.counters["player_random"] = pr / steps;
    state.counters["bare_random"] = br / steps;
    state.counters["forward_ratio"] = bf > 0 ? pf / bf : 0;
    state.counters["random_ratio"] = br > 0 ? pr / br : 0;
}
BENCHMARK(BM_MovieStepsAgainstBareDecoding)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

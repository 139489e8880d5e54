// 300 frames of 640 x 480 written as a run-length (qtrle) movie by the program's movie writer,
// against the ffmpeg command line encoding the same raw frames to the same codec, timed in the
// same run. Counters: `writer_ms` and `ffmpeg_ms` (one movie each) and `ratio` (writer over
// ffmpeg; aim 1.2 at most). Without an ffmpeg command the benchmark reports an error.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "host/movie/movie.h"

namespace {

constexpr int32_t kWidth = 640, kHeight = 480, kFrames = 300;

// An animation's frames: a soft background with a block and a band moving over it, as a
// rendered stage changes between frames.
const std::vector<uint32_t>& frames() {
    static const std::vector<uint32_t> pixels = [] {
        std::vector<uint32_t> p(size_t(kWidth) * kHeight * kFrames);
        for (int32_t f = 0; f < kFrames; ++f)
            for (int32_t y = 0; y < kHeight; ++y)
                for (int32_t x = 0; x < kWidth; ++x) {
                    uint32_t c = 0xFF000000u | uint32_t(40 + y / 4) << 16 | uint32_t(60 + x / 8) << 8 | 120u;
                    const int32_t bx = (f * 3) % (kWidth - 80), by = 100 + (f * 2) % 200;
                    if (x >= bx && x < bx + 80 && y >= by && y < by + 120) c = 0xFFE0A050u ^ uint32_t((x - bx) * 3);
                    if (((x + f * 5) / 16) % 7 == 0 && y > 380) c = 0xFF202020u;
                    p[(size_t(f) * kHeight + size_t(y)) * kWidth + size_t(x)] = c;
                }
        return p;
    }();
    return pixels;
}

double milliseconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_RunLengthMovieAgainstTheFfmpegCommand(benchmark::State& state) {
    if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0) {
        state.SkipWithError("no ffmpeg command");
        return;
    }
    const std::string folder = "/tmp/zv-movie-bench-" + std::to_string(getpid());
    std::filesystem::create_directories(folder);
    const std::string raw = folder + "/frames.raw";
    // The raw frames as bytes blue, green, red, alpha: the same memory as the 0xAARRGGBB values here.
    std::ofstream(raw, std::ios::binary)
        .write(reinterpret_cast<const char*>(frames().data()), std::streamsize(frames().size() * 4));
    const std::string command = "ffmpeg -v error -y -f rawvideo -pix_fmt bgra -s 640x480 -r 30 -i '" + raw +
                                "' -c:v qtrle '" + folder + "/ffmpeg.mov'";
    HMV_MOVIE_SETTINGS settings;
    settings.codec_type = 0x726C6520u; // 'rle '
    settings.width = kWidth;
    settings.height = kHeight;
    settings.rate_numerator = 30;
    settings.depth = 32;
    double writer_ms = 0, ffmpeg_ms = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        HMV_MOVIE* movie = nullptr;
        if (hmv_movie_create(folder + "/writer.mov", settings, &movie) != 0) {
            state.SkipWithError("the movie could not be made");
            break;
        }
        for (int32_t f = 0; f < kFrames; ++f)
            hmv_movie_frame_add(movie, frames().data() + size_t(f) * kWidth * kHeight, kWidth * 4, true);
        if (hmv_movie_close(movie, true) != 0) {
            state.SkipWithError("the movie could not be finished");
            break;
        }
        writer_ms += milliseconds_since(start);
        start = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("the ffmpeg command failed");
            break;
        }
        ffmpeg_ms += milliseconds_since(start);
    }
    std::filesystem::remove_all(folder);
    const double runs = double(state.iterations());
    state.counters["writer_ms"] = writer_ms / runs;
    state.counters["ffmpeg_ms"] = ffmpeg_ms / runs;
    state.counters["ratio"] = ffmpeg_ms > 0 ? writer_ms / ffmpeg_ms : 0;
}
BENCHMARK(BM_RunLengthMovieAgainstTheFfmpegCommand)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

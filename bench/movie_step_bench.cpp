// Stepping a 640 x 480 movie (MPEG-4, a key frame every 12) through host/movie's player, one
// image drawn into a 32-bit buffer per step, forward and in random order, against bare
// libavcodec decoding and scaling of the same frames in the same run. Counters (ms per step):
// `player_forward`, `bare_forward`, `player_random`, `bare_random`, and `forward_ratio` and
// `random_ratio` (player over bare; aim 1.3 at most forward).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include "host/movie/movie.h"

namespace {

constexpr int32_t kWidth = 640, kHeight = 480, kFrames = 120, kUnitsPerFrame = HMV_TIME_SCALE / 30;

double milliseconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

bool movie_make(const std::string& path) {
    HMV_MOVIE_SETTINGS s;
    s.codec_type = 0x6D703476u; // 'mp4v'
    s.width = kWidth;
    s.height = kHeight;
    s.rate_numerator = 30;
    s.key_frame_rate = 12;
    HMV_MOVIE* m = nullptr;
    if (hmv_movie_create(path, s, &m) != 0) return false;
    std::vector<uint32_t> p(size_t(kWidth) * kHeight);
    for (int32_t f = 0; f < kFrames; ++f) {
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x) {
                uint32_t c = 0xFF000000u | uint32_t(40 + y / 4) << 16 | uint32_t(60 + x / 8) << 8 | 120u;
                const int32_t bx = (f * 4) % (kWidth - 80), by = 100 + (f * 2) % 200;
                if (x >= bx && x < bx + 80 && y >= by && y < by + 120) c = 0xFFE0A050u ^ uint32_t((x - bx) * 3);
                p[size_t(y) * kWidth + size_t(x)] = c;
            }
        hmv_movie_frame_add(m, p.data(), kWidth * 4, false);
    }
    return hmv_movie_close(m, true) == 0;
}

// Bare decoding: the frames in `order` decoded (seeking back to a key frame when a frame lies
// behind the last one decoded) and scaled to BGRA.
double bare_ms(const std::string& path, const std::vector<int32_t>& order) {
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return -1;
    avformat_find_stream_info(format, nullptr);
    const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    AVStream* stream = format->streams[index];
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    AVCodecContext* dec = avcodec_alloc_context3(codec);
    dec->thread_count = 1;
    avcodec_parameters_to_context(dec, stream->codecpar);
    avcodec_open2(dec, codec, nullptr);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    SwsContext* scaler = nullptr;
    std::vector<uint32_t> out(size_t(kWidth) * kHeight);
    const int64_t per_frame = av_rescale_q(1, {1, 30}, stream->time_base);
    int64_t last = INT64_MAX;
    const auto start = std::chrono::steady_clock::now();
    for (int32_t f : order) {
        const int64_t target = f * per_frame;
        if (last == INT64_MAX || target <= last || f - last / per_frame > 60) {
            av_seek_frame(format, index, target, AVSEEK_FLAG_BACKWARD);
            avcodec_flush_buffers(dec);
        }
        for (bool got = false; !got;) {
            if (avcodec_receive_frame(dec, frame) == 0) {
                last = frame->best_effort_timestamp;
                got = last >= target;
                continue;
            }
            if (av_read_frame(format, packet) < 0) break;
            if (packet->stream_index == index) avcodec_send_packet(dec, packet);
            av_packet_unref(packet);
        }
        scaler = sws_getCachedContext(scaler, frame->width, frame->height, AVPixelFormat(frame->format), kWidth, kHeight,
                                      AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
        uint8_t* planes[1] = {reinterpret_cast<uint8_t*>(out.data())};
        const int strides[1] = {kWidth * 4};
        sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
        benchmark::DoNotOptimize(out.data());
    }
    const double ms = milliseconds_since(start);
    sws_freeContext(scaler);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&dec);
    avformat_close_input(&format);
    return ms;
}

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
    const std::string folder = "/tmp/zv-movie-step-bench-" + std::to_string(getpid());
    std::filesystem::create_directories(folder);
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

// 300 frames of 640 x 480 written as a run-length (qtrle) movie by the program's movie writer,
// against FFmpeg's own pipeline driven through its libraries in the same process: the same
// frames from memory converted by libswscale, encoded by libavcodec's qtrle encoder and muxed
// into a .mov, as the ffmpeg command does. Each run times both, in alternating order; the
// counters are medians over the runs (`writer_ms`, `ffmpeg_ms`, `ratio` = writer over ffmpeg,
// aim 1.2 at most), with the machine's load average before and after (the machine is shared).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include "bench_folder.h"
#include "bench_runs.h"
#include "host/movie/movie.h"

namespace {

constexpr int32_t kWidth = 640, kHeight = 480, kFrames = 300, kRate = 30;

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

const uint32_t* frame_pixels(int32_t f) { return frames().data() + size_t(f) * kWidth * kHeight; }

double milliseconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The program's writer: every frame handed over as the recorder hands it (its alpha not kept),
// then closed.
bool writer_run(const std::string& path) {
    HMV_MOVIE_SETTINGS settings;
    settings.codec_type = 0x726C6520u; // 'rle '
    settings.width = kWidth;
    settings.height = kHeight;
    settings.rate_numerator = kRate;
    settings.depth = 32;
    HMV_MOVIE* movie = nullptr;
    if (hmv_movie_create(path, settings, &movie) != 0) return false;
    bool ok = true;
    for (int32_t f = 0; f < kFrames && ok; ++f)
        ok = hmv_movie_frame_add(movie, frame_pixels(f), kWidth * 4, false) == 0;
    return hmv_movie_close(movie, ok) == 0 && ok;
}

// FFmpeg's own pipeline: the frames from memory as BGR0 through swscale into the encoder's ARGB,
// qtrle, the mov muxer; what
// `ffmpeg -f rawvideo -pix_fmt bgr0 -i - -c:v qtrle -pix_fmt argb out.mov` runs.
bool ffmpeg_run(const std::string& path) {
    const AVCodec* codec = avcodec_find_encoder_by_name("qtrle");
    AVFormatContext* out = nullptr;
    if (!codec || avformat_alloc_output_context2(&out, nullptr, "mov", path.c_str()) < 0) return false;
    AVStream* stream = avformat_new_stream(out, nullptr);
    AVCodecContext* encoder = avcodec_alloc_context3(codec);
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    SwsContext* converter = sws_getContext(kWidth, kHeight, AV_PIX_FMT_BGR0, kWidth, kHeight, AV_PIX_FMT_ARGB,
                                           SWS_BICUBIC, nullptr, nullptr, nullptr);
    bool ok = stream && encoder && frame && packet && converter;
    if (ok) {
        encoder->width = kWidth;
        encoder->height = kHeight;
        encoder->pix_fmt = AV_PIX_FMT_ARGB;
        encoder->time_base = {1, kRate};
        encoder->framerate = {kRate, 1};
        if (out->oformat->flags & AVFMT_GLOBALHEADER) encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        frame->format = encoder->pix_fmt;
        frame->width = kWidth;
        frame->height = kHeight;
        ok = avcodec_open2(encoder, codec, nullptr) >= 0 &&
             avcodec_parameters_from_context(stream->codecpar, encoder) >= 0 && av_frame_get_buffer(frame, 0) >= 0 &&
             avio_open(&out->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0;
        stream->time_base = encoder->time_base;
    }
    ok = ok && avformat_write_header(out, nullptr) >= 0;
    const auto drain = [&] {
        while (avcodec_receive_packet(encoder, packet) == 0) {
            packet->duration = 1;
            av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
            packet->stream_index = stream->index;
            if (av_interleaved_write_frame(out, packet) < 0) return false;
        }
        return true;
    };
    for (int32_t f = 0; f < kFrames && ok; ++f) {
        const uint8_t* planes[1] = {reinterpret_cast<const uint8_t*>(frame_pixels(f))};
        const int strides[1] = {kWidth * 4};
        ok = av_frame_make_writable(frame) >= 0 &&
             sws_scale(converter, planes, strides, 0, kHeight, frame->data, frame->linesize) == kHeight;
        frame->pts = f;
        ok = ok && avcodec_send_frame(encoder, frame) >= 0 && drain();
    }
    ok = ok && avcodec_send_frame(encoder, nullptr) >= 0 && drain() && av_write_trailer(out) >= 0;
    sws_freeContext(converter);
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&encoder);
    if (out && out->pb) avio_closep(&out->pb);
    avformat_free_context(out);
    return ok;
}

void BM_RunLengthMovieAgainstFfmpeg(benchmark::State& state) {
    const std::string folder = bench_folder_make("movie-writer");
    frames();
    const double load_before = bench_load_average();
    std::vector<double> writer_ms, ffmpeg_ms, ratios;
    int32_t run = 0;
    for (auto _ : state) {
        const bool ffmpeg_first = run++ % 2 == 1;
        double w = 0, p = 0;
        for (int32_t turn = 0; turn < 2; ++turn) {
            const auto start = std::chrono::steady_clock::now();
            if ((turn == 0) != ffmpeg_first) {
                if (!writer_run(folder + "/writer.mov")) state.SkipWithError("the writer failed");
                w = milliseconds_since(start);
            } else {
                if (!ffmpeg_run(folder + "/ffmpeg.mov")) state.SkipWithError("ffmpeg's pipeline failed");
                p = milliseconds_since(start);
            }
        }
        writer_ms.push_back(w);
        ffmpeg_ms.push_back(p);
        ratios.push_back(w / p);
    }
    std::filesystem::remove_all(folder);
    state.counters["writer_ms"] = bench_median(writer_ms);
    state.counters["ffmpeg_ms"] = bench_median(ffmpeg_ms);
    state.counters["ratio"] = bench_median(ratios);
    state.counters["load_before"] = load_before;
    state.counters["load_after"] = bench_load_average();
}
BENCHMARK(BM_RunLengthMovieAgainstFfmpeg)->Unit(benchmark::kMillisecond)->Iterations(7);

} // namespace

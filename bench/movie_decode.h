// The 640 x 480 test movie of the movie benchmarks (MPEG-4, a key frame every 12, a block
// moving over a gradient) and bare libavcodec decoding of its frames, the floor they are
// measured against.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include "host/movie/movie.h"

namespace movie_bench {

// Writes a synthetic movie through host/movie and times FFmpeg's libraries alone on a chosen list
// of its frames. movie_make has to succeed for a path before bare_ms can read it, and both rely on
// the same size and 30 frames a second. bare_ms returns the total for the whole list, so callers
// divide by the number of steps.
constexpr int32_t kWidth = 640, kHeight = 480, kFrames = 120, kUnitsPerFrame = HMV_TIME_SCALE / 30;

inline double milliseconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

inline bool movie_make(const std::string& path) {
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
                // Each channel stays within its byte, so none carries into the next: at most 40 +
                // 119 = 159 for the row and 60 + 79 = 139 for the column.
                uint32_t c = 0xFF000000u | uint32_t(40 + y / 4) << 16 | uint32_t(60 + x / 8) << 8 | 120u;
                const int32_t bx = (f * 4) % (kWidth - 80), by = 100 + (f * 2) % 200;
                // The offset times 3 reaches 79 * 3 = 237, so the XOR changes just the low byte.
                // The block stays inside the picture, its lowest edge being 298 + 120 = 418.
                if (x >= bx && x < bx + 80 && y >= by && y < by + 120) c = 0xFFE0A050u ^ uint32_t((x - bx) * 3);
                p[size_t(y) * kWidth + size_t(x)] = c;
            }
        hmv_movie_frame_add(m, p.data(), kWidth * 4, false);
    }
    return hmv_movie_close(m, true) == 0;
}

// Bare decoding: the frames in `order` decoded (seeking back to a key frame when a frame lies
// behind the last one decoded) and scaled to BGRA.
inline double bare_ms(const std::string& path, const std::vector<int32_t>& order) {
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
        // INT64_MAX means nothing is decoded yet. A target at or behind the last frame needs a
        // seek, and so does one more than 60 frames ahead: from frame 10, frame 70 is reached by
        // decoding on, frame 71 by seeking.
        if (last == INT64_MAX || target <= last || f - last / per_frame > 60) {
            av_seek_frame(format, index, target, AVSEEK_FLAG_BACKWARD);
            // Frames and references held from the old position must go before packets from the new
            // one are sent.
            avcodec_flush_buffers(dec);
        }
        for (bool got = false; !got;) {
            if (avcodec_receive_frame(dec, frame) == 0) {
                last = frame->best_effort_timestamp;
                // Frames before the target are decoded because later ones depend on them, but they
                // are not scaled.
                got = last >= target;
                continue;
            }
            if (av_read_frame(format, packet) < 0) break;
            if (packet->stream_index == index) avcodec_send_packet(dec, packet);
            av_packet_unref(packet);
        }
        // The frame's size and format are known once it is decoded; the scaler is then reused
        // while they stay the same.
        scaler = sws_getCachedContext(scaler, frame->width, frame->height, AVPixelFormat(frame->format), kWidth,
                                      kHeight, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
        uint8_t* planes[1] = {reinterpret_cast<uint8_t*>(out.data())};
        const int strides[1] = {kWidth * 4};
        sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
        benchmark::DoNotOptimize(out.data());
    }
    // The time covers seeking, decoding and scaling, not the opening before or the freeing after.
    const double ms = milliseconds_since(start);
    sws_freeContext(scaler);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&dec);
    avformat_close_input(&format);
    return ms;
}

} // namespace movie_bench

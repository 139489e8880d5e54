// A test movie whose picture tells its frame: frame n shows a dark bar 40 pixels wide, 20 n
// pixels from the left, over a light ground, 30 frames a second (20 movie units a frame).
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "host/movie/movie.h"

constexpr uint32_t kBarMovieBar = 0xFF224488u;
constexpr uint32_t kBarMovieGround = 0xFFDDEEFFu;

// A WAVE file of a loud square tone, 16-bit stereo at the mixing rate.
inline void tone_wave_write(const std::string& path, int32_t frames) {
    std::ofstream out(path, std::ios::binary);
    auto le = [&](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out.put(char(v >> (8 * i) & 0xFF));
    };
    const uint32_t data = uint32_t(frames) * 4;
    out.write("RIFF", 4);
    le(36 + data, 4);
    out.write("WAVEfmt ", 8);
    le(16, 4), le(1, 2), le(2, 2), le(HMV_SOUND_RATE, 4), le(HMV_SOUND_RATE * 4, 4), le(4, 2), le(16, 2);
    out.write("data", 4);
    le(data, 4);
    for (int32_t i = 0; i < frames; ++i) {
        const uint16_t v = uint16_t(int16_t(i / 50 % 2 ? 8000 : -8000));
        le(v, 2), le(v, 2);
    }
}

// Writes the movie at path, with a loud square tone beside each picture (interleaved, as a
// camera and its sound input deliver them) when `sound` is set; 0 or the writer's error.
inline int16_t bar_movie_write(const std::string& path, int frames, int width = 240, int height = 160,
                               bool sound = false) {
    HMV_MOVIE_SETTINGS s;
    s.codec_type = uint32_t('p') << 24 | uint32_t('n') << 16 | uint32_t('g') << 8 | uint32_t(' ');
    s.width = width;
    s.height = height;
    s.rate_numerator = 30;
    HMV_MOVIE* m = nullptr;
    if (int16_t error = hmv_movie_create(path, s, &m)) return error;
    if (sound)
        if (int16_t error = hmv_movie_live_sound_add(m)) {
            hmv_movie_close(m, false);
            return error;
        }
    std::vector<int16_t> tone(size_t(HMV_SOUND_RATE / 30) * 2);
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = int16_t(i / 100 % 2 ? 8000 : -8000);
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    for (int n = 0; n < frames; ++n) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const bool bar = x >= 20 * n && x < 20 * n + 40 && y >= height / 4 && y < height * 3 / 4;
                pixels[size_t(y) * size_t(width) + size_t(x)] = bar ? kBarMovieBar : kBarMovieGround;
            }
        int16_t error = hmv_movie_frame_add(m, pixels.data(), width * 4, false);
        if (error == 0 && sound) error = hmv_movie_sound_samples_add(m, tone.data(), HMV_SOUND_RATE / 30);
        if (error) {
            hmv_movie_close(m, false);
            return error;
        }
    }
    return hmv_movie_close(m, true);
}

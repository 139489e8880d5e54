// A test movie whose picture tells its frame: frame n shows a dark bar 40 pixels wide, 20 n
// pixels from the left, over a light ground, 30 frames a second (20 movie units a frame).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/movie/movie.h"

constexpr uint32_t kBarMovieBar = 0xFF224488u;
constexpr uint32_t kBarMovieGround = 0xFFDDEEFFu;

// Writes the movie at path; 0 or the writer's error.
inline int16_t bar_movie_write(const std::string& path, int frames, int width = 240, int height = 160) {
    HMV_MOVIE_SETTINGS s;
    s.codec_type = uint32_t('p') << 24 | uint32_t('n') << 16 | uint32_t('g') << 8 | uint32_t(' ');
    s.width = width;
    s.height = height;
    s.rate_numerator = 30;
    HMV_MOVIE* m = nullptr;
    if (int16_t error = hmv_movie_create(path, s, &m)) return error;
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    for (int n = 0; n < frames; ++n) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const bool bar = x >= 20 * n && x < 20 * n + 40 && y >= height / 4 && y < height * 3 / 4;
                pixels[size_t(y) * size_t(width) + size_t(x)] = bar ? kBarMovieBar : kBarMovieGround;
            }
        if (int16_t error = hmv_movie_frame_add(m, pixels.data(), width * 4, false)) {
            hmv_movie_close(m, false);
            return error;
        }
    }
    return hmv_movie_close(m, true);
}

// A small BGRA canvas with a port over it, for the drawing tests.
#pragma once

#include <cstdint>
#include <vector>

#include "host/gfx2d/gfx2d.h"

class canvas {
public:
    canvas(int32_t width, int32_t height, int16_t left = 0, int16_t top = 0, uint32_t fill = 0xFFFFFFFFu)
        : pixels_(size_t(width) * size_t(height), fill),
          surface_{width, height, width * 4, reinterpret_cast<uint8_t*>(pixels_.data())} {
        port_ = hg_port_create(&surface_, left, top);
        left_ = left;
        top_ = top;
    }
    ~canvas() { hg_port_dispose(port_); }
    canvas(const canvas&) = delete;
    canvas& operator=(const canvas&) = delete;

    hg_port* port() const { return port_; }
    // The pixel at local (h, v).
    uint32_t at(int h, int v) const { return pixels_[size_t(v - top_) * size_t(surface_.width) + size_t(h - left_)]; }
    std::vector<uint32_t>& pixels() { return pixels_; }
    int32_t width() const { return surface_.width; }
    int32_t height() const { return surface_.height; }
    // Number of pixels equal to value.
    int count(uint32_t value) const {
        int n = 0;
        for (uint32_t p : pixels_) n += p == value;
        return n;
    }
    // Fills with a deterministic mix of opaque colours.
    void noise() {
        uint32_t s = 12345;
        for (uint32_t& p : pixels_) {
            s = s * 1103515245u + 12345u;
            p = 0xFF000000u | (s >> 8);
        }
    }

private:
    std::vector<uint32_t> pixels_;
    hg_surface surface_;
    hg_port* port_ = nullptr;
    int16_t left_ = 0, top_ = 0;
};

// Number of positions where two pixel sets differ.
inline int differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    int n = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i];
    return n;
}

constexpr uint32_t WHITE_PIXEL = 0xFFFFFFFFu;
constexpr uint32_t BLACK_PIXEL = 0xFF000000u;

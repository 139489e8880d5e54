// Between the page renderer (html.cpp) and the module that lays pages out and draws them
// (layout/html_layout.cpp). The layout library is large and only pages use it, so the module is a
// shared library of its own beside the program, opened at the first page rather than with the
// program. Plain C types only cross: the module exports one function, HH_LAYOUT_ENTRY, which
// gives the table of its functions for the version asked for (null for another).
#pragma once

#include <cairo.h>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

constexpr int32_t HH_LAYOUT_VERSION = 1;
constexpr const char* HH_LAYOUT_MODULE = "zelvatrope_html.so";
#define HH_LAYOUT_ENTRY "zv_html_layout_table_get"

// A page picture read from a file of the page's folder (an absolute, checked path): a new
// premultiplied ARGB32 surface the module owns, or null when the file cannot be read.
using hh_picture_read_f = cairo_surface_t* (*)(const char* path);

struct hh_layout;

struct HH_LAYOUT_TABLE_TYPE {
    // A new layout with no page, the master style sheet read and pictures read through
    // picture_read; null when out of memory.
    hh_layout* (*create)(const char* master_css, hh_picture_read_f picture_read);
    // Frees the layout, its page and its pictures; null is ignored.
    void (*dispose)(hh_layout* layout);
    // Makes the page of the UTF-8 text, its files taken only from folder (a real path) or below.
    void (*open)(hh_layout* layout, const char* text, const char* folder);
    // Lays the page out for a view of that size (pixels, at least 1 wide); its height.
    int32_t (*render)(hh_layout* layout, int32_t width, int32_t height);
    // Draws the page with its top-left corner at (left, top), clipped to the clip rectangle.
    void (*draw)(hh_layout* layout, cairo_t* cr, int32_t left, int32_t top, int32_t clip_left, int32_t clip_top,
                 int32_t clip_width, int32_t clip_height);
    // A click at (x, y) of the view with the page scrolled by `scroll` rows: the page of the same
    // folder a link there asks for ("" for none), valid until the next call.
    const char* (*click)(hh_layout* layout, int32_t x, int32_t y, int32_t scroll);
    // The page's title ("" for none), valid until the next open.
    const char* (*title)(const hh_layout* layout);
};
static_assert(sizeof(HH_LAYOUT_TABLE_TYPE) == 7 * sizeof(void*));

// A text of at most `limit` bytes from the file; false when it cannot be read. Both sides read
// files: the renderer its pages, the module their style sheets.
inline bool hh_file_read_f(const std::filesystem::path& path, std::string& out, int64_t limit) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || int64_t(size) > limit) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    out = bytes.str();
    return true;
}

using hh_layout_table_get_f = const HH_LAYOUT_TABLE_TYPE* (*)(int32_t version);

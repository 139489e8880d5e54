// Pictures of the bodies of body-angle keys, kept while what they show stays the same: the key's
// joint angles, the figure (its skeleton and quick-draw cache), the cell and the drawing's
// settings all make up the picture's key. A grid drawn again (scrolled back, the same pose in
// another cell, a column shown anew after an edit elsewhere) copies its bodies instead of
// drawing them. The pixels stand in blocks of their own: at the budget the oldest block takes
// the new pictures, its own dropped.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/graphics_manager.h"

// The memory the kept pictures may take, and a block's share of it.
constexpr size_t KYP_BUDGET_PIXELS = size_t(8) << 20;
constexpr size_t KYP_BLOCK_PIXELS = size_t(256) << 10;

class kyp_body_pictures_class {
public:
    // Shows the picture of `key` at rect, drawing it with `draw` over a clear picture of rect
    // first when none is kept; the picture goes where rect lies whichever rect it was made for,
    // so the key must hold all that the drawing depends on but the place. Draws directly when no
    // picture can be made.
    void show(const std::string& key, const gm_2d_rect_type& rect, const std::function<void()>& draw);
    // How many pictures are kept, and how many were made so far.
    size_t count_get_f() const { return pictures_.size(); }
    int32_t drawn_get_f() const { return drawn_; }

private:
    struct picture_type {
        int16_t left = 0, top = 0;     // of what was drawn, from rect's top left
        int16_t width = 0, height = 0; // 0: nothing was drawn
        uint32_t block = 0;            // the block's number (counting from the first made)
        size_t at = 0;                 // the first pixel within the block
    };
    // Room for n pixels in the newest block (a new one when full, the oldest dropped beyond the
    // budget with its pictures); null when there is none.
    uint32_t* room_f(size_t n, picture_type* picture);

    std::unordered_map<std::string, picture_type> pictures_;
    std::deque<std::unique_ptr<uint32_t[]>> blocks_; // the oldest first
    uint32_t first_block_ = 0;                       // the number of blocks_.front()
    size_t used_ = 0;                                // pixels used in the newest block
    std::vector<uint32_t> scratch_;                  // the pixels a picture is drawn in
    int32_t drawn_ = 0;
};

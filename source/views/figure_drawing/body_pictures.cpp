/*
 * Keeps finished drawings as pixel blocks and shows them again by key, drawing only when a key is
 * not yet known. Pictures go out by the age of their block, not by how recently they were shown.
 */
#include "figure_drawing/body_pictures.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/off_screen.h"

void kyp_body_pictures_class::show(const std::string& key, const gm_2d_rect_type& rect,
                                   const std::function<void()>& draw) {
    auto found = pictures_.find(key);
    if (found == pictures_.end()) {
        gm_2d_rect_type drawn{};
        if (!os_picture_draw_f(&rect, draw, &scratch_, &drawn)) {
            draw();
            return;
        }
        ++drawn_;
        picture_type made;
        made.left = int16_t(drawn.left - rect.left);
        made.top = int16_t(drawn.top - rect.top);
        made.width = int16_t(drawn.right - drawn.left);
        made.height = int16_t(drawn.bottom - drawn.top);
        // A drawing that left no pixels is remembered too, without taking room, so it is not tried
        // again.
        const size_t pixels = size_t(made.width) * size_t(made.height);
        uint32_t* to = pixels ? room_f(pixels, &made) : nullptr;
        if (pixels && !to) {
            draw();
            return;
        }
        const int32_t row = rect.right - rect.left;
        // Scratch rows are as wide as rect; the kept rows are trimmed to the drawn width and
        // packed without gaps.
        for (int16_t y = 0; y < made.height; ++y)
            std::memcpy(to + size_t(y) * size_t(made.width),
                        scratch_.data() + size_t(made.top + y) * size_t(row) + size_t(made.left),
                        size_t(made.width) * sizeof(uint32_t));
        found = pictures_.emplace(key, made).first;
    }
    const picture_type& p = found->second;
    if (p.width == 0) return;
    // Block numbers outlive the dropping of older blocks: number 7 with first_block_ at 5 is
    // blocks_[2].
    const uint32_t* pixels = blocks_[p.block - first_block_].get() + p.at;
    os_picture_pixels_show(pixels, p.width, p.height, int16_t(rect.left + p.left), int16_t(rect.top + p.top));
}

uint32_t* kyp_body_pictures_class::room_f(size_t n, picture_type* picture) {
    if (n > KYP_BLOCK_PIXELS) return nullptr;
    // A picture is not split over two blocks; the rest of a block too short for it stays unused.
    if (blocks_.empty() || used_ + n > KYP_BLOCK_PIXELS) {
        std::unique_ptr<uint32_t[]> block;
        // The budget holds 32 blocks, so asking for a 33rd reuses the oldest. Its entries must be
        // erased before first_block_ moves on, or they would point at a block that is gone.
        if ((blocks_.size() + 1) * KYP_BLOCK_PIXELS > KYP_BUDGET_PIXELS) {
            // At the budget the oldest block takes the new pictures, its own going with it.
            std::erase_if(pictures_, [this](const auto& entry) { return entry.second.block == first_block_; });
            block = std::move(blocks_.front());
            blocks_.pop_front();
            ++first_block_;
        } else {
            block.reset(new (std::nothrow) uint32_t[KYP_BLOCK_PIXELS]);
            if (!block) return nullptr;
        }
        blocks_.push_back(std::move(block));
        used_ = 0;
    }
    picture->block = first_block_ + uint32_t(blocks_.size() - 1);
    picture->at = used_;
    used_ += n;
    return blocks_.back().get() + picture->at;
}

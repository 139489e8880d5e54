/*
 * Draws a moving foreground over a still background through two off-screen buffers, copying to the
 * screen just the areas that changed. Two rectangle arrays trade places after each shown step: one
 * takes the new foreground rectangles, the other remembers those last shown. Between shown steps
 * the work buffer is returned to plain background, which lets the next foreground be drawn
 * straight onto it.
 */
#include "figure_drawing/animation_task.h"

#include <utility>

#include "core/error_manager.h"
#include "host/screen/screen.h"
#include "view_framework/view_item.h"

namespace {

constexpr int32_t kMemoryFull = -108;

int32_t rect_area(const gm_2d_rect_type& r) {
    return gm_2d_rect_empty(&r) ? 0 : int32_t(r.bottom - r.top) * int32_t(r.right - r.left);
}

} // namespace

bool ant_animation_task::animation_task_init_e(vic_view_item_class* item, int16_t n, const gm_2d_rect_type* bounds) {
    item_ = item;
    bounds_ = *bounds;
    count_ = n;
    current_ = rac_rect_array_class::rect_array_create_f(n);
    previous_ = current_ ? rac_rect_array_class::rect_array_create_f(n) : nullptr;
    whole_copy_ = false;
    // True means failure. Testing previous_ covers both arrays, as it stays null when the first
    // one could not be made.
    return em_error_occurred_f() || !previous_;
}

void ant_animation_task::dispose() {
    // The arrays are unlocked before they go if begin_f locked them. The base dispose comes last
    // because it ends the object itself.
    for (arc_array_class** rects : {&current_, &previous_}) {
        if (!*rects) continue;
        if (locked_) (*rects)->unlock();
        (*rects)->dispose();
        *rects = nullptr;
    }
    os_off_screen_deallocate(work_);
    os_off_screen_deallocate(background_);
    work_ = background_ = nullptr;
    obc_object_class::dispose();
}

gm_2d_rect_type* ant_animation_task::rect_get_f(arc_array_class* rects, int32_t i) {
    return rects ? static_cast<gm_2d_rect_type*>(rects->element_ptr_get_f(i)) : nullptr;
}

int16_t ant_animation_task::begin_f() {
    item_->current_view_push_set();
    work_ = os_off_screen_allocate(&bounds_);
    background_ = os_off_screen_allocate(&bounds_);
    if (!work_ || !background_) {
        em_error_report(kMemoryFull, EM_MANAGER_MEMORY);
        ve_view_class::current_view_pop();
        return ANT_FAILED;
    }
    if (!locked_ && current_ && previous_) {
        current_->lock();
        previous_->lock();
        locked_ = true;
    }
    os_off_screen_drawing_set(background_);
    item_->color_setup();
    item_->clear(&bounds_);
    const int16_t answer = draw_background_f(&bounds_);
    os_off_screen_drawing_clear(background_);
    // With the work buffer set as the drawing target, the copy fills it with the finished
    // background, ready for the first step.
    os_off_screen_drawing_set(work_);
    os_off_screen_copy(background_, &bounds_);
    os_off_screen_drawing_clear(work_);
    whole_copy_ = true;
    ve_view_class::current_view_pop();
    return answer;
}

void ant_animation_task::screen_copy(const gm_2d_rect_type& rect) {
    if (!work_ || gm_2d_rect_empty(&rect)) return;
    os_off_screen_copy(work_, &rect);
    copied_ += rect_area(rect);
}

int16_t ant_animation_task::do_f() {
    item_->current_view_push_set();
    if (work_) os_off_screen_drawing_set(work_);
    const int16_t r = draw_foreground_f(current_);
    if (work_) os_off_screen_drawing_clear(work_);
    // Returning before the swap keeps previous_ describing what is still on the screen.
    if (r != ANT_SHOW && r != ANT_SHOW_LAST) {
        ve_view_class::current_view_pop();
        return r;
    }
    copied_ = 0;
    for (int32_t i = 0; i < count_; ++i) {
        gm_2d_rect_type* now = rect_get_f(current_, i);
        gm_2d_rect_type* before = rect_get_f(previous_, i);
        if (!now || !before) continue;
        gm_2d_rect_intersect(now, &bounds_, now);
        gm_2d_rect_intersect(before, &bounds_, before);
        if (whole_copy_) continue;
        gm_2d_rect_type meet{};
        // Overlapping rectangles go out as one copy, so the screen shows no moment with the old
        // figure gone and the new one missing. A 10 by 10 rectangle moved 2 to the right costs 12
        // x 10 = 120 pixels instead of 200.
        if (gm_2d_rect_intersect(now, before, &meet)) {
            gm_2d_rect_type both{};
            gm_2d_rect_union(now, before, &both);
            screen_copy(both);
        } else {
            screen_copy(*before);
            screen_copy(*now);
        }
    }
    if (whole_copy_) screen_copy(bounds_);
    hs_screen_refresh(false);
    if (work_) {
        os_off_screen_drawing_set(work_);
        // This must follow the screen copies, as it wipes the foreground from the work buffer.
        // Without a background buffer the still part is drawn again instead.
        if (background_) {
            for (int32_t i = 0; i < count_; ++i) {
                gm_2d_rect_type* now = rect_get_f(current_, i);
                if (now && !gm_2d_rect_empty(now)) os_off_screen_copy(background_, now);
            }
        } else {
            draw_background_f(&bounds_);
        }
        os_off_screen_drawing_clear(work_);
    }
    std::swap(current_, previous_);
    whole_copy_ = false;
    ve_view_class::current_view_pop();
    return r;
}

void ant_animation_task::end() {}

int16_t ant_animation_task::draw_foreground_f(arc_array_class*) { return ANT_SHOW; }

int16_t ant_animation_task::draw_background_f(const gm_2d_rect_type*) { return ANT_SHOW; }

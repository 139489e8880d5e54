#include "playback/animator.h"

#include "core/error_manager.h"
#include "core/platform_services.h"
#include "host/memory/memory.h"
#include "host/screen/screen.h"
#include "platform/off_screen.h"

namespace {

GM_2D_RECT_SHORT_TYPE* rects_of(DT_DATA_HNDL objects) { return (*objects.as<AN_OBJECT_RECTS_TYPE>())->rect_array; }

// Draws into the buffer: the background function, or a copy of the background buffer.
void background_draw(os_off_screen_hndl into, os_off_screen_hndl background, an_background_function draw,
                     intptr_t caller, const gm_2d_rect_type* rect) {
    os_off_screen_drawing_set(into);
    if (background)
        os_off_screen_copy(background, rect);
    else if (draw)
        draw(caller, rect);
    os_off_screen_drawing_clear(into);
}

// Copies the frame buffer to the screen where an object was and where it is now: over both
// at once when they meet, else over each.
void object_show(os_off_screen_hndl frame, const gm_2d_rect_type& area, const GM_2D_RECT_SHORT_TYPE& now,
                 const GM_2D_RECT_SHORT_TYPE& before) {
    gm_2d_rect_type current{}, previous{};
    const bool has_current = gm_2d_rect_intersect(&now, &area, &current);
    const bool has_previous = gm_2d_rect_intersect(&before, &area, &previous);
    gm_2d_rect_type meet{};
    if (has_current && has_previous && gm_2d_rect_intersect(&current, &previous, &meet)) {
        gm_2d_rect_type both{};
        gm_2d_rect_union(&current, &previous, &both);
        os_off_screen_copy(frame, &both);
        return;
    }
    if (has_previous) os_off_screen_copy(frame, &previous);
    if (has_current) os_off_screen_copy(frame, &current);
}

// Owns what one run of the loop makes.
class animation {
public:
    animation(const gm_2d_rect_type& area, int32_t object_count, bool smear) {
        frame_ = os_off_screen_allocate(&area);
        if (!smear) background_ = os_off_screen_allocate(&area);
        current_ = dt_data_create_f(DT_DATA_KIND_OBJECT_RECTS, 0, object_count);
        previous_ = dt_data_create_f(DT_DATA_KIND_OBJECT_RECTS, 0, object_count);
        dt_data_lock(current_);
        dt_data_lock(previous_);
    }
    ~animation() {
        os_off_screen_deallocate(frame_);
        os_off_screen_deallocate(background_);
        dt_data_unlock(current_);
        dt_data_unlock(previous_);
        dt_data_dispose(current_);
        dt_data_dispose(previous_);
    }
    animation(const animation&) = delete;
    animation& operator=(const animation&) = delete;

    bool made() const { return frame_ && current_ && previous_; }
    void background_release() {
        os_off_screen_deallocate(background_);
        background_ = nullptr;
    }
    void swap() { std::swap(current_, previous_); }

    os_off_screen_hndl frame_{}, background_{};
    DT_DATA_HNDL current_{}, previous_{};
};

} // namespace

int16_t an_animate_f(const gm_2d_rect_type* rect, int32_t object_count, an_frame_function frame,
                     an_background_function background, intptr_t caller, bool smear, an_recorder_class* recorder) {
    if (!rect || !frame || object_count < 0) return AN_STATUS_FAILED;
    gm_2d_rect_type area = *rect;
    if (recorder) {
        // The recorded frame lies in 16-bit coordinates from the view's corner; a frame past them,
        // or one whose buffers cannot be had, is said to be too large rather than left unwritten.
        const int32_t bottom = int32_t(area.top) + recorder->height_get_f();
        const int32_t right = int32_t(area.left) + recorder->width_get_f();
        if (bottom > INT16_MAX || right > INT16_MAX) {
            em_error_report(HM_MEM_FULL_ERR, EM_MANAGER_PLATFORM);
            return AN_STATUS_FAILED;
        }
        area.bottom = static_cast<int16_t>(bottom);
        area.right = static_cast<int16_t>(right);
    }
    animation a(area, object_count, smear);
    if (!a.made()) {
        if (recorder && !em_error_occurred_f()) em_error_report(HM_MEM_FULL_ERR, EM_MANAGER_PLATFORM);
        return AN_STATUS_FAILED;
    }
    if (a.background_) background_draw(a.background_, nullptr, background, caller, &area);
    background_draw(a.frame_, a.background_, background, caller, &area);

    int32_t objects = object_count;
    bool first = true;
    int16_t status = AN_STATUS_SHOW;
    for (;;) {
        os_off_screen_drawing_set(a.frame_);
        status = frame(caller, a.current_);
        os_off_screen_drawing_clear(a.frame_);
        if (status == AN_STATUS_SKIP) continue;
        if (status != AN_STATUS_SHOW && status != AN_STATUS_LAST) break;
        if (recorder) {
            os_off_screen_drawing_set(a.frame_);
            const int16_t answer =
                recorder->record_frame(&area, a.current_, a.previous_, a.background_, a.frame_, first);
            os_off_screen_drawing_clear(a.frame_);
            // A recording that failed is not taken further: its error is shown once.
            if (em_error_occurred_f()) {
                em_error_display();
                em_error_reset();
                status = AN_STATUS_FAILED;
                break;
            }
            if (answer != 0) break;
        }
        if (first || !a.background_) {
            os_off_screen_copy(a.frame_, &area);
            if (first) {
                // The frame function may have cut the objects, down to none: then every frame
                // is shown whole and there is no background to restore.
                const int32_t left = dt_data_element_count_get_f(a.current_);
                objects = left < objects ? left : objects;
                if (objects == 0) a.background_release();
            }
        } else {
            const GM_2D_RECT_SHORT_TYPE* now = rects_of(a.current_);
            const GM_2D_RECT_SHORT_TYPE* before = rects_of(a.previous_);
            for (int32_t i = 0; i < objects; ++i) object_show(a.frame_, area, now[i], before[i]);
        }
        // What reached the window shows on the display (at most once a tick).
        hs_screen_refresh(false);
        // The next frame starts from the background under this frame's objects.
        if (a.background_) {
            os_off_screen_drawing_set(a.frame_);
            const GM_2D_RECT_SHORT_TYPE* now = rects_of(a.current_);
            for (int32_t i = 0; i < objects; ++i) {
                gm_2d_rect_type under{};
                if (gm_2d_rect_intersect(&now[i], &area, &under)) os_off_screen_copy(a.background_, &under);
            }
            os_off_screen_drawing_clear(a.frame_);
        } else if (!smear) {
            background_draw(a.frame_, nullptr, background, caller, &area);
        }
        a.swap();
        first = false;
        if (status == AN_STATUS_LAST) break;
    }
    return status;
}

// Playback in the animation view: frames rendered back to back from idle time until a user
// event waits, each frame once (a recording takes every tick's picture), the stage drawn under
// the dancers of each frame, and recording for export.
#include "camera/animation_view.h"

#include "core/command_manager.h"
#include "core/error_manager.h"
#include "core/platform_services.h"
#include "dance/dance.h"
#include "dance/dance_recorder.h"
#include "dance/stage_floor.h"
#include "documents/document.h"
#include "host/screen/screen.h"
#include "playback/dance_playback.h"

void amv_dance_animate_function_background(DT_DATA_HNDL animate_data, const gm_2d_rect_type*) {
    DA_ANIMATE_DATA_TYPE_STRUCT* ad = da_animate_data_get_f(animate_data);
    auto* view = dynamic_cast<amv_animation_view_class*>(ad->view_item);
    if (!view) return;
    view->textures_update(ad->current_frame, false, false);
    view->stage_submit_f();
}

bool amv_animation_view_class::animate_start_f(int32_t start, int32_t last, DT_DATA_HNDL selection, bool whole_screen) {
    DT_DATA_HNDL data = dn_dance_animate_initialize_f(document_, this, amv_dance_animate_function_background, start,
                                                      last, selection, whole_screen);
    if (!data) return false;
    da_animate_data_get_f(data)->per_frame_background = 1;
    if (!renderer_get_f()) {
        da_dance_animate_data_dispose(data);
        return false;
    }
    animate_data_ = data;
    da_animate_data_get_f(data)->update_control_panel = update_control_panel_;
    da_dance_animate_renderer_set(data, renderer_get_f());
    idle_change(true);
    return true;
}

int16_t amv_animation_view_class::animate_do_f() {
    llri_low_level_renderer_intf* renderer = renderer_get_f();
    if (!renderer || !animate_data_) return AMV_STATUS_FAILED;
    DT_DATA_HNDL data = animate_data_;
    int16_t status = DA_STATUS_LAST;
    gm_2d_rect_type bounds{};
    bounds_get(&bounds);
    da_dance_recorder_class* recorder = da_dance_animate_recorder_obj_get_f(data);
    gm_2d_rect_type recorded = bounds;
    if (recorder) {
        recorded.bottom = int16_t(recorded.top + recorder->height_get_f());
        recorded.right = int16_t(recorded.left + recorder->width_get_f());
        renderer->offscreen_pixmap_use();
    } else {
        // Rate and tempo changed while playing take effect at once.
        da_dance_animate_frame_rate_set(data, dn_dance_frame_rate_get_f(document_), dn_dance_tempo_get_f(document_));
    }
    // A frame sets the stage's colour only after its clear: the first frame (a one-frame dance's
    // only one) clears to the stage's colour too, not to what the renderer last had.
    if (DT_DATA_HNDL floor = dn_dance_stage_floor_get_f(document_)) {
        const gm_color_type back = (*floor.as<SF_STAGE_FLOOR_TYPE_STRUCT>())->background_color;
        renderer->color_background_set({back.red / 65535.0f, back.green / 65535.0f, back.blue / 65535.0f, 1.0f});
    }
    da_animate_data_get_f(data)->restart = 1;
    const bool redraw = da_animate_data_get_f(data)->redraw_mode;
    for (;;) {
        if (daf_event_available(data)) {
            status = DA_STATUS_STOP;
        } else {
            // A frame is rendered once: while it stays due, the loop waits for the next; past
            // the end nothing is rendered.
            const int32_t time = daf_current_time_get_f(data);
            const int16_t due = daf_frame_step_due_f(data, time);
            if (due == DA_STATUS_SKIP) continue;
            if (due == DA_STATUS_END) {
                status = due;
                break;
            }
            int32_t answer = renderer->rendering_start_f();
            if (answer == LLR_DONE) {
                int32_t passes = 0;
                do {
                    if (status != AMV_STATUS_FAILED) status = daf_dance_animate_frame_f(data, nullptr, time);
                    answer = renderer->rendering_stop_f();
                } while (answer == LLR_SUBMIT_AGAIN && ++passes < LLR_PASSES_MAX);
            }
            if (answer != LLR_DONE) status = AMV_STATUS_FAILED;
        }
        if (status == DA_STATUS_SKIP) continue;
        if (status != DA_STATUS_SHOW && status != DA_STATUS_LAST) break;
        if (recorder) {
            renderer->pixmap_lock_f();
            const bool stop = recorder->pixmap_frame_record_f(renderer->pixmap_get_f(), &recorded) != 0;
            renderer->pixmap_unlock_f();
            if (stop || em_error_occurred_f()) break;
        }
        if (redraw || status == DA_STATUS_LAST) break;
        // Frames played back to back reach the display as they are drawn, once a tick at most.
        if (!recorder) hs_screen_refresh(false);
    }
    da_dance_animate_pause(data);
    if (recorder) renderer->offscreen_pixmap_release();
    if (recorder && em_error_occurred_f()) {
        animate_stop();
        em_error_display();
        em_error_reset();
        touch(nullptr);
        return AMV_STATUS_FAILED;
    }
    if (status != DA_STATUS_STOP) {
        if (!redraw || status == DA_STATUS_LAST || status == DA_STATUS_END) animate_stop();
        touch(nullptr);
    }
    return status;
}

void amv_animation_view_class::animate_stop() {
    if (!animate_data_) return;
    DT_DATA_HNDL data = animate_data_;
    animate_data_ = nullptr;
    da_dance_animate_renderer_set(data, nullptr);
    parent_message_send_f(AMV_MESSAGE_PLAYBACK_ENDED, static_cast<intptr_t>(data.number()));
    da_dance_animate_data_dispose(data);
    idle_change(false);
    cm_commands_enable_handle();
    dc_document_window_titles_update_f(document_);
}

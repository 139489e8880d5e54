/*
 * Runs a renderer's start, submit and stop cycle for a 3D view whose own setup is left to
 * init_view_3d.
 */
#include "view_framework/render_view.h"

#include "core/error_manager.h"
#include "core/utilities.h"

bool rnv_render_view_class::render_view_init(ve_view_class* parent, int16_t id, int16_t top, int16_t left,
                                             int16_t bottom, int16_t right) {
    init_view_3d(parent, id, RNV_VIEW_KIND, top, left, bottom, right, nullptr);
    return !em_error_occurred_f();
}

bool rnv_render_view_class::submit_f() {
    if (!renderer_) return false;
    wt_wait_on();
    int32_t answer = renderer_->rendering_start_f();
    if (answer == LLR_DONE) {
        bool submitted = true;
        int32_t passes = 0;
        // rendering_stop_f also runs after a failed submission, so a start answered with LLR_DONE
        // is followed by at least one stop before the loop can end.
        do {
            submitted = objects_submit_f();
            answer = renderer_->rendering_stop_f();
        } while (submitted && answer == LLR_SUBMIT_AGAIN && ++passes < LLR_PASSES_MAX);
    }
    wt_wait_off();
    return answer == LLR_DONE;
}

bool rnv_render_view_class::objects_submit_f() { return true; }

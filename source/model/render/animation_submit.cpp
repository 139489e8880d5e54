/*
 * Draws one frame of a dance by walking its stage floor and dancers and handing each to a
 * short-lived submitter object. submit_f is the main path: it starts a rendering, draws backdrop,
 * dancers and floor in that order, and repeats the pass while the renderer asks for it.
 * figure_submit_f draws one dancer from the frame, selections and flags held in the object, and
 * uses up the highlight on the first dancer that matches. stage_submit_f and texture_handle_unlock
 * work on their own, outside that loop.
 */
#include "render/animation_submit.h"

#include "core/error_manager.h"
#include "core/utilities.h"
#include "dance/dance.h"
#include "dance/dance_selection.h"
#include "dance/dancer.h"
#include "dance/stage_floor.h"
#include "render/pixmap.h"
#include "skeleton/joint.h"

int32_t asb_animation_submit_class::figure_count_get_f() const { return dn_dancer_count_get_f(dance_); }

unsigned char asb_animation_submit_class::submit_f() {
    if (!renderer_) return false;
    DT_DATA_HNDL floor = dn_dance_stage_floor_get_f(dance_);
    if (!floor) return false;
    const gm_color_type back = (*floor.as<SF_STAGE_FLOOR_TYPE_STRUCT>())->background_color;
    // Colour channels are 16-bit, so dividing by 65535 maps them to 0..1: 65535 gives 1.0.
    renderer_->color_background_set({back.red / 65535.0f, back.green / 65535.0f, back.blue / 65535.0f, 1.0f});
    ssb_stage_submit_class* stage = nullptr;
    if (sf_stage_floor_figure_shown_get_f(floor)) {
        // Tested before wt_wait_on, so this return leaves neither a wait state nor an open
        // rendering behind.
        if (em_error_occurred_f()) return false;
        stage = new ssb_stage_submit_class(renderer_, floor, render_settings_);
    }
    wt_wait_on();
    int32_t r = renderer_->rendering_start_f();
    if (r == LLR_DONE) {
        bool ok = true;
        int32_t passes = 0;
        do {
            ok = stage ? stage->submit_background_f() : true;
            for (int32_t i = 0; ok && i < figure_count_get_f(); ++i) ok = figure_submit_f(i);
            if (stage && ok) ok = stage->submit_stage_f();
            // Runs after a failed submission too, so a pass that was started is stopped before the
            // loop ends.
            r = renderer_->rendering_stop_f();
        } while (ok && r == LLR_SUBMIT_AGAIN && ++passes < LLR_PASSES_MAX);
    }
    wt_wait_off();
    if (stage) stage->dispose();
    return r == LLR_DONE;
}

unsigned char asb_animation_submit_class::figure_submit_f(int32_t index) {
    DT_DATA_HNDL dancer = dn_dancer_hndl_indexed_get_f(dance_, index);
    if (!dancer || em_error_occurred_f()) return false;
    if (sub_redraw_interrupted_f()) return false;
    const int32_t id = dr_dancer_id_get_f(dancer);
    // A dancer outside the display selection answers true, because false would end the pass and
    // lose the dancers after it.
    if (display_selection_ && !dn_dance_selection_get_f(display_selection_, id, nullptr, nullptr)) return true;
    auto* figure = new fsb_figure_submit_class(renderer_, dancer);
    if (!figure) return false;
    figure->show_paths_flag_set(show_paths_);
    figure->current_frame_change_e(current_frame_);
    // Joints to display take precedence; while they are set, the highlight is neither drawn nor
    // used up.
    if (joints_display_) {
        figure->joints_display_set(joints_display_);
    } else if (highlight_selection_ && id == dn_dance_selection_dancer_id_get_f(highlight_selection_, 0)) {
        figure->selection_set(highlight_joints_);
        highlight_selection_ = nullptr;
        highlight_joints_ = nullptr;
    }
    const unsigned char answer = em_error_occurred_f() ? false : figure->submit_f();
    figure->dispose();
    return answer;
}

unsigned char asb_animation_submit_class::stage_submit_f() {
    DT_DATA_HNDL floor = dn_dance_stage_floor_get_f(dance_);
    if (!floor) return false;
    auto* stage = new ssb_stage_submit_class(renderer_, floor, render_settings_);
    if (!stage) return false;
    const unsigned char answer = stage->submit_f();
    stage->dispose();
    return answer;
}

int32_t asb_animation_submit_class::texture_handle_unlock() {
    const int32_t count = figure_count_get_f();
    for (int32_t i = 0; i < count; ++i) {
        DT_DATA_HNDL dancer = dn_dancer_hndl_indexed_get_f(dance_, i);
        const int16_t joints = skj_joint_count_get_f(dr_dancer_skeleton_get_f(dancer));
        for (int16_t j = 0; j < joints; ++j) {
            // Joints without a pixmap are passed over. The result counts dancers, not unlocked
            // images.
            if (PIX_PIXMAP_HNDL pixmap = pix_pixmap_get_f(jot_joint_texture_get_from_dancer_f(dancer, j)))
                pix_pixmap_image_unlock(pixmap);
        }
    }
    return count;
}

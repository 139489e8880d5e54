// The dance frame submitter: one frame of a whole dance. It sets the renderer's background
// colour from the dance's stage floor, then, inside one or more rendering passes, draws the
// backdrop, every dancer posed at the frame and the floor. The camera view of a dance makes one
// per redraw; the highlight box goes to the first dancer of the highlight selection, in the
// first pass only.
#pragma once

#include <cstdint>

#include "render/skeleton_submit.h"

class asb_animation_submit_class : public sub_submitter_class {
public:
    // Borrows the renderer; the dance is a document id. Everything else starts 0 or null.
    asb_animation_submit_class(llri_low_level_renderer_intf* renderer, int32_t dance)
        : sub_submitter_class(renderer), dance_(dance) {}
    // Also the dancers to draw (null: all) and the joints to draw (null: all).
    asb_animation_submit_class(llri_low_level_renderer_intf* renderer, int32_t dance, DT_DATA_HNDL display_selection,
                               JTS_SELECTION_HNDL joints_display)
        : sub_submitter_class(renderer),
          dance_(dance),
          display_selection_(display_selection),
          joints_display_(joints_display) {}

    void current_frame_set(double frame) { current_frame_ = frame; }
    double current_frame_get_f() const { return current_frame_; }
    // The dancer of the selection's first entry gets the joint selection's box (borrowed).
    void selection_set(DT_DATA_HNDL dance_selection, JTS_SELECTION_HNDL joint_selection) {
        highlight_selection_ = dance_selection;
        highlight_joints_ = joint_selection;
    }
    void render_settings_hndl_set(DT_DATA_HNDL settings) { render_settings_ = settings; }
    void show_paths_flag_set(fsb_show_paths_type show) { show_paths_ = show; }
    int32_t animation_get_f() const { return dance_; }
    int32_t figure_count_get_f() const;

    // The frame in passes until the renderer stops asking (at most LLR_PASSES_MAX); true when
    // the last pass ended with LLR_DONE. False, with no renderer call, without a renderer or
    // a stage floor.
    unsigned char submit_f() override;
    // Dancer number index posed at the frame; false to end the pass.
    unsigned char figure_submit_f(int32_t index);
    // The whole stage figure through a stage submitter.
    unsigned char stage_submit_f();
    // Unlocks the texture images of every dancer's joints; the number of dancers.
    int32_t texture_handle_unlock();

private:
    int32_t dance_;
    double current_frame_ = 0.0;
    DT_DATA_HNDL highlight_selection_ = nullptr;
    JTS_SELECTION_HNDL highlight_joints_ = nullptr;
    DT_DATA_HNDL display_selection_ = nullptr;
    JTS_SELECTION_HNDL joints_display_ = nullptr;
    DT_DATA_HNDL render_settings_ = nullptr;
    fsb_show_paths_type show_paths_ = 0;
};

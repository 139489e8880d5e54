/*
 * Plays a dance by handing `an_animate_f` a foreground and a background function, both of which
 * get the animate data's handle number as their caller value. For each frame the foreground
 * function looks for a waiting event, reads the time, and has `daf_dance_animate_frame_f` draw the
 * dancers and note the rectangles the loop copies to the screen. The time of the last event check
 * and the control panel's id are shared by all playbacks and outlast a single run.
 */
#include "playback/dance_playback.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/error_manager.h"
#include "core/platform_services.h"
#include "core/ui_types.h"
#include "core/utilities.h"
#include "dance/dance_recorder.h"
#include "dance/key_frame.h"
#include "figure_drawing/skeleton_draw.h"
#include "platform/off_screen.h"
#include "playback/animator.h"
#include "quaternion/matrix_stack.h"
#include "render/skeleton_submit.h"
#include "view_framework/view_item_functions.h"
#include "view_framework/view_windows.h"

// Read when a run starts; non-zero makes the loop keep no background buffer, so dancers leave
// trails.
uint8_t da_smear_flag = 0;

namespace {

// Stands in for both window hooks until real ones are installed, so callers need no null test.
void frame_number_unshown(int32_t, int32_t) {}

constexpr DA_PLAYBACK_WINDOW_HOOKS playback_window_defaults = {frame_number_unshown, frame_number_unshown};

// Program-wide state of the frame step: when the event queue was last asked, and the control
// panel that shows the frame with the time it was last told.
int32_t last_event_check = 0;
// Looked up on a restart only; a negative id means there is no panel to tell.
int32_t control_panel_window = -1;
int32_t control_panel_updated = 0;

constexpr int32_t kEventCheckTicks = 10;
constexpr int32_t kControlPanelTicks = 5;
constexpr uint32_t kTwoColours = 2;

// Reverses the cast in `da_dance_animate_f`, which passes the handle as a plain number.
DT_DATA_HNDL playback_of(intptr_t caller) { return DT_DATA_HNDL(static_cast<uint32_t>(caller)); }

// The view's background under the animation, through the animate data's own function; the
// background colour where there is none.
void playback_background(intptr_t caller, const gm_2d_rect_type* rect) {
    DT_DATA_HNDL animate_data = playback_of(caller);
    if (da_background_function draw = da_animate_data_get_f(animate_data)->background_function)
        draw(animate_data, rect);
    else if (rect)
        gm_2d_rect_clear(rect);
}

} // namespace

// Constant initialisation fills in the defaults before any dynamic initialiser runs, so installing
// hooks early cannot be undone by start-up order.
constinit hk_hook_table<DA_PLAYBACK_WINDOW_HOOKS> da_playback_window_hooks{playback_window_defaults};

// Sorts larger depths first: 5, 20, 10 becomes 20, 10, 5. Comparing rather than subtracting keeps
// depths less than 1 apart from being cut to equal.
int da_depth_table_qsort_compare(const void* a, const void* b) {
    const float da = static_cast<const DA_DANCER_DEPTH_TABLE_TYPE*>(a)->depth;
    const float db = static_cast<const DA_DANCER_DEPTH_TABLE_TYPE*>(b)->depth;
    return da > db ? -1 : (da < db ? 1 : 0);
}

int16_t dn_dance_animate_f(int32_t, DT_DATA_HNDL animate_data, const SKD_SKELETON_DRAW_PARAMS_TYPE_STRUCT* params) {
    if (!animate_data) return AN_STATUS_FAILED;
    DA_ANIMATE_DATA_TYPE_STRUCT* ad = da_animate_data_get_f(animate_data);
    // Without parameters the ones from the last run stay in force.
    if (params) ad->drawing_parameters = *params;
    ad->restart = 1;
    return da_dance_animate_f(animate_data);
}

int16_t da_dance_animate_f(DT_DATA_HNDL animate_data) {
    if (!animate_data) return AN_STATUS_FAILED;
    const DA_ANIMATE_DATA_TYPE_STRUCT* ad = da_animate_data_get_f(animate_data);
    const gm_2d_rect_type view = ad->drawing_parameters.view_bounds;
    // One object rectangle is asked for per element, so each dancer has a slot.
    const int16_t status = an_animate_f(&view, dt_data_element_count_get_f(animate_data),
                                        da_dance_animate_foreground_function, playback_background,
                                        static_cast<intptr_t>(animate_data.number()), da_smear_flag != 0, ad->recorder);
    // Called whatever the status, even when the loop could not start.
    da_dance_animate_pause(animate_data);
    // Playing runs from idle time, whose errors would otherwise never reach the user.
    if (em_error_occurred_f()) {
        em_error_display();
        em_error_reset();
    }
    return status;
}

int16_t da_dance_animate_foreground_function(intptr_t caller, DT_DATA_HNDL objects) {
    DT_DATA_HNDL animate_data = playback_of(caller);
    // Tested before the time is read, so a waiting event ends the run without another frame being
    // worked out.
    if (daf_event_available(animate_data)) return DA_STATUS_STOP;
    return daf_dance_animate_frame_f(animate_data, objects, daf_current_time_get_f(animate_data));
}

bool daf_event_available(DT_DATA_HNDL animate_data) {
    const DA_ANIMATE_DATA_TYPE_STRUCT* ad = da_animate_data_get_f(animate_data);
    if (ad->redraw_mode) return false;
    const int32_t now = ut_ticks_get_f();
    // A clock that went back (started afresh) leaves no check time ahead of it to wait for.
    const int32_t since = now - last_event_check;
    // With the last check at 100, tick 110 returns without asking the queue and 111 asks it. A
    // redraw never gets this far, so input cannot interrupt it.
    if (since >= 0 && since <= kEventCheckTicks) return false;
    last_event_check = now;
    if (!ut_event_available_f()) return false;
    if (ad->timer) ad->timer->stop(ad->timer);
    return true;
}

void da_foreground_task(DT_DATA_HNDL animate_data, int32_t time, int32_t previous_frame) {
    const DA_ANIMATE_DATA_TYPE_STRUCT* ad = da_animate_data_get_f(animate_data);
    if (ad->restart) {
        control_panel_updated = 0;
        control_panel_window = vw_view_window_find_layer_visable_f(-1, VW_WINDOW_KIND_CONTROL_PANEL, -2, 1, -1);
    }
    // A restart or a recording always passes. Otherwise more than 5 ticks must have gone by and
    // the frame must have changed: told at 200, a new frame at 205 is passed over and one at 206
    // is shown.
    if (!ad->restart && !ad->recorder &&
        (time - control_panel_updated <= kControlPanelTicks || ad->current_frame == previous_frame))
        return;
    const DA_PLAYBACK_WINDOW_HOOKS& hooks = da_playback_window_hooks.get();
    // The loop has the frame buffer set as the drawing target here; without this the windows'
    // numbers would be drawn into the animation.
    os_off_screen_drawing_turn_off();
    // A recording goes frame by frame: the windows are left alone until it ends.
    if (!ad->recorder && ad->view_item)
        hooks.playing_frame_show(vi_view_item_owner_window_id_get_f(ad->view_item), ad->current_frame);
    if (control_panel_window >= 0) hooks.control_panel_frame_number_change(control_panel_window, ad->current_frame);
    os_off_screen_drawing_turn_on();
    control_panel_updated = time;
}

// Draws one dancer, either by submitting a figure to the renderer or as a skeleton in the current
// port. The skeleton way leaves the dancer's area in the shared `drawing_parameters.bounds`, which
// the next dancer overwrites, so the caller must copy it at once.
void daf_dancer_draw(int32_t, int32_t, DA_DANCER_ANIMATE_DATA_TYPE_STRUCT* e, DT_DATA_HNDL animate_data) {
    DA_ANIMATE_DATA_TYPE_STRUCT* ad = da_animate_data_get_f(animate_data);
    SKD_SKELETON_DRAW_PARAMS_TYPE_STRUCT& params = ad->drawing_parameters;
    uint16_t turn = 0;
    // Copied bytewise because the scratch data is a plain char buffer; without one the turn stays
    // 0.
    if (const char* scratch = e->keys[DA_KEYS_TURNS].scratch_data) std::memcpy(&turn, scratch, sizeof turn);
    // Made at the dancer's first draw and kept in the element for the following frames.
    if (ad->renderer && !e->figure_submitter)
        e->figure_submitter = new fsb_figure_submit_class(ad->renderer, e->dancer);
    if (auto* figure = static_cast<fsb_figure_submit_class*>(e->figure_submitter)) {
        // The pose is the playback's: lent for the submit only, so the submitter never disposes it.
        figure->joint_values_set(e->joint_values);
        figure->position_set(&e->location);
        // The factor is 360/65536 rounded, so a turn of 16384 becomes about 90.
        figure->turn_angle_set(float(turn) * 0.00549316f);
        figure->submit_f();
        figure->joint_values_set(nullptr);
        return;
    }
    if (gm_colors_available_current_get_f() != kTwoColours) {
        gm_color_type colour{};
        dr_dancer_color_get(e->dancer, &colour);
        gm_color_rgb_foreground_set(&colour);
    }
    dr_dancer_drawing_parameters_setup(e->dancer, &params);
    gm_mode_set(params.transfer_mode);
    // Emptied first, so that nothing of the previous dancer's area is carried over.
    params.bounds = {};
    skd_skeleton_draw(ky_key_frame_skeleton_get_f(e->dancer), e->orientations, &e->location, turn, params.figure_height,
                      static_cast<skd_drawing_style_type>(params.style), nullptr, nullptr, &params.bounds,
                      static_cast<boolean>(params.ghost != 0), params.line_width_x, params.color_scheme,
                      params.joint_color_table);
    // Put back so that the transfer mode does not affect what is drawn next.
    gm_mode_set(GM_MODE_COPY);
    // A negative inset enlarges: line width 1 gives -3, and an extent of 10 to 50 becomes 7 to 53.
    // The loop copies and restores only these areas, so a stroke outside them would leave traces.
    const auto grow = static_cast<int16_t>(-(2 + params.line_width_x));
    gm_2d_rect_inset(&params.bounds, grow, grow);
}

int16_t daf_dance_animate_frame_f(DT_DATA_HNDL animate_data, DT_DATA_HNDL objects, int32_t time) {
    // Taken before the frame begins, since that step may move `current_frame` on;
    // `da_foreground_task` compares the two.
    const int32_t previous_frame = da_animate_data_get_f(animate_data)->current_frame;
    bool finished = false;
    const int16_t status = daf_dance_animate_frame_begin_f(animate_data, time, &finished);
    // Any other status goes straight back to the loop, with nothing drawn.
    if (status != DA_FRAME_DUE) return status;
    DA_ANIMATE_DATA_TYPE_STRUCT* ad = da_animate_data_get_f(animate_data);
    if (ad->update_control_panel) da_foreground_task(animate_data, time, previous_frame);
    gm_pattern_and_line_style_set(1);

    const int32_t count = dt_data_element_count_get_f(animate_data);
    DA_DANCER_ANIMATE_DATA_TYPE_STRUCT* elements = da_dance_animate_elements_get_f(animate_data);
    // Farther dancers first, unless the screen shows two colours only.
    std::vector<DA_DANCER_DEPTH_TABLE_TYPE> depths;
    if (count > 0 && gm_colors_available_current_get_f() != kTwoColours) {
        depths.resize(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i) {
            coord3 seen{};
            // Depth is the z of the location after the current matrix, so the order follows the
            // viewpoint; the index stored beside it leads back to the element after sorting.
            um_xform_one_float(&seen, &elements[i].location);
            depths[static_cast<size_t>(i)] = {static_cast<int16_t>(i), seen.z};
        }
        std::qsort(depths.data(), depths.size(), sizeof(DA_DANCER_DEPTH_TABLE_TYPE), da_depth_table_qsort_compare);
    }
    if (ad->recorder) ad->recorder->frame_start(animate_data);
    bool rectangles = static_cast<bool>(objects);
    if (ad->per_frame_background) {
        if (ad->background_function) ad->background_function(animate_data, nullptr);
        // A count of 0 tells `an_animate_f` to release its background buffer and copy every frame
        // whole, as needed when the background itself changes.
        if (ad->restart && objects) dt_data_element_count_set_e(objects, 0);
        rectangles = false;
    }
    for (int32_t k = 0; k < count; ++k) {
        DA_DANCER_ANIMATE_DATA_TYPE_STRUCT& e = elements[depths.empty() ? k : depths[static_cast<size_t>(k)].element];
        if (!e.dancer) continue;
        daf_dancer_draw(k, time, &e, animate_data);
        // Slots follow the drawing order, not the element index. When that order changes between
        // frames, the loop pairs different dancers' areas, but it still copies every old and new
        // one.
        if (rectangles && k < dt_data_element_count_get_f(objects))
            std::memcpy(dt_data_element_index_ptr_get_f(objects, k), &ad->drawing_parameters.bounds,
                        sizeof(GM_2D_RECT_SHORT_TYPE));
    }
    if (ad->recorder) ad->recorder->frame_end(animate_data);
    // `finished` was set when the frame began and is acted on only here, after the dancers are
    // drawn, so the last frame is not lost.
    return daf_dance_animate_frame_end_f(animate_data, time, finished, gm_mouse_down_f());
}

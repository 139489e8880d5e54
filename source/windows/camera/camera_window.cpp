/*
 * Builds a window around one animation view and moves frame, selection, render settings and
 * playback between that view and the document's other dance windows. create_e has to make the view
 * first: the bars attach to it, and the methods that forward to it do nothing while view_ is null.
 * Playback starts in animate_start_f, which notes the frame to come back to; the view later
 * reports its end through childs_message_f, and animate_cleanup then puts settings and frames in
 * order. The methods ending in _e return true for an error.
 */
#include "camera/camera_window.h"

#include "core/command_manager.h"
#include "core/error_manager.h"
#include "dance/dance.h"
#include "dance/dance_animate.h"
#include "dance/dance_selection.h"
#include "dance_windows/dance_window_state.h"
#include "dance_windows/dance_windows.h"
#include "dance_windows/frame_number_view.h"
#include "documents/preferences.h"
#include "render/render_settings.h"
#include "view_framework/view_windows.h"
#include "widgets/rotate_bar.h"
#include "widgets/zoom_bar.h"

namespace {

// Thickness of the strip kept free along the right and bottom edges for the bars, which is why the
// view ends at -kBar on both sides.
constexpr int16_t kBar = 16;
constexpr float kRotateX = -10.0f;

// Without a preferences record this is false, and animate_cleanup then goes back to
// frame_before_playback_.
bool camera_stop_at_last_frame() {
    DT_DATA_HNDL record = pf_preferences_hndl_get_f(DT_DATA_KIND_PREFERENCES);
    return record && (*record.as<PF_PREFERENCES_TYPE>())->stop_at_last_frame;
}

} // namespace

// The render window ------------------------------------------------------------------------------

llri_low_level_renderer_intf* arw_animation_render_window_class::main_renderer_get_f() {
    // Child 0 is the main child, the same id as ACW_ITEM_VIEW; the cast gives null when it is
    // absent or is not a render view.
    auto* view = dynamic_cast<rnv_render_view_class*>(child_find_f(0));
    return view ? view->renderer_get_f() : nullptr;
}

void arw_animation_render_window_class::main_renderer_set(llri_low_level_renderer_intf* renderer) {
    if (auto* view = dynamic_cast<rnv_render_view_class*>(child_find_f(0))) view->renderer_set(renderer);
}

// The camera window -------------------------------------------------------------------------------

vwc_view_window_class* acw_animation_camera_window_class_new_f() { return new acw_animation_camera_window_class; }

acw_animation_camera_window_class* acw_camera_window_get_f(int32_t window) {
    // The checked cast is what turns an id of another window class into null instead of a wrongly
    // typed pointer.
    return dynamic_cast<acw_animation_camera_window_class*>(vw_view_window_obj_get_f(window));
}

void acw_animation_camera_windows_retained_objects_clear(int32_t document) {
    // The search starts from -2, goes on from the window last found and ends at -1.
    for (int32_t w = vw_view_window_find_f(document, VW_WINDOW_KIND_CAMERA, -2, 1); w != -1;
         w = vw_view_window_find_f(document, VW_WINDOW_KIND_CAMERA, w, 1))
        if (acw_animation_camera_window_class* camera = acw_camera_window_get_f(w)) camera->retained_objects_clear();
}

// The result of the base create_e is not looked at here; the closing em_error_occurred_f reports
// what is still on the error stack.
bool acw_animation_camera_window_class::create_e() {
    dwc_dance_window_class::create_e();
    text_size_set(ACW_TEXT_SIZE);
    view_ =
        amv_animation_view_class::create_animation_view_f(this, ACW_ITEM_VIEW, 0, 0, -kBar, -kBar, document_id_get_f());
    if (!view_) return em_error_occurred_f();
    // Must follow the creation of the view, since dance_selection_set ignores the call while view_
    // is null.
    dance_selection_set(dn_dance_selection_create_f());
    // The right strip holds, from the top, the x rotation (0 to 80), the zoom bar (79 to 239) and
    // this scroll bar from 238; neighbours overlap by one so that no gap shows. The bottom strip
    // does the same with 130, 209 and 210.
    if (view_->scroll_initialize_e(ACW_ITEM_VERTICAL_SCROLL, VIC_AXIS_VERTICAL, 238, -kBar, -14, 0, -ACW_SCROLL_RANGE,
                                   ACW_SCROLL_RANGE, ACW_SCROLL_START_VERTICAL, 10) ||
        view_->scroll_initialize_e(ACW_ITEM_HORIZONTAL_SCROLL, VIC_AXIS_HORIZONTAL, -kBar, 209, 0, -14,
                                   -ACW_SCROLL_RANGE, ACW_SCROLL_RANGE, 0, 10))
        return true;
    auto* rotate_x = rb_rotate_bar_class::rotate_bar_create_f(this, ACW_ITEM_ROTATE_X, 0, -kBar, 80, 0, 0, kRotateX);
    if (!rotate_x || view_->control_add_e(rotate_x)) return em_error_occurred_f();
    auto* rotate_y = rb_rotate_bar_class::rotate_bar_create_f(this, ACW_ITEM_ROTATE_Y, -kBar, 130, 0, 210, 1, 0.0f);
    if (!rotate_y || view_->control_add_e(rotate_y)) return em_error_occurred_f();
    auto* zoom = zb_zoom_bar_class::zoom_bar_create_f(this, ACW_ITEM_ZOOM, 79, -kBar, 239, 0, AMV_DISTANCE,
                                                      ACW_ZOOM_MIN, ACW_ZOOM_MAX, ACW_ZOOM_STEP);
    if (!zoom || view_->control_add_e(zoom)) return em_error_occurred_f();
    // The bar accepts the full range from ACW_ZOOM_MIN to ACW_ZOOM_MAX; this call sets the
    // narrower stretch for even travel, 32000 to 1000 before the centre, a ratio of 32.
    zoom->even_travel_set(ACW_ZOOM_FARTHEST, ACW_ZOOM_NEAREST, AMV_DISTANCE_AT_CENTRE);
    view_->origin_set(AMV_DISTANCE, 2);
    if (!fnv_frame_number_view::create_frame_number_view_f(this, ACW_ITEM_FRAME_NUMBER, FNV_VIEW_KIND, -kBar, 0, 0, 130,
                                                           true, true, true, true))
        return true;
    // Comes after the view exists, because render_settings_hndl_change would otherwise drop the
    // settings.
    render_settings_hndl_change(rst_render_settings_dir_get_with_elements_f(document_id_get_f(), RST_ID_SCREEN));
    return em_error_occurred_f();
}

void acw_animation_camera_window_class::moved() {
    arw_animation_render_window_class::moved();
    if (llri_low_level_renderer_intf* renderer = view_ ? view_->renderer_get_f() : nullptr) {
        // The renderer is told of the move with its view as the current one; the push and the pop
        // must stay paired around the call.
        view_->current_view_push_set();
        renderer->moved();
        ve_view_class::current_view_pop();
    }
}

int32_t acw_animation_camera_window_class::childs_message_f(ve_view_class* sender, int32_t message, intptr_t value) {
    if (!sender || sender->id_get_f() != ACW_ITEM_VIEW) return 0;
    // For this message the value carries the number of the animate data record, turned back into a
    // handle here; a value of 0 gives a null handle, which animate_cleanup accepts.
    if (message == AMV_MESSAGE_PLAYBACK_ENDED)
        animate_cleanup(DT_DATA_HNDL(static_cast<uint32_t>(value)));
    else if (message == AMV_MESSAGE_START)
        animate_start_f(0, nullptr, false);
    else if (message == AMV_MESSAGE_STOP)
        animate_stop();
    return 0;
}

void acw_animation_camera_window_class::childs_selection_changed(ve_view_class* child, ve_view_class* sender,
                                                                 intptr_t value) {
    arw_animation_render_window_class::childs_selection_changed(child, sender, value);
    // The child is tested for null first, since a null child would compare equal to a view_ that
    // was not created. The window's own id goes along as the source of the change.
    if (child && child == view_)
        dw_dance_windows_selection_synchonize(document_id_get_f(), vw_id_get_f(this), view_->dance_selection_get_f(),
                                              VW_WINDOW_KIND_ANY);
}

bool acw_animation_camera_window_class::save_e(DT_DATA_HNDL record) {
    dt_data_id_set(record, ACW_WINDOW_SAVE_ID);
    if (arw_animation_render_window_class::save_e(record)) return true;
    const int32_t id = vw_id_get_f(this);
    dw_dance_window_save(id, record);
    dw_dance_window_3d_save(id, record, ACW_ITEM_VIEW, ACW_ITEM_ROTATE_X, ACW_ITEM_ROTATE_Y, ACW_ITEM_ZOOM);
    return em_error_occurred_f();
}

bool acw_animation_camera_window_class::restore_e(DT_DATA_HNDL record) {
    if (arw_animation_render_window_class::restore_e(record)) return true;
    const int32_t id = vw_id_get_f(this);
    dw_dance_window_restore(id, record);
    dw_dance_window_3d_restore(id, record, ACW_ITEM_VIEW);
    return em_error_occurred_f();
}

DT_DATA_HNDL acw_animation_camera_window_class::dance_selection_get_f() {
    return view_ ? view_->dance_selection_get_f() : DT_DATA_HNDL();
}

// Takes over the handle passed in: once the view has the selection, the caller's record is
// disposed and must not be used again. Handing back the view's own handle disposes nothing.
// Without a view the record stays with the caller.
void acw_animation_camera_window_class::dance_selection_set(DT_DATA_HNDL selection) {
    if (!view_) return;
    view_->dance_selection_set(selection);
    // The view keeps its own copy.
    if (selection && selection != view_->dance_selection_get_f()) dn_dance_selection_dispose(selection);
}

void acw_animation_camera_window_class::dance_selection_change(DT_DATA_HNDL selection) {
    if (!view_) return;
    dance_selection_set(selection);
    view_->touch(nullptr);
}

// Only marks the view and the number for redrawing; frame_change is the variant that draws before
// it returns.
void acw_animation_camera_window_class::frame_set(int32_t frame) {
    arw_animation_render_window_class::frame_set(frame);
    if (!view_) return;
    view_->frame_set(frame);
    view_->touch(nullptr);
    if (dance_selection_get_f())
        if (auto* number = dynamic_cast<vic_view_item_class*>(child_find_f(ACW_ITEM_FRAME_NUMBER)))
            number->touch(nullptr);
}

void acw_animation_camera_window_class::frame_change(int32_t frame) {
    frame_set(frame);
    cm_commands_enable_handle();
    if (view_) view_->update(true);
}

DT_DATA_HNDL acw_animation_camera_window_class::stage_floor_get_f() {
    return dn_dance_stage_floor_get_f(document_id_get_f());
}

DT_DATA_HNDL acw_animation_camera_window_class::joints_selection_get_f() {
    return view_ ? view_->joints_selection_get_f() : DT_DATA_HNDL();
}

v3c_view_3d_class* acw_animation_camera_window_class::view_3d_get_f() { return view_; }

void acw_animation_camera_window_class::render_settings_hndl_change(DT_DATA_HNDL settings) {
    if (view_) view_->render_settings_hndl_set(settings);
}

void acw_animation_camera_window_class::retained_objects_clear() {
    if (view_) view_->retained_objects_clear();
}

// Playback -------------------------------------------------------------------------------------------

bool acw_animation_camera_window_class::animate_start_f(int16_t mode, DT_DATA_HNDL selection, bool whole_screen) {
    if (!view_) return false;
    if (whole_screen) {
        // A refusal leaves before any frame or playback state has changed.
        if (!whole_screen_start_f()) return false;
    } else {
        gm_2d_rect_type centre{};
        view_->bounds_get(&centre);
        // Keeps the middle half in each direction: a view 400 wide and 300 high is inset by 100
        // and 75, leaving 200 by 150. If that part fails the visibility test, the window is
        // selected so that the playback can be seen.
        gm_2d_rect_inset(&centre, int16_t((centre.right - centre.left) / 4), int16_t((centre.bottom - centre.top) / 4));
        bool seen = false;
        // The rectangle is in the view's coordinates, so the test needs the view as the current
        // one.
        view_->current_view_push_set();
        seen = gm_rect_visable_f(&centre);
        ve_view_class::current_view_pop();
        if (!seen) select();
    }
    int32_t last = dn_dance_last_key_frame_get_f(document_id_get_f());
    int32_t start = frame_get_f();
    // Stored before the rewind below, so that playback started at the end returns to the user's
    // frame and not to 0.
    frame_before_playback_ = start;
    // With last at 100, frame 98 plays on from where it is, while 99 and above start again at 0.
    if (start >= last - 1) {
        start = 0;
        frame_set(0);
    }
    // A selection of a single frame falls through to normal playback. Otherwise the range includes
    // both ends: start 40 with size 10 plays 40 to 49.
    if (mode == ACW_PLAY_SELECTION && selection && dn_dance_selection_count_get_f(selection) > 0 &&
        dn_dance_selection_size_get_f(selection) > 1) {
        start = dn_dance_selection_start_get_f(selection);
        last = start + dn_dance_selection_size_get_f(selection) - 1;
    }
    view_->animate_start_f(start, last, selection, whole_screen);
    return true;
}

void acw_animation_camera_window_class::animate_stop() {
    if (!view_ || !view_->animating_f()) return;
    // Overwrites the frame noted at the start with the one reached, so that cleanup stays there
    // whatever the preference says. It is read while the view is still animating, before the stop.
    frame_before_playback_ = da_animate_data_get_f(view_->animate_data_get_f())->current_frame;
    view_->animate_stop();
}

void acw_animation_camera_window_class::animate_cleanup(DT_DATA_HNDL animate_data) {
    if (whole_screen_get_f()) whole_screen_end();
    selection_changed();
    render_settings_hndl_change(rst_render_settings_dir_get_with_elements_f(document_id_get_f(), RST_ID_SCREEN));
    // The steps above run even without a record, so whole screen is left and the screen settings
    // return; only the frame change needs the data.
    if (!animate_data) return;
    // Started at 12 and played out to 80, the windows show 80 with the preference on and 12 with
    // it off; after animate_stop at 45 the latter gives 45.
    const int32_t frame =
        camera_stop_at_last_frame() ? da_animate_data_get_f(animate_data)->current_frame : frame_before_playback_;
    const int32_t id = vw_id_get_f(this);
    // This window is left out here and gets the same frame through its own frame_set next.
    dw_dance_window_current_frame_set_all_except(id, frame);
    frame_set(frame);
    if (auto* number = dynamic_cast<vic_view_item_class*>(child_find_f(ACW_ITEM_FRAME_NUMBER))) number->touch(nullptr);
    cm_commands_enable_handle();
}

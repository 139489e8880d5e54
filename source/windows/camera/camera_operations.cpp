// How a camera window keeps in step with the other windows of its dance: its frame and
// selection are the class's; the rest is here.
#include "camera/camera_window.h"

#include "camera/animation_view.h"
#include "dance_windows/dance_windows.h"
#include "dance_windows/window_operations.h"

namespace {

// Yields a null handle both for an id that is not a camera window and for a camera window without
// a view, so callers must test the result.
DT_DATA_HNDL camera_animate_data_get_f(int32_t window) {
    acw_animation_camera_window_class* camera = acw_camera_window_get_f(window);
    return camera && camera->animation_view_get_f() ? camera->animation_view_get_f()->animate_data_get_f()
                                                    : DT_DATA_HNDL();
}

// The success flag of animate_start_f is dropped here, so a refused whole screen does not reach
// the caller by this path.
void camera_animate_start(int32_t window, int16_t mode, DT_DATA_HNDL selection, bool whole_screen) {
    if (acw_animation_camera_window_class* camera = acw_camera_window_get_f(window))
        camera->animate_start_f(mode, selection, whole_screen);
}

void camera_animate_stop(int32_t window) {
    if (acw_animation_camera_window_class* camera = acw_camera_window_get_f(window)) camera->animate_stop();
}

// The playback entries take a window id and look the object up again on each call, so the table
// holds no pointer to a window that may have closed.
const DW_WINDOW_OPERATIONS_TYPE camera_operations = {
    .number_of_frames_get_f = dw_dance_window_dance_frames_get_f,
    .last_key_frame_get_f = dw_dance_window_dance_last_key_frame_get_f,
    .frame_number_item = ACW_ITEM_FRAME_NUMBER,
    .selection_synchronize = dw_dance_window_selection_take,
    .animate_data_get_f = camera_animate_data_get_f,
    .animate_start = camera_animate_start,
    .animate_stop = camera_animate_stop,
};

} // namespace

void acw_camera_operations_install() { dw_window_operations_install(VW_WINDOW_KIND_CAMERA, &camera_operations); }

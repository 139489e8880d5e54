// How a pictures window answers the dance windows' frame questions.
#include "pictures/pics_window.h"

#include "dance_windows/window_operations.h"

namespace {

// Each picture counts as a key frame: 12 pictures give 11, none gives -1.
const DW_WINDOW_OPERATIONS_TYPE pics_operations = {
    .current_frame_get_f = pi_pics_window_current_frame_get_f,
    .number_of_frames_get_f = pi_pics_window_number_of_frames_get_f,
    .last_key_frame_get_f = [](int32_t window) { return pi_pics_window_number_of_frames_get_f(window) - 1; },
    .current_frame_set = pi_pics_window_current_frame_set,
};

} // namespace

// Installed by address, so the table must have static lifetime.
void pi_pics_window_operations_install() { dw_window_operations_install(VW_WINDOW_KIND_PICTURES, &pics_operations); }

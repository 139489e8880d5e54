#include "dance/dance_recorder.h"

int16_t an_recorder_class::record_frame(const gm_2d_rect_type*, DT_DATA_HNDL, DT_DATA_HNDL, zv_handle<OS_OFF_SCREEN_TYPE>,
                                        zv_handle<OS_OFF_SCREEN_TYPE>, bool) {
    return 0;
}

int16_t da_dance_recorder_class::frame_start(DT_DATA_HNDL) { return 0; }

int16_t da_dance_recorder_class::frame_end(DT_DATA_HNDL) { return 0; }

bool an_recorder_class::pixmap_frame_record_f(DIP_DEVICE_INDEPENDENT_PIXMAP_TYPE*, const gm_2d_rect_type*) { return false; }

/*
 * Bodies that record nothing: the frame and dance calls answer 0 so a playback goes on, except the
 * rendered pixmap call, whose 1 stops it unless a derived recorder overrides it; the size getters
 * return the stored members.
 */
#include "dance/dance_recorder.h"

uint8_t pmr_pixmap_record_class::pixmap_frame_record_f(DIP_DEVICE_INDEPENDENT_PIXMAP_TYPE*, const gm_2d_rect_type*) {
    return 1;
}

uint8_t pmr_pixmap_record_class::pixmap_handle_frame_record_f(const gm_2d_rect_type*, hg_pixmap*) { return 0; }

int16_t pmr_pixmap_record_class::width_get_f() { return width_; }

int16_t pmr_pixmap_record_class::height_get_f() { return height_; }

int16_t an_recorder_class::record_frame(const gm_2d_rect_type*, DT_DATA_HNDL, DT_DATA_HNDL,
                                        zv_handle<OS_OFF_SCREEN_TYPE>, zv_handle<OS_OFF_SCREEN_TYPE>, bool) {
    return 0;
}

int16_t da_dance_recorder_class::frame_start(DT_DATA_HNDL) { return 0; }

int16_t da_dance_recorder_class::frame_end(DT_DATA_HNDL) { return 0; }

int16_t da_dance_recorder_class::dancer_record(DT_DATA_HNDL, DT_DATA_HNDL) { return 0; }

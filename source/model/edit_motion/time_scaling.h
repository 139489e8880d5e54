// Key-frame time scaling: stretching or squeezing a dancer's keys over a range [start, end)
// by a factor x = new length / old length (compress keeping every key, or dropping keys that
// collide), shifting a range's keys, making a range undoable before in-place edits, and two
// floor-path queries. Records changed in place are saved whole for record-level undo first.
// Products with x are computed in double precision and truncated toward zero, but for a
// change of frame rate, which rounds to keep each key's time.
#pragma once

#include <cstdint>

#include "dance/key_frame_data.h" // the 'KYED' marking a squeeze reads
#include "dt_data/dt_data.h"

// (new end - new start) / (old end - old start); 1 for two empty ranges, the largest finite
// double for an empty old one.
double kye_key_frame_compress_expand_factor_get_f(int32_t old_start, int32_t old_end, int32_t new_start,
                                                  int32_t new_end);
// Degrees in [0, 360) of the floor path from frame a to b; 9999 when the places coincide.
float kye_key_frame_line_angle_get_f(DT_DATA_HNDL dancer, float a, float b);
// Floor distance between the places at frames a and b.
float kye_key_frame_distance_get_f(DT_DATA_HNDL dancer, float a, float b);
// Copies the range and pastes it back over itself, so its live keys are new under the stamp
// and in-place changes are undone by the stamp's undo. The error state.
bool kye_key_frame_selection_undoable_make_e(DT_DATA_HNDL dancer, dt_stamp_type stamp, DT_SELECTION_TYPE* range,
                                             DT_DATA_HNDL active);
// Moves the live keys with start <= frame < end by shift frames in place; records looked at.
int32_t kye_key_frame_element_ids_adjust_f(DT_DATA_HNDL dancer, dt_stamp_type stamp, const DT_SELECTION_TYPE* range,
                                           int32_t shift, DT_DATA_HNDL active);
// Stretches the range by x >= 1. The error state.
bool kye_key_frame_selection_expand_e(DT_DATA_HNDL dancer, dt_stamp_type stamp, const DT_SELECTION_TYPE* range,
                                      DT_DATA_HNDL active, double x);
// Compresses by x < 1 keeping every key; with check_only nothing changes. Whether possible.
bool kye_key_frame_selection_compress_f(DT_DATA_HNDL dancer, dt_stamp_type stamp, const DT_SELECTION_TYPE* range,
                                        DT_DATA_HNDL active, double x, bool check_only);
// Compresses by x < 1, dropping keys that land on an occupied frame: they are marked deleted
// under the stamp (the records are saved whole for an open edit's undo first), and those the
// stamp itself made are removed at once. The error state.
bool kye_key_frame_selection_compress_destructive_e(DT_DATA_HNDL dancer, dt_stamp_type stamp,
                                                    const DT_SELECTION_TYPE* range, DT_DATA_HNDL active, double x);
// Retimes the keys from the range's start on for a frame rate x times the old: each key keeps
// its time as closely as whole frames allow, at start + round((frame - start) x), keys of one
// frame in different records staying together and no two keys on one frame. When the range's
// keys fit its new length every key is kept, one that meets the key before it a frame later;
// else, of keys meeting on a frame, the one nearest its time stays and the others are marked
// deleted under the stamp (removed at once when the stamp made them). The range's end becomes
// start + round(length x), or one past its last key when that lands there. The error state.
bool kye_key_frame_selection_rate_convert_e(DT_DATA_HNDL dancer, dt_stamp_type stamp, DT_SELECTION_TYPE* range,
                                            DT_DATA_HNDL active, double x);
// How many keys the rate conversion above would drop; keys (may be null) receives how many key
// frames it would retime. Nothing changes.
int32_t kye_key_frame_selection_rate_convert_drops_get_f(DT_DATA_HNDL dancer, const DT_SELECTION_TYPE* range,
                                                         DT_DATA_HNDL active, double x, int32_t* keys);
// x < 1 the keeping compress (false when refused), x > 1 expand (false on error), else true.
bool kye_key_frame_selection_expand_compress_f(DT_DATA_HNDL dancer, dt_stamp_type stamp, const DT_SELECTION_TYPE* range,
                                               DT_DATA_HNDL active, double x);
// The next key after the frame over the active records, skipping kinds marked in the 'KYED'
// array and location / height keys that fall on a snap key; -1 when none.
int32_t kye_key_frame_compress_next_key_id_get_f(DT_DATA_HNDL dancer, int32_t frame, DT_DATA_HNDL active);

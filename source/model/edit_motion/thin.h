// Key-frame thinning: keeps one key in every block of N frames of a range, the key on the
// block's first frame, so dense motion (a key per frame) becomes sparse. No key moves.
#pragma once

#include <cstdint>

#include "dt_data/dt_data.h"

constexpr int32_t TKD_COMMAND_THIN = 173;
// Frames are counted in 16 bits by the stored selections: a range may end at 32768 at most.
constexpr int32_t TKD_FRAME_LIMIT = 32768;
constexpr int32_t TKD_STRING_BLOCK_REFUSED = 16300;
constexpr int32_t TKD_STRING_RANGE_REFUSED = 16301;

// Validates a thinning: block length at least 1, 0 <= start <= end <= 32768; reports 16300 or
// 16301 and answers false otherwise.
bool tkd_thin_parameters_check_f(int32_t start, int32_t end, int32_t block);
// Clears, under the stamp, the keys of every key-frame record of the dancer in frames b + 1 ..
// b + N - 1 for b = start, start + N, ... below end; refuses bad parameters as above. The error state.
bool thinKeyframesForDancer(DT_DATA_HNDL dancer, int32_t start, int32_t end, int32_t block, dt_stamp_type stamp);
// Thins every dancer of the document that the selection holds, in document order, under the
// document's next stamp; stops at the first error. The error state; a null selection does nothing.
bool thinKeyframes(int32_t document, DT_DATA_HNDL selection, int32_t block);

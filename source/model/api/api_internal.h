// The checks every plug-in function makes of what it is handed: a plug-in may pass a handle
// that is null, stale or of another record kind, a document that is not an open dance, or a
// joint outside the skeleton. Each check reports a refused argument on the error stack
// (manager 0: -109 for a handle, -50 for anything else) so the function changes nothing.
#pragma once

#include <cstdint>

#include "dt_data/dt_data.h"

constexpr int16_t API_PARAMETER_ERR = -50;

// A live record of that data kind; else -109.
bool api_record_check_f(DT_DATA_HNDL record, int32_t kind);
// A live dancer record (a figure) / skeleton directory.
bool api_figure_check_f(DT_DATA_HNDL figure);
bool api_skeleton_check_f(DT_DATA_HNDL skeleton);
// A live skeleton and 0 <= joint < its joint count; else -109 or -50.
bool api_joint_check_f(DT_DATA_HNDL skeleton, int16_t joint);
// An open dance document; else -50.
bool api_animation_check_f(int32_t animation);
// A pointer argument that must be given; else -50.
bool api_pointer_check_f(const void* pointer);

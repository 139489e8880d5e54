// Helpers the render records share.
#pragma once

#include <cstdint>

#include "dt_data/dt_data.h"

// A new cleared record of `size` bytes with the small header (44 bytes), or null.
DT_DATA_HNDL rnd_small_record_create_f(int32_t kind, int32_t size, int32_t element_size, int16_t element_kind);
// The same appended to parent's elements; null (nothing left behind) when either step fails.
DT_DATA_HNDL rnd_small_record_add_f(DT_DATA_HNDL parent, int32_t kind, int32_t size, int32_t element_size,
                                    int16_t element_kind);
// Appends child to parent (which takes it over); on failure, or for a null parent, disposes
// child and answers false.
bool rnd_child_append_f(DT_DATA_HNDL parent, DT_DATA_HNDL child);

// A dance's clock settings: the timer directory 'DNTD', a child of the dance record saved with
// the document, holds the kind of clock that drives playback (0 the tick counter, 2 a movie
// playing as the soundtrack) and one parameter record per clock kind, found by data kind =
// clock kind. Also making the dance's clock from them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dt_data/dt_data.h"
#include "timers/timer.h"

constexpr int32_t DNT_DATA_KIND_TIMER_DIRECTORY = fourcc("DNTD");

#pragma pack(push, 2)
struct DNT_DANCE_TIMER_DIRECTORY_TYPE {
    DT_DATA_SMALL_HEADER_TYPE data_header;
    int16_t timer_kind; // an older file's 256 or more is the kind in the high byte
    DT_DATA_HNDL timer_param_hndl_array[1];
};
#pragma pack(pop)
constexpr int32_t DNT_TIMER_DIRECTORY_SIZE = 46;
static_assert(offsetof(DNT_DANCE_TIMER_DIRECTORY_TYPE, timer_kind) == 44);
static_assert(offsetof(DNT_DANCE_TIMER_DIRECTORY_TYPE, timer_param_hndl_array) == DNT_TIMER_DIRECTORY_SIZE);

// The dance's timer directory, or null (none, or no dance).
DT_DATA_HNDL dnt_dance_timer_directory_get_f(int32_t document);
// The same, made with clock kind 0 when missing; null on failure (reported).
DT_DATA_HNDL dnt_dance_timer_directory_add_if_not_found_f(int32_t document);
// The stored clock kind (a stored 256 or more reads as its high byte); 0 without a directory.
int16_t dnt_dance_timer_kind_get_f(int32_t document);
// Stores the clock kind, making the directory when missing; returns the error state.
bool dnt_dance_timer_kind_set_e(int32_t document, int16_t kind);
// The parameter record of a clock kind, or null.
DT_DATA_HNDL dnt_dance_timer_kind_param_hndl_get_f(int32_t document, int16_t kind);
// Takes over a parameter record (its data kind is its clock kind): an equal kind's record held
// already gets its contents and the given one is disposed; otherwise it becomes the first
// parameter record. A record that cannot be placed is disposed. Returns the error state.
bool dnt_dance_timer_kind_param_hndl_set_e(int32_t document, DT_DATA_HNDL parameters);
// The dance's clock: the stored kind (0 while the sound is muted), made with the dance file's
// folder as the default folder so that a movie beside it is found; a ticks clock when the kind
// cannot be made (the stored kind then becomes 0). Null only when memory runs out.
TIM_TIMER_STRUCT* dnt_dance_timer_create_f(int32_t document, bool flag);

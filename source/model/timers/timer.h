// Playback clocks: how much time has passed, in ticks (1/60 s), for a dance that plays. A
// clock is a block of functions and a kind (0 the ticks clock, 2 a movie's time); clocks are
// made by kind from tmt_timer_table, with their parameters taken from a directory of
// parameter records, and fall back to a ticks clock when the wanted kind cannot be made.
#pragma once

#include <cstdint>

#include "documents/function_table.h"
#include "dt_data/dt_data.h"

constexpr int16_t TIM_KIND_TICKS = 0;
constexpr int16_t TIM_KIND_QUICKTIME_MOVIE = 2;

struct TIM_TIMER_STRUCT;
using tim_initialize_function = bool (*)(TIM_TIMER_STRUCT* clock, DT_DATA_HNDL parameters, bool flag);
using tim_ticks_get_function = int32_t (*)(TIM_TIMER_STRUCT* clock);
using tim_ticks_set_function = bool (*)(TIM_TIMER_STRUCT* clock, int32_t ticks);
using tim_action_function = bool (*)(TIM_TIMER_STRUCT* clock);
using tim_dispose_function = void (*)(TIM_TIMER_STRUCT* clock);
using tim_create_function = TIM_TIMER_STRUCT* (*)();

struct TIM_TIMER_STRUCT {
    void* data;                         // the kind's own data (owned)
    tim_initialize_function initialize; // true when the clock is ready
    tim_ticks_get_function ticks_get;
    tim_ticks_set_function ticks_set; // each of set, start and stop returns the error state
    tim_action_function start;
    tim_action_function stop;
    tim_dispose_function dispose; // releases data
    int16_t kind;                 // the kind the clock was made as
};

// {kind, creation function} entries, ended by -1: 0 ticks clock, 2 movie clock.
extern const FN_TABLE_RECORD_TYPE tmt_timer_table[];

// A clock of `kind` initialised with that kind's record of `parameters` (may be null); a
// ticks clock (kind 0) when the kind has no creation function or cannot be made; null only
// when memory runs out. The flag goes to the initialisation.
TIM_TIMER_STRUCT* tim_timer_create_f(DT_DATA_HNDL parameters, int16_t kind, bool flag);
// Calls the clock's dispose, then frees the block; null is ignored.
void tim_timer_dispose(TIM_TIMER_STRUCT* clock);
// A new clock block with those fields (kind 0); null when memory runs out.
TIM_TIMER_STRUCT* tim_timer_allocate_f(void* data, tim_initialize_function initialize, tim_ticks_get_function ticks_get,
                                       tim_ticks_set_function ticks_set, tim_action_function start,
                                       tim_action_function stop, tim_dispose_function dispose);
// The first child of kind `kind` of the parameter directory; null for none or a null directory.
DT_DATA_HNDL tim_timer_param_data_hndl_get_f(DT_DATA_HNDL directory, int16_t kind);

// The ticks clock: the system tick count (ut_ticks_get_f) with pause accounting.
#pragma once

#include "timers/timer.h"

// The ticks clock's data: the tick count standing for time 0 (0 until started or set), the
// tick count when stopped (0 while running) and the ticks spent stopped since the origin.
struct TTC_TIMER_TICKS_TYPE {
    int32_t origin;
    int32_t stopped_at;
    int32_t paused;
};

// A new ticks clock (never started, reading 0); null when memory runs out.
TIM_TIMER_STRUCT* ttc_timer_ticks_create_f();

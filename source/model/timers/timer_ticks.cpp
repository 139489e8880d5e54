/*
 * Measures elapsed ticks as the system count minus an origin and the time spent paused. Stopping
 * records the moment, which freezes the reading; the next start adds the gap to the pause total.
 * Setting moves the origin instead of storing a value.
 */
#include "timers/timer_ticks.h"

#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "core/utilities.h"

namespace {

TTC_TIMER_TICKS_TYPE* data_of(TIM_TIMER_STRUCT* clock) { return static_cast<TTC_TIMER_TICKS_TYPE*>(clock->data); }

bool initialize(TIM_TIMER_STRUCT*, DT_DATA_HNDL, bool) { return true; }

int32_t ticks_get(TIM_TIMER_STRUCT* clock) {
    const TTC_TIMER_TICKS_TYPE* d = data_of(clock);
    int32_t now = d->stopped_at ? d->stopped_at : ut_ticks_get_f();
    // With origin 1000, a stop at 1300 and a restart at 1360, paused is 60, so at 1400 the clock
    // reads 340.
    return now - d->paused - d->origin;
}

// A stopped clock keeps reading what it was set to: the origin counts from the moment it
// stopped, and the pause until the next start is added then.
bool ticks_set(TIM_TIMER_STRUCT* clock, int32_t ticks) {
    TTC_TIMER_TICKS_TYPE* d = data_of(clock);
    // Setting 120 at count 1000 puts the origin at 880; earlier pauses are already covered by it.
    d->origin = (d->stopped_at ? d->stopped_at : ut_ticks_get_f()) - ticks;
    d->paused = 0;
    return em_error_occurred_f();
}

bool start(TIM_TIMER_STRUCT* clock) {
    TTC_TIMER_TICKS_TYPE* d = data_of(clock);
    int32_t now = ut_ticks_get_f();
    // Origin 0 marks a clock neither started nor set. Starting a clock that already runs changes
    // nothing.
    if (d->origin == 0) {
        d->origin = now;
        d->stopped_at = 0;
    } else if (d->stopped_at) {
        d->paused += now - d->stopped_at;
        d->stopped_at = 0;
    }
    return em_error_occurred_f();
}

bool stop(TIM_TIMER_STRUCT* clock) {
    data_of(clock)->stopped_at = ut_ticks_get_f();
    return em_error_occurred_f();
}

void dispose(TIM_TIMER_STRUCT* clock) {
    mm_pointer_dispose(static_cast<char*>(clock->data));
    clock->data = nullptr;
}

} // namespace

TIM_TIMER_STRUCT* ttc_timer_ticks_create_f() {
    char* data = mm_pointer_create_clear_f(sizeof(TTC_TIMER_TICKS_TYPE));
    if (!data) return nullptr;
    TIM_TIMER_STRUCT* clock = tim_timer_allocate_f(data, initialize, ticks_get, ticks_set, start, stop, dispose);
    if (!clock) mm_pointer_dispose(data);
    return clock;
}

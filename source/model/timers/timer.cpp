/*
 * Makes a clock of a requested kind by looking up its creation function, then initialising it with
 * that kind's own parameter record. If any step fails, the partial clock is disposed and a ticks
 * clock is tried with the ticks record. A clock is a block of function pointers plus private data,
 * so callers work through the pointers and hand the block back for disposal.
 */
#include "timers/timer.h"

#include "core/memory_manager.h"
#include "timers/timer_quicktime_movie.h"
#include "timers/timer_ticks.h"

const FN_TABLE_RECORD_TYPE tmt_timer_table[] = {
    fn_entry(TIM_KIND_TICKS, ttc_timer_ticks_create_f),
    fn_entry(TIM_KIND_QUICKTIME_MOVIE, tqm_timer_quicktime_movie_create_f),
    {FN_END_KEY, nullptr},
};

namespace {

// Makes and initialises a clock of a kind that has a creation function; null otherwise.
TIM_TIMER_STRUCT* make(DT_DATA_HNDL parameters, int16_t kind, bool flag) {
    auto create =
        fn_function_cast<tim_create_function>(fn_function_ptr_get_from_function_table_f(tmt_timer_table, kind));
    if (!create) return nullptr;
    TIM_TIMER_STRUCT* clock = create();
    if (!clock) return nullptr;
    // Allocation stamps the ticks kind, so the real kind is written here; after a fallback, the
    // field tells the caller which kind it got.
    clock->kind = kind;
    if (clock->initialize(clock, tim_timer_param_data_hndl_get_f(parameters, kind), flag)) return clock;
    tim_timer_dispose(clock);
    return nullptr;
}

} // namespace

TIM_TIMER_STRUCT* tim_timer_create_f(DT_DATA_HNDL parameters, int16_t kind, bool flag) {
    if (TIM_TIMER_STRUCT* clock = make(parameters, kind, flag)) return clock;
    return make(parameters, TIM_KIND_TICKS, flag);
}

void tim_timer_dispose(TIM_TIMER_STRUCT* clock) {
    if (!clock) return;
    // The kind's own function runs first because it still needs the block to reach its data.
    clock->dispose(clock);
    mm_pointer_dispose(reinterpret_cast<char*>(clock));
}

TIM_TIMER_STRUCT* tim_timer_allocate_f(void* data, tim_initialize_function initialize, tim_ticks_get_function ticks_get,
                                       tim_ticks_set_function ticks_set, tim_action_function start,
                                       tim_action_function stop, tim_dispose_function dispose) {
    auto* clock = reinterpret_cast<TIM_TIMER_STRUCT*>(mm_pointer_create_clear_f(sizeof(TIM_TIMER_STRUCT)));
    if (!clock) return nullptr;
    *clock = {data, initialize, ticks_get, ticks_set, start, stop, dispose, TIM_KIND_TICKS};
    return clock;
}

DT_DATA_HNDL tim_timer_param_data_hndl_get_f(DT_DATA_HNDL directory, int16_t kind) {
    return directory ? dt_data_field_hndl_get_f(directory, kind) : DT_DATA_HNDL{};
}

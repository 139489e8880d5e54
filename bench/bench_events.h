// The event layer for the benches that drive the program's windows.
#pragma once

#include <csignal>

#include "host/events/events.h"

// The event layer as start-up sets it up, but with SIGTERM ending the bench at once: the
// program's handler only flags a quit for an event loop, and a bench runs none, so a stopped
// run would go on to its end. The bench's folders go all the same (bench_folder.h).
inline void bench_events_initialize() {
    he_events_initialize();
    std::signal(SIGTERM, SIG_DFL);
}

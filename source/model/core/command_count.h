// How many commands there are. The tables kept per command (the enabled states, the command key
// dialog's list) have a fixed capacity; the count itself is not kept anywhere: it is made from
// the command names in the resources, so that a new command's name string is what counts it.
#pragma once

#include <cstdint>

constexpr int16_t CM_COMMAND_ENABLED_COUNT = 288; // capacity: commands 0 .. 287 have table rows

// One past the highest command below the capacity with a name (string 5400 + command); 0 when
// none is named. Every walk over all commands stops here.
int16_t cm_command_count_f();

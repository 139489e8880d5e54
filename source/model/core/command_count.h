// How many commands there are. Kept apart from command_manager.h, which nearly every file
// includes: a new command raises these, and only the few files that size tables or walk every
// command by them recompile.
#pragma once

#include <cstdint>

constexpr int16_t CM_COMMAND_COUNT = 282;         // one past the last command named
constexpr int16_t CM_COMMAND_ENABLED_COUNT = 288; // entries of cm_command_enabled_table
static_assert(CM_COMMAND_ENABLED_COUNT >= CM_COMMAND_COUNT, "every command needs its enabled state");

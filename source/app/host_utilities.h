// The utilities' services (core/utilities.h) on the host screen and event queue: events peeked
// and taken from the host queue, the backend's tick clock (the virtual one when headless),
// the one host screen and its full-screen mode, and URLs handed to the desktop's opener without a shell. While no
// screen is open the utilities' own defaults answer.
#pragma once

#include <cstdint>

// Installs the services into the utilities.
void hu_host_utilities_install();
// Starts `program` (searched in PATH when `search_path`) with one argument (null: none) as a
// detached process, without a shell; 0, -43 when it cannot be started, -36 when the system
// refuses a new process.
int16_t hu_program_start_f(const char* program, const char* argument, bool search_path);
// Opens a URL with the desktop's opener ("scheme:..." only, passed as one argument); 0, or
// -50 for a text that is no URL, -43 when the opener cannot be started.
int16_t hu_url_open_f(const char* url);

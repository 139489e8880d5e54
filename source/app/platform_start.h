// Brings up the program's screen and user interface for the start-up: the host screen (a
// window on the desktop, or the tests' headless screen), the event queue, and the start-up services
// the platform layer provides (menus, windows and dialogs, Apple events, drag, the event loop).
#pragma once

#include <string>
#include <vector>

// The exit code of a start without a display (and without ZV_HEADLESS).
constexpr int APS_EXIT_NO_DISPLAY = 3;

// Opens the screen (headless when ZV_HEADLESS is set; without a display it says so on the
// standard error and ends the program with APS_EXIT_NO_DISPLAY), starts the event queue,
// installs the platform's start-up services and the document kinds and file commands that
// exist, and queues `files` as an "open documents" request, or with `print` as a "print
// documents" one. Call before apl_application_main.
void aps_platform_start(const std::vector<std::string>& files, bool print = false);

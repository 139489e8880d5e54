// Brings up the program's screen and user interface for the start-up: the host screen (a
// window on the desktop, or no display at all), the event queue, and the start-up services
// the platform layer provides (menus, windows and dialogs, Apple events, drag, the event loop).
#pragma once

#include <string>
#include <vector>

// Opens the screen (headless when ZV_HEADLESS is set or no display can be had), starts the
// event queue, installs the platform's start-up services and the document kinds and file
// commands that exist, and queues `files` as an "open documents" request. Call before
// apl_application_main.
void aps_platform_start(const std::vector<std::string>& files);

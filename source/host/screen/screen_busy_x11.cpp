// The busy watch over an X display: a thread waits for the moment the program has been busy
// long enough and then defines the watch cursor on the screen's window through a connection of
// its own; the program's thread takes it away again by setting its own cursor through SDL.
// Kept out of the unity build: the X headers' macros would reach the other files.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/cursorfont.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "host/screen/screen_internal.h"

using busy_clock = std::chrono::steady_clock;

struct hs_busy_x11 {
    std::string display_name;
    Display* display = nullptr; // the thread's own, opened when the watch is first shown
    Window window = 0;
    Cursor watch = 0;
    std::mutex mutex;
    std::condition_variable wake;
    bool armed = false;
    bool quit = false;
    std::atomic<busy_clock::rep> at{0}; // the moment, re-armed without waking the thread
    std::atomic<bool> shown{false};
    std::thread thread;

    // The connection and its watch cursor, made at the first showing rather than at the first
    // arming, which every start does; false when the display does not open.
    bool display_open() {
        if (!display && (display = XOpenDisplay(display_name.c_str()))) watch = XCreateFontCursor(display, XC_watch);
        return display != nullptr;
    }

    void run() {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return quit || armed; });
            if (quit) return;
            // Until the moment, which a re-arm may push later; a disarm or quit ends the wait.
            for (;;) {
                const busy_clock::time_point moment{busy_clock::duration(at.load())};
                if (busy_clock::now() >= moment) break;
                wake.wait_until(lock, moment, [this] { return quit || !armed; });
                if (quit || !armed) break;
            }
            if (quit) return;
            if (!armed) continue;
            armed = false;
            if (!display_open()) continue;
            XDefineCursor(display, window, watch);
            XSync(display, False);
            shown = true;
        }
    }
};

hs_busy_x11* hs_busy_x11_open_f(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display)
        return nullptr;
    auto* watch = new hs_busy_x11;
    watch->display_name = DisplayString(info.info.x11.display);
    watch->window = info.info.x11.window;
    watch->thread = std::thread([watch] { watch->run(); });
    return watch;
}

void hs_busy_x11_close(hs_busy_x11* watch) {
    if (!watch) return;
    {
        std::lock_guard<std::mutex> lock(watch->mutex);
        watch->quit = true;
    }
    watch->wake.notify_one();
    watch->thread.join();
    if (watch->display) {
        XFreeCursor(watch->display, watch->watch);
        XCloseDisplay(watch->display);
    }
    delete watch;
}

void hs_busy_x11_arm(hs_busy_x11* watch, busy_clock::time_point at) {
    if (!watch) return;
    watch->at = at.time_since_epoch().count();
    std::lock_guard<std::mutex> lock(watch->mutex);
    if (watch->armed || watch->shown) return; // the thread reads the later moment when it wakes
    watch->armed = true;
    watch->wake.notify_one();
}

bool hs_busy_x11_disarm_f(hs_busy_x11* watch) {
    if (!watch) return false;
    std::lock_guard<std::mutex> lock(watch->mutex);
    watch->armed = false;
    watch->wake.notify_one();
    return watch->shown.exchange(false);
}

bool hs_busy_x11_shown_f(const hs_busy_x11* watch) { return watch && watch->shown; }

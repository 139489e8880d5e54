/*
 * Answers the core utilities' requests for events, time, screen details and URLs on behalf of the
 * host screen. hu_host_utilities_install hands the local functions over as one set of hooks;
 * whether a screen is open is tested when a hook is called, so the hooks can be installed before
 * the screen opens. URLs pass a shape test and then go to hu_program_start_f, which forks twice
 * and learns through a pipe whether the program could be executed.
 */
#include "app/host_utilities.h"

#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "core/utilities.h"
#include "host/events/events.h"
#include "host/screen/screen.h"

namespace {

bool event_get(uint16_t mask, bool take, UT_EVENT_TYPE* out) {
    if (!hs_screen_is_open_f()) return ut_utility_hooks.defaults().event_get(mask, take, out);
    EventRecord event{};
    bool waiting = take ? he_event_next_wait_f(mask, &event, 0, nullptr) : he_event_avail_f(mask, &event);
    *out = {event.what, event.message, event.when, event.where.v, event.where.h, event.modifiers};
    return waiting;
}

uint32_t ticks_get() { return hs_screen_is_open_f() ? hs_ticks_f() : ut_utility_hooks.defaults().ticks_get(); }

void delay(uint32_t ticks) {
    // Headless time is virtual, so the wait is made by moving that clock on by the ticks asked
    // for; with a real screen, or none, the default delay does the waiting.
    if (hs_screen_is_open_f() && hs_screen_backend_get_f() == HS_BACKEND_HEADLESS)
        hs_headless_ticks_advance(ticks);
    else
        ut_utility_hooks.defaults().delay(ticks);
}

int16_t screen_count_get() { return hs_screen_is_open_f() ? 1 : 0; }

void screen_bounds_get(int16_t, int16_t bounds[4]) {
    hs_rect screen;
    hs_screen_rect_get(&screen);
    bounds[0] = screen.top;
    bounds[1] = screen.left;
    bounds[2] = screen.bottom;
    bounds[3] = screen.right;
}

// The screen window fills the display (the one screen); -50 when it cannot.
int16_t full_screen_begin(int16_t, int32_t) {
    if (!hs_screen_is_open_f()) return ut_utility_hooks.defaults().full_screen_begin(0, 0);
    return hs_screen_full_screen_set_e(true) ? -50 : 0;
}

void full_screen_end(int16_t) {
    if (hs_screen_is_open_f()) hs_screen_full_screen_set_e(false);
}

// "scheme:rest" with a scheme of letters, digits, '+', '-' and '.' starting with a letter.
bool url_shaped(const char* url) {
    // "mailto:a" passes: the scan stops at the colon and a character follows. "http:" fails for
    // having nothing after the colon, and "a b:c" because the scan stops at the space.
    if (!std::isalpha(static_cast<unsigned char>(url[0]))) return false;
    const char* p = url;
    while (std::isalnum(static_cast<unsigned char>(*p)) || *p == '+' || *p == '-' || *p == '.') ++p;
    return *p == ':' && p[1] != 0;
}

} // namespace

void hu_host_utilities_install() {
    UT_UTILITY_HOOKS hooks{};
    hooks.event_get = event_get;
    hooks.ticks_get = ticks_get;
    hooks.delay = delay;
    hooks.screen_count_get = screen_count_get;
    hooks.screen_bounds_get = screen_bounds_get;
    hooks.full_screen_begin = full_screen_begin;
    hooks.full_screen_end = full_screen_end;
    hooks.url_open = hu_url_open_f;
    ut_utility_hooks.install(hooks);
}

int16_t hu_url_open_f(const char* url) {
    if (!url || !url_shaped(url)) return -50;
    return hu_program_start_f("xdg-open", url, true);
}

int16_t hu_program_start_f(const char* program, const char* argument, bool search_path) {
    std::string name = program, text = argument ? argument : "";
    char* argv[3] = {name.data(), argument ? text.data() : nullptr, nullptr};
    // A pipe closed by a successful exec tells the parent whether the program started; the
    // middle process ends at once, so the program is nobody's child to wait for.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return -36;
    pid_t middle = fork();
    if (middle < 0) {
        close(report[0]);
        close(report[1]);
        return -36;
    }
    if (middle == 0) {
        if (fork() == 0) {
            if (search_path)
                execvp(argv[0], argv);
            else
                execv(argv[0], argv);
            // errno is copied first because the write may change it.
            int error = errno;
            ssize_t written = write(report[1], &error, sizeof error);
            (void)written;
            // _exit skips the atexit handlers and stdio buffers that the fork copied from the
            // parent; they must run in the parent only.
            _exit(127);
        }
        _exit(0);
    }
    // The parent's own write end must go before the read: a pipe reports its end only when no
    // writer is left, so the read would otherwise wait for ever after a successful exec.
    close(report[1]);
    int status = 0;
    waitpid(middle, &status, 0);
    int error = 0;
    ssize_t got = read(report[0], &error, sizeof error);
    close(report[0]);
    // A failed exec sends one whole int, which gives -43; a successful one closes the pipe
    // unwritten, so the read returns 0 bytes and the answer is 0.
    return got == static_cast<ssize_t>(sizeof error) ? -43 : 0;
}

// Contexts of the SDL2 display the host screen shows on. The screen's own window is drawn
// through its window surface, which cannot carry OpenGL, so the contexts belong to a hidden
// OpenGL window of their own; they draw into frame buffer objects, never into that window.
// The window, and with it the loaded driver, stays once opened: setting the driver up again
// for every new context is slow. On X, a display whose OpenGL cannot work (no driver behind
// its GLX) answers the set-up with X errors, which would end the program: they are caught
// while the window and each context are made, and make this source fail for good.
// Kept out of the unity build: the X headers' macros would reach the other files.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <cstdio>

#include "host/gl/gl_internal.h"

namespace {

// The X error caught while the handler below is installed; 0 none.
int x_error_code = 0;

int x_error_catch(Display*, XErrorEvent* event) {
    if (!x_error_code) x_error_code = event->error_code;
    return 0;
}

// Installs the catching handler for its lifetime; caught() waits for the display's answers to
// what was asked so far and tells whether one of them was an error.
class x_errors_caught {
public:
    x_errors_caught() : previous_(XSetErrorHandler(x_error_catch)) { x_error_code = 0; }
    ~x_errors_caught() { XSetErrorHandler(previous_); }
    x_errors_caught(const x_errors_caught&) = delete;
    x_errors_caught& operator=(const x_errors_caught&) = delete;

    bool caught(SDL_Window* window, std::string* error) const {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11 && info.info.x11.display)
            XSync(info.info.x11.display, False);
        if (!x_error_code) return false;
        char text[96];
        std::snprintf(text, sizeof text, "the display's OpenGL failed (X error %d)", x_error_code);
        *error = text;
        return true;
    }

private:
    XErrorHandler previous_;
};

class sdl_backend final : public hgl_backend {
public:
    void* context_create(std::string* error) override {
        if (broken_) {
            *error = broken_text_;
            return nullptr;
        }
        x_errors_caught errors;
        if (!window_ && !window_open(error)) return nullptr;
        SDL_GLContext context = SDL_GL_CreateContext(window_);
        if (!context) *error = SDL_GetError();
        if (errors.caught(window_, error)) {
            if (context) SDL_GL_DeleteContext(context);
            break_for_good(*error);
            return nullptr;
        }
        if (context) ++live_;
        return context;
    }

    bool make_current(void* context) override {
        if (!window_) return context == nullptr;
        return SDL_GL_MakeCurrent(context ? window_ : nullptr, context) == 0;
    }

    void context_destroy(void* context) override {
        SDL_GL_DeleteContext(context);
        --live_;
    }

private:
    bool window_open(std::string* error) {
        // The video subsystem counts its users: the screen may close while contexts live.
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            *error = SDL_GetError();
            return false;
        }
        SDL_GL_ResetAttributes();
        window_ = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window_) {
            *error = SDL_GetError();
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            return false;
        }
        return true;
    }

    // No context is asked of the display again (they come from EGL); the window goes once no
    // context of it is left.
    void break_for_good(const std::string& text) {
        broken_ = true;
        broken_text_ = text;
        if (live_ > 0) return;
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    SDL_Window* window_ = nullptr;
    int32_t live_ = 0; // contexts made and not destroyed
    bool broken_ = false;
    std::string broken_text_;
};

} // namespace

hgl_backend& hgl_sdl_backend() {
    static sdl_backend backend;
    return backend;
}

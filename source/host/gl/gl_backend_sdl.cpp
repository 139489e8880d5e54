// Contexts of the SDL2 display the host screen shows on. The screen's own window is drawn
// through its window surface, which cannot carry OpenGL, so the contexts belong to a hidden
// OpenGL window of their own; they draw into frame buffer objects, never into that window.
// The window, and with it the loaded driver, stays once opened: setting the driver up again
// for every new context is slow.
#include <SDL.h>

#include "host/gl/gl_internal.h"

namespace {

class sdl_backend final : public hgl_backend {
public:
    void* context_create(std::string* error) override {
        if (!window_ && !window_open(error)) return nullptr;
        SDL_GLContext context = SDL_GL_CreateContext(window_);
        if (!context) *error = SDL_GetError();
        return context;
    }

    bool make_current(void* context) override {
        if (!window_) return context == nullptr;
        return SDL_GL_MakeCurrent(context ? window_ : nullptr, context) == 0;
    }

    void context_destroy(void* context) override { SDL_GL_DeleteContext(context); }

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

    SDL_Window* window_ = nullptr;
};

} // namespace

hgl_backend& hgl_sdl_backend() {
    static sdl_backend backend;
    return backend;
}

// The SDL2 backend: the composed screen is shown in one resizable SDL window through its
// window surface (no GL needed, so the offscreen driver works without X), input is SDL's
// event queue and ticks come from SDL's millisecond clock.
#include <SDL.h>

#include "host/screen/screen_internal.h"

namespace {

class sdl_backend final : public hs_backend {
public:
    bool open(int32_t width, int32_t height, const char* title, std::string* error) override {
        // SIGTERM is the event layer's to report as a quit request.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            *error = SDL_GetError();
            return false;
        }
        window_ = SDL_CreateWindow(title ? title : "", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                                   SDL_WINDOW_RESIZABLE);
        if (!window_) {
            *error = SDL_GetError();
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            return false;
        }
        SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
        SDL_EventState(SDL_DROPBEGIN, SDL_ENABLE);
        SDL_EventState(SDL_DROPCOMPLETE, SDL_ENABLE);
        presented_ = false;
        return true;
    }

    bool next_event(SDL_Event* out, uint32_t timeout_ticks) override {
        if (timeout_ticks == 0) return SDL_PollEvent(out) == 1;
        uint64_t ms = static_cast<uint64_t>(timeout_ticks) * 1000 / 60;
        return SDL_WaitEventTimeout(out, static_cast<int>(ms > 0x7fffffff ? 0x7fffffff : ms)) == 1;
    }

    void present(const hs_surface& screen) override {
        SDL_Surface* target = SDL_GetWindowSurface(window_);
        if (!target) return;
        int width = screen.width < target->w ? screen.width : target->w;
        int height = screen.height < target->h ? screen.height : target->h;
        if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return;
        int failed = SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_ARGB8888, screen.pixels, screen.stride,
                                       target->format->format, target->pixels, target->pitch);
        if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
        if (failed == 0 && SDL_UpdateWindowSurface(window_) == 0) presented_ = true;
    }

    bool read_back(uint8_t* pixels, int32_t stride, int32_t width, int32_t height) override {
        SDL_Surface* shown = presented_ ? SDL_GetWindowSurface(window_) : nullptr;
        if (!shown || shown->w < width || shown->h < height) return false;
        if (SDL_MUSTLOCK(shown) && SDL_LockSurface(shown) != 0) return false;
        int failed = SDL_ConvertPixels(width, height, shown->format->format, shown->pixels, shown->pitch,
                                       SDL_PIXELFORMAT_ARGB8888, pixels, stride);
        if (SDL_MUSTLOCK(shown)) SDL_UnlockSurface(shown);
        return failed == 0;
    }

    uint32_t ticks() override { return static_cast<uint32_t>(SDL_GetTicks64() * 60 / 1000); }

    void close() override {
        if (window_) SDL_DestroyWindow(window_);
        window_ = nullptr;
        // Only video: audio may be running on its own.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

private:
    SDL_Window* window_ = nullptr;
    bool presented_ = false;
};

} // namespace

std::unique_ptr<hs_backend> hs_sdl_backend_make() { return std::make_unique<sdl_backend>(); }

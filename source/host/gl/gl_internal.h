// The thin interface between the shared context code and where contexts come from.
#pragma once

#include <string>

// A source of OpenGL compatibility-profile contexts; it sets itself up with its first context.
class hgl_backend {
public:
    virtual ~hgl_backend() = default;
    // A new context sharing nothing (it may be left current); null with *error set on failure.
    virtual void* context_create(std::string* error) = 0;
    // Makes the context current, or none for null; false on failure.
    virtual bool make_current(void* context) = 0;
    virtual void context_destroy(void* context) = 0;
};

// EGL on Mesa's surfaceless platform: needs no display.
hgl_backend& hgl_egl_backend();
// Contexts of a hidden SDL2 OpenGL window, on the display the host screen shows on.
hgl_backend& hgl_sdl_backend();

// Contexts from EGL's surfaceless platform. It has to be asked for by name: the default
// display fails, or picks a windowing system, when there is no display. Contexts draw into
// frame buffer objects only, so they are made current without a surface. The display stays
// initialised once opened: setting the driver up again for every new context is slow.
#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>
#include <cstring>

#include "host/code/code.h"
#include "host/gl/gl_internal.h"

namespace {

// EGL is loaded with the first context of this source, like OpenGL itself.
// clang-format off
#define HGL_EGL_FUNCTIONS(F)                                                                                           \
    F(eglBindAPI) F(eglChooseConfig) F(eglCreateContext) F(eglDestroyContext) F(eglGetError)                           \
    F(eglGetPlatformDisplay) F(eglInitialize) F(eglMakeCurrent) F(eglQueryString) F(eglTerminate)
// clang-format on

struct egl_functions {
    HGL_EGL_FUNCTIONS(HC_FUNCTION_MEMBER)
};

// The table; null where the library is missing.
const egl_functions* egl() {
    return hc_library_table_once_f<egl_functions>({"libEGL.so.1"}, {HGL_EGL_FUNCTIONS(HC_FUNCTION_NAME)});
}

std::string egl_error_text(const char* call) {
    char text[96];
    std::snprintf(text, sizeof text, "%s failed (EGL error 0x%04x)", call, static_cast<unsigned>(egl()->eglGetError()));
    return text;
}

bool has_extension(const char* list, const char* name) {
    const size_t length = std::strlen(name);
    for (const char* at = list ? std::strstr(list, name) : nullptr; at; at = std::strstr(at + length, name))
        if ((at == list || at[-1] == ' ') && (at[length] == ' ' || at[length] == 0)) return true;
    return false;
}

class egl_backend final : public hgl_backend {
public:
    void* context_create(std::string* error) override {
        if (!egl()) {
            *error = "EGL's library (libEGL.so.1) cannot be loaded";
            return nullptr;
        }
        if (display_ == EGL_NO_DISPLAY && !display_open(error)) return nullptr;
        EGLContext context = egl()->eglBindAPI(EGL_OPENGL_API)
                                 ? egl()->eglCreateContext(display_, config_, EGL_NO_CONTEXT, nullptr)
                                 : EGL_NO_CONTEXT;
        if (context == EGL_NO_CONTEXT) {
            *error = egl_error_text("eglCreateContext");
            return nullptr;
        }
        return context;
    }

    bool make_current(void* context) override {
        if (display_ == EGL_NO_DISPLAY) return context == nullptr;
        return egl()->eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context ? context : EGL_NO_CONTEXT) ==
               EGL_TRUE;
    }

    void context_destroy(void* context) override { egl()->eglDestroyContext(display_, context); }

private:
    bool display_open(std::string* error) {
        if (!has_extension(egl()->eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS), "EGL_MESA_platform_surfaceless")) {
            *error = "EGL offers no surfaceless platform";
            return false;
        }
        display_ = egl()->eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (display_ == EGL_NO_DISPLAY || !egl()->eglInitialize(display_, nullptr, nullptr)) {
            *error = egl_error_text("eglInitialize");
            display_ = EGL_NO_DISPLAY;
            return false;
        }
        const EGLint attributes[] = {EGL_SURFACE_TYPE,
                                     EGL_PBUFFER_BIT,
                                     EGL_RENDERABLE_TYPE,
                                     EGL_OPENGL_BIT,
                                     EGL_RED_SIZE,
                                     8,
                                     EGL_GREEN_SIZE,
                                     8,
                                     EGL_BLUE_SIZE,
                                     8,
                                     EGL_ALPHA_SIZE,
                                     8,
                                     EGL_NONE};
        EGLint count = 0;
        if (!egl()->eglChooseConfig(display_, attributes, &config_, 1, &count) || count < 1) {
            *error = "EGL offers no OpenGL configuration";
            egl()->eglTerminate(display_);
            display_ = EGL_NO_DISPLAY;
            return false;
        }
        return true;
    }

    EGLDisplay display_ = EGL_NO_DISPLAY;
    EGLConfig config_ = nullptr;
};

} // namespace

hgl_backend& hgl_egl_backend() {
    static egl_backend backend;
    return backend;
}

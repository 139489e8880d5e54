#include "app/file_command_hooks.h"

namespace {

// ---- defaults: a program without view windows and without the higher subsystems ----
int32_t no_window_create_f(int16_t, int32_t, const gm_2d_rect_type*, const char*) { return -1; }
int32_t no_window_open_f(int16_t, int32_t, const gm_2d_rect_type*, DT_DATA_HNDL) { return -1; }
bool no_window_save_e(int32_t, DT_DATA_HNDL) { return false; }
void no_window_restore(int32_t, DT_DATA_HNDL) {}
void no_window(int32_t) {}
int16_t no_window_kind_get_f(int32_t) { return -1; }
int32_t no_window_document_get_f(int32_t) { return -1; }
int16_t no_window_layer_get_f(int32_t) { return 0; }
void no_window_title_get(int32_t, char* out) { out[0] = 0; }
void no_window_title_set(int32_t, const char*) {}
void no_window_screen_rect_get(int32_t, gm_2d_rect_type*) {}
bool no_window_visible_f(int32_t) { return false; }
void no_window_drawing_set(int32_t, bool) {}
void no_window_kind_name_get(int16_t, char* out) { out[0] = 0; }
bool no_window_close_all_f(int16_t, bool) { return true; }
bool no_window_kind_available_f(int16_t) { return false; }

constexpr FCH_VIEW_WINDOW_SERVICES default_view_windows{
    no_window_create_f,      no_window_open_f,          no_window_save_e,     no_window_restore,
    no_window,               no_window_kind_get_f,      no_window_document_get_f, no_window_layer_get_f,
    no_window_title_get,     no_window_title_set, no_window_screen_rect_get, no_window_visible_f,  no_window,
    no_window,               no_window,                 no_window_drawing_set, no_window_kind_name_get,
    no_window_close_all_f,   no_window_kind_available_f,
};

FCH_VIEW_WINDOW_SERVICES view_windows = default_view_windows;
FCH_OWNER_HOOKS owners{};

// Copies every non-null member of `from` over `into`; both are structs of function pointers.
template <class T> void install_non_null(T& into, const T& from) {
    using fp = void (*)();
    static_assert(sizeof(T) % sizeof(fp) == 0);
    auto* dst = reinterpret_cast<fp*>(&into);
    auto* src = reinterpret_cast<const fp*>(&from);
    for (size_t i = 0; i < sizeof(T) / sizeof(fp); ++i)
        if (src[i]) dst[i] = src[i];
}

} // namespace

void fch_view_window_services_install(const FCH_VIEW_WINDOW_SERVICES& services) {
    install_non_null(view_windows, services);
}
void fch_owner_hooks_install(const FCH_OWNER_HOOKS& hooks) { install_non_null(owners, hooks); }
void fch_hooks_reset() {
    view_windows = default_view_windows;
    owners = FCH_OWNER_HOOKS{};
}
const FCH_VIEW_WINDOW_SERVICES& fch_view_windows() { return view_windows; }
const FCH_OWNER_HOOKS& fch_owners() { return owners; }

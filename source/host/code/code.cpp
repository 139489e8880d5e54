#include "host/code/code.h"

#include <dlfcn.h>
#include <link.h>

namespace {

std::string loader_text() {
    const char* text = dlerror();
    return text ? text : "";
}

// The loaded object that holds the address; null when none does.
link_map* object_of(const void* address) {
    Dl_info info{};
    link_map* map = nullptr;
    if (!dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP)) return nullptr;
    return map;
}

// The symbol only when the library defines it itself.
void* own_symbol(void* library, const char* name) {
    if (!library || !name) return nullptr;
    dlerror();
    void* symbol = dlsym(library, name);
    if (!symbol) return nullptr;
    link_map* own = nullptr;
    if (dlinfo(library, RTLD_DI_LINKMAP, &own) != 0) return nullptr;
    return object_of(symbol) == own ? symbol : nullptr;
}

} // namespace

void* hc_library_open_f(const char* path, std::string* error) {
    dlerror();
    void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!library && error) *error = loader_text();
    return library;
}

void* hc_library_symbol_get_f(void* library, const char* name) { return own_symbol(library, name); }

bool hc_library_close_f(void* library) { return !library || dlclose(library) == 0; }

void* hc_system_function_get_f(const char* name) {
    // Both are loaded with the program; the handles are taken once and kept.
    static void* const libraries[] = {dlopen("libc.so.6", RTLD_LAZY | RTLD_NOLOAD),
                                      dlopen("libm.so.6", RTLD_LAZY | RTLD_NOLOAD)};
    for (void* library : libraries)
        if (void* symbol = own_symbol(library, name)) return symbol;
    return nullptr;
}

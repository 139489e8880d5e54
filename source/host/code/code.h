// Shared libraries loaded at run time: plug-ins and component libraries. A library is opened
// privately (its symbols stay its own), every symbol it needs resolved at once, so a library
// that cannot work fails here with the loader's text rather than later inside a call. Only
// a library's own exports are handed out: a name it merely inherits from a library it links
// against is not found. Built on the C library's dynamic loader (dlopen and its family).
#pragma once

#include <string>

// Error number of this layer: the library cannot be loaded (the loader's text says why).
constexpr int16_t HC_LIBRARY_LOAD_ERR = -2804;

// Opens the shared library at path; its handle, or null with the loader's text in *error.
void* hc_library_open_f(const char* path, std::string* error);
// The address of the library's own exported symbol of that name; null when the library
// does not define it itself (or the library is null).
void* hc_library_symbol_get_f(void* library, const char* name);
// Closes a handle of hc_library_open_f; false when the loader refuses. Null is ignored (true).
bool hc_library_close_f(void* library);
// The address of a function of the system's C or maths library by name; null when neither has it.
void* hc_system_function_get_f(const char* name);

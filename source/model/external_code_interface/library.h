// Plug-in libraries: one loaded from a bare shared library (entry "main", or "main_long" when it
// has no "main") or from a folder package holding the library (entry "main_long") and,
// optionally, a "resources" folder that becomes the library's resource module. A loaded library
// has been greeted ('LIBS'), handed the callback table ('CBIN') and its own reference ('LIBR');
// unloading says 'LIBD' first. A library must export its interface version; one made for another
// major version is never called, nor is one that failed its check at start (plug_in_checks.h).
// Plug-ins reach these functions through the callback table too.
#pragma once

#include <cstdint>
#include <string>

#include "external_code_interface/filter_entry.h"
#include "file/file_manager.h"

// A loaded library (plain pointer memory; owned by the caller until lib_library_unload).
struct LIB_LIBRARY_TYPE {
    exc_entry_type main;   // the entry point
    int16_t resource_file; // the package's resource module, 0 when none
    void* connection;      // the loaded code
    bool bundle;           // a folder package
};

constexpr const char* LIB_RESOURCES_FOLDER = "resources";

// The library file a plug-in item loads: a file of format 'shlb' itself, the first ".so" in a
// package folder (empty when the package holds none). False for anything else (another format,
// a folder whose name begins with "("); nothing is reported.
bool lib_library_code_path_get_f(const FM_FILE_IDENTIFIER_TYPE* item, std::string* code);
// Loads the plug-in the item names (a package folder, or a file of format 'shlb') and runs the
// handshake; null when it is no plug-in (nothing reported: another format, a folder whose name
// begins with "(", a component library) or cannot be loaded (reported: what its header says is
// wrong with the file, else the loader's text; "Function not found: main", a missing or foreign
// interface version, the failed check).
LIB_LIBRARY_TYPE* lib_library_load_f(const FM_FILE_IDENTIFIER_TYPE* item);
// lib_library_load_f without the handshake: the library loaded and its entry found, nothing
// called yet.
LIB_LIBRARY_TYPE* lib_library_open_f(const FM_FILE_IDENTIFIER_TYPE* item);
// Closes what the record holds and frees it without a word to the library; null is ignored.
void lib_library_close(LIB_LIBRARY_TYPE* library);
// The address of a function the library itself exports ("main" is "main_long" in a package);
// null when none, reported for a package.
void* lib_library_function_ptr_get_f(void* library, const char* name);
// The library's resource module, 0 for none or a null library.
int32_t lib_resource_module_get_f(void* library);
// Sends 'LIBD' (when the library has its entry), closes its resources and code, frees the
// record; null is ignored.
void lib_library_unload(void* library);
// A function of the system's C or maths library by name; null when there is none.
void* lib_system_function_ptr_get_f(const char* name);

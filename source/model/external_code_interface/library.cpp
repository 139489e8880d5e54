/*
 * Loads plug-in libraries, each either a bare ".so" file or a package folder holding one, and
 * looks up their functions. lib_library_open_f finds the code file, has it checked, opens it, and
 * requires an entry point and a fitting interface version before the entry point is ever called.
 * lib_library_load_f builds on it by sending the start selector and then setting up the callbacks
 * and the library reference. lib_library_unload is its counterpart: it sends the end selector and
 * then closes. The record made by the open carries the connection, entry point and resource module
 * through these steps.
 */
#include "external_code_interface/library.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "component_manager/component_manager.h"
#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "external_code_interface/callback_table.h"
#include "external_code_interface/plug_in_checks.h"
#include "file/file_formats.h"
#include "file/folders.h"
#include "host/code/code.h"
#include "host/resources/resources.h"

namespace {

constexpr int32_t LIB_LIBRARY_FORMAT = fourcc("shlb");
constexpr const char* LIB_LIBRARY_EXTENSION = ".so";

LIB_LIBRARY_TYPE* library_record_of(void* library) { return static_cast<LIB_LIBRARY_TYPE*>(library); }

// The item's platform path; false (nothing reported) when it has none.
bool library_path_of(const FM_FILE_IDENTIFIER_TYPE* item, std::string* out) {
    char path[1024];
    // The lookup's own errors are taken back, so callers decide whether a missing path is worth
    // reporting. On failure the output string stays as it was.
    const int16_t errors = em_error_count_get_f();
    const bool named = fm_file_identifier_path_get_f(item, path, sizeof path);
    em_error_count_set(errors);
    if (named) *out = path;
    return named;
}

// The package's library: the first ".so" in it by name; empty when it holds none.
std::string library_package_code(const std::string& folder) {
    std::vector<std::string> found;
    std::error_code ec;
    // The error code form does not throw: a folder that cannot be read ends the loop and counts as
    // one without a library. Subfolders are not searched.
    for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec))
        if (it->is_regular_file(ec) && it->path().extension() == LIB_LIBRARY_EXTENSION)
            found.push_back(it->path().string());
    // Directory order is unspecified, so sorting makes the choice repeatable: of "b.so" and "a.so"
    // it is "a.so" on each run.
    std::sort(found.begin(), found.end());
    return found.empty() ? std::string() : found.front();
}

// A loader failure: the code, with the loader's own text joined to its message.
void library_load_error_report(const std::string& text) {
    // Reported first so that its message can be fetched below. The stack is then reset and filled
    // again with the joined text, followed by the code, which leaves the code as the latest error.
    em_error_report(HC_LIBRARY_LOAD_ERR, EM_MANAGER_PLATFORM);
    if (text.empty()) return;
    char message[EM_MESSAGE_LENGTH];
    em_error_message_get(message, sizeof message);
    em_error_reset();
    em_error_report_with_string("%s - %s", message, text.c_str());
    em_error_report(HC_LIBRARY_LOAD_ERR, EM_MANAGER_PLATFORM);
}

// Whether the library was built for this program's major interface version; reported when not.
bool library_interface_version_fits(LIB_LIBRARY_TYPE* library) {
    // The symbol is a variable and not a function: a 32-bit number with the major version in the
    // upper half and the minor in the lower, so 0x00020003 means 2.3.
    const auto* version =
        static_cast<const int32_t*>(hc_library_symbol_get_f(library->connection, ZV_PLUGIN_INTERFACE_VERSION_SYMBOL));
    if (!version) {
        em_error_report_with_string("Function not found: %s", ZV_PLUGIN_INTERFACE_VERSION_SYMBOL);
        return false;
    }
    // Only the major version decides; a different minor version is accepted.
    if ((*version >> 16) == ZV_PLUGIN_INTERFACE_MAJOR) return true;
    em_error_report_with_string("Plug-in made for interface version %ld.%ld; Zelvatrope offers version %ld.%ld",
                                static_cast<long>(*version >> 16), static_cast<long>(*version & 0xffff),
                                static_cast<long>(ZV_PLUGIN_INTERFACE_MAJOR),
                                static_cast<long>(ZV_PLUGIN_INTERFACE_MINOR));
    return false;
}

void library_greet(LIB_LIBRARY_TYPE* library, int32_t selector) {
    // The answer is dropped, so a library cannot stop its loading or unloading through it.
    exc_external_function_call_f(library->main, selector, 0, 0, 0, 0, 0, 0, 0, 0);
}

// The entry point: a package's "main_long"; a bare library's "main", else its "main_long" (a
// name a C compiler takes for no program's main).
exc_entry_type library_entry_find(void* connection, bool package) {
    void* entry = package ? nullptr : hc_library_symbol_get_f(connection, ZV_PLUGIN_ENTRY_NAME);
    if (!entry) entry = hc_library_symbol_get_f(connection, ZV_PLUGIN_PACKAGE_ENTRY_NAME);
    return reinterpret_cast<exc_entry_type>(entry);
}

} // namespace

// False means that the item is no plug-in, and nothing is reported. True with an empty code path
// means a package that holds no library, so callers must test for that as well.
bool lib_library_code_path_get_f(const FM_FILE_IDENTIFIER_TYPE* item, std::string* code) {
    if (!item || !code) return false;
    const bool package = dir_directory_file_identifier_f(item);
    // A folder is passed over when its name starts with an opening parenthesis; a file must have
    // the shared library format.
    if (package ? item->name[0] == '(' : ffr_file_format_get_f(item) != LIB_LIBRARY_FORMAT) return false;
    std::string path;
    if (!library_path_of(item, &path)) return false;
    *code = package ? library_package_code(path) : path;
    return true;
}

LIB_LIBRARY_TYPE* lib_library_load_f(const FM_FILE_IDENTIFIER_TYPE* item) {
    LIB_LIBRARY_TYPE* library = lib_library_open_f(item);
    if (!library) return nullptr;
    // Sent before the callbacks are set up, so the library's start handler runs ahead of that
    // step.
    library_greet(library, ZV_SELECTOR_LIBRARY_START);
    lib_library_callbacks_init(library);
    lib_library_library_reference_set(library);
    return library;
}

LIB_LIBRARY_TYPE* lib_library_open_f(const FM_FILE_IDENTIFIER_TYPE* item) {
    std::string code;
    // Null without a report, so a caller can try items that are no plug-ins.
    if (!lib_library_code_path_get_f(item, &code)) return nullptr;
    const bool package = dir_directory_file_identifier_f(item);
    std::string path;
    library_path_of(item, &path);
    if (code.empty()) {
        library_load_error_report("no " + std::string(LIB_LIBRARY_EXTENSION) + " library in " + path);
        return nullptr;
    }
    std::string refused;
    // Both checks come before hc_library_open_f because opening a shared library can already run
    // its initializers. The item's path and the code path differ only for a package.
    if (!pck_plug_in_load_allowed_f(path.c_str(), code.c_str(), false, &refused)) {
        em_error_report_with_string("%s", refused.c_str());
        return nullptr;
    }
    if (const std::string fault = pck_library_file_fault_get_f(code); !fault.empty()) {
        library_load_error_report(hr_utf8_to_mac_roman(code) + ": " + fault);
        return nullptr;
    }
    // Cleared memory gives a resource module of 0 and a null connection, which lib_library_close
    // and the resource getter read as none. From here on, failures must go through
    // lib_library_close to release what was gathered so far.
    auto* library = reinterpret_cast<LIB_LIBRARY_TYPE*>(mm_pointer_create_clear_f(sizeof(LIB_LIBRARY_TYPE)));
    if (!library) return nullptr;
    library->bundle = package;
    em_log_printf("%s", item->name);
    // A package's resources are optional, and a bare library has none: both load without them.
    if (package) {
        int16_t module = 0;
        const std::string resources = path + "/" + LIB_RESOURCES_FOLDER;
        if (std::filesystem::is_directory(resources) && hr_resource_folder_open(resources, module) == 0)
            library->resource_file = module;
    }
    std::string text;
    library->connection = hc_library_open_f(code.c_str(), &text);
    if (!library->connection) {
        library_load_error_report(text);
        lib_library_close(library);
        return nullptr;
    }
    library->main = library_entry_find(library->connection, package);
    if (!library->main) {
        // A component library is no plug-in: it is left to the component manager, unreported.
        if (!hc_library_symbol_get_f(library->connection, CCA_CONTAINER_FUNCTION_NAME))
            em_error_report_with_string("Function not found: %s", ZV_PLUGIN_ENTRY_NAME);
        lib_library_close(library);
        return nullptr;
    }
    if (!library_interface_version_fits(library)) {
        lib_library_close(library); // never run: not even 'LIBD'
        return nullptr;
    }
    return library;
}

// Releases a record without calling the library, which is why the failure paths of
// lib_library_open_f can use it. The record is freed last, because its fields name what has to be
// closed.
void lib_library_close(LIB_LIBRARY_TYPE* library) {
    if (!library) return;
    if (library->resource_file) hr_resource_module_close(library->resource_file);
    hc_library_close_f(library->connection);
    mm_pointer_dispose(reinterpret_cast<char*>(library));
}

void* lib_library_function_ptr_get_f(void* library, const char* name) {
    LIB_LIBRARY_TYPE* record = library_record_of(library);
    if (!record || !name) return nullptr;
    // A request for the standard entry name follows the same rule as loading, so for a package it
    // gives the package's entry point. Other names are looked up as given.
    void* function = std::strcmp(name, ZV_PLUGIN_ENTRY_NAME) == 0
                         ? reinterpret_cast<void*>(library_entry_find(record->connection, record->bundle))
                         : hc_library_symbol_get_f(record->connection, name);
    // Only a package reports a missing function; for a bare library the null answer is all the
    // caller gets.
    if (!function && record->bundle) em_error_report_with_string("Function not found: %s", name);
    return function;
}

// 0 stands both for no library and for a library without resources.
int32_t lib_resource_module_get_f(void* library) { return library ? library_record_of(library)->resource_file : 0; }

void lib_library_unload(void* library) {
    LIB_LIBRARY_TYPE* record = library_record_of(library);
    if (!record) return;
    // The end selector must be sent while the code is still loaded. After the close, the record
    // and function pointers taken from the library must not be used.
    if (record->main) library_greet(record, ZV_SELECTOR_LIBRARY_END);
    lib_library_close(record);
}

void* lib_system_function_ptr_get_f(const char* name) { return name ? hc_system_function_get_f(name) : nullptr; }

/*
 * Gives a loaded library the means to call back into the program, and its own reference. Both
 * senders fetch the library's entry first and do nothing without one; the first passes the
 * look-up's address with the table's newest entry, so the library itself walks the chain later, by
 * name.
 */
#include "external_code_interface/callback_table.h"

#include <cstring>

#include "core/error_manager.h"
#include "core/platform_services.h"
#include "external_code_interface/library.h"

namespace {

// The name is an empty string, not null, because the look-up passes each entry's name to strcmp.
ECT_CALLBACK_FUNCTION_TABLE_ENTRY_TYPE ect_empty_table = {nullptr, "", nullptr};

ECT_CALLBACK_FUNCTION_TABLE_ENTRY_TYPE* ect_empty_table_get() { return &ect_empty_table; }

constexpr ECT_CALLBACK_TABLE_HOOKS kCallbackTableDefaults = {ect_empty_table_get};

exc_entry_type callback_entry_of(void* library) {
    return library ? static_cast<LIB_LIBRARY_TYPE*>(library)->main : nullptr;
}

} // namespace

// Initialised at compile time, so code that runs during static initialisation already finds the
// default in place.
constinit hk_hook_table<ECT_CALLBACK_TABLE_HOOKS> ect_callback_table_hooks{kCallbackTableDefaults};

ect_function_type exf_export_function_ptr_get_f(const ECT_CALLBACK_FUNCTION_TABLE_ENTRY_TYPE* start, const char* name,
                                                ect_function_type default_function) {
    if (name)
        for (const ECT_CALLBACK_FUNCTION_TABLE_ENTRY_TYPE* entry = start; entry;) {
            if (std::strcmp(entry->name, name) == 0) return entry->function;
            entry = entry->next;
            // A chain may also be circular: coming back to start ends the walk after one round.
            if (entry == start) break;
        }
    return default_function ? default_function
                            : reinterpret_cast<ect_function_type>(exf_export_function_null_default_f);
}

int32_t exf_export_function_null_default_f() {
    em_error_report_with_string(
        "Error:Plug-in has called an unimplemented callback function. You need a newer version of Zelvatrope");
    em_error_display();
    return 0;
}

int32_t lib_library_callbacks_init(void* library) {
    const exc_entry_type entry = callback_entry_of(library);
    if (!entry) return 0;
    const auto lookup = &exf_export_function_ptr_get_f;
    // The hook is read at this call, so a table installed later does not reach a library already
    // initialised.
    return entry(ZV_SELECTOR_CALLBACKS, reinterpret_cast<intptr_t>(lookup),
                 reinterpret_cast<intptr_t>(ect_callback_table_hooks.get().newest_entry_get_f()), 0, 0, 0, 0, 0, 0);
}

int32_t lib_library_library_reference_set(void* library) {
    const exc_entry_type entry = callback_entry_of(library);
    if (!entry) return 0;
    return entry(ZV_SELECTOR_LIBRARY_REFERENCE, reinterpret_cast<intptr_t>(library), 0, 0, 0, 0, 0, 0, 0);
}

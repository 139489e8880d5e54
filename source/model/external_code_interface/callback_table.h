// The callback table plug-ins call the program through: a chain of entries, each naming one
// program function by its own name, looked up by exact name from the newest entry. The table
// itself names functions of every layer, so the application holds it and hands its newest
// entry to the loader's 'CBIN' step through the hook below; without it plug-ins find nothing
// and get the default of every look-up.
#pragma once

#include <cstdint>

#include "core/hook_table.h"
#include "external_code_interface/zelvatrope_plugin.h"

using ect_function_type = zv_callback_function;

struct ECT_CALLBACK_FUNCTION_TABLE_ENTRY_TYPE {
    ECT_CALLBACK_FUNCTION_TABLE_ENTRY_TYPE* next; // the entry linked before this one; null for the first
    const char* name;                             // the function's own name; "" for the sentinel
    ect_function_type function;                   // null for the sentinel
};

struct ECT_CALLBACK_TABLE_HOOKS {
    // The newest entry of the table. Default: an empty table (the sentinel alone).
    ECT_CALLBACK_FUNCTION_TABLE_ENTRY_TYPE* (*newest_entry_get_f)();
};
extern hk_hook_table<ECT_CALLBACK_TABLE_HOOKS> ect_callback_table_hooks;

// The look-up handed to plug-ins: the function of the first entry from start along the chain
// whose name equals name exactly (case counts); the walk ends at the chain's end or back at
// start. Nothing found: the default, or exf_export_function_null_default_f without one.
ect_function_type exf_export_function_ptr_get_f(const ECT_CALLBACK_FUNCTION_TABLE_ENTRY_TYPE* start, const char* name,
                                                ect_function_type default_function);
// What a plug-in calls for a function the table lacks: reports that it called an unimplemented
// callback, shows the error at once and answers 0.
int32_t exf_export_function_null_default_f();
// Sends 'CBIN' with the look-up and the newest entry to the library's entry; 0 without one,
// else its answer.
int32_t lib_library_callbacks_init(void* library);
// Sends 'LIBR' with the library reference; 0 without an entry, else its answer.
int32_t lib_library_library_reference_set(void* library);

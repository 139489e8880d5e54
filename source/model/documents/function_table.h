// Tables of functions keyed by short numbers, and directories of such tables keyed by a
// kind: document operations by document kind, window and view-item operations by window
// kind. A table and a directory both end at the first entry whose key is -1.
#pragma once

#include <cstdint>

// The stored form of any function of a table; the caller casts it back to the type its key
// promises (fn_function_cast).
using fn_function_type = void (*)();

struct FN_TABLE_RECORD_TYPE {
    int16_t key; // -1 ends the table
    fn_function_type function;
};

struct FN_DIRECTORY_RECORD_TYPE {
    int16_t key; // -1 ends the directory
    const FN_TABLE_RECORD_TYPE* table;
};

constexpr int16_t FN_END_KEY = -1;

// A table entry holding `function` of any function-pointer type under `key`.
template <class F>
FN_TABLE_RECORD_TYPE fn_entry(int16_t key, F function) {
    return {key, reinterpret_cast<fn_function_type>(function)};
}
// The function stored by fn_entry, as the type it was stored with; null stays null.
template <class F>
F fn_function_cast(fn_function_type function) {
    return reinterpret_cast<F>(function);
}

// The function of the first entry keyed `key` in table; null for a null table or no such key.
fn_function_type fn_function_ptr_get_from_function_table_f(const FN_TABLE_RECORD_TYPE* table, int16_t key);
// The first directory entry keyed `kind`, then the first entry keyed `operation` in its table;
// null for a null directory, no such kind, a kind without table or no such operation.
fn_function_type fn_function_ptr_get_f(const FN_DIRECTORY_RECORD_TYPE* directory, int16_t kind, int16_t operation);

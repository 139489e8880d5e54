/*
 * Looks functions up by scanning a table, or a directory and then its table, from the front; the
 * end key is tested before any match, so searching for -1 finds nothing.
 */
#include "documents/function_table.h"

fn_function_type fn_function_ptr_get_from_function_table_f(const FN_TABLE_RECORD_TYPE* table, int16_t key) {
    if (!table) return nullptr;
    for (; table->key != FN_END_KEY; ++table)
        if (table->key == key) return table->function;
    return nullptr;
}

fn_function_type fn_function_ptr_get_f(const FN_DIRECTORY_RECORD_TYPE* directory, int16_t kind, int16_t operation) {
    if (!directory) return nullptr;
    for (; directory->key != FN_END_KEY; ++directory)
        if (directory->key == kind) return fn_function_ptr_get_from_function_table_f(directory->table, operation);
    return nullptr;
}

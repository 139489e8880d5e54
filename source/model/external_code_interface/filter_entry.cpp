/*
 * Passes a selector and eight words to a filter's entry, answering 0 itself for a null entry.
 */
#include "external_code_interface/filter_entry.h"

int32_t exc_external_function_call_f(exc_entry_type entry, int32_t selector, intptr_t a1, intptr_t a2, intptr_t a3,
                                     intptr_t a4, intptr_t a5, intptr_t a6, intptr_t a7, intptr_t a8) {
    return entry ? entry(selector, a1, a2, a3, a4, a5, a6, a7, a8) : 0;
}

// The one entry form of filters and plug-ins: a selector (a small number or a four-character
// code) and eight word arguments, answering a long: 0 done, 5 not handled (the caller's
// default applies), 1 failed or no such filter, any other value a filter's own failure code.
// Every filter call goes through exc_external_function_call_f; the cfl_ wrappers send the
// filter dialog's and export's selectors to one filter record.
#pragma once

#include <cstdint>

#include "external_code_interface/zelvatrope_plugin.h"
#include "file/file_manager.h"

using exc_entry_type = zv_plugin_entry;

constexpr int32_t EXC_ANSWER_DONE = ZV_ANSWER_DONE;
constexpr int32_t EXC_ANSWER_FAILED = ZV_ANSWER_FAILED;
constexpr int32_t EXC_ANSWER_NOT_HANDLED = ZV_ANSWER_NOT_HANDLED;

// Calls the entry with the selector and the words; its answer, 0 for a null entry.
int32_t exc_external_function_call_f(exc_entry_type entry, int32_t selector, intptr_t a1, intptr_t a2, intptr_t a3,
                                     intptr_t a4, intptr_t a5, intptr_t a6, intptr_t a7, intptr_t a8);

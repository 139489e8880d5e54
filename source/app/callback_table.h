// The callback table plug-ins call the program through: one entry per offered function of
// every layer, named exactly as the function is, linked newest first by static initialisation
// (the sentinel first) before anything else runs, and never changed afterwards.
#pragma once

#include "external_code_interface/callback_table.h"

// The newest entry (the head of the chain) and the same pointer for the linking step.
extern ECT_CALLBACK_FUNCTION_TABLE_ENTRY_TYPE* ect_callback_function_table;
extern ECT_CALLBACK_FUNCTION_TABLE_ENTRY_TYPE* ect_last_entry_ptr;

// Links the entry in front of the table: answers the previous newest entry (the caller keeps
// it as the entry's next) and makes the entry the newest.
ECT_CALLBACK_FUNCTION_TABLE_ENTRY_TYPE* ect_callback_function_table_link_f(
    ECT_CALLBACK_FUNCTION_TABLE_ENTRY_TYPE* entry);
// Hands the table to the plug-in loader's 'CBIN' step.
void ect_callback_function_table_install();

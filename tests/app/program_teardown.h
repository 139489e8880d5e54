// Takes down what the program's start-up installs, so the next test starts from nothing.
#pragma once

#include "view_framework/view_framework_reset.h"
#include "core/command_manager.h"
#include "documents/document.h"
#include "host/events/events.h"
#include "host/screen/screen.h"
#include "platform/apple_events.h"
#include "platform/dialog.h"
#include "platform/menu.h"
#include "platform/window.h"

// Document kind tables, view framework, the open hook, menus, command tables,
// dialogs, windows, events and the screen.
inline void program_teardown() {
    for (int16_t kind = 0; kind < DC_KIND_COUNT; ++kind)
        if (kind != DC_KIND_GENERIC) dc_function_table_install(kind, nullptr);
    view_framework_reset();
    aeh_file_open_function_set(nullptr);
    mni_menus_dispose_all();
    for (int16_t order = 0; order < CT_COMMAND_TABLE_COUNT; ++order)
        if (order != CT_COMMAND_TABLE) ct_command_table_directory_install(order, nullptr);
    dm_cleanup();
    wm_cleanup();
    he_events_close();
    hs_screen_close();
}

// Every open document disposed, without asking.
inline void documents_dispose_all() {
    for (int32_t d = 0; d < DC_DOCUMENT_COUNT; ++d)
        if (dc_document_hndl_get_f(d)) dc_document_dispose_f(d, false);
}

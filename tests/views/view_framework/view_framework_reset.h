// Undoes vw_view_framework_install for the next test: every view window disposed, every
// table the registry answers back at its defaults, and no window class or template row installed.
#pragma once

#include "view_framework/view_windows.h"
#include "core/command_manager.h"
#include "core/environment_state.h"
#include "core/window_registry_hooks.h"
#include "dance/dance_document.h"
#include "documents/document.h"
#include "platform/drag.h"
#include "platform/event_loop.h"
#include "platform/scroll_bar.h"
#include "platform/window_arrange.h"

inline void view_framework_reset() {
    for (int32_t id = 0; id < VW_WINDOW_SLOT_COUNT; ++id) vw_view_window_dispose(id);
    vwh_window_registry_hooks.reset();
    ev_view_window_services.reset();
    wa_view_window_services.reset();
    dc_document_hooks.reset();
    dnd_dance_document_hooks.reset();
    drg_window_drag_operations.reset();
    sc_scroll_hooks.reset();
    en_environment_hooks.reset();
    ct_command_table_handler_set_f(VW_COMMAND_HIDE_PALETTES, nullptr);
    for (int16_t kind = 0; kind < VW_WINDOW_KIND_TABLE_SIZE; ++kind) {
        vwt_class_function_new_install(kind, nullptr);
        vwt_template_install(kind, nullptr);
    }
}

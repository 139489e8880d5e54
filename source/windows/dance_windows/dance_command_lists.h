// The command lists of the dance windows (stage, timeline, camera, figure editor, stance edit
// and print preview windows, each with its general, selection and control lists) and of the
// dance, made from rows: a row states a command once, with the lists that offer it, and each
// window keeps in its own entries only the rows that are its alone. Every module states its
// rows beside its handlers and registers them at its install, so this file includes no module
// it serves and sits below all of them.
#pragma once

#include <cstdint>
#include <span>

#include "core/command_manager.h"

// The lists a row can stand in, one bit each; the dance list is the dance command table.
enum : uint16_t {
    DNC_LIST_STAGE = 1 << 0,
    DNC_LIST_STAGE_SELECTION = 1 << 1,
    DNC_LIST_STAGE_CONTROL = 1 << 2,
    DNC_LIST_TIMELINE = 1 << 3,
    DNC_LIST_TIMELINE_SELECTION = 1 << 4,
    DNC_LIST_CAMERA = 1 << 5,
    DNC_LIST_CAMERA_SELECTION = 1 << 6,
    DNC_LIST_CAMERA_CONTROL = 1 << 7,
    DNC_LIST_FIGURE_EDITOR = 1 << 8,
    DNC_LIST_STANCE_EDIT = 1 << 9,
    DNC_LIST_STANCE_EDIT_SELECTION = 1 << 10,
    DNC_LIST_DANCE = 1 << 11,
    DNC_LIST_PRINT_PREVIEW = 1 << 12,
};

// A row and the lists that offer it (DNC_LIST_* bits).
struct DNC_COMMAND_ROW_TYPE {
    uint16_t lists;
    CM_COMMAND_ENTRY_TYPE entry;
};

// Gives the table the entries of list `list`: the window's own entries up to their end entry
// (`own` may be null), then the rows modules registered for it, in the order they were
// registered, then the end entry. The table's entries are remade whenever rows are registered.
void dnc_command_list_install(CM_COMMAND_TABLE_TYPE& table, uint16_t list, const CM_COMMAND_ENTRY_TYPE* own);
// Registers a module's rows, whose handlers are its own, in the lists they name, whether those
// lists were installed before or come later: the way a command is stated once, beside its
// handler, and registered at its module's install. The rows must outlive the program.
// Registering the same rows again adds them nowhere twice and remakes the lists from the rows as
// they now stand.
void dnc_command_rows_install(std::span<const DNC_COMMAND_ROW_TYPE> rows);

// The command lists of the dance windows (stage, timeline, camera, figure editor and stance
// edit windows, each with its general, selection and control lists) built from one shared
// table: a shared row names the lists that offer it, and each window keeps in its own entries
// only the rows that are its alone or whose handler is its own.
#pragma once

#include <cstdint>
#include <vector>

#include "core/command_manager.h"

// The lists a shared row can stand in, one bit each.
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
};

// The entries of list `list`: the window's own entries up to their end entry (`own` may be
// null), then every shared row the list holds, then the end entry. The window's table points
// at the result, which must live as long as the table.
std::vector<CM_COMMAND_ENTRY_TYPE> dnc_command_list_make(uint16_t list, const CM_COMMAND_ENTRY_TYPE* own);

// The edit bracket: every change to a dance document is one undoable step under the
// document's next command stamp. A bracketed step (begin ... end) covers record-level undo of
// any registered record and the stamped marks of the key-frame arrays; a failed step is
// rolled back completely. One level of undo: undoing again redoes. Also the document's undo
// data record (kind 43), which keeps the selection a step began with and what some commands
// need to undo themselves. Every function takes the document id first and reports on the
// error stack.
#pragma once

#include <cstdint>

#include "core/hook_table.h"
#include "dt_data/dt_data.h"

// Commands whose undo is not record-level.
constexpr int16_t DE_COMMAND_DANCER_ATTRIBUTES = 47;
constexpr int16_t DE_COMMAND_RETROGRADE = 55;
constexpr int16_t DE_COMMAND_DANCER_ATTRIBUTES_2 = 120;
constexpr int16_t DE_COMMAND_DANCER_ATTRIBUTES_3 = 121;
constexpr int16_t DE_COMMAND_JOINT_COLORS = 122;
constexpr int16_t DE_COMMAND_JOINT_COLORS_2 = 123;

// Services of the dance windows the undo calls; defaults do nothing.
struct DE_EDIT_HOOKS_TYPE {
    // The attributes of the document's dancers changed (names, colours, modes).
    void (*dance_windows_update_attributes)(int32_t document);
};
extern hk_hook_table<DE_EDIT_HOOKS_TYPE> de_edit_hooks;

// Opens an undo save under the next stamp and drops the previous step's undo directories;
// false (nothing changed) when a save is already open or the document has no root.
bool de_dance_edit_begin_f(int32_t document);
// Closes the step: without a pending error the stamp becomes the last one, undo state 0,
// the document changed and `command` the last command (true); with one, the whole step is
// rolled back, undo state 2 and the error left pending (false).
bool de_dance_edit_end_f(int32_t document, int16_t command);
// Takes back the open step as if it had failed, without an error: undo state 2, nothing
// pending reported.
void de_dance_edit_cancel(int32_t document);
// Undoes every dancer's key changes under the next stamp and drops the keys deleted under
// stamps up to it; nothing without a root.
void de_dance_edit_rollback(int32_t document);
// Drops for good, in every dancer, the keys deleted under stamps up to the next stamp;
// nothing without a root.
void de_dance_deletion_commit(int32_t document);
// Makes every selected dancer's selected keys of the active channels (null: all) undoable
// under the next stamp, then makes that stamp the last one. Reports a missing root or dancer
// (the stamp then not advanced); returns the error state.
bool de_dance_selection_undoable_make_e(int32_t document, DT_DATA_HNDL selection, DT_DATA_HNDL active);
// Replaces the document's undo data by a new record holding a copy of the selection and,
// when both are given, of the extra record; without memory the document keeps none.
void de_dance_edit_undo_data_set(int32_t document, DT_DATA_HNDL selection, DT_DATA_HNDL extra);
// Before a step changes a figure's skeleton: the undo data keeps the selection and the
// skeleton's own contents, and the skeleton goes on with a copy of them, so that Undo trades
// them back exactly (shared parts stay shared). Returns the error state; on an error nothing changed.
bool de_dance_edit_skeleton_undo_set_e(int32_t document, DT_DATA_HNDL selection, DT_DATA_HNDL skeleton);
// Opens the edit of the skeleton of the selection's first dancer: a bracket in which a dancer
// sharing its figure (a file's) first gets a copy of its own, and whose undo data keeps the
// skeleton's contents as above. The skeleton to change in place; null, nothing changed and
// no bracket open, when any of it fails (the error pending) or no bracket can be opened.
DT_DATA_HNDL de_dance_edit_skeleton_edit_begin_f(int32_t document, DT_DATA_HNDL selection);
// Closes that edit: kept without a pending error as the step of `command` (true); otherwise the
// skeleton and the dancer are put back as they were, undo state 2, the error left pending (false).
bool de_dance_edit_skeleton_edit_end_f(int32_t document, int16_t command, bool keep);
// Whether the last step's undo reads the selection kept in the undo data (which the Undo command
// must then leave as it is for the redo).
bool de_dance_edit_undo_selection_kept_f(int32_t document);
// The selection (kind 6) / data-active array (kind 19) kept in the undo data, or null.
DT_DATA_HNDL de_dance_edit_undo_selection_get_f(int32_t document);
DT_DATA_HNDL de_dance_edit_undo_data_active_array_get_f(int32_t document);
// Undoes, or redoes when the last step was undone, the last step; nothing in state 2.
// A record-level step leaves every dancer to look up its figure afresh. Returns the error state.
bool de_dance_edit_undo(int32_t document);

// Undo stamps and undo directories. Every change a command makes is marked with its stamp
// (stamp 0 is no command). While saving is active, a directory record that a command changes
// keeps, in a memory-only child of kind 'DTUD', the children it replaced, changed or inserted;
// undoing a stamp swaps them back, and undoing it again redoes. Ordered undoable records keep
// their own undo state (dt_ordered_array.h). Nothing here reports an error of its own.
#pragma once

#include <cstdint>

#include "core/types.h"
#include "dt_data/dt_data.h"

constexpr int32_t DT_DATA_KIND_UNDO_DIRECTORY = fourcc("DTUD");

// Makes `stamp` the current undo stamp; false (nothing changed) while saving is active.
bool dtu_data_undo_save_begin_f(dt_stamp_type stamp);
// Ends saving: the current stamp becomes 0. Returns true.
bool dtu_data_undo_save_end_f();
// Whether a current undo stamp is set.
bool dtu_data_undo_save_active_f();

// Before `child` of `parent` is changed or removed: keeps a duplicate of it in parent's undo
// directory. True when not saving, for a null child, or when that kind and id were already
// recorded this command; false when the directory or the copy cannot be made, or parent is
// not a directory.
bool dtu_data_undo_add_f(DT_DATA_HNDL parent, DT_DATA_HNDL child);
// Right after `child` was inserted into `parent`: keeps a shared reference to it, as above.
bool dtu_data_undo_insert_f(DT_DATA_HNDL parent, DT_DATA_HNDL child);
// The same, except that a child it cannot record is taken out of `parent` again (and disposed),
// so that nothing the undo would not take back stays; false then, with the error pending.
bool dtu_data_undo_insert_or_remove_f(DT_DATA_HNDL parent, DT_DATA_HNDL child);

// The record's undo directory, or null (also for a record that is not a directory).
DT_DATA_HNDL dtu_data_undo_directory_get_f(DT_DATA_HNDL record);
// The same, appending a new one (memory-only, stamped with the current stamp) when missing.
DT_DATA_HNDL dtu_data_undo_directory_get_or_add_f(DT_DATA_HNDL record);

// Undoes, or redoes when run again, the changes saved under `stamp` in the tree; undo
// directories of other stamps are discarded on the way. Records trade places whole; an ordered
// record set aside no longer names the stamp as its last action, so the caller's pass of
// dt_data_undo over the tree's ordered records changes only those kept by no undo directory.
// Returns true.
bool dtu_data_undo_f(DT_DATA_HNDL tree, dt_stamp_type stamp);
// Clears the visited marks of every undo directory of the tree.
void dtu_memory_only_field_clear(DT_DATA_HNDL tree);
// Removes every undo directory of the tree. Returns true.
bool dtu_data_undo_remove_f(DT_DATA_HNDL tree);
// Removes the undo directories of the tree that an earlier command left (any stamp but
// `stamp`), so that a command adding to the tree under `stamp` in several parts records its
// changes afresh without losing those of its earlier parts.
void dtu_data_undo_remove_older(DT_DATA_HNDL tree, dt_stamp_type stamp);
// Keeps the changes made so far: removes every undo directory. Returns true.
bool dtu_data_changes_commit_f(DT_DATA_HNDL tree);
// Undoes the current stamp's changes, then removes every undo directory. Returns true.
bool dtu_data_changes_rollback_f(DT_DATA_HNDL tree);

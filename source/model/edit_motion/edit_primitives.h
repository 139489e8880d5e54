// Dance edit primitives: the edits the Edit menu, the timeline and the stage apply to a dance
// selection. Each walks the dancers in document order, acts on those with an entry in the
// selection over their range [start, end) in the channels the data-active array leaves
// active (null: all), and records the step for undo under the document's next stamp. Texts in
// the contracts are the errors reported on the error stack.
#pragma once

#include <cstdint>

#include "core/hook_table.h"
#include "dt_data/dt_data.h"
#include "skeleton/joint_values.h"

constexpr int32_t DE_FRAME_NONE_AFTER = 268435455;
// Formats of the two notes marking a copied range ("%s" the source text).
constexpr int32_t DE_STRING_RANGE_NOTE_START = 17041;
constexpr int32_t DE_STRING_RANGE_NOTE_END = 17042;

// Services the primitives ask of higher layers; defaults in brackets.
struct DE_PRIMITIVE_HOOKS_TYPE {
    // Whether copies leave notes marking the copied range (the paste settings). [true]
    bool (*range_notes_wanted)();
};
extern hk_hook_table<DE_PRIMITIVE_HOOKS_TYPE> de_primitive_hooks;

// A clipboard dance: the dance header, copies of its settings, stage floor and the selection,
// and a dancers container with each selected dancer cut to its range; null without a root or
// when any copy fails (nothing left behind).
DT_DATA_HNDL de_dance_edit_copy_f(int32_t document, DT_DATA_HNDL selection, DT_DATA_HNDL active);
// Copy, then delete the same range when the copy was made.
DT_DATA_HNDL de_dance_edit_cut_f(int32_t document, DT_DATA_HNDL selection, DT_DATA_HNDL active);
// Removes each range, later keys moving back; the selection becomes a caret at its start.
// A failure is rolled back and leaves Undo disabled.
void de_dance_edit_delete(int32_t document, DT_DATA_HNDL selection, DT_DATA_HNDL active);
// Removes the keys inside each range, later keys staying; the selection is unchanged.
void de_dance_edit_clear(int32_t document, DT_DATA_HNDL selection, DT_DATA_HNDL active);
// Opens `count` blank frames at each range start; the selection moves by count. Reports
// "de_dance_edit_insert - dance_hndl == NULL" / "... dancer_hndl == NULL"; the error state.
bool de_dance_edit_insert_f(int32_t document, DT_DATA_HNDL selection, int32_t count, DT_DATA_HNDL active);
// Makes each range start a key of the kind (-1: every kind) at its interpolated value; the
// selection kept for undo.
bool de_dance_edit_key_frame_e(int32_t document, DT_DATA_HNDL selection, int32_t kind);
// Reverses the keys of each range in time, in place; its own inverse. The stamp is left to
// the command handler; undo data := selection and a copy of the array.
bool de_dance_edit_retrograde_e(int32_t document, DT_DATA_HNDL selection, DT_DATA_HNDL active);
// Mirrors the body keys of each range left for right, in place; with key_first a range
// starting between keys first gets a key of the pose shown there. The stamp is not advanced
// (callers that need undo advance it); undo data := selection. Reports
// "de_dance_edit_mirror_e - dance_hndl == NULL" / "... dancer_hndl == NULL"; the error state.
bool de_dance_edit_mirror_e(int32_t document, DT_DATA_HNDL selection, bool key_first);
// Moves the keys of each range by `frames` under the last stamp (after
// de_dance_selection_undoable_make_e); the selection moves too.
bool de_dance_edit_ids_adjust_e(int32_t document, DT_DATA_HNDL selection, int32_t frames, DT_DATA_HNDL active);
// The frames within which a block of keys may be dragged: low = 1 + the latest key before any
// range start (0 when none), high = the earliest key at or after any range end
// (DE_FRAME_NONE_AFTER when none). Answers low; 0 with low -1 without a root.
int32_t de_dance_edit_ids_adjust_limits_get_f(int32_t document, DT_DATA_HNDL selection, int32_t* low, int32_t* high,
                                              DT_DATA_HNDL active);
// The latest key before any range start (-1 when none) / the earliest key after any range
// end (DE_FRAME_NONE_AFTER when none, without a root or with a dancer missing).
int32_t de_dance_edit_previous_keyframe_get_f(int32_t document, DT_DATA_HNDL selection, DT_DATA_HNDL active);
int32_t de_dance_edit_next_keyframe_get_f(int32_t document, DT_DATA_HNDL selection, DT_DATA_HNDL active);
// Whether compressing every range by factor (< 1) keeps all keys on distinct frames.
bool de_dance_edit_compress_check_f(int32_t document, DT_DATA_HNDL selection, double factor, DT_DATA_HNDL active);
// Scales each range in time by factor under the last stamp (compress, destructively when the
// keys do not fit, or expand); the selection size follows. The error state.
bool de_dance_edit_compress_expand_e(int32_t document, DT_DATA_HNDL selection, double factor, DT_DATA_HNDL active);
// Retimes each range's keys, and those after it, for a frame rate factor times the old under
// the last stamp, each key keeping its time as closely as whole frames allow; each entry's end
// follows its keys. The error state.
bool de_dance_edit_rate_convert_e(int32_t document, DT_DATA_HNDL selection, double factor, DT_DATA_HNDL active);
// How many keys a change to the rate (frames per minute) would drop, keys that would meet on a
// frame; keys (may be null) receives how many key frames the dance's dancers have. Nothing changes.
int32_t de_dance_edit_frame_rate_drops_get_f(int32_t document, int32_t frame_rate, int32_t* keys);
// Stores the rate (frames per minute), every key left on its frame, undoable inside an open
// edit. The error state.
bool de_dance_edit_frame_rate_relabel_e(int32_t document, int32_t frame_rate);
// Retimes every key for the new rate (frames per minute) and stores it, with the dance's
// number of frames: keys, the dance and the selection keep their times. The error state.
bool de_dance_edit_frame_rate_change_e(int32_t document, DT_DATA_HNDL selection, int32_t frame_rate);
// Every dancer selected over 0 .. the number of frames.
bool de_dance_edit_select_all_e(int32_t document, DT_DATA_HNDL selection);
// Lengthens the dance to its keys; true when it did.
bool de_dance_edit_number_of_frames_update_f(int32_t document);
// Adds the clipboard dance's dancers to the document (full dancers copied, bare figures as
// new dancers on their skeleton with their body keys), each registered as inserted.
bool de_dance_edit_dances_merge_e(int32_t document, DT_DATA_HNDL clipboard);
// The pose of the first body key of the clipboard's first dancer (the caller disposes it); null
// when the clipboard holds no dancer or that dancer no body key.
SJV_VALUES_HNDL de_dance_edit_first_body_angles_from_scrap_f(DT_DATA_HNDL clipboard);
// Replaces, in every document dancer with the id of a source dancer, the keys of the kind in
// its selected range by the source's; under the given stamp, the selection kept for undo.
// The error state.
bool dn_dance_frame_set_e(int32_t document, int32_t stamp, int32_t unused, DT_DATA_HNDL selection, boolean unused_flag,
                          DT_DATA_HNDL source, int32_t kind);
// Notes at start and end - 1 formatted through strings 17041 / 17042 (nothing when
// end - start < 2, for a missing format, or where another note stands).
void de_dancer_range_notes_add(DT_DATA_HNDL dancer, const char* text, int32_t start, int32_t end, boolean unused);
// One note at the frame formatted through the string of that number.
void de_dancer_note_add(DT_DATA_HNDL dancer, const char* text, int32_t frame, boolean unused, int32_t string_number);

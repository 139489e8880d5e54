// Paste engine steps that fit a pasted range to its target dancer: the frames a paste covers,
// undo registration for a trial paste, and scaling and moving the pasted path so that it
// continues from where the target stands. Ranges are [start, end); changes are undoable under
// the stamp.
#pragma once

#include <cstdint>

#include "dt_data/dt_data.h"
#include "paste_engine/paste_params.h"
#include "skeleton/joint_selection.h"

// The frames a paste covers: a copy of the source selection moved by (target start - source
// start), as many entries as the shorter selection, each taking the dancer id of the target
// entry at the same index. The out selection is cleared first; nothing for a null selection.
void dep_frames_pasted_selection_get(DT_DATA_HNDL target, DT_DATA_HNDL source, DT_DATA_HNDL out);
// Registers the location, height, body-angle, turn, note and snap records of every target
// dancer the selection holds for record-level undo; false when an error is pending.
bool dep_paste_undo_setup_f(int32_t document, DT_DATA_HNDL selection, DT_DATA_HNDL directory);
// Scales the source range's location (x, z) and height keys to the target's size by the
// parameters' kinds (0 the match factor: target height / source height on one figure,
// kys_key_frame_scale_get_f between figures; 1 the given factor; other 1). True with
// nothing to do; false, reporting nothing, when a needed dancer height is 0.
bool selection_scale_to_match_f(dt_stamp_type stamp, const PSP_PASTE_PARAM_TYPE_STRUCT* params, DT_DATA_HNDL target,
                                int32_t target_start, DT_DATA_HNDL source, int32_t source_start, int32_t source_end);
// Moves the range's location keys so that the moved dancer stands at the reference dancer's
// location at the reference frame at the range start; false on an error.
bool selection_translate_to_match_f(dt_stamp_type stamp, DT_DATA_HNDL reference, int32_t reference_frame,
                                    DT_DATA_HNDL moved, int32_t start, int32_t end);
// The facing (degrees about the vertical) of the dancer's root joint at the frame, turn included.
float dep_root_facing_get_f(DT_DATA_HNDL dancer, float frame);
// Turns the range (location keys about the reference's location at the reference frame, turn
// keys by the same angle) so that the turned dancer's direction at the range start equals the
// reference's at the reference frame. Modes 0 and 1 compare root facings; mode 2 compares the
// directions of their floor paths between location keys (the reference's forward while its
// range [reference frame, reference end) is longer than one frame, else the way it came), a
// missing path falling back to the root facing. The reference's turn and location are keyed
// at its last body key before the reference frame when their own keys lie earlier, so its
// earlier motion holds. True with nothing to do; false on an error.
bool selection_rotate_to_match_f(dt_stamp_type stamp, DT_DATA_HNDL reference, int32_t reference_frame,
                                 int32_t reference_end, DT_DATA_HNDL turned, int32_t start, int32_t end, char mode);
// Converts the frame rates so that both dances run at one rate (the source at the target's
// with adjust_clipboard, else the target at the source's); for a joint paste with both
// selections non-empty and a target longer than one frame, also stretches the source range to
// the target range's length. False on a negative source rate, an empty source range there, or
// an error.
bool adjust_timing_f(const PSP_PASTE_PARAM_TYPE_STRUCT* params, int32_t target_document, DT_DATA_HNDL target_selection,
                     int32_t source_document, DT_DATA_HNDL source_selection, bool joint_paste);
// Replaces the target range by the source range in the active channels (null: all), after
// scaling, moving and turning the source range to continue from the target; through the
// joint map (null: same skeletons) onto the target's skeleton. The source is changed. False
// when a step fails (an error is pending unless a dancer height was 0).
bool keyframes_paste_f(dt_stamp_type stamp, const PSP_PASTE_PARAM_TYPE_STRUCT* params, DT_DATA_HNDL active,
                       DT_DATA_HNDL target, DT_SELECTION_TYPE target_range, DT_DATA_HNDL source,
                       DT_SELECTION_TYPE source_range, DT_DATA_HNDL joint_map);
// Replaces the target range's rotations of the selected joints (a selection on the source's
// skeleton) by the source range's, with the other active channels (null: all); location and
// height are fitted as in keyframes_paste_f only while the parameters paste them. Through the
// joint map (null: same skeletons) the joints and keys are carried to the target's skeleton
// first. The source is changed. False when a step fails (an error is pending unless a dancer
// height was 0).
bool selected_joints_paste_f(dt_stamp_type stamp, const PSP_PASTE_PARAM_TYPE_STRUCT* params, DT_DATA_HNDL active,
                             JTS_SELECTION_HNDL joints, DT_DATA_HNDL target, DT_SELECTION_TYPE target_range,
                             DT_DATA_HNDL source, DT_SELECTION_TYPE source_range, DT_DATA_HNDL joint_map);
// Pastes the source document's dancers of the source selection into the target selection's
// dancers (the n-th target dancer from source dancer n modulo their count) by the directory's
// parameters; without a selected target dancer, adds the source dancers as new dancers. Joint
// pastes (selected joints only, or a joint group) take the directory's joint selection or the
// group, and fill at least the clipboard's length. Snap records pasted onto a dancer are
// carried to its skeleton and snapped again. The selection becomes a caret after the pasted
// frames. Inside an open edit the target dancers' records are registered for its undo first
// (dep_paste_undo_setup_f). One step under the target's next stamp: on any failure (no joint selection, no joint
// map between different figures, ...) every target dancer is left as it was and the answer is
// false. The directory is not changed.
bool dep_dance_edit_paste_f(int32_t target_document, DT_DATA_HNDL target_selection, int32_t source_document,
                            DT_DATA_HNDL source_selection, DT_DATA_HNDL directory);

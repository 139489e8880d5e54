/*
 * Carries out the edit commands of a dance document and answers the questions that go with them,
 * such as how far a selection may be shifted. A typical command checks for the document's root,
 * stores undo data, then runs one key-frame function on each selected dancer through dancers_step,
 * which saves the dancers first and stops at the first error. Where a command also moves or
 * resizes the caller's selection, it does so after the step was kept, so a failed edit leaves the
 * selection in line with the keys. Copy and merge work on a clipboard, a reduced dance with its
 * own dancers array. Functions returning bool mostly return the error state, so true means
 * failure.
 */
#include "edit_motion/edit_primitives.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "core/error_manager.h"
#include "core/strings.h"
#include "core/strings_by_number.h"
#include "dance/dance.h"
#include "dance/dance_selection.h"
#include "dance/dancer.h"
#include "dance/dancer_frame.h"
#include "dance/key_frame.h"
#include "documents/document.h"
#include "dt_data/dt_ordered_array.h"
#include "dt_data/dt_ordered_array_internal.h"
#include "dt_data/dt_sparse_array.h"
#include "dt_data/dt_undo.h"
#include "edit_motion/edit_bracket.h"
#include "edit_motion/edit_step.h"
#include "edit_motion/range_edits.h"
#include "edit_motion/time_scaling.h"

namespace {

using de_edit::de_dance_root_get_f;
using de_edit::de_error_text_report;
using de_edit::edit_step_class;
using de_edit::key_records_walk;

// Default of the hook table below: until another function is installed, de_dance_edit_copy_f marks
// the ranges it copies with notes.
bool range_notes_wanted_default() { return true; }

// The dancer's entry of the selection as a range.
DT_SELECTION_TYPE dancer_range(DT_DATA_HNDL selection, DT_DATA_HNDL dancer) {
    // The range is half-open: a selection of 10 to 20 covers frames 10 to 19, which is why the end
    // note of a range goes to end - 1.
    int32_t start = 0, end = 0;
    dn_dance_selection_get_f(selection, dr_dancer_id_get_f(dancer), &start, &end);
    return {start, end, 0, 0};
}

// The selected dancers in document order (missing ones skipped).
std::vector<DT_DATA_HNDL> selected_dancers(int32_t document, DT_DATA_HNDL selection) {
    // Selection entries are keyed by dancer id, not by position in the document, so each dancer is
    // matched through its id.
    std::vector<DT_DATA_HNDL> dancers;
    const int32_t count = dn_dancer_count_get_f(document);
    for (int32_t i = 0; i < count; ++i) {
        DT_DATA_HNDL dancer = dn_dancer_hndl_indexed_get_f(document, i);
        if (dancer && dr_dancer_selection_get_f(selection, dr_dancer_id_get_f(dancer))) dancers.push_back(dancer);
    }
    return dancers;
}

// A step over the selected dancers: saves them, runs `edit` on each with its range until it
// reports an error, then ends the step. Returns whether the step was kept.
template <class F>
bool dancers_step(int32_t document, DT_DATA_HNDL selection, const char* missing_text, bool advance, F&& edit) {
    // All selected dancers are saved before the first one is edited. When the save fails no edit
    // runs, yet control still reaches end_f, so the step is closed on every path.
    edit_step_class step(document);
    std::vector<DT_DATA_HNDL> dancers;
    if (step.selected_dancers_save_f(selection, &dancers, missing_text)) {
        for (DT_DATA_HNDL dancer : dancers) {
            // A local copy handed over by reference: an edit may rewrite it without touching the
            // selection. de_dance_edit_rate_convert_e depends on this to collect the converted
            // ranges.
            DT_SELECTION_TYPE range = dancer_range(selection, dancer);
            edit(dancer, step.stamp(), range);
            if (em_error_occurred_f()) break;
        }
    }
    return step.end_f(advance);
}

// Gives a dancer's entry a new range, its fades moving with its start.
void entry_retime(DT_DATA_HNDL selection, int32_t id, int32_t start, int32_t end) {
    // The old start and the fades are read before the entry is replaced, since the shift is
    // measured from the old start. Fades are shifted, not scaled: with the start going from 10 to
    // 20, a fade-in at 15 ends up at 25.
    int32_t old_start = 0, old_end = 0;
    dn_dance_selection_get_f(selection, id, &old_start, &old_end);
    const int32_t fade_in = dn_dance_selection_fade_in_get_f(selection, id);
    const int32_t fade_out = dn_dance_selection_fade_out_get_f(selection, id);
    dn_dance_selection_insert_e(selection, id, start, end);
    dn_dance_selection_fade_in_set(selection, id, fade_in + start - old_start);
    dn_dance_selection_fade_out_set(selection, id, fade_out + start - old_start);
}

// False means the error has just been reported under the caller's text, so callers return true,
// their error state, straight away.
bool root_check_f(int32_t document, const char* text) {
    if (de_dance_root_get_f(document)) return true;
    de_error_text_report(text);
    return false;
}

// Keys of the active records over the selected dancers: the latest before `frame` of each
// dancer's range start and the earliest at or after / after its end.
template <class F>
void key_records_of_selection(int32_t document, DT_DATA_HNDL selection, DT_DATA_HNDL active, F&& f) {
    // Each record is passed with the range of its own dancer, so dancers selected over different
    // frames are each measured against their own start and end; the callers pool the results.
    for (DT_DATA_HNDL dancer : selected_dancers(document, selection)) {
        const DT_SELECTION_TYPE range = dancer_range(selection, dancer);
        key_records_walk(dancer, active, [&](DT_DATA_HNDL record) {
            f(record, range);
            return true;
        });
    }
}

// Looks at every dancer of the document, selected or not. The queries that use it give their "no
// answer" values rather than limits worked out from only part of the dancers.
bool missing_dancer_f(int32_t document) {
    const int32_t count = dn_dancer_count_get_f(document);
    for (int32_t i = 0; i < count; ++i)
        if (!dn_dancer_hndl_indexed_get_f(document, i)) return true;
    return false;
}

// The text of a range note: the format string's text, or false when it is missing.
bool note_format(int32_t string_number, const char* text, char* out) {
    // The string found under the number is itself the format, with the text as its argument. The
    // caller's buffer must hold DRF_NOTE_SIZE characters, the bound given to the formatter.
    char format[256];
    if (!st_string_get_f(format, string_number)) return false;
    st_nprintf_f(out, DRF_NOTE_SIZE, format, text);
    return true;
}

// A dancer brought in from another dance carries the stamps of that dance's own edits, which
// here would name other commands (an undo or redo under one would take its keys): its keys
// start without history, those it had deleted dropped.
void key_history_forget(DT_DATA_HNDL dancer) {
    // The largest possible stamp covers every deletion whatever stamp it carries. Dropping the
    // deleted keys first means the loop below meets only the keys that stay.
    ky_key_frame_deletion_commit(dancer, std::numeric_limits<dt_stamp_type>::max());
    key_records_walk(dancer, nullptr, [](DT_DATA_HNDL record) {
        for (int32_t e = 0; e < dt_ordered::count_of(record); ++e) {
            DT_ELEMENT_HEADER_TYPE header = dt_ordered::header_get(record, e);
            // The header is a local copy; the cleared stamp reaches the record only through
            // header_set.
            header.inserted_stamp = 0;
            dt_ordered::header_set(record, e, header);
        }
        (*record)->last_action_stamp = 0;
        dt_ordered::order_forget(record);
        return true;
    });
}

} // namespace

// Being constinit, the table holds its default before any run-time initialisation of static
// objects, so code running that early can already call or replace the hook.
constinit hk_hook_table<DE_PRIMITIVE_HOOKS_TYPE> de_primitive_hooks{{range_notes_wanted_default}};

// Does nothing without a dancer, a text or the format string. The raw format is fetched beside the
// finished note because its first character serves as the mark by which notes of this kind are
// recognised.
void de_dancer_note_add(DT_DATA_HNDL dancer, const char* text, int32_t frame, boolean, int32_t string_number) {
    char format[256];
    char note[DRF_NOTE_SIZE];
    if (!dancer || !text || !st_string_get_f(format, string_number) || !note_format(string_number, text, note)) return;
    char existing[DRF_NOTE_SIZE];
    // A note already on the frame is replaced only when it begins with the same character as the
    // format. If the format began with '[', an older "[..." note would be overwritten, while one
    // starting with any other character stays.
    if (drf_dancer_frame_note_get_f(dancer, frame, existing, nullptr) && existing[0] != format[0]) return;
    drf_dancer_frame_note_set_e(dancer, frame, note, 2, 1);
}

// A range under two frames gets no notes, as start and end - 1 would not be two separate frames.
// For 10 to 12 the notes go to frames 10 and 11; for 10 to 11 there are none.
void de_dancer_range_notes_add(DT_DATA_HNDL dancer, const char* text, int32_t start, int32_t end, boolean unused) {
    if (end - start < 2) return;
    de_dancer_note_add(dancer, text, start, unused, DE_STRING_RANGE_NOTE_START);
    de_dancer_note_add(dancer, text, end - 1, unused, DE_STRING_RANGE_NOTE_END);
}

// Builds the clipboard as an empty duplicate of the root, then adds the dance information, the
// stage floor if there is one, the selection and an emptied dancers array that the loop fills. The
// unnamed last parameter is ignored: the channels chosen as active do not narrow what is copied.
// The caller owns the result.
DT_DATA_HNDL de_dance_edit_copy_f(int32_t document, DT_DATA_HNDL selection, DT_DATA_HNDL) {
    DT_DATA_HNDL root = de_dance_root_get_f(document);
    if (!root || em_error_occurred_f()) return nullptr;
    DT_DATA_HNDL clipboard = dt_data_duplicate_without_elements_f(root);
    if (!clipboard) return nullptr;
    // These insertions are not tested one by one; the error check at the end throws away the whole
    // clipboard if something was reported.
    dt_data_element_insert_duplicate_e(clipboard, dt_data_field_hndl_get_f(root, DT_DATA_KIND_DANCE_INFO), -1);
    if (DT_DATA_HNDL floor = dt_data_field_hndl_get_f(root, DT_DATA_KIND_STAGE_FLOOR))
        dt_data_element_insert_duplicate_e(clipboard, floor, -1);
    if (selection) dt_data_element_insert_duplicate_e(clipboard, selection, -1);
    DT_DATA_HNDL container =
        dt_data_duplicate_without_elements_f(dt_data_field_hndl_get_f(root, DT_DATA_KIND_DANCERS_ARRAY));
    // A true result means the insertion failed and the container still belongs to this function,
    // so it is disposed here. Once inserted it belongs to the clipboard and goes with it; the
    // dancer copies below follow the same rule.
    if (container && dt_data_element_hndl_insert_e(clipboard, container, -1)) {
        dt_data_dispose(container);
        container = nullptr;
    }
    char name[256];
    dc_document_name_get(document, name);
    const bool notes = de_primitive_hooks.get().range_notes_wanted();
    for (DT_DATA_HNDL dancer : selected_dancers(document, selection)) {
        if (!container || em_error_occurred_f()) break;
        const DT_SELECTION_TYPE range = dancer_range(selection, dancer);
        DT_DATA_HNDL copy = ky_key_frame_selection_duplicate_f(dancer, 0, &range);
        if (!copy) break;
        if (dt_data_element_hndl_insert_e(container, copy, -1)) {
            dt_data_dispose(copy);
            break;
        }
        if (notes) {
            // Zero-filled with one extra element, so a name that uses the full short-name length
            // is still terminated.
            char short_name[DR_DANCER_SHORT_NAME_SIZE + 1] = {};
            dr_dancer_short_name_get(dancer, short_name);
            char text[256];
            // Names the source of the range: document "Solo", dancer "A" and last command stamp 12
            // give "Solo:A:12".
            st_nprintf_f(text, sizeof text, "%s:%s:%ld", name, short_name,
                         dc_document_command_stamp_last_get_f(document));
            // The notes go on the copy, so the document's dancer stays unchanged and copying needs
            // no undo step.
            de_dancer_range_notes_add(copy, text, range.selection_start, range.selection_end, 0);
        }
    }
    if (!container || em_error_occurred_f()) {
        dt_data_dispose(clipboard);
        return nullptr;
    }
    return clipboard;
}

// Deletes only once the clipboard is complete, so a failed copy loses no keys. The active channels
// limit the deletion but not the copy. A failed deletion still returns the clipboard, with the
// error left pending.
DT_DATA_HNDL de_dance_edit_cut_f(int32_t document, DT_DATA_HNDL selection, DT_DATA_HNDL active) {
    DT_DATA_HNDL clipboard = de_dance_edit_copy_f(document, selection, active);
    if (clipboard) de_dance_edit_delete(document, selection, active);
    return clipboard;
}

// A missing root, unlike in the commands that use root_check_f, is passed over without an error.
void de_dance_edit_delete(int32_t document, DT_DATA_HNDL selection, DT_DATA_HNDL active) {
    if (!de_dance_root_get_f(document)) return;
    de_dance_edit_undo_data_set(document, selection, nullptr);
    const bool kept = dancers_step(document, selection, nullptr, true,
                                   [&](DT_DATA_HNDL dancer, dt_stamp_type stamp, DT_SELECTION_TYPE& range) {
                                       ky_key_frame_selection_delete(dancer, stamp, &range, active);
                                   });
    // The selected frames are gone, so the selection shrinks to an empty range; after a failed
    // step it keeps its size.
    if (kept) dn_dance_selection_size_set(selection, 0);
}

// Goes the same way as de_dance_edit_delete but leaves the selection's range as it is, so the same
// frames remain selected.
void de_dance_edit_clear(int32_t document, DT_DATA_HNDL selection, DT_DATA_HNDL active) {
    if (!de_dance_root_get_f(document)) return;
    de_dance_edit_undo_data_set(document, selection, nullptr);
    dancers_step(document, selection, nullptr, true,
                 [&](DT_DATA_HNDL dancer, dt_stamp_type stamp, DT_SELECTION_TYPE& range) {
                     ky_key_frame_selection_clear(dancer, stamp, &range, active);
                 });
}

bool de_dance_edit_insert_f(int32_t document, DT_DATA_HNDL selection, int32_t count, DT_DATA_HNDL active) {
    if (!root_check_f(document, "de_dance_edit_insert - dance_hndl == NULL")) return true;
    de_dance_edit_undo_data_set(document, selection, nullptr);
    const bool kept = dancers_step(document, selection, "de_dance_edit_insert - dancer_hndl == NULL", true,
                                   [&](DT_DATA_HNDL dancer, dt_stamp_type stamp, DT_SELECTION_TYPE& range) {
                                       // An empty range at the selection's start: only the place
                                       // of insertion matters, the selection's length does not.
                                       DT_SELECTION_TYPE at = {range.selection_start, range.selection_start, 0, 0};
                                       ky_key_frame_selection_insert_e(dancer, stamp, &at, count, active);
                                   });
    // The selection follows the frames it covered: with 10 to 20 selected and a count of 5, it
    // becomes 15 to 25.
    if (kept) dn_dance_selection_move(selection, count);
    return em_error_occurred_f();
}

// Works on a single frame, the start of each dancer's range; the end of the range is not used.
bool de_dance_edit_key_frame_e(int32_t document, DT_DATA_HNDL selection, int32_t kind) {
    if (!root_check_f(document, "de_dance_edit_key_frame_e - dance_hndl == NULL")) return true;
    de_dance_edit_undo_data_set(document, selection, nullptr);
    dancers_step(document, selection, "de_dance_edit_key_frame_e - dancer_hndl == NULL", true,
                 [&](DT_DATA_HNDL dancer, dt_stamp_type stamp, DT_SELECTION_TYPE& range) {
                     ky_key_frame_key_frame_e(dancer, range.selection_start, kind, stamp);
                 });
    return em_error_occurred_f();
}

bool de_dance_edit_retrograde_e(int32_t document, DT_DATA_HNDL selection, DT_DATA_HNDL active) {
    if (!root_check_f(document, "de_dance_edit_retrograde_e - dance_hndl == NULL")) return true;
    // The undo data is stored first, so nothing is left half done when it cannot be; the
    // edit then reads its copies, as the caller's records may be the undo data just replaced.
    de_dance_edit_undo_data_set(document, selection, active);
    // The earlier undo data has been replaced by now, so a failure also clears the document's
    // undo, which would otherwise refer to data no longer there. No key has been touched at this
    // point.
    if (em_error_occurred_f()) {
        dc_document_undo_clear(document);
        return true;
    }
    DT_DATA_HNDL saved_selection = de_dance_edit_undo_selection_get_f(document);
    DT_DATA_HNDL saved_active = de_dance_edit_undo_data_active_array_get_f(document);
    dancers_step(document, saved_selection, "de_dance_edit_retrograde_e - dancer_hndl == NULL", false,
                 [&](DT_DATA_HNDL dancer, dt_stamp_type stamp, DT_SELECTION_TYPE& range) {
                     ky_key_frame_selection_retrograde_e(dancer, stamp, &range, saved_active);
                 });
    return em_error_occurred_f();
}

// Takes no list of active channels, so only the selection is stored. The order of work is that of
// retrograde: undo data first, then an edit that reads the stored copy.
bool de_dance_edit_mirror_e(int32_t document, DT_DATA_HNDL selection, bool key_first) {
    if (!root_check_f(document, "de_dance_edit_mirror_e - dance_hndl == NULL")) return true;
    de_dance_edit_undo_data_set(document, selection, nullptr);
    if (em_error_occurred_f()) {
        dc_document_undo_clear(document);
        return true;
    }
    // The undo data's copy: the caller's selection may be the undo data just replaced.
    dancers_step(document, de_dance_edit_undo_selection_get_f(document), "de_dance_edit_mirror_e - dancer_hndl == NULL",
                 false, [&](DT_DATA_HNDL dancer, dt_stamp_type stamp, DT_SELECTION_TYPE& range) {
                     ky_key_frame_selection_mirror_e(dancer, stamp, &range, key_first);
                 });
    return em_error_occurred_f();
}

bool de_dance_edit_ids_adjust_e(int32_t document, DT_DATA_HNDL selection, int32_t frames, DT_DATA_HNDL active) {
    if (!root_check_f(document, "de_dance_edit_ids_adjust_e - dance_hndl == NULL")) return true;
    // Read before dancers_step opens its step: the key function is given the stamp of the last
    // finished command, not the step's own stamp, which the callback ignores. The compress, expand
    // and rate conversions below do the same.
    const dt_stamp_type last = dc_document_command_stamp_last_get_f(document);
    de_dance_edit_undo_data_set(document, selection, nullptr);
    if (em_error_occurred_f()) {
        dc_document_undo_clear(document);
        return true;
    }
    const bool kept = dancers_step(document, selection, "de_dance_edit_ids_adjust_e - dancer_hndl == NULL", false,
                                   [&](DT_DATA_HNDL dancer, dt_stamp_type, DT_SELECTION_TYPE& range) {
                                       kye_key_frame_element_ids_adjust_f(dancer, last, &range, frames, active);
                                   });
    // Moved only when the step was kept, by the same number of frames as the keys, so the
    // selection stays on them.
    if (kept) dn_dance_selection_move(selection, frames);
    return em_error_occurred_f();
}

// Gives the frames between which the selected ranges can be shifted without running into a
// neighbouring key, pooled over all selected dancers. With 10 to 20 selected and the nearest keys
// at 4 and 26, low is 5 and high is 26: the start may go down to 5 and the exclusive end up to 26.
int32_t de_dance_edit_ids_adjust_limits_get_f(int32_t document, DT_DATA_HNDL selection, int32_t* low, int32_t* high,
                                              DT_DATA_HNDL active) {
    // These values remain when there is no root or a dancer is missing: low is given as -1, while
    // the return value is raised to 0.
    int32_t lo = -1, hi = DE_FRAME_NONE_AFTER;
    if (de_dance_root_get_f(document) && !missing_dancer_f(document)) {
        int32_t latest = -1;
        key_records_of_selection(document, selection, active, [&](DT_DATA_HNDL record, const DT_SELECTION_TYPE& r) {
            const int32_t before = sdt_sparse_data_previous_real_element_id_get_f(record, r.selection_start);
            if (before > latest) latest = before;
            const int32_t after = sdt_sparse_data_equal_or_greater_real_element_id_get_f(record, r.selection_end);
            if (after >= 0 && after < hi) hi = after;
        });
        // Without a key before any range, latest is still -1 and the lower limit becomes frame 0.
        lo = latest + 1;
    }
    if (low) *low = lo;
    if (high) *high = hi;
    return lo < 0 ? 0 : lo;
}

// The latest key before the start of its dancer's range, over all selected dancers, or -1 when
// there is none.
int32_t de_dance_edit_previous_keyframe_get_f(int32_t document, DT_DATA_HNDL selection, DT_DATA_HNDL active) {
    int32_t latest = -1;
    key_records_of_selection(document, selection, active, [&](DT_DATA_HNDL record, const DT_SELECTION_TYPE& r) {
        const int32_t before = sdt_sparse_data_previous_real_element_id_get_f(record, r.selection_start);
        if (before > latest) latest = before;
    });
    return latest;
}

int32_t de_dance_edit_next_keyframe_get_f(int32_t document, DT_DATA_HNDL selection, DT_DATA_HNDL active) {
    if (!de_dance_root_get_f(document) || missing_dancer_f(document)) return DE_FRAME_NONE_AFTER;
    int32_t earliest = DE_FRAME_NONE_AFTER;
    key_records_of_selection(document, selection, active, [&](DT_DATA_HNDL record, const DT_SELECTION_TYPE& r) {
        // Searches beyond the end, whereas the shift limits also count a key on the end itself:
        // with 10 to 20 selected, a key at 20 limits a shift but is not the next key frame. A
        // negative result means the record has no such key.
        const int32_t after = sdt_sparse_data_next_real_element_id_get_f(record, r.selection_end);
        if (after >= 0 && after < earliest) earliest = after;
    });
    return earliest;
}

// A trial run: the last argument, true, makes the compression only report whether it is possible.
// One refusing dancer decides the answer; with no dancer selected it is true.
bool de_dance_edit_compress_check_f(int32_t document, DT_DATA_HNDL selection, double factor, DT_DATA_HNDL active) {
    if (missing_dancer_f(document)) return false;
    for (DT_DATA_HNDL dancer : selected_dancers(document, selection)) {
        const DT_SELECTION_TYPE range = dancer_range(selection, dancer);
        if (!kye_key_frame_selection_compress_f(dancer, 0, &range, active, factor, true)) return false;
    }
    return true;
}

bool de_dance_edit_compress_expand_e(int32_t document, DT_DATA_HNDL selection, double factor, DT_DATA_HNDL active) {
    if (!de_dance_root_get_f(document)) return em_error_occurred_f();
    const dt_stamp_type last = dc_document_command_stamp_last_get_f(document);
    DT_SELECTION_TYPE read = {0, 0, 0, 0};
    const bool kept = dancers_step(
        document, selection, nullptr, false, [&](DT_DATA_HNDL dancer, dt_stamp_type, DT_SELECTION_TYPE& range) {
            // Kept before the edit, which may rewrite the range; the new selection size is worked
            // out from the original length.
            read = range;
            // Chosen for each dancer separately. A factor of 1 or more expands; below 1 a trial
            // run comes first, and only a dancer whose keys cannot be compressed as they are goes
            // to the destructive variant. Dancers in one step can therefore take different ways.
            if (factor >= 1) {
                kye_key_frame_selection_expand_e(dancer, last, &range, active, factor);
            } else if (kye_key_frame_selection_compress_f(dancer, last, &range, active, factor, true)) {
                kye_key_frame_selection_compress_f(dancer, last, &range, active, factor, false);
            } else {
                kye_key_frame_selection_compress_destructive_e(dancer, last, &range, active, factor);
            }
        });
    // The small addition keeps the truncation from losing a frame to floating-point error: 100
    // frames times 0.29 comes out just below 29 and would otherwise be cut to 28.
    if (kept)
        dn_dance_selection_size_set(
            selection, static_cast<int32_t>((read.selection_end - read.selection_start) * factor + 0.0001));
    return em_error_occurred_f();
}

bool de_dance_edit_rate_convert_e(int32_t document, DT_DATA_HNDL selection, double factor, DT_DATA_HNDL active) {
    if (!de_dance_root_get_f(document)) return em_error_occurred_f();
    const dt_stamp_type last = dc_document_command_stamp_last_get_f(document);
    std::vector<std::pair<int32_t, DT_SELECTION_TYPE>> ranges;
    const bool kept = dancers_step(document, selection, nullptr, false,
                                   [&](DT_DATA_HNDL dancer, dt_stamp_type, DT_SELECTION_TYPE& range) {
                                       kye_key_frame_selection_rate_convert_e(dancer, last, &range, active, factor);
                                       // The conversion leaves the new range in its argument. The
                                       // ranges are gathered here and written to the selection
                                       // only after the step was kept, each under its dancer's id,
                                       // as they need not have the same length.
                                       ranges.emplace_back(dr_dancer_id_get_f(dancer), range);
                                   });
    if (kept)
        for (const auto& [id, range] : ranges) entry_retime(selection, id, range.selection_start, range.selection_end);
    return em_error_occurred_f();
}

// Counts without changing a key: the result is the number of keys a change to this frame rate
// would drop, and keys, if given, receives the number retimed. Both are 0 without a root or with a
// rate that is not positive.
int32_t de_dance_edit_frame_rate_drops_get_f(int32_t document, int32_t frame_rate, int32_t* keys) {
    if (keys) *keys = 0;
    const int32_t current = dn_dance_frame_rate_get_f(document);
    if (!de_dance_root_get_f(document) || current <= 0 || frame_rate <= 0) return 0;
    const double factor = static_cast<double>(frame_rate) / current;
    // The ranges the change converts: every dancer's from 0 to the dance's end.
    const DT_SELECTION_TYPE all = {0, dn_dance_number_of_frames_get_f(document), 0, 0};
    int32_t dropped = 0;
    for (int32_t i = 0; i < dn_dancer_count_get_f(document); ++i) {
        DT_DATA_HNDL dancer = dn_dancer_hndl_indexed_get_f(document, i);
        if (!dancer) continue;
        int32_t retimed = 0;
        dropped += kye_key_frame_selection_rate_convert_drops_get_f(dancer, &all, nullptr, factor, &retimed);
        if (keys) *keys += retimed;
    }
    return dropped;
}

// Changes the rate alone and leaves every key on its frame, so the playing time changes: 48 frames
// last 2 seconds at 24 frames per second and 1.6 seconds at 30.
bool de_dance_edit_frame_rate_relabel_e(int32_t document, int32_t frame_rate) {
    DT_DATA_HNDL root = de_dance_root_get_f(document);
    if (!root || frame_rate <= 0) return em_error_occurred_f();
    // Inside an edit the rate is set only once the settings are kept for its undo.
    if (!dtu_data_undo_add_f(root, dt_data_field_hndl_get_f(root, DT_DATA_KIND_DANCE_INFO))) return true;
    dn_dance_frame_rate_set(document, frame_rate);
    return em_error_occurred_f();
}

// Converts all keys first, then the caller's selection, and only then the rate and the length. The
// factor comes from the old rate, which must still be in place while the keys are converted.
bool de_dance_edit_frame_rate_change_e(int32_t document, DT_DATA_HNDL selection, int32_t frame_rate) {
    DT_DATA_HNDL root = de_dance_root_get_f(document);
    const int32_t current = dn_dance_frame_rate_get_f(document);
    if (!root || current <= 0 || frame_rate <= 0) return em_error_occurred_f();
    const double factor = static_cast<double>(frame_rate) / current;
    // Rounds to the nearest frame, halves away from zero: from 24 to 30 the factor is 1.25, and
    // frame 10 becomes 12.5 and so 13.
    const auto retimed = [&](int32_t frame) { return static_cast<int32_t>(std::lround(frame * factor)); };
    // A temporary selection of all dancers over the whole dance, so the conversion does not depend
    // on what the caller has selected. It is disposed before the error check and so released on
    // both paths.
    DT_DATA_HNDL all = dn_dance_selection_create_f();
    if (!all) return true;
    if (dn_dance_select_all_dancers_e(all, document, 0, dn_dance_number_of_frames_get_f(document)) >= 0 &&
        !em_error_occurred_f())
        de_dance_edit_rate_convert_e(document, all, factor, nullptr);
    dn_dance_selection_dispose(all);
    if (em_error_occurred_f()) return true;
    // Each dancer's range keeps its times as its keys do, a range of frames staying one.
    for (int32_t i = 0; i < dn_dance_selection_count_get_f(selection); ++i) {
        const int32_t id = dn_dance_selection_dancer_id_get_f(selection, i);
        int32_t start = 0, end = 0;
        dn_dance_selection_get_f(selection, id, &start, &end);
        const int32_t new_start = retimed(start);
        // At least one frame is kept where there was one: from 60 to 24, the range 10 to 11 rounds
        // to 4 and 4, and the end is raised to 5. An empty range stays empty.
        entry_retime(selection, id, new_start, std::max(retimed(end), new_start + (end > start ? 1 : 0)));
    }
    const int32_t frames = retimed(dn_dance_number_of_frames_get_f(document));
    if (de_dance_edit_frame_rate_relabel_e(document, frame_rate)) return true;
    dn_dance_number_of_frames_set(document, frames);
    dn_dance_number_of_frames_update_f(document);
    return em_error_occurred_f();
}

bool de_dance_edit_select_all_e(int32_t document, DT_DATA_HNDL selection) {
    dn_dance_select_all_dancers_e(selection, document, 0, dn_dance_number_of_frames_get_f(document));
    return em_error_occurred_f();
}

bool de_dance_edit_number_of_frames_update_f(int32_t document) { return dn_dance_number_of_frames_update_f(document); }

// Adds the clipboard's dancers to the document, stopping at the first error. A child with dancer
// information is copied whole; one without it supplies only a skeleton and body angles, from which
// a new dancer is made. No step is opened here: the insertions are registered for the undo of an
// edit the caller has open.
bool de_dance_edit_dances_merge_e(int32_t document, DT_DATA_HNDL clipboard) {
    DT_DATA_HNDL root = de_dance_root_get_f(document);
    DT_DATA_HNDL from = dt_data_field_hndl_get_f(clipboard, DT_DATA_KIND_DANCERS_ARRAY);
    if (!root || !from) return em_error_occurred_f();
    // Inserted dancers are registered with the container that holds them, where the undo of
    // the step looks for them.
    DT_DATA_HNDL container = dt_data_field_hndl_get_f(root, DT_DATA_KIND_DANCERS_ARRAY);
    const int32_t n = dt_data_element_count_get_f(from);
    for (int32_t i = 0; i < n && !em_error_occurred_f(); ++i) {
        DT_DATA_HNDL child = dt_data_element_hndl_get_f(from, i);
        DT_DATA_HNDL dancer = nullptr;
        if (dt_data_field_hndl_get_f(child, DT_DATA_KIND_DANCER_INFO)) {
            // Without the undo directories an edit of the clipboard left in it (a paste converts
            // the clipboard's frame rate inside the edit): they belong to that edit alone. What
            // the dancer and its figure keep out of files stays out in the copy.
            static constexpr int32_t left_out[] = {DT_DATA_KIND_UNDO_DIRECTORY};
            dancer = dt_data_duplicate_partial_keeping_memory_only_f(child, 1, left_out);
            if (!dancer) break;
            key_history_forget(dancer);
            dn_dancer_insert_e(document, dancer);
            if (em_error_occurred_f()) {
                // The insertion can fail before or after the dancer has joined the container. Only
                // a dancer not found there is disposed; otherwise the container would be left
                // holding a disposed record.
                if (dt_data_element_data_hndl_index_get_f(container, dancer) < 0) dt_data_dispose(dancer);
                break;
            }
        } else {
            DT_DATA_HNDL skeleton = dt_data_field_hndl_get_f(child, DT_DATA_KIND_SKELETON);
            // The new dancer is given the clipboard's own skeleton, not a copy, hence the
            // additional reference.
            if (skeleton) dt_data_reference_add_f(skeleton, DT_REF_KIND_STORE_ORIGINAL_DATA_ON_DISK);
            dancer = dn_dancer_add_f(document, skeleton);
            if (!dancer) break;
            DT_DATA_HNDL body = dt_data_field_hndl_get_f(child, DT_DATA_KIND_KEY_BODY_ANGLES);
            DT_DATA_HNDL target = dt_data_field_hndl_get_f(dancer, DT_DATA_KIND_KEY_BODY_ANGLES);
            // The keys are copied into the record the new dancer already has, so later edits of it
            // do not reach the clipboard.
            if (body && target) dt_data_copy_e(body, target);
        }
        if (!dtu_data_undo_insert_or_remove_f(container, dancer)) dr_dancer_ids_adjust(document);
    }
    return em_error_occurred_f();
}

// Reads the pose of the clipboard's first dancer at its first body key: with that key on frame 40,
// the joint values of frame 40. Null when there is no clipboard, dancer, body record or key.
SJV_VALUES_HNDL de_dance_edit_first_body_angles_from_scrap_f(DT_DATA_HNDL clipboard) {
    if (!clipboard) return nullptr;
    DT_DATA_HNDL dancer =
        dt_data_element_hndl_get_f(dt_data_field_hndl_get_f(clipboard, DT_DATA_KIND_DANCERS_ARRAY), 0);
    // A copy keeps its keys' frames: the first body key may stand anywhere, and without one
    // the clipboard holds no pose (the rest pose would be pasted as if it had been copied).
    DT_DATA_HNDL body = dancer ? dt_data_field_hndl_get_f(dancer, DT_DATA_KIND_KEY_BODY_ANGLES) : DT_DATA_HNDL();
    const int32_t first = body ? sdt_sparse_data_equal_or_greater_real_element_id_get_f(body, 0) : -1;
    return first >= 0 ? dr_dancer_frame_joints_values_get_f(dancer, first) : nullptr;
}

bool dn_dance_frame_set_e(int32_t document, int32_t stamp, int32_t, DT_DATA_HNDL selection, boolean,
                          DT_DATA_HNDL source, int32_t kind) {
    DT_DATA_HNDL from = dt_data_field_hndl_get_f(source, DT_DATA_KIND_DANCERS_ARRAY);
    const int32_t n = dt_data_element_count_get_f(from);
    // Leaves before the undo data is replaced, so a call with no source dancers does not disturb
    // the last step's undo.
    if (n == 0) return em_error_occurred_f();
    // Undo and redo give the window back the dragged dancers, not those of an older step.
    de_dance_edit_undo_data_set(document, selection, nullptr);
    edit_step_class step(document, stamp);
    for (int32_t i = 0; i < n && !em_error_occurred_f(); ++i) {
        DT_DATA_HNDL source_dancer = dt_data_element_hndl_get_f(from, i);
        if (!source_dancer) {
            de_error_text_report("dn_dance_frame_set - source_dancer_hndl == NULL");
            break;
        }
        // Matched by id, not by position, so the source may hold only some of the document's
        // dancers, in any order.
        DT_DATA_HNDL dancer = dn_dancer_hndl_get_f(document, dr_dancer_id_get_f(source_dancer));
        if (!dancer) {
            de_error_text_report("dn_dance_frame_set - dancer_hndl == NULL");
            break;
        }
        // Saved one at a time, each just before its keys are overwritten; when the save fails the
        // dancer is left untouched.
        if (!step.dancer_save_f(dancer)) break;
        const DT_SELECTION_TYPE range = dancer_range(selection, dancer);
        // The same range is given for source and target, so the keys land on the frames they have
        // in the source dancer.
        ky_key_frame_selection_set_e(dancer, stamp, source_dancer, kind, &range, &range);
    }
    // Reached after an error too, since the loop is left by break, so the step is closed in every
    // case.
    step.end_f();
    return em_error_occurred_f();
}

// Dance selections (kind 6): which dancers are selected and, for each, a frame range
// [start, end) with a fade-in and a fade-out frame inside it. Entries are plain elements in no
// particular order, new ones at the front, at most one per dancer id. A null selection reads as
// empty and is never written.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/ui_types.h"
#include "dt_data/dt_data.h"

#pragma pack(push, 2)
struct DS_DANCER_SELECTION_TYPE {
    int32_t dancer_id;
    int32_t last_click_time;
    GM_2D_POINT_SHORT_TYPE last_click_point;
    DT_SELECTION_TYPE selection; // start, end, fade-in (real start), fade-out (real end)
};
struct DS_DANCE_SELECTION_TYPE {
    DT_DATA_HEADER_TYPE_STRUCT data_header;
    int16_t selection_kind;
    DS_DANCER_SELECTION_TYPE dancer_selection_array[1];
};
#pragma pack(pop)
static_assert(sizeof(DS_DANCER_SELECTION_TYPE) == 28);
static_assert(offsetof(DS_DANCER_SELECTION_TYPE, last_click_point) == 8);
static_assert(offsetof(DS_DANCER_SELECTION_TYPE, selection) == 12);
static_assert(offsetof(DS_DANCE_SELECTION_TYPE, selection_kind) == 84);
static_assert(offsetof(DS_DANCE_SELECTION_TYPE, dancer_selection_array) == 86);

// A new empty selection (id 0), or null.
DT_DATA_HNDL dn_dance_selection_create_f();
void dn_dance_selection_dispose(DT_DATA_HNDL selection);
// Removes every entry.
void dn_dance_selection_clear(DT_DATA_HNDL selection);
int32_t dn_dance_selection_count_get_f(DT_DATA_HNDL selection);
// Position of the dancer's entry, -1 if none.
int32_t dn_dance_selection_index_get_f(DT_DATA_HNDL selection, int32_t dancer_id);
// The dancer id of the entry at a position; -1 outside 0..count-1.
int32_t dn_dance_selection_dancer_id_get_f(DT_DATA_HNDL selection, int32_t position);
// True and the entry's start and end (null outputs skipped) when the dancer has an entry.
bool dn_dance_selection_get_f(DT_DATA_HNDL selection, int32_t dancer_id, int32_t* start, int32_t* end);
// The first entry's start (0 when empty), end (-1) and end - start (0).
int32_t dn_dance_selection_start_get_f(DT_DATA_HNDL selection);
int32_t dn_dance_selection_end_get_f(DT_DATA_HNDL selection);
int32_t dn_dance_selection_size_get_f(DT_DATA_HNDL selection);
// Every entry's end becomes its start + length.
void dn_dance_selection_size_set(DT_DATA_HNDL selection, int32_t length);
// Adds frames to start, end, fade-in and fade-out of every entry.
void dn_dance_selection_move(DT_DATA_HNDL selection, int32_t frames);
// Sets a range: id -1 every entry's; a dancer's entry (fades kept); else a new entry at the
// front with fades start + 5 and end - 5 (start and end for 10 frames or less). The error state.
bool dn_dance_selection_insert_e(DT_DATA_HNDL selection, int32_t dancer_id, int32_t start, int32_t end);
bool dn_dance_selection_set_all_e(DT_DATA_HNDL selection, int32_t start, int32_t end);
// The selection becomes this dancer alone with the range.
bool dn_dance_selection_set_e(DT_DATA_HNDL selection, int32_t dancer_id, int32_t start, int32_t end);
// Every entry's range becomes 0 .. one past the last key of any dancer of the document; true.
bool dn_dance_select_all_frames_f(DT_DATA_HNDL selection, int32_t document);
// Clears, then adds every dancer of the document with the range; the number of dancers.
int32_t dn_dance_select_all_dancers_e(DT_DATA_HNDL selection, int32_t document, int32_t start, int32_t end);
void dn_dance_selection_delete(DT_DATA_HNDL selection, int32_t dancer_id);
// Same number of entries and the same dancers with the same start and end, in any order.
bool dn_dance_selection_equal_f(DT_DATA_HNDL a, DT_DATA_HNDL b);
// start <= fade-in <= end - 1 and fade-in < fade-out <= end; -1 when the dancer has no entry.
int32_t dn_dance_selection_fade_in_get_f(DT_DATA_HNDL selection, int32_t dancer_id);
int32_t dn_dance_selection_fade_out_get_f(DT_DATA_HNDL selection, int32_t dancer_id);
// Store the frame as it is; false when the dancer has no entry.
bool dn_dance_selection_fade_in_set(DT_DATA_HNDL selection, int32_t dancer_id, int32_t frame);
bool dn_dance_selection_fade_out_set(DT_DATA_HNDL selection, int32_t dancer_id, int32_t frame);
// True when the first entry spans more than 5 frames.
bool dn_dance_selection_fade_in_out_active_f(DT_DATA_HNDL selection);

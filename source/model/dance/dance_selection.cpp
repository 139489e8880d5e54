/*
 * Keeps a dance selection as an array of per-dancer records inside one data handle and finds
 * entries by a linear search on dancer id. Lookups and loops go through the count, which is 0 for
 * a null handle or one of another kind or record size, so they then find nothing. New entries come
 * only from the insert routine, which the set and select-all calls share. Fades are stored raw and
 * fitted to the range only when read, so code that needs usable fades must go through the two fade
 * getters.
 */
#include "dance/dance_selection.h"

#include "core/error_manager.h"
#include "dance/dance.h"
#include "dance/dancer.h"

namespace {

constexpr int32_t fade_margin = 5;

// The record size is checked along with the kind because entry() casts the raw element bytes to
// the record type.
bool is_selection(DT_DATA_HNDL selection) {
    return selection && dt_data_kind_get_f(selection) == DT_DATA_KIND_DANCE_SELECTION &&
           dt_data_element_size_get_f(selection) == static_cast<int32_t>(sizeof(DS_DANCER_SELECTION_TYPE));
}

// Entry n; valid until the record is resized.
DS_DANCER_SELECTION_TYPE* entry(DT_DATA_HNDL selection, int32_t n) {
    return reinterpret_cast<DS_DANCER_SELECTION_TYPE*>(dt_data_element_index_ptr_get_f(selection, n));
}

DS_DANCER_SELECTION_TYPE* entry_of(DT_DATA_HNDL selection, int32_t dancer_id) {
    const int32_t n = dn_dance_selection_index_get_f(selection, dancer_id);
    return n < 0 ? nullptr : entry(selection, n);
}

// The count and the entry's address are fetched anew on each pass. f must not add or remove
// entries, since it holds a reference into the record.
template <class F>
void for_each_entry(DT_DATA_HNDL selection, F&& f) {
    for (int32_t i = 0; i < dn_dance_selection_count_get_f(selection); ++i) f(*entry(selection, i));
}

} // namespace

DT_DATA_HNDL dn_dance_selection_create_f() { return dt_data_create_f(DT_DATA_KIND_DANCE_SELECTION, 0, 0); }

void dn_dance_selection_dispose(DT_DATA_HNDL selection) { dt_data_dispose(selection); }

void dn_dance_selection_clear(DT_DATA_HNDL selection) {
    if (is_selection(selection)) dt_data_element_count_set_e(selection, 0);
}

int32_t dn_dance_selection_count_get_f(DT_DATA_HNDL selection) {
    return is_selection(selection) ? dt_data_element_count_get_f(selection) : 0;
}

int32_t dn_dance_selection_index_get_f(DT_DATA_HNDL selection, int32_t dancer_id) {
    for (int32_t i = 0; i < dn_dance_selection_count_get_f(selection); ++i)
        if (entry(selection, i)->dancer_id == dancer_id) return i;
    return -1;
}

int32_t dn_dance_selection_dancer_id_get_f(DT_DATA_HNDL selection, int32_t position) {
    if (position < 0 || position >= dn_dance_selection_count_get_f(selection)) return -1;
    return entry(selection, position)->dancer_id;
}

bool dn_dance_selection_get_f(DT_DATA_HNDL selection, int32_t dancer_id, int32_t* start, int32_t* end) {
    const DS_DANCER_SELECTION_TYPE* e = entry_of(selection, dancer_id);
    if (!e) return false;
    if (start) *start = e->selection.selection_start;
    if (end) *end = e->selection.selection_end;
    return true;
}

int32_t dn_dance_selection_start_get_f(DT_DATA_HNDL selection) {
    return dn_dance_selection_count_get_f(selection) ? entry(selection, 0)->selection.selection_start : 0;
}

int32_t dn_dance_selection_end_get_f(DT_DATA_HNDL selection) {
    return dn_dance_selection_count_get_f(selection) ? entry(selection, 0)->selection.selection_end : -1;
}

int32_t dn_dance_selection_size_get_f(DT_DATA_HNDL selection) {
    if (!dn_dance_selection_count_get_f(selection)) return 0;
    const DT_SELECTION_TYPE& s = entry(selection, 0)->selection;
    return s.selection_end - s.selection_start;
}

// Only the end moves; the stored fades stay and may fall outside the range. Range 10..40 with
// fades 15 and 35, set to length 8, ends at 18 and then reads fades 15 and 18.
void dn_dance_selection_size_set(DT_DATA_HNDL selection, int32_t length) {
    for_each_entry(selection, [&](DS_DANCER_SELECTION_TYPE& e) {
        e.selection.selection_end = e.selection.selection_start + length;
    });
}

void dn_dance_selection_move(DT_DATA_HNDL selection, int32_t frames) {
    for_each_entry(selection, [&](DS_DANCER_SELECTION_TYPE& e) {
        e.selection.selection_start += frames;
        e.selection.selection_end += frames;
        e.selection.real_selection_start += frames;
        e.selection.real_selection_end += frames;
    });
}

bool dn_dance_selection_insert_e(DT_DATA_HNDL selection, int32_t dancer_id, int32_t start, int32_t end) {
    if (!is_selection(selection)) return em_error_occurred_f();
    // Id -1 changes existing entries only; on an empty selection nothing is added.
    if (dancer_id == -1) {
        for_each_entry(selection, [&](DS_DANCER_SELECTION_TYPE& e) {
            e.selection.selection_start = start;
            e.selection.selection_end = end;
        });
        return em_error_occurred_f();
    }
    if (DS_DANCER_SELECTION_TYPE* e = entry_of(selection, dancer_id)) {
        e->selection.selection_start = start;
        e->selection.selection_end = end;
        return em_error_occurred_f();
    }
    DS_DANCER_SELECTION_TYPE fresh{dancer_id, 0, {32000, 32000}, {start, end, start + fade_margin, end - fade_margin}};
    // Fades that would meet or cross go to the ends of the range: 0..10 gives 5 and 5, so 0 and 10
    // are stored, while 0..11 keeps 5 and 6.
    if (start + fade_margin >= end - fade_margin) {
        fresh.selection.real_selection_start = start;
        fresh.selection.real_selection_end = end;
    }
    return dt_data_element_insert_e(selection, reinterpret_cast<const char*>(&fresh), 0);
}

bool dn_dance_selection_set_all_e(DT_DATA_HNDL selection, int32_t start, int32_t end) {
    return dn_dance_selection_insert_e(selection, -1, start, end);
}

bool dn_dance_selection_set_e(DT_DATA_HNDL selection, int32_t dancer_id, int32_t start, int32_t end) {
    // Clearing first makes the insert build a fresh entry with default fades, even for a dancer
    // already selected. Id -1 would leave the selection empty.
    dn_dance_selection_clear(selection);
    return dn_dance_selection_insert_e(selection, dancer_id, start, end);
}

bool dn_dance_select_all_frames_f(DT_DATA_HNDL selection, int32_t document) {
    dn_dance_selection_insert_e(selection, -1, 0, dn_dance_last_key_frame_get_f(document));
    return true;
}

// Each insert goes to the front, so the document's last dancer becomes the first entry, the one
// the start, end and size getters read. The count returned is the document's, even when an error
// ends the loop early.
int32_t dn_dance_select_all_dancers_e(DT_DATA_HNDL selection, int32_t document, int32_t start, int32_t end) {
    dn_dance_selection_clear(selection);
    const int32_t count = dn_dancer_count_get_f(document);
    for (int32_t i = 0; i < count; ++i) {
        if (dn_dance_selection_insert_e(selection, dr_dancer_id_get_f(dn_dancer_hndl_indexed_get_f(document, i)), start,
                                        end))
            break;
    }
    return count;
}

void dn_dance_selection_delete(DT_DATA_HNDL selection, int32_t dancer_id) {
    const int32_t n = dn_dance_selection_index_get_f(selection, dancer_id);
    if (n >= 0) dt_data_element_delete_e(selection, n);
}

bool dn_dance_selection_equal_f(DT_DATA_HNDL a, DT_DATA_HNDL b) {
    if (dn_dance_selection_count_get_f(a) != dn_dance_selection_count_get_f(b)) return false;
    // Checking a against b alone is enough, as the counts match and each dancer has at most one
    // entry. Fades are not compared.
    for (int32_t i = 0; i < dn_dance_selection_count_get_f(a); ++i) {
        const DS_DANCER_SELECTION_TYPE& e = *entry(a, i);
        int32_t start = 0, end = 0;
        if (!dn_dance_selection_get_f(b, e.dancer_id, &start, &end) || start != e.selection.selection_start ||
            end != e.selection.selection_end)
            return false;
    }
    return true;
}

int32_t dn_dance_selection_fade_in_get_f(DT_DATA_HNDL selection, int32_t dancer_id) {
    const DS_DANCER_SELECTION_TYPE* e = entry_of(selection, dancer_id);
    if (!e) return -1;
    int32_t v = e->selection.real_selection_start;
    // The end limit comes first and the start limit last, so the start wins in an empty range: for
    // 10..10 a stored 15 becomes 9, then 10. For 10..20 a stored 25 reads as 19.
    if (v >= e->selection.selection_end - 1) v = e->selection.selection_end - 1;
    if (e->selection.selection_start >= v) v = e->selection.selection_start;
    return v;
}

int32_t dn_dance_selection_fade_out_get_f(DT_DATA_HNDL selection, int32_t dancer_id) {
    const DS_DANCER_SELECTION_TYPE* e = entry_of(selection, dancer_id);
    if (!e) return -1;
    const int32_t fade_in = dn_dance_selection_fade_in_get_f(selection, dancer_id);
    int32_t v = e->selection.real_selection_end;
    // Kept at least one past the fade-in, then capped at the end: for 10..20 with fade-in 19 and a
    // stored 15, v becomes 20. In an empty range the cap wins and both fades equal the start.
    if (fade_in >= v) v = fade_in + 1;
    if (v >= e->selection.selection_end) v = e->selection.selection_end;
    return v;
}

bool dn_dance_selection_fade_in_set(DT_DATA_HNDL selection, int32_t dancer_id, int32_t frame) {
    DS_DANCER_SELECTION_TYPE* e = entry_of(selection, dancer_id);
    if (!e) return false;
    e->selection.real_selection_start = frame;
    return true;
}

bool dn_dance_selection_fade_out_set(DT_DATA_HNDL selection, int32_t dancer_id, int32_t frame) {
    DS_DANCER_SELECTION_TYPE* e = entry_of(selection, dancer_id);
    if (!e) return false;
    e->selection.real_selection_end = frame;
    return true;
}

// The first entry's length decides for the whole selection: 5 frames give false, 6 give true.
bool dn_dance_selection_fade_in_out_active_f(DT_DATA_HNDL selection) {
    return dn_dance_selection_size_get_f(selection) > 5;
}

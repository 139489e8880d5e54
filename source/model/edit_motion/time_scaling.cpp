#include "edit_motion/time_scaling.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

#include "core/error_manager.h"
#include "dance/dancer_frame.h"
#include "dance/key_frame.h"
#include "dt_data/dt_ordered_array.h"
#include "dt_data/dt_ordered_array_internal.h"
#include "dt_data/dt_sparse_array.h"
#include "dt_data/dt_undo.h"
#include "edit_motion/edit_step.h"
#include "edit_motion/range_edits.h"

namespace {

using de_edit::key_records_walk;

int32_t scaled(int32_t frames, double x) { return static_cast<int32_t>(frames * x); }

// The last live key before the frame, or 0.
int32_t previous_or_zero(DT_DATA_HNDL record, int32_t frame) {
    const int32_t id = sdt_sparse_data_previous_real_element_id_get_f(record, frame);
    return id < 0 ? 0 : id;
}

// Hands the header of every live element at or after `start`, in array order, to f, which
// may change it; the changed header is stored back.
template <class F>
void live_keys_from(DT_DATA_HNDL record, int32_t start, F&& f) {
    for (int32_t i = 0; i < dt_ordered::count_of(record); ++i) {
        DT_ELEMENT_HEADER_TYPE e = dt_ordered::header_get(record, i);
        if (!dt_ordered::live(e) || e.id < start) continue;
        f(e);
        dt_ordered::header_set(record, i, e);
    }
}

// Removes the keys that the stamp both made and dropped: no undo needs them. Keys made before
// it stay, marked, for the undo of the step to bring back (a timeline's compress works on keys
// made anew under the stamp, the earlier ones marked deleted by it). The error state.
bool made_and_dropped_remove_e(DT_DATA_HNDL record, dt_stamp_type stamp) {
    const int32_t count = dt_ordered::count_of(record);
    const int32_t size = dt_data_element_size_get_f(record);
    int32_t kept = 0;
    for (int32_t i = 0; i < count; ++i) {
        const DT_ELEMENT_HEADER_TYPE e = dt_ordered::header_get(record, i);
        if (e.inserted_stamp == stamp && e.deleted_stamp == stamp) continue;
        if (kept != i)
            std::memmove(dt_data_element_index_ptr_get_f(record, kept), dt_data_element_index_ptr_get_f(record, i),
                         static_cast<size_t>(size));
        ++kept;
    }
    if (kept == count) return em_error_occurred_f();
    dt_ordered::order_forget(record);
    return dt_data_element_count_set_e(record, kept);
}

// A key frame and its frame at the new rate (-1: dropped).
struct rate_move {
    int32_t from, to;
};

// Every frame from `start` on that is a key in some active record, rising: each record's live
// keys are walked once beside the frames found before, and the few it adds merged in. The
// record with the most elements goes first, so that the others mostly add nothing.
std::vector<rate_move> key_frames_from(DT_DATA_HNDL dancer, int32_t start, DT_DATA_HNDL active) {
    DT_DATA_HNDL largest = nullptr;
    key_records_walk(dancer, active, [&](DT_DATA_HNDL record) {
        if (!largest || dt_ordered::count_of(record) > dt_ordered::count_of(largest)) largest = record;
        return true;
    });
    std::vector<rate_move> frames, added;
    if (!largest) return frames;
    frames.reserve(size_t(dt_ordered::count_of(largest)));
    const auto walk = [&](DT_DATA_HNDL record, bool first) {
        // Only read here: the elements stay where they are.
        const int32_t count = dt_ordered::count_of(record);
        const char* element = count > 0 ? dt_data_element_index_ptr_get_f(record, 0) : nullptr;
        const auto size = static_cast<std::ptrdiff_t>(dt_data_element_size_get_f(record));
        added.clear();
        size_t at = 0;
        for (int32_t i = 0; i < count; ++i, element += size) {
            DT_ELEMENT_HEADER_TYPE e;
            std::memcpy(&e, element, sizeof e);
            if (!dt_ordered::live(e) || e.id < start) continue;
            if (first) {
                frames.push_back({e.id, 0});
                continue;
            }
            while (at < frames.size() && frames[at].from < e.id) ++at;
            if (at == frames.size() || frames[at].from != e.id) added.push_back({e.id, 0});
        }
        if (added.empty()) return;
        const auto middle = static_cast<std::ptrdiff_t>(frames.size());
        frames.insert(frames.end(), added.begin(), added.end());
        std::inplace_merge(frames.begin(), frames.begin() + middle, frames.end(),
                           [](const rate_move& a, const rate_move& b) { return a.from < b.from; });
    };
    walk(largest, true);
    key_records_walk(dancer, active, [&](DT_DATA_HNDL record) {
        if (record != largest) walk(record, false);
        return true;
    });
    return frames;
}

// Where a change of rate by x puts each key frame from the range's start on, so that all
// records move alike; how many keys it drops, and the range's new end.
struct rate_plan {
    std::vector<rate_move> moves;
    int32_t dropped = 0;
    int32_t range_end = 0;
};

rate_plan rate_plan_make(DT_DATA_HNDL dancer, const DT_SELECTION_TYPE& range, DT_DATA_HNDL active, double x) {
    const int32_t start = range.selection_start;
    const int32_t end = range.selection_end;
    const auto retimed = [&](int32_t frame) { return start + static_cast<int32_t>(std::lround((frame - start) * x)); };
    const int32_t new_end = retimed(end);
    rate_plan plan;
    std::vector<rate_move>& moves = plan.moves;
    moves = key_frames_from(dancer, start, active);
    const auto inside = static_cast<int32_t>(
        std::partition_point(moves.begin(), moves.end(), [&](const rate_move& m) { return m.from < end; }) -
        moves.begin());
    // Every key kept when the range's keys fit its new length: one that meets the key before it
    // goes to the next frame, each no later than leaves a frame for every key of the range after it.
    // The length reaches past the last key's own new frame: rounded alone (61 frames at 0.4 are
    // 24.4, so 24) it would pull a key at 60 (24 at 0.4) a frame before its time.
    const int32_t length_end = inside > 0 ? std::max(new_end, retimed(moves[size_t(inside - 1)].from) + 1) : new_end;
    bool fits = true;
    int32_t placed = start - 1;
    for (size_t i = 0; i < moves.size() && fits; ++i) {
        const int32_t latest = i < size_t(inside) ? length_end - inside + int32_t(i) : INT32_MAX;
        placed = moves[i].to = std::max(std::min(retimed(moves[i].from), latest), placed + 1);
        fits = placed <= latest;
    }
    if (!fits) {
        for (rate_move& m : moves) m.to = retimed(m.from);
        // More keys than frames: of the keys that meet on a frame the one nearest its time stays
        // (the earlier of two as near). New frames never fall, so a key meets only the last kept.
        const auto error = [&](const rate_move& m) { return std::fabs((m.from - start) * x - (m.to - start)); };
        rate_move* last = nullptr;
        for (rate_move& m : moves) {
            if (last && last->to == m.to) {
                ++plan.dropped;
                if (!(error(m) < error(*last))) {
                    m.to = -1;
                    continue;
                }
                last->to = -1;
            }
            last = &m;
        }
    }
    plan.range_end = new_end;
    for (int32_t i = 0; i < inside; ++i) plan.range_end = std::max(plan.range_end, moves[size_t(i)].to + 1);
    return plan;
}

} // namespace

double kye_key_frame_compress_expand_factor_get_f(int32_t old_start, int32_t old_end, int32_t new_start,
                                                  int32_t new_end) {
    const double old_length = static_cast<double>(old_end) - old_start;
    const double new_length = static_cast<double>(new_end) - new_start;
    if (old_length == 0) return new_length == 0 ? 1.0 : DBL_MAX;
    return new_length / old_length;
}

float kye_key_frame_line_angle_get_f(DT_DATA_HNDL dancer, float a, float b) {
    float xa = 0, za = 0, xb = 0, zb = 0;
    drf_dancer_frame_location_get(dancer, a, &xa, &za);
    drf_dancer_frame_location_get(dancer, b, &xb, &zb);
    const float dx = xb - xa;
    const float dz = zb - za;
    if (dx == 0.0f && dz == 0.0f) return 9999.0f;
    float angle = static_cast<float>(-std::atan2(dx, -dz) / 0.01745329252133956);
    if (angle < 0) angle += 360.0f;
    return angle;
}

float kye_key_frame_distance_get_f(DT_DATA_HNDL dancer, float a, float b) {
    float xa = 0, za = 0, xb = 0, zb = 0;
    drf_dancer_frame_location_get(dancer, a, &xa, &za);
    drf_dancer_frame_location_get(dancer, b, &xb, &zb);
    return std::sqrt((xb - xa) * (xb - xa) + (zb - za) * (zb - za));
}

bool kye_key_frame_selection_undoable_make_e(DT_DATA_HNDL dancer, dt_stamp_type stamp, DT_SELECTION_TYPE* range,
                                             DT_DATA_HNDL active) {
    if (!range) return em_error_occurred_f();
    DT_DATA_HNDL copy = ky_key_frame_selection_duplicate_f(dancer, stamp, range);
    if (!copy) return true;
    DT_SELECTION_TYPE target = *range;
    ky_key_frame_selection_paste_e(dancer, stamp, &target, copy, range, active, nullptr);
    dt_data_dispose(copy);
    return em_error_occurred_f();
}

int32_t kye_key_frame_element_ids_adjust_f(DT_DATA_HNDL dancer, dt_stamp_type, const DT_SELECTION_TYPE* range,
                                           int32_t shift, DT_DATA_HNDL active) {
    int32_t records = 0;
    if (!range) return 0;
    key_records_walk(dancer, active, [&](DT_DATA_HNDL record) {
        sdt_sparse_data_element_ids_adjust_f(record, 0, range, shift);
        ++records;
        return true;
    });
    return records;
}

bool kye_key_frame_selection_expand_e(DT_DATA_HNDL dancer, dt_stamp_type, const DT_SELECTION_TYPE* range,
                                      DT_DATA_HNDL active, double x) {
    if (!range) return em_error_occurred_f();
    const int32_t start = range->selection_start;
    const int32_t end = range->selection_end;
    const int32_t length = end - start;
    key_records_walk(dancer, active, [&](DT_DATA_HNDL record) {
        if (!dtu_data_undo_add_f(dancer, record) || em_error_occurred_f()) return false;
        int32_t prev = previous_or_zero(record, start);
        live_keys_from(record, start, [&](DT_ELEMENT_HEADER_TYPE& e) {
            if (e.id >= end) {
                e.id = start + scaled(length, x) + (e.id - end);
                return;
            }
            if (e.id != start) {
                e.id = (start - 1) + scaled(e.id - start + 1, x);
                if (e.id <= prev) e.id = prev + 1;
            }
            prev = e.id;
        });
        return true;
    });
    return em_error_occurred_f();
}

bool kye_key_frame_selection_compress_f(DT_DATA_HNDL dancer, dt_stamp_type, const DT_SELECTION_TYPE* range,
                                        DT_DATA_HNDL active, double x, bool check_only) {
    if (!range) return false;
    const int32_t start = range->selection_start;
    const int32_t end = range->selection_end;
    const int32_t length = end - start;
    const int32_t new_end = start + scaled(length, x);
    bool at_start = false;
    key_records_walk(dancer, active, [&](DT_DATA_HNDL record) {
        at_start = at_start || dt_data_element_index_equal_get_f(record, start) >= 0;
        return true;
    });
    int32_t placed = at_start ? start : start - 1;
    // A key that truncation puts on its neighbour's frame is pushed on by one: near the end of the
    // range that would push the last keys past it, though they fit. So each key goes no later
    // than leaves a frame for every key of the range after it.
    int32_t after = 0;
    for (int32_t f = ky_key_frame_next_key_id_get_f(dancer, start, active); f >= 0 && f < end;
         f = ky_key_frame_next_key_id_get_f(dancer, f, active))
        ++after;
    bool answer = true;
    bool end_checked = false;
    int32_t k = ky_key_frame_next_key_id_get_f(dancer, start - 1, active);
    while (answer) {
        if (!end_checked && (k < 0 || k >= end)) {
            end_checked = true;
            if (new_end <= placed) answer = false;
            if (k < 0 && placed == start && x == 0) answer = false;
            if (check_only || !answer) break;
        }
        if (k < 0) break;
        int32_t moved = start;
        if (k < end) {
            if (k != start) {
                --after;
                moved = k == end - 1 ? new_end - 1 : std::min(start + scaled(k - start, x), new_end - 1 - after);
                placed = moved > placed ? moved : placed + 1;
                moved = placed;
            }
        } else {
            moved = new_end + (k - end);
        }
        if (!check_only) {
            const bool saved = key_records_walk(dancer, active, [&](DT_DATA_HNDL record) {
                if (dt_data_element_index_equal_get_f(record, k) < 0) return true;
                if (!dtu_data_undo_add_f(dancer, record) || em_error_occurred_f()) return false;
                const int32_t index = dt_data_element_index_equal_get_f(record, k);
                DT_ELEMENT_HEADER_TYPE e = dt_ordered::header_get(record, index);
                e.id = moved;
                dt_ordered::header_set(record, index, e);
                return true;
            });
            if (!saved) return false;
        }
        k = ky_key_frame_next_key_id_get_f(dancer, k, active);
    }
    return answer;
}

bool kye_key_frame_selection_compress_destructive_e(DT_DATA_HNDL dancer, dt_stamp_type stamp,
                                                    const DT_SELECTION_TYPE* range, DT_DATA_HNDL active, double x) {
    if (!range) return em_error_occurred_f();
    const int32_t start = range->selection_start;
    const int32_t end = range->selection_end;
    const int32_t length = end - start;
    const int32_t new_end = start + scaled(length, x);
    key_records_walk(dancer, active, [&](DT_DATA_HNDL record) {
        if (!dtu_data_undo_add_f(dancer, record) || em_error_occurred_f()) return false;
        int32_t prev = previous_or_zero(record, start);
        live_keys_from(record, start, [&](DT_ELEMENT_HEADER_TYPE& e) {
            if (e.id >= end) {
                e.id = new_end + (e.id - end);
                return;
            }
            int32_t moved = start;
            if (e.id != start) moved = (start - 1) + static_cast<int32_t>((e.id - start + 1) * x + 0.0001);
            // A dropped key keeps its frame, and the kept keys stay apart: the next key is judged
            // against the last one kept. A range squeezed to nothing keeps no key, not even its
            // first, whose frame the keys after the range then take.
            if ((e.id != start && moved <= prev) || moved >= new_end) {
                e.deleted_stamp = stamp;
                return;
            }
            e.id = moved;
            prev = moved;
        });
        return !made_and_dropped_remove_e(record, stamp);
    });
    return em_error_occurred_f();
}

bool kye_key_frame_selection_rate_convert_e(DT_DATA_HNDL dancer, dt_stamp_type stamp, DT_SELECTION_TYPE* range,
                                            DT_DATA_HNDL active, double x) {
    if (!range) return em_error_occurred_f();
    const rate_plan plan = rate_plan_make(dancer, *range, active, x);
    const std::vector<rate_move>& moves = plan.moves;
    if (!moves.empty())
        key_records_walk(dancer, active, [&](DT_DATA_HNDL record) {
            if (!dtu_data_undo_add_f(dancer, record) || em_error_occurred_f()) return false;
            // Live keys come in rising frames, as the moves do: one walk pairs them.
            size_t at = 0;
            live_keys_from(record, range->selection_start, [&](DT_ELEMENT_HEADER_TYPE& e) {
                while (at < moves.size() && moves[at].from < e.id) ++at;
                if (at == moves.size() || moves[at].from != e.id) return;
                if (moves[at].to < 0)
                    e.deleted_stamp = stamp;
                else
                    e.id = moves[at].to;
            });
            return plan.dropped == 0 || !made_and_dropped_remove_e(record, stamp);
        });
    if (!em_error_occurred_f()) range->selection_end = plan.range_end;
    return em_error_occurred_f();
}

int32_t kye_key_frame_selection_rate_convert_drops_get_f(DT_DATA_HNDL dancer, const DT_SELECTION_TYPE* range,
                                                         DT_DATA_HNDL active, double x, int32_t* keys) {
    if (keys) *keys = 0;
    if (!range) return 0;
    const rate_plan plan = rate_plan_make(dancer, *range, active, x);
    if (keys) *keys = static_cast<int32_t>(plan.moves.size());
    return plan.dropped;
}

bool kye_key_frame_selection_expand_compress_f(DT_DATA_HNDL dancer, dt_stamp_type stamp, const DT_SELECTION_TYPE* range,
                                               DT_DATA_HNDL active, double x) {
    if (x < 1) return kye_key_frame_selection_compress_f(dancer, stamp, range, active, x, false);
    if (x > 1) return !kye_key_frame_selection_expand_e(dancer, stamp, range, active, x);
    return true;
}

int32_t kye_key_frame_compress_next_key_id_get_f(DT_DATA_HNDL dancer, int32_t frame, DT_DATA_HNDL active) {
    DT_DATA_HNDL marking = dt_data_element_hndl_find_f(dancer, DT_DATA_KIND_DATA_ACTIVE, KYE_MARKING_ID);
    int32_t best = -1;
    key_records_walk(dancer, active, [&](DT_DATA_HNDL record) {
        const int32_t kind = dt_data_kind_get_f(record);
        if (marking && !ac_data_active_get_f(marking, kind)) return true;
        int32_t id = sdt_sparse_data_next_real_element_id_get_f(record, frame);
        if (kind == DT_DATA_KIND_KEY_LOCATIONS || kind == DT_DATA_KIND_KEY_HEIGHTS)
            while (id >= 0 && drf_dancer_frame_is_key_f(dancer, id, fourcc("SNap")))
                id = sdt_sparse_data_next_real_element_id_get_f(record, id);
        if (id >= 0 && (best < 0 || id < best)) best = id;
        return true;
    });
    return best;
}

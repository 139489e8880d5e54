#include "dance/interp_modes.h"

#include <climits>
#include <cstring>
#include <typeinfo>

#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "core/object_class.h"
#include "dance/dancer.h"
#include "dance/key_frame.h"
#include "dance/laban_linear.h"
#include "dt_data/dt_ordered_array.h"
#include "quaternion/key_frame_interpolation.h"
#include "quaternion/key_frame_lanes.h"
#include "skeleton/joint.h"
#include "skeleton/joint_values.h"
#include "skeleton/skeleton_joint_ranges.h"

namespace {

// What one-off questions keep, in a plain block hung (by its owner, pose_cache_class) on the
// body keys' memory-only field (released with the record, never copied with it): the intervals
// between keys prepared so far, so that a pose asked within one of them is only evaluated, in
// whatever order the questions come. A kept interval is trusted only while its keys are still
// there at the same frames holding the same rotations, whatever edited the record since, and
// for Laban linear while the skeleton's joints and joint ranges are as they were. The intervals
// are kept by their place among the live keys (as many as the record's own key memory has room
// for, within the program's total; beyond it places share, the first interval to take one
// keeping it while its keys stand), each prepared when asked again and prepared again when its
// keys are found changed; an interval asked for the first time, or whose place another holds,
// is prepared in one place kept for first visits, so that a playback works in memory it has
// just used. The block also
// keeps an index of the record's live keys (their frames, rising, and slots), looked up when a
// question leaves the interval last found: the frames are cut into as many equal runs as the
// index has room for keys, each run naming the last key at or before its start, so that a frame
// is found among the few keys of its run. What the index finds is trusted only once the record
// shows those keys where it says, with no live key between them.
struct interval_cache_type {
    char mode;              // ITM_MODE_LINEAR, ITM_MODE_SPLINE or ITM_MODE_LABAN_LINEAR: the layout of what follows
    uint8_t skeleton_known; // Laban: the facts below are those the skeleton half was prepared with
    int16_t joints;
    int32_t frames[4]; // the keys last found: their frames (linear and Laban use two, spline four)
    int32_t slots[4];  // and where they stood in the body record
    int32_t found;     // the kept interval those keys fill, -1 before any
    uint32_t skeleton; // Laban: the skeleton's handle number and its facts' length
    int32_t facts_size;
    uint32_t generation;    // Laban: counts the skeleton halves prepared; kept intervals of another are stale
    int32_t index_count;    // the live keys the index holds; -1 while it holds none
    int32_t index_capacity; // the keys the block has room for
    int32_t index_searches; // searches made in the index since it was made
    int32_t run_shift;      // the index's runs are 2^run_shift frames long, from its first key
    int32_t runs;           // and there are this many
    int32_t kept_count;     // the places for intervals the block has (at least one), and one more for a first visit
    int32_t kept_at;        // where the first kept interval starts in the block
    int32_t kept_stride;    // and the bytes of each
};

// A kept interval: its keys' frames and rotations (what it was prepared from), then its
// prepared elements (and Laban's motions).
struct kept_interval_type {
    int32_t frames[4];
    uint32_t generation;
    uint8_t prepared;     // the elements hold the interval of the keys kept
    uint8_t tables_ready; // whether the fraction tables were there (linear pairs hold without them)
    int32_t owner;        // the place among the live keys (as the index numbers them) of the interval it holds
};

// Regions of the block: the header, the skeleton's facts (Laban), Laban's skeleton half (the
// elements and motions every kept interval starts from, and the twist axes every one is
// prepared with), the index's frames, slots and runs, then the kept intervals; each region
// starts 16-aligned, as does every part of a kept interval.
constexpr size_t cache_align(size_t n) { return (n + 15) & ~size_t{15}; }
int32_t cache_key_count(char mode) { return mode == ITM_MODE_SPLINE ? 4 : 2; }
size_t cache_elements_size(char mode, int16_t joints) {
    switch (mode) {
    case ITM_MODE_SPLINE: return static_cast<size_t>(kfl_spline_size_f(joints));
    case ITM_MODE_LABAN_LINEAR: return sizeof(LLI_INTERP_DATA_TYPE) * static_cast<size_t>(joints);
    default: return sizeof(KFL_LINEAR_GROUP_TYPE) * static_cast<size_t>(kfl_linear_groups_f(joints));
    }
}
size_t cache_motions_size(char mode, int16_t joints) {
    return mode == ITM_MODE_LABAN_LINEAR ? sizeof(LLI_MOTION_TYPE) * static_cast<size_t>(joints) : 0;
}
size_t kept_keys_at() { return cache_align(sizeof(kept_interval_type)); }
size_t kept_elements_at(char mode, int16_t joints) {
    return kept_keys_at() + cache_align(sizeof(uq_quaternion) * static_cast<size_t>(cache_key_count(mode) * joints));
}
size_t kept_motions_at(char mode, int16_t joints) {
    return kept_elements_at(mode, joints) + cache_align(cache_elements_size(mode, joints));
}
size_t kept_size(char mode, int16_t joints) {
    return kept_motions_at(mode, joints) + cache_align(cache_motions_size(mode, joints));
}
size_t cache_facts_at() { return cache_align(sizeof(interval_cache_type)); }
size_t cache_template_at(int32_t facts) { return cache_facts_at() + cache_align(static_cast<size_t>(facts)); }
size_t cache_axes_size(char mode, int16_t joints) {
    return mode == ITM_MODE_LABAN_LINEAR ? sizeof(coord3) * static_cast<size_t>(joints) : 0;
}
size_t cache_index_at(char mode, int16_t joints, int32_t facts) {
    const size_t template_size = mode == ITM_MODE_LABAN_LINEAR ? cache_align(cache_elements_size(mode, joints)) +
                                                                     cache_align(cache_motions_size(mode, joints)) +
                                                                     cache_align(cache_axes_size(mode, joints))
                                                               : 0;
    return cache_template_at(facts) + template_size;
}
size_t cache_kept_at(char mode, int16_t joints, int32_t facts, int32_t capacity) {
    return cache_index_at(mode, joints, facts) + cache_align((3 * sizeof(int32_t) + 1) * static_cast<size_t>(capacity));
}

char* cache_bytes(interval_cache_type* cache) { return reinterpret_cast<char*>(cache); }
char* cache_facts(interval_cache_type* cache) { return cache_bytes(cache) + cache_facts_at(); }
// Laban's skeleton half: elements, motions, then twist axes.
LLI_INTERP_DATA_TYPE* template_elements(interval_cache_type* cache) {
    return reinterpret_cast<LLI_INTERP_DATA_TYPE*>(cache_bytes(cache) + cache_template_at(cache->facts_size));
}
LLI_MOTION_TYPE* template_motions(interval_cache_type* cache) {
    return reinterpret_cast<LLI_MOTION_TYPE*>(cache_bytes(cache) + cache_template_at(cache->facts_size) +
                                              cache_align(cache_elements_size(ITM_MODE_LABAN_LINEAR, cache->joints)));
}
coord3* template_axes(interval_cache_type* cache) {
    return reinterpret_cast<coord3*>(reinterpret_cast<char*>(template_motions(cache)) +
                                     cache_align(cache_motions_size(ITM_MODE_LABAN_LINEAR, cache->joints)));
}
int32_t* index_frames(interval_cache_type* cache) {
    return reinterpret_cast<int32_t*>(cache_bytes(cache) +
                                      cache_index_at(cache->mode, cache->joints, cache->facts_size));
}
int32_t* index_slots(interval_cache_type* cache) { return index_frames(cache) + cache->index_capacity; }
int32_t* index_runs(interval_cache_type* cache) { return index_frames(cache) + 2 * cache->index_capacity; }
// Whether the interval from each indexed key has been asked before (since the index was made).
uint8_t* index_asked(interval_cache_type* cache) {
    return reinterpret_cast<uint8_t*>(index_frames(cache) + 3 * cache->index_capacity);
}
kept_interval_type* kept_get(interval_cache_type* cache, int32_t k) {
    return reinterpret_cast<kept_interval_type*>(cache_bytes(cache) + cache->kept_at +
                                                 static_cast<ptrdiff_t>(cache->kept_stride) * k);
}
char* kept_bytes(kept_interval_type* kept) { return reinterpret_cast<char*>(kept); }
uq_quaternion* kept_keys(kept_interval_type* kept) {
    return reinterpret_cast<uq_quaternion*>(kept_bytes(kept) + kept_keys_at());
}
template <class T>
T* kept_elements(const interval_cache_type* cache, kept_interval_type* kept) {
    return reinterpret_cast<T*>(kept_bytes(kept) + kept_elements_at(cache->mode, cache->joints));
}
LLI_MOTION_TYPE* kept_motions(const interval_cache_type* cache, kept_interval_type* kept) {
    return reinterpret_cast<LLI_MOTION_TYPE*>(kept_bytes(kept) + kept_motions_at(cache->mode, cache->joints));
}

// The body keys' element array, read straight: valid until the record is resized.
class body_view {
public:
    explicit body_view(DT_DATA_HNDL body)
        : count_((*body)->element_count), size_((*body)->element_size), base_(*body.as<char>() + (*body)->fixed_size) {}
    int32_t count() const { return count_; }
    int32_t size() const { return size_; }
    DT_ELEMENT_HEADER_TYPE header(int32_t slot) const {
        DT_ELEMENT_HEADER_TYPE h;
        std::memcpy(&h, at(slot), sizeof h);
        return h;
    }
    bool live(int32_t slot) const {
        const DT_ELEMENT_HEADER_TYPE h = header(slot);
        return h.id != -1 && h.deleted_stamp == 0;
    }
    const uq_quaternion* rotations(int32_t slot) const {
        return reinterpret_cast<const uq_quaternion*>(at(slot) + KY_ELEMENT_HEADER_SIZE);
    }
    // Whether a live key lies in the slots [first, last).
    bool live_between(int32_t first, int32_t last) const {
        for (int32_t i = first; i < last; ++i)
            if (live(i)) return true;
        return false;
    }

private:
    const char* at(int32_t slot) const { return base_ + static_cast<ptrdiff_t>(slot) * size_; }
    int32_t count_;
    int32_t size_;
    const char* base_;
};

// The bytes every record's cache holds together, counted as the blocks are made and released.
int64_t caches_size = 0;

// Owns a record's cache block, hung on the body keys' memory-only field, and counts it in
// caches_size while it lives.
class pose_cache_class final : public obc_object_class {
public:
    void dispose() override {
        caches_size -= size;
        mm_pointer_dispose(reinterpret_cast<char*>(cache));
        obc_object_class::dispose();
    }
    interval_cache_type* cache = nullptr;
    int32_t size = 0;
};

pose_cache_class* cache_owner(DT_DATA_HNDL body) {
    obc_object_class* object = dtm_data_memory_only_field_obj_get_f(body); // null unless the field holds an object
    return object && typeid(*object) == typeid(pose_cache_class) ? static_cast<pose_cache_class*>(object) : nullptr;
}

// Places for an interval between each two of the record's keys, within its key memory less what
// a cache with room for `capacity` keys in its index needs beside them (the place for first
// visits among it); at least one.
int32_t kept_count_for(char mode, int16_t joints, int32_t facts, int32_t capacity, const body_view& view) {
    const int64_t keys = int64_t{view.count()} * view.size();
    const auto fixed = static_cast<int64_t>(cache_kept_at(mode, joints, facts, capacity));
    const int64_t room = keys > fixed ? (keys - fixed) / static_cast<int64_t>(kept_size(mode, joints)) - 1 : 0;
    const int64_t intervals = view.count() - 1 < room ? view.count() - 1 : room;
    return intervals > 1 ? static_cast<int32_t>(intervals) : 1;
}

// A new block for the cache's layout with room for `capacity` keys in its index and places for
// up to `intervals` kept intervals and a first visit (fewer where all the caches would hold
// more than ITM_POSE_CACHES_MOST), its first `kept` bytes copied from `from` (null: a cache
// prepared for nothing), hung on the body keys in place of the block they held; null when it
// cannot be made (the error stack then as it was) or there is no room for one interval.
interval_cache_type* cache_make(DT_DATA_HNDL body, char mode, int16_t joints, int32_t facts, int32_t capacity,
                                int32_t intervals, const interval_cache_type* from, size_t kept) {
    const int16_t errors = em_error_count_get_f();
    pose_cache_class* old = cache_owner(body);
    const int64_t room = ITM_POSE_CACHES_MOST - (caches_size - (old ? old->size : 0));
    const auto fixed = static_cast<int64_t>(cache_kept_at(mode, joints, facts, capacity));
    const auto stride = static_cast<int64_t>(kept_size(mode, joints));
    if (fixed + stride * (intervals + 1) > room) intervals = static_cast<int32_t>((room - fixed) / stride - 1);
    if (intervals < 1 || fixed + stride * (intervals + 1) > INT32_MAX) return nullptr;
    const auto size = static_cast<int32_t>(fixed + stride * (intervals + 1));
    char* block = mm_pointer_create_clear_f(size);
    auto* owner = block ? new pose_cache_class : nullptr;
    if (!owner) {
        mm_pointer_dispose(block);
        em_error_count_set(errors);
        return nullptr;
    }
    auto* cache = reinterpret_cast<interval_cache_type*>(block);
    if (from) std::memcpy(block, from, kept);
    cache->mode = mode;
    cache->joints = joints;
    cache->facts_size = facts;
    cache->found = -1;
    cache->index_count = -1;
    cache->index_capacity = capacity;
    cache->kept_count = intervals;
    cache->kept_at = static_cast<int32_t>(fixed);
    cache->kept_stride = static_cast<int32_t>(stride);
    owner->cache = cache;
    owner->size = size;
    caches_size += size;
    // The old block goes only once the new one is hung in its place.
    if (!dtm_data_memory_only_field_obj_set_f(body, owner)) {
        owner->dispose();
        em_error_count_set(errors);
        return nullptr;
    }
    return cache;
}

// The body keys' cache for the mode and joints (and facts' length), made (prepared for nothing,
// without an index) when missing or of another layout; null when it cannot be made.
interval_cache_type* cache_get(DT_DATA_HNDL body, char mode, int16_t joints, int32_t facts = 0) {
    if (const pose_cache_class* owner = cache_owner(body)) {
        interval_cache_type* cache = owner->cache;
        if (cache->mode == mode && cache->joints == joints && cache->facts_size == facts) return cache;
    }
    return cache_make(body, mode, joints, facts, 0, 1, nullptr, 0);
}

// Whether `count` keys (1: the key at a frame; 2: an interval; 4: an interval and the keys
// beside it, the interval's own where there are none) stand live in these slots with these
// frames and no other live key between them: in a record whose live keys rise with the slot,
// the keys a search would find.
bool keys_stand(const body_view& body, const int32_t* slots, const int32_t* frames, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        const int32_t slot = slots[i];
        if (slot < 0 || slot >= body.count() || !body.live(slot) || body.header(slot).id != frames[i]) return false;
    }
    if (count == 1) return true;
    const int32_t first = count == 4 ? 1 : 0;
    if (body.live_between(slots[first] + 1, slots[first + 1])) return false;
    if (count == 4) {
        if (slots[0] == slots[1] ? body.live_between(0, slots[1]) : body.live_between(slots[0] + 1, slots[1]))
            return false;
        if (slots[3] == slots[2] ? body.live_between(slots[2] + 1, body.count())
                                 : body.live_between(slots[2] + 1, slots[3]))
            return false;
    }
    return true;
}

// Makes the index of the body's live keys, the block grown (and so moved) when it has no room
// for them, with room then for as many kept intervals as the record has (keys added later share
// places until it grows again); the cache, its index_count -1 when the live keys do not rise or
// the block cannot grow.
interval_cache_type* index_make(DT_DATA_HNDL body, const body_view& view, interval_cache_type* cache) {
    cache->index_count = -1;
    if (view.count() > cache->index_capacity) {
        const int32_t capacity = view.count() + view.count() / 4 + 16;
        interval_cache_type* grown =
            cache_make(body, cache->mode, cache->joints, cache->facts_size, capacity,
                       kept_count_for(cache->mode, cache->joints, cache->facts_size, capacity, view), cache,
                       cache_index_at(cache->mode, cache->joints, cache->facts_size));
        if (!grown) return cache;
        cache = grown;
    }
    int32_t* frames = index_frames(cache);
    int32_t* slots = index_slots(cache);
    int32_t n = 0;
    for (int32_t slot = 0; slot < view.count(); ++slot) {
        const DT_ELEMENT_HEADER_TYPE h = view.header(slot);
        if (h.id == -1 || h.deleted_stamp != 0) continue;
        if (n > 0 && h.id <= frames[n - 1]) return cache;
        frames[n] = h.id;
        slots[n++] = slot;
    }
    std::memset(index_asked(cache), 0, static_cast<size_t>(n));
    cache->index_count = n;
    cache->index_searches = 0;
    // Runs from the first key to the last, no more of them than there is room for keys.
    cache->runs = 0;
    if (n > 0) {
        const int64_t span = int64_t{frames[n - 1]} - frames[0];
        int32_t shift = 0;
        while ((span >> shift) >= cache->index_capacity) ++shift;
        cache->run_shift = shift;
        cache->runs = static_cast<int32_t>(span >> shift) + 1;
        int32_t* runs = index_runs(cache);
        for (int32_t run = 0, k = 0; run < cache->runs; ++run) {
            const int64_t start = frames[0] + (int64_t{run} << shift);
            while (k + 1 < n && frames[k + 1] <= start) ++k;
            runs[run] = k;
        }
    }
    return cache;
}

// The position in the index of the last key at or before the frame, -1 when none: among the
// keys from its run's to the next run's, halving without branches over their frames, which lie
// side by side.
int32_t index_at_most(interval_cache_type* cache, int32_t frame) {
    const int32_t n = cache->index_count;
    const int32_t* frames = index_frames(cache);
    if (n <= 0 || frame < frames[0]) return -1;
    const int64_t run = (int64_t{frame} - frames[0]) >> cache->run_shift;
    if (run >= cache->runs) return n - 1;
    const int32_t* runs = index_runs(cache);
    const int32_t first = runs[run];
    const int32_t last = run + 1 < cache->runs ? runs[run + 1] : n - 1;
    const int32_t* base = frames + first;
    for (int32_t k = last - first + 1; k > 1; k -= k / 2) base = base[k / 2] <= frame ? base + k / 2 : base;
    return static_cast<int32_t>(base - frames);
}

// The `count` keys (2 or 4) around the time as the index has them (between two keys, not on
// the first; spline, at its whole frame: the keys beside them too, the interval's own where
// there are none), with their slots, their frames and the interval's place among the live keys,
// when the index finds them and the record shows them so: how many were found, `count`; for
// linear (2), 1 when the time falls exactly on a key, that key's slot and frame then first; 0
// when none. When the record does not show them, the index is made again, a search in a few of
// the key count after it was last made, and asked again.
int32_t index_find(DT_DATA_HNDL body, const body_view& view, interval_cache_type*& cache, double time, int32_t count,
                   int32_t* slots, int32_t* frames, int32_t* place) {
    const int32_t whole = time > -2147483648.0 && time < 2147483648.0 ? static_cast<int32_t>(time) : INT32_MIN;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (cache->index_count < 0 ||
            (attempt > 0 && static_cast<int64_t>(cache->index_searches) * 8 >= cache->index_count)) {
            cache = index_make(body, view, cache);
            if (cache->index_count < 0) return 0;
        } else if (attempt > 0) {
            return 0;
        }
        ++cache->index_searches;
        const int32_t* indexed = index_frames(cache);
        const int32_t* indexed_slots = index_slots(cache);
        const int32_t n = cache->index_count;
        const int32_t i = index_at_most(cache, whole);
        if (i < 0) return 0;
        const bool on_key = static_cast<double>(indexed[i]) == time;
        if (on_key ? count != 2 : i + 1 >= n) return 0;
        const int32_t found = on_key ? 1 : count;
        const int32_t at[4] = {i > 0 ? i - 1 : i, i, i + 1, i + 2 < n ? i + 2 : i + 1};
        const int32_t* pick = count == 4 ? at : at + 1;
        for (int32_t k = 0; k < found; ++k) {
            slots[k] = indexed_slots[pick[k]];
            frames[k] = indexed[pick[k]];
        }
        *place = i;
        if (keys_stand(view, slots, frames, found)) return found;
    }
    return 0;
}

// Whether the kept interval holds the interval of the keys in these slots; when not, it takes
// their frames and rotations, and the caller prepares its elements for them.
bool kept_holds(const interval_cache_type* cache, kept_interval_type* kept, const body_view& body, const int32_t* keys,
                int32_t count, uint8_t tables) {
    const size_t bytes = sizeof(uq_quaternion) * static_cast<size_t>(cache->joints);
    uq_quaternion* rotations = kept_keys(kept);
    bool same = kept->prepared && kept->tables_ready == tables && kept->generation == cache->generation;
    for (int32_t i = 0; i < count && same; ++i)
        same = kept->frames[i] == body.header(keys[i]).id &&
               std::memcmp(rotations + i * cache->joints, body.rotations(keys[i]), bytes) == 0;
    if (same) return true;
    for (int32_t i = 0; i < count; ++i) {
        kept->frames[i] = body.header(keys[i]).id;
        std::memcpy(rotations + i * cache->joints, body.rotations(keys[i]), bytes);
    }
    kept->tables_ready = tables;
    kept->generation = cache->generation;
    kept->prepared = 1;
    return false;
}

// Whether the skeleton is the one, with the same facts, the cache was prepared with; when not,
// it takes them (and the caller prepares the skeleton half again).
bool cache_skeleton_holds(interval_cache_type* cache, DT_DATA_HNDL skeleton, const LLI_SKELETON_FACTS& facts) {
    const bool same = lli_skeleton_facts_keep(cache_facts(cache), facts) && cache->skeleton_known &&
                      cache->skeleton == skeleton.number();
    cache->skeleton_known = 1;
    cache->skeleton = skeleton.number();
    return same;
}

int32_t interval_frame_of(double time) {
    return time > -2147483648.0 && time < 2147483648.0 ? static_cast<int32_t>(time) : INT32_MIN;
}

// Whether the interval at this place among the live keys may keep its interval in its own place:
// the place is its own already, or the interval it holds is no longer where the index has it.
// Where intervals share places, the first to take one keeps it (the others are prepared where
// first visits are): a playback longer than the room then finds some intervals kept on each
// pass rather than none.
bool place_takes(interval_cache_type* cache, int32_t place, int32_t first) {
    kept_interval_type* kept = kept_get(cache, place % cache->kept_count);
    return !kept->prepared || kept->owner == place || kept->owner < 0 || kept->owner >= cache->index_count ||
           index_frames(cache)[kept->owner] != kept->frames[first];
}

// The kept interval for the keys around the time (2: between them, not on the first; 4: a
// spline's at its whole frame), their slots in `keys`: the interval last found when its keys
// still stand, else the index's, else those a search of the record finds (kept in the first
// place); null when the time is not between two keys (for 2, `keys` then holds the one key
// whose rotations answer and -1, or -1 twice). Whether it holds them is for the caller to ask
// (kept_holds).
kept_interval_type* interval_find(DT_DATA_HNDL body, const body_view& view, interval_cache_type*& cache, double time,
                                  int32_t count, int32_t* keys) {
    const int32_t first = count == 4 ? 1 : 0;
    if (cache->found >= 0 && time > cache->frames[first] && time < cache->frames[first + 1] &&
        keys_stand(view, cache->slots, cache->frames, count)) {
        std::memcpy(keys, cache->slots, sizeof(int32_t) * static_cast<size_t>(count));
        return kept_get(cache, cache->found);
    }
    int32_t frames[4], place = 0;
    const int32_t found = index_find(body, view, cache, time, count, keys, frames, &place);
    if (found == 1) {
        keys[1] = -1;
        return nullptr;
    }
    if (found == 0) {
        place = -1;
        if (count == 4) {
            ky_key_frame_spline_keys_get(body, interval_frame_of(time), keys);
            if (keys[1] < 0 || keys[2] < 0) return nullptr;
        } else {
            ky_key_frame_between_keys_get(body, time, &keys[0], &keys[1]);
            if (keys[0] < 0 || keys[1] < 0) return nullptr;
        }
        for (int32_t i = 0; i < count; ++i) frames[i] = view.header(keys[i]).id;
    }
    // An interval asked for the first time is prepared in the place for first visits, which
    // stays in the processor's caches while a playback moves from interval to interval; one
    // asked again takes its own place.
    uint8_t* asked = place >= 0 ? index_asked(cache) + place : nullptr;
    cache->found = asked && *asked && place_takes(cache, place, first) ? place % cache->kept_count : cache->kept_count;
    if (asked) *asked = 1;
    if (cache->found < cache->kept_count) kept_get(cache, cache->found)->owner = place;
    std::memcpy(cache->slots, keys, sizeof(int32_t) * static_cast<size_t>(count));
    std::memcpy(cache->frames, frames, sizeof(int32_t) * static_cast<size_t>(count));
    return kept_get(cache, cache->found);
}

// The pose where one key answers (the time on it, or before the first key or after the last)
// as the plain question gives it: the key's rotations, 2 when the time's whole frame is the
// key's, else 1; -1 when `keys` name no single key.
int16_t single_key_copy(const body_view& view, int16_t joints, double time, const int32_t* keys, uq_quaternion* out) {
    if (keys[0] < 0 || keys[1] >= 0) return -1;
    std::memcpy(out, view.rotations(keys[0]), sizeof(uq_quaternion) * static_cast<size_t>(joints));
    return interval_frame_of(time) == view.header(keys[0]).id ? 2 : 1;
}

// Linear between two keys, each interval prepared once while its keys stay; a single key's
// pose copied; -1 when there are no keys (the plain question answers then).
int16_t linear_cached(DT_DATA_HNDL body, interval_cache_type* cache, double time, uq_quaternion* out) {
    const body_view view(body);
    int32_t keys[2];
    kept_interval_type* kept = interval_find(body, view, cache, time, 2, keys);
    if (!kept) return single_key_copy(view, cache->joints, time, keys, out);
    const int16_t joints = cache->joints;
    KFL_LINEAR_GROUP_TYPE* pairs = kept_elements<KFL_LINEAR_GROUP_TYPE>(cache, kept);
    if (!kept_holds(cache, kept, view, keys, 2, fr_sin_table_ptr && fr_arccos_table_ptr)) {
        const uq_quaternion* from = kept_keys(kept);
        kfl_linear_prepare(pairs, joints, from, from + joints);
    }
    const int16_t fraction = ky_key_frame_fraction_get_f(time, kept->frames[0], kept->frames[1]);
    kfl_linear_get(pairs, joints, out, fraction);
    return interval_frame_of(time) == kept->frames[0] ? 2 : 1;
}

// Laban linear between two keys, as linear_cached; every kept interval starts from the skeleton
// half, prepared again (and every kept interval made stale) when the skeleton changed.
int16_t laban_cached(DT_DATA_HNDL body, DT_DATA_HNDL skeleton, const LLI_SKELETON_FACTS& facts,
                     interval_cache_type* cache, double time, uq_quaternion* out) {
    const body_view view(body);
    int32_t keys[2];
    const int32_t last = cache->found;
    kept_interval_type* kept = interval_find(body, view, cache, time, 2, keys);
    if (!kept) return single_key_copy(view, cache->joints, time, keys, out);
    // Another interval's elements and motions (some 5.5 KB for 44 joints, walked joint by joint
    // and range by range) come in while its keys are compared.
    if (cache->found != last)
        for (int32_t at = 0; at < cache->kept_stride; at += 64) __builtin_prefetch(kept_bytes(kept) + at);
    const int16_t joints = cache->joints;
    if (!cache_skeleton_holds(cache, skeleton, facts)) {
        lli_laban_linear_interp_skeleton_prepare(template_elements(cache), template_motions(cache),
                                                 template_axes(cache), joints, 0, skeleton);
        ++cache->generation;
    }
    LLI_INTERP_DATA_TYPE* elements = kept_elements<LLI_INTERP_DATA_TYPE>(cache, kept);
    LLI_MOTION_TYPE* motions = kept_motions(cache, kept);
    if (!kept_holds(cache, kept, view, keys, 2, 1)) {
        std::memcpy(elements, template_elements(cache), cache_elements_size(ITM_MODE_LABAN_LINEAR, joints));
        std::memcpy(motions, template_motions(cache), cache_motions_size(ITM_MODE_LABAN_LINEAR, joints));
        const uq_quaternion* from = kept_keys(kept);
        lli_laban_linear_interp_keys_prepare(elements, motions, template_axes(cache), joints, from, from + joints,
                                             skeleton);
    }
    const auto fraction = static_cast<int16_t>(
        static_cast<int32_t>((time - kept->frames[0]) / (kept->frames[1] - kept->frames[0]) * 16384.0));
    lli_laban_linear_interp_joints_get(skeleton, elements, motions, joints, out, fraction);
    return interval_frame_of(time) == kept->frames[0] ? 2 : 1;
}

// The spline through the four keys around a frame between two keys, each interval prepared
// once while its keys stay; -1 as for linear_cached.
int16_t spline_cached(DT_DATA_HNDL body, interval_cache_type* cache, int32_t frame, uq_quaternion* out) {
    const body_view view(body);
    int32_t keys[4];
    kept_interval_type* kept = interval_find(body, view, cache, frame, 4, keys);
    if (!kept) return -1;
    const int16_t joints = cache->joints;
    KFL_SPLINE_TYPE* spline = kept_elements<KFL_SPLINE_TYPE>(cache, kept);
    if (!kept_holds(cache, kept, view, keys, 4, 1)) {
        const int32_t* f = kept->frames;
        const int32_t steps[3] = {f[1] - f[0], f[2] - f[1], f[3] - f[2]};
        const uq_quaternion* k = kept_keys(kept);
        kfl_spline_prepare(spline, joints, k, k + joints, k + 2 * joints, k + 3 * joints, steps);
    }
    kfl_spline_get(spline, joints, out, frame - kept->frames[1]);
    return 1;
}

} // namespace

int16_t ky_key_frame_interp_angles_get_f(DT_DATA_HNDL dancer, double time, SJV_VALUES_HNDL values) {
    DT_DATA_HNDL body = dt_data_field_hndl_get_f(dancer, DT_DATA_KIND_KEY_BODY_ANGLES);
    DT_DATA_HNDL skeleton = ky_key_frame_skeleton_get_f(dancer);
    if (!ky_key_frame_record_check_f(body) || !skeleton) return 0;
    const auto joints = static_cast<int16_t>(((*body)->element_size - KY_ELEMENT_HEADER_SIZE) / 8);
    // The pose's orientations, reached once. Nothing here resizes the pose or the keys, so
    // their elements stay where they are without locking them.
    DT_DATA_HNDL orientations = sjv_joints_values_orientation_hndl_get_f(values);
    if (!orientations || (*orientations)->element_count != joints ||
        skj_joints_orientation_active_count_get_f(skeleton) != joints)
        return 0;
    auto* out = reinterpret_cast<uq_quaternion*>(*orientations.as<char>() + (*orientations)->fixed_size);
    const int32_t whole = interval_frame_of(time);
    int16_t result = -1;
    switch (dr_dancer_joint_angles_interp_mode_get_f(dancer)) {
    case ITM_MODE_SPLINE:
        if (interval_cache_type* cache = cache_get(body, ITM_MODE_SPLINE, joints))
            result = spline_cached(body, cache, whole, out);
        if (result < 0)
            result = ky_key_frame_interp_spline_get_f(body, whole, out, ky_key_frame_interp_function_angles_spline_f,
                                                      skeleton);
        break;
    case ITM_MODE_HOLD:
        result = ky_key_frame_interp_get_f(body, whole, out, ky_key_frame_interp_function_angles_none_f, skeleton);
        break;
    case ITM_MODE_LABAN_LINEAR: {
        const LLI_SKELETON_FACTS facts = lli_skeleton_facts_get(skeleton);
        if (interval_cache_type* cache = cache_get(body, ITM_MODE_LABAN_LINEAR, joints, facts.size()))
            result = laban_cached(body, skeleton, facts, cache, time, out);
        if (result < 0)
            result = ky_key_frame_interp_between_key_get_f(
                body, time, out, lli_laban_linear_interp_between_key_function_angles_f, skeleton, 0);
        break;
    }
    default:
        if (interval_cache_type* cache = cache_get(body, ITM_MODE_LINEAR, joints))
            result = linear_cached(body, cache, time, out);
        if (result < 0)
            result = ky_key_frame_interp_between_key_get_f(
                body, time, out, ky_key_frame_interp_between_key_function_angles_f, skeleton, 0);
        break;
    }
    return result;
}

int32_t itm_pose_cache_size_get_f(DT_DATA_HNDL body) {
    const pose_cache_class* owner = body ? cache_owner(body) : nullptr;
    return owner ? owner->size : 0;
}

int64_t itm_pose_caches_size_get_f() { return caches_size; }

void itm_frame_joint_orientation_get(DT_DATA_HNDL dancer, double time, int16_t joint, quaternion* out) {
    if (!out) return;
    DT_DATA_HNDL skeleton = ky_key_frame_skeleton_get_f(dancer);
    DT_DATA_HNDL body = dt_data_field_hndl_get_f(dancer, DT_DATA_KIND_KEY_BODY_ANGLES);
    uq_quaternion unit{16384, {0, 0, 0}};
    if (ky_key_frame_record_check_f(body) && joint >= 0 && joint < ky_key_frame_joint_count_get_f(dancer))
        ky_key_frame_interp_between_key_get_f(body, time, &unit,
                                              ky_key_frame_interp_between_key_function_single_angle_f, skeleton, joint);
    else
        skj_joint_orientation_default_get_e(skeleton, joint, &unit);
    uq_convert_unit_to_float(out, &unit);
}

DT_DATA_HNDL itm_dancer_interpolation_data_create_f(DT_DATA_HNDL dancer) {
    const int16_t joints = skj_joints_orientation_active_count_get_f(ky_key_frame_skeleton_get_f(dancer));
    switch (dr_dancer_joint_angles_interp_mode_get_f(dancer)) {
    case ITM_MODE_HOLD: return nullptr;
    case ITM_MODE_SPLINE: return uq_spline_interp_data_create_f(joints).as<DT_DATA_HEADER_TYPE_STRUCT>();
    case ITM_MODE_LABAN_LINEAR: return lli_laban_linear_interp_data_create_f(joints);
    default: return uq_linear_interp_data_create_f(joints).as<DT_DATA_HEADER_TYPE_STRUCT>();
    }
}

// Playback ------------------------------------------------------------------------------------

namespace {

DA_ANIMATE_DATA_TYPE_STRUCT* interp_animate_of(DT_DATA_HNDL animate_data) {
    return da_animate_data_get_f(animate_data);
}

void played_pose_copy(DA_DANCER_ANIMATE_DATA_TYPE_STRUCT* e, const char* key) {
    std::memcpy(
        e->orientations, key,
        sizeof(uq_quaternion) * static_cast<size_t>(sjv_joints_values_orientation_count_get_f(e->joint_values)));
}

void played_pose_default(DA_DANCER_ANIMATE_DATA_TYPE_STRUCT* e) {
    sjv_joints_orientation_default_get(ky_key_frame_skeleton_get_f(e->dancer), e->orientations, nullptr);
}

// Whether the body keys' interval must be prepared at this frame.
bool played_interval_new(const DA_KEY_DATA_TYPE_STRUCT& b, DT_DATA_HNDL animate_data) {
    return (b.changed || interp_animate_of(animate_data)->restart) && b.previous_key_data && b.next_key_data;
}

const uq_quaternion* body_keys_of(const char* data) { return reinterpret_cast<const uq_quaternion*>(data); }

// Linear and Laban linear: prepared from the two keys around the frame, evaluated at the
// 2.14 fraction of the clock time; the keys themselves before the first and after the last.
template <class Prepare, class Evaluate>
bool between_keys_play(int32_t time, DA_DANCER_ANIMATE_DATA_TYPE_STRUCT* e, DT_DATA_HNDL animate_data, Prepare prepare,
                       Evaluate evaluate) {
    const DA_KEY_DATA_TYPE_STRUCT& b = e->keys[DA_KEYS_BODY_ANGLES];
    if (played_interval_new(b, animate_data)) prepare(body_keys_of(b.previous_key_data), body_keys_of(b.next_key_data));
    if (!b.previous_key_data && b.next_key_data) {
        played_pose_copy(e, b.next_key_data);
        return true;
    }
    if (!b.next_key_data) {
        if (b.previous_key_data)
            played_pose_copy(e, b.previous_key_data);
        else
            played_pose_default(e);
        return true;
    }
    evaluate(da_interp_time_get_f(time, &b, animate_data));
    return false;
}

} // namespace

bool daf_joint_angles_linear_interp(int32_t time, DA_DANCER_ANIMATE_DATA_TYPE_STRUCT* e, DT_DATA_HNDL animate_data) {
    const auto data = e->interpolation_data.as<UQ_INTERP_DATA_ARRAY_TYPE>();
    return between_keys_play(
        time, e, animate_data,
        [data](const uq_quaternion* from, const uq_quaternion* to) { uq_linear_interp_initialize(data, from, to); },
        [data, e](int16_t t) { uq_linear_interp(data, e->orientations, t); });
}

bool lli_joint_angles_laban_linear_interp(int32_t time, DA_DANCER_ANIMATE_DATA_TYPE_STRUCT* e,
                                          DT_DATA_HNDL animate_data) {
    DT_DATA_HNDL data = e->interpolation_data;
    DT_DATA_HNDL skeleton = ky_key_frame_skeleton_get_f(e->dancer);
    return between_keys_play(
        time, e, animate_data,
        [data, skeleton](const uq_quaternion* from, const uq_quaternion* to) {
            lli_laban_linear_interp_initialize(data, from, to, skeleton);
        },
        [data, skeleton, e](int16_t t) { lli_laban_linear_interp(skeleton, data, e->orientations, t); });
}

bool daf_joint_angles_none_interp(int32_t, DA_DANCER_ANIMATE_DATA_TYPE_STRUCT* e, DT_DATA_HNDL) {
    const DA_KEY_DATA_TYPE_STRUCT& b = e->keys[DA_KEYS_BODY_ANGLES];
    if (!b.previous_key_data && b.next_key_data) {
        played_pose_copy(e, b.next_key_data);
        return false;
    }
    if (!b.previous_key_data)
        played_pose_default(e);
    else
        played_pose_copy(e, b.previous_key_data);
    return true;
}

int32_t daf_spline_interp_tween_get_f(int32_t time, const DA_KEY_DATA_TYPE_STRUCT* b, DT_DATA_HNDL animate_data) {
    const int64_t frames = b->next_key_frame - b->previous_key_frame;
    if (frames <= 0) return 0;
    const int64_t tween = frames * 10 * (time - b->previous_key_time) *
                          interp_animate_of(animate_data)->effective_rate / (frames * DA_TICKS_PER_MINUTE);
    return tween > INT32_MAX ? INT32_MAX : (tween < INT32_MIN ? INT32_MIN : static_cast<int32_t>(tween));
}

bool daf_joint_angles_spline_interp(int32_t time, DA_DANCER_ANIMATE_DATA_TYPE_STRUCT* e, DT_DATA_HNDL animate_data) {
    const DA_KEY_DATA_TYPE_STRUCT& b = e->keys[DA_KEYS_BODY_ANGLES];
    const auto data = e->interpolation_data.as<UQ_SPLINE_INTERP_DATA_ARRAY_TYPE>();
    if (played_interval_new(b, animate_data)) {
        // The keys beside the interval, the interval's own keys where there are none.
        int32_t before = dt_data_element_previous_get_f(b.record, b.previous_key);
        if (before < 0) before = b.previous_key;
        int32_t after = dt_data_element_next_get_f(b.record, b.next_key);
        if (after < 0) after = b.next_key;
        auto frame_of = [&b](int32_t index) {
            return reinterpret_cast<const DT_ELEMENT_HEADER_TYPE*>(dt_data_element_index_ptr_get_f(b.record, index))
                ->id;
        };
        auto keys_at = [&b](int32_t index) {
            return body_keys_of(dt_data_element_index_ptr_get_f(b.record, index) + KY_ELEMENT_HEADER_SIZE);
        };
        const int32_t steps[4] = {(b.previous_key_frame - frame_of(before)) * 10,
                                  (b.next_key_frame - b.previous_key_frame) * 10,
                                  (frame_of(after) - b.next_key_frame) * 10, 0};
        uq_spline_interp_initialize(data, keys_at(before), body_keys_of(b.previous_key_data),
                                    body_keys_of(b.next_key_data), keys_at(after), steps);
    }
    if (!b.previous_key_data && b.next_key_data) {
        played_pose_copy(e, b.next_key_data);
        return true;
    }
    if (b.previous_key_data && b.next_key_data) {
        uq_spline_interp(data, e->orientations, daf_spline_interp_tween_get_f(time, &b, animate_data));
        return false;
    }
    if (b.previous_key_data)
        played_pose_copy(e, b.previous_key_data);
    else
        played_pose_default(e);
    return true;
}

bool itm_joint_angles_interp(int32_t time, DA_DANCER_ANIMATE_DATA_TYPE_STRUCT* e, DT_DATA_HNDL animate_data) {
    if (!dr_dancer_info_get_f(e->dancer, DT_DATA_KIND_DANCER_INFO)) return false;
    const char mode = dr_dancer_joint_angles_interp_mode_get_f(e->dancer);
    if (mode != e->interp_mode) {
        // The mode changed between passes: data of the new mode, prepared at once.
        da_dance_animate_interp_data_dispose(e->interpolation_data);
        e->interpolation_data = itm_dancer_interpolation_data_create_f(e->dancer);
        e->interp_mode = mode;
        e->keys[DA_KEYS_BODY_ANGLES].changed = 1;
    }
    switch (mode) {
    case ITM_MODE_HOLD: return daf_joint_angles_none_interp(time, e, animate_data);
    case ITM_MODE_SPLINE: return daf_joint_angles_spline_interp(time, e, animate_data);
    case ITM_MODE_LABAN_LINEAR: return lli_joint_angles_laban_linear_interp(time, e, animate_data);
    default: return daf_joint_angles_linear_interp(time, e, animate_data);
    }
}

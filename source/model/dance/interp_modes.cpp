#include "dance/interp_modes.h"

#include <cstring>

#include "core/error_manager.h"
#include "core/memory_manager.h"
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

// The interval a dancer's last pose was prepared for, kept in a plain block hung on its body
// keys' memory-only field (released with the record, never copied with it), so that the next
// pose asked within the same keys is only evaluated. It is trusted only while those keys are
// still there at the same frames holding the same rotations, whatever edited the record since,
// and for Laban linear while the skeleton's joints and joint ranges are as they were.
struct interval_cache_type {
    char mode;             // ITM_MODE_LINEAR, ITM_MODE_SPLINE or ITM_MODE_LABAN_LINEAR: the layout of what follows
    uint8_t prepared;      // the elements hold the interval of the keys kept
    uint8_t tables_ready;  // whether the fraction tables were there (linear pairs hold without them)
    uint8_t skeleton_known; // Laban: the facts below are those the elements' skeleton half was prepared with
    int16_t joints;
    int32_t frames[4];     // the keys' frames: linear and Laban use two, spline four
    int32_t slots[4];      // where those keys stood in the body record when they were last found
    uint32_t skeleton;     // Laban: the skeleton's handle number and its facts' length
    int32_t facts_size;
};

// Regions of the block: the header, the keys the cache was made from, the skeleton's facts
// (Laban), the prepared elements, Laban's prepared motions; each region starts 16-aligned.
constexpr size_t cache_align(size_t n) { return (n + 15) & ~size_t{15}; }
int32_t cache_key_count(char mode) { return mode == ITM_MODE_SPLINE ? 4 : 2; }
size_t cache_elements_size(char mode, int16_t joints) {
    switch (mode) {
    case ITM_MODE_SPLINE: return static_cast<size_t>(kfl_spline_size_f(joints));
    case ITM_MODE_LABAN_LINEAR: return sizeof(LLI_INTERP_DATA_TYPE) * static_cast<size_t>(joints);
    default: return sizeof(KFL_LINEAR_GROUP_TYPE) * static_cast<size_t>(kfl_linear_groups_f(joints));
    }
}
size_t cache_keys_at() { return cache_align(sizeof(interval_cache_type)); }
size_t cache_facts_at(char mode, int16_t joints) {
    return cache_keys_at() + cache_align(sizeof(uq_quaternion) * static_cast<size_t>(cache_key_count(mode) * joints));
}
size_t cache_elements_at(char mode, int16_t joints, int32_t facts) {
    return cache_facts_at(mode, joints) + cache_align(static_cast<size_t>(facts));
}
size_t cache_motions_at(char mode, int16_t joints, int32_t facts) {
    return cache_elements_at(mode, joints, facts) + cache_align(cache_elements_size(mode, joints));
}
size_t cache_size(char mode, int16_t joints, int32_t facts) {
    const size_t motions = mode == ITM_MODE_LABAN_LINEAR ? sizeof(LLI_MOTION_TYPE) * static_cast<size_t>(joints) : 0;
    return cache_motions_at(mode, joints, facts) + motions;
}

char* cache_bytes(interval_cache_type* cache) { return reinterpret_cast<char*>(cache); }
uq_quaternion* cache_keys(interval_cache_type* cache) {
    return reinterpret_cast<uq_quaternion*>(cache_bytes(cache) + cache_keys_at());
}
char* cache_facts(interval_cache_type* cache) { return cache_bytes(cache) + cache_facts_at(cache->mode, cache->joints); }
template <class T> T* cache_elements(interval_cache_type* cache) {
    return reinterpret_cast<T*>(cache_bytes(cache) + cache_elements_at(cache->mode, cache->joints, cache->facts_size));
}
LLI_MOTION_TYPE* cache_motions(interval_cache_type* cache) {
    return reinterpret_cast<LLI_MOTION_TYPE*>(cache_bytes(cache) +
                                              cache_motions_at(cache->mode, cache->joints, cache->facts_size));
}

// The body keys' cache for the mode and joints (and facts' length), made (prepared for nothing)
// when missing or of another layout; null when it cannot be made, the error stack then as it was.
interval_cache_type* cache_get(DT_DATA_HNDL body, char mode, int16_t joints, int32_t facts = 0) {
    const auto size = static_cast<int32_t>(cache_size(mode, joints, facts));
    char* block = dtm_data_memory_only_field_kind_get_f(body) == DT_MEMORY_ONLY_FIELD_KIND_PTR
                      ? dtm_data_memory_only_field_ptr_get_f(body)
                      : nullptr;
    auto* cache = reinterpret_cast<interval_cache_type*>(block);
    if (!block || hm_pointer_size(block) != size || cache->mode != mode || cache->joints != joints ||
        cache->facts_size != facts) {
        const int16_t errors = em_error_count_get_f();
        block = mm_pointer_create_clear_f(size);
        if (!block || !dtm_data_memory_only_field_ptr_set_f(body, block)) {
            mm_pointer_dispose(block);
            em_error_count_set(errors);
            return nullptr;
        }
        cache = reinterpret_cast<interval_cache_type*>(block);
        cache->mode = mode;
        cache->joints = joints;
        cache->facts_size = facts;
    }
    return cache;
}

// The body keys' element array, read straight while the record is locked.
class body_view {
public:
    explicit body_view(DT_DATA_HNDL body)
        : count_(dt_data_element_count_get_f(body)), size_(dt_data_element_size_get_f(body)),
          base_(count_ > 0 ? dt_data_element_index_ptr_get_f(body, 0) : nullptr) {}
    int32_t count() const { return count_; }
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

// Whether the cache's `count` keys (2: an interval; 4: an interval and the keys beside it,
// the interval's own where there are none) still stand live in their slots with their frames
// and no other live key between them, so that the keys need not be looked for again.
bool cache_slots_hold(const interval_cache_type* cache, const body_view& body, int32_t count) {
    if (!cache->prepared) return false;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t slot = cache->slots[i];
        if (slot < 0 || slot >= body.count() || !body.live(slot) || body.header(slot).id != cache->frames[i]) return false;
    }
    const int32_t first = count == 4 ? 1 : 0;
    if (body.live_between(cache->slots[first] + 1, cache->slots[first + 1])) return false;
    if (count == 4) {
        if (cache->slots[0] == cache->slots[1] ? body.live_between(0, cache->slots[1])
                                               : body.live_between(cache->slots[0] + 1, cache->slots[1]))
            return false;
        if (cache->slots[3] == cache->slots[2] ? body.live_between(cache->slots[2] + 1, body.count())
                                               : body.live_between(cache->slots[2] + 1, cache->slots[3]))
            return false;
    }
    return true;
}

// Whether the cache holds the interval of the keys in these slots; when not, it takes their
// frames, slots and rotations, and the caller prepares its elements for them.
bool cache_holds(interval_cache_type* cache, const body_view& body, const int32_t* keys, int32_t count, uint8_t tables) {
    const size_t bytes = sizeof(uq_quaternion) * static_cast<size_t>(cache->joints);
    bool same = cache->prepared && cache->tables_ready == tables;
    for (int32_t i = 0; i < count && same; ++i)
        same = cache->frames[i] == body.header(keys[i]).id &&
               std::memcmp(cache_keys(cache) + i * cache->joints, body.rotations(keys[i]), bytes) == 0;
    for (int32_t i = 0; i < count; ++i) cache->slots[i] = keys[i];
    if (same) return true;
    for (int32_t i = 0; i < count; ++i) {
        cache->frames[i] = body.header(keys[i]).id;
        std::memcpy(cache_keys(cache) + i * cache->joints, body.rotations(keys[i]), bytes);
    }
    cache->tables_ready = tables;
    cache->prepared = 1;
    return false;
}

// Whether the skeleton is the one, with the same facts, the cache was prepared with; when not,
// it takes them (and the caller prepares the cache again).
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

// The slots of the two keys around the time (between them, not on the first), the cache's
// own when they still hold; false when the time is not between two keys.
bool between_keys_find(DT_DATA_HNDL body, const body_view& view, const interval_cache_type* cache, double time,
                       int32_t keys[2]) {
    if (time > cache->frames[0] && time < cache->frames[1] && cache_slots_hold(cache, view, 2)) {
        keys[0] = cache->slots[0];
        keys[1] = cache->slots[1];
        return true;
    }
    ky_key_frame_between_keys_get(body, time, &keys[0], &keys[1]);
    return keys[0] >= 0 && keys[1] >= 0;
}

// Linear between two keys, the pair prepared once per interval; -1 when the time is not
// between two keys or there is no cache (the plain question answers then).
int16_t linear_cached(DT_DATA_HNDL body, double time, uq_quaternion* out, int16_t joints) {
    interval_cache_type* cache = cache_get(body, ITM_MODE_LINEAR, joints);
    if (!cache) return -1;
    const body_view view(body);
    int32_t keys[2];
    if (!between_keys_find(body, view, cache, time, keys)) return -1;
    KFL_LINEAR_GROUP_TYPE* pairs = cache_elements<KFL_LINEAR_GROUP_TYPE>(cache);
    if (!cache_holds(cache, view, keys, 2, fr_sin_table_ptr && fr_arccos_table_ptr)) {
        const uq_quaternion* from = cache_keys(cache);
        kfl_linear_prepare(pairs, joints, from, from + joints);
    }
    const int16_t fraction = ky_key_frame_fraction_get_f(time, cache->frames[0], cache->frames[1]);
    kfl_linear_get(pairs, joints, out, fraction);
    return interval_frame_of(time) == cache->frames[0] ? 2 : 1;
}

// Laban linear between two keys, as linear_cached.
int16_t laban_cached(DT_DATA_HNDL body, DT_DATA_HNDL skeleton, double time, uq_quaternion* out, int16_t joints) {
    const LLI_SKELETON_FACTS facts = lli_skeleton_facts_get(skeleton);
    interval_cache_type* cache = cache_get(body, ITM_MODE_LABAN_LINEAR, joints, facts.size());
    if (!cache) return -1;
    const body_view view(body);
    int32_t keys[2];
    if (!between_keys_find(body, view, cache, time, keys)) return -1;
    LLI_INTERP_DATA_TYPE* elements = cache_elements<LLI_INTERP_DATA_TYPE>(cache);
    const bool same_skeleton = cache_skeleton_holds(cache, skeleton, facts);
    if (!same_skeleton) lli_laban_linear_interp_skeleton_prepare(elements, cache_motions(cache), joints, 0, skeleton);
    if (!cache_holds(cache, view, keys, 2, 1) || !same_skeleton) {
        const uq_quaternion* from = cache_keys(cache);
        lli_laban_linear_interp_keys_prepare(elements, cache_motions(cache), joints, from, from + joints, skeleton);
    }
    const auto fraction = static_cast<int16_t>(
        static_cast<int32_t>((time - cache->frames[0]) / (cache->frames[1] - cache->frames[0]) * 16384.0));
    lli_laban_linear_interp_joints_get(skeleton, elements, cache_motions(cache), joints, out, fraction);
    return interval_frame_of(time) == cache->frames[0] ? 2 : 1;
}

// The spline through the four keys around a frame between two keys, prepared once per
// interval; -1 as for linear_cached.
int16_t spline_cached(DT_DATA_HNDL body, int32_t frame, uq_quaternion* out, int16_t joints) {
    interval_cache_type* cache = cache_get(body, ITM_MODE_SPLINE, joints);
    if (!cache) return -1;
    const body_view view(body);
    int32_t keys[4];
    if (frame > cache->frames[1] && frame < cache->frames[2] && cache_slots_hold(cache, view, 4)) {
        std::memcpy(keys, cache->slots, sizeof keys);
    } else {
        ky_key_frame_spline_keys_get(body, frame, keys);
        if (keys[1] < 0 || keys[2] < 0) return -1;
    }
    KFL_SPLINE_TYPE* spline = cache_elements<KFL_SPLINE_TYPE>(cache);
    if (!cache_holds(cache, view, keys, 4, 1)) {
        const int32_t* f = cache->frames;
        const int32_t steps[3] = {f[1] - f[0], f[2] - f[1], f[3] - f[2]};
        const uq_quaternion* k = cache_keys(cache);
        kfl_spline_prepare(spline, joints, k, k + joints, k + 2 * joints, k + 3 * joints, steps);
    }
    kfl_spline_get(spline, joints, out, frame - cache->frames[1]);
    return 1;
}

} // namespace

int16_t ky_key_frame_interp_angles_get_f(DT_DATA_HNDL dancer, double time, SJV_VALUES_HNDL values) {
    DT_DATA_HNDL body = dt_data_field_hndl_get_f(dancer, DT_DATA_KIND_KEY_BODY_ANGLES);
    DT_DATA_HNDL skeleton = ky_key_frame_skeleton_get_f(dancer);
    if (!ky_key_frame_record_check_f(body) || !skeleton) return 0;
    const auto joints = static_cast<int16_t>((dt_data_element_size_get_f(body) - KY_ELEMENT_HEADER_SIZE) / 8);
    // The pose's orientations record, taken once.
    DT_DATA_HNDL orientations = sjv_joints_values_orientation_hndl_get_f(values);
    if (dt_data_element_count_get_f(orientations) != joints || skj_joints_orientation_active_count_get_f(skeleton) != joints)
        return 0;
    const int32_t whole = interval_frame_of(time);
    dt_data_lock(orientations);
    dt_data_lock(body);
    auto* out = reinterpret_cast<uq_quaternion*>(dt_data_element_index_ptr_get_f(orientations, 0));
    int16_t result = -1;
    switch (dr_dancer_joint_angles_interp_mode_get_f(dancer)) {
    case ITM_MODE_SPLINE:
        result = spline_cached(body, whole, out, joints);
        if (result < 0)
            result = ky_key_frame_interp_spline_get_f(body, whole, out, ky_key_frame_interp_function_angles_spline_f,
                                                      skeleton);
        break;
    case ITM_MODE_HOLD:
        result = ky_key_frame_interp_get_f(body, whole, out, ky_key_frame_interp_function_angles_none_f, skeleton);
        break;
    case ITM_MODE_LABAN_LINEAR:
        result = laban_cached(body, skeleton, time, out, joints);
        if (result < 0)
            result = ky_key_frame_interp_between_key_get_f(body, time, out,
                                                           lli_laban_linear_interp_between_key_function_angles_f, skeleton, 0);
        break;
    default:
        result = linear_cached(body, time, out, joints);
        if (result < 0)
            result = ky_key_frame_interp_between_key_get_f(body, time, out,
                                                           ky_key_frame_interp_between_key_function_angles_f, skeleton, 0);
        break;
    }
    dt_data_unlock(body);
    dt_data_unlock(orientations);
    return result;
}

void itm_frame_joint_orientation_get(DT_DATA_HNDL dancer, double time, int16_t joint, quaternion* out) {
    if (!out) return;
    DT_DATA_HNDL skeleton = ky_key_frame_skeleton_get_f(dancer);
    DT_DATA_HNDL body = dt_data_field_hndl_get_f(dancer, DT_DATA_KIND_KEY_BODY_ANGLES);
    uq_quaternion unit{16384, {0, 0, 0}};
    if (ky_key_frame_record_check_f(body) && joint >= 0 && joint < ky_key_frame_joint_count_get_f(dancer))
        ky_key_frame_interp_between_key_get_f(body, time, &unit, ky_key_frame_interp_between_key_function_single_angle_f,
                                              skeleton, joint);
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

DA_ANIMATE_DATA_TYPE_STRUCT* interp_animate_of(DT_DATA_HNDL animate_data) { return da_animate_data_get_f(animate_data); }

void played_pose_copy(DA_DANCER_ANIMATE_DATA_TYPE_STRUCT* e, const char* key) {
    std::memcpy(e->orientations, key,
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
    const int64_t tween =
        frames * 10 * (time - b->previous_key_time) * interp_animate_of(animate_data)->effective_rate / (frames * DA_TICKS_PER_MINUTE);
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
            return reinterpret_cast<const DT_ELEMENT_HEADER_TYPE*>(dt_data_element_index_ptr_get_f(b.record, index))->id;
        };
        auto keys_at = [&b](int32_t index) {
            return body_keys_of(dt_data_element_index_ptr_get_f(b.record, index) + KY_ELEMENT_HEADER_SIZE);
        };
        const int32_t steps[4] = {(b.previous_key_frame - frame_of(before)) * 10,
                                  (b.next_key_frame - b.previous_key_frame) * 10,
                                  (frame_of(after) - b.next_key_frame) * 10, 0};
        uq_spline_interp_initialize(data, keys_at(before), body_keys_of(b.previous_key_data), body_keys_of(b.next_key_data),
                                    keys_at(after), steps);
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

/*
 * Answers what a dancer's pose, turn, height and place are at a frame or time, and writes such
 * values back as keys. A lookup finds the keys around the time, hands their bytes to an
 * interpolation function, and acts on its answer: 0 no keys, 1 value written, 2 copy the earlier
 * key. The width of a body key fixes the joint count, and a skeleton must match it to be used. The
 * resolved skeleton is kept in a memory-only field of the dancer, so code that changes the
 * skeleton or its file drops that field for the next call to resolve again.
 */
#include "dance/key_frame.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "core/error_manager.h"
#include "core/strings.h"
#include "core/strings_by_number.h"
#include "dance/dancer.h"
#include "dt_data/dt_ordered_array.h"
#include "dt_data/dt_sparse_array.h"
#include "dt_data/dt_undo.h"
#include "dt_data/dt_data_variables.h"
#include "file/file_paths.h"
#include "quaternion/key_frame_interpolation.h"
#include "quaternion/key_frame_lanes.h"
#include "render/pixmap.h"
#include "render/surface_attributes.h"
#include "skeleton/human_skeleton.h"
#include "skeleton/joint.h"
#include "skeleton/joint_data.h"
#include "skeleton/skeleton.h"
#include "skeleton/skeleton_compare.h"
#include "skeleton/skeleton_file.h"

namespace {

// Older built-in figure file names and the names they have now.
constexpr const char* renamed_figures[][2] = {{"f_ballet.zvs", "female ballet.zvs"},
                                              {"f_modern.zvs", "female modern.zvs"},
                                              {"m_ballet.zvs", "male ballet.zvs"},
                                              {"m_modern.zvs", "male modern.zvs"}};

// Holds a record locked for the scope.
class record_lock {
public:
    // Functions that pass pointers into the record on to a callback hold one of these, so that the
    // unlock comes on each of their return paths.
    explicit record_lock(DT_DATA_HNDL record) : record_(record) { dt_data_lock(record_); }
    ~record_lock() { dt_data_unlock(record_); }
    // A copy would unlock the record a second time for a single lock.
    record_lock(const record_lock&) = delete;
    record_lock& operator=(const record_lock&) = delete;

private:
    DT_DATA_HNDL record_;
};

// The index is a position in the record, not a frame, and is not checked here. The pointer leads
// into the record's own memory.
const DT_ELEMENT_HEADER_TYPE* head(DT_DATA_HNDL record, int32_t index) {
    return reinterpret_cast<const DT_ELEMENT_HEADER_TYPE*>(dt_data_element_index_ptr_get_f(record, index));
}
// The element id of a key is its frame number, which is what lets the ordered lookups by id serve
// as lookups by frame.
int32_t frame_at(DT_DATA_HNDL record, int32_t index) { return head(record, index)->id; }
const char* data_at(DT_DATA_HNDL record, int32_t index) {
    return dt_data_element_index_ptr_get_f(record, index) + KY_ELEMENT_HEADER_SIZE;
}
// Bytes of one key's value without the header. It is the same for each key of a record, since the
// element size belongs to the record.
int32_t data_size(DT_DATA_HNDL record) { return dt_data_element_size_get_f(record) - KY_ELEMENT_HEADER_SIZE; }
// Copies the whole value, so out needs room for data_size(record) bytes. For body keys that is 8
// bytes for each joint, not one rotation.
void copy_data(DT_DATA_HNDL record, int32_t index, void* out) {
    std::memcpy(out, data_at(record, index), static_cast<size_t>(data_size(record)));
}

// The time truncated toward zero; the smallest long outside the long range.
int32_t whole_frame(double time) {
    // The test is written negated so that a NaN, which fails both comparisons, also takes this way
    // out; casting it or an out-of-range time would be undefined. Inside the range 7.9 gives 7 and
    // -0.5 gives 0.
    if (!(time > -2147483648.0 && time < 2147483648.0)) return INT32_MIN;
    return static_cast<int32_t>(time);
}

// The largest live id of a record, -1 when none.
int32_t last_live_id(DT_DATA_HNDL record) {
    // Goes backwards because the elements are ordered by id, so the first live one met is the
    // largest. Slots with id -1 and elements with a deletion stamp still take up places and have
    // to be passed over.
    for (int32_t i = dt_data_element_count_get_f(record) - 1; i >= 0; --i) {
        const DT_ELEMENT_HEADER_TYPE* h = head(record, i);
        if (h->id != -1 && h->deleted_stamp == 0) return h->id;
    }
    return -1;
}

// Time 12.5 between keys 10 and 20 gives 0.25. The two frames must differ. The division is done in
// double and narrowed only at the end.
float fraction_of(double time, int32_t before, int32_t after) {
    return static_cast<float>((time - before) / static_cast<double>(after - before));
}

// Blends n floats one by one: 2.0 and 6.0 at a quarter of the way give 3.0. Without keys it writes
// zeros and answers 0. Without a later key it writes nothing and answers 2, which leaves copying
// the earlier key to the caller.
int16_t floats_interp(double time, int32_t before, int32_t after, const char* p, const char* q, char* out, int n) {
    if (before == -1) {
        std::memset(out, 0, sizeof(float) * static_cast<size_t>(n));
        return 0;
    }
    if (after == -1) return 2;
    const float t = fraction_of(time, before, after);
    for (int i = 0; i < n; ++i) {
        // The values go through memcpy because keys are plain bytes here, with no promise that
        // they are aligned for a float.
        float a, b;
        std::memcpy(&a, p + 4 * i, 4);
        std::memcpy(&b, q + 4 * i, 4);
        const float v = a + (b - a) * t;
        std::memcpy(out + 4 * i, &v, 4);
    }
    return 1;
}

void default_pose(DT_DATA_HNDL skeleton, char* out) {
    sjv_joints_orientation_default_get(skeleton, reinterpret_cast<uq_quaternion*>(out), nullptr);
}

// Slerps `count` rotations at a 2.14 fraction, prepared on the spot a few groups at a time.
void rotations_interp(const char* p, const char* q, char* out, int32_t count, int16_t fraction) {
    // Keys hold their rotations back to back, 8 bytes each, so the bytes can be walked as an array
    // of quaternions.
    const auto* from = reinterpret_cast<const uq_quaternion*>(p);
    const auto* to = reinterpret_cast<const uq_quaternion*>(q);
    auto* result = reinterpret_cast<uq_quaternion*>(out);
    constexpr int32_t kGroups = 4;
    // The prepared pairs live on the stack and are used again for each batch, so a pose of any
    // size needs no allocation.
    KFL_LINEAR_GROUP_TYPE pairs[kGroups];
    for (int32_t first = 0; first < count; first += kGroups * KFL_LINEAR_LANES) {
        // The last batch takes what is left over. Prepare and get must be given the same n, since
        // get reads the groups that prepare filled.
        const int32_t n = count - first < kGroups * KFL_LINEAR_LANES ? count - first : kGroups * KFL_LINEAR_LANES;
        kfl_linear_prepare(pairs, n, from + first, to + first);
        kfl_linear_get(pairs, n, result + first, fraction);
    }
}

DT_DATA_HNDL path_record_get(DT_DATA_HNDL dancer) { return dt_data_field_hndl_get_f(dancer, DT_DATA_KIND_FILE_PATH); }

// Stores the file in the dancer's path record, made when missing; false on failure.
bool path_record_set(DT_DATA_HNDL dancer, const FM_FILE_IDENTIFIER_TYPE* file) {
    DT_DATA_HNDL path = path_record_get(dancer);
    if (!path) {
        path = fp_file_path_create_f();
        if (!path) return false;
        // Until the insertion succeeds the new path record belongs to this function, so a failure
        // has to dispose of it. Afterwards the dancer holds it, even if setting the file below
        // fails.
        if (dt_data_element_hndl_insert_e(dancer, path, -1)) {
            dt_data_dispose(path);
            return false;
        }
    }
    return !fp_file_path_set_e(path, file);
}

// The first of the older names the file has, as its newer name; false when none.
bool renamed_figure_get(const FM_FILE_IDENTIFIER_TYPE* file, FM_FILE_IDENTIFIER_TYPE* out) {
    for (const auto& names : renamed_figures) {
        if (!st_str_equal_ignore_case_f(file->name, names[0])) continue;
        *out = *file;
        // Only the name is replaced. The other fields of the identifier come from the file given,
        // so the newer name is looked up in the same place.
        st_str_copy_f(out->name, names[1], sizeof out->name);
        return true;
    }
    return false;
}

// Joints per body key as laid out, 0 without a body record.
int32_t body_joints(DT_DATA_HNDL dancer) {
    // A rotation takes 8 bytes, so a value of 240 bytes means 30 joints. The count is not capped
    // here, which lets skeleton_resolve notice keys that are too wide.
    DT_DATA_HNDL body = dt_data_field_hndl_get_f(dancer, DT_DATA_KIND_KEY_BODY_ANGLES);
    return body ? data_size(body) / 8 : 0;
}

// The skeleton a dancer should use, without the cache (steps of the resolution).
DT_DATA_HNDL skeleton_resolve(DT_DATA_HNDL dancer) {
    // Keys wider than any figure fit none, and no stand-in can hold them: the dancer is damaged.
    if (const int32_t claimed = body_joints(dancer); claimed > SKJ_JOINT_COUNT_MAX) {
        char name[DR_DANCER_NAME_SIZE] = {}, joints[16];
        dr_dancer_name_get(dancer, name);
        em_error_report_with_string_resource(DN_STRING_KEYS_TOO_WIDE, name,
                                             st_number_grouped_f(joints, sizeof joints, claimed));
        return nullptr;
    }
    // Several of the attempts below may fail without the whole failing. The count is put back to
    // this value after them, so that a miss followed by a usable fallback does not stay behind as
    // an error.
    const int16_t errors = em_error_count_get_f();
    // The dancer may hold its skeleton as a reference record. The comparisons below need the
    // skeleton it leads to.
    const DT_DATA_HNDL stored = dtr_data_reference_resolve_f(dt_data_field_hndl_get_f(dancer, DT_DATA_KIND_SKELETON));
    FM_FILE_IDENTIFIER_TYPE file{};
    // The named file where its stored names lead (the dance was opened looking beside itself
    // too), else the built-in figure of its name below.
    DT_DATA_HNDL path = path_record_get(dancer);
    const bool named = path != nullptr;
    if (named && fp_file_path_indentifier_get_f(path, &file) != 1) fp_file_path_missing_log(path);
    DT_DATA_HNDL candidate = stored;
    if (named) {
        candidate = hms_human_skeleton_get_by_file_identifier_f(&file);
        // The figure of the named file is taken only if its hierarchy equals that of the skeleton
        // stored in the dancer. Otherwise the keys could turn other joints than they were made
        // for.
        if (candidate && stored && !skc_skeletons_heiarchy_equal_f(candidate, stored)) candidate = nullptr;
        if (!candidate || !stored) em_error_count_set(errors);
        FM_FILE_IDENTIFIER_TYPE newer{};
        // The newer names of built-in figures are tried only after the name as stored gave nothing
        // usable, so an existing file under an older name wins.
        if (!candidate && renamed_figure_get(&file, &newer)) {
            candidate = hms_human_skeleton_get_by_file_identifier_f(&newer);
            em_error_count_set(errors);
            if (candidate && stored && !hms_human_skeleton_file_skeleton_match_f(stored, &newer)) candidate = nullptr;
        }
    }
    if (!candidate && stored) {
        FM_FILE_IDENTIFIER_TYPE found{};
        // Looks for a file that fits the stored skeleton and writes it into the dancer's path
        // record. Resolving can therefore change the dancer, and the next resolution starts from
        // the file found here.
        if (hms_human_skeleton_file_search_f(stored, &found) && path_record_set(dancer, &found)) {
            candidate = hms_human_skeleton_get_by_file_identifier_f(&found);
            em_error_count_set(errors);
        }
    }
    // With no file to use, the stored skeleton itself serves, and the built-in figure only when
    // the dancer stores none.
    if (!candidate) candidate = stored ? stored : hms_human_skeleton_get_f();
    const bool has_body = static_cast<bool>(dt_data_field_hndl_get_f(dancer, DT_DATA_KIND_KEY_BODY_ANGLES));
    const int16_t keys = ky_key_frame_joint_count_get_f(dancer);
    // The joint counts must agree exactly, because interpolation reads as many rotations from a
    // key as the skeleton has active joints. A figure of 32 joints would read past keys of 30. A
    // dancer without a body record takes any figure.
    if (candidate && has_body && skj_joints_orientation_active_count_get_f(candidate) != keys) candidate = nullptr;
    if (candidate) {
        if (hms_human_skeleton_is_f(candidate)) {
            hms_human_skeleton_joint_maps_unify_f(candidate);
        } else if (!dt_data_field_hndl_get_f(dancer, DT_DATA_KIND_SKELETON)) {
            // A figure that is not a human skeleton leaves a bounding box copy in the dancer if it
            // stores no skeleton yet. The copy is optional: when it fails, it is disposed of and
            // the errors are forgotten.
            DT_DATA_HNDL box_copy = sk_skeleton_bounding_box_duplicate_f(candidate);
            if (box_copy && dt_data_element_hndl_insert_e(dancer, box_copy, -1)) dt_data_dispose(box_copy);
            em_error_count_set(errors);
        }
        // The result carries a reference of its own that the caller has to store or dispose of;
        // ky_key_frame_skeleton_get_f puts it into the cache.
        return dt_data_reference_add_f(candidate, DT_REF_KIND_STORE_ORIGINAL_DATA_ON_DISK);
    }
    em_error_count_set(errors);
    // Nothing fits the keys, so a skeleton of unlinked joints is made with just as many joints as
    // the keys have, and the dancer can still be posed.
    DT_DATA_HNDL unlinked = sk_skeleton_unlinked_create_f(keys);
    if (unlinked && named) {
        char text[256];
        fmi_file_identifier_name_get_f(&file, text, sizeof text);
        // The names of the first joints carry the message: joint 0 gets the file's name, and the
        // next one in display order, if there is one, says that it is missing.
        skj_joint_name_set_e(unlinked, 0, text);
        if (keys > 1)
            skj_joint_name_set_e(unlinked, skj_joint_get_by_display_order_f(unlinked, 1), "not in Models Folder");
    }
    em_error_count_set(errors);
    return unlinked;
}

// Re-lays the body keys for `joints` rotations each; new rotations are the identity.
bool body_keys_resize_e(DT_DATA_HNDL body, int16_t joints) {
    const int32_t old_size = dt_data_element_size_get_f(body);
    const int32_t new_size = KY_ELEMENT_HEADER_SIZE + 8 * joints;
    const int32_t count = dt_data_element_count_get_f(body);
    // Nothing to lay out again, so the answer only tells whether an error was already standing.
    if (old_size == new_size) return em_error_occurred_f();
    // The elements are saved first because their storage is emptied and made again at the new size
    // below. The saved bytes also serve to put the old state back.
    std::vector<char> old(static_cast<size_t>(old_size) * static_cast<size_t>(count));
    if (count > 0) dt_data_elements_get_f(body, old.data(), 0, count, static_cast<int32_t>(old.size()));
    dt_data_element_size_set(body, new_size);
    // Setting the count to 0 and back makes the record lay out its elements anew with the new
    // size. If either step fails, the old size, count and contents are restored and true is
    // returned.
    if (dt_data_element_count_set_e(body, 0) || dt_data_element_count_set_e(body, count)) {
        dt_data_element_size_set(body, old_size);
        dt_data_element_count_set_e(body, 0);
        dt_data_element_count_set_e(body, count);
        if (count > 0) dt_data_elements_set(body, old.data(), 0, count);
        return true;
    }
    // 16384 stands for 1.0 in 2.14 fixed point, so this is no rotation at all.
    const uq_quaternion identity{16384, {0, 0, 0}};
    std::vector<char> element(static_cast<size_t>(new_size));
    for (int32_t i = 0; i < count; ++i) {
        const char* from = old.data() + static_cast<size_t>(i) * static_cast<size_t>(old_size);
        // The header goes along unchanged, so each key keeps its frame and its stamps.
        std::memcpy(element.data(), from, KY_ELEMENT_HEADER_SIZE);
        for (int16_t j = 0; j < joints; ++j) {
            const int32_t at = KY_ELEMENT_HEADER_SIZE + 8 * j;
            // Copies a rotation only if all its 8 bytes lie inside the old element. Going from 2
            // joints to 3 keeps joints 0 and 1 and gives joint 2 the identity; going from 3 to 2
            // drops the last one.
            if (at + 8 <= old_size)
                std::memcpy(element.data() + at, from + at, 8);
            else
                std::memcpy(element.data() + at, &identity, 8);
        }
        dt_data_element_set(body, element.data(), i);
    }
    return false;
}

// Where the dancer has no texture of its own for a joint (none, or one lent before), it is lent
// the skeleton's: a memory-only copy sharing the pixmap, so nothing of it is saved.
void joint_textures_lend(DT_DATA_HNDL dancer, DT_DATA_HNDL skeleton) {
    DT_DATA_HNDL from = jat_skeleton_attributes_array_get_f(skeleton);
    const int32_t joints = dt_data_element_count_get_f(from);
    for (int32_t joint = 0; joint < joints; ++joint) {
        JOT_JOINT_TEXTURE_HNDL texture = jot_joint_texture_get_f(jat_attrib_group_get_f(from, joint));
        PIX_PIXMAP_HNDL pixmap = pix_pixmap_get_f(texture);
        if (!pixmap) continue;
        JOT_JOINT_TEXTURE_HNDL own = jot_joint_texture_get_from_dancer_f(dancer, joint);
        // Passes over a joint where the dancer already yields this very texture, or has one that
        // is saved with it. A memory-only one was lent for an earlier skeleton and is replaced.
        if (own == texture || (own && !dt_data_memory_only_get_f(own.as<DT_DATA_HEADER_TYPE_STRUCT>()))) continue;
        auto lent = dt_data_duplicate_without_elements_f(texture.as<DT_DATA_HEADER_TYPE_STRUCT>());
        if (!lent) return;
        dt_data_memory_only_set(lent, 1);
        if (!jot_joint_texture_set_pixmap(lent.as<JOT_JOINT_TEXTURE_TYPE_STRUCT>(),
                                          dt_data_reference_add_f(pixmap, DT_REF_KIND_STORE_ORIGINAL_DATA_ON_DISK))) {
            dt_data_dispose(lent);
            return;
        }
        if (!jot_texture_hndl_insert_f(lent.as<JOT_JOINT_TEXTURE_TYPE_STRUCT>(), dancer, joint)) return;
    }
}

// Calls f on each child that is an ordered, undoable record, which is how key records are told
// from the dancer's other children. The count is read once beforehand, so children that f adds
// beyond it are not visited.
template <class F>
void for_each_key_record(DT_DATA_HNDL dancer, F&& f) {
    const int32_t n =
        dt_data_element_kind_get_f(dancer) == DT_ELEMENT_KIND_DATA_HNDL ? dt_data_element_count_get_f(dancer) : 0;
    for (int32_t i = 0; i < n; ++i) {
        DT_DATA_HNDL child = dt_data_element_hndl_get_f(dancer, i);
        if (ky_key_frame_record_check_f(child)) f(child);
    }
}

} // namespace

// Skeleton binding ----------------------------------------------------------------------------

bool ky_key_frame_skeleton_set_e(DT_DATA_HNDL dancer, DT_DATA_HNDL skeleton) {
    if (!dancer) return em_error_occurred_f();
    DT_DATA_HNDL used = skeleton;
    if (skeleton) {
        // A reference record goes in as a reference, a plain skeleton as a handle. This comes
        // before the cache is dropped and the keys are resized, so a failed insertion leaves both
        // as they were.
        if (dtr_data_reference_f(skeleton)) {
            if (!dtr_data_reference_element_insert_f(dancer, skeleton, -1)) return true;
        } else if (dt_data_element_hndl_insert_e(dancer, skeleton, -1)) {
            return true;
        }
        used = dtr_data_reference_resolve_f(skeleton);
    } else {
        used = hms_human_skeleton_get_f();
    }
    // Without this, ky_key_frame_skeleton_get_f would go on returning the skeleton resolved
    // before.
    dtm_data_memory_only_field_dispose(dancer);
    DT_DATA_HNDL body = dt_data_field_hndl_get_f(dancer, DT_DATA_KIND_KEY_BODY_ANGLES);
    const int16_t joints = skj_joints_orientation_active_count_get_f(used);
    // The keys must match the new joint count, or skeleton_resolve would reject the skeleton just
    // set. Joints added get the identity, and surplus ones are cut from all keys.
    if (body && joints > 0) body_keys_resize_e(body, joints);
    return em_error_occurred_f();
}

// Resolves on the first call and answers from the cache after that. The cache holds the reference,
// so callers here use the result without disposing of it.
DT_DATA_HNDL ky_key_frame_skeleton_get_f(DT_DATA_HNDL dancer) {
    if (!dancer) return nullptr;
    if (DT_DATA_HNDL cached = dtm_data_memory_only_field_data_hndl_get_f(dancer)) return cached;
    DT_DATA_HNDL resolved = skeleton_resolve(dancer);
    if (resolved && !dtm_data_memory_only_field_data_hndl_set_f(dancer, resolved)) {
        dt_data_dispose(resolved);
        return nullptr;
    }
    // Textures are lent only if the skeleton in use is another than the one the dancer stores.
    // This happens once per resolution, since later calls return from the cache, and failing to
    // lend is not an error.
    if (resolved && resolved != dtr_data_reference_resolve_f(dt_data_field_hndl_get_f(dancer, DT_DATA_KIND_SKELETON))) {
        const int16_t errors = em_error_count_get_f();
        joint_textures_lend(dancer, resolved);
        em_error_count_set(errors);
    }
    return resolved;
}

bool ky_key_frame_skeleton_check_e(DT_DATA_HNDL dancer, bool* stand_in, int32_t* joints) {
    const int16_t depth = em_error_count_get_f();
    DT_DATA_HNDL used = ky_key_frame_skeleton_get_f(dancer);
    if (!used) {
        *stand_in = false;
        *joints = body_joints(dancer);
        // Null alone does not say whether the failure was reported, so the error count is compared
        // with its value at the start.
        return em_error_count_get_f() != depth;
    }
    // A figure the dancer can use has a holder besides the dancer's cache (its file's document,
    // the dancer's own record, the built-in figure's keeper); a stand-in made for its keys has none.
    const int16_t keys = ky_key_frame_joint_count_get_f(dancer);
    if (keys <= 0 || dt_data_reference_count_get_f(used) != 1) return false;
    *stand_in = true;
    *joints = keys;
    char name[DR_DANCER_NAME_SIZE] = {}, grouped[16];
    dr_dancer_name_get(dancer, name);
    em_error_report_with_string_resource(DN_STRING_KEYS_STAND_IN, name,
                                         st_number_grouped_f(grouped, sizeof grouped, keys));
    return true;
}

// True means that the dancer has a path record, not that the file exists; the outcome of the
// lookup is not passed on.
bool ky_keyframe_skeleton_file_identifier_get_f(DT_DATA_HNDL dancer, FM_FILE_IDENTIFIER_TYPE* out) {
    DT_DATA_HNDL path = path_record_get(dancer);
    if (!path || !out) return false;
    fp_file_path_indentifier_get_f(path, out);
    return true;
}

// A failed search leaves no error behind, and the identifier found is not handed back to the
// caller.
void ky_keyframe_skeleton_file_beside_find(DT_DATA_HNDL dancer, const FM_FILE_IDENTIFIER_TYPE* place) {
    DT_DATA_HNDL path = path_record_get(dancer);
    FM_FILE_IDENTIFIER_TYPE found{};
    const int16_t errors = em_error_count_get_f();
    if (path && place) fp_file_path_file_find_f(path, place, 1, &found);
    em_error_count_set(errors);
}

bool ky_keyframe_skeleton_file_set_f(DT_DATA_HNDL dancer, const FM_FILE_IDENTIFIER_TYPE* file) {
    if (!dancer) return false;
    if (file) {
        // The file has to yield a skeleton before the path record is touched, so a bad file leaves
        // the dancer as it was. A null file removes the path record instead.
        if (!sdc_skeleton_get_by_file_identifier_f(file)) return false;
        if (!path_record_set(dancer, file)) return false;
    } else {
        dt_data_element_data_hndl_delete(dancer, path_record_get(dancer));
    }
    // The next request resolves from the new path. The body keys are not resized here, unlike in
    // ky_key_frame_skeleton_set_e, so a figure with another joint count is turned down during
    // resolution.
    dtm_data_memory_only_field_dispose(dancer);
    return true;
}

int16_t ky_key_frame_joint_count_get_f(DT_DATA_HNDL dancer) {
    // The cap comes before the narrowing, so very wide keys cannot wrap to a small or negative
    // count.
    return static_cast<int16_t>(std::min<int32_t>(body_joints(dancer), SKJ_JOINT_COUNT_MAX));
}

SJV_VALUES_HNDL ky_key_frame_joints_values_create_f(DT_DATA_HNDL dancer) {
    DT_DATA_HNDL skeleton = ky_key_frame_skeleton_get_f(dancer);
    return skeleton ? sjv_joints_values_create_f(skeleton) : nullptr;
}

// The pose belongs to the caller, who disposes of it with sjv_joints_values_dispose. The rotations
// are normalized after blending, so that what is read or stored as a key has unit length.
SJV_VALUES_HNDL ky_key_frame_joints_values_get_f(DT_DATA_HNDL dancer, int32_t frame) {
    SJV_VALUES_HNDL values = ky_key_frame_joints_values_create_f(dancer);
    if (!values) return nullptr;
    ky_key_frame_interp_angles_get_f(dancer, frame, values);
    sjv_joints_values_orientation_normalize(values);
    return values;
}

// Finding keys --------------------------------------------------------------------------------

bool ky_key_frame_record_check_f(DT_DATA_HNDL record) { return dt_data_ordered_undoable_check_f(record); }

// A record that holds no keys of this sort gives index 0 here, while ky_key_frame_next_get_f gives
// -1 for it.
int32_t ky_closest_key_frame_get_f(DT_DATA_HNDL record, int32_t frame) {
    return ky_key_frame_record_check_f(record) ? dt_data_element_index_get_f(record, frame) : 0;
}

int32_t ky_key_frame_next_get_f(DT_DATA_HNDL record, int32_t index) {
    return ky_key_frame_record_check_f(record) ? dt_data_element_next_get_f(record, index) : -1;
}

// Takes the latest of the previous keys over the records whose kind is active: 10 in one and 14 in
// another give 14. -1 when none has an earlier key.
int32_t ky_key_frame_previous_key_id_get_f(DT_DATA_HNDL dancer, int32_t frame, DT_DATA_HNDL active) {
    int32_t best = -1;
    for_each_key_record(dancer, [&](DT_DATA_HNDL record) {
        if (!ac_data_active_get_f(active, dt_data_kind_get_f(record))) return;
        const int32_t id = sdt_sparse_data_previous_real_element_id_get_f(record, frame);
        if (id > best) best = id;
    });
    return best;
}

int32_t ky_key_frame_next_key_id_get_f(DT_DATA_HNDL dancer, int32_t frame, DT_DATA_HNDL active) {
    int32_t best = -1;
    for_each_key_record(dancer, [&](DT_DATA_HNDL record) {
        if (!ac_data_active_get_f(active, dt_data_kind_get_f(record))) return;
        const int32_t id = sdt_sparse_data_next_real_element_id_get_f(record, frame);
        // The test for a negative best lets the first id found in; after that the nearer one wins,
        // so 30 and 22 give 22.
        if (id >= 0 && (best < 0 || id < best)) best = id;
    });
    return best;
}

// Looks at all key records, with no filter for active kinds. Without a live key the answer is -1.
int32_t ky_key_frame_last_key_get_f(DT_DATA_HNDL dancer) {
    int32_t last = -1;
    for_each_key_record(dancer, [&](DT_DATA_HNDL record) {
        const int32_t id = last_live_id(record);
        if (id > last) last = id;
    });
    return last;
}

// Gives 0 instead of -1, so a dancer without keys looks the same as one whose only key is at frame
// 0.
int32_t ky_key_frame_last_get_f(DT_DATA_HNDL dancer) {
    const int32_t last = ky_key_frame_last_key_get_f(dancer);
    return last < 0 ? 0 : last;
}

int16_t ky_key_frame_height_max_get_f(DT_DATA_HNDL dancer) {
    DT_DATA_HNDL heights = dt_data_field_hndl_get_f(dancer, DT_DATA_KIND_KEY_HEIGHTS);
    if (!ky_key_frame_record_check_f(heights) || data_size(heights) < 4) return 0;
    // Starting at 0 means that heights below zero never count. The result is cut to a whole
    // number, 12.9 giving 12, and is held at the largest 16-bit value.
    float highest = 0.0f;
    for (int32_t i = 0; i < dt_data_element_count_get_f(heights); ++i) {
        const DT_ELEMENT_HEADER_TYPE* h = head(heights, i);
        if (h->id == -1 || h->deleted_stamp != 0) continue;
        float y;
        std::memcpy(&y, data_at(heights, i), 4);
        if (y > highest) highest = y;
    }
    return highest > 32767.0f ? INT16_MAX : static_cast<int16_t>(highest);
}

// Value at a time -----------------------------------------------------------------------------

int16_t ky_key_frame_interp_get_f(DT_DATA_HNDL record, int32_t frame, void* out, ky_interp_function_type function,
                                  DT_DATA_HNDL user) {
    // Answers 2 on a key, 1 for a value from elsewhere, 0 without keys. With keys at 10 and 20,
    // frame 5 gives the key at 10 with answer 1, frame 10 that key with 2, frame 15 a blend with
    // 1, and frame 25 the key at 20 with 1.
    if (!ky_key_frame_record_check_f(record) || !out || !function) return 0;
    record_lock lock(record);
    char* to = static_cast<char*>(out);
    const int32_t before = dt_data_element_index_equal_or_less_get_f(record, frame);
    if (before < 0) {
        const int32_t first = dt_data_element_index_equal_or_greater_get_f(record, frame);
        // With no key at all, the function is called with frames of -1 and null data, so that it
        // can write its own default value.
        if (first < 0) return function(frame, -1, -1, nullptr, nullptr, to, user, 0);
        copy_data(record, first, to);
        return 1;
    }
    if (frame_at(record, before) == frame) {
        copy_data(record, before, to);
        return 2;
    }
    const int32_t after = dt_data_element_next_get_f(record, before);
    const int16_t answer = after < 0 ? int16_t{2}
                                     : function(frame, frame_at(record, before), frame_at(record, after),
                                                data_at(record, before), data_at(record, after), to, user, 0);
    if (answer == 2) copy_data(record, before, to);
    // The function's 2 only means to copy the earlier key. It is turned into 1 because to callers
    // 2 means a key right on the frame.
    return answer == 0 ? int16_t{0} : int16_t{1};
}

void ky_key_frame_between_keys_get(DT_DATA_HNDL record, double time, int32_t* before, int32_t* after) {
    // Gives indices, not frames. Before the first key, before is that first key and after stays
    // -1, so the first key is held. Without keys both are -1.
    const int32_t whole = whole_frame(time);
    *before = dt_data_element_index_equal_or_less_get_f(record, whole);
    *after = -1;
    if (*before < 0)
        *before = dt_data_element_index_equal_or_greater_get_f(record, whole);
    else if (static_cast<double>(frame_at(record, *before)) != time)
        *after = dt_data_element_next_get_f(record, *before);
}

void ky_key_frame_spline_keys_get(DT_DATA_HNDL record, int32_t frame, int32_t keys[4]) {
    // keys[1] and keys[2] surround the frame; the outer two shape the curve. On a key or after the
    // last one only keys[1] is set, and before the first key none is.
    keys[0] = keys[2] = keys[3] = -1;
    keys[1] = dt_data_element_index_equal_or_less_get_f(record, frame);
    if (keys[1] < 0 || frame_at(record, keys[1]) == frame) return;
    keys[2] = dt_data_element_next_get_f(record, keys[1]);
    if (keys[2] < 0) return;
    keys[0] = dt_data_element_previous_get_f(record, keys[1]);
    // A missing neighbour is replaced by the end key itself, which makes that interval 0 frames
    // long. With keys at 0, 10 and 20, frame 5 uses 0, 0, 10 and 20.
    if (keys[0] < 0) keys[0] = keys[1];
    keys[3] = dt_data_element_next_get_f(record, keys[2]);
    if (keys[3] < 0) keys[3] = keys[2];
}

// The fraction in 2.14 fixed point: a quarter of the way is 4096 and the later key 16384. The time
// must lie between the keys, as a fraction of 2 or more does not fit 16 bits.
int16_t ky_key_frame_fraction_get_f(double time, int32_t before, int32_t after) {
    return static_cast<int16_t>(fraction_of(time, before, after) * 16384.0f);
}

int16_t ky_key_frame_interp_between_key_get_f(DT_DATA_HNDL record, double time, void* out,
                                              ky_interp_function_type function, DT_DATA_HNDL user, int32_t user2) {
    if (!ky_key_frame_record_check_f(record) || !out || !function) return 0;
    record_lock lock(record);
    char* to = static_cast<char*>(out);
    int32_t before = -1, after = -1;
    ky_key_frame_between_keys_get(record, time, &before, &after);
    if (before < 0) return function(time, -1, -1, nullptr, nullptr, to, user, user2);
    const int32_t before_frame = frame_at(record, before);
    // Unlike ky_key_frame_interp_get_f, this calls the function on a key and at the ends too, with
    // after as -1 and null data. That lets a function pick a single joint out of a key instead of
    // getting the whole key copied.
    const int16_t answer =
        function(time, before_frame, after < 0 ? -1 : frame_at(record, after), data_at(record, before),
                 after < 0 ? nullptr : data_at(record, after), to, user, user2);
    if (answer == 2) copy_data(record, before, to);
    if (answer == 0) return 0;
    // Compares whole frames, so time 10.6 with a key at 10 answers 2 although the value is
    // blended.
    return whole_frame(time) == before_frame ? int16_t{2} : int16_t{1};
}

int16_t ky_key_frame_interp_spline_get_f(DT_DATA_HNDL record, int32_t frame, void* out,
                                         ky_spline_function_type function, DT_DATA_HNDL user) {
    if (!ky_key_frame_record_check_f(record) || !out || !function) return 0;
    record_lock lock(record);
    char* to = static_cast<char*>(out);
    int32_t k[4];
    ky_key_frame_spline_keys_get(record, frame, k);
    // This also covers a frame before the first key: the function gets no keys and writes its
    // default, where ky_key_frame_interp_get_f would hold the first key.
    if (k[1] < 0) return function(frame, -1, -1, -1, -1, nullptr, nullptr, nullptr, nullptr, to, user);
    // On a key or after the last one there is nothing to curve towards, so the key is copied as it
    // is. Only the exact frame answers 2.
    if (k[2] < 0) {
        copy_data(record, k[1], to);
        return frame_at(record, k[1]) == frame ? int16_t{2} : int16_t{1};
    }
    const int16_t answer =
        function(frame, frame_at(record, k[0]), frame_at(record, k[1]), frame_at(record, k[2]), frame_at(record, k[3]),
                 data_at(record, k[0]), data_at(record, k[1]), data_at(record, k[2]), data_at(record, k[3]), to, user);
    if (answer == 2) copy_data(record, k[1], to);
    return answer == 0 ? int16_t{0} : int16_t{1};
}

// Interpolation functions ---------------------------------------------------------------------

int16_t ky_key_frame_interp_between_function_height_f(double time, int32_t b, int32_t c, const char* p, const char* q,
                                                      char* out, DT_DATA_HNDL, int32_t) {
    return floats_interp(time, b, c, p, q, out, 1);
}

int16_t ky_key_frame_interp_between_function_location_f(double time, int32_t b, int32_t c, const char* p, const char* q,
                                                        char* out, DT_DATA_HNDL, int32_t) {
    return floats_interp(time, b, c, p, q, out, 2);
}

int16_t ky_key_frame_interp_between_function_turn_f(double time, int32_t b, int32_t c, const char* p, const char* q,
                                                    char* out, DT_DATA_HNDL, int32_t) {
    if (b == -1) {
        std::memset(out, 0, 2);
        return 0;
    }
    if (c == -1) return 2;
    uint16_t from, to;
    std::memcpy(&from, p, 2);
    std::memcpy(&to, q, 2);
    // Taking the difference as a signed 16-bit number turns the shorter way round: from 65000 to
    // 500 counts as 1036, not as -64500. The sum is unsigned, so it wraps past the full circle.
    const auto t = static_cast<int16_t>(fraction_of(time, b, c) * 16384.0f);
    const auto turn =
        static_cast<uint16_t>(from + static_cast<uint16_t>(fr_angle_mult(t, static_cast<int16_t>(to - from))));
    std::memcpy(out, &turn, 2);
    return 1;
}

// The versions for whole frames have the same signature and pass straight on, so both lookups give
// the same value at the same time.
int16_t ky_key_frame_interp_function_height_f(double time, int32_t b, int32_t c, const char* p, const char* q,
                                              char* out, DT_DATA_HNDL user, int32_t user2) {
    return ky_key_frame_interp_between_function_height_f(time, b, c, p, q, out, user, user2);
}

int16_t ky_key_frame_interp_function_location_f(double time, int32_t b, int32_t c, const char* p, const char* q,
                                                char* out, DT_DATA_HNDL user, int32_t user2) {
    return ky_key_frame_interp_between_function_location_f(time, b, c, p, q, out, user, user2);
}

int16_t ky_key_frame_interp_function_turn_f(double time, int32_t b, int32_t c, const char* p, const char* q, char* out,
                                            DT_DATA_HNDL user, int32_t user2) {
    return ky_key_frame_interp_between_function_turn_f(time, b, c, p, q, out, user, user2);
}

int16_t ky_key_frame_interp_between_key_function_angles_f(double time, int32_t b, int32_t c, const char* p,
                                                          const char* q, char* out, DT_DATA_HNDL skeleton, int32_t) {
    if (b == -1) {
        default_pose(skeleton, out);
        return 0;
    }
    if (c == -1) return 2;
    // The skeleton, not the key, says how many rotations are read and written. Both keys and out
    // must be at least that wide, which ky_key_frame_skeleton_get_f secures by matching joint
    // counts.
    rotations_interp(p, q, out, skj_joints_orientation_active_count_get_f(skeleton),
                     ky_key_frame_fraction_get_f(time, b, c));
    return 1;
}

int16_t ky_key_frame_interp_function_angles_f(double time, int32_t b, int32_t c, const char* p, const char* q,
                                              char* out, DT_DATA_HNDL skeleton, int32_t user2) {
    return ky_key_frame_interp_between_key_function_angles_f(time, b, c, p, q, out, skeleton, user2);
}

int16_t ky_key_frame_interp_function_angles_none_f(double, int32_t b, int32_t, const char*, const char*, char* out,
                                                   DT_DATA_HNDL skeleton, int32_t) {
    // Holding means answering 2 wherever there is an earlier key, so the caller copies it whole
    // and nothing is blended.
    if (b != -1) return 2;
    default_pose(skeleton, out);
    return 0;
}

int16_t ky_key_frame_interp_between_key_function_single_angle_f(double time, int32_t b, int32_t c, const char* p,
                                                                const char* q, char* out, DT_DATA_HNDL skeleton,
                                                                int32_t joint) {
    // A negative joint means that the keys' data start at that joint's own rotation: 5 reads from
    // byte 40, -5 from byte 0, and both take the default of joint 5. Joint 0 is at byte 0 either
    // way.
    const int16_t j = static_cast<int16_t>(joint < 0 ? -joint : joint);
    const int32_t offset = joint < 0 ? 0 : 8 * joint;
    if (b == -1) {
        skj_joint_orientation_default_get_e(skeleton, j, reinterpret_cast<uq_quaternion*>(out));
        return 0;
    }
    if (c == -1) {
        // Answers 1 and not 2, because on 2 the caller would copy the whole key into out, which
        // has room for one rotation here.
        std::memcpy(out, p + offset, 8);
        return 1;
    }
    const auto fraction = static_cast<int16_t>(static_cast<int32_t>((time - b) / (c - b) * 16384.0));
    rotations_interp(p + offset, q + offset, out, 1, fraction);
    return 1;
}

int16_t ky_key_frame_interp_function_angles_spline_f(int32_t frame, int32_t k0, int32_t k1, int32_t k2, int32_t k3,
                                                     const char* d0, const char* d1, const char* d2, const char* d3,
                                                     char* out, DT_DATA_HNDL skeleton) {
    if (k1 == -1) {
        default_pose(skeleton, out);
        return 0;
    }
    const int16_t joints = skj_joints_orientation_active_count_get_f(skeleton);
    // The lengths in frames of the three intervals. An outer one is 0 where
    // ky_key_frame_spline_keys_get doubled the end key.
    const int32_t steps[3] = {k1 - k0, k2 - k1, k3 - k2};
    auto q = [](const char* d) { return reinterpret_cast<const uq_quaternion*>(d); };
    auto* result = reinterpret_cast<uq_quaternion*>(out);
    // A few groups of joints at a time, prepared on the spot.
    constexpr int32_t kJoints = 4 * KFL_SPLINE_LANES;
    // The spline type ends in its array of groups, so the room is its fixed part plus four groups,
    // aligned as the type itself.
    alignas(KFL_SPLINE_TYPE) unsigned char block[offsetof(KFL_SPLINE_TYPE, groups) + 4 * sizeof(KFL_SPLINE_GROUP_TYPE)];
    auto* spline = reinterpret_cast<KFL_SPLINE_TYPE*>(block);
    for (int32_t first = 0; first < joints; first += kJoints) {
        const int32_t n = joints - first < kJoints ? joints - first : kJoints;
        kfl_spline_prepare(spline, n, q(d0) + first, q(d1) + first, q(d2) + first, q(d3) + first, steps);
        // The position is counted from the second key: with keys at 0, 10, 20 and 40, frame 14 has
        // the steps 10, 10 and 20 and the position 4.
        kfl_spline_get(spline, n, result + first, frame - k1);
    }
    return 1;
}

// Making keys ---------------------------------------------------------------------------------

bool ky_key_frame_key_frame_element_e(DT_DATA_HNDL dancer, DT_DATA_HNDL source, DT_DATA_HNDL target, int32_t frame,
                                      dt_stamp_type stamp) {
    // A frame that already has a key in the target is left alone. Source and target may be the
    // same record, or the target an empty copy that is to receive a single key.
    if (!ky_key_frame_record_check_f(target) || !ky_key_frame_record_check_f(source) ||
        dt_data_element_index_equal_get_f(target, frame) >= 0)
        return em_error_occurred_f();
    const int32_t kind = dt_data_kind_get_f(target);
    if (kind == DT_DATA_KIND_KEY_BODY_ANGLES) {
        // Body angles come from the dancer's own pose by its mode, not from the source record.
        SJV_VALUES_HNDL pose = ky_key_frame_joints_values_get_f(dancer, frame);
        if (!pose) return true;
        // If the pose and the target differ in width, no key is written, as the replacement would
        // read or leave the wrong number of bytes.
        if (sjv_joints_values_orientation_count_get_f(pose) * 8 == data_size(target)) {
            sjv_joints_values_lock(pose);
            dt_data_undoable_element_replace_data_e(target, stamp, sjv_joints_values_orientation_ptr_get_f(pose),
                                                    frame);
            sjv_joints_values_unlock(pose);
        }
        sjv_joints_values_dispose(pose);
        return em_error_occurred_f();
    }
    ky_interp_function_type function = nullptr;
    if (kind == DT_DATA_KIND_KEY_TURNS) function = ky_key_frame_interp_function_turn_f;
    if (kind == DT_DATA_KIND_KEY_HEIGHTS) function = ky_key_frame_interp_function_height_f;
    if (kind == DT_DATA_KIND_KEY_LOCATIONS) function = ky_key_frame_interp_function_location_f;
    char value[16] = {};
    // Kinds without a function, or with values that do not fit the buffer, get no key. A source
    // without keys still yields one, made of zeros.
    if (!function || data_size(source) > static_cast<int32_t>(sizeof value) ||
        data_size(target) > static_cast<int32_t>(sizeof value))
        return em_error_occurred_f();
    ky_key_frame_interp_get_f(source, frame, value, function, nullptr);
    return dt_data_undoable_element_replace_data_e(target, stamp, value, frame);
}

bool ky_key_frame_key_frame_e(DT_DATA_HNDL dancer, int32_t frame, int32_t kind, dt_stamp_type stamp) {
    bool failed = false;
    for_each_key_record(dancer, [&](DT_DATA_HNDL record) {
        // Kind -1 stands for all kinds. After the first failure the remaining records are passed
        // over, while keys made before it stay.
        if (failed || (kind != -1 && dt_data_kind_get_f(record) != kind)) return;
        failed = ky_key_frame_key_frame_element_e(dancer, record, record, frame, stamp);
    });
    return failed || em_error_occurred_f();
}

bool ky_key_frame_angles_assume_e(DT_DATA_HNDL dancer, int32_t frame, dt_stamp_type stamp, SJV_VALUES_HNDL pose,
                                  JTS_SELECTION_HNDL selection) {
    DT_DATA_HNDL body = dt_data_field_hndl_get_f(dancer, DT_DATA_KIND_KEY_BODY_ANGLES);
    const int16_t joints = ky_key_frame_joint_count_get_f(dancer);
    if (!body || !pose || joints <= 0) return em_error_occurred_f();
    if (sjv_joints_values_orientation_count_get_f(pose) != joints) {
        em_error_report_with_string_resource(DN_STRING_POSE_DOES_NOT_FIT);
        return true;
    }
    std::vector<uq_quaternion> key(static_cast<size_t>(joints), uq_quaternion{16384, {0, 0, 0}});
    if (selection) {
        // With a selection, the key starts from the pose the dancer has at this frame, so the
        // joints not selected keep their present rotation. Only the selected ones are then
        // overwritten from the given pose.
        SJV_VALUES_HNDL current = ky_key_frame_joints_values_get_f(dancer, frame);
        if (!current) return true;
        if (sjv_joints_values_orientation_count_get_f(current) == joints)
            sjv_joints_values_orientation_get(current, key.data(), nullptr);
        sjv_joints_values_dispose(current);
    }
    sjv_joints_values_orientation_get(pose, key.data(), selection);
    return dt_data_undoable_element_replace_data_e(body, stamp, key.data(), frame);
}

bool ky_key_frame_assume_e(DT_DATA_HNDL dancer, int32_t frame, dt_stamp_type stamp, SJV_VALUES_HNDL pose,
                           JTS_SELECTION_HNDL selection, const coord3*) {
    // Sets the body angles only. The coordinate is not used, so the dancer's place, turn and
    // height are left as they are.
    return ky_key_frame_angles_assume_e(dancer, frame, stamp, pose, selection);
}

// One-frame copies ----------------------------------------------------------------------------

namespace {

DT_DATA_HNDL duplicate_at(DT_DATA_HNDL dancer, int32_t frame, bool keep_keys, bool key_others) {
    if (!dancer || em_error_occurred_f()) return nullptr;
    return ky_key_frame_dancer_copy_f(dancer, [&](DT_DATA_HNDL child, DT_DATA_HNDL copy) {
        // Body angles are never kept whole; they always come down to the one key at the frame.
        const bool whole = keep_keys && dt_data_kind_get_f(child) != DT_DATA_KIND_KEY_BODY_ANGLES;
        DT_DATA_HNDL keys = whole ? dt_data_duplicate_f(child) : dt_data_duplicate_without_elements_f(child);
        if (!keys) return false;
        if (dt_data_element_hndl_insert_e(copy, keys, -1)) {
            dt_data_dispose(keys);
            return false;
        }
        // The key is worked out from the original dancer and written to the copy's record. A
        // record copied whole gets it only on request, and keeps its own key if it already has one
        // there.
        if (!whole || key_others) ky_key_frame_key_frame_element_e(dancer, child, keys, frame, 1);
        return true;
    });
}

} // namespace

DT_DATA_HNDL ky_key_frame_dancer_copy_f(DT_DATA_HNDL dancer,
                                        const std::function<bool(DT_DATA_HNDL keys, DT_DATA_HNDL copy)>& keys_copy) {
    DT_DATA_HNDL copy = dt_data_duplicate_without_elements_f(dancer);
    if (!copy) return nullptr;
    const int32_t n = dt_data_element_count_get_f(dancer);
    for (int32_t i = 0; i < n && !em_error_occurred_f(); ++i) {
        DT_DATA_HNDL child = dt_data_element_hndl_get_f(dancer, i);
        if (!child) continue;
        const int32_t kind = dt_data_kind_get_f(child);
        // Memory-only children, such as the cached skeleton and lent textures, belong to the
        // original and are made again on demand. The undo directory stays behind as well.
        if (dt_data_memory_only_get_f(child) || kind == DT_DATA_KIND_UNDO_DIRECTORY) continue;
        if (kind == DT_DATA_KIND_SKELETON) {
            // The skeleton and the joint attributes are shared by reference rather than
            // duplicated, so changes to them show in both dancers.
            dt_data_element_reference_insert_f(copy, child, -1, DT_REF_KIND_STORE_ORIGINAL_DATA_ON_DISK);
        } else if (kind == DR_DATA_KIND_JOINT_ATTRIBUTES) {
            dt_data_element_reference_insert_f(copy, child, -1, DT_REF_KIND_STORE_REFERENCES_ON_DISK);
        } else if (ky_key_frame_record_check_f(child)) {
            // Key records are left to the callback, which inserts its own version into the copy.
            // False ends the loop, but the copy is thrown away only if an error is standing.
            if (!keys_copy(child, copy)) break;
        } else {
            dt_data_element_insert_duplicate_e(copy, child, -1);
        }
    }
    if (em_error_occurred_f()) {
        dt_data_dispose(copy);
        return nullptr;
    }
    return copy;
}

DT_DATA_HNDL ky_key_frame_duplicate_f(DT_DATA_HNDL dancer, int32_t frame) {
    return duplicate_at(dancer, frame, false, false);
}

DT_DATA_HNDL ky_key_frame_duplicate_selection_f(DT_DATA_HNDL dancer, int32_t start, int32_t end, int32_t frame) {
    // A selection of at most one frame also gets turn, height and place keys at the frame; a
    // longer one keeps just the keys it has.
    return duplicate_at(dancer, frame, true, end - start <= 1);
}

// Undo over all key-frame records -------------------------------------------------------------

void ky_key_frame_undo(DT_DATA_HNDL dancer, dt_stamp_type stamp) {
    // The records are taken back together under one stamp, so an edit that touched several kinds
    // of key is undone as a whole.
    for_each_key_record(dancer, [&](DT_DATA_HNDL record) { dt_data_undo(record, stamp); });
}

void ky_key_frame_deletion_commit(DT_DATA_HNDL dancer, dt_stamp_type stamp) {
    for_each_key_record(dancer, [&](DT_DATA_HNDL record) { dt_data_deletion_commit_e(record, stamp); });
}

int16_t ky_key_frame_first_body_angles_from_scrap_f(DT_DATA_HNDL, int32_t*, SJV_VALUES_HNDL) { return 0; }

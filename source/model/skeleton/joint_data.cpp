/*
 * Stores optional values per joint beside the skeleton's joint array and applies changes of scale
 * and rest turn to the parts. Most values sit in arrays, one per kind, inside a directory field of
 * the skeleton; one getter and one setter check index and entry size, and the typed functions
 * supply a default when the getter fails. Entries are indexed by joint id, except the display
 * order, which is indexed by position and built on demand from the tree and the names. Joint
 * limits are a separate array directly on the skeleton, which has to grow in step with the joints.
 */
#include "skeleton/joint_data.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/error_manager.h"
#include "core/strings.h"
#include "skeleton/joint_selection.h"
#include "skeleton/skeleton_internal.h"

namespace {

constexpr int16_t SKJ_NAME_MAX = SKJ_JOINT_NAME_SIZE - 1;
// Highest suffix number tried when making a name unique, which bounds the search.
constexpr int32_t SKJ_UNIQUE_NAME_LIMIT = 5000;

// Kinds whose entries are joint ids: new entries below the one written read "none".
bool holds_joint_ids(int32_t kind) {
    // Bytes of 0xff read as -1 in a signed 16-bit id, so a gap does not look like a link to joint
    // 0.
    return kind == SKJ_DATA_KIND_JOINT_ORDER || kind == SKJ_SKELETON_DATA_KIND_DEFORM_BASE_JOINT;
}

// Copies at most 29 characters of name into a zeroed 30-byte entry; true when it had 29 or more.
bool name_cut(const char* name, char entry[SKJ_JOINT_NAME_SIZE]) {
    std::memset(entry, 0, SKJ_JOINT_NAME_SIZE);
    size_t length = std::strlen(name);
    std::memcpy(entry, name, std::min<size_t>(length, SKJ_NAME_MAX));
    return length >= static_cast<size_t>(SKJ_NAME_MAX);
}

// Drops spaces anywhere in the text, so an indented display name still matches: "  Left Arm"
// becomes "LeftArm".
std::string without_spaces(const char* text) {
    std::string s;
    for (const char* p = text; *p; ++p)
        if (*p != ' ') s.push_back(*p);
    return s;
}

// True when the joint has a recorded base other than itself. A missing entry leaves base at -1 and
// counts as no deform joint.
bool deform_joint(SK_SKELETON_HNDL skeleton, int16_t joint) {
    int16_t base = SKJ_NONE;
    return skj_skeleton_joint_data_get_f(skeleton, joint, SKJ_SKELETON_DATA_KIND_DEFORM_BASE_JOINT, &base,
                                         sizeof base) &&
           base != SKJ_NONE && base != joint;
}

// Fills the entries of joints below `joint` that have none with `fallback`, then writes `value`.
bool set_with_defaults(SK_SKELETON_HNDL skeleton, int16_t joint, int32_t kind, int32_t size, const void* fallback,
                       const void* value) {
    // Checked before the loop so that a negative id does not create or fill anything.
    if (joint < 0) return false;
    int32_t present = dt_data_element_count_get_f(skj_skeleton_joint_data_hndl_get_f(skeleton, kind));
    // The plain setter would clear the gap to zero bytes, which is a zero scale or a zero
    // quaternion. With 2 entries present and joint 5 written, entries 2, 3 and 4 get the fallback
    // first.
    for (int32_t i = present; i < joint; ++i)
        if (!skj_skeleton_joint_data_set_e(skeleton, static_cast<int16_t>(i), kind, size, fallback)) return false;
    return skj_skeleton_joint_data_set_e(skeleton, joint, kind, size, value);
}

// The first joint whose name, as `name_get` gives it, is `name`; SKJ_NONE when none is.
int16_t joint_named(SK_SKELETON_HNDL skeleton, const char* name,
                    int16_t (*name_get)(SK_SKELETON_HNDL, int16_t, char*)) {
    char entry[SKJ_JOINT_NAME_SIZE];
    // Runs in id order, so among joints of equal name the lowest id wins. An empty name finds the
    // first unnamed joint.
    for (int16_t j = 0; j < skj_joint_count_get_f(skeleton); ++j) {
        name_get(skeleton, j, entry);
        if (st_str_equal_f(entry, name)) return j;
    }
    return SKJ_NONE;
}

// Gives a pointer into the limits array itself, so writes through it change the skeleton. The size
// check keeps records of another layout from being read as limits.
SJK_JOINT_LIMITS_TYPE* limits_of(DT_DATA_HNDL limits, int16_t joint) {
    if (!limits || joint < 0 || joint >= dt_data_element_count_get_f(limits) ||
        dt_data_element_size_get_f(limits) != static_cast<int32_t>(sizeof(SJK_JOINT_LIMITS_TYPE)))
        return nullptr;
    return reinterpret_cast<SJK_JOINT_LIMITS_TYPE*>(dt_data_element_index_ptr_get_f(limits, joint));
}

// Full turn for the angles and no travel for the positions. The lock flags are left as they are,
// so resetting ranges keeps the locks.
void limits_default_ranges(SJK_JOINT_LIMITS_TYPE* l) {
    for (int a = 0; a < 3; ++a) {
        l->angle_ranges[a] = {-180.0f, 180.0f};
        l->position_ranges[a] = {0.0f, 0.0f};
    }
}

// Folds axis codes 0..5 onto 0..2, so +Y (1) and -Y (4) share one entry. The second modulo keeps a
// negative code in range: -1 gives 2.
int axis_index(char axis) { return ((axis % 3) + 3) % 3; }

// Computes the scaled offset without storing it; the caller writes it back.
coord3 offset_scaled(SK_SKELETON_HNDL skeleton, int16_t joint, const coord3& f) {
    coord3 o;
    skj_joint_offset_get_e(skeleton, joint, &o);
    return {o.x * f.x, o.y * f.y, o.z * f.z};
}

} // namespace

// Generic per-joint data ----------------------------------------------------------------------

DT_DATA_HNDL skj_skeleton_joint_data_directory_get_f(SK_SKELETON_HNDL skeleton) {
    return dt_data_field_hndl_get_f(skeleton, SKJ_DATA_KIND_JOINT_DATA);
}

DT_DATA_HNDL skj_skeleton_joint_data_hndl_get_f(SK_SKELETON_HNDL skeleton, int32_t kind) {
    return dt_data_field_hndl_get_f(skj_skeleton_joint_data_directory_get_f(skeleton), kind);
}

// Creates the directory first if needed, then the array inside it; null when either cannot be
// made.
DT_DATA_HNDL skj_skeleton_joint_data_hndl_add_if_not_found_f(SK_SKELETON_HNDL skeleton, int32_t kind, int32_t size) {
    DT_DATA_HNDL directory = skj_skeleton_joint_data_directory_get_f(skeleton);
    if (!directory)
        directory = dt_data_element_add_without_template_f(skeleton, -1, SKJ_DATA_KIND_JOINT_DATA, DT_DATA_HEADER_SIZE,
                                                           4, DT_ELEMENT_KIND_DATA_HNDL);
    if (!directory) return nullptr;
    // An existing array is returned whatever its element size, so the caller must compare sizes
    // before writing.
    if (DT_DATA_HNDL found = dt_data_field_hndl_get_f(directory, kind)) return found;
    return dt_data_element_add_without_template_f(directory, -1, kind, DT_DATA_SMALL_HEADER_SIZE, size,
                                                  DT_ELEMENT_KIND_GENERIC);
}

// On false, out is left untouched. Callers rely on this when they preset a value or fill in a
// default afterwards.
bool skj_skeleton_joint_data_get_f(SK_SKELETON_HNDL skeleton, int16_t joint, int32_t kind, void* out, int32_t size) {
    DT_DATA_HNDL array = skj_skeleton_joint_data_hndl_get_f(skeleton, kind);
    if (!array || joint < 0 || joint >= dt_data_element_count_get_f(array) || dt_data_element_size_get_f(array) != size)
        return false;
    std::memcpy(out, dt_data_element_index_ptr_get_f(array, joint), static_cast<size_t>(size));
    return true;
}

// Grows the array as needed and copies size bytes from entry. A size different from the existing
// array's is refused, as one array cannot mix layouts.
bool skj_skeleton_joint_data_set_e(SK_SKELETON_HNDL skeleton, int16_t joint, int32_t kind, int32_t size,
                                   const void* entry) {
    if (joint < 0) return false;
    DT_DATA_HNDL array = skj_skeleton_joint_data_hndl_add_if_not_found_f(skeleton, kind, size);
    if (!array || dt_data_element_size_get_f(array) != size) return false;
    int32_t count = dt_data_element_count_get_f(array);
    if (count <= joint) {
        // The error count is compared, not merely tested, so an error pending from earlier is not
        // taken for a failure to grow.
        int16_t before = em_error_count_get_f();
        dt_data_element_count_set_e(array, joint + 1);
        if (em_error_count_get_f() != before) return false;
        // Gives the new elements a defined content. Going from 2 elements to joint 5 clears
        // elements 2 to 5, and the copy below then fills element 5.
        std::memset(dt_data_element_index_ptr_get_f(array, count), holds_joint_ids(kind) ? 0xff : 0,
                    static_cast<size_t>(joint + 1 - count) * static_cast<size_t>(size));
    }
    std::memcpy(dt_data_element_index_ptr_get_f(array, joint), entry, static_cast<size_t>(size));
    return true;
}

// Names ---------------------------------------------------------------------------------------

int16_t skj_joint_name_get_e(SK_SKELETON_HNDL skeleton, int16_t joint, char* out) {
    // out must hold SKJ_JOINT_NAME_SIZE bytes, since the whole entry is copied. Without a stored
    // name out becomes the empty string, and the return value is 0 either way.
    char entry[SKJ_JOINT_NAME_SIZE];
    if (skj_skeleton_joint_data_get_f(skeleton, joint, SKJ_DATA_KIND_JOINT_NAME, entry, sizeof entry)) {
        // Ends the string even if the stored entry fills all its bytes.
        entry[SKJ_NAME_MAX] = 0;
        std::memcpy(out, entry, sizeof entry);
    } else {
        out[0] = 0;
    }
    return 0;
}

// Returns 0, 1 when the name was cut, or 2 when a joint already has it; 2 replaces 1. The name is
// stored in every one of these cases.
int16_t skj_joint_name_set_e(SK_SKELETON_HNDL skeleton, int16_t joint, const char* name) {
    char entry[SKJ_JOINT_NAME_SIZE];
    int16_t answer = name_cut(name, entry) ? 1 : 0;
    // Looks up the cut form, because that is what is stored. It runs before the write, so the
    // joint's own current name also counts as taken. Empty names are skipped, as unnamed joints
    // may share them.
    if (entry[0] && skj_joint_id_get_by_name_f(skeleton, entry) != SKJ_NONE) answer = 2;
    skj_skeleton_joint_data_set_e(skeleton, joint, SKJ_DATA_KIND_JOINT_NAME, sizeof entry, entry);
    return answer;
}

// Falls back to the ordinary name when the internal one is missing or empty, so a lookup by
// internal name can also match a joint through its ordinary name.
int16_t skj_joint_internal_name_get_e(SK_SKELETON_HNDL skeleton, int16_t joint, char* out) {
    char entry[SKJ_JOINT_NAME_SIZE];
    if (skj_skeleton_joint_data_get_f(skeleton, joint, SKJ_DATA_KIND_JOINT_INTERNAL_NAME, entry, sizeof entry) &&
        entry[0]) {
        entry[SKJ_NAME_MAX] = 0;
        std::memcpy(out, entry, sizeof entry);
        return 0;
    }
    return skj_joint_name_get_e(skeleton, joint, out);
}

// Unlike the ordinary name, duplicates are not reported; the result tells just whether the name
// was cut.
bool skj_joint_internal_name_set_e(SK_SKELETON_HNDL skeleton, int16_t joint, const char* name) {
    char entry[SKJ_JOINT_NAME_SIZE];
    bool cut = name_cut(name, entry);
    skj_skeleton_joint_data_set_e(skeleton, joint, SKJ_DATA_KIND_JOINT_INTERNAL_NAME, sizeof entry, entry);
    return cut;
}

int16_t skj_joint_id_get_by_name_f(SK_SKELETON_HNDL skeleton, const char* name) {
    return joint_named(skeleton, name, skj_joint_name_get_e);
}

int16_t skj_joint_id_get_by_internal_name_f(SK_SKELETON_HNDL skeleton, const char* name) {
    return joint_named(skeleton, name, skj_joint_internal_name_get_e);
}

// Compares with spaces removed on both sides, so indented list text finds its joint. "Left Arm"
// and "LeftArm" count as equal, and the lower id is returned.
int16_t skj_joint_id_get_by_display_name_f(SK_SKELETON_HNDL skeleton, const char* name) {
    char text[256];
    st_str_copy_f(text, name, sizeof text);
    const std::string wanted = without_spaces(text);
    char entry[SKJ_JOINT_NAME_SIZE];
    for (int16_t j = 0; j < skj_joint_count_get_f(skeleton); ++j) {
        skj_joint_name_get_e(skeleton, j, entry);
        if (without_spaces(entry) == wanted) return j;
    }
    return SKJ_NONE;
}

bool skj_joint_name_unique_f(SK_SKELETON_HNDL skeleton, const char* name) {
    return skj_joint_id_get_by_name_f(skeleton, name) == SKJ_NONE;
}

// Tries base itself, then base with _first, _first+1 and so on. With "Arm" and "Arm_1" taken and
// first 1, the result is "Arm_2". Returns 0, 1 when base was cut, or 2 when the numbers ran out.
int16_t skj_joint_name_unique_get_e(SK_SKELETON_HNDL skeleton, int32_t first, const char* base, char* out,
                                    int16_t capacity) {
    if (capacity <= 0) return 0;
    st_str_copy_f(out, base, capacity);
    int16_t answer = 0;
    if (std::strlen(out) >= static_cast<size_t>(SKJ_NAME_MAX)) {
        // A length of 29 or more implies a capacity of at least 30, so this index lies inside out.
        out[SKJ_NAME_MAX] = 0;
        answer = 1;
    }
    for (int32_t n = first; !skj_joint_name_unique_f(skeleton, out); ++n) {
        // Suffix 5000 is the last one tried. On this return out holds a name that is still taken,
        // so the caller must check for 2.
        if (n > SKJ_UNIQUE_NAME_LIMIT) return 2;
        st_nprintf_f(out, capacity, "%s_%ld", base, n);
    }
    return answer;
}

// Counts the named ancestors, so an unnamed joint adds no indent level. With skip_deformed, deform
// joints are passed over too, though the walk still goes on through them.
int16_t skj_joint_depth_get_f(SK_SKELETON_HNDL skeleton, int16_t joint, bool skip_deformed) {
    int16_t depth = 0;
    int16_t count = skj_joint_count_get_f(skeleton);
    char name[SKJ_JOINT_NAME_SIZE];
    int16_t k = joint;
    // Limiting the steps to the joint count ends the walk even if the parent links form a loop.
    for (int16_t steps = 0; steps < count; ++steps) {
        skj_joint_parent_get_e(skeleton, k, &k);
        if (!skj_joint_valid_f(skeleton, k)) break;
        if (skip_deformed && deform_joint(skeleton, k)) continue;
        skj_joint_name_get_e(skeleton, k, name);
        if (name[0]) ++depth;
    }
    return depth;
}

// out must hold 256 bytes. False, with out empty, for a hidden deform joint or a joint without a
// name.
bool skj_joint_display_name_get_f(SK_SKELETON_HNDL skeleton, int16_t joint, char* out, bool hide_deformed,
                                  bool indent) {
    out[0] = 0;
    if (hide_deformed && deform_joint(skeleton, joint)) return false;
    char name[SKJ_JOINT_NAME_SIZE];
    skj_joint_name_get_e(skeleton, joint, name);
    if (!indent) {
        st_str_copy_f(out, name, 256);
        return out[0] != 0;
    }
    if (!name[0]) return false;
    // Two spaces per level, at most 255 - 29 = 226, so that a full 29-character name and its
    // terminator still fit into 256 bytes.
    int32_t spaces = std::min<int32_t>(2 * skj_joint_depth_get_f(skeleton, joint, hide_deformed), 255 - SKJ_NAME_MAX);
    std::memset(out, ' ', static_cast<size_t>(spaces));
    // Also writes the terminator, which the fill with spaces did not.
    st_str_copy_f(out + spaces, name, static_cast<int16_t>(256 - spaces));
    return true;
}

// Display order -------------------------------------------------------------------------------

int16_t skj_joint_display_order_initialize_e(SK_SKELETON_HNDL skeleton, int16_t joint, int16_t* counter) {
    // A counter past the joint count means the tree holds a joint twice: stop there.
    if (!skj_joint_valid_f(skeleton, joint) || *counter >= skj_joint_count_get_f(skeleton)) return 0;
    // The index here is the display position and the value is the joint. Writing the joint before
    // its children puts each parent ahead of its subtree.
    skj_skeleton_joint_data_set_e(skeleton, *counter, SKJ_DATA_KIND_JOINT_ORDER, sizeof joint, &joint);
    // Shared by the whole recursion, so a child's subtree takes the positions right after the
    // child. The outermost caller starts it at 0.
    ++*counter;
    std::vector<int16_t> children = sk_joint_children_get_f(skeleton, joint);
    std::vector<std::pair<std::string, int16_t>> named;
    char name[SKJ_JOINT_NAME_SIZE];
    for (int16_t c : children) {
        skj_joint_name_get_e(skeleton, c, name);
        named.emplace_back(name, c);
    }
    // Byte order, so capitals sort before small letters. The stable sort keeps siblings of equal
    // name in their tree order. A root 0 with children 1 "b" and 2 "a" gives the order 0, 2, 1.
    std::stable_sort(named.begin(), named.end(),
                     [](const auto& a, const auto& b) { return std::strcmp(a.first.c_str(), b.first.c_str()) < 0; });
    for (const auto& entry : named) skj_joint_display_order_initialize_e(skeleton, entry.second, counter);
    return 0;
}

int16_t skj_joint_get_by_display_order_f(SK_SKELETON_HNDL skeleton, int16_t position) {
    // An unlinked skeleton is shown in array order, so the position is already the joint id.
    if (sk_skeleton_unlinked_get_f(skeleton)) return position;
    int16_t joint = SKJ_NONE;
    // A stored entry is returned as it is. Renaming or relinking joints does not refresh the order
    // here; that takes a call to the initialize function.
    if (skj_skeleton_joint_data_get_f(skeleton, position, SKJ_DATA_KIND_JOINT_ORDER, &joint, sizeof joint))
        return joint;
    // Builds the order when the position has no entry, then reads again. A position beyond the
    // joints reached from the root still has none and gives -1.
    int16_t counter = 0;
    skj_joint_display_order_initialize_e(skeleton, sk_skeleton_root_joint_get_f(skeleton), &counter);
    if (skj_skeleton_joint_data_get_f(skeleton, position, SKJ_DATA_KIND_JOINT_ORDER, &joint, sizeof joint))
        return joint;
    return SKJ_NONE;
}

// Colours -------------------------------------------------------------------------------------

int16_t skj_joint_color_index_get_f(SK_SKELETON_HNDL, int16_t joint) { return static_cast<int16_t>(joint % 18 + 204); }

void skj_joint_color_get(SK_SKELETON_HNDL skeleton, int16_t joint, gm_color_type* out) {
    // The index is joint % 18 + 204, so joints 0 to 17 use map entries 204 to 221 and the colours
    // then repeat: joint 20 gets 206.
    sk_skeleton_services.get().color_map_get(skj_joint_color_index_get_f(skeleton, joint), out);
}

DT_DATA_HNDL skj_skeleton_joints_color_table_get_f(SK_SKELETON_HNDL skeleton) {
    return skj_skeleton_joint_data_hndl_get_f(skeleton, SKJ_DATA_KIND_COLOR);
}

bool skj_joint_color_table_entry_get(SK_SKELETON_HNDL, int16_t joint, DT_DATA_HNDL table, gm_color_type* out) {
    return dt_data_element_get_f(table, out, joint, sizeof *out);
}

void skj_joint_color_table_entry_set(SK_SKELETON_HNDL, int16_t joint, DT_DATA_HNDL table, const gm_color_type* colour) {
    if (!table || joint < 0 || dt_data_element_size_get_f(table) != static_cast<int32_t>(sizeof *colour)) return;
    int32_t count = dt_data_element_count_get_f(table);
    if (count <= joint) {
        int16_t before = em_error_count_get_f();
        dt_data_element_count_set_e(table, joint + 1);
        if (em_error_count_get_f() != before) return;
        // The gap gets the same colour as the joint: with 2 entries and joint 5 written, entries 2
        // to 4 take it as well. The generic setter would leave them zero.
        for (int32_t i = count; i < joint; ++i) dt_data_elements_set(table, colour, i, 1);
    }
    dt_data_elements_set(table, colour, joint, 1);
}

// Runs over the skeleton's joints, so selection entries beyond the joint count have no effect.
void skj_joint_color_table_selected_set(SK_SKELETON_HNDL skeleton, DT_DATA_HNDL selection, DT_DATA_HNDL table,
                                        const gm_color_type* colour) {
    for (int16_t j = 0; j < skj_joint_count_get_f(skeleton); ++j)
        if (jts_joint_selection_get_f(selection, j)) skj_joint_color_table_entry_set(skeleton, j, table, colour);
}

// Goes through the generic setter, so the array is created on first use and entries skipped below
// the joint are zero.
void skl_skeleton_joint_color_set(SK_SKELETON_HNDL skeleton, int16_t joint, const gm_color_type* colour) {
    skj_skeleton_joint_data_set_e(skeleton, joint, SKJ_DATA_KIND_COLOR, sizeof *colour, colour);
}

// Scales and zero orientations ----------------------------------------------------------------

namespace {
// These defaults serve both the getters and the gap filling in set_with_defaults, so an absent
// entry and a filled gap give the same value.
constexpr coord3 unit_scale{1, 1, 1};
constexpr float unit_uniform = 1.0f;
constexpr quaternion identity_turn{1, {0, 0, 0}};
} // namespace

// out is filled either way; the result tells whether the value was stored or is the default. The
// two getters below work alike.
bool skj_joint_scale_get_f(SK_SKELETON_HNDL skeleton, int16_t joint, coord3* out) {
    if (skj_skeleton_joint_data_get_f(skeleton, joint, SKJ_DATA_KIND_SCALE, out, sizeof *out)) return true;
    *out = unit_scale;
    return false;
}

bool skj_joint_uniform_scale_get_f(SK_SKELETON_HNDL skeleton, int16_t joint, float* out) {
    if (skj_skeleton_joint_data_get_f(skeleton, joint, SKJ_DATA_KIND_UNIFORM_SCALE, out, sizeof *out)) return true;
    *out = unit_uniform;
    return false;
}

bool skj_joint_zero_orientation_get_f(SK_SKELETON_HNDL skeleton, int16_t joint, quaternion* out) {
    if (skj_skeleton_joint_data_get_f(skeleton, joint, SKJ_DATA_KIND_ZERO_ORIENATION, out, sizeof *out)) return true;
    *out = identity_turn;
    return false;
}

bool skj_joint_scale_set_e(SK_SKELETON_HNDL skeleton, int16_t joint, const coord3* scale) {
    return set_with_defaults(skeleton, joint, SKJ_DATA_KIND_SCALE, sizeof *scale, &unit_scale, scale);
}

bool skj_joint_uniform_scale_set_e(SK_SKELETON_HNDL skeleton, int16_t joint, float scale) {
    return set_with_defaults(skeleton, joint, SKJ_DATA_KIND_UNIFORM_SCALE, sizeof scale, &unit_uniform, &scale);
}

bool skj_joint_zero_orientation_set_e(SK_SKELETON_HNDL skeleton, int16_t joint, const quaternion* q) {
    return set_with_defaults(skeleton, joint, SKJ_DATA_KIND_ZERO_ORIENATION, sizeof *q, &identity_turn, q);
}

// Product of the ancestors' object scales; the joint's own is not included. It reads the object
// scale kind, not the one skj_joint_scale_set_e writes. Ancestors with x scales 2 and 3 give 6.
void skj_joint_absolute_scale_get(SK_SKELETON_HNDL skeleton, int16_t joint, coord3* out) {
    coord3 total = unit_scale;
    int16_t count = skj_joint_count_get_f(skeleton);
    int16_t k = joint;
    for (int16_t steps = 0; steps < count; ++steps) {
        skj_joint_parent_get_e(skeleton, k, &k);
        if (!skj_joint_valid_f(skeleton, k)) break;
        coord3 s;
        if (skj_skeleton_joint_data_get_f(skeleton, k, SKJ_DATA_KIND_OBJECT_SCALE, &s, sizeof s))
            total = {total.x * s.x, total.y * s.y, total.z * s.z};
    }
    *out = total;
}

// Sets the scale absolutely: the part is rebuilt from the unmodified skeleton and scaled once, so
// repeated calls do not compound. The result is the pending error state, true meaning an error.
bool skj_joint_scale_e(SK_SKELETON_HNDL skeleton, int16_t joint, float uniform, const coord3* scale,
                       bool scale_children) {
    // Zero is refused because the stored scale becomes a divisor on the next call.
    if (!skj_joint_valid_f(skeleton, joint) || uniform == 0 || scale->x == 0 || scale->y == 0 || scale->z == 0)
        return em_error_occurred_f();
    SK_SKELETON_HNDL reference = sk_skeleton_unmodified_get_or_create_f(skeleton);
    if (!reference) return em_error_occurred_f();
    O3_OBJECT_3D_HNDL duplicate =
        dt_data_duplicate_f(skj_joint_object_3d_get_f(reference, joint).as<DT_DATA_HEADER_TYPE_STRUCT>())
            .as<O3_OBJECT_3D_TYPE_STRUCT>();
    // The old scale and pivot must be read before the new values are stored and the part is
    // replaced, as both are needed further down.
    coord3 s0;
    float u0;
    skj_joint_scale_get_f(skeleton, joint, &s0);
    skj_joint_uniform_scale_get_f(skeleton, joint, &u0);
    coord3 pivot;
    skj_pivot_point_get_f(skeleton, joint, &pivot);
    skj_joint_scale_set_e(skeleton, joint, scale);
    skj_joint_uniform_scale_set_e(skeleton, joint, uniform);
    const coord3 t{scale->x * uniform, scale->y * uniform, scale->z * uniform};
    const coord3 old{s0.x * u0, s0.y * u0, s0.z * u0};
    if (duplicate) {
        quaternion zero;
        // The copy comes from the unmodified skeleton, so the joint's stored turn has to be
        // applied again. Turning before scaling makes the factors act along the turned axes.
        if (skj_joint_zero_orientation_get_f(skeleton, joint, &zero)) o3_part_object_rotate(duplicate, &zero);
        skj_joint_object_3d_set_e(skeleton, joint, duplicate);
        // Ownership passes to the skeleton only if it now holds the copy. Otherwise the copy is
        // still ours and must be disposed of here.
        if (skj_joint_object_3d_get_f(skeleton, joint) != duplicate) {
            dt_data_dispose(duplicate.as<DT_DATA_HEADER_TYPE_STRUCT>());
            return em_error_occurred_f();
        }
        // The fresh part is not scaled yet, so the old factor is divided out of the pivot: x = 6
        // under an old factor of 2 is placed at 3. The new factor is applied afterwards.
        pivot = {pivot.x / old.x, pivot.y / old.y, pivot.z / old.z};
        skj_joint_pivot_point_set(skeleton, joint, &pivot, false);
        o3_part_object_scale(duplicate, &t);
    }
    if (scale_children) {
        // The children's offsets already contain the old scale, so they take the ratio of new to
        // old: from 2 to 3 the factor is 1.5, and an offset of 4 becomes 6.
        const coord3 f{t.x / old.x, t.y / old.y, t.z / old.z};
        for (int16_t c : sk_joint_children_get_f(skeleton, joint))
            sk_joint_offset_both_set(skeleton, c, offset_scaled(skeleton, c, f));
    }
    return em_error_occurred_f();
}

// q is a further turn on top of the stored one, not a replacement for it.
bool skj_joint_zero_orientation_change_e(SK_SKELETON_HNDL skeleton, int16_t joint, const quaternion* q,
                                         bool move_children) {
    quaternion zero;
    quaternion turned = *q;
    // Only the stored orientation gets the combined turn. The part and the offsets already carry
    // the earlier turns, so below they are rotated by q alone.
    if (skj_joint_zero_orientation_get_f(skeleton, joint, &zero)) qt_multiply(&turned, &zero, q);
    skj_joint_zero_orientation_set_e(skeleton, joint, &turned);
    // A joint without a part still turns its children's offsets.
    if (O3_OBJECT_3D_HNDL part = skj_joint_object_3d_get_f(skeleton, joint)) o3_part_object_rotate(part, q);
    if (move_children)
        for (int16_t c : sk_joint_children_get_f(skeleton, joint)) {
            coord3 o;
            skj_joint_offset_get_e(skeleton, c, &o);
            // Rotates the single vector in place.
            qt_xform(q, &o, 1, &o);
            sk_joint_offset_both_set(skeleton, c, o);
        }
    return em_error_occurred_f();
}

// Limits --------------------------------------------------------------------------------------

DT_DATA_HNDL skj_joint_limits_hndl_get_f(SK_SKELETON_HNDL skeleton) {
    return dt_data_field_hndl_get_f(skeleton, SK_DATA_KIND_JOINT_LIMITS);
}

// The joint argument is ignored and the record goes to the end of the array, so this must be
// called once per new joint, in the order the joints are created.
bool skj_joint_limits_create_e(SK_SKELETON_HNDL skeleton, int16_t) { return skj_joint_limits_append_e(skeleton, 1); }

bool skj_joint_limits_append_e(SK_SKELETON_HNDL skeleton, int32_t n) {
    DT_DATA_HNDL limits = skj_joint_limits_hndl_get_f(skeleton);
    if (!limits) return em_error_occurred_f();
    // Taken before the array grows, since it is the index of the first new record.
    const int32_t count = dt_data_element_count_get_f(limits);
    if (dt_data_element_allocate_e(limits, count, n)) return true;
    // A damaged file's limits of another size are never read (limits_of): nothing to fill.
    if (dt_data_element_size_get_f(limits) != static_cast<int32_t>(sizeof(SJK_JOINT_LIMITS_TYPE)))
        return em_error_occurred_f();
    SJK_JOINT_LIMITS_TYPE l{};
    limits_default_ranges(&l);
    for (int32_t i = 0; i < n; ++i) dt_data_element_set(limits, reinterpret_cast<const char*>(&l), count + i);
    return em_error_occurred_f();
}

// The array's id serves as a marker: 0 means the ranges have not been reset yet. Setting it to 1
// makes this happen once, so ranges set later survive. Locks are kept.
void skj_joint_limits_fix(DT_DATA_HNDL limits) {
    if (!limits || dt_data_id_get_f(limits) != 0) return;
    for (int32_t j = 0; j < dt_data_element_count_get_f(limits); ++j)
        if (SJK_JOINT_LIMITS_TYPE* l = limits_of(limits, static_cast<int16_t>(j))) limits_default_ranges(l);
    dt_data_id_set(limits, 1);
}

void skj_joint_limits_set(SK_SKELETON_HNDL skeleton, int16_t joint, char axis, float first, float second) {
    DT_DATA_HNDL limits = skj_joint_limits_hndl_get_f(skeleton);
    if (!limits) return;
    // Must come before the write; otherwise the next call that runs the reset would wipe the range
    // just set.
    skj_joint_limits_fix(limits);
    // first is the upper bound and second the lower, so they are stored in reverse: 90 and -45
    // become {-45, 90}, and the getter returns them as 90 and -45.
    if (SJK_JOINT_LIMITS_TYPE* l = limits_of(limits, joint)) l->angle_ranges[axis_index(axis)] = {second, first};
}

// Both outputs are 0 when the result is false. Even this read may reset the ranges of an array
// that is not yet marked.
bool skj_joint_limits_get_f(SK_SKELETON_HNDL skeleton, int16_t joint, char axis, float* first, float* second) {
    *first = *second = 0.0f;
    DT_DATA_HNDL limits = skj_joint_limits_hndl_get_f(skeleton);
    if (!limits) return false;
    skj_joint_limits_fix(limits);
    const SJK_JOINT_LIMITS_TYPE* l = limits_of(limits, joint);
    if (!l) return false;
    *first = l->angle_ranges[axis_index(axis)].max;
    *second = l->angle_ranges[axis_index(axis)].min;
    return true;
}

void skj_joint_angle_axis_lock_set(SK_SKELETON_HNDL skeleton, int16_t joint, char axis, bool locked) {
    SJK_JOINT_LIMITS_TYPE* l = limits_of(skj_joint_limits_hndl_get_f(skeleton), joint);
    if (!l) return;
    // One bit per axis, with opposite directions sharing it: +Y and -Y both give bit 1, mask 2. No
    // reset is needed first, as it leaves the flags alone.
    const char bit = static_cast<char>(1 << axis_index(axis));
    l->lock_flags = static_cast<char>(locked ? (l->lock_flags | bit) : (l->lock_flags & ~bit));
}

bool skj_joint_angle_axis_lock_get_f(SK_SKELETON_HNDL skeleton, int16_t joint, char axis) {
    const SJK_JOINT_LIMITS_TYPE* l = limits_of(skj_joint_limits_hndl_get_f(skeleton), joint);
    // A joint without a usable limits record reads as unlocked.
    return l && (l->lock_flags >> axis_index(axis)) & 1;
}

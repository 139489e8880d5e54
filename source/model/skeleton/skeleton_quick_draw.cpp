#include "skeleton/skeleton_quick_draw.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "core/error_manager.h"
#include "skeleton/joint_data.h"
#include "skeleton/object_3d_deform.h"
#include "skeleton/skeleton.h"

namespace {

constexpr int32_t SKQ_FIXED_SIZE = static_cast<int32_t>(sizeof(SKQ_SKELETON_QUICK_DRAW_TYPE));
constexpr int32_t SKQ_ENTRY_SIZE = static_cast<int32_t>(sizeof(SKQ_JOINT_INFO_TYPE_STRUCT));

SKQ_SKELETON_QUICK_DRAW_TYPE* cache_of(SKQ_QUICK_DRAW_HNDL cache) {
    return cache ? reinterpret_cast<SKQ_SKELETON_QUICK_DRAW_TYPE*>(*cache) : nullptr;
}

bool point_source_style(int16_t style) {
    return style == SKQ_STYLE_OUTLINE || style == SKQ_STYLE_CONTOURS || style == SKQ_STYLE_GEOMETRY;
}

// Unit points the part really holds (a part read from an older file may count float points only).
int32_t unit_points_count(O3_OBJECT_3D_HNDL part) {
    DT_DATA_HNDL unit = dt_data_element_hndl_get_f(part.as<DT_DATA_HEADER_TYPE_STRUCT>(), O3_POSITION_UNIT_POINTS);
    return std::min(o3_object_points_count_get_f(part), unit ? dt_data_element_count_get_f(unit) : 0);
}

// The points of a part for a point-source style, and how many of them are there.
const UN_COORD3* part_points(O3_OBJECT_3D_HNDL part, int16_t style, int32_t* available) {
    *available = 0;
    if (!part) return nullptr;
    switch (style) {
    case SKQ_STYLE_OUTLINE:
        *available = o3_object_outline_points_count_get_f(part);
        return o3_object_outline_points_get_f(part);
    case SKQ_STYLE_CONTOURS:
        *available = o3_object_contour_points_count_get_f(part);
        return o3_object_contour_points_get_f(part);
    case SKQ_STYLE_GEOMETRY: *available = unit_points_count(part); return o3_object_unit_points_get_f(part);
    default: return nullptr;
    }
}

// A joint without a part still shows where it leads: its stick runs to its only child (else it
// is a point at the joint), and its box is the one spanned by the stick.
void partless_extents(const UN_COORD3 sticks[2], UN_COORD3 corners[8]) {
    const UN_COORD3 lo{std::min(sticks[0].x, sticks[1].x), std::min(sticks[0].y, sticks[1].y),
                       std::min(sticks[0].z, sticks[1].z)};
    const UN_COORD3 hi{std::max(sticks[0].x, sticks[1].x), std::max(sticks[0].y, sticks[1].y),
                       std::max(sticks[0].z, sticks[1].z)};
    for (int i = 0; i < 8; ++i) corners[i] = {(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
}

// A joint of a deformed range has its geometry in its base joint's part, bent band by band:
// the whole part's points sit in the base joint's slots (points of no band included), so that
// the bending writes each point at its own index inside them; the other joints of the range
// have none. A joint whose band is missing keeps its own part.
void deformed_range_enter(SK_SKELETON_HNDL skeleton, int16_t joint, SKQ_JOINT_INFO_TYPE* entry) {
    int16_t base = SKJ_NONE;
    if (!skj_skeleton_joint_data_get_f(skeleton, joint, SKJ_SKELETON_DATA_KIND_DEFORM_BASE_JOINT, &base, sizeof base) ||
        base == SKJ_NONE)
        return;
    const O3_OBJECT_3D_HNDL base_part = skj_joint_object_3d_get_f(skeleton, base);
    const int16_t distance = static_cast<int16_t>(std::abs(joint - base));
    DT_DATA_HNDL band = odf_object_deform_hndl_get_f(base_part, distance);
    if (!band || dt_data_id_get_f(band) != joint) band = odf_object_deform_hndl_get_by_id_f(base_part, joint);
    if (!band) return;
    entry->surfaces_base_joint_id = base;
    entry->transforms_index = distance;
    entry->number_of_points[SKQ_STYLE_GEOMETRY] = joint == base ? unit_points_count(base_part) : 0;
}

struct Gather {
    SKQ_QUICK_DRAW_HNDL cache;
    int16_t root;
    int16_t pending_pushes = 0;
    int32_t filled = 0; // entries written; the cache is sized for a joint each beforehand
};

boolean gather_visit(int16_t phase, SK_SKELETON_HNDL skeleton, int16_t joint, void* data) {
    Gather& g = *static_cast<Gather*>(data);
    if (phase == SK_PHASE_PUSH) {
        ++g.pending_pushes;
        return false;
    }
    if (phase == SK_PHASE_POP) {
        if (g.filled > 0)
            ++reinterpret_cast<SKQ_JOINT_INFO_TYPE*>(dt_data_element_index_ptr_get_f(g.cache, g.filled - 1))->pop_count;
        return false;
    }
    SKQ_JOINT_INFO_TYPE entry{};
    entry.id = joint;
    entry.surfaces_base_joint_id = SKJ_NONE;
    entry.transforms_index = SKJ_NONE;
    if (joint != g.root) skj_joint_offset_units_get_e(skeleton, joint, &entry.unit_offset);
    entry.push = g.pending_pushes > 0;
    g.pending_pushes = 0;
    skj_joint_sticks_get(skeleton, joint, entry.sticks);
    const O3_OBJECT_3D_HNDL part = skj_joint_object_3d_get_f(skeleton, joint);
    if (part)
        o3_object_extents_get(part, entry.extents);
    else
        partless_extents(entry.sticks, entry.extents);
    entry.number_of_points[SKQ_STYLE_STICKS] = 2;
    entry.number_of_points[SKQ_STYLE_EXTENTS] = 8;
    entry.number_of_points[SKQ_STYLE_PIVOT] = 1;
    for (int16_t style : {SKQ_STYLE_OUTLINE, SKQ_STYLE_CONTOURS, SKQ_STYLE_GEOMETRY}) {
        int32_t available = 0;
        part_points(part, style, &available);
        entry.number_of_points[style] = available > 0 ? available : 0;
    }
    deformed_range_enter(skeleton, joint, &entry);
    SKQ_SKELETON_QUICK_DRAW_TYPE* c = cache_of(g.cache);
    for (int16_t style = 0; style < SKQ_STYLE_COUNT; ++style) {
        entry.start_point_index[style] = c->number_of_points[style];
        c->number_of_points[style] += entry.number_of_points[style];
    }
    // A joint the walk meets twice (a damaged tree) has no room made for it.
    if (g.filled < dt_data_element_count_get_f(g.cache)) {
        dt_data_element_set(g.cache, reinterpret_cast<const char*>(&entry), g.filled++);
        return false;
    }
    ++g.filled;
    return dt_data_elements_insert_e(g.cache, &entry, -1, 1);
}

// Walks the entries with their pushes, offsets, orientations and pops; `visit(entry, index)`
// runs with the entry's joint frame on top of the stack. The stack depth is restored after. An
// entry left from before the skeleton lost joints takes no orientation.
// `claim(entry, index)` may take over a run of entries from the one at hand, applying their
// pushes, transforms and pops itself: it answers how many it took (0: none).
constexpr auto claim_none = [](const SKQ_JOINT_INFO_TYPE&, int32_t) { return int32_t{0}; };
template <class Visit, class Claim = decltype(claim_none)>
void entries_walk(SK_SKELETON_HNDL skeleton, const SKQ_JOINT_INFO_TYPE* entries, int32_t count,
                  const uq_quaternion* orientations, const uq_quaternion& root_orientation, Visit visit,
                  Claim claim = claim_none) {
    const int16_t depth = um_top_of_stack_get_f();
    const int16_t root = sk_skeleton_root_joint_get_f(skeleton), joints = skj_joint_count_get_f(skeleton);
    for (int32_t i = 0; i < count; ++i) {
        if (const int32_t taken = claim(entries[i], i); taken > 0) {
            i += taken - 1;
            continue;
        }
        const SKQ_JOINT_INFO_TYPE& e = entries[i];
        if (e.push) um_push();
        um_translate(e.unit_offset.x, e.unit_offset.y, e.unit_offset.z);
        if (e.id == root)
            uq_multmatrix(&root_orientation);
        else if (e.id >= 0 && e.id < joints)
            uq_multmatrix(&orientations[e.id]);
        visit(e, i);
        if (e.pop_count > 0)
            um_top_of_stack_set(
                static_cast<int16_t>(std::max(int32_t{depth}, um_top_of_stack_get_f() - int32_t{e.pop_count})));
    }
    um_top_of_stack_set(depth);
}

struct FloorCandidate {
    int32_t entry;
    int32_t lowest;
    int16_t matrix[4][4];
};

// Boxes kept by the floor search between calls, so that measuring every frame allocates nothing.
std::vector<FloorCandidate> floor_candidates;
// A pose with the root's orientation turned, for bending a range that holds the root; kept
// between calls.
std::vector<uq_quaternion> turned_pose;

} // namespace

SKQ_QUICK_DRAW_HNDL skq_skeleton_quick_draw_hndl_get_f(SK_SKELETON_HNDL skeleton) {
    return skeleton ? dt_data_field_hndl_get_f(skeleton, SKQ_DATA_KIND_QUICK_DRAW) : nullptr;
}

SKQ_QUICK_DRAW_HNDL skq_skeleton_quick_draw_hndl_get_or_create_f(SK_SKELETON_HNDL skeleton) {
    SKQ_QUICK_DRAW_HNDL cache = skq_skeleton_quick_draw_hndl_get_f(skeleton);
    if (cache && dt_data_element_size_get_f(cache) == SKQ_ENTRY_SIZE && cache_of(cache)->version == SKQ_VERSION)
        return cache;
    return skq_skeleton_info_gather_f(skeleton);
}

SKQ_QUICK_DRAW_HNDL skq_skeleton_info_gather_f(SK_SKELETON_HNDL skeleton) {
    if (!skeleton || dt_data_kind_get_f(skeleton) != DT_DATA_KIND_SKELETON) return nullptr;
    for (SKQ_QUICK_DRAW_HNDL old = skq_skeleton_quick_draw_hndl_get_f(skeleton); old;
         old = skq_skeleton_quick_draw_hndl_get_f(skeleton))
        dt_data_element_data_hndl_delete(skeleton, old);
    const int16_t errors = em_error_count_get_f();
    SKQ_QUICK_DRAW_HNDL cache = dt_data_element_add_without_template_f(
        skeleton, -1, SKQ_DATA_KIND_QUICK_DRAW, SKQ_FIXED_SIZE, SKQ_ENTRY_SIZE, DT_ELEMENT_KIND_GENERIC);
    if (!cache) return nullptr;
    dt_data_memory_only_set(cache, 1);
    SKQ_SKELETON_QUICK_DRAW_TYPE* fresh = cache_of(cache);
    fresh->version = SKQ_VERSION;
    for (int16_t style = 0; style < SKQ_STYLE_COUNT; ++style) fresh->number_of_points[style] = 0;
    Gather g{cache, sk_skeleton_root_joint_get_f(skeleton)};
    // Sized once: grown an entry at a time, each growth moved the whole cache.
    if (skj_joint_count_get_f(skeleton) > 0 && !dt_data_element_count_set_e(cache, skj_joint_count_get_f(skeleton))) {
        sk_skeleton_traverse(skeleton, gather_visit, &g);
        dt_data_element_count_set_e(cache, g.filled);
    }
    if (em_error_count_get_f() != errors) {
        dt_data_element_data_hndl_delete(skeleton, cache);
        return nullptr;
    }
    return cache;
}

int32_t skq_skeleton_number_of_points_get_f(SK_SKELETON_HNDL skeleton, int16_t quick_style) {
    if (quick_style < 0 || quick_style >= SKQ_STYLE_COUNT) return 0;
    SKQ_QUICK_DRAW_HNDL cache = skq_skeleton_quick_draw_hndl_get_or_create_f(skeleton);
    return cache ? cache_of(cache)->number_of_points[quick_style] : 0;
}

int32_t skq_skeleton_quick_draw_count_get_f(SK_SKELETON_HNDL skeleton) {
    return dt_data_element_count_get_f(skq_skeleton_quick_draw_hndl_get_f(skeleton));
}

const SKQ_JOINT_INFO_TYPE* skq_joint_info_array_get_f(SKQ_QUICK_DRAW_HNDL cache) {
    return cache ? reinterpret_cast<const SKQ_JOINT_INFO_TYPE*>(dt_data_element_index_ptr_get_f(cache, 0)) : nullptr;
}

int32_t skq_skeleton_quick_points_calc_f(SK_SKELETON_HNDL skeleton, const SKQ_JOINT_INFO_TYPE* entries, int32_t count,
                                         int16_t quick_style, const uq_quaternion* orientations,
                                         gm_3d_point_type* points, float turn, JTS_SELECTION_HNDL joints) {
    if (!entries || !orientations || !points || count <= 0 || quick_style < 0 || quick_style >= SKQ_STYLE_COUNT)
        return 0;
    const int16_t root = sk_skeleton_root_joint_get_f(skeleton);
    uq_quaternion turned{};
    if (skj_joint_valid_f(skeleton, root))
        sk_skeleton_root_orientation_calc(skeleton, &orientations[root], turn * (360.0f / 65536.0f), &turned);
    int32_t written = 0;
    static constexpr UN_COORD3 pivot[1] = {{0, 0, 0}};
    // The geometry of a deformed range is bent in one go at its base joint, which holds the slots
    // of the whole part; a range whose entries or part changed since the cache was built is drawn
    // unbent.
    const int16_t joint_count = skj_joint_count_get_f(skeleton);
    auto bend = [&](const SKQ_JOINT_INFO_TYPE& e, int32_t i) -> int32_t {
        if (quick_style != SKQ_STYLE_GEOMETRY || e.surfaces_base_joint_id != e.id ||
            !jts_joint_selection_get_f(joints, e.id))
            return 0;
        const O3_OBJECT_3D_HNDL part = skj_joint_object_3d_get_f(skeleton, e.id);
        const int32_t lists = odf_object_deform_joint_count_get_f(part);
        if (lists <= 0 || lists > count - i || unit_points_count(part) != e.number_of_points[SKQ_STYLE_GEOMETRY])
            return 0;
        bool holds_root = false;
        for (int32_t k = 0; k < lists; ++k) {
            const SKQ_JOINT_INFO_TYPE& member = entries[i + k];
            if (member.surfaces_base_joint_id != e.id || member.id < 0 || member.id >= joint_count) return 0;
            holds_root = holds_root || member.id == root;
        }
        const uq_quaternion* pose = orientations;
        if (holds_root) {
            turned_pose.assign(orientations, orientations + joint_count);
            turned_pose[static_cast<size_t>(root)] = turned;
            pose = turned_pose.data();
        }
        const SKQ_JOINT_INFO_TYPE* cursor = entries + i;
        gm_3d_point_type* out = points + written;
        odf_object_deform_range_deform_f(part, &cursor, &out, pose);
        written += e.number_of_points[SKQ_STYLE_GEOMETRY];
        return lists;
    };
    entries_walk(
        skeleton, entries, count, orientations, turned,
        [&](const SKQ_JOINT_INFO_TYPE& e, int32_t) {
            if (!jts_joint_selection_get_f(joints, e.id)) return;
            const int32_t n = e.number_of_points[quick_style];
            switch (quick_style) {
            case SKQ_STYLE_STICKS: um_xform(points + written, 2, e.sticks); break;
            case SKQ_STYLE_EXTENTS: um_xform(points + written, 8, e.extents); break;
            case SKQ_STYLE_PIVOT: um_xform(points + written, 1, pivot); break;
            default: {
                // A part changed since the cache was built keeps its slots: missing points sit at the joint.
                int32_t available = 0;
                const UN_COORD3* source =
                    part_points(skj_joint_object_3d_get_f(skeleton, e.id), quick_style, &available);
                const int32_t taken = source ? std::clamp(available, int32_t{0}, n) : 0;
                um_xform(points + written, taken, source);
                if (taken < n) um_xform(points + written + taken, 1, pivot);
                for (int32_t i = taken + 1; i < n; ++i) points[written + i] = points[written + taken];
            }
            }
            written += n;
        },
        bend);
    return written;
}

int16_t skq_quick_style_step_down_f(int16_t quick_style) {
    return quick_style == SKQ_STYLE_GEOMETRY ? int16_t{SKQ_STYLE_OUTLINE} : static_cast<int16_t>(quick_style - 1);
}

int32_t skq_skeleton_pin_to_floor_y_get_f(SK_SKELETON_HNDL skeleton, const uq_quaternion* orientations,
                                          int16_t quick_style, int16_t* joint) {
    if (joint) *joint = SKJ_NONE;
    SKQ_QUICK_DRAW_HNDL cache = point_source_style(quick_style) && orientations
                                    ? skq_skeleton_quick_draw_hndl_get_or_create_f(skeleton)
                                    : nullptr;
    if (!cache) return 0;
    const SKQ_JOINT_INFO_TYPE* entries = skq_joint_info_array_get_f(cache);
    const int32_t count = dt_data_element_count_get_f(cache);
    const int16_t root = sk_skeleton_root_joint_get_f(skeleton);
    um_push();
    um_identity();
    // First pass: the boxes. A box lying wholly above the top of another box cannot hold the
    // lowest point. Joints without a part have boxes only to draw.
    floor_candidates.clear();
    int32_t ceiling = 16384;
    const uq_quaternion root_orientation =
        skj_joint_valid_f(skeleton, root) ? orientations[root] : uq_quaternion{16384, {}};
    entries_walk(skeleton, entries, count, orientations, root_orientation,
                 [&](const SKQ_JOINT_INFO_TYPE& e, int32_t i) {
                     if (!skj_joint_object_3d_get_f(skeleton, e.id)) return;
                     const int32_t lowest = um_xform_find_min_y(e.extents, 8);
                     const int32_t highest = um_xform_find_max_y(e.extents, 8);
                     if (lowest > ceiling) return;
                     FloorCandidate candidate{i, lowest, {}};
                     um_get(candidate.matrix);
                     floor_candidates.push_back(candidate);
                     ceiling = std::min(ceiling, highest);
                 });
    // Second pass: the points of the boxes that may still hold it.
    int32_t winner = 16384;
    int16_t found = SKJ_NONE;
    for (const FloorCandidate& c : floor_candidates) {
        if (c.lowest > ceiling) continue;
        const SKQ_JOINT_INFO_TYPE& e = entries[c.entry];
        // A deformed joint's geometry is bent at draw time: its contours stand for it here.
        const int16_t style = quick_style == SKQ_STYLE_GEOMETRY && e.surfaces_base_joint_id != SKJ_NONE
                                  ? int16_t{SKQ_STYLE_CONTOURS}
                                  : quick_style;
        int32_t available = 0;
        const UN_COORD3* points = part_points(skj_joint_object_3d_get_f(skeleton, e.id), style, &available);
        if (!points || available <= 0) continue;
        um_load(c.matrix);
        const int32_t lowest = um_xform_find_min_y(points, available);
        if (found == SKJ_NONE || lowest < winner) {
            winner = lowest;
            found = e.id;
        }
    }
    um_pop();
    if (joint) *joint = found;
    return winner;
}

bool skq_skeleton_draw_transform_setup(SK_SKELETON_HNDL skeleton, int16_t base, int16_t end) {
    const O3_OBJECT_3D_HNDL part = skj_joint_object_3d_get_f(skeleton, base);
    const int16_t joints = skj_joint_count_get_f(skeleton);
    if (!part || !skj_joint_valid_f(skeleton, end)) return !em_error_occurred_f();
    const int16_t s = skj_joint_axis_get_f(skeleton, base) < 3 ? 1 : -1;
    const int16_t none = SKJ_NONE;
    for (int16_t j = 0; j < joints && !em_error_occurred_f(); ++j) {
        int16_t stored;
        if (!skj_skeleton_joint_data_get_f(skeleton, j, SKJ_SKELETON_DATA_KIND_DEFORM_BASE_JOINT, &stored,
                                           sizeof stored))
            skj_skeleton_joint_data_set_e(skeleton, j, SKJ_SKELETON_DATA_KIND_DEFORM_BASE_JOINT, sizeof none, &none);
    }
    // The chain of first children from the base to the end (or to where the chain stops).
    std::vector<int16_t> chain{base};
    for (int16_t j = base; j != end && static_cast<int16_t>(chain.size()) < joints;) {
        j = skj_first_child_get_f(skeleton, j);
        if (!skj_joint_valid_f(skeleton, j)) break;
        chain.push_back(j);
    }
    // The part's bands are replaced by the chain's.
    if (DT_DATA_HNDL old = odf_object_deform_directory_get_f(part))
        dt_data_element_data_hndl_delete(part.as<DT_DATA_HEADER_TYPE_STRUCT>(), old);
    // Each joint's band runs from its place to the next joint's, so that the stretch between two
    // joints turns with the first of them: the base's from below the part, the end's to beyond it.
    const int16_t far = static_cast<int16_t>(16384 * s);
    UN_COORD3 from{static_cast<int16_t>(-far), static_cast<int16_t>(-far), static_cast<int16_t>(-far)}, place{0, 0, 0};
    for (size_t k = 0; k < chain.size() && !em_error_occurred_f(); ++k) {
        const int16_t j = chain[k];
        UN_COORD3 to{far, far, far};
        if (k + 1 < chain.size()) {
            UN_COORD3 offset{};
            skj_joint_offset_units_get_e(skeleton, chain[k + 1], &offset);
            place = {static_cast<int16_t>(place.x + offset.x), static_cast<int16_t>(place.y + offset.y),
                     static_cast<int16_t>(place.z + offset.z)};
            to = place;
        }
        DT_DATA_HNDL band = odf_object_deform_index_list_build_f(part, &from, &to);
        if (!band) break;
        dt_data_id_set(band, j);
        skj_skeleton_joint_data_set_e(skeleton, j, SKJ_SKELETON_DATA_KIND_DEFORM_BASE_JOINT, sizeof base, &base);
        from = to;
    }
    return !em_error_occurred_f();
}

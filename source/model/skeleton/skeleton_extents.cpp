#include "skeleton/skeleton_extents.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/error_manager.h"
#include "quaternion/matrix_stack.h"
#include "quaternion/quaternion.h"
#include "skeleton/human_skeleton.h"
#include "skeleton/skeleton_internal.h"

namespace {

constexpr int32_t SK_STRING_NO_HEIGHT = 27100;
// Heights in stored units this close to 1 leave a unitized skeleton as it is.
constexpr double kUnitizeTolerance = 1e-4;

// Rest-pose extents ---------------------------------------------------------------------------

struct ExtentsWalk {
    SK_SKELETON_HNDL skeleton;
    int16_t root;
    float divisor;
    std::vector<coord3>* points;
};

boolean extents_visit(int16_t phase, SK_SKELETON_HNDL skeleton, int16_t joint, void* data) {
    auto* w = static_cast<ExtentsWalk*>(data);
    if (phase == SK_PHASE_PUSH) {
        mx_push();
        return false;
    }
    if (phase == SK_PHASE_POP) {
        mx_pop();
        return false;
    }
    const SK_JOINT_TYPE r = *sk_joint_get_f(skeleton, joint);
    if (joint != w->root) mx_translate(r.offset_float.x, r.offset_float.y, r.offset_float.z);
    quaternion q;
    uq_convert_unit_to_float(&q, &r.default_orientation);
    qt_multmatrix(&q);
    if (O3_OBJECT_3D_HNDL part = skj_joint_object_3d_get_f(skeleton, joint)) {
        coord3 corners[8];
        o3_object_float_extents_get(part, corners);
        for (coord3& c : corners) c = {c.x / w->divisor, c.y / w->divisor, c.z / w->divisor};
        mx_xform(corners, 8, corners);
        w->points->insert(w->points->end(), corners, corners + 8);
    }
    return false;
}

// Maximum height ------------------------------------------------------------------------------

struct Span {
    SK_SKELETON_HNDL skeleton;
    std::vector<uint8_t> flags;
    int16_t count;
};

// A part's largest side in the units of the offsets: its float bounds before the skeleton is
// unitized, its unit bounds after (the float bounds then stay in the model's own units).
float part_size(SK_SKELETON_HNDL skeleton, int16_t joint) {
    O3_OBJECT_3D_HNDL part = skj_joint_object_3d_get_f(skeleton, joint);
    if (!part) return 0.0f;
    if (sk_skeleton_unitized_f(skeleton)) {
        UN_COORD3 u[2];
        o3_object_unit_bounds_get(part, u);
        const int32_t side = std::max({int32_t{u[1].x} - u[0].x, int32_t{u[1].y} - u[0].y, int32_t{u[1].z} - u[0].z});
        return static_cast<float>(side) / 16384.0f;
    }
    coord3 b[2];
    o3_object_bounds_get(part, b);
    return std::max({b[1].x - b[0].x, b[1].y - b[0].y, b[1].z - b[0].z});
}

float down(Span& s, int16_t joint, int16_t depth) {
    float size = part_size(s.skeleton, joint);
    float length = skj_joint_offset_length_get_f(s.skeleton, joint);
    if (depth > s.count) return length + size;
    int16_t best = joint;
    for (int16_t c : sk_joint_children_get_f(s.skeleton, joint)) {
        float e = down(s, c, static_cast<int16_t>(depth + 1));
        if (e > size) {
            size = e;
            best = c;
        }
    }
    s.flags[best] = 1;
    return length + size;
}

float span(Span& s, int16_t joint, bool on, int16_t depth) {
    float size = part_size(s.skeleton, joint);
    float length = skj_joint_offset_length_get_f(s.skeleton, joint);
    bool flagged = on && s.flags[joint];
    if (depth <= s.count)
        for (int16_t c : sk_joint_children_get_f(s.skeleton, joint))
            size = std::max(size, span(s, c, flagged, static_cast<int16_t>(depth + 1)));
    return flagged ? size - length : length + size;
}

// Unitizing -----------------------------------------------------------------------------------

// The divisor of the offsets (the height in their present units) and the new factor (the
// height in model units, which float points are in).
struct Unitize {
    double divisor, height;
};

boolean unitize_visit(int16_t phase, SK_SKELETON_HNDL skeleton, int16_t joint, void* data) {
    if (phase != SK_PHASE_VISIT) return false;
    const Unitize& u = *static_cast<Unitize*>(data);
    const double d = u.divisor;
    const coord3 o = sk_joint_get_f(skeleton, joint)->offset_float;
    sk_joint_offset_both_set(skeleton, joint,
                             {static_cast<float>(o.x / d), static_cast<float>(o.y / d), static_cast<float>(o.z / d)});
    if (O3_OBJECT_3D_HNDL part = skj_joint_object_3d_get_f(skeleton, joint)) {
        // A built part has only its unit points left: they take the offsets' divisor.
        if (o3_object_points_count_get_f(part) > 0) {
            o3_object_unitize(part, u.height);
        } else {
            const float f = static_cast<float>(1.0 / d);
            const coord3 factors{f, f, f};
            o3_part_object_scale(part, &factors);
        }
    }
    return em_error_occurred_f();
}

// Levels and positions from the root, for the mirror guess. Unreached joints keep level 0.
void extent_levels_get(SK_SKELETON_HNDL skeleton, int16_t root, std::vector<int16_t>& level,
                       std::vector<coord3>& position) {
    int16_t count = skj_joint_count_get_f(skeleton);
    std::vector<int16_t> pending{root};
    level[root] = 1;
    skj_joint_offset_get_e(skeleton, root, &position[root]);
    while (!pending.empty()) {
        int16_t j = pending.back();
        pending.pop_back();
        if (level[j] >= count) continue;
        for (int16_t c : sk_joint_children_get_f(skeleton, j)) {
            if (level[c]) continue;
            coord3 o;
            skj_joint_offset_get_e(skeleton, c, &o);
            level[c] = static_cast<int16_t>(level[j] + 1);
            position[c] = {position[j].x + o.x, position[j].y + o.y, position[j].z + o.z};
            pending.push_back(c);
        }
    }
}

// Mirror guess --------------------------------------------------------------------------------

// A joint looks for its twin among this many joints nearest its mirrored place under its
// parent's twin: every sibling a body has (a hand's five fingers), but a bounded few where a
// figure holds thousands of joints at one place, so the guess stays near-linear.
constexpr size_t kMirrorCandidates = 16;

struct MirrorSibling {
    int16_t parent;
    float dx; // x from the root
    int16_t joint;
    O3_OBJECT_3D_HNDL part; // found once, not for each joint it is a candidate of
};

struct ByParent {
    bool operator()(const MirrorSibling& u, int16_t p) const { return u.parent < p; }
    bool operator()(int16_t p, const MirrorSibling& u) const { return p < u.parent; }
};

struct MirrorPair {
    float score;
    int16_t a, b;
};

// Twins the joints of one level (ids above the root's): a pair qualifies when b's parent is the
// twin of a's, their x from the root mirror within the tolerance and their parts are alike; of the
// pairs still free, the lowest score (then a, then b) is taken first. Each joint's candidates are
// found once, by its parent's twin and the mirrored side, and the pairs are taken in one sweep.
void mirror_level_match(SK_SKELETON_HNDL skeleton, const std::vector<int16_t>& joints,
                        const std::vector<coord3>& position, float tolerance, std::vector<uint8_t>& taken) {
    if (joints.size() < 2) return;
    const int16_t root = sk_skeleton_root_joint_get_f(skeleton);
    const coord3 r = position[static_cast<size_t>(root)];
    auto parent = [&](int16_t j) {
        int16_t p = SKJ_NONE;
        skj_joint_parent_get_e(skeleton, j, &p);
        return p;
    };
    std::vector<MirrorSibling> siblings;
    siblings.reserve(joints.size());
    for (int16_t j : joints) {
        const float dx = position[static_cast<size_t>(j)].x - r.x;
        if (std::isfinite(dx)) siblings.push_back({parent(j), dx, j, skj_joint_object_3d_get_f(skeleton, j)});
    }
    auto sibling_order = [](const MirrorSibling& u, const MirrorSibling& v) {
        return u.parent != v.parent ? u.parent < v.parent : u.dx != v.dx ? u.dx < v.dx : u.joint < v.joint;
    };
    std::sort(siblings.begin(), siblings.end(), sibling_order);
    std::vector<MirrorPair> pairs;
    for (const MirrorSibling& a : siblings) {
        if (!a.part) continue;
        const int16_t twin_parent = skj_joint_mirror_get_f(skeleton, a.parent);
        const auto [first, last] = std::equal_range(siblings.begin(), siblings.end(), twin_parent, ByParent{});
        // Outward from the mirrored place (among joints at one place, from the joint's own id),
        // nearest first on either side.
        auto below = std::lower_bound(first, last, MirrorSibling{twin_parent, -a.dx, a.joint, {}}, sibling_order);
        auto above = below;
        auto nearer_below = [&] {
            const float down = std::fabs(a.dx + (below - 1)->dx), up = std::fabs(a.dx + above->dx);
            return down != up ? down < up : std::abs(a.joint - (below - 1)->joint) <= std::abs(above->joint - a.joint);
        };
        for (size_t examined = 0; examined < kMirrorCandidates;) {
            if (below == first && above == last) break;
            const bool take_down = below != first && (above == last || nearer_below());
            const MirrorSibling& b = take_down ? *--below : *above++;
            const float apart = std::fabs(a.dx + b.dx);
            if (apart > tolerance) break;
            if (b.joint == a.joint) continue;
            ++examined;
            if (!b.part || !o3_object_compare(a.part, b.part)) continue;
            const coord3& pa = position[static_cast<size_t>(a.joint)];
            const coord3& pb = position[static_cast<size_t>(b.joint)];
            const float score = apart + std::fabs(pa.y - pb.y) + std::fabs(pa.z - pb.z);
            if (std::isfinite(score)) pairs.push_back({score, a.joint, b.joint});
        }
    }
    std::sort(pairs.begin(), pairs.end(), [](const MirrorPair& u, const MirrorPair& v) {
        return u.score != v.score ? u.score < v.score : u.a != v.a ? u.a < v.a : u.b < v.b;
    });
    for (const MirrorPair& p : pairs) {
        if (taken[static_cast<size_t>(p.a)] || taken[static_cast<size_t>(p.b)]) continue;
        skj_joint_mirror_set_e(skeleton, p.a, p.b);
        taken[static_cast<size_t>(p.a)] = taken[static_cast<size_t>(p.b)] = 1;
    }
}

// Axis guess ----------------------------------------------------------------------------------

int64_t shape_excess(const std::vector<UN_COORD3>& points, std::vector<UN_COORD3>& turned, const UN_COORD3 b[2],
                     int16_t axis) {
    int64_t excess = 0;
    const int32_t n = static_cast<int32_t>(points.size());
    for (float angle : {90.0f, 180.0f}) {
        um_push();
        um_identity();
        um_rotate(angle, axis);
        um_xform(turned.data(), n, points.data());
        um_pop();
        for (const UN_COORD3& p : turned) {
            const int32_t v[3] = {p.x, p.y, p.z};
            const int32_t lo[3] = {b[0].x, b[0].y, b[0].z}, hi[3] = {b[1].x, b[1].y, b[1].z};
            for (int k = 0; k < 3; ++k) {
                if (k == axis) continue;
                if (v[k] < lo[k]) excess += lo[k] - v[k];
                if (v[k] > hi[k]) excess += v[k] - hi[k];
            }
        }
    }
    return excess;
}

void shape_pass(SK_SKELETON_HNDL skeleton) {
    // A part shaped as the one before it has its excess: a stand-in figure's parts are one box.
    std::vector<UN_COORD3> points, turned, last_points;
    UN_COORD3 last_b[2] = {};
    int64_t e[3] = {};
    for (int16_t j = 0; j < skj_joint_count_get_f(skeleton); ++j) {
        O3_OBJECT_3D_HNDL part = skj_joint_object_3d_get_f(skeleton, j);
        int32_t n = part ? std::min(o3_object_points_count_get_f(part),
                                    dt_data_element_count_get_f(dt_data_element_hndl_get_f(
                                        part.as<DT_DATA_HEADER_TYPE_STRUCT>(), O3_POSITION_UNIT_POINTS)))
                         : 0;
        if (n <= 0) continue;
        const UN_COORD3* unit = o3_object_unit_points_get_f(part);
        points.assign(unit, unit + n);
        turned.resize(static_cast<size_t>(n));
        UN_COORD3 b[2];
        o3_object_unit_bounds_get(part, b);
        UN_COORD3 offset;
        skj_joint_offset_units_get_e(skeleton, j, &offset);
        if (points.size() != last_points.size() ||
            std::memcmp(points.data(), last_points.data(), points.size() * sizeof points[0]) != 0 ||
            std::memcmp(b, last_b, sizeof b) != 0) {
            for (int16_t a = 0; a < 3; ++a) e[a] = shape_excess(points, turned, b, a);
            last_points.swap(points);
            std::memcpy(last_b, b, sizeof b);
        }
        int axis = e[1] <= e[0] ? (e[2] <= e[1] ? 2 : 1) : (e[2] <= e[0] ? 2 : 0);
        const int32_t along[3] = {offset.x + b[0].x + b[1].x, offset.y + b[0].y + b[1].y, offset.z + b[0].z + b[1].z};
        skj_joint_axis_set_e(skeleton, j, static_cast<sk_joint_axis_type>(along[axis] < 0 ? axis + 3 : axis));
    }
}

boolean hierarchy_visit(int16_t phase, SK_SKELETON_HNDL skeleton, int16_t joint, void*) {
    if (phase != SK_PHASE_VISIT) return false;
    std::vector<int16_t> children = sk_joint_children_get_f(skeleton, joint);
    O3_OBJECT_3D_HNDL part = skj_joint_object_3d_get_f(skeleton, joint);
    if (children.empty() || !part) return false;
    UN_COORD3 b[2];
    o3_object_unit_bounds_get(part, b);
    int centred = (b[0].x + b[1].x == 0) + (b[0].y + b[1].y == 0) + (b[0].z + b[1].z == 0);
    if (centred < 2) return false;
    int32_t votes[6] = {0, 0, 0, 0, 0, 0};
    for (int16_t c : children) {
        int16_t m = skj_joint_mirror_get_f(skeleton, c);
        coord3 o;
        skj_joint_offset_get_e(skeleton, c, &o);
        int32_t w = 3;
        int16_t m_parent = SKJ_NONE;
        if (skj_joint_valid_f(skeleton, m)) skj_joint_parent_get_e(skeleton, m, &m_parent);
        if (m != c && m_parent == joint) {
            coord3 twin;
            skj_joint_offset_get_e(skeleton, m, &twin);
            o = {o.x + twin.x, o.y + twin.y, o.z + twin.z};
            w = 1;
        }
        if (o.x == 0 && o.y == 0 && o.z == 0) {
            sk_joint_axis_type axis = skj_joint_axis_get_f(skeleton, c);
            if (axis >= 0 && axis < SK_JOINT_AXIS_COUNT) votes[static_cast<int>(axis)] += w;
        } else if (o.x == 0 && o.y == 0) {
            votes[o.z > 0 ? 2 : 5] += w;
        } else if (o.x == 0 && o.z == 0) {
            votes[o.y > 0 ? 1 : 4] += w;
        } else if (o.y == 0 && o.z == 0) {
            votes[o.x > 0 ? 0 : 3] += w;
        }
    }
    for (int i = 3; i < 6; ++i) {
        int k = i - 3;
        if (votes[k] < votes[i]) {
            votes[i] += votes[k];
            votes[k] = 0;
        } else {
            votes[k] += votes[i];
            votes[i] = 0;
        }
    }
    int winner = 0;
    for (int i = 1; i < 6; ++i)
        if (votes[i] > votes[winner]) winner = i;
    if (votes[winner] > 0) skj_joint_axis_set_e(skeleton, joint, static_cast<sk_joint_axis_type>(winner));
    return false;
}

} // namespace

void sk_skeleton_height_calculate(SK_SKELETON_HNDL skeleton) {
    SK_SKELETON_INFO_TYPE* info = sk_info_get_f(skeleton);
    if (!info) return;
    std::vector<coord3> points;
    points.reserve(static_cast<size_t>(skj_joint_count_get_f(skeleton)) * 8);
    ExtentsWalk w{skeleton, sk_skeleton_root_joint_get_f(skeleton),
                  hms_human_skeleton_is_f(skeleton) ? 1.0f : sk_skeleton_unitize_scale_factor_get_f(skeleton), &points};
    mx_push();
    mx_identity();
    sk_skeleton_traverse(skeleton, extents_visit, &w);
    mx_pop();
    coord3 lo{0, 0, 0}, hi{0, 0, 0};
    if (!points.empty()) {
        lo = hi = points[0];
        for (const coord3& p : points) {
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        }
    }
    float factor = sk_skeleton_unitize_scale_factor_get_f(skeleton);
    info = sk_info_get_f(skeleton);
    info->reset_height = (hi.y - lo.y) * factor;
    info->reset_width = (hi.x - lo.x) * factor;
    info->reset_depth = (hi.z - lo.z) * factor;
    sk_skeleton_max_height_calculate(skeleton);
}

void sk_skeleton_max_height_calculate(SK_SKELETON_HNDL skeleton) {
    int16_t root = sk_skeleton_root_joint_get_f(skeleton);
    if (!sk_info_get_f(skeleton) || !skj_joint_valid_f(skeleton, root)) return;
    if (!sk_skeleton_tree_check_f(skeleton)) {
        sk_skeleton_damaged_report();
        return;
    }
    Span s{skeleton, std::vector<uint8_t>(static_cast<size_t>(skj_joint_count_get_f(skeleton)), 0),
           skj_joint_count_get_f(skeleton)};
    s.flags[root] = 1;
    float height = down(s, root, 0) + span(s, root, true, 0);
    height *= sk_skeleton_unitize_scale_factor_get_f(skeleton);
    SK_SKELETON_INFO_TYPE* info = sk_info_get_f(skeleton);
    info->max_height = info->max_width = info->max_depth = height;
}

void sk_skeleton_unitize(SK_SKELETON_HNDL skeleton) {
    SK_SKELETON_INFO_TYPE* info = sk_info_get_f(skeleton);
    if (!info) return;
    float height = info->max_height;
    if (height == 0.0f || !std::isfinite(height)) {
        em_error_report_with_string_resource(SK_STRING_NO_HEIGHT);
        return;
    }
    // The height is in model units (stored units x the present factor). A skeleton unitized
    // before is divided by its height in stored units only, which is 1 for an unchanged one:
    // dividing by the model height again would shrink every offset a second time.
    double d = static_cast<double>(height) / sk_skeleton_unitize_scale_factor_get_f(skeleton);
    if (std::fabs(d - 1.0) < kUnitizeTolerance) return;
    info->unitize_scale_factor = height;
    Unitize u{d, height};
    sk_skeleton_traverse(skeleton, unitize_visit, &u);
}

void sk_joints_mirror_guess(SK_SKELETON_HNDL skeleton) {
    int16_t root = sk_skeleton_root_joint_get_f(skeleton);
    if (!skj_joint_object_3d_get_f(skeleton, root) || sk_skeleton_unlinked_get_f(skeleton)) return;
    int16_t count = skj_joint_count_get_f(skeleton);
    std::vector<int16_t> level(static_cast<size_t>(count), 0);
    std::vector<coord3> position(static_cast<size_t>(count), coord3{0, 0, 0});
    extent_levels_get(skeleton, root, level, position);
    int16_t highest = *std::max_element(level.begin(), level.end());
    // The width is in model units, the positions in the offsets' units.
    float width = sk_skeleton_default_width_get_f(skeleton) / sk_skeleton_unitize_scale_factor_get_f(skeleton);
    std::vector<std::vector<int16_t>> by_level(static_cast<size_t>(highest) + 1);
    for (int32_t j = root + 1; j < count; ++j)
        if (level[j] >= 2) by_level[level[j]].push_back(static_cast<int16_t>(j));
    std::vector<uint8_t> taken(static_cast<size_t>(count), 0);
    for (int16_t L = 2; L <= highest; ++L)
        mirror_level_match(skeleton, by_level[L], position, width / 20.0f * L, taken);
}

void sk_joints_axis_guess(SK_SKELETON_HNDL skeleton) {
    if (sk_skeleton_unlinked_get_f(skeleton) || skj_joint_count_get_f(skeleton) == 0) return;
    shape_pass(skeleton);
    sk_skeleton_joint_traverse_f(skeleton, sk_skeleton_root_joint_get_f(skeleton), hierarchy_visit, nullptr);
}

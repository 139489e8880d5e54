#include "skeleton/skeleton_extents.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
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
    std::vector<UN_COORD3> points, turned;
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
        int64_t e[3];
        for (int16_t a = 0; a < 3; ++a) e[a] = shape_excess(points, turned, b, a);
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
    const coord3 r = position[root];
    // The width is in model units, the positions in the offsets' units.
    float width = sk_skeleton_default_width_get_f(skeleton) / sk_skeleton_unitize_scale_factor_get_f(skeleton);
    std::vector<uint8_t> taken(static_cast<size_t>(count), 0);
    auto parent = [&](int16_t j) {
        int16_t p = SKJ_NONE;
        skj_joint_parent_get_e(skeleton, j, &p);
        return p;
    };
    for (int16_t L = 2; L <= highest; ++L) {
        float tolerance = width / 20.0f * L;
        for (;;) {
            int16_t best_a = SKJ_NONE, best_b = SKJ_NONE;
            float best_score = 0;
            for (int16_t a = static_cast<int16_t>(root + 1); a < count; ++a) {
                if (level[a] != L || taken[a]) continue;
                O3_OBJECT_3D_HNDL part_a = skj_joint_object_3d_get_f(skeleton, a);
                int16_t twin_parent = skj_joint_mirror_get_f(skeleton, parent(a));
                for (int16_t b = static_cast<int16_t>(root + 1); b < count; ++b) {
                    if (b == a || level[b] != L || taken[b] || parent(b) != twin_parent) continue;
                    O3_OBJECT_3D_HNDL part_b = skj_joint_object_3d_get_f(skeleton, b);
                    float dxa = position[a].x - r.x, dxb = position[b].x - r.x;
                    if (std::fabs(dxa + dxb) > tolerance || !part_a || !part_b || !o3_object_compare(part_a, part_b))
                        continue;
                    float score = std::fabs(dxa + dxb) + std::fabs(position[a].y - position[b].y) +
                                  std::fabs(position[a].z - position[b].z);
                    if (best_a == SKJ_NONE || score < best_score) {
                        best_a = a;
                        best_b = b;
                        best_score = score;
                    }
                }
            }
            if (best_a == SKJ_NONE) break;
            skj_joint_mirror_set_e(skeleton, best_a, best_b);
            taken[best_a] = taken[best_b] = 1;
        }
    }
}

void sk_joints_axis_guess(SK_SKELETON_HNDL skeleton) {
    if (sk_skeleton_unlinked_get_f(skeleton) || skj_joint_count_get_f(skeleton) == 0) return;
    shape_pass(skeleton);
    sk_skeleton_joint_traverse_f(skeleton, sk_skeleton_root_joint_get_f(skeleton), hierarchy_visit, nullptr);
}

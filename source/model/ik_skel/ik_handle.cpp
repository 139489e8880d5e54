/*
 * Pulls points and frames fixed to a skeleton's joints, its handles, toward goals by turning the
 * joints above them. A handle is linked into the skeleton's list, and its id is entered in the
 * record of each joint it may turn, so both must change together. A CCD handle gets a goal and
 * weights and is then swept: joint by joint, children first, the angle between effector and goal
 * is closed, and the pods carry positions and errors from one joint to the next. Other kinds are
 * held by constraints in the dfm solver, whose locks sit in one list shared by all skeletons.
 */
#include "ik_skel/ik_handle.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>

#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "ik_skel/ik_skel_internal.h"
#include "quaternion/quaternion_interpolation.h"
#include "skeleton/joint.h"

namespace {

constexpr float IK_TINY = 1e-4f;
// What the sweep takes for nothing: a posing view's forearm is 0.1 units long, so thresholds of
// IK_TINY held the hand about a centimetre (several pixels, more when zoomed) short of its goal.
constexpr float IK_ARRIVED = 1e-12f; // squared distance of a handle that has arrived
constexpr float IK_NO_PULL = 1e-12f; // |goal x point|, and the sums of a degree of freedom
constexpr float IK_NO_TURN = 1e-6f;  // radians
constexpr float IK_DEGREES = static_cast<float>(180.0 / std::numbers::pi);
constexpr coord3 IK_UNIT_AXES[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

struct IK_HANDLE_MODULE {
    int16_t last_id = 0;
    IK_SKEL_CONSTRAINT* constraints = nullptr;
    boolean converge = 0;
    coord3 ccd_axis{1.0f / 3, 1.0f / 3, 1.0f / 3};
    char name[48] = {}; // an internal name, '.', an id
};
IK_HANDLE_MODULE ik_handle_module;

float ik_dot(const coord3& a, const coord3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
coord3 ik_sub(const coord3& a, const coord3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
coord3 ik_add(const coord3& a, const coord3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
coord3 ik_scaled(const coord3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
coord3 ik_cross(const coord3& a, const coord3& b) {
    coord3 out;
    vector_cross(&out, &a, &b);
    return out;
}
// Rows 0 to 2 of a joint's matrix are its axes in world coordinates and row 3 is its origin, which
// is how the code below reads them.
coord3 ik_row(const matrix m, int16_t row) { return {m[row][0], m[row][1], m[row][2]}; }

// Calls f(joint) for the joint and each ancestor up to the root (the phantom is not a joint).
template <class F>
void ik_chain_each(const IK_SKEL* skel, int16_t joint, F f) {
    for (int16_t k = joint, steps = 0; ik_joint_valid(skel, k) && steps < IK_SLOTS;
         k = skel_get_parent(skel, k), ++steps)
        f(k);
}

// The handle's point in world coordinates and the joint's world rotation, from fresh matrices.
SKEL_POD ik_pod_eval(const IK_HANDLE* h) {
    IK_SKEL* skel = h->skel;
    // For the phantom the point already is in world coordinates, so it is passed on unchanged with
    // an identity rotation.
    SKEL_POD pod{h->pod.point, {}};
    quaternion rotation{1, {0, 0, 0}};
    if (ik_joint_valid(skel, h->joint)) {
        const matrix& world = skel_dof_xforms(skel, 1)[h->joint];
        skel_locate(skel, h->joint, &pod.position);
        mx_to_qt(&rotation, world);
        qt_normalize(&rotation);
    }
    qt_to_mx(pod.orientation, &rotation);
    return pod;
}

// Position and orientation errors and their total (the weights do not scale them).
void ik_errors(PODATA* pod) {
    const coord3 d = ik_sub(pod->position, pod->goal_position);
    pod->position_error = ik_dot(d, d);
    pod->orientation_error = 0.0f;
    if (pod->orientation_weight > 0.0f)
        for (int16_t i = 0; i < 3; ++i) {
            // Each row adds the square of its cosine minus 1, from 0 when aligned to 4 when
            // opposed. A quarter turn about one axis leaves that row at 0 and puts the other two
            // square to their goals, so the error is 1 + 1 = 2.
            const float e = ik_dot(ik_row(pod->goal_orientation, i), ik_row(pod->orientation, i)) - 1.0f;
            pod->orientation_error += e * e;
        }
    const float total = pod->position_error + pod->orientation_error;
    if (ik_handle_module.converge && total > pod->error + IK_TINY)
        std::fprintf(stderr, "Warning: not converging...( %g > %g )\n", static_cast<double>(total),
                     static_cast<double>(pod->error));
    pod->error = total;
}

// The first column of each active joint's free axes in the solver's variable vector.
void ik_var_index_update(IK_SKEL* skel) {
    // Joints without an active handle keep -1, which skel_handle_jacobian takes as having no
    // column.
    std::fill(skel->var_index, skel->var_index + IK_SLOTS, int16_t{-1});
    const int16_t count = skel_get_num_joints(skel);
    int16_t total = 0;
    for (int16_t j = 0; j < count && j < IK_MAX_JOINTS; ++j) {
        if (!ik_bit_get(skel->active_mask, j)) continue;
        // Columns run on without gaps: active joints with 3, 1 and 2 free axes start at 0, 3 and
        // 4.
        skel->var_index[j] = total;
        int16_t axes[3];
        float mins[3], maxs[3];
        total = static_cast<int16_t>(total + skel_get_dofs(skel, j, axes, mins, maxs));
    }
}

// The next id, 1..32767, skipping ids this skeleton's handles still hold.
int16_t ik_id_next(const IK_SKEL* skel) {
    int16_t id = ik_handle_module.last_id;
    for (int32_t tries = 0; tries < INT16_MAX; ++tries) {
        id = id == INT16_MAX ? int16_t{1} : static_cast<int16_t>(id + 1);
        if (!skel_find_handle(skel, id)) break;
    }
    ik_handle_module.last_id = id;
    return id;
}

// Takes the lock out of the module list and the solver and frees it.
void ik_lock_free(IK_SKEL_CONSTRAINT* record) {
    for (IK_SKEL_CONSTRAINT** link = &ik_handle_module.constraints; *link; link = &(*link)->next)
        if (*link == record) {
            *link = record->next;
            break;
        }
    dfm_free_constraint(record->constraint);
    mm_pointer_dispose(reinterpret_cast<char*>(record));
}

bool ik_lock_holds(const IK_SKEL_CONSTRAINT* record, const IK_HANDLE* h) {
    for (int16_t i = 0; i < record->count && i < 2; ++i)
        if (record->handles[i] == h) return true;
    return false;
}

bool ik_lock_of_skel(const IK_SKEL_CONSTRAINT* record, const IK_SKEL* skel) {
    for (int16_t i = 0; i < record->count && i < 2; ++i)
        if (record->handles[i] && record->handles[i]->skel == skel) return true;
    return false;
}

// Frees every lock that holds the handle.
void ik_locks_free(const IK_HANDLE* h) {
    IK_SKEL_CONSTRAINT* record = ik_handle_module.constraints;
    while (record) {
        IK_SKEL_CONSTRAINT* next = record->next;
        if (ik_lock_holds(record, h)) ik_lock_free(record);
        record = next;
    }
}

// A lock's constraint: the connector's point (or rotation vector) minus the 12-byte target.
// Orientation handles compare their rotation vectors the same way.
void equal_points(fblock* block, fbvector* out, void* data) {
    const float* target = static_cast<const float*>(data);
    const fbvector* in = dfm_fb_get_input(block, 0);
    out->count = 3;
    for (int16_t i = 0; i < 3; ++i) out->values[i] = in->values[i] - (target ? target[i] : 0.0f);
}

// The target is constant, so the derivative of input minus target by the input is the identity.
void equal_points_jac(fblock*, smx* out, void*) { sparse_identity(out); }

// One joint of a sweep: each free axis in turn turns the joint by the weighted angle that brings
// the effectors of its handles toward their goals.
void ik_ccd_joint(IK_SKEL* skel, int16_t j, const IK_JOINT_INFO& info) {
    IK_HANDLE* held[IK_MAX_JOINT_HANDLES];
    int16_t count = 0;
    for (int16_t i = 0; i < info.handle_count && i < IK_MAX_JOINT_HANDLES; ++i)
        if (IK_HANDLE* h = skel_find_handle(skel, info.handle_ids[i])) held[count++] = h;
    if (count == 0) return;

    quaternion value, log;
    skel_get_value(skel, j, &value);
    qt_log(&log, &value);
    // The logarithm of a unit quaternion holds half the turn, hence the factor 2: a quarter turn
    // about x has a log of pi/4 and gives a current angle of 90 degrees, comparable with the
    // limits.
    const float current[3] = {2 * log.axis.x * IK_DEGREES, 2 * log.axis.y * IK_DEGREES, 2 * log.axis.z * IK_DEGREES};
    // The matrix is used as it was computed before the sweep. That holds because children go
    // first: the joints turned so far do not lie above this one.
    const matrix& world = skel->xforms[j];
    const coord3 pivot = ik_row(world, 3);
    quaternion turned{1, {0, 0, 0}};
    bool changed = false;

    int16_t axes[3];
    float mins[3], maxs[3];
    const int16_t dofs = skel_get_dofs(skel, j, axes, mins, maxs);
    for (int16_t k = 0; k < dofs; ++k) {
        const coord3 a = ik_row(world, axes[k]);
        float sine = 0, cosine = 0, projection = 0;
        // Sums over the handles what one turn about a should achieve. Turning p by an angle u
        // about a changes its product with g into projection + cos(u) * (cosine - projection) -
        // sin(u) * sine; the u that makes this largest is the negative of atan2(sine, cosine -
        // projection).
        for (int16_t i = 0; i < count; ++i) {
            const IK_HANDLE* h = held[i];
            if (!ik_bit_get(h->mask, j)) continue;
            const PODATA& pod = h->pod;
            const coord3 g = ik_sub(pod.goal_position, pivot), p = ik_sub(pod.position, pivot);
            const coord3 gp = ik_cross(g, p);
            float w = 0.0f;
            // The pull of the position is dropped once the handle has arrived, or when its point,
            // its goal and the pivot lie on one line. The cross product test also covers a zero
            // distance from the pivot, which keeps the division below from 0/0.
            if (vector_length(&gp) > IK_NO_PULL && pod.position_error > IK_ARRIVED) {
                const float lg = vector_length(&g), lp = vector_length(&p);
                // The weight grows up to double as goal and point come to lie equally far from the
                // pivot, where a turn alone can join them: lengths 1 and 2 give a factor of 1.5,
                // lengths 2 and 2 give 2.
                w = pod.position_weight * (1.0f + std::min(lg, lp) / std::max(lg, lp));
            }
            projection += w * ik_dot(g, a) * ik_dot(p, a);
            cosine += w * ik_dot(g, p);
            coord3 r = ik_scaled(gp, w);
            const float ow = pod.orientation_weight;
            if (ow > 0.0f)
                for (int16_t row = 0; row < 3; ++row) {
                    const coord3 G = ik_row(pod.goal_orientation, row), R = ik_row(pod.orientation, row);
                    projection += ow * ik_dot(G, a) * ik_dot(R, a);
                    cosine += ow * ik_dot(G, R);
                    r = ik_add(r, ik_scaled(ik_cross(G, R), ow));
                }
            sine += ik_dot(a, r);
        }
        if (std::fabs(projection) <= IK_NO_PULL && std::fabs(cosine) <= IK_NO_PULL && std::fabs(sine) <= IK_NO_PULL)
            continue;
        // Without a sine there is no side to turn to; atan2 of 0 and a negative number would swing
        // the joint half round, so the angle is taken as 0.
        const float t = std::fabs(sine) > IK_NO_PULL ? std::atan2(sine, cosine - projection) : 0.0f;
        if (std::fabs(t) <= IK_NO_TURN) continue;
        // With a along z, the point at (1, 0, 0) and the goal at (0, 1, 0) from the pivot, sine is
        // -w and the other sums are 0, so t is -90 degrees and delta +90, which takes x to y.
        float delta = -t * IK_DEGREES;
        if (skel_is_limited()) {
            // Limits bound the resulting angle, not the step: at 80 degrees with a maximum of 90,
            // a step of 20 becomes 10. A joint pushed further against its limit ends with a delta
            // of 0 and is skipped.
            const float angle = std::min(std::max(current[axes[k]] + delta, mins[k]), maxs[k]);
            delta = angle - current[axes[k]];
        }
        if (delta == 0.0f) continue;

        quaternion q;
        qt_rotate(&q, delta / IK_DEGREES, &a);
        // Every handle the joint holds is carried along, even one whose mask keeps it from pulling
        // here; the next axis and the parent joints start from these positions.
        for (int16_t i = 0; i < count; ++i) {
            PODATA& pod = held[i]->pod;
            coord3 arm = ik_sub(pod.position, pivot);
            qt_xform(&q, &arm, 1, &arm);
            pod.position = ik_add(pivot, arm);
            quaternion frame;
            mx_to_qt(&frame, pod.orientation);
            qt_multiply(&frame, &q, &frame);
            qt_to_mx(pod.orientation, &frame);
            ik_errors(&pod);
        }
        // The same turn again in the joint's own frame, for its stored value. The axes come from
        // the matrix as it was before the first turn, so a later turn goes in front of the earlier
        // ones, and their product goes after the old value, to match the world turns above.
        qt_rotate(&q, delta / IK_DEGREES, &IK_UNIT_AXES[axes[k]]);
        qt_multiply(&turned, &q, &turned);
        changed = true;
    }
    if (!changed) return;
    qt_multiply(&value, &value, &turned);
    skel_set_value(skel, j, &value);
}

void ik_ccd_visit(int16_t event, IK_SKEL* skel, int16_t joint, void*) {
    if (event != IK_EVENT_JOINT || !ik_bit_get(skel->drag_mask, joint)) return;
    IK_JOINT_INFO info;
    if (skel_get_joint(skel, joint, &info) && info.handle_count > 0) ik_ccd_joint(skel, joint, info);
}

constexpr int32_t IK_REACH_SWEEPS = 64;
// A sweep that keeps more than this share of the squared distance has stalled.
constexpr float IK_REACH_STALLED = 0.999f;
constexpr float IK_HALF_TURN = 180.0f; // degrees
constexpr int32_t IK_FOLD_STEPS = 24;  // halvings of the fold angle
constexpr float IK_FOLD_LEAST = 1.0f;  // degrees of room (times the sine) worth a fold

// The pose back to a kept one, and the handle's point where it puts it.
void ik_pose_restore(IK_SKEL* skel, IK_HANDLE* h, const uq_quaternion* pose) {
    sjv_joints_values_orientation_set(skel->joints_values, pose);
    // The values were set without going through the skeleton, so its matrices are marked stale
    // before the handles are read from them.
    skel->xforms_valid = 0;
    skel_sync_handles(skel);
    ik_errors(&h->pod);
}

// Sweeps while they bring the handle's point nearer its goal (with limits on a sweep can also
// take it away); the pose left is the nearest met, kept in `nearest` too. Its squared distance.
float ik_reach_sweeps(IK_SKEL* skel, IK_HANDLE* h, uq_quaternion* nearest) {
    sjv_joints_values_orientation_get(skel->joints_values, nearest, DT_DATA_HNDL());
    float best = h->pod.position_error;
    for (int32_t i = 0; i < IK_REACH_SWEEPS && best > IK_ARRIVED; ++i) {
        skel_ccd_solve(skel);
        const float now = h->pod.position_error;
        // Equal counts as no gain, so a chain that can get no nearer stops here instead of using
        // up all 64 sweeps.
        if (now >= best) {
            ik_pose_restore(skel, h, nearest);
            break;
        }
        sjv_joints_values_orientation_get(skel->joints_values, nearest, DT_DATA_HNDL());
        // From 1.0, a sweep to 0.9995 is kept but ends the loop, while one to 0.99 lets it go on.
        const bool nearing = now < best * IK_REACH_STALLED;
        best = now;
        if (!nearing) break;
    }
    return best;
}

// The lowest joint of the handle's chain that can bend, about which of its free axes and by how
// much at most (degrees, signed: the way with the most room within the limits while they are
// on); an axis counts by its room times its sine with the line to the handle's point, so a turn
// about the limb itself never counts. False when no joint of the chain can bend.
bool ik_bend_find(IK_SKEL* skel, const IK_HANDLE* h, int16_t* joint, int16_t* axis, float* most) {
    const matrix* world = skel_dof_xforms(skel, 0);
    for (int16_t j = h->joint, steps = 0; ik_joint_valid(skel, j) && steps < IK_SLOTS;
         j = skel_get_parent(skel, j), ++steps) {
        if (!ik_bit_get(h->mask, j) || !ik_bit_get(skel->drag_mask, j)) continue;
        quaternion value, log;
        skel_get_value(skel, j, &value);
        qt_log(&log, &value);
        const float current[3] = {2 * log.axis.x * IK_DEGREES, 2 * log.axis.y * IK_DEGREES,
                                  2 * log.axis.z * IK_DEGREES};
        coord3 limb = ik_sub(h->pod.position, ik_row(world[j], 3));
        vector_normalize(&limb);
        int16_t axes[3];
        float mins[3], maxs[3];
        const int16_t dofs = skel_get_dofs(skel, j, axes, mins, maxs);
        float best = 0.0f;
        for (int16_t k = 0; k < dofs; ++k) {
            const coord3 across = ik_cross(ik_row(world[j], axes[k]), limb);
            // Limits of 0 and 150 with the joint at 10 leave 140 up and 10 down, so most is +140.
            // With limits off both ways are alike, and up wins with 180.
            const float up = skel_is_limited() ? maxs[k] - current[axes[k]] : IK_HALF_TURN;
            const float down = skel_is_limited() ? current[axes[k]] - mins[k] : 0.0f;
            const float room = std::min(std::max(up, down), IK_HALF_TURN);
            const float score = room * vector_length(&across);
            if (score > best) {
                best = score;
                *axis = axes[k];
                *most = up >= down ? room : -room;
            }
        }
        // The first joint from the handle upward with enough room wins, even if one further up
        // could bend more. The axis and angle are written during the search and mean something
        // only together with a true result.
        if (best > IK_FOLD_LEAST) {
            *joint = j;
            return true;
        }
    }
    return false;
}

// Folds the chain at its lowest joint that can bend until the handle's point lies as far from
// the chain's top as its goal does, or as far as the joint bends; false when the point lies no
// farther than the goal already or nothing can bend. CCD swings a chain well but never folds a
// straight one towards a goal along it.
bool ik_reach_fold(IK_SKEL* skel, const IK_HANDLE* h) {
    int16_t top = -1;
    // The last joint that passes both masks is the highest that may turn; the reach is measured
    // from its origin.
    for (int16_t j = h->joint, steps = 0; ik_joint_valid(skel, j) && steps < IK_SLOTS;
         j = skel_get_parent(skel, j), ++steps)
        if (ik_bit_get(h->mask, j) && ik_bit_get(skel->drag_mask, j)) top = j;
    int16_t joint = -1, axis = 0;
    float most = 0.0f;
    if (top < 0 || !ik_bend_find(skel, h, &joint, &axis, &most)) return false;
    coord3 base{0, 0, 0};
    skel_locate(skel, top, &base);
    const coord3 to_goal = ik_sub(h->pod.goal_position, base);
    const float wanted = vector_length(&to_goal);
    quaternion value;
    skel_get_value(skel, joint, &value);
    // Sets the joint to its first value bent by the given angle and measures the reach. Each trial
    // starts from that kept value, so trials do not add up, but the last one stays in the
    // skeleton.
    const auto reach_at = [&](float degrees) {
        quaternion q, bent;
        qt_rotate(&q, degrees / IK_DEGREES, &IK_UNIT_AXES[axis]);
        qt_multiply(&bent, &value, &q);
        skel_set_value(skel, joint, &bent);
        const coord3 out = ik_sub(ik_pod_eval(h).position, base);
        return vector_length(&out);
    };
    // Trying 0 also puts the joint's own value back, so a false result leaves the chain unbent.
    if (reach_at(0.0f) <= wanted) return false;
    float straight = 0.0f, folded = most;
    // Halving keeps a reach above wanted at straight and one within it at folded; 24 steps narrow
    // 180 degrees to about 0.00001. If even the full bend does not come below wanted, that bend is
    // used.
    if (reach_at(most) < wanted)
        for (int32_t i = 0; i < IK_FOLD_STEPS; ++i) {
            const float middle = (straight + folded) / 2;
            (reach_at(middle) > wanted ? straight : folded) = middle;
        }
    // The last trial may have been on the straight side, so the folded end is set once more.
    reach_at(folded);
    // The chain's top swings the folded chain's point onto the line to the goal, which the
    // sweeps would otherwise do by unfolding it again.
    const matrix& frame = skel_dof_xforms(skel, 0)[top];
    const coord3 point = ik_sub(ik_pod_eval(h).position, base);
    const auto local = [&](const coord3& v) {
        coord3 out{ik_dot(v, ik_row(frame, 0)), ik_dot(v, ik_row(frame, 1)), ik_dot(v, ik_row(frame, 2))};
        vector_normalize(&out);
        return out;
    };
    const coord3 from = local(point), to = local(to_goal);
    quaternion swing, top_value;
    qt_align(&swing, &from, &to);
    skel_get_value(skel, top, &top_value);
    qt_multiply(&top_value, &top_value, &swing);
    skel_set_value(skel, top, &top_value);
    return true;
}

} // namespace

// Shared with the IK skeleton ------------------------------------------------------------------

void ik_handles_release(IK_SKEL* skel) {
    // Locks go first because they point to the handle. Joint records and masks are not touched,
    // unlike in skel_delete_handle.
    while (IK_HANDLE* h = skel->handles) {
        skel->handles = h->next;
        ik_locks_free(h);
        mm_pointer_dispose(reinterpret_cast<char*>(h));
    }
    skel->handle_count = 0;
}

// Handles -----------------------------------------------------------------------------------

int16_t skel_make_handle(IK_SKEL* skel, int16_t kind, int16_t joint, const coord3* point) {
    // Returns the new id, or -1 with no handle linked in when an argument, a full joint or memory
    // stands in the way.
    if (!skel->skeleton || !skel->joints_values || kind < IK_HANDLE_POINT || kind > IK_HANDLE_CCD) return -1;
    if (joint != IK_PHANTOM && !ik_joint_valid(skel, joint)) return -1;
    coord3 effector{0, 0, 0};
    if (kind != IK_HANDLE_ORIENTATION) {
        if (point) effector = *point;
        // Turning a joint does not move its own origin, so a handle there is hung on the parent
        // with the joint's offset as its point. The root is excepted and keeps the zero point.
        if (effector.x == 0 && effector.y == 0 && effector.z == 0 && joint != IK_PHANTOM &&
            joint != skel_get_root(skel)) {
            // The joint's origin, seen from its parent.
            skel_get_offset(skel, joint, &effector);
            joint = skel_get_parent(skel, joint);
            if (!ik_joint_valid(skel, joint)) return -1;
        }
    }
    bitmask_type mask;
    skel_set_drag_mask(skel, skel->anchor, joint, mask);

    bool full = false, stored = true;
    // The first pass only checks for room and creates missing records, so a refusal at one joint
    // does not leave the id entered in others.
    ik_chain_each(skel, joint, [&](int16_t k) {
        IK_JOINT_INFO info;
        if (!skel_get_joint(skel, k, &info)) {
            info = ik_settings_default();
            stored = stored && skel_set_joint(skel, k, &info);
        }
        full = full || (ik_bit_get(mask, k) && info.handle_count >= IK_MAX_JOINT_HANDLES);
    });
    if (full) {
        em_error_report_with_string("A joint can be moved by at most %d handles at once", IK_MAX_JOINT_HANDLES);
        return -1;
    }
    if (!stored) return -1;
    auto* h = reinterpret_cast<IK_HANDLE*>(mm_pointer_create_clear_f(sizeof(IK_HANDLE)));
    if (!h) return -1;
    ++skel->handle_count;
    h->next = skel->handles;
    skel->handles = h;
    h->id = ik_id_next(skel);
    h->kind = kind;
    h->skel = skel;
    h->joint = joint;
    h->method = IK_METHOD_SOLVER;
    bitmask_copy(h->mask, mask);
    h->pod.point = effector;

    ik_chain_each(skel, joint, [&](int16_t k) {
        IK_JOINT_INFO info = ik_settings_get(skel, k);
        ++info.path_count;
        if (ik_bit_get(mask, k)) info.handle_ids[info.handle_count++] = h->id;
        skel_set_joint(skel, k, &info);
    });
    bitmask_or(skel->active_mask, mask);

    if (kind == IK_HANDLE_CCD) {
        h->method = IK_METHOD_CCD;
        h->pod.position_weight = 1.0f;
        h->pod.orientation_weight = 0.0f;
        // FLT_MAX keeps the first convergence check quiet. The goal is still all zeros, so one
        // must be set before solving, or the handle is drawn to the world origin.
        h->pod.position_error = h->pod.orientation_error = h->pod.error = FLT_MAX;
        const SKEL_POD now = ik_pod_eval(h);
        h->pod.position = now.position;
        mx_copy(h->pod.orientation, now.orientation);
    }
    ik_var_index_update(skel);
    return h->id;
}

IK_HANDLE* skel_find_handle(const IK_SKEL* skel, int16_t id) {
    for (IK_HANDLE* h = skel->handles; h; h = h->next)
        if (h->id == id) return h;
    return nullptr;
}

bool skel_delete_handle(IK_SKEL* skel, int16_t id) {
    IK_HANDLE** link = &skel->handles;
    while (*link && (*link)->id != id) link = &(*link)->next;
    IK_HANDLE* h = *link;
    if (!h) return false;
    ik_locks_free(h);
    ik_chain_each(skel, h->joint, [&](int16_t k) {
        IK_JOINT_INFO info;
        if (!skel_get_joint(skel, k, &info)) return;
        if (ik_bit_get(h->mask, k)) {
            int16_t* end = info.handle_ids + std::min<int16_t>(info.handle_count, IK_MAX_JOINT_HANDLES);
            int16_t* found = std::find(info.handle_ids, end, id);
            // The last id fills the gap: removing 4 from 4, 7, 9 leaves 9, 7 and a count of 2.
            // With no handle left the joint also leaves the active mask.
            if (found != end) {
                *found = end[-1];
                end[-1] = 0;
                if (--info.handle_count == 0) ik_bit_set(skel->active_mask, k, false);
            }
        }
        if (info.path_count > 0) --info.path_count;
        skel_set_joint(skel, k, &info);
    });
    *link = h->next;
    --skel->handle_count;
    mm_pointer_dispose(reinterpret_cast<char*>(h));
    ik_var_index_update(skel);
    return true;
}

void skel_handle_method(IK_SKEL* skel, int16_t id, int16_t method) {
    if (IK_HANDLE* h = skel_find_handle(skel, id)) h->method = method;
}

int16_t skel_get_anchor(const IK_SKEL* skel) { return skel->anchor; }

void skel_set_anchor(IK_SKEL* skel, int16_t joint) { skel->anchor = joint; }

void skel_set_drag_mask(const IK_SKEL* skel, int16_t anchor, int16_t joint, uint32_t* mask) {
    std::fill(mask, mask + BM_WORD_COUNT, 0u);
    if (anchor == -1) return;
    const bool above = anchor == IK_PHANTOM || anchor == skel_get_root(skel) || anchor == joint ||
                       (ik_joint_valid(skel, joint) && ik_joint_valid(skel, anchor) &&
                        skj_joint_ancestor_check_f(skel->skeleton, joint, anchor) != 0);
    if (!above) return;
    // The anchor itself stays out: with the chain 0, 1, 2, 3 from the root, anchor 1 and joint 3
    // give bits 3 and 2. Joints flagged as range interior get no bit, but the walk goes on above
    // them.
    for (int16_t k = joint, steps = 0; ik_joint_valid(skel, k) && k != anchor && steps < IK_SLOTS;
         k = skel_get_parent(skel, k), ++steps)
        if (!ik_ui_flag(skel, k, IK_UI_RANGE_INTERIOR)) ik_bit_set(mask, k, true);
}

bool skel_get_handle_mask(const IK_SKEL* skel, int16_t id, uint32_t* mask) {
    const IK_HANDLE* h = skel_find_handle(skel, id);
    if (h) bitmask_copy(mask, h->mask);
    return h != nullptr;
}

bool skel_set_handle_mask(IK_SKEL* skel, int16_t id, const uint32_t* mask) {
    IK_HANDLE* h = skel_find_handle(skel, id);
    if (h) bitmask_copy(h->mask, mask);
    return h != nullptr;
}

void skel_dependencies(const IK_SKEL* skel, uint32_t* mask) {
    bitmask_type given;
    bitmask_copy(given, mask);
    // Handles are tested against the mask as given, so the spread is one step: from joint 2, a
    // handle on 2 and 3 adds 3, but one on 3 and 4 adds nothing.
    for (const IK_HANDLE* h = skel->handles; h; h = h->next) {
        bitmask_type shared;
        bitmask_copy(shared, given);
        bitmask_and(shared, h->mask);
        if (!BM_NULL(shared)) bitmask_or(mask, h->mask);
    }
}

void skel_set_handle_goal(IK_SKEL* skel, int16_t id, const coord3* position, const float* position_weight,
                          const quaternion* orientation, const float* orientation_weight) {
    IK_HANDLE* h = skel_find_handle(skel, id);
    if (!h) return;
    if (position) h->pod.goal_position = *position;
    if (position_weight) h->pod.position_weight = *position_weight;
    if (orientation) qt_to_mx(h->pod.goal_orientation, orientation);
    if (orientation_weight) h->pod.orientation_weight = *orientation_weight;
}

bool skel_eval_handle(IK_SKEL* skel, int16_t id, void* out) {
    // The buffer must fit the handle's kind: a SKEL_POD for CCD, a coord3 for the others. For an
    // orientation handle that is the quaternion's log, half the rotation vector.
    const IK_HANDLE* h = skel_find_handle(skel, id);
    if (!h) return false;
    const SKEL_POD pod = ik_pod_eval(h);
    if (h->kind == IK_HANDLE_CCD) {
        *static_cast<SKEL_POD*>(out) = pod;
    } else if (h->kind == IK_HANDLE_ORIENTATION) {
        quaternion rotation, log;
        mx_to_qt(&rotation, pod.orientation);
        qt_log(&log, &rotation);
        *static_cast<coord3*>(out) = log.axis;
    } else {
        *static_cast<coord3*>(out) = pod.position;
    }
    return true;
}

// Reads positions and frames from the pose but leaves the errors alone, so ik_errors has to follow
// where they matter.
void skel_sync_handles(IK_SKEL* skel) {
    for (IK_HANDLE* h = skel->handles; h; h = h->next) {
        const SKEL_POD pod = ik_pod_eval(h);
        h->pod.position = pod.position;
        mx_copy(h->pod.orientation, pod.orientation);
    }
}

const char* skel_handle_name(const IK_SKEL* skel, int16_t id) {
    // The answer lives in the module's buffer until the next call, is cut to 47 characters, and is
    // empty for an unknown id. Id 3 on a joint named "left arm" gives "left_arm.3".
    char* name = ik_handle_module.name;
    name[0] = 0;
    if (const IK_HANDLE* h = skel_find_handle(skel, id)) {
        std::snprintf(name, sizeof ik_handle_module.name, "%s.%d", skel_joint_name(skel, h->joint), h->id);
        std::replace(name, name + std::strlen(name), ' ', '_');
    }
    return name;
}

// CCD ---------------------------------------------------------------------------------------

void skel_ccd_solve(IK_SKEL* skel) {
    if (!skel->skeleton || !skel->joints_values || !skel->handles) return;
    // Goals may have moved since the last sweep, and ik_ccd_joint drops the position pull of a
    // handle whose stored error says it has arrived.
    for (IK_HANDLE* h = skel->handles; h; h = h->next) ik_errors(&h->pod);
    skel_dof_xforms(skel, 1);
    skel_sync_handles(skel);
    // Children first: a parent sees the effectors where its children left them.
    skel_traverse(skel, ik_ccd_visit, 1, nullptr);
}

float skel_ccd_reach_f(IK_SKEL* skel, int16_t id) {
    IK_HANDLE* h = skel_find_handle(skel, id);
    if (!h || !skel->skeleton || !skel->joints_values) return 0.0f;
    if (sjv_joints_values_orientation_count_get_f(skel->joints_values) > IK_SLOTS) {
        skel_ccd_solve(skel);
        return h->pod.position_error;
    }
    // Sweeps, and if the goal is still not met, folds the chain and sweeps again from there. The
    // better of the two poses stays, and its squared distance is returned.
    uq_quaternion nearest[IK_SLOTS], bent[IK_SLOTS];
    const float reached = ik_reach_sweeps(skel, h, nearest);
    if (reached <= IK_ARRIVED || !ik_reach_fold(skel, h)) return reached;
    skel_sync_handles(skel);
    ik_errors(&h->pod);
    const float bent_reach = ik_reach_sweeps(skel, h, bent);
    if (bent_reach < reached) return bent_reach;
    ik_pose_restore(skel, h, nearest);
    return reached;
}

float skel_ccd_error(IK_SKEL* skel, int16_t id) {
    IK_HANDLE* h = skel_find_handle(skel, id);
    if (!h) return 0.0f;
    ik_errors(&h->pod);
    return h->pod.error;
}

void skel_pull_handle(IK_SKEL* skel, int16_t id, const coord3* offset) {
    IK_HANDLE* h = skel_find_handle(skel, id);
    if (!h || h->method != IK_METHOD_CCD) return;
    const SKEL_POD now = ik_pod_eval(h);
    // The goal is set from where the point is now, not from the old goal, so repeated offsets do
    // not pile up when the handle fails to follow. Null keeps the goal and just refreshes the pod.
    if (offset) h->pod.goal_position = ik_add(now.position, *offset);
    h->pod.position = now.position;
    mx_copy(h->pod.orientation, now.orientation);
    ik_errors(&h->pod);
}

void skel_set_ccd_axis(const coord3* axis) { ik_handle_module.ccd_axis = *axis; }

void skel_ccd_converge(boolean on) { ik_handle_module.converge = on ? 1 : 0; }

// Locks and the constraint-solver method ------------------------------------------------------

IK_SKEL_CONSTRAINT* skel_lock(IK_SKEL* skel, int16_t id, float position_weight, float orientation_weight,
                              const SKEL_POD* pod) {
    IK_HANDLE* h = skel_find_handle(skel, id);
    if (!h) return nullptr;
    // Other kinds are locked where they are now; the weights and the pod count only for CCD.
    if (h->kind != IK_HANDLE_CCD) {
        float target[3];
        skel_eval_handle(skel, id, target);
        return skel_constrain(skel, id, target);
    }
    h->pod.position_weight = position_weight;
    h->pod.orientation_weight = orientation_weight;
    const SKEL_POD held = pod ? *pod : ik_pod_eval(h);
    h->pod.goal_position = held.position;
    mx_copy(h->pod.goal_orientation, held.orientation);
    // A CCD handle is held by its goal and weights alone, with no record to hand back, so null
    // here is not a failure.
    return nullptr;
}

IK_SKEL_CONSTRAINT* skel_constrain(IK_SKEL* skel, int16_t id, const float target[3]) {
    IK_HANDLE* h = skel_find_handle(skel, id);
    if (!h) return nullptr;
    dfm_connector* connector = h->connector;
    dfm_constraint* constraint =
        dfm_create_constraint(1, &connector, 3, target, 3 * sizeof(float), equal_points, equal_points_jac);
    if (!constraint) return nullptr;
    auto* record = reinterpret_cast<IK_SKEL_CONSTRAINT*>(mm_pointer_create_clear_f(sizeof(IK_SKEL_CONSTRAINT)));
    if (!record) {
        dfm_free_constraint(constraint);
        return nullptr;
    }
    record->count = 1;
    record->handles[0] = h;
    record->constraint = constraint;
    record->enabled = 1;
    record->next = ik_handle_module.constraints;
    ik_handle_module.constraints = record;
    IK_JOINT_INFO info;
    if (skel_get_joint(skel, h->joint, &info)) {
        ++info.constraint_count;
        skel_set_joint(skel, h->joint, &info);
    }
    dfm_add_constraint(constraint);
    return record;
}

void skel_unconstrain(IK_SKEL_CONSTRAINT* record) {
    if (!record) return;
    for (int16_t i = 0; i < record->count && i < 2; ++i) {
        const IK_HANDLE* h = record->handles[i];
        IK_JOINT_INFO info;
        if (h && skel_get_joint(h->skel, h->joint, &info) && info.constraint_count > 0) {
            --info.constraint_count;
            skel_set_joint(h->skel, h->joint, &info);
        }
    }
    ik_lock_free(record);
}

void skel_enable_constraints(IK_SKEL* skel, boolean on) {
    if (on) {
        // The body enters the solver before its constraints and, when switched off, leaves after
        // them. A failed add leaves the flag at 0, so the next call tries again.
        if (skel->physobj && !skel->in_world && dfm_add_obj(skel->physobj)) skel->in_world = 1;
        for (IK_SKEL_CONSTRAINT* r = ik_handle_module.constraints; r; r = r->next)
            if (!r->enabled && ik_lock_of_skel(r, skel) && dfm_add_constraint(r->constraint)) r->enabled = 1;
        return;
    }
    for (IK_SKEL_CONSTRAINT* r = ik_handle_module.constraints; r; r = r->next)
        if (r->enabled && ik_lock_of_skel(r, skel)) {
            dfm_rem_constraint(r->constraint);
            r->enabled = 0;
        }
    if (skel->in_world) {
        dfm_rem_obj(skel->physobj);
        skel->in_world = 0;
    }
}

IK_SKEL_CONSTRAINT* skel_get_constraints() { return ik_handle_module.constraints; }

bool skel_handle_is_constrained(const IK_SKEL*, int16_t id) {
    for (const IK_SKEL_CONSTRAINT* r = ik_handle_module.constraints; r; r = r->next)
        for (int16_t i = 0; i < r->count && i < 2; ++i)
            if (r->handles[i] && r->handles[i]->id == id) return true;
    return false;
}

void skel_handle_jacobian(const IK_HANDLE* handle, smx* jacobian) {
    sparse_zero(jacobian);
    IK_SKEL* skel = handle->skel;
    if (jacobian->rows < 3) return;
    const SKEL_POD effector = ik_pod_eval(handle);
    const matrix* world = skel_dof_xforms(skel, 0);
    for (int16_t j = 0; j < skel_get_num_joints(skel); ++j) {
        const int16_t first = skel->var_index[j];
        if (first < 0 || !ik_bit_get(handle->mask, j)) continue;
        int16_t axes[3];
        float mins[3], maxs[3];
        const int16_t dofs = skel_get_dofs(skel, j, axes, mins, maxs);
        if (dofs == 0 || first + dofs > jacobian->cols) continue;
        const coord3 arm = ik_sub(effector.position, ik_row(world[j], 3));
        for (int16_t k = 0; k < dofs; ++k) {
            const coord3 a = ik_row(world[j], axes[k]);
            // How the handle moves per radian about a: an orientation follows the axis itself, a
            // point moves across its arm. Axis z with an arm of (2, 0, 0) gives (0, 2, 0).
            const coord3 column = handle->kind == IK_HANDLE_ORIENTATION ? a : ik_cross(a, arm);
            const float values[3] = {column.x, column.y, column.z};
            for (int16_t r = 0; r < 3; ++r) jacobian->data[r * jacobian->cols + first + k] = values[r];
        }
        sblk run;
        sparse_make_block(&run, first, static_cast<int16_t>(first + dofs - 1), 0, 2);
        sparse_add_block(jacobian, &run);
    }
}

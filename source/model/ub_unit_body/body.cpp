/*
 * Keeps private copies of the unit body's joints and dot walk and turns a pose into outline
 * points. Both walks go through the dot table in order, opening a level when a joint is entered
 * and closing it when the joint is left. One leaves translation to the matrix stack, the other
 * adds it up separately. The tables must be filled first, otherwise the walks return 0.
 */
#include "ub_unit_body/body.h"

#include "core/error_manager.h"
#include "core/memory_manager.h"

namespace {

ub_body_joint* body_joints;
ub_body_dot* body_dots;

} // namespace

bool bd_body_initialize() {
    // Earlier tables are released first, so initialising again does not leak them.
    bd_body_free();
    auto* j = reinterpret_cast<ub_body_joint*>(mm_pointer_create_clear_f(sizeof(ub_body_joint) * UB_JOINT_COUNT));
    auto* d = reinterpret_cast<ub_body_dot*>(mm_pointer_create_clear_f(sizeof(ub_body_dot) * UB_DOT_COUNT));
    // ub_unit_body_init returns true on error and must succeed before the geometry is copied. The
    // tables are published together, so a non-null body_dots implies body_joints too.
    if (j && d && !ub_unit_body_init() && ub_unit_body_joint_geometry(j)) {
        ub_unit_body_dot_geometry(d);
        body_joints = j;
        body_dots = d;
    } else {
        mm_pointer_dispose(reinterpret_cast<char*>(j));
        mm_pointer_dispose(reinterpret_cast<char*>(d));
    }
    return em_error_occurred_f();
}

void bd_body_free() {
    mm_pointer_dispose(reinterpret_cast<char*>(body_joints));
    mm_pointer_dispose(reinterpret_cast<char*>(body_dots));
    body_joints = nullptr;
    body_dots = nullptr;
}

bool bd_body_ready_f() { return body_dots != nullptr; }

int32_t bd_body_dot_points_get(const uq_quaternion* values, gm_3d_point_type* points) {
    if (!body_dots || !values || !points) return 0;
    const int16_t depth = um_top_of_stack_get_f();
    int32_t n = 0;
    um_push();
    for (int32_t i = 0; i < UB_DOT_COUNT; ++i) {
        const ub_body_dot& dot = body_dots[i];
        if (dot.step == UB_STEP_ENTER) {
            um_push();
            // Joint 0 is the root, whose offset is skipped so that the points stay relative to it.
            if (dot.joint != 0) {
                const UN_COORD3& o = body_joints[dot.joint].offset;
                um_translate(o.x, o.y, o.z);
            }
            uq_multmatrix(&values[dot.joint]);
        }
        // One record may enter, emit and leave; emitting before the pop places the dot in its own
        // joint's frame.
        if (dot.emit) um_xform(&points[n++], 1, &dot.position);
        if (dot.step == UB_STEP_LEAVE) um_pop();
    }
    // Restoring the saved depth also undoes the opening push.
    um_top_of_stack_set(depth);
    return n;
}

int32_t bd_unit_body_dot_points_get(const uq_quaternion* values, gm_3d_point_type* points) {
    if (!body_dots || !values || !points) return 0;
    struct BodyLevel {
        uq_quaternion rotation;
        int32_t x, y, z;
    };
    BodyLevel levels[UB_NEST_MAX + 1];
    levels[0] = {{16384, {0, 0, 0}}, 0, 0, 0};
    int32_t level = 0, n = 0;
    const int16_t depth = um_top_of_stack_get_f();
    um_push();
    // Starting from identity means the caller's current matrix does not affect these points,
    // unlike in bd_body_dot_points_get.
    um_identity();
    for (int32_t i = 0; i < UB_DOT_COUNT; ++i) {
        const ub_body_dot& dot = body_dots[i];
        if (dot.step == UB_STEP_ENTER) {
            ++level;
            levels[level] = levels[level - 1];
            um_push();
            uq_multiply(&levels[level].rotation, &levels[level - 1].rotation, &values[dot.joint]);
            if (dot.joint != 0) {
                gm_3d_point_type moved{};
                // The top matrix is still the parent's rotation here, which is what the offset
                // must be turned by; loading the joint's own rotation has to wait until
                // afterwards.
                um_xform(&moved, 1, &body_joints[dot.joint].offset);
                levels[level].x += moved.x;
                levels[level].y += moved.y;
                levels[level].z += moved.z;
            }
            int16_t m[4][4];
            um_load(uq_to_mx(m, &levels[level].rotation));
        }
        if (dot.emit) {
            gm_3d_point_type& p = points[n++];
            um_xform(&p, 1, &dot.position);
            p.x += levels[level].x;
            p.y += levels[level].y;
            p.z += levels[level].z;
        }
        if (dot.step == UB_STEP_LEAVE) {
            --level;
            um_pop();
        }
    }
    um_top_of_stack_set(depth);
    return n;
}

// IK handles and the cyclic-coordinate-descent solver. A handle ties a point fixed to one joint
// of an IK skeleton (and optionally that joint's frame) to a goal; one CCD sweep turns the
// joints of each handle's chain, children before parents, so that the points move toward their
// goals within the joint limits. Handle ids count up from 1 across all skeletons and wrap after
// 32767. A joint can be turned by at most 9 handles: a handle whose chain would pass that is not
// made. The constraint-solver method (locks of point and orientation handles) is kept for its
// callers; a handle has no connector, so its constraints are never made.
#pragma once

#include <cstdint>

#include "difman/difman.h"
#include "ik_skel/ik_skel.h"

enum : int16_t { IK_HANDLE_POINT = 0, IK_HANDLE_ORIENTATION = 1, IK_HANDLE_CCD = 2 };
enum : int16_t { IK_METHOD_CCD = 0, IK_METHOD_SOLVER = 1 };

// What the error computation works on.
struct PODATA {
    coord3 point;            // the effector in the joint's frame
    coord3 goal_position;    // world
    matrix goal_orientation; // rows: the goal's axes in world
    coord3 position;         // the effector now, world
    matrix orientation;      // rows: the joint's axes in world now
    float position_weight;
    float orientation_weight; // 0: no orientation goal
    float position_error;     // squared distance to the goal
    float orientation_error;
    float error; // last total
};

struct IK_HANDLE {
    int16_t id;
    int16_t kind;
    bitmask_type mask; // the chain: joints this handle may turn
    int16_t joint;
    dfm_connector* connector; // never set
    IK_SKEL* skel;
    PODATA pod;
    int16_t method;
    IK_HANDLE* next;
};

// What a CCD handle evaluates to, and what a lock holds it to.
struct SKEL_POD {
    coord3 position;
    matrix orientation;
};

// A lock of the constraint-solver method.
struct IK_SKEL_CONSTRAINT {
    int16_t zero;
    int16_t count; // handles used, 1
    IK_HANDLE* handles[2];
    dfm_constraint* constraint;
    boolean enabled; // the constraint is in the solver's world
    IK_SKEL_CONSTRAINT* next;
};

// Handles -----------------------------------------------------------------------------------
// Makes a handle of kind 0, 1 or 2 on the joint (or the phantom), its chain from the skeleton's
// anchor; for kinds 0 and 2 point is the effector in the joint's frame, and a null or zero point
// off the root means the joint's origin, seen from its parent. Returns its id, or -1 (nothing
// changed) for a record without skeleton, a bad kind or joint, a chain joint already turned by 9
// handles (reported), or when memory fails.
int16_t skel_make_handle(IK_SKEL* skel, int16_t kind, int16_t joint, const coord3* point = nullptr);
// The handle with that id, or null.
IK_HANDLE* skel_find_handle(const IK_SKEL* skel, int16_t id);
// Unregisters and frees the handle with its locks; false when there is none.
bool skel_delete_handle(IK_SKEL* skel, int16_t id);
void skel_handle_method(IK_SKEL* skel, int16_t id, int16_t method);
int16_t skel_get_anchor(const IK_SKEL* skel);
void skel_set_anchor(IK_SKEL* skel, int16_t joint);
// mask = the joint and its ancestors below the anchor (the phantom lets the root turn), without
// named-range interiors; empty when the anchor is -1 or not the phantom, the joint or one of its
// ancestors.
void skel_set_drag_mask(const IK_SKEL* skel, int16_t anchor, int16_t joint, uint32_t* mask);
// Copy a handle's chain out or in; false when there is no such handle.
bool skel_get_handle_mask(const IK_SKEL* skel, int16_t id, uint32_t* mask);
bool skel_set_handle_mask(IK_SKEL* skel, int16_t id, const uint32_t* mask);
// Adds to mask the chain of every handle whose chain meets the mask as given.
void skel_dependencies(const IK_SKEL* skel, uint32_t* mask);
// Sets the goals given (each may be null); an orientation is stored as its rotation matrix.
void skel_set_handle_goal(IK_SKEL* skel, int16_t id, const coord3* position, const float* position_weight,
                          const quaternion* orientation, const float* orientation_weight);
// Evaluates the handle from the current pose: kind 2 a SKEL_POD, kind 1 three floats (the
// rotation vector of the joint's world rotation), kind 0 the point in world (coord3). False
// when there is no such handle.
bool skel_eval_handle(IK_SKEL* skel, int16_t id, void* out);
// Evaluates every handle into its own position and orientation.
void skel_sync_handles(IK_SKEL* skel);
// "<internal name>.<id>" with blanks as '_', in a buffer the next call overwrites; empty when
// there is no such handle.
const char* skel_handle_name(const IK_SKEL* skel, int16_t id);

// CCD ---------------------------------------------------------------------------------------
// One sweep over the skeleton, children before parents.
void skel_ccd_solve(IK_SKEL* skel);
// Recomputes the handle's errors from what it holds and returns the total (0 without handle).
float skel_ccd_error(IK_SKEL* skel, int16_t id);
// Sweeps until the handle's point stops nearing its goal (64 sweeps at most), so a goal within
// the chain's reach is met at once; a sweep that takes the point away (limits on) is undone. A
// chain left short with its point beyond the goal's distance (a straight limb whose goal lies
// along it) is folded at its lowest joint that bends, within the limits while they are on, and
// solved again; the fold is kept only when it ends closer. Returns the squared distance left
// (0 without such a handle).
float skel_ccd_reach_f(IK_SKEL* skel, int16_t id);
// A CCD-method handle's goal becomes its point's place plus offset (null: the goal stays); the
// handle is evaluated and its errors recomputed. Other methods: nothing.
void skel_pull_handle(IK_SKEL* skel, int16_t id, const coord3* offset);
// Kept for callers; nothing reads it.
void skel_set_ccd_axis(const coord3* axis);
// Switches the warning, on standard error, when a handle's error grows.
void skel_ccd_converge(boolean on);

// Locks and the constraint-solver method ------------------------------------------------------
// A CCD handle: stores both weights and holds the handle at pod (null: where it is now);
// returns null. Kinds 0 and 1: constrains the handle where it is (skel_constrain).
IK_SKEL_CONSTRAINT* skel_lock(IK_SKEL* skel, int16_t id, float position_weight, float orientation_weight,
                              const SKEL_POD* pod);
// A lock of the handle to the 12-byte target; null (nothing kept) when its constraint cannot
// be made, as for a handle without connector.
IK_SKEL_CONSTRAINT* skel_constrain(IK_SKEL* skel, int16_t id, const float target[3]);
// Removes the lock from the solver and frees it; null is ignored.
void skel_unconstrain(IK_SKEL_CONSTRAINT* record);
// Puts the skeleton's solver object and locks into the solver's world, or takes them out.
void skel_enable_constraints(IK_SKEL* skel, boolean on);
// Every lock, newest first.
IK_SKEL_CONSTRAINT* skel_get_constraints();
bool skel_handle_is_constrained(const IK_SKEL* skel, int16_t id);
// jacobian (3 rows, a column per free axis of the active joints) = the handle's Jacobian; runs of
// columns outside the matrix are left out.
void skel_handle_jacobian(const IK_HANDLE* handle, smx* jacobian);

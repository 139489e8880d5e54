// The constraint solver: objects described only by a state vector, points on them evaluated by
// connectors, and constraints between those points. Each solving step turns the applied forces
// into state velocities (a first-order model: velocity = force x inverse mass x sensitivity)
// that keep the constraints satisfied, through Lagrange multipliers found by singular value
// decomposition; constraint drift and state limits are fed back; then a chosen integrator moves
// the states. One world per process holds at most 20 objects with 128 state values together and
// 15 constraints with 45 rows together; going past one is refused with an error on the stack.
// Creation answers null when memory fails.
#pragma once

#include <cstdint>

#include "core/types.h"
#include "difman/function_block.h"
#include "gen/sparse_matrix.h"

constexpr int16_t DFM_MAX_OBJECTS = 20;
constexpr int16_t DFM_MAX_CONSTRAINTS = 15;
constexpr int16_t DFM_MAX_ROWS = 45;
constexpr int16_t DFM_MAX_STATES = 128;
// The largest run of pool floats one Jacobian needs: a constraint's Jacobian, one product
// and one connector's Jacobian at full width, and the constraint's columns for one connector.
constexpr int32_t DFM_POOL_FLOATS = (2 * DFM_FB_MAX_DIMENSION + 3) * DFM_MAX_STATES + DFM_FB_MAX_DIMENSION * 3;

enum : int16_t { DFM_LIMITS_NONE = 0, DFM_LIMITS_VELOCITY = 1, DFM_LIMITS_FORCE = 2, DFM_LIMITS_CLAMP = 3 };
enum : int16_t { DFM_EULER = 0, DFM_RUNGE_KUTTA = 1, DFM_ADAPTIVE = 2, DFM_BULIRSCH_STOER = 3 };

// A connector's point: 1 one value, 2 and 3 three values.
enum CONN_TYPE : int16_t { CONN_SCALAR = 1, CONN_POINT = 2, CONN_FRAME_POINT = 3 };

struct dfm_connector;
struct dfm_physobj;

using dfm_state_len_function = int16_t (*)(dfm_physobj* object);
using dfm_get_state_function = void (*)(dfm_physobj* object, float* out);
using dfm_set_state_function = void (*)(dfm_physobj* object, const float* values);
using dfm_get_imass_function = void (*)(dfm_physobj* object, float* out);
using dfm_get_limits_function = void (*)(dfm_physobj* object, float* lower, float* upper);
// The step callback: whether solving goes on.
using dfm_solve_callback = boolean (*)(void* args);

struct dfm_physobj {
    void* data;
    dfm_state_len_function state_len;
    dfm_get_state_function get_state;
    dfm_set_state_function set_state;
    dfm_get_imass_function get_imass;
    dfm_get_limits_function get_limits; // may be null: no limits
    int16_t index;                      // first position of its state in the world's state
    int16_t connector_count;
    dfm_connector** connectors;
};

struct dfm_connector {
    CONN_TYPE type;
    dfm_physobj* object;
    fblock* block; // one input per state value of the object; 1 or 3 values
    void* data;    // owned copy
};

struct dfm_constraint {
    int16_t connector_count;
    dfm_connector* connectors[2];
    fblock* block; // input j fed by connector j; its Jacobian has a column per connector value
    void* data;    // owned copy
    boolean on;
};

// Objects ------------------------------------------------------------------------------------
// An object whose state the callbacks read and write (get_limits may be null); null when a
// required callback is missing (reported) or memory fails.
dfm_physobj* dfm_create_obj(dfm_state_len_function state_len, dfm_get_state_function get_state,
                            dfm_set_state_function set_state, dfm_get_imass_function get_imass,
                            dfm_get_limits_function get_limits);
int16_t dfm_obj_state_len(dfm_physobj* object);
void dfm_obj_getstate(dfm_physobj* object, float* out);
void dfm_obj_getimass(dfm_physobj* object, float* out);
// Nothing when the object has no limits callback.
void dfm_obj_getlimits(dfm_physobj* object, float* lower, float* upper);
// i + the object's first position in the world's state.
int16_t dfm_obj_index(const dfm_physobj* object, int16_t i);
void dfm_obj_setdata(dfm_physobj* object, void* data);
void* dfm_obj_getdata(const dfm_physobj* object);
// Gives the object its state and feeds each value to the matching input of its connectors.
void dfm_obj_setstate(dfm_physobj* object, const float* values);
// Adds k inputs to every connector of the object, then updates the world; false at the first failure.
bool dfm_obj_addvars(dfm_physobj* object, int16_t k);
// Takes the object out of the world, frees its connectors and the object; null is ignored.
void dfm_free_obj(dfm_physobj* object);

// Connectors ---------------------------------------------------------------------------------
// A connector of the object with a block of the object's state length and 1 (type 1) or 3
// values, appended to the object's list; null for another type (reported) or when memory fails.
dfm_connector* dfm_create_connector(dfm_physobj* object, CONN_TYPE type, dfm_fb_eval_function eval,
                                    dfm_fb_jacobian_function jacobian_fn);
bool dfm_connector_addvars(dfm_connector* connector, int16_t k);
// Replaces the owned copy of the data (length bytes; 0 or null data: none) and hands it to the
// block; false with the old copy kept when memory fails.
bool dfm_connector_data(dfm_connector* connector, int32_t length, const void* data);
// matrix (dimension x world state length) = the connector's Jacobian, its columns at the
// object's place in the world's state.
void dfm_connector_jacobian(dfm_connector* connector, smx* matrix);
// Adds force^T G (G the connector's Jacobian) to the forces on the object's state values;
// nothing for an object outside the world.
void dfm_apply_force(dfm_connector* connector, const float* force);
// Frees the block and data and removes the connector from its object's list; null is ignored.
void dfm_free_connector(dfm_connector* connector);

// Constraints --------------------------------------------------------------------------------
// A constraint of `dimension` rows (1..6) over count (1 or 2) connectors, owning a copy of
// length bytes of data, switched on; null (reported) for other counts or sizes, a missing
// connector, or when memory fails.
dfm_constraint* dfm_create_constraint(int16_t count, dfm_connector* const* connectors, int16_t dimension,
                                      const void* data, int32_t length, dfm_fb_eval_function eval,
                                      dfm_fb_jacobian_function jacobian_fn);
int16_t dfm_constraint_dimension(const dfm_constraint* constraint);
// matrix (dimension x world state length) = the constraint's Jacobian over the world's state.
void dfm_constraint_jacobian(dfm_constraint* constraint, smx* matrix);
// Evaluates the constraint into out (dimension values, when given); true when every value
// divided by scale^2 lies within +-1e-4.
bool dfm_constraint_satisfied(dfm_constraint* constraint, float* out);
// Takes the constraint out of the world, disconnects and frees it; null is ignored.
void dfm_free_constraint(dfm_constraint* constraint);

// The world ----------------------------------------------------------------------------------
// Sets up the world once (limit mode 0, Euler, scale 1); later calls return at once. The other
// world calls do it first themselves.
void dfm_init();
// Add, remove or switch, then rebuild the world's sizes, offsets and matrices. Adding past a
// capacity, or twice, is refused (false; capacities reported); removing an absent one does nothing.
bool dfm_add_obj(dfm_physobj* object);
void dfm_rem_obj(dfm_physobj* object);
bool dfm_add_constraint(dfm_constraint* constraint);
void dfm_rem_constraint(dfm_constraint* constraint);
void dfm_constraint_on(dfm_constraint* constraint, boolean on);
// Rebuilds the world from its objects and constraints; a world whose objects' states pass 128
// values together is reported and holds no state until that is mended.
void dfm_update();
// Adds the world's state length of values to the applied forces.
void dfm_add_force(const float* values);
// The world's state (state length values).
const float* dfm_get_state();
int16_t dfm_get_state_len();
// 0 none, 1 velocity feedback, 2 force feedback, 3 force clamp; others are ignored.
void dfm_limit_mode(int16_t mode);
int16_t dfm_get_limit_mode();
// 0 Euler, 1 fourth-order Runge-Kutta, 2 adaptive Runge-Kutta, 3 Bulirsch-Stoer (does nothing).
void dfm_integrator(int16_t integrator);
// The Bulirsch-Stoer integrator: does nothing.
void dfm_bulirsch(float step);
// A setting kept for callers; nothing reads it.
void dfm_svd(int16_t setting);
// Scale s: sensitivity 1 / s^2, feedback 0.1 x sensitivity. A scale of 0 or one that is not
// finite is refused (reported).
void dfm_set_scale(float scale);
float dfm_get_scale();
float dfm_get_sensitivity();
void dfm_set_feedback_k(float k);
float dfm_get_feedback_k();
// The integrators' step (0 at start); the adaptive one leaves its next step here.
void dfm_set_stepsize(float step);
float dfm_get_stepsize();
// Steps the world until the callback returns false (checked at each evaluation of the
// derivatives); without a callback, one step. args is handed to the callback.
void dfm_solve(dfm_solve_callback callback, void* args);

// Matrix pool: dense-backed matrices lent out last-in first-out ------------------------------
// Empties the pool; nothing can be lent until it is allocated.
void dfm_matrix_init();
// Makes the whole pool (DFM_POOL_FLOATS floats) free.
void dfm_matrix_allocate();
// matrix = a rows x cols matrix without blocks on the next pool floats; false (reported) when
// the pool has not that many left.
bool dfm_matrix_get(smx* matrix, int16_t rows, int16_t cols);
// Gives the matrix's floats back; calls must nest.
void dfm_matrix_unget(smx* matrix);

// The constraint solver's world: its objects and constraints, the global Jacobian, the Lagrange
// multipliers, feedback and limits, the integrators and the solving loop, and the matrix pool.
#include "difman/difman.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "core/error_manager.h"
#include "difman/numerical_recipes_internal.h"
#include "quaternion/matrix_stack.h"

namespace {

// Serves twice: as the share of the largest singular value below which dfm_multipliers_solve drops
// a value, and as the absolute speed at or below which dfm_derivs reports 0.
constexpr float DFM_TINY = 1e-4f;
// Stands for "no limit": no finite state lies beyond it, so the limit modes leave such a value
// alone.
constexpr float DFM_INFINITY = std::numeric_limits<float>::infinity();
// 1-based vectors of the world's state and of its constraint rows.
constexpr int32_t DFM_STATE_SLOTS = DFM_MAX_STATES + 1;
// The Numerical Recipes routines index from 1, so slot 0 stays unused and 45 rows need 46 slots.
constexpr int32_t DFM_ROW_SLOTS = DFM_MAX_ROWS + 1;

// Everything here is laid out by two running offsets: each object's index into the state-long
// arrays, and the rows of the constraints, packed in list order. dfm_update sets both, so it has
// to run after any change to the lists or sizes.
struct DFM_WORLD {
    int16_t object_count;
    dfm_physobj* objects[DFM_MAX_OBJECTS];
    int16_t constraint_count;
    dfm_constraint* constraints[DFM_MAX_CONSTRAINTS];
    // One value per row, 0-based, with the switched-on constraints packed first, matching the rows
    // of J.
    float errors[DFM_MAX_ROWS];
    int16_t row_offset[DFM_MAX_CONSTRAINTS];
    // Counts switched-off constraints too. Their share of J stays as zero rows at the bottom,
    // which give zero singular values and so no multipliers.
    int16_t rows;
    int16_t state_len;
    float state[DFM_MAX_STATES];
    float rates[DFM_MAX_STATES];
    // Collects forces until dfm_derivs has used them and sets them back to 0.
    float forces[DFM_MAX_STATES];
    float velocities[DFM_MAX_STATES];
    float imass[DFM_MAX_STATES];
    int16_t integrator;
    float lo[DFM_MAX_STATES];
    float hi[DFM_MAX_STATES];
    // Signed room from the state to each limit: with limits 0 and 10 and a state of 4, brake_lo is
    // -4 and brake_hi is 6. It goes stale when the state moves, so dfm_solve recomputes it after
    // each step in clamp mode.
    float brake_lo[DFM_MAX_STATES];
    float brake_hi[DFM_MAX_STATES];
    int16_t limit_mode;
    smx* J;
    smx* JW;
    smx* JWJt;
    // The decomposition works on the constraint rows only, which never pass 45.
    float A[DFM_ROW_SLOTS][DFM_ROW_SLOTS];
    float V[DFM_ROW_SLOTS][DFM_ROW_SLOTS];
    float b[DFM_ROW_SLOTS];
    float lambda[DFM_ROW_SLOTS];
    float scale;
    float sensitivity;
    float feedback_k;
    int16_t svd;
    dfm_solve_callback callback;
    void* callback_args;
    boolean running;
};

// Holds one set of working buffers for the process, so only one integration can be under way at a
// time.
struct DFM_MODULE_STATE {
    DFM_WORLD world;
    float stepsize;
    // The adaptive integrator's saved state, saved slope and trial state (1-based).
    float ysav[DFM_STATE_SLOTS];
    float dysav[DFM_STATE_SLOTS];
    float ytemp[DFM_STATE_SLOTS];
    bool initialized;
    // Values handed to the integrators this pass (their vectors were made for this many).
    int16_t integrating;
    bool derivatives_taken;
    float pool[DFM_POOL_FLOATS];
    // Stays 0 until dfm_matrix_allocate runs, which makes dfm_matrix_get refuse any matrix that
    // needs floats.
    int32_t pool_capacity;
    int32_t pool_top;
};

DFM_MODULE_STATE dfm_module;
DFM_WORLD& world = dfm_module.world;

// Whether the object's state lies inside the world's state as it was last laid out.
bool dfm_object_fits(dfm_physobj* object) {
    // Fails for an object with state values after dfm_update has refused an oversized world, since
    // state_len is then 0. It also fails if an object has grown past the end of the layout since
    // the last update.
    return object->index + std::max<int16_t>(dfm_obj_state_len(object), 0) <= world.state_len;
}

// J is null when there are no rows or no state, or when creating the matrices failed; the objects
// then move under the applied forces alone.
bool dfm_has_constraints() { return world.constraint_count > 0 && world.J; }

void dfm_matrices_free() {
    sparse_free(world.J);
    sparse_free(world.JW);
    sparse_free(world.JWJt);
    world.J = world.JW = world.JWJt = nullptr;
}

void dfm_brakes_compute() {
    for (int16_t i = 0; i < world.state_len; ++i) {
        world.brake_lo[i] = world.lo[i] - world.state[i];
        world.brake_hi[i] = world.hi[i] - world.state[i];
    }
}

// Feeds each state value to the matching input of every connector of the object.
void dfm_connectors_feed(dfm_physobj* object, const float* values) {
    const int16_t length = dfm_obj_state_len(object);
    for (int16_t c = 0; c < object->connector_count; ++c) {
        fblock* block = object->connectors[c]->block;
        for (int16_t i = 0; i < length && i < block->input_count; ++i) {
            const fbvector value{1, {values[i]}};
            dfm_fb_set_input(block, i, &value);
        }
    }
}

// Every object's state into the world's state, and on into its connectors.
void dfm_states_read() {
    for (int16_t o = 0; o < world.object_count; ++o) {
        dfm_physobj* object = world.objects[o];
        if (!dfm_object_fits(object)) continue;
        dfm_obj_getstate(object, world.state + object->index);
        dfm_connectors_feed(object, world.state + object->index);
    }
}

// Every object gets its part of values (0-based, laid out as the world's state).
void dfm_states_write(const float* values) {
    for (int16_t o = 0; o < world.object_count; ++o)
        if (dfm_object_fits(world.objects[o])) dfm_obj_setstate(world.objects[o], values + world.objects[o]->index);
}

// The global Jacobian: each active constraint's rows under the ones before it.
void dfm_jacobian_build() {
    // Rows are packed by switched-on constraints only: with dimensions 3 (on), 1 (off) and 2 (on),
    // the bands start at rows 0 and 3 and row 5 stays zero. dfm_feedback_apply must pack its
    // errors in the same order.
    smx* J = world.J;
    sparse_zero(J);
    int16_t offset = 0;
    for (int16_t i = 0; i < world.constraint_count; ++i) {
        dfm_constraint* constraint = world.constraints[i];
        if (!constraint->on) continue;
        const int16_t d = dfm_constraint_dimension(constraint);
        smx part;
        // When the pool has no room, this constraint and those after it keep zero rows for this
        // pass.
        if (!dfm_matrix_get(&part, d, J->cols)) return;
        dfm_constraint_jacobian(constraint, &part);
        std::copy(part.data, part.data + d * J->cols, J->data + offset * J->cols);
        // One band per constraint: blocks never overlap.
        const sblk band{offset, 0, d, J->cols};
        sparse_add_block(J, &band);
        // Giving the floats back inside the loop means the pool has to hold the needs of just one
        // constraint at a time.
        dfm_matrix_unget(&part);
        offset = static_cast<int16_t>(offset + d);
    }
}

// b = J (-imass o forces); A = J W J^T with W the inverse masses.
void dfm_assemble() {
    // The multipliers must make J W (forces + J^T lambda) = 0, hence the minus sign in t. With J =
    // [1 -1], inverse masses 1 and forces (2, 0): t = (-2, 0), b = -2, A = 2 and lambda = -1, so
    // the constraint adds (-1, 1) and both values end up with force 1.
    const int16_t n = world.state_len, rows = world.rows;
    float t[DFM_MAX_STATES];
    for (int16_t i = 0; i < n; ++i) t[i] = -world.imass[i] * world.forces[i];
    dfm_jacobian_build();
    sparse_x_column(world.b + 1, world.J, t, n);
    // The transpose is taken first and scaled afterwards, so J itself stays unscaled for the
    // product below and for dfm_velocities_compute and dfm_feedback_apply.
    sparse_transpose(world.JW, world.J);
    sparse_x_diag(world.JW, world.imass);
    sparse_x_sparse(world.JWJt, world.J, world.JW);
    for (int16_t r = 0; r < rows; ++r)
        for (int16_t c = 0; c < rows; ++c) world.A[r + 1][c + 1] = world.JWJt->data[r * rows + c];
}

// lambda from A lambda = b, small singular values dropped for a least-squares answer.
void dfm_multipliers_solve() {
    const int16_t rows = world.rows;
    // The routines take matrices as arrays of row pointers, so these point into the world's fixed
    // A and V.
    float* a[DFM_ROW_SLOTS];
    float* v[DFM_ROW_SLOTS];
    for (int32_t r = 0; r < DFM_ROW_SLOTS; ++r) {
        a[r] = world.A[r];
        v[r] = world.V[r];
    }
    float w[DFM_ROW_SLOTS] = {};
    // Overwrites A with the left singular vectors, which is why dfm_assemble fills A anew on each
    // pass.
    dfm_nr::svdcmp(a, rows, rows, w, v);
    // Infinite or NaN values are kept out of the maximum, as they would spoil the cutoff for the
    // sound ones.
    float wmax = 0.0f;
    for (int16_t j = 1; j <= rows; ++j)
        if (std::isfinite(w[j])) wmax = std::max(wmax, w[j]);
    // svbksb skips singular values that are exactly 0. Redundant or conflicting rows give tiny
    // ones, and dividing by them would blow the multipliers up. With a largest value of 2,
    // anything below 0.0002 is dropped.
    for (int16_t j = 1; j <= rows; ++j)
        if (!std::isfinite(w[j]) || w[j] < DFM_TINY * wmax) w[j] = 0.0f;
    dfm_nr::svbksb(a, w, v, rows, rows, world.b, world.lambda);
}

void dfm_limits_apply(float* values, int16_t mode) {
    // After dfm_set_scale this is 0.1 whatever the scale, because feedback_k is set to 0.1 x
    // sensitivity; dfm_set_feedback_k can change that.
    const float k = world.feedback_k / world.sensitivity;
    for (int16_t i = 0; i < world.state_len; ++i) {
        // Measured from world.state, which the integrators leave at the start of the step during
        // their trial evaluations, not from the trial state.
        const float s = world.state[i];
        // Here values are velocities: with hi = 10, a state of 12 and k = 0.1, the velocity loses
        // 0.2.
        if (mode == DFM_LIMITS_VELOCITY) {
            if (s < world.lo[i])
                values[i] += k * (world.lo[i] - s);
            else if (s > world.hi[i])
                values[i] -= k * (s - world.hi[i]);
        } else if (mode == DFM_LIMITS_FORCE) {
            // Here values are forces. Dividing by the sensitivity cancels the factor that
            // dfm_velocities_compute applies later, so with inverse mass 1 the added velocity
            // equals the overshoot.
            if (s < world.lo[i])
                values[i] += (world.lo[i] - s) / world.sensitivity;
            else if (s > world.hi[i])
                values[i] -= (s - world.hi[i]) / world.sensitivity;
        } else if (mode == DFM_LIMITS_CLAMP) {
            // Caps the applied force so that, with inverse mass 1 and a step of 1, it cannot carry
            // the state past a limit by itself: with sensitivity 1 and 6 units of room, a force of
            // 50 becomes 6. Constraint forces are added later and are not capped. The upper bound
            // is applied last and wins if the two cross.
            values[i] = std::min(std::max(values[i], world.brake_lo[i] / world.sensitivity),
                                 world.brake_hi[i] / world.sensitivity);
        }
    }
}

void dfm_velocities_compute() {
    const int16_t n = world.state_len;
    // Stays zero without constraints, so the sum below then holds the applied forces alone.
    float c[DFM_MAX_STATES] = {};
    if (dfm_has_constraints()) sparse_x_row(c, world.J, world.lambda + 1, n);
    for (int16_t i = 0; i < n; ++i) world.velocities[i] = (world.forces[i] + c[i]) * world.imass[i] * world.sensitivity;
}

// Pulls drifting constraints back: velocities -= feedback_k J^T errors.
void dfm_feedback_apply() {
    // Rows past the switched-on constraints must read 0, since the product below runs over all
    // world.rows.
    std::fill(world.errors, world.errors + DFM_MAX_ROWS, 0.0f);
    int16_t offset = 0;
    for (int16_t i = 0; i < world.constraint_count; ++i) {
        dfm_constraint* constraint = world.constraints[i];
        if (!constraint->on) continue;
        dfm_constraint_satisfied(constraint, world.errors + offset);
        offset = static_cast<int16_t>(offset + dfm_constraint_dimension(constraint));
    }
    if (offset == 0) return;
    float pull[DFM_MAX_STATES] = {};
    // Uses the J that dfm_assemble built earlier in the same pass, so feedback has to follow
    // assembly.
    sparse_x_row(pull, world.J, world.errors, world.rows);
    // With J = [1 -1], an error of 0.5 and feedback_k = 0.1, the velocities change by (-0.05,
    // +0.05), which shrinks the error. Inverse masses play no part here.
    for (int16_t i = 0; i < world.state_len; ++i) world.velocities[i] -= world.feedback_k * pull[i];
}

// The right-hand side of the world's motion, on 1-based vectors.
void dfm_derivs(float t, float* y, float* dydt) {
    dfm_module.derivatives_taken = true;
    // Later stages evaluate at a trial state, which the objects and their connectors must hold
    // before anything is computed from them. At t = 0 they already hold the step's starting state.
    if (world.integrator != DFM_EULER && t != 0.0f) dfm_states_write(y + 1);
    // Runs first so that the forces it applies count in this evaluation. A false answer does not
    // cut the step short: dfm_solve looks at running only after the step, so the last evaluation's
    // answer decides.
    if (world.callback) world.running = world.callback(world.callback_args);
    // The callback may have changed the world: what follows reads it again.
    if (world.limit_mode == DFM_LIMITS_FORCE || world.limit_mode == DFM_LIMITS_CLAMP)
        dfm_limits_apply(world.forces, world.limit_mode);
    if (dfm_has_constraints()) {
        dfm_assemble();
        dfm_multipliers_solve();
    }
    // Order matters from here: feedback corrects finished velocities, and velocity limits come
    // last so that they see the corrected ones.
    dfm_velocities_compute();
    if (dfm_has_constraints()) dfm_feedback_apply();
    if (world.limit_mode == DFM_LIMITS_VELOCITY) dfm_limits_apply(world.velocities, DFM_LIMITS_VELOCITY);
    // The callback may have resized the world, while y and dydt still have the length the
    // integrator started with.
    const int16_t n = std::min(world.state_len, dfm_module.integrating);
    for (int16_t i = 0; i < n; ++i)
        dydt[i + 1] = std::fabs(world.velocities[i]) <= DFM_TINY ? 0.0f : world.velocities[i];
    // Each evaluation starts from no force, so the callback has to apply its forces every time.
    // Forces added before dfm_solve act in the first evaluation only.
    std::fill(world.forces, world.forces + DFM_MAX_STATES, 0.0f);
}

// One step of size h by step doubling; x advances by the step taken, hnext is the next to try.
void dfm_rkqc(float* y, float* dydx, int32_t n, float* x, float htry, float eps, float* hnext) {
    // The error is measured against yscal for every value alike; with eps = 0.01, a difference of
    // up to 1.8 between the two results is accepted. errcon is about where safety x errmax^grow
    // reaches 4, so the next step grows at most about fourfold.
    constexpr float safety = 0.9f, grow = -0.2f, shrink = -0.25f, errcon = 6.0e-4f, yscal = 180.0f;
    float* ysav = dfm_module.ysav;
    float* dysav = dfm_module.dysav;
    float* ytemp = dfm_module.ytemp;
    const float xsav = *x;
    // The trials overwrite y and dydx, so each retry starts again from these copies.
    std::copy(y + 1, y + n + 1, ysav + 1);
    std::copy(dydx + 1, dydx + n + 1, dysav + 1);
    float h = htry;
    for (;;) {
        // Takes two half steps into y, then one full step into ytemp; their difference estimates
        // the error.
        const float hh = 0.5f * h;
        dfm_nr::rk4(ysav, dysav, n, xsav, hh, ytemp, dfm_derivs);
        *x = xsav + hh;
        dfm_derivs(*x, ytemp, dydx);
        dfm_nr::rk4(ytemp, dydx, n, *x, hh, y, dfm_derivs);
        *x = xsav + h;
        // True when h is too small to change x in float precision; without this exit the loop
        // could shrink h forever.
        const bool stalled = *x == xsav;
        if (stalled) std::fputs("Step size too small in routine RKQC", stderr);
        dfm_nr::rk4(ysav, dysav, n, xsav, h, ytemp, dfm_derivs);
        float errmax = 0.0f;
        for (int32_t i = 1; i <= n; ++i) {
            ytemp[i] = y[i] - ytemp[i];
            errmax = std::max(errmax, std::fabs(ytemp[i] / yscal));
        }
        errmax /= eps;
        // A step that no longer advances, or an error that is no number, cannot be improved on.
        if (errmax <= 1.0f || stalled || std::isnan(errmax)) {
            *hnext = errmax > errcon ? safety * h * std::pow(errmax, grow) : 4.0f * h;
            break;
        }
        // Example: an errmax of 16 gives 16^-0.25 = 0.5, so the retry uses 0.45 h.
        h = safety * h * std::pow(errmax, shrink);
    }
    // ytemp now holds half-step result minus full-step result. For a fourth-order method a
    // fifteenth of that is the leading error left in y, so adding it gains an order of accuracy.
    for (int32_t i = 1; i <= n; ++i) y[i] += ytemp[i] / 15.0f;
}

// Integrates y from 0 to h with tolerance 0.01; returns the last proposed step.
float dfm_odeint(float* y, int32_t n, float h) {
    constexpr int32_t max_steps = 10000;
    constexpr float eps = 0.01f;
    const float x1 = 0.0f, x2 = h, hmin = h * 0.01f;
    float dydx[DFM_STATE_SLOTS] = {};
    float x = x1, step = h, hnext = h;
    for (int32_t steps = 1; steps <= max_steps; ++steps) {
        dfm_derivs(x, y, dydx);
        // Shortens a step that would overshoot the end: with h = 1, x = 0.7 and step = 0.5, the
        // step becomes 0.3. The product form also works for a negative h.
        if ((x + step - x2) * (x + step - x1) > 0.0f) step = x2 - x;
        dfm_rkqc(y, dydx, n, &x, step, eps, &hnext);
        // Also ends the loop after one pass when h is 0, as the product is then 0.
        if ((x - x2) * (x2 - x1) >= 0.0f) return hnext;
        // Only reports; the integration goes on with the small step.
        if (std::fabs(hnext) <= std::fabs(hmin)) std::fputs("Step size too small in ODEINT", stderr);
        step = hnext;
    }
    // y then holds the state reached so far, short of h, and the caller still uses it.
    std::fputs("Too many steps in routine ODEINT", stderr);
    return hnext;
}

// One step of the chosen integrator from the world's state.
void dfm_integrate(float h) {
    const int16_t n = world.state_len;
    // Must be set before any evaluation, as dfm_derivs bounds its writes to dydt by it.
    dfm_module.integrating = n;
    float y[DFM_STATE_SLOTS] = {}, dydx[DFM_STATE_SLOTS] = {}, yout[DFM_STATE_SLOTS] = {};
    std::copy(world.state, world.state + n, y + 1);
    switch (world.integrator) {
    case DFM_EULER:
        dfm_derivs(0.0f, y, dydx);
        std::copy(dydx + 1, dydx + n + 1, world.rates);
        // Euler evaluates once, at the start of the step, and moves the world's state directly.
        for (int16_t i = 0; i < n; ++i) world.state[i] += world.rates[i] * h;
        return;
    case DFM_RUNGE_KUTTA:
        dfm_derivs(0.0f, y, dydx);
        std::copy(dydx + 1, dydx + n + 1, world.rates);
        // Makes three further evaluations, so the callback runs four times per step in this mode.
        dfm_nr::rk4(y, dydx, n, 0.0f, h, yout, dfm_derivs);
        break;
    case DFM_ADAPTIVE:
        // The proposal replaces the step size, so the next pass of dfm_solve integrates over that
        // span rather than the one the caller set.
        dfm_module.stepsize = dfm_odeint(y, n, h);
        std::copy(y + 1, y + n + 1, yout + 1);
        break;
    // DFM_BULIRSCH_STOER ends here and leaves the state as it was.
    default: return;
    }
    // A callback that shrank the world leaves fewer values to store than were integrated.
    std::copy(yout + 1, yout + std::min(n, world.state_len) + 1, world.state);
}

template <class T>
bool dfm_list_holds(T* const* list, int16_t count, const T* item) {
    return std::find(list, list + count, item) != list + count;
}

// Takes item out of list[0..count); true when it was there.
template <class T>
bool dfm_list_remove(T** list, int16_t& count, const T* item) {
    // Keeps the order of the remaining items, which decides the state and row offsets in the next
    // dfm_update.
    T** kept = std::remove(list, list + count, item);
    if (kept == list + count) return false;
    count = static_cast<int16_t>(kept - list);
    return true;
}

// The world, set up first when it is not yet.
DFM_WORLD& dfm_world() {
    dfm_init();
    return world;
}

// Whether `more` fits beside `used` within the world's limit; reported when not.
bool dfm_room(int32_t used, int32_t more, int32_t limit, const char* what) {
    if (used + more <= limit) return true;
    em_error_report_with_string("The constraint solver holds at most %d %s", limit, what);
    return false;
}

} // namespace

// Objects' state ---------------------------------------------------------------------------------

void dfm_obj_setstate(dfm_physobj* object, const float* values) {
    object->set_state(object, values);
    dfm_connectors_feed(object, values);
}

void dfm_apply_force(dfm_connector* connector, const float* force) {
    dfm_physobj* object = connector->object;
    // An object outside the world has no valid index to add forces at.
    if (!dfm_list_holds(world.objects, world.object_count, object)) return;
    fblock* block = connector->block;
    // Evaluates at the inputs last fed to the block, so the Jacobian belongs to the state the
    // object was last given.
    dfm_fb_eval(block, nullptr);
    dfm_fb_eval_jac(block);
    const smx* g = block->jacobian;
    if (g->cols > DFM_MAX_STATES) return;
    float pushed[DFM_MAX_STATES];
    sparse_x_row(pushed, g, force, g->rows);
    // Example: an object at index 6 with two state values receives its share in forces[6] and
    // forces[7].
    for (int16_t i = 0; i < g->cols && object->index + i < world.state_len; ++i)
        world.forces[object->index + i] += pushed[i];
}

// The world ------------------------------------------------------------------------------------

void dfm_init() {
    if (dfm_module.initialized) return;
    // Set before the rest because dfm_set_scale calls dfm_init again, which would otherwise
    // recurse without end.
    dfm_module.initialized = true;
    world = DFM_WORLD{};
    world.limit_mode = DFM_LIMITS_NONE;
    world.integrator = DFM_EULER;
    dfm_set_scale(1.0f);
    dfm_matrix_init();
}

void dfm_update() {
    dfm_init();
    // Summed in 32 bits and capped per index, so an oversized world is detected below instead of
    // overflowing. Lengths 3, 4 and 3 give indexes 0, 3 and 7 and n = 10.
    int32_t n = 0;
    for (int16_t o = 0; o < world.object_count; ++o) {
        world.objects[o]->index = static_cast<int16_t>(std::min<int32_t>(n, DFM_MAX_STATES));
        n += std::max<int16_t>(dfm_obj_state_len(world.objects[o]), 0);
    }
    // Freed before the size check, so a refused world keeps no matrices of the old size.
    dfm_matrices_free();
    if (n > DFM_MAX_STATES) {
        em_error_report_with_string(
            "The constraint solver's objects hold %d state values together; it takes at most %d", n, DFM_MAX_STATES);
        world.state_len = 0;
        return;
    }
    world.state_len = static_cast<int16_t>(n);
    // Forces are laid out as the state was: a new layout starts without any.
    std::fill(world.forces, world.forces + DFM_MAX_STATES, 0.0f);
    int16_t rows = 0, active = 0;
    for (int16_t i = 0; i < world.constraint_count; ++i) {
        const int16_t d = dfm_constraint_dimension(world.constraints[i]);
        world.row_offset[i] = active;
        if (world.constraints[i]->on) active = static_cast<int16_t>(active + d);
        rows = static_cast<int16_t>(rows + d);
    }
    world.rows = rows;
    if (rows > 0 && n > 0) {
        world.J = sparse_create(rows, world.state_len);
        world.JW = sparse_create(rows, world.state_len);
        world.JWJt = sparse_create(rows, rows);
        // All three or none: dfm_has_constraints tests J alone.
        if (!world.J || !world.JW || !world.JWJt) dfm_matrices_free();
    }
    // Frees the whole pool, so no matrix lent earlier may be used after an update.
    dfm_matrix_allocate();
    // Objects without a limits callback write nothing here, so stale limits from an earlier layout
    // must be cleared first.
    std::fill(world.lo, world.lo + DFM_MAX_STATES, -DFM_INFINITY);
    std::fill(world.hi, world.hi + DFM_MAX_STATES, DFM_INFINITY);
    dfm_states_read();
    for (int16_t o = 0; o < world.object_count; ++o) {
        dfm_physobj* object = world.objects[o];
        if (!dfm_object_fits(object)) continue;
        dfm_obj_getimass(object, world.imass + object->index);
        dfm_obj_getlimits(object, world.lo + object->index, world.hi + object->index);
    }
    // Needs both the state and the limits read above.
    if (world.limit_mode == DFM_LIMITS_CLAMP) dfm_brakes_compute();
}

bool dfm_add_obj(dfm_physobj* object) {
    dfm_init();
    if (dfm_list_holds(world.objects, world.object_count, object)) return false;
    if (!dfm_room(world.object_count, 1, DFM_MAX_OBJECTS, "objects") ||
        !dfm_room(world.state_len, std::max<int16_t>(dfm_obj_state_len(object), 0), DFM_MAX_STATES, "state values"))
        return false;
    // The world keeps the pointer only, so the object must stay alive until it is removed.
    world.objects[world.object_count++] = object;
    dfm_update();
    return true;
}

void dfm_rem_obj(dfm_physobj* object) {
    dfm_init();
    if (dfm_list_remove(world.objects, world.object_count, object)) dfm_update();
}

bool dfm_add_constraint(dfm_constraint* constraint) {
    dfm_init();
    if (dfm_list_holds(world.constraints, world.constraint_count, constraint)) return false;
    // Switched-off constraints count against the row limit too, since world.rows includes them.
    if (!dfm_room(world.constraint_count, 1, DFM_MAX_CONSTRAINTS, "constraints") ||
        !dfm_room(world.rows, dfm_constraint_dimension(constraint), DFM_MAX_ROWS, "constraint rows"))
        return false;
    world.constraints[world.constraint_count++] = constraint;
    dfm_update();
    return true;
}

void dfm_rem_constraint(dfm_constraint* constraint) {
    dfm_init();
    if (dfm_list_remove(world.constraints, world.constraint_count, constraint)) dfm_update();
}

void dfm_constraint_on(dfm_constraint* constraint, boolean on) {
    dfm_init();
    constraint->on = on ? 1 : 0;
    // Any update clears the applied forces, so switching a constraint drops those added since the
    // last evaluation.
    dfm_update();
}

void dfm_add_force(const float* values) {
    dfm_init();
    for (int16_t i = 0; i < world.state_len; ++i) world.forces[i] += values[i];
}

const float* dfm_get_state() { return dfm_world().state; }

int16_t dfm_get_state_len() { return dfm_world().state_len; }

void dfm_limit_mode(int16_t mode) {
    dfm_init();
    if (mode < DFM_LIMITS_NONE || mode > DFM_LIMITS_CLAMP) return;
    world.limit_mode = mode;
    // The room is kept up to date only in clamp mode, so it must be computed on entering it.
    if (mode == DFM_LIMITS_CLAMP) dfm_brakes_compute();
}

int16_t dfm_get_limit_mode() { return dfm_world().limit_mode; }

void dfm_integrator(int16_t integrator) {
    dfm_init();
    if (integrator >= DFM_EULER && integrator <= DFM_BULIRSCH_STOER) world.integrator = integrator;
}

void dfm_bulirsch(float) {}

void dfm_svd(int16_t setting) { dfm_world().svd = setting; }

void dfm_set_scale(float scale) {
    dfm_init();
    // A refused scale leaves the earlier values in force. Negative ones pass, as only the square
    // is used.
    if (scale == 0.0f || !std::isfinite(scale)) {
        em_error_report_with_string("The constraint solver's scale must be a number other than 0");
        return;
    }
    world.scale = scale;
    world.sensitivity = 1.0f / (scale * scale);
    // Overwrites a gain set through dfm_set_feedback_k, so set the scale first. Scale 2 gives
    // sensitivity 0.25 and feedback 0.025.
    world.feedback_k = 0.1f * world.sensitivity;
}

float dfm_get_scale() { return dfm_world().scale; }

float dfm_get_sensitivity() { return dfm_world().sensitivity; }

void dfm_set_feedback_k(float k) { dfm_world().feedback_k = k; }

float dfm_get_feedback_k() { return dfm_world().feedback_k; }

// Needs no dfm_init: the step lies outside the world, so the reset there does not touch it.
void dfm_set_stepsize(float step) { dfm_module.stepsize = step; }

float dfm_get_stepsize() { return dfm_module.stepsize; }

void dfm_solve(dfm_solve_callback callback, void* args) {
    dfm_init();
    world.callback = callback;
    world.callback_args = args;
    world.running = 1;
    while (world.running) {
        // The matrix stack is brought back to this level after the step, even if the callback left
        // pushes behind.
        const int16_t level = mx_top_of_stack_get_f();
        mx_push();
        // Without a callback nothing sets running again, so the loop ends after this step.
        if (!callback) world.running = 0;
        // Read afresh each step, so changes made to the objects between steps are picked up.
        dfm_states_read();
        dfm_module.derivatives_taken = false;
        dfm_integrate(dfm_module.stepsize);
        // An integrator that took no derivatives never asked the callback: ask it here.
        if (callback && !dfm_module.derivatives_taken) world.running = callback(args);
        // Besides moving the objects, this replaces the trial states that the Runge-Kutta stages
        // left in them.
        dfm_states_write(world.state);
        if (world.limit_mode == DFM_LIMITS_CLAMP) dfm_brakes_compute();
        mx_top_of_stack_set(level);
    }
    world.callback = nullptr;
    world.callback_args = nullptr;
}

// Matrix pool ----------------------------------------------------------------------------------

void dfm_matrix_init() {
    dfm_module.pool_capacity = 0;
    dfm_module.pool_top = 0;
}

void dfm_matrix_allocate() {
    dfm_module.pool_capacity = DFM_POOL_FLOATS;
    dfm_module.pool_top = 0;
}

bool dfm_matrix_get(smx* matrix, int16_t rows, int16_t cols) {
    // Widened first, because the product of two 16-bit sizes can pass the 16-bit range.
    const int32_t need = int32_t{rows} * cols;
    if (rows < 0 || cols < 0 || dfm_module.pool_top + need > dfm_module.pool_capacity) {
        em_error_report_with_string("The constraint solver's matrix pool has no room for %d x %d values", rows, cols);
        return false;
    }
    matrix->rows = rows;
    matrix->cols = cols;
    matrix->is_identity = 0;
    matrix->block_count = 0;
    // The floats are not cleared and may hold values from an earlier loan.
    matrix->data = dfm_module.pool + dfm_module.pool_top;
    dfm_module.pool_top += need;
    return true;
}

void dfm_matrix_unget(smx* matrix) {
    const int32_t size = int32_t{matrix->rows} * matrix->cols;
    // Only the topmost loan moves the top. With A of 10 floats and then B of 6, giving back A
    // first does nothing, and giving back B then leaves the top at 10. The matrix's rows and cols
    // must still be as lent.
    if (matrix->data == dfm_module.pool + dfm_module.pool_top - size) dfm_module.pool_top -= size;
}

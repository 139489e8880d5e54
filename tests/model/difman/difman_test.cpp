/*
 * Small bodies held by the tests are run through the constraint solver and their state is checked
 * after each solve. The solver reaches a body through callbacks, connectors pass on its first
 * three values, and constraints compute their error from the connectors. A typical test adds a
 * body, connects and constrains it, adds a force, solves, and then reads the state that was
 * written back. The fixture's lists hold what has to be released at the end, so a test that frees
 * an object or constraint itself must also take it off its list.
 */
#include "difman/difman.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <utility>
#include <vector>

#include "core/error_manager.h"
#include "host/memory/memory.h"

namespace {

// A body whose state the solver moves: its values, inverse masses and limits.
struct Body {
    explicit Body(std::vector<float> s, std::vector<float> m = {}, std::vector<float> l = {}, std::vector<float> h = {})
        : state(std::move(s)), imass(std::move(m)), lo(std::move(l)), hi(std::move(h)) {}
    std::vector<float> state;
    std::vector<float> imass;
    std::vector<float> lo;
    std::vector<float> hi;
    int set_calls = 0;
};

// The cast relies on the data pointer having been set to a Body; each callback below goes through
// here.
Body& body_of(dfm_physobj* object) { return *static_cast<Body*>(dfm_obj_getdata(object)); }
// The length comes from the state alone, so the other vectors must hold as many values as the
// state whenever their callbacks are in use.
int16_t body_length(dfm_physobj* object) { return static_cast<int16_t>(body_of(object).state.size()); }
void body_state_get(dfm_physobj* object, float* out) {
    std::copy(body_of(object).state.begin(), body_of(object).state.end(), out);
}
void body_state_set(dfm_physobj* object, const float* values) {
    Body& body = body_of(object);
    std::copy(values, values + body.state.size(), body.state.begin());
    // Counting the writes lets a test tell how often the solver stored a state, even when the
    // values did not change.
    ++body.set_calls;
}
void body_imass(dfm_physobj* object, float* out) {
    std::copy(body_of(object).imass.begin(), body_of(object).imass.end(), out);
}
void body_limits(dfm_physobj* object, float* lo, float* hi) {
    std::copy(body_of(object).lo.begin(), body_of(object).lo.end(), lo);
    std::copy(body_of(object).hi.begin(), body_of(object).hi.end(), hi);
}

// A three-value connector at the body's first three state values.
void point_eval(fblock* block, fbvector* out, void*) {
    // Each state value arrives as an input of its own with one value, so the loop reads value 0 of
    // inputs 0, 1 and 2 rather than three values of one input.
    for (int16_t i = 0; i < 3; ++i) out->values[i] = dfm_fb_get_input(block, i)->values[0];
}
void point_jacobian(fblock*, smx* out, void*) {
    for (int16_t i = 0; i < 3; ++i) {
        // The output equals the input, so the derivative is the identity. Rows are cols floats
        // apart: with three columns the ones land at 0, 4 and 8.
        out->data[i * out->cols + i] = 1.0f;
        // The sparse matrix keeps a list of its filled blocks beside the data, so each written
        // entry is also registered, here as a block of one row and one column.
        const sblk one{i, i, 1, 1};
        sparse_add_block(out, &one);
    }
}

// Constraint on one point: its x is 0.
void x_zero_eval(fblock* block, fbvector* out, void*) { out->values[0] = dfm_fb_get_input(block, 0)->values[0]; }
// The constraint's value is x itself, so its derivative is 1 by x and 0 by y and z; only the first
// entry is filled.
void x_zero_jacobian(fblock*, smx* out, void*) {
    out->data[0] = 1.0f;
    const sblk one{0, 0, 1, 1};
    sparse_add_block(out, &one);
}

// Constraint on two points: their x are equal.
void same_x_eval(fblock* block, fbvector* out, void*) {
    out->values[0] = dfm_fb_get_input(block, 0)->values[0] - dfm_fb_get_input(block, 1)->values[0];
}
// Columns 0 to 2 belong to the first point and 3 to 5 to the second. The value is the first x
// minus the second, which gives 1 at column 0 and -1 at column 3. A single block spans the whole
// row, zeros included.
void same_x_jacobian(fblock*, smx* out, void*) {
    out->data[0] = 1.0f;
    out->data[3] = -1.0f;
    const sblk row{0, 0, 1, 6};
    sparse_add_block(out, &row);
}

class ConstraintSolver : public ::testing::Test {
protected:
    // With scale, step size and inverse mass all 1, a force of 1 moves a free value by 1. The
    // expected numbers in most tests build on this, so a test that needs other settings makes them
    // after this point.
    void SetUp() override {
        em_error_reset();
        dfm_init();
        dfm_limit_mode(DFM_LIMITS_NONE);
        dfm_integrator(DFM_EULER);
        dfm_set_scale(1.0f);
        dfm_set_stepsize(1.0f);
    }
    void TearDown() override {
        // Failing allocations are switched off first, in case a test ended while they were still
        // armed.
        hm_allocation_fail_after(0);
        // Constraints read from connectors on the objects, so they are released before the
        // objects.
        for (dfm_constraint* c : constraints_) dfm_free_constraint(c);
        for (dfm_physobj* o : objects_) dfm_free_obj(o);
        EXPECT_EQ(dfm_get_state_len(), 0) << "the world is empty again";
        em_error_reset();
    }

    // A body that lives as long as the test's world does.
    Body& body(std::vector<float> state, std::vector<float> imass = {}, std::vector<float> lo = {},
               std::vector<float> hi = {}) {
        return bodies_.emplace_back(std::move(state), std::move(imass), std::move(lo), std::move(hi));
    }
    // The body in the world, with its limits when limited.
    dfm_physobj* add(Body& body, bool limited = false) {
        // Bodies without given inverse masses get 1 for each state value, which also gives
        // body_imass the right number of values to copy.
        if (body.imass.empty()) body.imass.assign(body.state.size(), 1.0f);
        // A null limits callback makes an object without limits, whatever lo and hi hold.
        dfm_physobj* object =
            dfm_create_obj(body_length, body_state_get, body_state_set, body_imass, limited ? body_limits : nullptr);
        EXPECT_NE(object, nullptr);
        // The body is attached before the object enters the world, because the callbacks find the
        // state only through this pointer.
        dfm_obj_setdata(object, &body);
        // The object is listed before it is added, so it is released even if the world refuses it.
        objects_.push_back(object);
        EXPECT_TRUE(dfm_add_obj(object));
        return object;
    }
    // The body needs at least three state values, since point_eval reads three inputs.
    dfm_connector* point(dfm_physobj* object) {
        dfm_connector* c = dfm_create_connector(object, CONN_POINT, point_eval, point_jacobian);
        EXPECT_NE(c, nullptr);
        return c;
    }
    // Each constraint made here has one row and no target data. With add false it stays out of the
    // world but is still listed for release, which lets a test check the refusal itself.
    dfm_constraint* constrain(int16_t count, dfm_connector* const* connectors, dfm_fb_eval_function eval,
                              dfm_fb_jacobian_function jacobian, bool add = true) {
        dfm_constraint* c = dfm_create_constraint(count, connectors, 1, nullptr, 0, eval, jacobian);
        EXPECT_NE(c, nullptr);
        constraints_.push_back(c);
        if (add) {
            EXPECT_TRUE(dfm_add_constraint(c));
        }
        return c;
    }
    // The moves of a body on a plane x = 0 pushed by (1, 1, 0), with `copies` equal constraints.
    std::vector<float> pushed_on_plane(int copies, float x) {
        Body& body = this->body({x, 0, 0});
        dfm_physobj* object = add(body);
        dfm_connector* p = point(object);
        // All copies share one connector, and a connector feeds at most four constraints, so
        // copies must not exceed four.
        for (int i = 0; i < copies; ++i) constrain(1, &p, x_zero_eval, x_zero_jacobian);
        const float force[3] = {1, 1, 0};
        dfm_add_force(force);
        dfm_solve(nullptr, nullptr);
        EXPECT_FALSE(em_error_occurred_f());
        // The world is emptied here so that a test can call this helper twice and compare the
        // results. This frees all constraints in the list, including those a test made before the
        // call, and clearing the list keeps TearDown from freeing them again.
        for (dfm_constraint* c : constraints_) dfm_free_constraint(c);
        constraints_.clear();
        dfm_free_obj(object);
        // The object was the last one added, so the last entry is the one to drop. The body stays
        // in bodies_, which is why its state can still be returned.
        objects_.pop_back();
        return body.state;
    }

    // A deque keeps references to its elements valid while it grows at the end. The objects hold
    // pointers to these bodies, and a vector would move them when it reallocates.
    std::deque<Body> bodies_;
    std::vector<dfm_physobj*> objects_;
    std::vector<dfm_constraint*> constraints_;
};

TEST_F(ConstraintSolver, ScaleSetsSensitivityAndFeedback) {
    dfm_set_scale(2.0f);
    EXPECT_FLOAT_EQ(dfm_get_scale(), 2.0f);
    // Scale 2 gives 1 / 4 = 0.25 for the sensitivity and 0.1 / 4 = 0.025 for the feedback.
    EXPECT_FLOAT_EQ(dfm_get_sensitivity(), 0.25f);
    EXPECT_FLOAT_EQ(dfm_get_feedback_k(), 0.025f);
    // A scale of zero is refused with an error, and the values derived from the earlier scale stay
    // in force.
    dfm_set_scale(0.0f);
    EXPECT_TRUE(em_error_occurred_f());
    EXPECT_FLOAT_EQ(dfm_get_sensitivity(), 0.25f);
}

TEST_F(ConstraintSolver, WithoutConstraintsAStepMovesByForceTimesInverseMassSensitivityAndStep) {
    Body& body = this->body({1, 2, 3}, {1, 0.5f, 2});
    add(body);
    dfm_set_scale(2.0f);
    dfm_set_stepsize(0.5f);
    const float force[3] = {0.4f, 0.4f, -0.2f};
    dfm_add_force(force);
    dfm_solve(nullptr, nullptr);
    // The moves are 0.05, 0.025 and -0.05, so the state ends at 1.05, 2.025 and 2.95.
    EXPECT_FLOAT_EQ(body.state[0], 1 + 0.4f * 1 * 0.25f * 0.5f);
    EXPECT_FLOAT_EQ(body.state[1], 2 + 0.4f * 0.5f * 0.25f * 0.5f);
    EXPECT_FLOAT_EQ(body.state[2], 3 - 0.2f * 2 * 0.25f * 0.5f);
    // The world's own state vector and the body must hold the same float after the step, so this
    // comparison is exact.
    EXPECT_EQ(dfm_get_state()[2], body.state[2]);

    // The forces were used up.
    const std::vector<float> after = body.state;
    dfm_solve(nullptr, nullptr);
    EXPECT_EQ(body.state, after);
}

TEST_F(ConstraintSolver, VelocitiesOfAtMostOneTenThousandthAreTakenAsRest) {
    Body& body = this->body({0, 0});
    add(body);
    // Mass, sensitivity and step are all 1 here, so these forces are also the velocities. The
    // first sits on the threshold and is dropped; the second is above it and passes in full.
    const float force[2] = {1e-4f, 2e-4f};
    dfm_add_force(force);
    dfm_solve(nullptr, nullptr);
    EXPECT_EQ(body.state[0], 0.0f);
    EXPECT_FLOAT_EQ(body.state[1], 2e-4f);
}

TEST_F(ConstraintSolver, AConstraintTakesOutTheForceAlongItAndDuplicatesActAsOne) {
    const std::vector<float> once = pushed_on_plane(1, 0.0f);
    EXPECT_NEAR(once[0], 0.0f, 1e-6f);
    EXPECT_NEAR(once[1], 1.0f, 1e-6f);
    // Two equal constraints give two identical Jacobian rows, so the split of the constraint force
    // between them is not unique. The motion must still be that of a single constraint.
    const std::vector<float> twice = pushed_on_plane(2, 0.0f);
    EXPECT_NEAR(twice[0], once[0], 1e-6f);
    EXPECT_NEAR(twice[1], once[1], 1e-6f);
    EXPECT_NEAR(twice[2], 0.0f, 1e-6f);
}

TEST_F(ConstraintSolver, DriftFromAConstraintIsFedBack) {
    // x = 0.5 violates x = 0: feedback 0.1 pulls it by 0.05 in a step of 1.
    const std::vector<float> moved = pushed_on_plane(1, 0.5f);
    // The push of 1 along x is cancelled entirely, so only the feedback moves x: 0.5 - 0.05 =
    // 0.45.
    EXPECT_NEAR(moved[0], 0.45f, 1e-6f);
    EXPECT_NEAR(moved[1], 1.0f, 1e-6f);
}

TEST_F(ConstraintSolver, AConstraintBetweenTwoObjectsSharesTheForce) {
    Body& left = body({0, 0, 0});
    Body& right = body({0, 5, 0});
    // Initializers in braces run from left to right, so the left body is added first and takes
    // state values 0 to 2, and the right body takes 3 to 5.
    dfm_connector* points[2] = {point(add(left)), point(add(right))};
    dfm_constraint* c = constrain(2, points, same_x_eval, same_x_jacobian);
    EXPECT_EQ(dfm_get_state_len(), 6);
    EXPECT_TRUE(dfm_constraint_satisfied(c, nullptr));

    // The right body's Jacobian columns sit behind the left body's state.
    smx* j = sparse_create(3, 6);
    dfm_connector_jacobian(points[1], j);
    // Rows are 6 wide and the right body starts at column 3, so the ones are expected at 3, 10 and
    // 17.
    for (int16_t i = 0; i < 3; ++i) EXPECT_EQ(j->data[i * 6 + 3 + i], 1.0f);
    sparse_free(j);

    const float push[3] = {1, 0, 0};
    // Only the left point is pushed; the right body can move along x only through the constraint.
    dfm_apply_force(points[0], push);
    dfm_solve(nullptr, nullptr);
    // Both bodies have inverse mass 1, so the constraint takes 0.5 from the left and gives 0.5 to
    // the right, and their x stay equal.
    EXPECT_NEAR(left.state[0], 0.5f, 1e-6f);
    EXPECT_NEAR(right.state[0], 0.5f, 1e-6f);
    EXPECT_EQ(right.state[1], 5.0f);
}

TEST_F(ConstraintSolver, LimitModesKeepStatesInsideTheirLimits) {
    // One value of range -1..1, at -2 or 1, pushed by a force, with a step of 1.
    struct Case {
        int16_t mode;
        float start, force, expected;
    };
    // From -2 the value is 1 below its range. The velocity mode brings it back by a tenth of that,
    // to -1.9, while the force and clamp modes reach -1 in a single step. Clamping cuts 1 + 5 = 6
    // to 1 and 1 - 5 = -4 to -1, but leaves 0.5 - 0.5 = 0 alone. Without limits the 6 stands.
    const Case cases[] = {
        {DFM_LIMITS_NONE, -2, 0, -2},       {DFM_LIMITS_VELOCITY, -2, 0, -1.9f}, {DFM_LIMITS_FORCE, -2, 0, -1},
        {DFM_LIMITS_CLAMP, -2, 0, -1},      {DFM_LIMITS_CLAMP, 1, 5, 1},         {DFM_LIMITS_CLAMP, 1, -5, -1},
        {DFM_LIMITS_CLAMP, 0.5f, -0.5f, 0}, {DFM_LIMITS_NONE, 1, 5, 6},
    };
    for (const Case& c : cases) {
        Body& body = this->body({c.start}, {1}, {-1}, {1});
        dfm_physobj* object = add(body, true);
        dfm_limit_mode(c.mode);
        dfm_add_force(&c.force);
        dfm_solve(nullptr, nullptr);
        EXPECT_NEAR(body.state[0], c.expected, 1e-6f) << "mode " << c.mode << " from " << c.start;
        // Each case needs a world with just one state value, because the force passed above is a
        // single float.
        dfm_free_obj(object);
        objects_.pop_back();
    }
}

TEST_F(ConstraintSolver, SolvingStepsUntilTheCallbackSaysStop) {
    Body& body = this->body({0});
    add(body);
    struct Run {
        int calls = 0;
        int stop_at = 3;
    } run;
    // The callback supplies the force for the coming step and says whether to go on. With stop_at
    // 3 it returns true, true, false, and the step belonging to the last call is still taken, so
    // the state reaches 3.
    const dfm_solve_callback pushing = [](void* args) -> boolean {
        Run& r = *static_cast<Run*>(args);
        const float force = 1.0f;
        dfm_add_force(&force);
        return ++r.calls < r.stop_at;
    };
    dfm_solve(pushing, &run);
    EXPECT_EQ(run.calls, 3);
    EXPECT_FLOAT_EQ(body.state[0], 3.0f);

    // Without a callback: exactly one step.
    const float force = 1.0f;
    const int sets = body.set_calls;
    dfm_add_force(&force);
    dfm_solve(nullptr, nullptr);
    EXPECT_FLOAT_EQ(body.state[0], 4.0f);
    // One step writes the state back exactly once.
    EXPECT_EQ(body.set_calls, sets + 1);

    // The empty integrator moves nothing, and a callback still ends the solving.
    dfm_integrator(DFM_BULIRSCH_STOER);
    // Starting from zero calls with a stop at 2, the callback must run twice although the state
    // stays at 4.
    run = Run{0, 2};
    dfm_solve(pushing, &run);
    EXPECT_EQ(run.calls, 2);
    EXPECT_FLOAT_EQ(body.state[0], 4.0f);
}

TEST_F(ConstraintSolver, IntegratorsFollowAForceThatTheCallbackRecomputes) {
    // A spring pulls the state toward 0 (dy/dt = -y): from 1 over a step of 0.5.
    struct Case {
        int16_t integrator;
        float expected, tolerance;
    };
    const float h = 0.5f;
    // For a step of 0.5 the expected values are 0.5 for Euler, about 0.60677 for Runge-Kutta and
    // about 0.60653 for the exact solution, which the adaptive integrator must meet within 0.002.
    const Case cases[] = {
        {DFM_EULER, 1 - h, 1e-6f},
        {DFM_RUNGE_KUTTA, 1 - h + h * h / 2 - h * h * h / 6 + h * h * h * h / 24, 1e-5f},
        {DFM_ADAPTIVE, std::exp(-h), 2e-3f},
    };
    for (const Case& c : cases) {
        Body& body = this->body({1});
        dfm_physobj* object = add(body);
        dfm_integrator(c.integrator);
        // The step size is set again for each case because the adaptive integrator replaces it
        // with its own proposal.
        dfm_set_stepsize(h);
        const dfm_solve_callback spring = [](void* args) -> boolean {
            // The force is read from the body, not from the world, so an integrator must store its
            // trial states in the body before it calls back. With the force of the starting state
            // alone, Runge-Kutta would give Euler's 0.5.
            const float force = -static_cast<Body*>(args)->state[0];
            dfm_add_force(&force);
            // Returning 0 ends the solving after one step.
            return 0;
        };
        dfm_solve(spring, &body);
        EXPECT_NEAR(body.state[0], c.expected, c.tolerance) << "integrator " << c.integrator;
        if (c.integrator == DFM_ADAPTIVE) {
            EXPECT_GT(dfm_get_stepsize(), 0.0f) << "the next step proposed";
        }
        dfm_free_obj(object);
        objects_.pop_back();
    }
}

TEST_F(ConstraintSolver, CapacitiesAreRefusedWithAnError) {
    // Twenty bodies of six values fill the object table with 120 state values. One more body would
    // make 126, still below the limit of 128, so the refusal below comes from the number of
    // objects.
    for (int i = 0; i < DFM_MAX_OBJECTS; ++i) add(body(std::vector<float>(6)));
    EXPECT_EQ(dfm_get_state_len(), 120);
    const int16_t before = em_error_count_get_f();
    // Built by hand, because add expects the world to accept the object.
    dfm_physobj* extra = dfm_create_obj(body_length, body_state_get, body_state_set, body_imass, nullptr);
    dfm_obj_setdata(extra, &body(std::vector<float>(6)));
    objects_.push_back(extra);
    EXPECT_FALSE(dfm_add_obj(extra));
    EXPECT_EQ(em_error_count_get_f(), before + 1);
    // Removing takes the objects out of the world without freeing them; they stay listed for
    // TearDown.
    for (dfm_physobj* o : objects_) dfm_rem_obj(o);

    // 128 state values at most: 100 and 29 do not fit together.
    dfm_physobj* big_object = add(body(std::vector<float>(100)));
    dfm_physobj* second = dfm_create_obj(body_length, body_state_get, body_state_set, body_imass, nullptr);
    dfm_obj_setdata(second, &body(std::vector<float>(29)));
    objects_.push_back(second);
    // Together they would need 129 values, one too many, and the refusal must leave the length at
    // 100.
    EXPECT_FALSE(dfm_add_obj(second));
    EXPECT_EQ(dfm_get_state_len(), 100);

    // 15 constraints and 45 rows at most (a connector feeds at most four constraints).
    for (int i = 0; i < DFM_MAX_CONSTRAINTS; ++i) {
        dfm_connector* p = point(big_object);
        constrain(1, &p, x_zero_eval, x_zero_jacobian);
    }
    dfm_connector* p = point(big_object);
    dfm_constraint* sixteenth = constrain(1, &p, x_zero_eval, x_zero_jacobian, false);
    // Earlier refusals left errors behind; clearing them makes the check below see only this one.
    em_error_reset();
    EXPECT_FALSE(dfm_add_constraint(sixteenth));
    EXPECT_TRUE(em_error_occurred_f());
    for (dfm_constraint* c : constraints_) dfm_free_constraint(c);
    constraints_.clear();
    em_error_reset();
    std::vector<dfm_constraint*> wide;
    // Each of these has six rows, so seven take 42 of the 45 and the eighth would need 48. Eight
    // constraints are well below 15, so the rows alone cause the refusal.
    for (int i = 0; i < 8; ++i) {
        dfm_connector* q = point(big_object);
        wide.push_back(dfm_create_constraint(1, &q, DFM_FB_MAX_DIMENSION, nullptr, 0, x_zero_eval, x_zero_jacobian));
        constraints_.push_back(wide.back());
    }
    for (int i = 0; i < 7; ++i) EXPECT_TRUE(dfm_add_constraint(wide[i]));
    EXPECT_FALSE(dfm_add_constraint(wide[7])) << "48 rows";
    EXPECT_TRUE(em_error_occurred_f());
}

TEST_F(ConstraintSolver, BadPartsAreRefusedAndFailedAllocationsLeaveNothing) {
    Body& body = this->body({0, 0, 0});
    dfm_physobj* object = add(body);
    EXPECT_EQ(dfm_create_obj(body_length, nullptr, body_state_set, body_imass, nullptr), nullptr);
    EXPECT_EQ(dfm_create_connector(object, static_cast<CONN_TYPE>(4), point_eval, point_jacobian), nullptr);
    dfm_connector* p = point(object);
    dfm_connector* none = nullptr;
    EXPECT_EQ(dfm_create_constraint(0, &p, 1, nullptr, 0, x_zero_eval, x_zero_jacobian), nullptr);
    EXPECT_EQ(dfm_create_constraint(1, &none, 1, nullptr, 0, x_zero_eval, x_zero_jacobian), nullptr);
    EXPECT_EQ(dfm_create_constraint(1, &p, 7, nullptr, 0, x_zero_eval, x_zero_jacobian), nullptr);
    // Five bad requests, one error each: a missing state getter, an unknown connector type, no
    // connectors, a null connector and a dimension above six.
    EXPECT_EQ(em_error_count_get_f(), 5);
    EXPECT_EQ(object->connector_count, 1);

    // Every allocation of a connector and of a constraint failing in turn.
    const float target = 2.0f;
    for (int32_t n = 1; n <= 14; ++n) {
        em_error_reset();
        hm_allocation_fail_after(n);
        dfm_connector* c = dfm_create_connector(object, CONN_SCALAR, point_eval, point_jacobian);
        // The constraint hangs on p rather than on c, so it can be tried even when the connector
        // could not be made.
        dfm_constraint* k = dfm_create_constraint(1, &p, 1, &target, sizeof target, x_zero_eval, x_zero_jacobian);
        hm_allocation_fail_after(0);
        // Either pointer may be null here, since a creation that ran out of memory returns nothing
        // to free.
        dfm_free_constraint(k);
        dfm_free_connector(c);
        // Whichever allocation failed, the object must be back to its one connector p, and p must
        // feed no constraint.
        EXPECT_EQ(object->connector_count, 1) << n;
        EXPECT_EQ(p->block->output_count, 0) << n;
    }
}

TEST_F(ConstraintSolver, ThePoolLendsLastInFirstOutWithinItsRoom) {
    dfm_matrix_allocate();
    smx a, b;
    ASSERT_TRUE(dfm_matrix_get(&a, 10, 100));
    // The first loan takes 1000 floats, and what remains is too little for a second of the same
    // size.
    EXPECT_FALSE(dfm_matrix_get(&b, 10, 100));
    EXPECT_TRUE(em_error_occurred_f());
    ASSERT_TRUE(dfm_matrix_get(&b, 10, (DFM_POOL_FLOATS - 1000) / 10));
    // Loans lie back to back, so the second begins right behind the first one's 1000 floats.
    EXPECT_EQ(b.data, a.data + 1000);
    // The matrix is an uninitialized local, so this zero has to come from dfm_matrix_get.
    EXPECT_EQ(b.block_count, 0);
    // Loans go back in reverse order, because the pool works as a stack.
    dfm_matrix_unget(&b);
    dfm_matrix_unget(&a);
    ASSERT_TRUE(dfm_matrix_get(&b, 1, 1));
    // With everything returned, the next loan starts where the first one did.
    EXPECT_EQ(b.data, a.data);
    dfm_matrix_unget(&b);
}

} // namespace

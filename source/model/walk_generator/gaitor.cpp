/*
 * Turns walk settings into calls on the gait engine and solves distance, time and step count
 * against each other. Body data come first: the height and proportions are scaled, the engine's
 * limits derived from them, and those limits become the ranges of the parameter group. A gait then
 * reaches the engine either from that group or from the solver, and walk_do_f plays it as an
 * optional start step, steady steps and an optional end step. Steps of a walk pass through
 * state_do_f, which reads the shared step scale, while the engine reads its own state field, so
 * both must be set before the call.
 */
#include "walk_generator/gaitor.h"

#include <cmath>
#include <initializer_list>

#include "core/error_manager.h"
#include "core/status.h"
#include "core/strings_by_number.h"

namespace {

constexpr float kBestFrequency = 132;
constexpr float kLowestFrequency = 27.777779f; // 100 steps in 3.6 minutes
// A hair above kMinVelocity, so a speed raised to this floor still passes the range test at the
// end of the solver's pass.
constexpr float kSolverMinVelocity = 16.666677f;
constexpr float kMinVelocity = 16.666666f;
constexpr float kMinStepLength = 0.25f;

// A NaN fails both comparisons and comes back unchanged.
float clamped(float x, float low, float high) { return x < low ? low : x > high ? high : x; }

void status_action_set(int16_t item) {
    char text[256];
    st_indexed_str_get_f(GTC_STRING_LIST_STATUS, item, text);
    stw_status_action_name_set_e(text);
}

} // namespace

// The group is owned here, so it goes before the base class ends the object, and the pointer is
// cleared so that nothing later reaches the ended group.
void gtc_gaitor_class::dispose() {
    if (walk_param_group_) walk_param_group_->dispose();
    walk_param_group_ = nullptr;
    obc_object_class::dispose();
}

// The engine calls build on one another, from body to attributes, angles and limits, and the
// parameter ranges come last because they read those limits. A repeated call disposes the old
// group before making a new one.
int32_t gtc_gaitor_class::gaitor_init_f() {
    init_anatomy(&engine_);
    init_attributes(&engine_);
    init_angles(&engine_);
    init_limits(&engine_);
    assign_angles(&engine_, 0);
    preserve_time_ = preserve_distance_ = 1;
    pose_reset();
    rotation_ = 0;
    if (walk_param_group_) walk_param_group_->dispose();
    walk_param_group_ = wpg_walk_param_group_class::walk_param_group_create_f();
    if (walk_param_group_) {
        static constexpr int32_t kOrder[PRL_QUANTITY_COUNT] = {PRL_DISTANCE,    PRL_VELOCITY,   PRL_TIME,
                                                               PRL_STEP_LENGTH, PRL_STEP_COUNT, PRL_STEP_FREQUENCY};
        walk_param_group_->parameter_positions_set(kOrder);
        // Minutes shown as seconds, per minute shown as per second.
        walk_param_group_->parameter_get_by_id_f(PRL_TIME)->units_set(60);
        walk_param_group_->parameter_get_by_id_f(PRL_VELOCITY)->units_set(1.0 / 60);
        walk_param_group_->parameter_get_by_id_f(PRL_STEP_FREQUENCY)->units_set(1.0 / 60);
        walk_param_group_ranges_set_f();
    }
    return 0;
}

int32_t gtc_gaitor_class::height_set(float height) {
    engine_.body.height = height;
    anatomy_changed();
    return 0;
}

// gaitor_left_leg is 1 when the left leg swings, so leg 0 is compared with 1 and leg 1 with 0; a
// match needs no work.
void gtc_gaitor_class::current_leg_set(int32_t leg) {
    if (engine_.gaitor_left_leg == (leg == 0 ? 1 : 0)) return;
    if (engine_.state != GTC_STATE_START) {
        // Calls the engine directly instead of state_do_f, so neither the step scale nor an
        // override takes part in this extra step.
        states(&engine_);
        return;
    }
    switch_legs(&engine_);
    // Before the start step the other leg stands flat and this one waits to swing.
    engine_.stleg->frame[0].leg_phase = engine_.stleg->frame[1].leg_phase = GTC_PHASE_HEEL_ROTATION;
    engine_.swleg->frame[0].leg_phase = GTC_PHASE_SWING_INITIAL;
}

// Only stores the fractions; anatomy_changed must follow before the engine's sizes, limits and
// ranges reflect them.
void gtc_gaitor_class::anatomy_set(float p1, float p2, float p3, float p4, float p5, float p6, float p7, float p8,
                                   float p9) {
    const float values[9] = {p1, p2, p3, p4, p5, p6, p7, p8, p9};
    for (int i = 0; i < 9; ++i) engine_.proportions[i] = values[i];
    engine_.ground_proportion = 0;
}

// Writes through all nine pointers without a test, so none may be null.
void gtc_gaitor_class::anatomy_get(float* p1, float* p2, float* p3, float* p4, float* p5, float* p6, float* p7,
                                   float* p8, float* p9) const {
    float* out[9] = {p1, p2, p3, p4, p5, p6, p7, p8, p9};
    for (int i = 0; i < 9; ++i) *out[i] = engine_.proportions[i];
}

// Runs the same sequence as gaitor_init_f but with anatomy_scale in place of init_anatomy, so the
// stored height and proportions are the input. The pose, rotation and preserve flags stay as they
// are.
void gtc_gaitor_class::anatomy_changed() {
    anatomy_scale(&engine_);
    init_attributes(&engine_);
    init_angles(&engine_);
    init_limits(&engine_);
    assign_angles(&engine_, 0);
    walk_param_group_ranges_set_f();
}

void gtc_gaitor_class::pose_reset() {
    frame_number_ = 0;
    pose_.pose_distance = pose_.pose_position = {0, 0, 0};
    // The identity quaternion, meaning no turn.
    pose_.pose_orientation = {1, {0, 0, 0}};
}

// Must run again whenever the engine's limits change, since the group holds values computed from
// them. Without a group there is nothing to do and the answer is still 0.
int32_t gtc_gaitor_class::walk_param_group_ranges_set_f() {
    wpg_walk_param_group_class* group = walk_param_group_;
    if (!group) return 0;
    const GTC_WALK_STATE_TYPE& e = engine_;
    group->parameter_range_set(PRL_VELOCITY, e.v_min, e.v_max, e.sl_norm * kBestFrequency);
    group->parameter_range_set(PRL_STEP_LENGTH, e.sl_min, e.sl_max, e.sl_norm);
    group->parameter_range_set(PRL_STEP_FREQUENCY, kLowestFrequency, 180, kBestFrequency);
    // The shortest time is one shortest step at top speed; the longest is 100 steps at the lowest
    // frequency, 100 / 27.78 = 3.6 minutes.
    group->parameter_range_set(PRL_TIME, e.sl_min / e.v_max, 3.6f, 0);
    // From one shortest step to 100 longest ones, matching the step count range of 1 to 100.
    group->parameter_range_set(PRL_DISTANCE, e.sl_min, e.sl_max * 100, 0);
    group->parameter_range_set(PRL_STEP_COUNT, 1, 100, 0);
    for (int32_t id : {PRL_VELOCITY, PRL_STEP_LENGTH, PRL_STEP_FREQUENCY})
        if (auto* p = dynamic_cast<prl_parameter_relation_class*>(group->parameter_get_by_id_f(id)))
            p->body_height_set(e.body.height);
    // New ranges change every answer derived from them.
    if (prc_parameter_class* first = group->parameter_get_f(0)) first->head_get_f()->force_recalc();
    return 0;
}

// Copies without checking; walk_do_f tests frequency, step length and step count before walking.
// Distance and time are not taken over, and the answer is 1 with or without a group.
int32_t gtc_gaitor_class::walk_parameters_changed_f() {
    if (!walk_param_group_) return 1;
    GTC_GAIT_TYPE& g = engine_.gait;
    g.velocity = walk_param_group_->parameter_value_get_f(PRL_VELOCITY);
    g.step_frequency = walk_param_group_->parameter_value_get_f(PRL_STEP_FREQUENCY);
    g.step_length = walk_param_group_->parameter_value_get_f(PRL_STEP_LENGTH);
    step_count_ = walk_param_group_->parameter_value_get_f(PRL_STEP_COUNT);
    return 1;
}

// The scale is applied to the gait only while the engine runs. With a length of 0.7 and a scale of
// 0.5 the engine sees 0.35, then 0.7 is put back, so scales never build up over several steps.
int32_t gtc_gaitor_class::state_do_f() {
    const float length = engine_.gait.step_length;
    engine_.gait.step_length = length * step_scale_;
    states(&engine_);
    engine_.gait.step_length = length;
    return 0;
}

int32_t gtc_gaitor_class::start_f() {
    init_angles(&engine_);
    engine_.state = GTC_STATE_START;
    return state_do_f();
}

int32_t gtc_gaitor_class::start_step_skip_f() {
    engine_.state = GTC_STATE_START;
    // The qualified name bypasses any override of state_do_f, so the engine advances without
    // whatever a derived class does with a step.
    return gtc_gaitor_class::state_do_f();
}

int32_t gtc_gaitor_class::stop_f() {
    engine_.state = GTC_STATE_END;
    return state_do_f();
}

// The angle holds for this one step; afterwards the rotation is 0, not its earlier value.
int32_t gtc_gaitor_class::turn_f(float radians) {
    rotation_ = radians;
    const int32_t result = state_do_f();
    rotation_ = 0;
    return result;
}

int32_t gtc_gaitor_class::status_stop_f() {
    // An error already reported is kept, so a cancel does not hide the real cause.
    if (!em_error_occurred_f()) em_error_report(EM_ERROR_USER_CANCELLED, EM_MANAGER_ERROR);
    return 1;
}

int32_t gtc_gaitor_class::steps_f(int32_t n) {
    status_action_set(0);
    int32_t result = stw_status_range_change_e(1, n) ? status_stop_f() : 0;
    for (int32_t i = 0; i < n && result == 0; ++i) {
        // Only the final step takes last_step_scale_, and the scale returns to 1 after each step,
        // even a failed one, so it cannot leak into the end step.
        step_scale_ = i == n - 1 ? last_step_scale_ : 1;
        result = state_do_f();
        step_scale_ = 1;
        if (result == 0 && stw_status_progress_update_e(i + 1)) result = status_stop_f();
    }
    // Reached on success, failure and cancel alike, so the progress range is always reset.
    stw_status_range_change_e(0, 0);
    return result;
}

int32_t gtc_gaitor_class::walk_do_f() {
    const GTC_GAIT_TYPE& g = engine_.gait;
    // Written as negated "inside the range" tests so that a NaN is refused too. This also bounds
    // the step count before it is cast to an integer.
    if (!(step_count_ >= 0 && step_count_ <= GTC_STEP_COUNT_LIMIT) ||
        !(g.step_frequency >= kLowestFrequency && g.step_frequency <= 180) ||
        !(g.step_length > 0 && g.step_length <= engine_.sl_max)) {
        em_error_report_with_indexed_string(GTC_ERROR_GAIT_OUT_OF_RANGE, GTC_STRING_LIST_ERRORS);
        return 1;
    }
    // The cast drops a fraction: 10.7 steps become 10.
    int32_t n = static_cast<int32_t>(step_count_);
    char title[256];
    st_indexed_str_get_f(GTC_STRING_LIST_STATUS, 3, title);
    // Remembered so that only a window opened by this call is closed at the end; the walk goes on
    // without one.
    const bool window_opened = stw_status_initialize_e(title, 1) == 0;
    int32_t result = 0;
    // Between two heel strikes, or from standing to standing, n steps carry the body n step
    // lengths. From standing to a heel strike (or back) they would carry it half a step further,
    // as the pelvis stands over the feet at one end and half a step behind the front foot at the
    // other: so the start step of a walk that goes on, and the last step of one under way that
    // stops, is half a step long, and the walk covers its distance.
    const float start_scale = include_start_step_ && !include_end_step_ ? 0.5f : 1.0f;
    // Kept in a member because steps_f applies it, to its last step only; it is set back to 1 once
    // the steady steps are done.
    last_step_scale_ = include_end_step_ && !include_start_step_ ? 0.5f : 1.0f;
    if (include_start_step_) {
        status_action_set(1);
        if (turn_on_first_step_) rotation_ = first_step_rotation_;
        step_scale_ = start_scale;
        result = start_f();
        step_scale_ = 1;
        if (turn_on_first_step_) rotation_ = 0;
    } else {
        // The engine needs a start step behind it before it can continue, and the leg is chosen
        // only after that.
        result = start_step_skip_f();
        current_leg_set(start_leg_);
        if (turn_on_first_step_) {
            // The turning step is the first step written (and the last before an end step of a
            // one-step walk).
            step_scale_ = n == 1 ? last_step_scale_ : 1;
            result = turn_f(first_step_rotation_);
            step_scale_ = 1;
            // The turn counts as one of the steps: a one-step walk leaves 0 here and steps_f is
            // not called.
            n -= 1;
        }
    }
    // With both ends included, the start and end steps together count as one: 5 steps become a
    // start step, 4 steady steps and an end step.
    if (include_start_step_ && include_end_step_) n -= 1;
    if (result == 0 && n > 0) result = steps_f(n);
    last_step_scale_ = 1;
    if (result == 0 && include_end_step_) {
        status_action_set(2);
        result = stop_f();
    }
    if (window_opened) stw_status_end();
    return result;
}

int32_t gtc_gaitor_class::old_parameters_set_f(float v, float sl, float sf) {
    loco_set_gait_parameters(&engine_, v, sl, sf);
    return 2;
}

int32_t gtc_gaitor_class::parameters_set_f(float* distance, float* time, float* steps) {
    return solve_f(distance, time, steps, true);
}

int32_t gtc_gaitor_class::parameters_check_f(float* distance, float* time, float* steps) {
    return solve_f(distance, time, steps, false);
}

// Zero marks a quantity as not given. For example, with sl_norm at 0.7, a distance of 10 alone
// gives 14.29 steps; the count is rounded up to 15 and the second pass solves distance and count
// together, giving a step length of 0.667.
int32_t gtc_gaitor_class::solve_f(float* distance, float* time, float* steps, bool store) {
    GTC_GAIT_TYPE& g = engine_.gait;
    const float sl_norm = engine_.sl_norm, sl_max = engine_.sl_max, v_max = engine_.v_max;
    const float given_d = *distance, given_t = *time;
    float d = *distance, t = *time, n = *steps;
    // At most two passes: a step count the solver derived is rounded up and solved once more
    // with it given.
    for (int pass = 0; pass < 2; ++pass) {
        const bool has_d = d != 0, has_t = t != 0, has_n = n != 0;
        if (!has_d && !has_t && !has_n) break;
        float v = g.velocity, sl = g.step_length, sf = g.step_frequency;
        if (has_d + has_t + has_n == 1) {
            sl = sl_norm;
            sf = kBestFrequency;
            v = sl_norm * kBestFrequency;
            if (has_d) {
                t = d / v;
                n = d / sl;
            } else if (has_t) {
                d = v * t;
                n = d / sl;
            } else {
                d = sl * n;
                t = d / v;
            }
        } else if (has_d && has_t && !has_n) {
            v = d / t;
            const float limited = clamped(v, kSolverMinVelocity, v_max);
            if (limited != v) {
                v = limited;
                // The clamped speed no longer fits both inputs, so the preserve flag decides which
                // one gives way.
                if (!preserve_time_)
                    t = d / v;
                else
                    d = v * t;
            }
            sl = v / kBestFrequency;
            sf = kBestFrequency;
            n = d / sl;
        } else if (has_d && has_n && !has_t) {
            sl = d / n;
            const float limited = clamped(sl, kMinStepLength, sl_max);
            // 10 m in 100 steps asks for 0.1 m a step, raised to 0.25: with the distance preserved
            // the count drops to 40, otherwise the distance grows to 25 m.
            if (limited != sl) {
                sl = limited;
                if (!preserve_distance_)
                    d = n * sl;
                else
                    n = d / sl;
            }
            // A step length at sl_max leaves the frequency already in the gait untouched.
            if (sl <= sl_norm || (sl_norm < sl && sl < sl_max)) sf = kBestFrequency;
            v = sl * sf;
            t = d / v;
        } else if (has_t && has_n && !has_d) {
            sf = n / t;
            const float limited = clamped(sf, 40, 180);
            // 300 steps in 1 minute are limited to 180 per minute: with the time preserved the
            // count becomes 180, otherwise the time becomes 1.67 minutes.
            if (limited != sf) {
                sf = limited;
                if (!preserve_time_)
                    t = n / sf;
                else
                    n = sf * t;
            }
            if (sf <= kBestFrequency || (kBestFrequency < sf && sf < 180)) sl = sl_norm;
            v = sl * sf;
            d = sl * n;
        } else {
            // With all three given nothing is clamped; the derived gait either passes the range
            // test or is not stored.
            v = d / t;
            sl = d / n;
            sf = n / t;
        }
        const bool in_range =
            sf >= 40 && sf <= 180 && sl >= kMinStepLength && sl <= sl_max && v >= kMinVelocity && v <= v_max;
        // Leaving here skips storing the gait, but the three quantities are still written back
        // below.
        if (!in_range) break;
        if (store) {
            g.velocity = v;
            g.step_frequency = sf;
            g.step_length = sl;
        }
        // A count that was given is never rounded, which also ends the second pass.
        if (has_n || n == std::ceil(n)) break;
        n = std::ceil(n);
        // The caller's own values return, so the new pass does not treat quantities derived in the
        // first as given.
        d = given_d;
        t = given_t;
    }
    *distance = d;
    *time = t;
    *steps = n;
    if (store) {
        distance_ = d;
        time_ = t;
        step_count_ = n;
    }
    return 2;
}

void gtc_gaitor_class::time_range(float time, float* dmin, float* dmax, float* nmin, float* nmax) const {
    *dmin = (time / 60) * kMinVelocity;
    *dmax = engine_.v_max * time / 60;
    *nmin = *dmin / engine_.sl_max;
    *nmax = *dmax / kMinStepLength;
}

void gtc_gaitor_class::distance_range(float distance, float* tmin, float* tmax, float* nmin, float* nmax) const {
    *tmin = distance / engine_.v_max * 60;
    *tmax = distance / kMinVelocity * 60;
    *nmin = distance / engine_.sl_max;
    *nmax = distance / kMinStepLength;
}

void gtc_gaitor_class::step_count_range(float steps, float* dmin, float* dmax, float* tmin, float* tmax) const {
    *dmin = kMinStepLength * steps;
    *dmax = engine_.sl_max * steps;
    *tmin = *dmax / engine_.v_max * 60;
    *tmax = *dmax / kMinVelocity * 60;
}

// The result depends on the distance alone; the time does not narrow it.
void gtc_gaitor_class::distance_time_range(float distance, float, float* nmin, float* nmax) const {
    *nmin = distance / engine_.sl_max;
    *nmax = distance / kMinStepLength;
}

void gtc_gaitor_class::step_count_time_range(float steps, float, float* dmin, float* dmax) const {
    *dmin = kMinStepLength * steps;
    *dmax = engine_.sl_max * steps;
}

void gtc_gaitor_class::distance_step_count_range(float distance, float, float* tmin, float* tmax) const {
    *tmin = distance / engine_.v_max * 60;
    *tmax = distance / kMinVelocity * 60;
}

// The check keeps the index inside the three locks; type 3, for instance, answers 4.
int32_t gtc_gaitor_class::parameter_lock_set(int32_t type, char on) {
    if (type < GTC_GAITOR_PARAMETER_0 || type > GTC_GAITOR_PARAMETER_2) return 4;
    engine_.gait.locks[type] = on;
    return 0;
}

// An answer of 0 means either an open lock or an unknown type.
char gtc_gaitor_class::parameter_lock_get_f(int32_t type) const {
    return type >= GTC_GAITOR_PARAMETER_0 && type <= GTC_GAITOR_PARAMETER_2 ? engine_.gait.locks[type] : 0;
}

/*
 * Answers what the linked walk parameters imply for one another, so that a value fixed early in
 * the order narrows the parameters behind it. A question enters through answer_f, which returns
 * the parameter's own value or joins it to a second quantity from base_walk_f; that in turn asks
 * the predecessors' answer_f, so the recursion runs towards the head of the list and ends there.
 * Answers are kept per parameter, so a changed value must be followed by force_recalc from that
 * parameter on before anything is read. Gait laws supply a best step length or frequency where the
 * relations alone leave it open. The group at the end makes the parameters and appends them in id
 * order.
 */
#include "walk_generator/walk_parameter_relations.h"

#include <algorithm>
#include <cmath>

#include "core/error_manager.h"
#include "core/strings.h"
#include "core/strings_by_number.h"
#include "documents/preferences.h"

namespace {

// For a height of 170 and a frequency of 100 the law gives a step of 0.004 x 170 x 100 = 68.
constexpr double kGaitLaw = 0.004; // best step length = 0.004 x height x frequency

// A quotient is smallest when its divisor is largest, so a minimum has to be asked of the
// divisor's maximum and the other way round; a best stays a best.
int32_t opposite_kind(int32_t kind) { return kind == PRL_MIN ? PRL_MAX : kind == PRL_MAX ? PRL_MIN : PRL_BEST; }

// How the step count a parameter implies follows its value: in proportion (distance = step count
// x step length, step count = time x step frequency), inversely (step length), or not (0).
int32_t step_count_power(int32_t id) {
    // The result is used as an exponent: to take the count from 3.75 to 4, a distance is
    // multiplied by 4 / 3.75 and a step length by 3.75 / 4. A power of 0 exempts the parameter
    // from whole-step rounding.
    switch (id) {
    case PRL_DISTANCE:
    case PRL_TIME:
    case PRL_STEP_FREQUENCY: return 1;
    case PRL_STEP_LENGTH: return -1;
    default: return 0;
    }
}

// Step counts within this of a whole number are whole (what float arithmetic leaves over).
constexpr float kWholeSteps = 1e-4f;

// Name from list 3610 and the display units common to every walk parameter.
void walk_parameter_init(prc_parameter_class* p, const char* units_name, double units) {
    char text[PRC_NAME_SIZE];
    st_indexed_str_get_f(PRL_STRING_LIST_NAMES, static_cast<int16_t>(p->id_get_f()), text);
    p->name_set(text);
    p->units_name_set(units_name);
    p->units_set(units);
}

// The length unit of the preferences.
void length_units_set(prc_parameter_class* p) {
    char name[PRC_NAME_SIZE];
    pf_preferences_units_name_get_f(name);
    walk_parameter_init(p, name, pf_preferences_units_get_f());
}

void list_units_set(prc_parameter_class* p, int16_t item) {
    char name[PRC_NAME_SIZE];
    st_indexed_str_get_f(PRL_STRING_LIST_UNITS, item, name);
    walk_parameter_init(p, name, 1.0);
}

} // namespace

// A parameter's own quantity is fixed once it has a value, so minimum, maximum and best all get
// the same answer and the later parameters are held to it.
float prl_parameter_relation_class::answer_f(int32_t quantity, int32_t kind, uint8_t fallback) {
    if (quantity == id_get_f()) return valid_value_get_f();
    return base_walk_f(quantity, kind, fallback);
}

// The flags are zero-initialised, which would mean fresh; without this the first question would
// return the zeros in results_.
prl_parameter_relation_class::prl_parameter_relation_class() { stale_all(); }

// Searches forward only. A step count that stands earlier is already among the predecessors'
// constraints and is not implied by this parameter.
bool prl_parameter_relation_class::step_count_follows_f() {
    for (prc_parameter_class* p = next_get_f(); p; p = p->next_get_f())
        if (p->id_get_f() == PRL_STEP_COUNT) return true;
    return false;
}

float prl_parameter_relation_class::valid_value_get_f() {
    const float value = prc_parameter_class::valid_value_get_f();
    const int32_t power = step_count_power(id_get_f());
    // The questions below come back here through answer_f for this same value. The flag makes that
    // inner call return the unmoved value; without it the two would call each other endlessly.
    if (whole_steps_asked_ || power == 0 || value <= 0 || !step_count_follows_f()) return value;
    // The step count of this value and the predecessors, when they fix it to one number.
    whole_steps_asked_ = true;
    // Asked without the fallback, so static limits cannot pass for a count that the predecessors
    // really fix.
    const float low = answer_f(PRL_STEP_COUNT, PRL_MIN, 0), high = answer_f(PRL_STEP_COUNT, PRL_MAX, 0);
    whole_steps_asked_ = false;
    // A zero means that nothing is implied, and bounds further apart than the tolerance leave the
    // count open; in both cases there is no single count to round.
    if (!(low > 0) || !(high >= low) || high - low > kWholeSteps * high) return value;
    const float steps = (low + high) / 2;
    if (std::fabs(steps - std::round(steps)) <= kWholeSteps) return value;
    prc_parameter_class* count = other_parameter_get_by_id_f(PRL_STEP_COUNT);
    // At least one step is kept whatever the count's own minimum says, and a maximum of 0 is taken
    // as no upper limit.
    const float fewest = count ? std::max(1.0f, count->static_min_get_f()) : 1.0f;
    const float most = count ? count->static_max_get_f() : 0.0f;
    const float lowest = valid_min_get_f(), highest = valid_max_get_f();
    // A typed value moves to the nearer whole count; a best one takes the count up, as best
    // values of whole numbers do (steps no longer than the gait's best).
    const bool typed = user_value_has_been_set_f();
    float best = value;
    // With a step length of 2 fixed earlier, a distance of 7.5 implies 3.75 steps. The candidates
    // are 4 steps, giving 8, and 3 steps, giving 6; a typed 7.5 becomes 8 because that is 0.5 away
    // rather than 1.5, and a best value takes 8 without looking at 6.
    for (const float whole : {std::ceil(steps), std::floor(steps)}) {
        if (whole < fewest || (most > 0 && whole > most)) continue;
        const float moved = static_cast<float>(value * std::pow(double(whole) / steps, power));
        // A candidate outside the valid range is dropped, so a best value may still go down to the
        // lower count, and if neither fits the value stays unrounded.
        if (moved < lowest || moved > highest) continue;
        // While best still equals value no candidate has been accepted, so the first one that fits
        // is taken without comparing distances.
        if (best == value) {
            best = moved;
            if (!typed) break;
        } else if (std::fabs(moved - value) < std::fabs(best - value)) {
            best = moved;
        }
    }
    return best;
}

void prl_parameter_relation_class::stale_all() {
    for (auto& by_quantity : stale_)
        for (auto& by_flag : by_quantity)
            for (uint8_t& flag : by_flag) flag = 1;
}

void prl_parameter_relation_class::force_recalc() {
    stale_all();
    // Only later parameters are told, since answers are built from predecessors and nothing
    // earlier can depend on this one.
    if (prc_parameter_class* next = next_get_f()) next->force_recalc();
}

// Walks from the nearest predecessor to the head. Of several minimums the greatest wins and of
// several maximums the least, so minimums of 2 and 3 give 3; zeros count as no answer and never
// displace a real bound.
float prl_parameter_relation_class::base_walk_f(int32_t quantity, int32_t kind, uint8_t fallback) {
    if (quantity < 0 || quantity >= PRL_QUANTITY_COUNT || kind < PRL_MIN || kind > PRL_BEST) return 0;
    const int flag = fallback ? 1 : 0;
    if (!stale_[quantity][flag][kind]) return results_[quantity][flag][kind];
    float result = 0;
    for (prc_parameter_class* p = previous_get_f(); p; p = p->previous_get_f()) {
        // Parameters of other kinds may stand in the list; they have no answer_f and are passed
        // over.
        auto* relation = dynamic_cast<prl_parameter_relation_class*>(p);
        if (!relation) continue;
        const float answer = relation->answer_f(quantity, kind, fallback);
        if (kind == PRL_MIN) {
            if (result == 0 || (answer != 0 && answer > result)) result = answer;
        } else if (kind == PRL_MAX) {
            if (result == 0 || (answer != 0 && answer < result)) result = answer;
        } else if (result == 0) {
            result = answer;
        }
    }
    // This return leaves the entry stale, so the static value is looked up again at the next
    // question. Without the fallback, a 0 is stored below like any other answer.
    if (result == 0 && fallback) return static_of_f(quantity, kind);
    results_[quantity][flag][kind] = result;
    stale_[quantity][flag][kind] = 0;
    return result;
}

float prl_parameter_relation_class::static_of_f(int32_t quantity, int32_t kind) {
    prc_parameter_class* p = other_parameter_get_by_id_f(quantity);
    if (!p) return 0;
    return kind == PRL_MIN ? p->static_min_get_f() : kind == PRL_MAX ? p->static_max_get_f() : p->static_best_get_f();
}

// With a distance of 100 and predecessors that allow a velocity of at most 50, the minimum time is
// 100 / 50 = 2.
float prl_parameter_relation_class::own_over_f(int32_t quantity, int32_t kind, uint8_t fallback) {
    return DIV_F(valid_value_get_f(), base_walk_f(quantity, opposite_kind(kind), fallback));
}

float prl_parameter_relation_class::own_times_f(int32_t quantity, int32_t kind, uint8_t fallback) {
    return MULT_F(valid_value_get_f(), base_walk_f(quantity, kind, fallback));
}

// Here the asked bound is the numerator, so it keeps its kind: the largest distance over a fixed
// time gives the largest velocity.
float prl_parameter_relation_class::over_own_f(int32_t quantity, int32_t kind, uint8_t fallback) {
    return DIV_F(base_walk_f(quantity, kind, fallback), valid_value_get_f());
}

// Distance -------------------------------------------------------------------------------------

void prc_distance_relation_class::init_param() {
    prc_parameter_class::init_param();
    length_units_set(this);
    force_recalc();
}

// Time and velocity are each found from the other, as are step length and step count. This cannot
// loop, because the second quantity is asked of the predecessors and not of this parameter. Step
// frequency has no direct relation to a distance, so it passes to the predecessors alone.
float prc_distance_relation_class::answer_f(int32_t quantity, int32_t kind, uint8_t fallback) {
    switch (quantity) {
    case PRL_TIME: return own_over_f(PRL_VELOCITY, kind, fallback);
    case PRL_VELOCITY: return own_over_f(PRL_TIME, kind, fallback);
    case PRL_STEP_LENGTH: return own_over_f(PRL_STEP_COUNT, kind, fallback);
    case PRL_STEP_COUNT: return own_over_f(PRL_STEP_LENGTH, kind, fallback);
    default: return prl_parameter_relation_class::answer_f(quantity, kind, fallback);
    }
}

float prc_distance_relation_class::best_get_f() {
    const float best = prc_parameter_class::best_get_f();
    // The default applies only at the head of the order; behind another parameter a best of 0 is
    // returned as it is.
    return best == 0 && !previous_get_f() ? static_of_f(PRL_STEP_LENGTH, PRL_BEST) : best;
}

// Time -----------------------------------------------------------------------------------------

void prc_time_relation_class::init_param() {
    prc_parameter_class::init_param();
    list_units_set(this, 1);
    force_recalc();
}

float prc_time_relation_class::answer_f(int32_t quantity, int32_t kind, uint8_t fallback) {
    switch (quantity) {
    case PRL_DISTANCE: return own_times_f(PRL_VELOCITY, kind, fallback);
    case PRL_VELOCITY: return over_own_f(PRL_DISTANCE, kind, fallback);
    case PRL_STEP_COUNT: return own_times_f(PRL_STEP_FREQUENCY, kind, fallback);
    case PRL_STEP_FREQUENCY: return over_own_f(PRL_STEP_COUNT, kind, fallback);
    default: return prl_parameter_relation_class::answer_f(quantity, kind, fallback);
    }
}

float prc_time_relation_class::best_get_f() {
    const float best = prc_parameter_class::best_get_f();
    // At a best frequency of 100 steps a minute this is 1 / 100 = 0.01 minutes.
    return best == 0 && !previous_get_f() ? DIV_F(1, static_of_f(PRL_STEP_FREQUENCY, PRL_BEST)) : best;
}

// Step count -----------------------------------------------------------------------------------

void prc_step_count_relation_class::init_param() {
    prc_parameter_class::init_param();
    walk_parameter_init(this, "", 1.0);
    digits_set(0);
    whole_number_set(1);
    force_recalc();
}

float prc_step_count_relation_class::answer_f(int32_t quantity, int32_t kind, uint8_t fallback) {
    switch (quantity) {
    case PRL_TIME: return own_over_f(PRL_STEP_FREQUENCY, kind, fallback);
    case PRL_DISTANCE: return own_times_f(PRL_STEP_LENGTH, kind, fallback);
    case PRL_STEP_LENGTH: return over_own_f(PRL_DISTANCE, kind, fallback);
    case PRL_STEP_FREQUENCY: return own_over_f(PRL_TIME, kind, fallback);
    default: return prl_parameter_relation_class::answer_f(quantity, kind, fallback);
    }
}

// Velocity -------------------------------------------------------------------------------------

void prc_velocity_relation_class::init_param() {
    prc_parameter_class::init_param();
    char length[PRC_NAME_SIZE], format[PRC_NAME_SIZE], name[PRC_NAME_SIZE];
    pf_preferences_units_name_get_f(length);
    st_indexed_str_get_f(PRL_STRING_LIST_UNITS, 3, format);
    st_nprintf_f(name, PRC_NAME_SIZE, format, length);
    walk_parameter_init(this, name, 1.0);
    force_recalc();
}

float prc_velocity_relation_class::answer_f(int32_t quantity, int32_t kind, uint8_t fallback) {
    switch (quantity) {
    case PRL_TIME: return over_own_f(PRL_DISTANCE, kind, fallback);
    case PRL_DISTANCE: return own_times_f(PRL_TIME, kind, fallback);
    case PRL_STEP_LENGTH:
        // The bounds come from the plain relation velocity = step length x step frequency, but a
        // best needs one definite split of the velocity between the two, which the gait law
        // chooses. The length is derived from that frequency, so that their product gives back the
        // velocity.
        return kind == PRL_BEST ? DIV_F(valid_value_get_f(), gait_law_b_f())
                                : own_over_f(PRL_STEP_FREQUENCY, kind, fallback);
    case PRL_STEP_FREQUENCY: return kind == PRL_BEST ? gait_law_b_f() : own_over_f(PRL_STEP_LENGTH, kind, fallback);
    default: return prl_parameter_relation_class::answer_f(quantity, kind, fallback);
    }
}

float prc_velocity_relation_class::gait_law_b_f() {
    const float v = valid_value_get_f();
    const float length = base_walk_f(PRL_STEP_LENGTH, PRL_BEST, 0);
    if (base_walk_f(PRL_STEP_FREQUENCY, PRL_BEST, 0) == 0 && length == 0) {
        // Putting the law's length into velocity = length x frequency gives v = 0.004 x height x f
        // squared. For a height of 170 and a velocity of 6800, f is the root of 6800 / 0.68, which
        // is 100, and the step is 68.
        float f = static_cast<float>(std::sqrt(v / (body_height_get_f() * kGaitLaw)));
        // Beyond the best frequency the step length is held at its static best, and the frequency
        // alone makes up the rest of the velocity.
        if (f > static_of_f(PRL_STEP_FREQUENCY, PRL_BEST)) f = DIV_F(v, static_of_f(PRL_STEP_LENGTH, PRL_BEST));
        return f;
    }
    return DIV_F(v, length != 0 ? length : static_of_f(PRL_STEP_LENGTH, PRL_BEST));
}

// Step length ----------------------------------------------------------------------------------

void prc_step_length_relation_class::init_param() {
    prc_parameter_class::init_param();
    length_units_set(this);
    force_recalc();
}

float prc_step_length_relation_class::answer_f(int32_t quantity, int32_t kind, uint8_t fallback) {
    switch (quantity) {
    case PRL_DISTANCE: return own_times_f(PRL_STEP_COUNT, kind, fallback);
    case PRL_VELOCITY:
        return kind == PRL_BEST ? MULT_F(valid_value_get_f(), gait_law_a_f())
                                : own_times_f(PRL_STEP_FREQUENCY, kind, fallback);
    case PRL_STEP_COUNT: return over_own_f(PRL_DISTANCE, kind, fallback);
    case PRL_STEP_FREQUENCY: return kind == PRL_BEST ? gait_law_a_f() : over_own_f(PRL_VELOCITY, kind, fallback);
    default: return prl_parameter_relation_class::answer_f(quantity, kind, fallback);
    }
}

float prc_step_length_relation_class::gait_law_a_f() {
    const float length = valid_value_get_f();
    const float v = base_walk_f(PRL_VELOCITY, PRL_BEST, 0);
    if (base_walk_f(PRL_STEP_FREQUENCY, PRL_BEST, 0) == 0 && v == 0) {
        const float best = static_best_get_f();
        // The law solved for frequency: a step of 68 at height 170 gives 68 / 0.68 = 100.
        if (length <= best) return static_cast<float>(length / (body_height_get_f() * kGaitLaw));
        // The frequency rises linearly from the best one at the best step to the one of the
        // fastest walk at the longest step.
        const float f_best = static_of_f(PRL_STEP_FREQUENCY, PRL_BEST);
        const float v_max = static_of_f(PRL_VELOCITY, PRL_MAX);
        const float longest = static_max_get_f();
        // With a best step of 75 at frequency 110 and a longest step of 125 at 150, a step of 100
        // lies halfway and gets 110 + 0.5 x 40 = 130.
        return f_best + DIV_F(length - best, longest - best) * (DIV_F(v_max, longest) - f_best);
    }
    return DIV_F(v != 0 ? v : static_of_f(PRL_VELOCITY, PRL_BEST), length);
}

// Step frequency -------------------------------------------------------------------------------

void prc_step_frequency_relation_class::init_param() {
    prc_parameter_class::init_param();
    list_units_set(this, 5);
    force_recalc();
}

float prc_step_frequency_relation_class::answer_f(int32_t quantity, int32_t kind, uint8_t fallback) {
    switch (quantity) {
    case PRL_TIME: return over_own_f(PRL_STEP_COUNT, kind, fallback);
    case PRL_VELOCITY:
        // The best velocity is the frequency times the gait law's step length, so the best answers
        // for velocity and step length agree with each other.
        return kind == PRL_BEST ? MULT_F(valid_value_get_f(), gait_law_c_f())
                                : own_times_f(PRL_STEP_LENGTH, kind, fallback);
    case PRL_STEP_LENGTH: return kind == PRL_BEST ? gait_law_c_f() : over_own_f(PRL_VELOCITY, kind, fallback);
    case PRL_STEP_COUNT: return own_times_f(PRL_TIME, kind, fallback);
    default: return prl_parameter_relation_class::answer_f(quantity, kind, fallback);
    }
}

float prc_step_frequency_relation_class::gait_law_c_f() {
    const float f = valid_value_get_f();
    if (base_walk_f(PRL_STEP_LENGTH, PRL_BEST, 0) == 0 && base_walk_f(PRL_VELOCITY, PRL_BEST, 0) == 0) {
        // Up to the best frequency the step grows in proportion to it; above that it stays at the
        // static best length, so a faster rhythm no longer lengthens the step.
        if (f <= static_best_get_f()) return static_cast<float>((body_height_get_f() * f) * kGaitLaw);
        return static_of_f(PRL_STEP_LENGTH, PRL_BEST);
    }
    return DIV_F(base_walk_f(PRL_VELOCITY, PRL_BEST, 0), f);
}

// The walk group -------------------------------------------------------------------------------

wpg_walk_param_group_class* wpg_walk_param_group_class::walk_param_group_create_f() {
    auto* group = new wpg_walk_param_group_class;
    if (!group) return nullptr;
    // Failure shows in the answer: a full error stack would not count one more error.
    if (group->init_walk_param_group()) {
        group->dispose();
        return nullptr;
    }
    return group;
}

bool wpg_walk_param_group_class::init_walk_param_group() {
    // An error already pending says nothing of this array: its record tells.
    init_param_group();
    if (!data_hndl_get_f()) return true;
    // The order must follow the ids, because appending in this order is what makes an element's
    // index equal its id.
    prl_parameter_relation_class* made[PRL_QUANTITY_COUNT] = {
        new prc_distance_relation_class, new prc_time_relation_class,        new prc_step_count_relation_class,
        new prc_velocity_relation_class, new prc_step_length_relation_class, new prc_step_frequency_relation_class};
    bool failed = false;
    for (prl_parameter_relation_class* p : made) {
        if (!p) continue;
        p->init_param();
        // Whether the append worked is read from the count before and after it. The loop goes on
        // after a failure, so that each remaining parameter is either owned by the array or
        // disposed here, and the caller can then dispose the group.
        const int32_t count = element_count_get_f();
        element_append(p);
        if (element_count_get_f() == count) {
            // Not taken into the array: still ours to end.
            p->dispose();
            failed = true;
        }
    }
    return failed;
}

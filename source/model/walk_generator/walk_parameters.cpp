/*
 * Works out which value a parameter may take and keeps parameters in priority order. A request for
 * a value starts from the typed value, or else the best one, and pins it between a valid minimum
 * and maximum. Those come from the static range and, for a parameter with a predecessor, from its
 * dependent bounds too. Nothing derived is stored here, so the bounds follow a change of order at
 * once. A group finds parameters through its array, but priority lives in the list links.
 */
#include "walk_generator/walk_parameters.h"

#include <cmath>
#include <cstring>

#include "core/strings.h"

namespace {

// Null text is copied as an empty string.
void text_copy(char* out, const char* text) { st_str_copy_f(out, text ? text : "", PRC_NAME_SIZE); }

constexpr float kWholeNumberSlack = 1e-4f;

} // namespace

void prc_parameter_class::dispose() {
    remove_f();
    llc_linked_list_class::dispose();
}

void prc_parameter_class::init_param() {
    remove_f();
    digits_ = 2;
    units_name_[0] = 0;
    units_ = 1.0;
    whole_number_ = 0;
    user_value_ = 0;
    force_recalc();
}

// Exact comparison is enough: when the bounds cross, valid_max_get_f takes over the very value
// that valid_min_get_f returns.
bool prc_parameter_class::range_empty_f() { return valid_min_get_f() == valid_max_get_f(); }

float prc_parameter_class::pin_in_range_f(float x) {
    // The floor comes before the limits, so the result can still be raised: 4.7 in a whole-number
    // range of 5 to 9 becomes 4, then 5.
    x = max_round_f(x);
    const float low = valid_min_get_f();
    if (x < low) x = low;
    const float high = valid_max_get_f();
    if (x > high) x = high;
    return x;
}

float prc_parameter_class::min_get_f() {
    // With the default dependent minimum, a static minimum of 0 stays 0 at the head but becomes
    // 1e-10 behind another parameter.
    return previous_get_f() ? max_f(static_min_, dependent_min_get_f()) : static_min_;
}

float prc_parameter_class::max_get_f() {
    return previous_get_f() ? min_f(static_max_, dependent_max_get_f()) : static_max_;
}

float prc_parameter_class::best_get_f() { return previous_get_f() ? dependent_best_get_f() : static_best_; }

float prc_parameter_class::dependent_min_get_f() { return default_min_get_f(); }
float prc_parameter_class::dependent_max_get_f() { return default_max_get_f(); }
float prc_parameter_class::dependent_best_get_f() { return 0; }
float prc_parameter_class::default_max_get_f() { return 1e10f; }
float prc_parameter_class::default_min_get_f() { return 1e-10f; }
float prc_parameter_class::default_best_get_f() { return 1e-10f; }
void prc_parameter_class::force_recalc() {}
int32_t prc_parameter_class::id_get_f() { return -1; }
float prc_parameter_class::static_min_get_f() { return static_min_; }
float prc_parameter_class::static_max_get_f() { return static_max_; }
float prc_parameter_class::static_best_get_f() { return static_best_; }
void prc_parameter_class::static_max_set(float value) { static_max_ = value; }
void prc_parameter_class::static_min_set(float value) { static_min_ = value; }
void prc_parameter_class::static_best_set(float value) { static_best_ = value; }
float prc_parameter_class::user_value_get_f() { return user_value_; }

void prc_parameter_class::user_value_set(float value) {
    // Value and flag are stored before force_recalc, so an override that reads them sees the new
    // state.
    user_value_ = value;
    user_value_set_ = 1;
    force_recalc();
}

bool prc_parameter_class::user_value_has_been_set_f() { return user_value_set_ != 0; }

float prc_parameter_class::valid_value_get_f() { return pin_in_range_f(user_value_set_ ? user_value_ : best_get_f()); }

float prc_parameter_class::valid_min_get_f() {
    float low = min_round_f(min_get_f());
    const float high = max_round_f(max_get_f());
    // Crossed bounds meet halfway. For a whole-number parameter with bounds 6.2 and 3.5, low is 7
    // and high is 3, so low becomes 3 + 4 / 2 = 5; valid_max_get_f then rises to 5 as well, if the
    // static range allows it.
    if (low > high) low = min_round_f(high + (low - high) / 2);
    if (low > static_max_) low = static_max_;
    if (low < static_min_) low = static_min_;
    return low;
}

float prc_parameter_class::valid_max_get_f() {
    float high = max_round_f(max_get_f());
    // The maximum leans on the minimum, not the reverse: valid_min_get_f reads max_get_f directly,
    // since calling this method from there would recurse without end.
    const float low = valid_min_get_f();
    if (low > high) high = low;
    if (high > static_max_) high = static_max_;
    if (high < static_min_) high = static_min_;
    return high;
}

bool prc_parameter_class::whole_number_get_f() { return whole_number_ != 0; }
void prc_parameter_class::whole_number_set(uint8_t whole) { whole_number_ = whole; }

void prc_parameter_class::name_get(char* out) const { text_copy(out, name_); }
void prc_parameter_class::name_set(const char* name) { text_copy(name_, name); }
void prc_parameter_class::units_name_get(char* out) const { text_copy(out, units_name_); }
void prc_parameter_class::units_name_set(const char* name) { text_copy(units_name_, name); }

prc_parameter_class* prc_parameter_class::other_parameter_get_by_id_f(int32_t id) {
    // Starting at the head covers this parameter and those on both sides of it.
    for (prc_parameter_class* p = head_get_f(); p; p = p->next_get_f())
        if (p->id_get_f() == id) return p;
    return nullptr;
}

// A whole number that float arithmetic left a hair off (4.9999995 for 5) is taken as it is.
float prc_parameter_class::max_round_f(float x) { return whole_number_ ? std::floor(x + kWholeNumberSlack) : x; }
// Taking off the slack keeps a lower bound of 5.00005 at 5, where a plain ceiling would give 6.
float prc_parameter_class::min_round_f(float x) { return whole_number_ ? std::ceil(x - kWholeNumberSlack) : x; }

prc_parameter_class* pgc_param_group_class::parameter_get_by_name_f(const char* name) {
    if (!name) return nullptr;
    char own[PRC_NAME_SIZE];
    const int32_t count = element_count_get_f();
    for (int32_t i = 0; i < count; ++i) {
        prc_parameter_class* p = parameter_get_f(i);
        p->name_get(own);
        if (std::strcmp(own, name) == 0) return p;
    }
    return nullptr;
}

prc_parameter_class* pgc_param_group_class::parameter_get_by_id_f(int32_t id) {
    const int32_t count = element_count_get_f();
    for (int32_t i = 0; i < count; ++i)
        if (prc_parameter_class* p = parameter_get_f(i); p->id_get_f() == id) return p;
    return nullptr;
}

void pgc_param_group_class::parameter_value_set(int32_t id, float value) {
    if (prc_parameter_class* p = parameter_get_by_id_f(id)) p->user_value_set(value);
}

float pgc_param_group_class::parameter_value_get_f(int32_t id) {
    prc_parameter_class* p = parameter_get_by_id_f(id);
    return p ? p->valid_value_get_f() : 0.0f;
}

void pgc_param_group_class::parameter_range_set(int32_t id, float minimum, float maximum, float best) {
    prc_parameter_class* p = parameter_get_by_id_f(id);
    if (!p) return;
    p->static_min_set(minimum);
    p->static_max_set(maximum);
    p->static_best_set(best);
}

void pgc_param_group_class::parameter_first_set(int32_t id) {
    prc_parameter_class* p = parameter_get_by_id_f(id);
    // A parameter with a predecessor leaves at least that one behind, so there is a list to
    // rejoin.
    if (!p || !p->previous_get_f()) return;
    llc_linked_list_class* rest = p->remove_f();
    p->insert_after_element_f(rest, nullptr);
}

// Builds the order by chaining each parameter behind the last one placed: indexes 2, 0, 1 give the
// list 2, 0, 1. The array must hold element_count_get_f entries.
void pgc_param_group_class::parameter_positions_set(const int32_t* indexes) {
    prc_parameter_class* last = nullptr;
    const int32_t count = element_count_get_f();
    for (int32_t i = 0; i < count; ++i) {
        prc_parameter_class* p = parameter_get_f(indexes[i]);
        // An index repeated in a row would link a parameter behind itself.
        if (!p || p == last) continue;
        p->remove_f();
        if (last) p->insert_after_element_f(nullptr, last);
        last = p;
    }
}

void pgc_param_group_class::parameter_positions_get(int32_t* ids, int32_t count) {
    prc_parameter_class* first = parameter_get_f(0);
    if (!first) return;
    int32_t i = 0;
    // Ids past the end of the list are left as the caller had them.
    for (prc_parameter_class* p = first->head_get_f(); p && i < count; p = p->next_get_f()) ids[i++] = p->id_get_f();
}

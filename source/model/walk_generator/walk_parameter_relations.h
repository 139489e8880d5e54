// The six linked walk parameters: distance = time x velocity = step count x step length,
// velocity = step length x step frequency, step count = time x step frequency, and a gait law
// tying the best step length to the step frequency by the body height. Every parameter answers
// what it and the parameters before it imply for the minimum, maximum or best of any quantity
// (0: nothing implied; a non-zero fallback flag falls back to that quantity's static value);
// its own range and best are what its predecessors imply for its own quantity. Answers are
// cached per parameter until a user value at or before it changes. Internal units: lengths in
// the body height's unit, time in minutes, frequency in steps per minute.
#pragma once

#include <cstdint>

#include "walk_generator/walk_parameters.h"

// Walk parameter ids (array index in the walk group).
enum : int32_t {
    PRL_DISTANCE = 0,
    PRL_TIME = 1,
    PRL_STEP_COUNT = 2,
    PRL_VELOCITY = 3,
    PRL_STEP_LENGTH = 4,
    PRL_STEP_FREQUENCY = 5,
    PRL_QUANTITY_COUNT = 6,
};
// Kinds of question.
enum : int32_t { PRL_MIN = 0, PRL_MAX = 1, PRL_BEST = 2 };

constexpr int16_t PRL_STRING_LIST_NAMES = 3610; // parameter names by id
constexpr int16_t PRL_STRING_LIST_UNITS = 3611; // 1 time, 3 velocity format ("%s" length), 5 frequency

class prl_parameter_relation_class : public prc_parameter_class {
public:
    prl_parameter_relation_class();
    // The answer of this parameter, with its predecessors, to the question of a quantity:
    // its own valid value for its own quantity, else what the predecessors imply.
    virtual float answer_f(int32_t quantity, int32_t kind, uint8_t fallback);

    float time_dependent_min_get_f(uint8_t fallback) { return answer_f(PRL_TIME, PRL_MIN, fallback); }
    float time_dependent_max_get_f(uint8_t fallback) { return answer_f(PRL_TIME, PRL_MAX, fallback); }
    float time_dependent_best_get_f(uint8_t fallback) { return answer_f(PRL_TIME, PRL_BEST, fallback); }
    float distance_dependent_min_get_f(uint8_t fallback) { return answer_f(PRL_DISTANCE, PRL_MIN, fallback); }
    float distance_dependent_max_get_f(uint8_t fallback) { return answer_f(PRL_DISTANCE, PRL_MAX, fallback); }
    float distance_dependent_best_get_f(uint8_t fallback) { return answer_f(PRL_DISTANCE, PRL_BEST, fallback); }
    float velocity_dependent_min_get_f(uint8_t fallback) { return answer_f(PRL_VELOCITY, PRL_MIN, fallback); }
    float velocity_dependent_max_get_f(uint8_t fallback) { return answer_f(PRL_VELOCITY, PRL_MAX, fallback); }
    float velocity_dependent_best_get_f(uint8_t fallback) { return answer_f(PRL_VELOCITY, PRL_BEST, fallback); }
    float step_length_dependent_min_get_f(uint8_t fallback) { return answer_f(PRL_STEP_LENGTH, PRL_MIN, fallback); }
    float step_length_dependent_max_get_f(uint8_t fallback) { return answer_f(PRL_STEP_LENGTH, PRL_MAX, fallback); }
    float step_length_dependent_best_get_f(uint8_t fallback) { return answer_f(PRL_STEP_LENGTH, PRL_BEST, fallback); }
    float step_count_dependent_min_get_f(uint8_t fallback) { return answer_f(PRL_STEP_COUNT, PRL_MIN, fallback); }
    float step_count_dependent_max_get_f(uint8_t fallback) { return answer_f(PRL_STEP_COUNT, PRL_MAX, fallback); }
    float step_count_dependent_best_get_f(uint8_t fallback) { return answer_f(PRL_STEP_COUNT, PRL_BEST, fallback); }
    float step_frequency_dependent_min_get_f(uint8_t fallback) {
        return answer_f(PRL_STEP_FREQUENCY, PRL_MIN, fallback);
    }
    float step_frequency_dependent_max_get_f(uint8_t fallback) {
        return answer_f(PRL_STEP_FREQUENCY, PRL_MAX, fallback);
    }
    float step_frequency_dependent_best_get_f(uint8_t fallback) {
        return answer_f(PRL_STEP_FREQUENCY, PRL_BEST, fallback);
    }

    // The valid value, moved to the nearest value within the valid range that makes the step
    // count it implies with its predecessors a whole number, when it implies one and the step
    // count comes after it: distance = step count x step length and step count = time x step
    // frequency then hold for the whole steps walked.
    float valid_value_get_f() override;
    // Predecessors' answers for this parameter's own quantity, with the fallback.
    float dependent_min_get_f() override { return base_walk_f(id_get_f(), PRL_MIN, 1); }
    float dependent_max_get_f() override { return base_walk_f(id_get_f(), PRL_MAX, 1); }
    float dependent_best_get_f() override { return base_walk_f(id_get_f(), PRL_BEST, 1); }
    // Marks every cached answer of this parameter and of all after it stale.
    void force_recalc() override;
    float body_height_get_f() const { return body_height_; }
    // Not invalidating: set before values are read, or follow with force_recalc on the head.
    void body_height_set(float height) { body_height_ = height; }

protected:
    // The predecessors' combined answer (nearest first: the strongest minimum and maximum, the
    // nearest non-zero best), cached; 0 when nothing is implied, unless the fallback flag asks
    // for the quantity's static value (not cached).
    float base_walk_f(int32_t quantity, int32_t kind, uint8_t fallback);
    // The static minimum, maximum or best of the group's parameter of the quantity; 0 when
    // there is none.
    float static_of_f(int32_t quantity, int32_t kind);
    // Cross-quantity forms of the relations: own / the predecessors' opposite bound, own x
    // their same bound, their same bound / own.
    float own_over_f(int32_t quantity, int32_t kind, uint8_t fallback);
    float own_times_f(int32_t quantity, int32_t kind, uint8_t fallback);
    float over_own_f(int32_t quantity, int32_t kind, uint8_t fallback);

private:
    void stale_all();
    // Whether the step count stands after this parameter in the order.
    bool step_count_follows_f();

    float body_height_ = 0;
    // Set while the step count the unmoved valid value implies is asked.
    bool whole_steps_asked_ = false;
    uint8_t stale_[PRL_QUANTITY_COUNT][2][3] = {};
    float results_[PRL_QUANTITY_COUNT][2][3] = {};
};

// The parameter of one quantity: answers its id.
template <int32_t ID>
class prl_relation_base_class : public prl_parameter_relation_class {
public:
    int32_t id_get_f() override { return ID; }
};
using prc_distance_relation_base_class = prl_relation_base_class<PRL_DISTANCE>;
using prc_time_relation_base_class = prl_relation_base_class<PRL_TIME>;
using prc_step_count_relation_base_class = prl_relation_base_class<PRL_STEP_COUNT>;
using prc_velocity_relation_base_class = prl_relation_base_class<PRL_VELOCITY>;
using prc_step_length_relation_base_class = prl_relation_base_class<PRL_STEP_LENGTH>;
using prc_step_frequency_relation_base_class = prl_relation_base_class<PRL_STEP_FREQUENCY>;

class prc_distance_relation_class : public prc_distance_relation_base_class {
public:
    void init_param() override;
    float answer_f(int32_t quantity, int32_t kind, uint8_t fallback) override;
    // Leading without a best of its own: one normal step (the step length's static best).
    float best_get_f() override;
};

class prc_time_relation_class : public prc_time_relation_base_class {
public:
    void init_param() override;
    float answer_f(int32_t quantity, int32_t kind, uint8_t fallback) override;
    // Leading without a best of its own: the time of one step (1 / the best frequency).
    float best_get_f() override;
};

class prc_step_count_relation_class : public prc_step_count_relation_base_class {
public:
    void init_param() override;
    float answer_f(int32_t quantity, int32_t kind, uint8_t fallback) override;
};

class prc_velocity_relation_class : public prc_velocity_relation_base_class {
public:
    void init_param() override;
    float answer_f(int32_t quantity, int32_t kind, uint8_t fallback) override;
    // Gait law B: the best frequency of this velocity.
    float gait_law_b_f();
};

class prc_step_length_relation_class : public prc_step_length_relation_base_class {
public:
    void init_param() override;
    float answer_f(int32_t quantity, int32_t kind, uint8_t fallback) override;
    // Gait law A: the best frequency of this step length.
    float gait_law_a_f();
};

class prc_step_frequency_relation_class : public prc_step_frequency_relation_base_class {
public:
    void init_param() override;
    float answer_f(int32_t quantity, int32_t kind, uint8_t fallback) override;
    // Gait law C: the best step length of this frequency.
    float gait_law_c_f();
};

// The walk's group: one parameter of each quantity, element index = id, not yet linked.
class wpg_walk_param_group_class : public pgc_param_group_class {
public:
    // A new group with its six parameters, or null (nothing left behind) when making it
    // failed.
    static wpg_walk_param_group_class* walk_param_group_create_f();
    // The array, then the six parameters in id order, each initialised and appended; one that
    // cannot be allocated is left out. Whether the array could not be readied.
    bool init_walk_param_group();
};

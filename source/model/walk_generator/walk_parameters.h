// Constrained parameters and their groups. A parameter has a static range and best value, may
// hold a value the user typed, and stands in a priority order (its list, head first) in which
// every parameter is limited by what those before it allow. A group owns a set of parameters,
// found by index, id or name, and sets their order. Both are objects of the class tree: made
// zero-filled with new (null when memory runs out), set up by their init call, ended by dispose.
#pragma once

#include <cstdint>

#include "dt_data/container_classes.h"
#include "core/linked_list_class.h"

constexpr int32_t PRC_NAME_SIZE = 256;

class prc_parameter_class : public llc_linked_list_class {
public:
    // Unlinks the parameter and ends it.
    void dispose() override;
    // A list of its own; digits 2, no units name, units 1, not whole-numbered, user value 0
    // (its flag untouched); then force_recalc.
    virtual void init_param();

    // Range and value ----------------------------------------------------------------------
    // Valid minimum equals valid maximum.
    virtual bool range_empty_f();
    // x floored for a whole-number parameter, then raised to the valid minimum and lowered to
    // the valid maximum.
    virtual float pin_in_range_f(float x);
    // Head: the static minimum / maximum / best; otherwise the static bound tightened by the
    // dependent one (best: the dependent best).
    virtual float min_get_f();
    virtual float max_get_f();
    virtual float best_get_f();
    // What the predecessors imply; here the defaults (best 0).
    virtual float dependent_min_get_f();
    virtual float dependent_max_get_f();
    virtual float dependent_best_get_f();
    // 1e10, 1e-10, 1e-10.
    virtual float default_max_get_f();
    virtual float default_min_get_f();
    virtual float default_best_get_f();
    // Drops what is derived from the user values; nothing here.
    virtual void force_recalc();
    // -1 here; each walk parameter answers its id.
    virtual int32_t id_get_f();
    virtual float static_min_get_f();
    virtual float static_max_get_f();
    virtual float static_best_get_f();
    virtual void static_max_set(float value);
    virtual void static_min_set(float value);
    virtual void static_best_set(float value);
    // The typed value, never changed by pinning.
    virtual float user_value_get_f();
    // Stores the typed value, marks it set, then force_recalc.
    virtual void user_value_set(float value);
    virtual bool user_value_has_been_set_f();
    // The user value when set, else best_get_f, pinned into the valid range.
    virtual float valid_value_get_f();
    // min_get_f (up to a whole number for a whole-number parameter), the midpoint when the
    // bounds cross, clamped to the static range.
    virtual float valid_min_get_f();
    // max_get_f (floored), at least the valid minimum, clamped to the static range.
    virtual float valid_max_get_f();
    virtual bool whole_number_get_f();
    virtual void whole_number_set(uint8_t whole);

    // Display ------------------------------------------------------------------------------
    int16_t digits_get_f() const { return digits_; }
    void digits_set(int16_t digits) { digits_ = digits; }
    // Shown value = internal value x units.
    double units_get_f() const { return units_; }
    void units_set(double units) { units_ = units; }
    // Copy at most 255 characters, always terminated (out: 256 bytes of room).
    void name_get(char* out) const;
    void name_set(const char* name);
    void units_name_get(char* out) const;
    void units_name_set(const char* name);

    // Order ----------------------------------------------------------------------------------
    // The list holds parameters only, so its links are seen as parameters.
    prc_parameter_class* next_get_f() const {
        return static_cast<prc_parameter_class*>(llc_linked_list_class::next_get_f());
    }
    prc_parameter_class* previous_get_f() const {
        return static_cast<prc_parameter_class*>(llc_linked_list_class::previous_get_f());
    }
    prc_parameter_class* head_get_f() { return static_cast<prc_parameter_class*>(llc_linked_list_class::head_get_f()); }
    // The first parameter of its list whose id_get_f is id, or null.
    prc_parameter_class* other_parameter_get_by_id_f(int32_t id);

    // Arithmetic ------------------------------------------------------------------------------
    static float min_f(float a, float b) { return a < b ? a : b; }
    static float max_f(float a, float b) { return a > b ? a : b; }
    static float MULT_F(float a, float b) { return a * b; }
    // a / b; 0 when b is 0.
    static float DIV_F(float a, float b) { return b == 0 ? 0.0f : a / b; }
    // Whole-number parameters: floor for values and upper bounds, ceiling for lower bounds
    // and best values, a number within 1e-4 of a whole one taken as that; others unchanged.
    float max_round_f(float x);
    float min_round_f(float x);
    float best_round_f(float x) { return min_round_f(x); }

private:
    uint8_t whole_number_ = 0;
    float static_max_ = 0;
    float static_min_ = 0;
    float static_best_ = 0;
    float user_value_ = 0;
    uint8_t user_value_set_ = 0;
    char name_[PRC_NAME_SIZE] = {};
    int16_t digits_ = 2;
    double units_ = 1.0;
    char units_name_[PRC_NAME_SIZE] = {};
};

// The parameters are the elements of its object array (owned); an element's index is its
// array position.
class pgc_param_group_class : public oac_object_array_class {
public:
    // Readies the array; returns the error state.
    bool init_param_group() { return init_object_array_e(); }
    // The parameter at an array index, or null.
    prc_parameter_class* parameter_get_f(int32_t index) {
        return static_cast<prc_parameter_class*>(element_get_f(index));
    }
    // The first parameter named exactly so (case counts), or null.
    prc_parameter_class* parameter_get_by_name_f(const char* name);
    // The first parameter with the id, or null.
    prc_parameter_class* parameter_get_by_id_f(int32_t id);
    // user_value_set on the parameter with the id; an unknown id is ignored.
    void parameter_value_set(int32_t id, float value);
    // valid_value_get_f of the parameter with the id; 0 for an unknown id.
    float parameter_value_get_f(int32_t id);
    // static_min_set, static_max_set and static_best_set, in that order; unknown ids ignored.
    void parameter_range_set(int32_t id, float minimum, float maximum, float best);
    // Moves the parameter to the head of its list (nothing for the head or an unknown id).
    void parameter_first_set(int32_t id);
    // Relinks every parameter into one list in the order of the array indexes given (one per
    // parameter); an index outside the array is skipped.
    void parameter_positions_set(const int32_t* indexes);
    // The ids of at most count parameters in list order from the head of element 0's list.
    void parameter_positions_get(int32_t* ids, int32_t count);
};

// The walk parameter group of a new walk generator: the ranges of the default 1.69 m body and
// the order distance, velocity, time, step length, step count, step frequency.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>

#include "walk_generator/gaitor.h"

class WalkGroupFixture : public ::testing::Test {
protected:
    void SetUp() override {
        gaitor_ = new gtc_gaitor_class;
        gaitor_->gaitor_init_f();
        group_ = gaitor_->walk_param_group_get_f();
        ASSERT_TRUE(group_);
    }
    void TearDown() override { gaitor_->dispose(); }

    prc_parameter_class* parameter(int32_t id) { return group_->parameter_get_by_id_f(id); }
    prl_parameter_relation_class* relation(int32_t id) {
        return dynamic_cast<prl_parameter_relation_class*>(group_->parameter_get_by_id_f(id));
    }
    // Puts the parameters in the order of the ids and drops every cached answer.
    void order(std::initializer_list<int32_t> ids) {
        int32_t indexes[PRL_QUANTITY_COUNT];
        int i = 0;
        for (int32_t id : ids) indexes[i++] = id;
        group_->parameter_positions_set(indexes);
        parameter(indexes[0])->force_recalc();
    }

    gtc_gaitor_class* gaitor_ = nullptr;
    wpg_walk_param_group_class* group_ = nullptr;
};

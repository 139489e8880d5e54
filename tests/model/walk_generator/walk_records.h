// A walk generator that keeps every walk record its engine hands on, and the angles those records
// give each joint of the human figure: what a walk turns into the joints' orientations. For the
// walk's tests and its bench.
#pragma once

#include <cstdint>
#include <vector>

#include "skeleton/joint_data.h"
#include "skeleton/joint_values.h"
#include "walk_generator/gaitor_dancer.h"

class recording_gaitor : public gdc_gaitor_dancer_class {
public:
    std::vector<GTC_WALK_DATA_TYPE> records;
    int32_t state_do_f() override {
        const int32_t result = gdc_gaitor_dancer_class::state_do_f();
        const int32_t count = number_of_frames_get_f() + (engine_get_f().state == GTC_STATE_END ? 1 : 0);
        records.insert(records.end(), walk_get_f(), walk_get_f() + count);
        return result;
    }
};

// One joint's angles in one walk record, and their axis order.
struct walk_joint_angles {
    int16_t joint;
    coord3 degrees;
    int16_t order;
};

// The angles of every joint of the human figure over the records, joint by joint.
inline std::vector<walk_joint_angles> walk_joint_angles_all(const std::vector<GTC_WALK_DATA_TYPE>& records,
                                                            SK_SKELETON_HNDL human) {
    SJV_VALUES_HNDL pose = sjv_joints_values_create_f(human);
    const auto joints = pose ? int16_t(sjv_joints_values_orientation_count_get_f(pose)) : int16_t(0);
    if (pose) sjv_joints_values_dispose(pose);
    std::vector<walk_joint_angles> angles;
    for (int16_t j = 0; j < joints; ++j) {
        char name[64] = {};
        skj_joint_internal_name_get_e(human, j, name);
        for (const GTC_WALK_DATA_TYPE& w : records) {
            walk_joint_angles a{j, {}, 0};
            a.degrees = gdc_gaitor_dancer_class::walk_joint_angles_get(w, name, &a.order);
            angles.push_back(a);
        }
    }
    return angles;
}

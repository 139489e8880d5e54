#include "dance/interp_modes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "dance/laban_linear.h"
#include "dance_fixture.h"
#include "skeleton/joint_values.h"

namespace {

// A dancer whose body keys turn every joint about its own tilted axis, at uneven distances,
// with a pair of keys that barely differ, a pair 170 degrees apart and a key given as -q.
class PoseModes : public DanceFixture {
protected:
    void SetUp() override {
        DanceFixture::SetUp();
        dancer_ = add_dancer();
        body_ = dt_data_field_hndl_get_f(dancer_, DT_DATA_KIND_KEY_BODY_ANGLES);
        const int32_t frames[] = {2, 5, 6, 14, 15, 27, 31, 50, 53, 60};
        for (int32_t i = 0; i < 10; ++i) {
            uq_quaternion key[3];
            for (int16_t j = 0; j < 3; ++j) {
                const float a = 0.9f * static_cast<float>(j + 1);
                const UN_COORD3 axis = unit_axis(std::cos(a), std::sin(a), 0.3f * static_cast<float>(j));
                float degrees = 31.0f * static_cast<float>(i) * static_cast<float>(j + 1) - 40.0f;
                if (i == 4) degrees = 31.0f * 3 * static_cast<float>(j + 1) - 39.99f; // like key 3
                if (i == 8) degrees += 170.0f;
                uq_rotate(&key[j], degrees * 0.017453292f, &axis);
                if (i == 6 && j == 1) key[j] = {static_cast<int16_t>(-key[j].w), {static_cast<int16_t>(-key[j].axis.x),
                                                static_cast<int16_t>(-key[j].axis.y), static_cast<int16_t>(-key[j].axis.z)}};
            }
            ASSERT_FALSE(dt_data_undoable_element_replace_data_e(body_, 1, key, frames[i]));
        }
        pose_ = ky_key_frame_joints_values_create_f(dancer_);
    }
    void TearDown() override {
        sjv_joints_values_dispose(pose_);
        DanceFixture::TearDown();
    }
    static UN_COORD3 unit_axis(float x, float y, float z) {
        const float l = std::sqrt(x * x + y * y + z * z);
        return {static_cast<int16_t>(x / l * 16384), static_cast<int16_t>(y / l * 16384),
                static_cast<int16_t>(z / l * 16384)};
    }
public:
    // The pose asked for the time, as its orientations.
    std::vector<uq_quaternion> asked(double time) {
        std::vector<uq_quaternion> out(3);
        ky_key_frame_interp_angles_get_f(dancer_, time, pose_);
        sjv_joints_values_orientation_get(pose_, out.data(), nullptr);
        return out;
    }
    // The same computed afresh by the mode's interpolation function, without anything kept
    // from an earlier question.
    std::vector<uq_quaternion> computed(double time) {
        std::vector<uq_quaternion> out(3);
        DT_DATA_HNDL skeleton = ky_key_frame_skeleton_get_f(dancer_);
        const auto whole = static_cast<int32_t>(time);
        switch (dr_dancer_joint_angles_interp_mode_get_f(dancer_)) {
        case ITM_MODE_SPLINE:
            ky_key_frame_interp_spline_get_f(body_, whole, out.data(), ky_key_frame_interp_function_angles_spline_f,
                                             skeleton);
            break;
        case ITM_MODE_HOLD:
            ky_key_frame_interp_get_f(body_, whole, out.data(), ky_key_frame_interp_function_angles_none_f, skeleton);
            break;
        case ITM_MODE_LABAN_LINEAR:
            ky_key_frame_interp_between_key_get_f(body_, time, out.data(),
                                                  lli_laban_linear_interp_between_key_function_angles_f, skeleton, 0);
            break;
        default:
            ky_key_frame_interp_between_key_get_f(body_, time, out.data(),
                                                  ky_key_frame_interp_between_key_function_angles_f, skeleton, 0);
        }
        return out;
    }

protected:
    DT_DATA_HNDL dancer_ = nullptr;
    DT_DATA_HNDL body_ = nullptr;
    SJV_VALUES_HNDL pose_ = nullptr;
};

// FNV-1a over the bytes of every pose asked at each quarter frame from -1 to 65.
uint64_t poses_digest(PoseModes& t, std::vector<uq_quaternion> (PoseModes::*ask)(double)) {
    uint64_t hash = 1469598103934665603ull;
    for (int32_t quarter = -4; quarter <= 260; ++quarter) {
        const std::vector<uq_quaternion> pose = (t.*ask)(quarter / 4.0);
        const auto* bytes = reinterpret_cast<const unsigned char*>(pose.data());
        for (size_t i = 0; i < pose.size() * sizeof(uq_quaternion); ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
    }
    return hash;
}

// The poses of every mode are, bit for bit, those the first implementation gave.
TEST_F(PoseModes, PosesAreThoseOfTheFirstImplementation) {
    const uint64_t expected[] = {12974047294100058826ull, 10835681374301707394ull, 795003783643297138ull,
                                 4412133928839720152ull};
    for (char mode = 0; mode < 4; ++mode) {
        dr_dancer_joint_angles_interp_mode_set(dancer_, mode);
        EXPECT_EQ(poses_digest(*this, &PoseModes::asked), expected[static_cast<int>(mode)]) << int(mode);
    }
}

// Poses asked in order, at random and after the keys changed in every way a dance changes them
// are, bit for bit, those computed afresh for each question.
TEST_F(PoseModes, KeptIntervalsGiveThePosesComputedAfresh) {
    auto expect_same = [this](double time, const char* when) {
        const std::vector<uq_quaternion> a = asked(time), c = computed(time);
        ASSERT_EQ(std::memcmp(a.data(), c.data(), sizeof(uq_quaternion) * a.size()), 0)
            << when << " mode " << int(dr_dancer_joint_angles_interp_mode_get_f(dancer_)) << " time " << time;
    };
    std::mt19937 random(11);
    for (char mode = 0; mode < 4; ++mode) {
        dr_dancer_joint_angles_interp_mode_set(dancer_, mode);
        for (int32_t quarter = -4; quarter <= 260; ++quarter) expect_same(quarter / 4.0, "in order");
        for (int i = 0; i < 300; ++i) expect_same(static_cast<double>(random() % 2640) / 40.0 - 1.0, "at random");

        expect_same(9.5, "before the edits");
        const uq_quaternion turned[3] = {{11585, {0, 11585, 0}}, {16384, {0, 0, 0}}, {0, {16384, 0, 0}}};
        ASSERT_FALSE(dt_data_undoable_element_replace_data_e(body_, 2, turned, 9)); // a key inside the interval
        expect_same(9.5, "after a key was made");
        expect_same(12.0, "after a key was made");
        dt_data_undo(body_, 2);
        expect_same(9.5, "after an undo");
        expect_same(12.0, "after an undo");
        // A key's rotations overwritten in place, as the setters without undo do.
        char* key = dt_data_element_index_ptr_get_f(body_, dt_data_element_index_equal_get_f(body_, 14));
        uq_quaternion kept;
        std::memcpy(&kept, key + KY_ELEMENT_HEADER_SIZE, sizeof kept);
        std::memcpy(key + KY_ELEMENT_HEADER_SIZE, &turned[0], sizeof kept);
        expect_same(9.5, "after an overwrite");
        expect_same(14.5, "after an overwrite");
        std::memcpy(key + KY_ELEMENT_HEADER_SIZE, &kept, sizeof kept);
        dt_data_deletion_commit_e(body_, 3);
    }
}

} // namespace

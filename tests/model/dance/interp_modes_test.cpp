#include "dance/interp_modes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "dance/laban_linear.h"
#include "dance/pose_reference.h"
#include "dance_fixture.h"
#include "dance/human_dancer_fixture.h"
#include "quaternion/key_frame_interpolation.h"
#include "skeleton/joint_values.h"
#include "skeleton/skeleton_joint_ranges.h"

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
                if (i == 6 && j == 1)
                    key[j] = {static_cast<int16_t>(-key[j].w),
                              {static_cast<int16_t>(-key[j].axis.x), static_cast<int16_t>(-key[j].axis.y),
                               static_cast<int16_t>(-key[j].axis.z)}};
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
        pose_reference::afresh_get(dancer_, time, out.data());
        return out;
    }

protected:
    DT_DATA_HNDL dancer_ = nullptr;
    DT_DATA_HNDL body_ = nullptr;
    SJV_VALUES_HNDL pose_ = nullptr;
};

// How far a pose evaluation lies from the plain path: components compared, equal, the largest difference.
struct Agreement {
    int64_t compared = 0;
    int64_t equal = 0;
    int32_t largest = 0;
    void add(const uq_quaternion* a, const uq_quaternion* b, size_t n) {
        for (size_t j = 0; j < n; ++j) {
            const int16_t x[4] = {a[j].w, a[j].axis.x, a[j].axis.y, a[j].axis.z};
            const int16_t y[4] = {b[j].w, b[j].axis.x, b[j].axis.y, b[j].axis.z};
            for (int i = 0; i < 4; ++i) {
                ++compared;
                equal += x[i] == y[i];
                largest = std::max(largest, std::abs(x[i] - y[i]));
            }
        }
    }
    // Within one 2.14 unit everywhere and equal in at least 99 % of components (the kernels'
    // polynomials do not give the float path's last bits, so a value right at a unit's edge
    // may fall on either side of it).
    void expect_close(const char* what) const {
        ::testing::Test::RecordProperty(std::string(what) + " components", std::to_string(compared));
        ::testing::Test::RecordProperty(std::string(what) + " differing", std::to_string(compared - equal));
        EXPECT_GT(compared, 0) << what;
        EXPECT_LE(largest, 1) << what;
        EXPECT_GE(static_cast<double>(equal), 0.99 * static_cast<double>(compared))
            << what << ": " << compared - equal << " of " << compared << " components differ";
    }
};

// Every mode's poses, asked at each quarter frame from -1 to 65 in order and then at random,
// are those of the plain path within one unit, and equal to them in 99 % of components.
TEST_F(PoseModes, PosesAreThoseOfThePlainPath) {
    std::mt19937 random(5);
    for (char mode = 0; mode < 4; ++mode) {
        dr_dancer_joint_angles_interp_mode_set(dancer_, mode);
        Agreement agreement;
        for (int i = 0; i < 2 * 265; ++i) {
            const double time = i < 265 ? (i - 4) / 4.0 : static_cast<double>(random() % 2640) / 40.0 - 1.0;
            std::vector<uq_quaternion> reference(3);
            const int16_t expected = pose_reference::pose_get(dancer_, time, reference.data());
            EXPECT_EQ(ky_key_frame_interp_angles_get_f(dancer_, time, pose_), expected) << time;
            const std::vector<uq_quaternion> a = asked(time);
            agreement.add(a.data(), reference.data(), 3);
        }
        agreement.expect_close(("mode " + std::to_string(mode)).c_str());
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

// Keys crowded together and keys billions of frames apart (the record's whole span wider than a
// 32-bit frame count) are all found by the index of keys: linear, Laban and spline poses on each key,
// just before and after it and halfway to the next are, bit for bit, those computed afresh,
// asked in rising order and then backwards. A spline's runs advance value by value from the
// start of the interval, so it is asked only within a million frames of an interval's start:
// it finds the same four keys anywhere in the interval.
TEST_F(PoseModes, KeysCrowdedAndFarApartAreFound) {
    const uq_quaternion turned[3] = {{11585, {0, 11585, 0}}, {16384, {0, 0, 0}}, {0, {16384, 0, 0}}};
    for (int32_t frame : {-2000000000, -100000, -3, 0, 1, 3, 4, 1000, 1001, 5000000, 2000000000})
        ASSERT_FALSE(dt_data_undoable_element_replace_data_e(body_, 3, turned, frame));
    struct asked_time {
        double time;
        double into; // frames past the key that starts its interval (0 before the first key)
    };
    auto frame_at = [this](int32_t index) {
        return reinterpret_cast<const DT_ELEMENT_HEADER_TYPE*>(dt_data_element_index_ptr_get_f(body_, index))->id;
    };
    std::vector<asked_time> times;
    for (int32_t i = dt_data_element_next_get_f(body_, -1), previous = -1; i >= 0;
         previous = i, i = dt_data_element_next_get_f(body_, i)) {
        const int32_t frame = frame_at(i);
        const int32_t next = dt_data_element_next_get_f(body_, i);
        const double following = next < 0 ? frame + 10.0 : frame_at(next);
        times.push_back({frame - 1.0, previous < 0 ? 0.0 : frame - 1.0 - frame_at(previous)});
        for (double past : {0.0, 0.5, 1.0, (following - frame) / 2}) times.push_back({frame + past, past});
    }
    for (char mode : {ITM_MODE_LINEAR, ITM_MODE_LABAN_LINEAR, ITM_MODE_SPLINE}) {
        dr_dancer_joint_angles_interp_mode_set(dancer_, mode);
        for (int pass = 0; pass < 2; ++pass)
            for (size_t i = 0; i < times.size(); ++i) {
                const asked_time& t = times[pass == 0 ? i : times.size() - 1 - i];
                if (mode == ITM_MODE_SPLINE && t.into > 1e6) continue;
                const std::vector<uq_quaternion> a = asked(t.time), c = computed(t.time);
                ASSERT_EQ(std::memcmp(a.data(), c.data(), sizeof(uq_quaternion) * a.size()), 0)
                    << "mode " << int(mode) << " time " << t.time;
            }
    }
}

// Intervals are kept as they are asked (and asked again). After each edit in the table (keys made,
// cleared, moved, deleted and inserted with the later keys shifted, rotations overwritten in
// place, undone and redone), poses asked at random over the whole record are those computed
// afresh, and within one unit of the plain path: no kept interval outlives its keys.
TEST_F(PoseModes, EditsLeaveNoStaleKeptInterval) {
    const uq_quaternion turned[3] = {{11585, {0, 11585, 0}}, {16384, {0, 0, 0}}, {0, {16384, 0, 0}}};
    const uq_quaternion tilted[3] = {{15137, {6270, 0, 0}}, {11585, {0, 0, -11585}}, {8192, {8192, 8192, 8192}}};
    dt_stamp_type stamp = 10;
    auto selection = [](int32_t start, int32_t end) { return DT_SELECTION_TYPE{start, end, 0, 0}; };
    // The edits go on from the record the last mode left: keys are named by their place.
    auto live_key = [this](int32_t n) {
        return dt_data_element_index_ptr_get_f(body_, dt_data_element_indexed_index_get_f(body_, n));
    };
    auto overwrite = [&](const uq_quaternion& q) {
        std::memcpy(live_key(6) + KY_ELEMENT_HEADER_SIZE + sizeof q, &q, sizeof q); // the second joint only
    };
    struct edit {
        const char* what;
        std::function<void()> apply;
    };
    const edit edits[] = {
        {"a key made inside an interval",
         [&] { ASSERT_FALSE(dt_data_undoable_element_replace_data_e(body_, ++stamp, turned, 9)); }},
        {"that key undone", [&] { dt_data_undo(body_, stamp); }},
        {"and redone", [&] { dt_data_undo(body_, stamp); }},
        {"a key's rotations replaced",
         [&] { ASSERT_FALSE(dt_data_undoable_element_replace_data_e(body_, ++stamp, tilted, 27)); }},
        {"a key cleared",
         [&] {
             DT_SELECTION_TYPE s = selection(14, 15);
             ASSERT_FALSE(dt_data_undoable_clear_e(body_, ++stamp, &s));
         }},
        {"a key moved (cleared, made elsewhere)",
         [&] {
             DT_SELECTION_TYPE s = selection(31, 32);
             ASSERT_FALSE(dt_data_undoable_clear_e(body_, ++stamp, &s));
             ASSERT_FALSE(dt_data_undoable_element_replace_data_e(body_, ++stamp, tilted, 40));
         }},
        {"frames deleted, later keys moved down",
         [&] {
             DT_SELECTION_TYPE s = selection(3, 6);
             ASSERT_FALSE(dt_data_undoable_delete_e(body_, ++stamp, &s));
         }},
        {"that deletion undone", [&] { dt_data_undo(body_, stamp); }},
        {"frames inserted, later keys moved up",
         [&] {
             DT_SELECTION_TYPE s = selection(20, 20);
             DT_SELECTION_TYPE source = selection(0, 4);
             ASSERT_FALSE(dt_data_undoable_insert_e(body_, ++stamp, &s, nullptr, &source, 0));
         }},
        {"a key deleted, later keys moved down",
         [&] {
             const int32_t frame = reinterpret_cast<const DT_ELEMENT_HEADER_TYPE*>(live_key(7))->id;
             ASSERT_FALSE(dt_data_undoable_element_delete_e(body_, ++stamp, frame));
         }},
        {"deletions committed", [&] { ASSERT_FALSE(dt_data_deletion_commit_e(body_, ++stamp)); }},
        {"a rotation overwritten in place", [&] { overwrite(turned[0]); }},
        {"and put back", [&] { overwrite(tilted[2]); }},
    };
    std::mt19937 random(17);
    for (char mode = 0; mode < 4; ++mode) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        dr_dancer_joint_angles_interp_mode_set(dancer_, mode);
        auto ask_at_random = [&](const char* when) {
            Agreement agreement;
            for (int i = 0; i < 600; ++i) {
                const double time = static_cast<double>(random() % 2800) / 40.0 - 1.0;
                const std::vector<uq_quaternion> a = asked(time), c = computed(time);
                ASSERT_EQ(std::memcmp(a.data(), c.data(), sizeof(uq_quaternion) * a.size()), 0)
                    << when << " time " << time;
                std::vector<uq_quaternion> reference(3);
                pose_reference::pose_get(dancer_, time, reference.data());
                agreement.add(a.data(), reference.data(), 3);
            }
            EXPECT_LE(agreement.largest, 1) << when;
        };
        ask_at_random("before the edits");
        for (const edit& e : edits) {
            e.apply();
            ask_at_random(e.what);
        }
    }
}

// A Laban linear interval kept for one-off questions, and playback's data prepared again and
// again, follow edits of the skeleton: a joint's twist axis comes from its child's offset, and
// joints of a named range turn as one.
TEST_F(PoseModes, KeptLabanIntervalsFollowTheSkeleton) {
    dr_dancer_joint_angles_interp_mode_set(dancer_, ITM_MODE_LABAN_LINEAR);
    DT_DATA_HNDL skeleton = ky_key_frame_skeleton_get_f(dancer_);
    DT_DATA_HNDL played = lli_laban_linear_interp_data_create_f(skj_joints_orientation_active_count_get_f(skeleton));
    ASSERT_TRUE(played);
    // Playback's pose at the time: its data prepared for the keys around it, then evaluated.
    auto play = [&](double time) {
        int32_t keys[2];
        ky_key_frame_between_keys_get(body_, time, &keys[0], &keys[1]);
        const uq_quaternion* rotations[2];
        int32_t frames[2];
        for (int i = 0; i < 2; ++i) {
            const char* key = dt_data_element_index_ptr_get_f(body_, keys[i]);
            frames[i] = reinterpret_cast<const DT_ELEMENT_HEADER_TYPE*>(key)->id;
            rotations[i] = reinterpret_cast<const uq_quaternion*>(key + KY_ELEMENT_HEADER_SIZE);
        }
        lli_laban_linear_interp_initialize(played, rotations[0], rotations[1], skeleton);
        std::vector<uq_quaternion> out(3);
        lli_laban_linear_interp(skeleton, played, out.data(),
                                static_cast<int16_t>((time - frames[0]) / (frames[1] - frames[0]) * 16384.0));
        return out;
    };
    auto expect_same = [&](const char* when) {
        for (double time : {9.5, 12.25}) {
            const std::vector<uq_quaternion> a = asked(time), c = computed(time), p = play(time);
            EXPECT_EQ(std::memcmp(a.data(), c.data(), sizeof(uq_quaternion) * a.size()), 0) << when << " " << time;
            EXPECT_EQ(std::memcmp(p.data(), c.data(), sizeof(uq_quaternion) * p.size()), 0)
                << "played " << when << " " << time;
        }
    };
    expect_same("before the edits");
    const std::vector<uq_quaternion> before = asked(9.5);
    const coord3 leaning{0.2f, 0.2f, 0.1f};
    skj_joint_offset_set_e(human_, 2, &leaning);
    expect_same("after the head leaned");
    EXPECT_NE(std::memcmp(before.data(), asked(9.5).data(), sizeof(uq_quaternion) * before.size()), 0)
        << "the spine's twist axis moved with the head";
    ASSERT_FALSE(sjr_skeleton_joint_range_add_e(human_, 1, 2));
    expect_same("with the spine and head as one range");
    sjr_skeleton_joint_range_delete_f(human_, 1);
    expect_same("after the range was removed");
    dt_data_dispose(played);
}

// Pose caches hold no more than the keys they serve, and all of them together no more than
// ITM_POSE_CACHES_MOST: dancers whose keys take more than that total between them, each asked
// once (which sizes its cache for its whole record), then at random. Every cache stays within
// its record's key memory, the total within the bound, and the dancers left without room are
// answered as the plain path answers; the total goes back as the dance goes.
class PoseCaches : public DanceFixture {};

TEST_F(PoseCaches, StayWithinTheKeysAndTheProgramsTotal) {
    constexpr int32_t kKeys = 25000;
    const int64_t before = itm_pose_caches_size_get_f();
    std::vector<DT_DATA_HNDL> dancers;
    int64_t key_bytes = 0;
    for (int32_t d = 0; d < 40; ++d) {
        DT_DATA_HNDL dancer = add_dancer();
        ASSERT_TRUE(dancer);
        dr_dancer_joint_angles_interp_mode_set(
            dancer, d % 4 == 3 ? ITM_MODE_LABAN_LINEAR : (d % 2 ? ITM_MODE_SPLINE : ITM_MODE_LINEAR));
        DT_DATA_HNDL body = dt_data_field_hndl_get_f(dancer, DT_DATA_KIND_KEY_BODY_ANGLES);
        const int32_t size = dt_data_element_size_get_f(body);
        std::vector<char> elements(static_cast<size_t>(size) * kKeys, 0);
        for (int32_t k = 0; k < kKeys; ++k) {
            char* element = elements.data() + static_cast<size_t>(size) * k;
            const int32_t frame = 4 * k;
            std::memcpy(element, &frame, sizeof frame);
            for (int16_t j = 0; j < 3; ++j) {
                const uq_quaternion q = turn_y(static_cast<float>((k * 37 + j * 11 + d) % 360));
                std::memcpy(element + KY_ELEMENT_HEADER_SIZE + sizeof q * j, &q, sizeof q);
            }
        }
        DT_SELECTION_TYPE at = {0, 0, 0, 0};
        const DT_SELECTION_TYPE range = {0, kKeys, 0, kKeys};
        ASSERT_FALSE(dt_data_undoable_insert_e(body, 1, &at, elements.data(), &range, kKeys));
        key_bytes += int64_t{size} * dt_data_element_count_get_f(body);
        dancers.push_back(dancer);
    }
    ASSERT_GT(key_bytes, ITM_POSE_CACHES_MOST);
    SJV_VALUES_HNDL pose = ky_key_frame_joints_values_create_f(dancers[0]);
    std::mt19937 random(4);
    for (int pass = 0; pass < 2; ++pass)
        for (DT_DATA_HNDL dancer : dancers) {
            const double time = pass == 0 ? 5.5 : static_cast<double>(random() % (4 * kKeys * 4)) / 4.0;
            uq_quaternion asked[3], reference[3];
            ky_key_frame_interp_angles_get_f(dancer, time, pose);
            sjv_joints_values_orientation_get(pose, asked, nullptr);
            pose_reference::pose_get(dancer, time, reference);
            Agreement agreement;
            agreement.add(asked, reference, 3);
            ASSERT_LE(agreement.largest, 1) << "time " << time;
            DT_DATA_HNDL body = dt_data_field_hndl_get_f(dancer, DT_DATA_KIND_KEY_BODY_ANGLES);
            EXPECT_LE(itm_pose_cache_size_get_f(body),
                      int64_t{dt_data_element_size_get_f(body)} * dt_data_element_count_get_f(body));
        }
    // Intervals asked once (prepared where first visits are) and again (in places of their own,
    // shared beyond the room a cache has) in each mode.
    for (size_t d = 0; d < 4; ++d)
        for (int pass = 0; pass < 2; ++pass)
            for (int32_t quarter = 0; quarter < 4 * 400; quarter += 3) {
                uq_quaternion asked[3], reference[3];
                ky_key_frame_interp_angles_get_f(dancers[d], quarter / 4.0, pose);
                sjv_joints_values_orientation_get(pose, asked, nullptr);
                pose_reference::pose_get(dancers[d], quarter / 4.0, reference);
                Agreement agreement;
                agreement.add(asked, reference, 3);
                ASSERT_LE(agreement.largest, 1) << "dancer " << d << " time " << quarter / 4.0;
            }
    EXPECT_LE(itm_pose_caches_size_get_f() - before, ITM_POSE_CACHES_MOST);
    EXPECT_GT(itm_pose_caches_size_get_f() - before, ITM_POSE_CACHES_MOST / 2); // the room is used
    sjv_joints_values_dispose(pose);
    dc_document_dispose_f(document_, false);
    document_ = DC_NO_DOCUMENT;
    EXPECT_EQ(itm_pose_caches_size_get_f(), before);
}

} // namespace

namespace {

// The pose bench's dance on the built-in human figure: a body key every 10 frames, each joint
// turned about its own tilted axis by an angle that moves 20 to 60 degrees from key to key.
class BenchDancePoses : public HumanDancerFixture {
protected:
    static constexpr int32_t kKeys = 24;
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(HumanDancerFixture::SetUp());
        joints_ = ky_key_frame_joint_count_get_f(dancer_);
        keys_.resize(static_cast<size_t>(kKeys * joints_));
        for (int32_t k = 0; k < kKeys; ++k) {
            for (int16_t j = 0; j < joints_; ++j) {
                const float a = 0.37f * static_cast<float>(j);
                const float x = std::cos(a), y = std::sin(a), z = 0.5f, l = std::sqrt(x * x + y * y + z * z);
                const UN_COORD3 axis{static_cast<int16_t>(x / l * 16384), static_cast<int16_t>(y / l * 16384),
                                     static_cast<int16_t>(z / l * 16384)};
                const float degrees = 120.0f * std::sin(0.05f * static_cast<float>(k * 10 + 31 * j));
                uq_rotate(&key(k)[j], degrees * 0.017453292f, &axis);
            }
            ASSERT_FALSE(dt_data_undoable_element_replace_data_e(body(), 1, key(k), k * 10));
        }
        pose_ = ky_key_frame_joints_values_create_f(dancer_);
    }
    void TearDown() override {
        sjv_joints_values_dispose(pose_);
        dc_document_dispose_f(document_, false);
        HumanDancerFixture::TearDown();
    }
    DT_DATA_HNDL body() const { return dt_data_field_hndl_get_f(dancer_, DT_DATA_KIND_KEY_BODY_ANGLES); }
    uq_quaternion* key(int32_t k) { return &keys_[static_cast<size_t>(k * joints_)]; }

    int16_t joints_ = 0;
    std::vector<uq_quaternion> keys_;
    SJV_VALUES_HNDL pose_ = nullptr;
};

// Every mode asked at every frame, in order and at random times (some before the first key),
// agrees with the plain path: within one unit, equal in 99 % of components.
TEST_F(BenchDancePoses, EveryModeAgreesWithThePlainPath) {
    ASSERT_GT(joints_, 40);
    std::mt19937 random(3);
    for (char mode = 0; mode < 4; ++mode) {
        dr_dancer_joint_angles_interp_mode_set(dancer_, mode);
        Agreement agreement;
        std::vector<uq_quaternion> reference(static_cast<size_t>(joints_)), asked(static_cast<size_t>(joints_));
        for (int i = 0; i < 2 * kKeys * 10; ++i) {
            const double time = i < kKeys * 10 ? i : static_cast<double>(random() % (kKeys * 80 + 16)) / 8.0 - 2.0;
            EXPECT_EQ(ky_key_frame_interp_angles_get_f(dancer_, time, pose_),
                      pose_reference::pose_get(dancer_, time, reference.data()));
            sjv_joints_values_orientation_get(pose_, asked.data(), nullptr);
            agreement.add(asked.data(), reference.data(), asked.size());
        }
        agreement.expect_close(("mode " + std::to_string(mode)).c_str());
    }
}

// The kernels playback prepares per pair of keys agree with the plain path at every step:
// linear at 2.14 fractions, the spline at ten steps a frame (in order and at random), Laban
// linear at 2.14 fractions.
TEST_F(BenchDancePoses, PlaybackKernelsAgreeWithThePlainPath) {
    std::vector<uq_quaternion> out(static_cast<size_t>(joints_)), reference(static_cast<size_t>(joints_));
    UQ_INTERP_DATA_ARRAY_HNDL linear = uq_linear_interp_data_create_f(joints_);
    UQ_SPLINE_INTERP_DATA_ARRAY_HNDL spline = uq_spline_interp_data_create_f(joints_);
    DT_DATA_HNDL laban = lli_laban_linear_interp_data_create_f(joints_);
    ASSERT_TRUE(linear && spline && laban);
    Agreement linear_agreement, spline_agreement, laban_agreement;
    std::mt19937 random(11);
    for (int32_t k = 0; k + 1 < 8; ++k) {
        uq_linear_interp_initialize(linear, key(k), key(k + 1));
        lli_laban_linear_interp_initialize(laban, key(k), key(k + 1), human_);
        for (int32_t t = 0; t <= 16384; t += 512) {
            uq_linear_interp(linear, out.data(), static_cast<int16_t>(t));
            for (int16_t j = 0; j < joints_; ++j)
                reference[static_cast<size_t>(j)] =
                    pose_reference::linear_get(key(k)[j], key(k + 1)[j], static_cast<int16_t>(t));
            linear_agreement.add(out.data(), reference.data(), out.size());
            lli_laban_linear_interp(human_, laban, out.data(), static_cast<int16_t>(t));
            pose_reference::laban_get(human_, key(k), key(k + 1), static_cast<int16_t>(t), reference.data());
            laban_agreement.add(out.data(), reference.data(), out.size());
        }
        // The first interval has no key before it: its outer interval is 0 long.
        const int32_t before = k > 0 ? k - 1 : k;
        const int32_t counts[3] = {(k - before) * 100, 100, 100};
        uq_spline_interp_initialize(spline, key(before), key(k), key(k + 1), key(k + 2), counts);
        // Steps in increasing order, then at random (a jump back starts each run again).
        std::vector<int32_t> steps;
        for (int32_t step = 0; step <= 100; step += 3) steps.push_back(step);
        for (int i = 0; i < 20; ++i) steps.push_back(static_cast<int32_t>(random() % 102));
        for (int32_t step : steps) {
            uq_spline_interp(spline, out.data(), step);
            for (int16_t j = 0; j < joints_; ++j)
                reference[static_cast<size_t>(j)] =
                    pose_reference::spline_get(key(before)[j], key(k)[j], key(k + 1)[j], key(k + 2)[j], counts, step);
            spline_agreement.add(out.data(), reference.data(), out.size());
        }
    }
    linear_agreement.expect_close("linear");
    spline_agreement.expect_close("spline");
    laban_agreement.expect_close("Laban linear");
    dt_data_dispose(linear.as<DT_DATA_HEADER_TYPE_STRUCT>());
    uq_spline_interp_data_dispose(spline.as<DT_DATA_HEADER_TYPE_STRUCT>());
    dt_data_dispose(laban);
}

// Keys the lanes cannot take as they come (equal keys, keys one unit apart, q and -q, half
// turns, rotations next to the identity, keys far from unit length, a null key) among keys that
// move as usual: every pose and every playback step lies within one unit of the plain path.
TEST_F(BenchDancePoses, OddKeysAgreeWithThePlainPath) {
    for (int32_t k = 0; k < kKeys; ++k) {
        uq_quaternion* q = key(k);
        const auto s = [](double v) { return static_cast<int16_t>(v); };
        q[0] = {16384, {0, 0, 0}};                                                                  // never moves
        q[1] = k % 2 ? uq_quaternion{-11585, {0, -11585, 0}} : uq_quaternion{11585, {0, 11585, 0}}; // q, -q
        q[2] = {static_cast<int16_t>(16383 - k % 3), {static_cast<int16_t>(k % 2), 0, 0}};     // a unit or two apart
        q[3] = {16384, {s(3 * std::sin(k)), s(2 * std::cos(k)), 0}};                           // next to the identity
        q[4] = k % 2 ? uq_quaternion{0, {16384, 0, 0}} : uq_quaternion{16384, {0, 0, 0}};      // half turns
        q[5] = {s(32000 * std::cos(0.7 * k)), {s(-32000 * std::sin(0.7 * k)), 31000, -30000}}; // far from unit
        q[6] = {0, {0, 0, 0}};                                                                 // null
        q[7] = {s(16384 * std::cos(0.4 * k)), {0, 0, s(16384 * std::sin(0.4 * k))}};           // through the identity
        ASSERT_FALSE(dt_data_undoable_element_replace_data_e(body(), 2, q, k * 10 - (k % 3)));
    }
    std::mt19937 random(8);
    for (char mode : {ITM_MODE_LINEAR, ITM_MODE_SPLINE, ITM_MODE_LABAN_LINEAR}) {
        dr_dancer_joint_angles_interp_mode_set(dancer_, mode);
        std::vector<uq_quaternion> reference(static_cast<size_t>(joints_)), asked(static_cast<size_t>(joints_));
        int32_t largest = 0;
        for (int i = 0; i < 2 * kKeys * 10; ++i) {
            const double time = i < kKeys * 10 ? i : static_cast<double>(random() % (kKeys * 80)) / 8.0;
            pose_reference::pose_get(dancer_, time, reference.data());
            ky_key_frame_interp_angles_get_f(dancer_, time, pose_);
            sjv_joints_values_orientation_get(pose_, asked.data(), nullptr);
            for (int16_t j = 0; j < 8; ++j) {
                const int16_t a[4] = {asked[j].w, asked[j].axis.x, asked[j].axis.y, asked[j].axis.z};
                const int16_t b[4] = {reference[j].w, reference[j].axis.x, reference[j].axis.y, reference[j].axis.z};
                for (int c = 0; c < 4; ++c) {
                    largest = std::max(largest, std::abs(a[c] - b[c]));
                    if (std::abs(a[c] - b[c]) > 1)
                        ADD_FAILURE() << "mode " << int(mode) << " time " << time << " joint " << j;
                }
            }
            if (HasFailure()) return;
        }
        EXPECT_LE(largest, 1);
    }
    // The playback kernels on the same keys, fractions and steps over each interval.
    std::vector<uq_quaternion> out(static_cast<size_t>(joints_)), reference(static_cast<size_t>(joints_));
    UQ_INTERP_DATA_ARRAY_HNDL linear = uq_linear_interp_data_create_f(joints_);
    UQ_SPLINE_INTERP_DATA_ARRAY_HNDL spline = uq_spline_interp_data_create_f(joints_);
    ASSERT_TRUE(linear && spline);
    Agreement agreement;
    for (int32_t k = 0; k + 2 < kKeys; ++k) {
        uq_linear_interp_initialize(linear, key(k), key(k + 1));
        for (int32_t t = 0; t <= 16384; t += 1024) {
            uq_linear_interp(linear, out.data(), static_cast<int16_t>(t));
            for (int16_t j = 0; j < joints_; ++j)
                reference[static_cast<size_t>(j)] =
                    pose_reference::linear_get(key(k)[j], key(k + 1)[j], static_cast<int16_t>(t));
            agreement.add(out.data(), reference.data(), out.size());
        }
        const int32_t before = k > 0 ? k - 1 : k;
        const int32_t counts[3] = {(k - before) * 100, 100, 100};
        uq_spline_interp_initialize(spline, key(before), key(k), key(k + 1), key(k + 2), counts);
        for (int32_t step = 0; step <= 100; step += 7) {
            uq_spline_interp(spline, out.data(), step);
            for (int16_t j = 0; j < joints_; ++j)
                reference[static_cast<size_t>(j)] =
                    pose_reference::spline_get(key(before)[j], key(k)[j], key(k + 1)[j], key(k + 2)[j], counts, step);
            agreement.add(out.data(), reference.data(), out.size());
        }
    }
    EXPECT_LE(agreement.largest, 1);
    dt_data_dispose(linear.as<DT_DATA_HEADER_TYPE_STRUCT>());
    uq_spline_interp_data_dispose(spline.as<DT_DATA_HEADER_TYPE_STRUCT>());
}

} // namespace

// The walk generator: the object through which the rest of the program drives the gait
// engine. It holds the walk settings (start and end steps, a turning first step, important
// frames only, the frame rate, which leg starts) and the six linked walk parameters, turns
// them into engine calls (body size, velocity, frequency and step length, then a start step,
// steady steps and an end step under the status window) and owns the engine's walk state, so
// any number of walk generators can exist side by side. An object of the class tree: made
// zero-filled with new (null when memory runs out), set up by gaitor_init_f and ended by
// dispose. Distances in metres, times in minutes, frequencies in steps per minute, angles in
// radians.
#pragma once

#include <cstdint>

#include "core/object_class.h"
#include "gen/geometry.h"
#include "quaternion/quaternion.h"
#include "walk_generator/gait_engine.h"
#include "walk_generator/walk_parameter_relations.h"

// Texts of the walk (list 3460): the action names of the steady, start and end steps, and the
// status window's title.
constexpr int16_t GTC_STRING_LIST_STATUS = 3460;
// Errors of the walk generator (list 3750): 0-2 a fitted figure without hip width, thigh or
// shank; 3 no joint map from the human figure; 4 a gait outside what can be walked.
constexpr int16_t GTC_STRING_LIST_ERRORS = 3750;
constexpr int32_t GTC_ERROR_NO_JOINT_MAP = 3;
constexpr int32_t GTC_ERROR_GAIT_OUT_OF_RANGE = 4;
// The most steps one walk takes.
constexpr int32_t GTC_STEP_COUNT_LIMIT = 10000;

// The three parameter locks of the gait record.
enum gtc_gaitor_parameter_type : int32_t {
    GTC_GAITOR_PARAMETER_0 = 0,
    GTC_GAITOR_PARAMETER_1 = 1,
    GTC_GAITOR_PARAMETER_2 = 2,
};

// Where a walk stands in the dance.
struct walk_pose {
    coord3 pose_distance;        // the walk's pelvis position that corresponds to pose_position
    coord3 pose_position;        // floor position in the dance
    quaternion pose_orientation; // facing
};

class gtc_gaitor_class : public obc_object_class {
public:
    // Disposes the parameter group, then ends the object.
    void dispose() override;
    // The engine at the standing pose of the default 1.69 m body, both preserve flags set, the
    // pose reset, no rotation, and the parameter group in the order distance, velocity, time,
    // step length, step count, step frequency with its ranges; 0 (also without a group).
    int32_t gaitor_init_f();

    // Settings -------------------------------------------------------------------------------
    float frame_rate_get_f() const { return frame_rate_; }
    // Frames per second of the dance; 0.
    int32_t frame_rate_set_f(float frames_per_second) {
        frame_rate_ = frames_per_second;
        return 0;
    }
    float rotation_get_f() const { return rotation_; }
    void rotation_set(float radians) { rotation_ = radians; }
    float first_step_rotation_get_f() const { return first_step_rotation_; }
    void first_step_rotation_set(float radians) { first_step_rotation_ = radians; }
    uint8_t include_start_step_get_f() const { return include_start_step_; }
    void include_start_step_set(uint8_t on) { include_start_step_ = on; }
    uint8_t include_end_step_get_f() const { return include_end_step_; }
    void include_end_step_set(uint8_t on) { include_end_step_ = on; }
    uint8_t turn_on_first_step_get_f() const { return turn_on_first_step_; }
    void turn_on_first_step_set(uint8_t on) { turn_on_first_step_ = on; }
    uint8_t important_frames_only_get_f() const { return important_frames_only_; }
    void important_frames_only_set(uint8_t on) { important_frames_only_ = on; }
    // 1 the right leg, 0 the left: the leg wanted as swing leg when a walk continues.
    char start_leg_get_f() const { return start_leg_; }
    void start_leg_set(char leg) { start_leg_ = leg; }
    char preserve_distance_get_f() const { return preserve_distance_; }
    void preserve_distance_set(char on) { preserve_distance_ = on; }
    char preserve_time_get_f() const { return preserve_time_; }
    void preserve_time_set(char on) { preserve_time_ = on; }
    char distance_lock_get_f() const { return distance_lock_; }
    void distance_lock_set(char on) { distance_lock_ = on; }
    char time_lock_get_f() const { return time_lock_; }
    void time_lock_set(char on) { time_lock_ = on; }
    char step_count_lock_get_f() const { return step_count_lock_; }
    void step_count_lock_set(char on) { step_count_lock_ = on; }
    float distance_get_f() const { return distance_; }
    void distance_set(float metres) { distance_ = metres; }
    float time_get_f() const { return time_; }
    void time_set(float minutes) { time_ = minutes; }
    float step_count_get_f() const { return step_count_; }
    void step_count_set(float steps) { step_count_ = steps; }
    // The parameter group (owned), or null when it could not be made.
    wpg_walk_param_group_class* walk_param_group_get_f() const { return walk_param_group_; }
    void pose_position_get(coord3* out) const { *out = pose_.pose_position; }
    void pose_position_set(const coord3* position) { pose_.pose_position = *position; }
    void pose_distance_set(const coord3* distance) { pose_.pose_distance = *distance; }
    void pose_orientation_set(const quaternion* orientation) { pose_.pose_orientation = *orientation; }

    // The engine -----------------------------------------------------------------------------
    float height_get_f() const { return engine_.body.height; }
    // Stores the body height and re-derives the body (anatomy_changed); 0.
    int32_t height_set(float height);
    // Walk records one step produces (the engine's heel-strike frame).
    int32_t number_of_frames_get_f() const { return engine_.frnum_impact; }
    // The walk records of the last step.
    const GTC_WALK_DATA_TYPE* walk_get_f() const { return engine_.walk; }
    // 1 when the right leg swung in the current step, else 0.
    int32_t current_leg_get_f() const { return engine_.gaitor_left_leg ? 0 : 1; }
    // Makes `leg` (1 right, 0 left) the current step's swing leg: before a start step by
    // exchanging the legs' roles, otherwise by one more step of the engine alone.
    void current_leg_set(int32_t leg);
    // The nine body proportions (hip width, trunk, thigh, shank, ankle to ball, ball to toe,
    // ankle-to-ball drop, heel to ankle, ankle height) as fractions of the height; ground 0.
    void anatomy_set(float p1, float p2, float p3, float p4, float p5, float p6, float p7, float p8, float p9);
    void anatomy_get(float* p1, float* p2, float* p3, float* p4, float* p5, float* p6, float* p7, float* p8,
                     float* p9) const;
    // Scales the proportions by the height and re-derives the limits, the standing pose and
    // the parameters' ranges.
    void anatomy_changed();
    const GTC_WALK_STATE_TYPE& engine_get_f() const { return engine_; }

    // Walking ------------------------------------------------------------------------------
    // Pose, frame number and position back to the start.
    void pose_reset();
    // The static ranges of the six parameters from the body, and the body height of the
    // velocity, step length and step frequency; every cached answer dropped. 0.
    int32_t walk_param_group_ranges_set_f();
    // Velocity, step frequency and step length from the group into the engine, and the step
    // count; 1.
    int32_t walk_parameters_changed_f();
    // One engine step (of the step length scaled as walk_do_f asks); 0.
    virtual int32_t state_do_f();
    // The start step from the standing pose (the left leg swinging).
    int32_t start_f();
    // The start step computed but never written.
    int32_t start_step_skip_f();
    // The end step.
    int32_t stop_f();
    // One step turning by the angle.
    int32_t turn_f(float radians);
    // n steady steps under the status window; stops at the first non-zero result or when the
    // user cancels (reported as the user's cancel, result 1).
    int32_t steps_f(int32_t n);
    // The whole walk, step count x step length from its first frame to its last: 0 when it was
    // written completely. A gait or step count the engine cannot walk is reported (list 3750
    // item 4) and answers 1.
    virtual int32_t walk_do_f();
    // Velocity, step length and frequency straight into the engine (0 = not given); 2.
    int32_t old_parameters_set_f(float v, float sl, float sf);
    // The walk solver of distance, time and step count (0 = not given): the gait stored within
    // its limits, the three written back. 2.
    int32_t parameters_set_f(float* distance, float* time, float* steps);
    // The same without storing anything but the results.
    int32_t parameters_check_f(float* distance, float* time, float* steps);
    // What the given quantities allow of the others (minutes, metres).
    void time_range(float time, float* dmin, float* dmax, float* nmin, float* nmax) const;
    void distance_range(float distance, float* tmin, float* tmax, float* nmin, float* nmax) const;
    void step_count_range(float steps, float* dmin, float* dmax, float* tmin, float* tmax) const;
    void distance_time_range(float distance, float time, float* nmin, float* nmax) const;
    void step_count_time_range(float steps, float time, float* dmin, float* dmax) const;
    void distance_step_count_range(float distance, float steps, float* tmin, float* tmax) const;
    // The lock of that type; 0 (4 for another type, nothing changed).
    int32_t parameter_lock_set(int32_t type, char on);
    // The lock of that type; 0 for another type.
    char parameter_lock_get_f(int32_t type) const;

protected:
    // The user's cancel once the status window answered true; reported when nothing else was.
    static int32_t status_stop_f();

    GTC_WALK_STATE_TYPE engine_;
    float frame_rate_ = 30;
    float rotation_ = 0;
    uint8_t include_end_step_ = 0;
    uint8_t include_start_step_ = 0;
    uint8_t turn_on_first_step_ = 0;
    float first_step_rotation_ = 0;
    uint8_t important_frames_only_ = 0;
    char start_leg_ = 0;
    char preserve_distance_ = 0;
    char preserve_time_ = 0;
    wpg_walk_param_group_class* walk_param_group_ = nullptr;
    float distance_ = 0;
    float time_ = 0;
    float step_count_ = 0;
    char distance_lock_ = 0;
    char time_lock_ = 0;
    char step_count_lock_ = 0;
    int32_t frame_number_ = 0;
    walk_pose pose_{};

private:
    int32_t solve_f(float* distance, float* time, float* steps, bool store);

    // The share of the step length the next engine step takes, and the share the last of the
    // steady steps takes (see walk_do_f).
    float step_scale_ = 1;
    float last_step_scale_ = 1;
};

// The gait engine's leg models: the stance side of a step (hip path, stance leg, push-off of
// the trailing leg, pelvis determinants) and the swing side (swing leg and arms). Every
// function works on one walk state and frame numbers within the current step.
#pragma once

#include <cmath>
#include <cstdint>

#include "walk_generator/gait_engine.h"

// Degrees to radians with the engine's pi.
float gtc_radians(double degrees);

// The engine's pi and half pi in single precision.
constexpr float gtc_pi_f = static_cast<float>(GTC_PI);
constexpr float gtc_half_pi_f = static_cast<float>(GTC_PI / 2);
// In a triangle with sides a and b: the side facing `angle` between them, and the angle
// between them when the third side is c.
inline float gtc_opposite_side_f(float a, float b, float angle) {
    return m_sqrtf(a * a + b * b - 2 * a * b * std::cos(angle));
}
inline float gtc_enclosed_angle_f(float a, float b, float c) { return m_acosf((a * a + b * b - c * c) / (2 * a * b)); }

// Circle intersection results.
enum : int32_t {
    GTC_CIRCLES_INSIDE = 0, // one inside the other, or the same centre
    GTC_CIRCLES_TOUCH = 1,  // one point
    GTC_CIRCLES_CROSS = 2,  // two points
    GTC_CIRCLES_APART = -1, // too far apart
};

// Stance side --------------------------------------------------------------------------------
// The hip path, the stance leg with the pelvis motions, then the trailing leg's push-off.
void next_stance(GTC_WALK_STATE_TYPE* s, GTC_LEG_DATA_TYPE* stleg, GTC_LEG_DATA_TYPE* swleg);
// hip_x, hip_y of frames fr_num..frnum_impact from the hip key points (frame 0 at hip_start).
void ctb_create_hip(GTC_WALK_STATE_TYPE* s, GTC_LEG_DATA_TYPE* leg);
// Runs the stance leg frame by frame and adds pelvic rotation, list and lateral displacement.
void gait_determinants(GTC_WALK_STATE_TYPE* s, GTC_LEG_DATA_TYPE* stleg, GTC_LEG_DATA_TYPE* swleg);
// One frame of a stance-side leg (lead 1 the stance leg, 0 the trailing one); 0 when rejected.
int32_t virtual_leg(GTC_WALK_STATE_TYPE* s, int32_t k, GTC_LEG_DATA_TYPE* leg, int32_t lead);
// Heel rotation (0 when the frame is rejected), foot flat to toe rotation, push-off.
int32_t stance_1(GTC_WALK_STATE_TYPE* s, int32_t k, GTC_LEG_DATA_TYPE* leg);
void stance_2(GTC_WALK_STATE_TYPE* s, int32_t k, GTC_LEG_DATA_TYPE* leg, bool from_heel_rotation);
void stance_3(GTC_WALK_STATE_TYPE* s, int32_t k, GTC_LEG_DATA_TYPE* leg);
// Hip and knee angles of a virtual leg of length l at angle a (length clamped to the leg).
void thigh_shank(GTC_WALK_STATE_TYPE* s, float l, float a, GTC_LEG_DATA_TYPE* leg, int32_t k);
// Intersection of two circles; points[0] (and points[1] for two) written for results 1 and 2.
int32_t circle_intersect(coord2 c1, float r1, coord2 c2, float r2, coord2 points[2]);
void pelvic_rotation(GTC_WALK_STATE_TYPE* s, GTC_LEG_DATA_TYPE* stleg, GTC_LEG_DATA_TYPE* swleg, float increment,
                     int32_t k);
void lateral_disp(GTC_WALK_STATE_TYPE* s, GTC_LEG_DATA_TYPE* stleg, float increment, float decrement, int32_t k);
void pelvic_list(GTC_WALK_STATE_TYPE* s, GTC_LEG_DATA_TYPE* stleg, GTC_LEG_DATA_TYPE* swleg, float decrement,
                 float increment, int32_t k);

// Swing side ---------------------------------------------------------------------------------
// The whole swing of a step, then the arms.
void next_swing(GTC_WALK_STATE_TYPE* s, GTC_LEG_DATA_TYPE* stleg, GTC_LEG_DATA_TYPE* swleg);
// Plans the first swing phase from toe-off frame f0; the knee angle wanted at its end.
float ankle_path(GTC_WALK_STATE_TYPE* s, GTC_LEG_DATA_TYPE* leg, GTC_ANKLE_PLAN_TYPE* plan, int32_t f0);
// The ankle's height over forward travel: a quartic from plan->start_y at 0 through the apex
// at 0.2 d to the end height at d, level at the apex and at the end (flat for d = 0).
void ankle_path_fit(GTC_ANKLE_PLAN_TYPE* plan, float d, float apex, float end);
// Knee, ankle and toe of one first-phase frame; 0 when no knee angle puts the ankle on its path.
int32_t update_ankle(GTC_WALK_STATE_TYPE* s, GTC_LEG_DATA_TYPE* swleg, GTC_LEG_DATA_TYPE* stleg,
                     GTC_ANKLE_PLAN_TYPE* plan, int32_t k);
// Watches the foot's lowest point ahead of the ankle in the first phase and lifts it to the
// swing's clearance at the phase's end.
void update_toe(GTC_WALK_STATE_TYPE* s, GTC_LEG_DATA_TYPE* leg, float ankle_y, int32_t k);
// Ground contact of the foot's lowest point; 1 (with the hip target corrected) on contact.
int32_t heel_strike(GTC_WALK_STATE_TYPE* s, GTC_LEG_DATA_TYPE* leg, int32_t k);
// Arm and elbow angles of the step.
void arm_angles(GTC_WALK_STATE_TYPE* s, GTC_LEG_DATA_TYPE* stleg, GTC_LEG_DATA_TYPE* swleg);

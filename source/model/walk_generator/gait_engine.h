// The gait engine: human walking computed as joint angles, one step at a time, for a body of
// a given height with fixed proportions. A step is one leg swinging forward while the other
// stands; every frame of it (1/30 s apart) becomes a walk record: pelvis position, rotation
// and list, the angles of both legs, the spine and the arms. A walk is a start step from
// standing (state 5), steady steps (6 and 7) and an end step bringing the feet together (8).
// All of a walk's state lives in one walk-state record, so two walks never share anything.
// Lengths are metres, durations seconds, velocity metres and step frequency steps per
// minute; angles are radians inside the engine and degrees in the walk records once copied.
#pragma once

#include <cstdint>

#include "gen/geometry.h"

constexpr int32_t GTC_FRAME_LIMIT = 75;        // frames of one step
constexpr int32_t GTC_STANCE_FRAME_LIMIT = 76; // stance records (one past a step's frames)
constexpr float GTC_FRAME_TIME = 0.03333f;     // seconds per frame
constexpr double GTC_PI = 3.1415926;           // the engine's pi in its degree conversions

// Engine states.
enum : int32_t {
    GTC_STATE_START = 5,  // the start step from standing (record 0 of a walk)
    GTC_STATE_SINGLE = 6, // single support (every frame of the start step)
    GTC_STATE_DOUBLE = 7, // double support and the heel-strike record
    GTC_STATE_END = 8,    // the end step and its closing record
};

// Stance (20-22) and swing (10-12) phases of a leg frame.
enum : int32_t {
    GTC_PHASE_SWING_INITIAL = 10,
    GTC_PHASE_SWING_MID = 11,
    GTC_PHASE_SWING_TERMINAL = 12,
    GTC_PHASE_HEEL_ROTATION = 20,
    GTC_PHASE_FOOT_FLAT = 21,
    GTC_PHASE_PUSH_OFF = 22,
};

// Error codes of the engine (never stop a walk).
enum : int16_t {
    GTC_ERROR_NO_ERROR = 0,
    GTC_ERROR_CIRCLE_INTERSECT = 1,
    GTC_ERROR_ITERATIONS_EXCEEDED = 2,
    GTC_ERROR_INTRERPOLATION_ERROR = 3,
    GTC_ERROR_BAD_KEYFRAME = 4,
    GTC_ERROR_VELOCITY = 5,
    GTC_ERROR_STEP_FREQUENCY = 6,
    GTC_ERROR_STEP_LENGTH = 7,
    GTC_ERROR_OTHER = 8,
};

// The body; the nine proportions are kept unscaled beside it (see GTC_WALK_STATE_TYPE).
struct GTC_BODY_TYPE {
    float height;
    float pelvis_x_offset;
    float hip_width;
    float leg_length;
    float trunk_proportion;
    float thigh;
    float shank;
    float ankle_to_ball_x;
    float ball_to_toe_x;
    float ankle_to_ball_y;
    float heel_to_ankle_x;
    float ankle_height;
    float ankle_heel;
    float ankle_ball;
    float ball_toe;
    float ankle_toe;
    float strike_leg_length;
    float ground_height;
    float ball_angle;
    float toe_slope;
    float heel_angle;
    float strike_leg_angle;
    float strike_hip_heel_angle;
    float strike_thigh_angle;
    float toe_tip_angle;
    float strike_hip_heel;
};

// The gait; angles in radians.
struct GTC_GAIT_TYPE {
    float velocity;
    float step_frequency;
    float step_length;
    char locks[3];
    float stance_knee_max;
    float hip_drop;
    float pelvic_rotation_max;
    float pelvic_list_factor;
    float arm_swing_factor;
    float shoulder_abduction;
    float elbow_max;
    float elbow_min;
    float trunk_lean;
    float trunk_lean_amplitude;
    float strike_knee;
    float shoulder_rotation_factor;
    float toe_clearance;
    float toe_out;
    float stride_width_factor;
};

struct GTC_LEG_FRAME_TYPE {
    float hip_x;
    float hip_y;
    float hip_angle; // thigh from vertical
    float knee_angle;
    float ankle_angle; // -pi/2 is the neutral foot
    float toe_angle;
    float arm_angle;   // the opposite arm
    float elbow_angle; // the opposite elbow
    int32_t leg_phase;
};

struct GTC_LEG_DATA_TYPE {
    GTC_LEG_FRAME_TYPE frame[GTC_FRAME_LIMIT];
};

struct GTC_STANCE_TYPE {
    float ankle_x;
    float ankle_y;
    float virtual_length;
    int32_t trend; // +1 lengthening, -1 shortening
    float virtual_angle;
    float trunk_flexion;
};

// One frame of a step; all angles in degrees once copied by assign_angles.
struct GTC_WALK_DATA_TYPE {
    float time;
    int32_t state;
    int32_t right_phase;
    int32_t left_phase;
    coord3 pelvis; // x forward, y up, z lateral
    float pelvic_rotation;
    float pelvic_list;
    coord3 right_hip;
    coord3 left_hip;
    float right_knee;
    float left_knee;
    coord3 right_ankle;
    coord3 left_ankle;
    float right_toes;
    float left_toes;
    float lumbar_x[5];
    float lumbar_y[5];
    float thorax_y[12];
    float cervical_x[7];
    float cervical_y[7];
    float lumbar_z[5];
    coord3 right_shoulder;
    coord3 left_shoulder;
    float right_elbow;
    float left_elbow;
};

// Knots of the stance hip path with their frame counts.
struct GTC_STANCE_HIP_TYPE {
    coord2 hip_mid;
    int32_t ds_frames;
    int32_t rise_frames;
    coord2 hip_prev_mid;
    coord2 hip_impact;
    int32_t fall_frames;
    coord2 hip_start;
    int32_t prev_fall_frames;
    coord2 hip_ds_end;
    coord2 hip_next_ds_end;
    int32_t next_ds_frames;
};

// Knee, ankle and toe angles carried between frames.
struct GTC_ANGLES_TYPE {
    float knee;
    float ankle;
    float toe;
};

// The swing ankle's plan over the first swing phase.
struct GTC_ANKLE_PLAN_TYPE {
    float c4, c3, c2, c1, c0; // ankle height over forward travel
    float ankle_step;
    float toe_step;
    float ankle_step2;
    float toe_step2;
    float target_x;
    float start_x;
    float start_y;
};

// Everything one walk computes with. Not copyable: the leg pointers point into it.
struct GTC_WALK_STATE_TYPE {
    GTC_WALK_STATE_TYPE() = default;
    GTC_WALK_STATE_TYPE(const GTC_WALK_STATE_TYPE&) = delete;
    GTC_WALK_STATE_TYPE& operator=(const GTC_WALK_STATE_TYPE&) = delete;

    // The nine proportions as given (fractions of the height) and the ground's.
    float proportions[9] = {};
    float ground_proportion = 0;
    GTC_BODY_TYPE body{};
    GTC_GAIT_TYPE gait{};
    float sl_min = 0, v_min = 0, sl_max = 0, sl_norm = 0, v_max = 0;
    float stride_width = 0, stride_width_angle = 0;

    GTC_LEG_DATA_TYPE leg1{}; // right leg
    GTC_LEG_DATA_TYPE leg2{}; // left leg
    GTC_LEG_DATA_TYPE* stleg = &leg1;
    GTC_LEG_DATA_TYPE* swleg = &leg2;
    GTC_STANCE_TYPE st[GTC_STANCE_FRAME_LIMIT] = {};
    GTC_WALK_DATA_TYPE walk[GTC_FRAME_LIMIT] = {};
    GTC_STANCE_HIP_TYPE stance_hip{};

    int32_t fr_num = 0, frnum_endds = 0, frnum_endsw1 = 0, frnum_endsw2 = 0, frnum_impact = 0;
    int32_t state = GTC_STATE_START;
    float tcur = 0;
    uint8_t gaitor_left_leg = 1;
    float pelvis_rot = 0, pelvis_rot_old = 0;
    int32_t lateral_disp_sign = 1;
    float x_heel = 0, y_heel = 0, y_nextheel = 0, x_ankle_old = 0, y_ankle_old = 0;
    float theta3_des = 0, theta5_des = 0, stance3_knee = 0, stancel1_max = 0, w_min = 0, w_des = 0;
    int16_t gtc_error = GTC_ERROR_NO_ERROR;
    // Record 0 holds the standing pose in radians (written since it was last copied).
    uint8_t walk0_radians = 0;

    // Stance model.
    uint8_t rotate_heel = 0;
    int32_t flat_on_ground = 0;
    uint8_t first_stance_2 = 0;
    float l_old = 0;
    GTC_ANGLES_TYPE lead{}, tail{};
    GTC_ANGLES_TYPE* leadtail = &lead;
    float delta3_knee = 0, delta3_ankle = 0;
    int32_t frnum_incdec = 0, frnum_list_max = 0, frnum_max_ty = 0;
    float lp = 0, eps1 = 0;

    // Swing model.
    float theta3_clear = 0, hip_inc = 0;
    int32_t phase = GTC_PHASE_SWING_INITIAL, swing1_state = GTC_STATE_SINGLE;
    int32_t frnumtoe_min = 0;
    float ytoe_min = 0, yankle_min = 0, reach_min = 0; // reach_min: from the ankle to that lowest point
    int32_t frnum_stubbed = 0;
    float hiplead_at_impact = 0, hiptail_at_impact = 0;
};

// Square root, 0 for a negative x; arcsine and arccosine of x clamped to -1..1.
float m_sqrtf(float x);
float m_asinf(float x);
float m_acosf(float x);

// Initialisation ---------------------------------------------------------------------------
// The nine proportions at their defaults (unscaled); ground height and clock 0.
void init_anatomy_default(GTC_WALK_STATE_TYPE* s);
// Height 1.69 and the default proportions scaled by it, with the derived lengths.
void init_anatomy(GTC_WALK_STATE_TYPE* s);
// Scales the stored proportions by the height into the body and derives the foot lengths,
// the leg length and the pelvis offset; the clock back to 0.
void anatomy_scale(GTC_WALK_STATE_TYPE* s);
// Limits, gait constants, the default gait (83 m/min) and the stride.
void init_attributes(GTC_WALK_STATE_TYPE* s);
// Knee-bend lengths and angles of the heel strike.
void init_limits(GTC_WALK_STATE_TYPE* s);
// The standing pose, state 5, record 0; every carried value of the leg models reset.
void init_angles(GTC_WALK_STATE_TYPE* s);
// The timing and hip key points of the step about to be computed.
void init_step(GTC_WALK_STATE_TYPE* s);
// Velocity, step length and frequency (0 = not given); stored only within their limits.
void loco_set_gait_parameters(GTC_WALK_STATE_TYPE* s, float v, float sl, float sf);

// Walking ----------------------------------------------------------------------------------
// Computes the next step by the state; returns the number of walk records filled. A later
// step's record 0 is the heel strike the step before ended with (its last record), so a walk
// written from records 0..frnum_impact - 1 of each step skips no moment.
int32_t states(GTC_WALK_STATE_TYPE* s);
// Exchanges the stance and swing legs.
void switch_legs(GTC_WALK_STATE_TYPE* s);
// Fills the step's walk records up to n from the legs, in degrees (record 0 only when the
// step computed it or the standing pose was just written there); returns n + 1.
int32_t assign_angles(GTC_WALK_STATE_TYPE* s, int32_t n);
// Makes frame n the closing standing frame of the end step, over the foot it stands on.
void last_frame(GTC_WALK_STATE_TYPE* s, int32_t n);

// Errors -----------------------------------------------------------------------------------
void gtc_gaitor_error_set(GTC_WALK_STATE_TYPE* s, int16_t code);
int16_t gtc_gaitor_error_get_f(const GTC_WALK_STATE_TYPE* s);
// The error's text ("Error: UNKNOWN" for a code outside 0..8).
const char* gtc_gaitor_error_text_get_f(int16_t code);

#include "walk_generator/gait_engine.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "walk_generator/gait_engine_internal.h"

namespace {

// Hip width, trunk, thigh, shank, ankle to ball, ball to toe, ankle-to-ball drop, heel to
// ankle and ankle height, as fractions of the height.
constexpr float kDefaultProportions[9] = {0.1f, 0.47f, 0.2367f, 0.2456f, 0.0769f, 0.0473f, 0.0237f, 0.0296f, 0.0385f};

constexpr float kFramePair = 0.06666f;
// Degrees the landing knee is bent by when the body's weight is on it at the end of double support.
constexpr double kLoadingKnee = 20;

// Lengthening and shortening frame counts of a step: time / frame pair, to the nearest.
int32_t frame_pairs(float seconds) { return static_cast<int32_t>(seconds / kFramePair + 0.5); }

void leg_frame_stand(const GTC_WALK_STATE_TYPE* s, GTC_LEG_FRAME_TYPE* f, float hip_x, float hip_y) {
    f->hip_x = hip_x;
    f->hip_y = hip_y;
    f->hip_angle = f->knee_angle = f->toe_angle = f->arm_angle = 0;
    f->ankle_angle = static_cast<float>(-GTC_PI / 2);
    f->elbow_angle = s->gait.elbow_min;
}

// The standing spine, shoulders and feet of a walk record (radians), pelvis at rest over x.
void walk_record_stand(const GTC_WALK_STATE_TYPE* s, GTC_WALK_DATA_TYPE* w, float pelvis_x) {
    const float swa = s->stride_width_angle;
    w->pelvis = {pelvis_x, s->body.leg_length * std::cos(swa) + s->body.ankle_height, 0};
    w->pelvic_rotation = w->pelvic_list = 0;
    w->right_hip = {0, 0, -swa};
    w->left_hip = {0, 0, swa};
    w->right_ankle = {0, -s->gait.toe_out, swa};
    w->left_ankle = {0, s->gait.toe_out, -swa};
    for (float& v : w->lumbar_x) v = 0;
    for (float& v : w->lumbar_y) v = 0;
    for (float& v : w->lumbar_z) v = 0;
    for (float& v : w->thorax_y) v = 0;
    for (float& v : w->cervical_x) v = 0;
    for (float& v : w->cervical_y) v = 0;
    w->right_shoulder = {0, 0, -s->gait.shoulder_abduction};
    w->left_shoulder = {0, 0, s->gait.shoulder_abduction};
}

// A leg's angles onto its side of a walk record; the arm the leg carries onto the other side.
void leg_copy(const GTC_LEG_FRAME_TYPE& leg, int32_t* phase, coord3* hip, float* knee, coord3* ankle, float* toes,
              coord3* other_shoulder, float* other_elbow) {
    *phase = leg.leg_phase;
    hip->x = leg.hip_angle;
    *knee = leg.knee_angle;
    ankle->x = leg.ankle_angle;
    *toes = leg.toe_angle;
    other_shoulder->x = leg.arm_angle;
    *other_elbow = leg.elbow_angle;
}

void degrees(float* values, int32_t count) {
    for (int32_t i = 0; i < count; ++i) values[i] = static_cast<float>(values[i] * 180 / GTC_PI);
}
void degrees(coord3* v) { degrees(&v->x, 3); }

// Where the stance hip passes the end of double support and mid-stance, a tenth ahead of and
// behind an even pace. The shares follow the frames the hip takes to reach them rather than the
// step's times, since double support is rounded to whole frame pairs: placed by the times, a
// step whose double support rounds up would reach its knots early and crawl between them.
void hip_knots_forward_set(GTC_WALK_STATE_TYPE* s) {
    GTC_STANCE_HIP_TYPE& h = s->stance_hip;
    const float step = static_cast<float>(std::max(1, s->frnum_impact));
    const float travel = h.hip_impact.x - h.hip_start.x;
    h.hip_ds_end.x = h.hip_start.x + 1.1f * static_cast<float>(h.ds_frames - 1) / step * travel;
    h.hip_mid.x = h.hip_start.x + static_cast<float>(s->frnum_endds + h.fall_frames) / (1.1f * step) * travel;
}

// The stance hip's height at the end of double support: over the flat foot whose heel is at
// heel_x, the leg bent at the knee by the loading flexion, never above mid-stance's top.
float loaded_hip_y(const GTC_WALK_STATE_TYPE* s, float hip_x, float heel_x, float top) {
    const GTC_BODY_TYPE& b = s->body;
    const float leg = gtc_opposite_side_f(b.thigh, b.shank, static_cast<float>(GTC_PI) - gtc_radians(kLoadingKnee));
    const float reach = hip_x - (heel_x + b.heel_to_ankle_x);
    return std::min(top, b.ankle_height + s->y_heel + m_sqrtf(leg * leg - reach * reach));
}

} // namespace

float gtc_radians(double degrees) { return static_cast<float>(degrees * GTC_PI / 180); }

float m_sqrtf(float x) { return x < 0 ? 0.0f : std::sqrt(x); }
float m_asinf(float x) { return std::asin(x < -1.0f ? -1.0f : x > 1.0f ? 1.0f : x); }
float m_acosf(float x) { return std::acos(x < -1.0f ? -1.0f : x > 1.0f ? 1.0f : x); }

void init_anatomy_default(GTC_WALK_STATE_TYPE* s) {
    for (int i = 0; i < 9; ++i) s->proportions[i] = kDefaultProportions[i];
    s->ground_proportion = 0;
    s->body.ground_height = 0;
    s->tcur = 0;
}

void init_anatomy(GTC_WALK_STATE_TYPE* s) {
    s->body.height = 1.69f;
    init_anatomy_default(s);
    anatomy_scale(s);
}

void anatomy_scale(GTC_WALK_STATE_TYPE* s) {
    GTC_BODY_TYPE& b = s->body;
    const float h = b.height;
    const float* p = s->proportions;
    b.hip_width = p[0] * h;
    b.trunk_proportion = p[1] * h;
    b.thigh = p[2] * h;
    b.shank = p[3] * h;
    b.ankle_to_ball_x = p[4] * h;
    b.ball_to_toe_x = p[5] * h;
    b.ankle_to_ball_y = p[6] * h;
    b.heel_to_ankle_x = p[7] * h;
    b.ankle_height = p[8] * h;
    b.ground_height = s->ground_proportion * h;
    b.leg_length = b.thigh + b.shank;
    b.ankle_heel = m_sqrtf(b.heel_to_ankle_x * b.heel_to_ankle_x + b.ankle_height * b.ankle_height);
    b.ankle_ball = m_sqrtf(b.ankle_to_ball_x * b.ankle_to_ball_x + b.ankle_to_ball_y * b.ankle_to_ball_y);
    const float rise = b.ankle_height - b.ankle_to_ball_y;
    b.ball_toe = m_sqrtf(b.ball_to_toe_x * b.ball_to_toe_x + rise * rise);
    const float reach = b.ankle_to_ball_x + b.ball_to_toe_x;
    b.ankle_toe = m_sqrtf(b.ankle_height * b.ankle_height + reach * reach);
    b.pelvis_x_offset = b.heel_to_ankle_x;
    s->tcur = 0;
}

void init_attributes(GTC_WALK_STATE_TYPE* s) {
    const float h = s->body.height;
    s->sl_min = 0.25f * h / 1.69f;
    s->v_min = 16.666666f * h / 1.69f;
    s->sl_max = 0.6f * h;
    s->sl_norm = 0.528f * h;
    s->v_max = s->sl_norm * 180;

    GTC_GAIT_TYPE& g = s->gait;
    g.locks[0] = g.locks[1] = g.locks[2] = 0;
    g.stance_knee_max = gtc_radians(8);
    g.hip_drop = 1;
    g.pelvic_rotation_max = gtc_radians(13);
    g.pelvic_list_factor = 1;
    g.arm_swing_factor = 0.8f;
    g.shoulder_abduction = gtc_radians(0);
    g.elbow_max = gtc_radians(35);
    g.elbow_min = gtc_radians(5);
    g.trunk_lean = -gtc_radians(-0.0);
    g.trunk_lean_amplitude = std::fabs(gtc_radians(2));
    g.strike_knee = gtc_radians(5);
    g.shoulder_rotation_factor = 0.6f;
    g.toe_out = gtc_radians(5);
    g.stride_width_factor = 0.8f;

    g.velocity = 83;
    g.step_frequency = static_cast<float>(std::sqrt(83 / (0.004 * h)));
    if (g.step_frequency > 132) {
        g.step_frequency = 83 / s->sl_norm;
        g.step_length = s->sl_norm;
    } else {
        g.step_length = 83 / g.step_frequency;
    }

    g.toe_clearance = 0.005f * h + s->body.ground_height;
    s->stride_width = g.stride_width_factor * s->body.hip_width;
    s->stride_width_angle = m_asinf((s->body.hip_width - s->stride_width) / (2 * s->body.leg_length));
}

void init_limits(GTC_WALK_STATE_TYPE* s) {
    GTC_BODY_TYPE& b = s->body;
    const float t = b.thigh, k = b.shank;
    s->stancel1_max =
        m_sqrtf(t * t + k * k - 2 * t * k * std::cos(static_cast<float>(GTC_PI) - s->gait.stance_knee_max));
    b.strike_leg_length =
        m_sqrtf(t * t + k * k - 2 * t * k * std::cos(static_cast<float>(GTC_PI) - s->gait.strike_knee));
    const float l = b.strike_leg_length;
    b.strike_thigh_angle = m_acosf((t * t + l * l - k * k) / (2 * t * l));
    b.strike_hip_heel =
        m_sqrtf(l * l + b.ankle_heel * b.ankle_heel -
                2 * l * b.ankle_heel *
                    std::cos(std::fabs(s->theta5_des) + b.heel_angle - s->gait.strike_knee + b.strike_thigh_angle));
    const float hh = b.strike_hip_heel;
    b.strike_hip_heel_angle = m_acosf((l * l + hh * hh - b.ankle_heel * b.ankle_heel) / (2 * l * hh));
}

void init_angles(GTC_WALK_STATE_TYPE* s) {
    GTC_BODY_TYPE& b = s->body;
    s->theta5_des = static_cast<float>(-GTC_PI / 2);
    s->gaitor_left_leg = 1;
    b.ball_angle = m_acosf(b.ankle_to_ball_x / b.ankle_ball);
    b.toe_slope = m_acosf(b.ball_to_toe_x / b.ball_toe);
    b.heel_angle = m_acosf(b.heel_to_ankle_x / b.ankle_heel);
    b.toe_tip_angle = m_asinf(b.ankle_height / b.ankle_toe);

    GTC_STANCE_TYPE& st0 = s->st[0];
    st0 = {b.heel_to_ankle_x, b.ankle_height, b.leg_length, 0, 0, 0};
    s->x_ankle_old = st0.ankle_x;
    s->y_ankle_old = st0.ankle_y;
    s->x_heel = 0;
    s->y_heel = s->y_nextheel = b.ground_height;

    s->stleg = &s->leg1;
    s->swleg = &s->leg2;
    const float hip_x = st0.ankle_x + st0.virtual_length * std::sin(st0.virtual_angle);
    const float hip_y = st0.ankle_y + st0.virtual_length * std::cos(st0.virtual_angle);
    for (GTC_LEG_DATA_TYPE* leg : {s->stleg, s->swleg}) leg_frame_stand(s, &leg->frame[0], hip_x, hip_y);
    s->stleg->frame[0].leg_phase = s->stleg->frame[1].leg_phase = GTC_PHASE_HEEL_ROTATION;
    s->swleg->frame[0].leg_phase = GTC_PHASE_SWING_INITIAL;

    s->state = GTC_STATE_START;
    s->stance_hip.hip_mid = s->stance_hip.hip_impact = {hip_x, hip_y};
    s->stance_hip.fall_frames = 0;

    GTC_WALK_DATA_TYPE& w = s->walk[0];
    w.time = s->tcur;
    w.state = GTC_STATE_START;
    w.right_phase = s->leg1.frame[0].leg_phase;
    w.left_phase = s->leg2.frame[0].leg_phase;
    s->pelvis_rot = 0;
    // The pelvis stands where the walk's frames put it: its offset ahead of the stance hip.
    walk_record_stand(s, &w, b.pelvis_x_offset + hip_x);
    s->walk0_radians = 1;

    s->frnum_impact = 0;
    s->lateral_disp_sign = 1;

    // A walk starts from the same standing state whatever walked before it.
    s->pelvis_rot_old = 0;
    s->rotate_heel = 0;
    s->flat_on_ground = 0;
    s->first_stance_2 = 0;
    s->l_old = s->stancel1_max;
    s->lead = s->tail = {0, s->theta5_des, 0};
    s->leadtail = &s->lead;
    s->delta3_knee = s->delta3_ankle = 0;
    s->theta3_clear = s->hip_inc = 0;
    s->phase = GTC_PHASE_SWING_INITIAL;
    s->frnumtoe_min = 0;
    s->hiplead_at_impact = s->hiptail_at_impact = 0;
}

void init_step(GTC_WALK_STATE_TYPE* s) {
    const GTC_BODY_TYPE& b = s->body;
    GTC_STANCE_HIP_TYPE& h = s->stance_hip;
    const bool start = s->state == GTC_STATE_START;
    const bool end = s->state == GTC_STATE_END;

    // The arrays hold the longest step of the slowest frequency the parameters allow.
    float frequency = s->gait.step_frequency;
    if (!(frequency >= 27.777779f)) frequency = 27.777779f;
    if (frequency > 180) frequency = 180;
    const float stride = 120 / frequency;
    float step = stride / 2;
    const float steady_ds = (29.08f - 0.16f * frequency) * stride / 100;
    float ds = steady_ds;
    if (start) {
        step = step - ds;
        ds = 0;
    }
    const float single = step - ds;

    h.prev_fall_frames = h.fall_frames;
    h.ds_frames = frame_pairs(ds);
    if (h.ds_frames <= 0 && !start) h.ds_frames = 1;
    h.fall_frames = frame_pairs(single);
    h.rise_frames = h.ds_frames + h.fall_frames;
    s->frnum_endds = 2 * h.ds_frames;
    h.ds_frames += 1;
    s->frnum_impact = 2 * h.fall_frames + s->frnum_endds;

    // At the strike the stance passes to the hip that just landed, which the pelvis's turn holds
    // hip_width x |sin turn| ahead of the old stance hip (see pelvic_rotation). The knots are that
    // hip's: started from the old hip's impact point, the new stance hip, and with it the pelvis,
    // would jump back by that much at every heel strike.
    const float landed_ahead = std::fabs(std::sin(s->pelvis_rot)) * b.hip_width;
    h.hip_start = {h.hip_impact.x + landed_ahead, h.hip_impact.y};
    h.hip_prev_mid = {h.hip_mid.x + landed_ahead, h.hip_mid.y};

    s->stance3_knee = (ds * gtc_radians(65)) / (ds + 0.1f * stride);
    s->pelvis_rot_old = s->pelvis_rot;

    if (!end) {
        s->frnum_endsw1 = static_cast<int32_t>(0.5f * single / GTC_FRAME_TIME) + s->frnum_endds;
        s->frnum_endsw2 = static_cast<int32_t>((0.85f * single - 0.5f * single) / GTC_FRAME_TIME) + s->frnum_endsw1;
        if (s->frnum_endsw2 == s->frnum_impact) s->frnum_endsw2 -= 1;

        const float turn = s->gait.pelvic_rotation_max * s->gait.step_length / s->sl_max;
        s->pelvis_rot = s->pelvis_rot_old >= 0 ? -turn : turn;

        const float effective = s->gait.step_length - std::fabs(std::sin(s->pelvis_rot)) * b.hip_width;
        const float next_heel_x = s->x_heel + effective;
        h.hip_impact.x = effective / 2 + b.heel_to_ankle_x + s->x_heel;
        const float reach = next_heel_x - h.hip_impact.x;
        h.hip_impact.y = m_sqrtf(b.strike_hip_heel * b.strike_hip_heel - reach * reach) + s->y_nextheel;

        s->body.strike_leg_angle = m_asinf(reach / b.strike_hip_heel);
        s->theta3_des = -b.strike_leg_angle - b.strike_hip_heel_angle - b.strike_thigh_angle;
        const float rise = h.hip_impact.y - b.ankle_height;
        s->w_des = m_sqrtf(rise * rise + (effective / 2) * (effective / 2));

        hip_knots_forward_set(s);
        h.hip_mid.y = b.ankle_height + s->stancel1_max;
        // The hip rises from the strike to mid-stance, passing the end of double support where the
        // landing leg holds it with the loading bend of its knee. Lowering it there instead (by a
        // fifth of its rise) folded that knee from 5 to 35 degrees within four frames.
        h.hip_ds_end.y = start ? h.hip_start.y : loaded_hip_y(s, h.hip_ds_end.x, s->x_heel, h.hip_mid.y);
        // Where the next step's double support will end, the knot that shapes the hip's path into
        // this step's heel strike. The start step has no double support of its own (its end of
        // double support is where it starts), so it looks ahead to a steady step's: taken from its
        // own, the knot would sit on the heel strike itself at the standing height, and the body
        // would stall into the first heel strike.
        const float next_landed_ahead = std::fabs(std::sin(s->pelvis_rot)) * b.hip_width;
        if (start) {
            const float next_ds_x = 1.1f * steady_ds * effective / stride;
            const float next_ds_hip_x = h.hip_impact.x + next_landed_ahead + next_ds_x;
            h.hip_next_ds_end = {next_ds_hip_x, loaded_hip_y(s, next_ds_hip_x, next_heel_x, h.hip_mid.y)};
            h.next_ds_frames = std::max(1, frame_pairs(steady_ds)) + 1;
        } else {
            h.hip_next_ds_end = {h.hip_impact.x + next_landed_ahead + h.hip_ds_end.x - h.hip_start.x, h.hip_ds_end.y};
            h.next_ds_frames = h.ds_frames;
        }
    } else {
        s->frnum_endsw1 = static_cast<int32_t>((1.35f * single / 2) / GTC_FRAME_TIME) + s->frnum_endds;
        s->pelvis_rot = 0;
        s->w_des = b.leg_length;
        s->theta5_des = static_cast<float>(-GTC_PI / 2);
        h.hip_next_ds_end.x = h.hip_impact.x = b.heel_to_ankle_x + s->x_heel;
        hip_knots_forward_set(s);
        h.hip_next_ds_end.y = h.hip_impact.y = b.ankle_height + b.leg_length;
        h.hip_mid.y = (h.hip_ds_end.y + h.hip_impact.y) / 2;
        h.next_ds_frames = 0;
    }
}

void loco_set_gait_parameters(GTC_WALK_STATE_TYPE* s, float v, float sl, float sf) {
    GTC_GAIT_TYPE& g = s->gait;
    const double law = 0.004 * s->body.height;
    const int given = (v != 0) + (sl != 0) + (sf != 0);
    if (given == 1) {
        if (v != 0) {
            sf = static_cast<float>(std::sqrt(v / law));
            if (sf <= 132) {
                sl = v / sf;
            } else {
                sf = v / s->sl_norm;
                sl = s->sl_norm;
            }
        } else if (sl != 0) {
            sf = g.step_frequency;
            if (sl <= s->sl_norm)
                sf = static_cast<float>(sl / law);
            else if (sl < s->sl_max)
                sf = ((sl - s->sl_norm) / (s->sl_max - s->sl_norm)) * (s->v_max / s->sl_max - 132) + 132;
            v = sl * sf;
        } else {
            sl = g.step_length;
            if (sf <= 132)
                sl = static_cast<float>(law * sf);
            else if (sf < 180)
                sl = s->sl_norm;
            v = sl * sf;
        }
    } else if (given == 2) {
        if (sf == 0)
            sf = v / sl;
        else if (sl == 0)
            sl = v / sf;
        else
            v = sl * sf;
    } else if (given == 0) {
        return;
    }
    if (sf >= 40 && sf <= 180 && sl >= 0.25f && sl <= s->sl_max && v >= 16.666666f && v <= s->v_max) {
        g.velocity = v;
        g.step_length = sl;
        g.step_frequency = sf;
    }
}

int32_t states(GTC_WALK_STATE_TYPE* s) {
    switch (s->state) {
    case GTC_STATE_START:
        s->fr_num = 1;
        init_step(s);
        next_stance(s, s->stleg, s->swleg);
        next_swing(s, s->stleg, s->swleg);
        s->state = GTC_STATE_SINGLE;
        break;
    case GTC_STATE_END:
        switch_legs(s);
        s->fr_num = 0;
        init_step(s);
        next_stance(s, s->stleg, s->swleg);
        next_swing(s, s->stleg, s->swleg);
        break;
    default:
        switch_legs(s);
        s->fr_num = 0;
        init_step(s);
        s->state = GTC_STATE_DOUBLE;
        next_stance(s, s->stleg, s->swleg);
        s->state = GTC_STATE_SINGLE;
        next_swing(s, s->stleg, s->swleg);
        break;
    }
    return assign_angles(s, s->frnum_impact);
}

void switch_legs(GTC_WALK_STATE_TYPE* s) {
    // Each step starts where the last one's heel strike left both legs.
    for (GTC_LEG_DATA_TYPE* leg : {s->stleg, s->swleg}) leg->frame[0] = leg->frame[s->frnum_impact];
    GTC_LEG_DATA_TYPE* was_stance = s->stleg;
    s->stleg = s->swleg;
    s->swleg = was_stance;
    s->swleg->frame[0].leg_phase = GTC_PHASE_PUSH_OFF;
    s->stleg->frame[0].leg_phase = GTC_PHASE_HEEL_ROTATION;
    s->gaitor_left_leg = !s->gaitor_left_leg;
}

int32_t assign_angles(GTC_WALK_STATE_TYPE* s, int32_t n) {
    if (s->state == GTC_STATE_END) last_frame(s, n);
    // Records before the step's first frame were copied already (the start step keeps record 0).
    const int32_t first = s->walk0_radians ? 0 : std::min(s->fr_num, n);
    s->walk0_radians = 0;
    for (int32_t j = first; j <= n; ++j) {
        GTC_WALK_DATA_TYPE& w = s->walk[j];
        leg_copy(s->leg1.frame[j], &w.right_phase, &w.right_hip, &w.right_knee, &w.right_ankle, &w.right_toes,
                 &w.left_shoulder, &w.left_elbow);
        leg_copy(s->leg2.frame[j], &w.left_phase, &w.left_hip, &w.left_knee, &w.left_ankle, &w.left_toes,
                 &w.right_shoulder, &w.right_elbow);
        degrees(&w.pelvic_rotation, 1);
        degrees(&w.pelvic_list, 1);
        for (coord3* v :
             {&w.right_hip, &w.left_hip, &w.right_ankle, &w.left_ankle, &w.right_shoulder, &w.left_shoulder})
            degrees(v);
        degrees(&w.right_knee, 1);
        degrees(&w.left_knee, 1);
        degrees(&w.right_toes, 1);
        degrees(&w.left_toes, 1);
        degrees(w.lumbar_x, 5);
        degrees(w.lumbar_y, 5);
        degrees(w.thorax_y, 12);
        degrees(w.cervical_x, 7);
        degrees(w.cervical_y, 7);
        degrees(w.lumbar_z, 5);
        degrees(&w.right_elbow, 1);
        degrees(&w.left_elbow, 1);
    }
    return n + 1;
}

void last_frame(GTC_WALK_STATE_TYPE* s, int32_t n) {
    if (n <= 0) return;
    // The figure comes to stand over the foot it stands on, so that foot stays where it is.
    const float ankle_x = s->st[n - 1].ankle_x;
    for (GTC_LEG_DATA_TYPE* leg : {&s->leg1, &s->leg2}) {
        const GTC_LEG_FRAME_TYPE& before = leg->frame[n - 1];
        GTC_LEG_FRAME_TYPE& f = leg->frame[n];
        leg_frame_stand(s, &f, ankle_x, before.hip_y);
        f.leg_phase = before.leg_phase;
    }
    GTC_STANCE_TYPE& st = s->st[n];
    st.ankle_x = ankle_x;
    st.ankle_y = s->body.ankle_height;
    st.virtual_length = s->body.leg_length;
    st.trend = 0;
    GTC_WALK_DATA_TYPE& w = s->walk[n];
    w.time = s->walk[n - 1].time + GTC_FRAME_TIME;
    w.state = GTC_STATE_END;
    walk_record_stand(s, &w, s->body.pelvis_x_offset + ankle_x);
}

void gtc_gaitor_error_set(GTC_WALK_STATE_TYPE* s, int16_t code) { s->gtc_error = code; }

int16_t gtc_gaitor_error_get_f(const GTC_WALK_STATE_TYPE* s) { return s->gtc_error; }

const char* gtc_gaitor_error_text_get_f(int16_t code) {
    static constexpr const char* kTexts[] = {"GTC_ERROR_NO_ERROR",
                                             "Error: GTC_ERROR_CIRCLE_INTERSECT",
                                             "Error: GTC_ERROR_ITERATIONS_EXCEEDED",
                                             "Error: GTC_ERROR_INTRERPOLATION_ERROR",
                                             "Error: GTC_ERROR_BAD_KEYFRAME",
                                             "Error: GTC_ERROR_VELOCITY",
                                             "Error: GTC_ERROR_STEP_FREQUENCY",
                                             "Error: GTC_ERROR_STEP_LENGTH",
                                             "Error: GTC_ERROR_OTHER"};
    return code >= 0 && code <= GTC_ERROR_OTHER ? kTexts[code] : "Error: UNKNOWN";
}

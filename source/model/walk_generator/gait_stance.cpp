// The stance side of a step. The stance hip follows a spline through key points; the leg is
// reduced to a virtual leg (hip to ankle) whose length the knee supplies, and the foot is
// placed by intersecting circles around points that stay fixed on the ground while it rolls.
#include <algorithm>
#include <cmath>

#include "ctb/ctb_spline.h"
#include "walk_generator/gait_engine_internal.h"

namespace {

// Bound on the push-off's correction tries; each moves an angle by one per-frame increment.
constexpr int32_t kCorrectionTries = 1000;
// Degrees the landing knee bends at most from one frame to the next while the heel rotates.
constexpr double kLoadingKneeStep = 8;

float distance(coord2 a, coord2 b) {
    const float dx = b.x - a.x, dy = b.y - a.y;
    return m_sqrtf(dx * dx + dy * dy);
}

coord2 hip_of(const GTC_LEG_FRAME_TYPE& f) { return {f.hip_x, f.hip_y}; }

// The point at `reach` from `from` towards `to`: where a circle that cannot reach the other
// one comes nearest to it.
coord2 toward(coord2 from, coord2 to, float reach) {
    const float d = distance(from, to);
    if (d == 0) return from;
    return {from.x + reach * (to.x - from.x) / d, from.y + reach * (to.y - from.y) / d};
}

// Virtual leg length of the heel rotation: the knee bend that puts the heel on its point with
// the ankle held at theta5_des.
float heel_rotation_length(const GTC_WALK_STATE_TYPE* s, coord2 hip) {
    const GTC_BODY_TYPE& b = s->body;
    if (s->state == GTC_STATE_END) return b.strike_leg_length;
    const float dh = distance({s->x_heel, s->y_heel}, hip);
    if (b.thigh + s->lp <= dh) return b.leg_length;
    const float g = gtc_enclosed_angle_f(b.thigh, s->lp, dh);
    return gtc_opposite_side_f(b.thigh, b.shank, s->eps1 + g);
}

// The ankle of the stance foot flat on the ground.
coord2 flat_ankle(const GTC_WALK_STATE_TYPE* s) { return {s->body.heel_to_ankle_x + s->x_heel, s->body.ankle_height}; }

// The virtual leg of a landing knee bent kLoadingKneeStep further than `knee` (radians).
float loading_length(const GTC_WALK_STATE_TYPE* s, float knee) {
    return gtc_opposite_side_f(s->body.thigh, s->body.shank, gtc_pi_f - (knee + gtc_radians(kLoadingKneeStep)));
}

// Stance record of frame k from the ankle and the virtual leg; the trend against frame k - 1.
void stance_record_set(GTC_WALK_STATE_TYPE* s, int32_t k, coord2 hip, coord2 ankle, float length,
                       bool shorter_or_equal) {
    GTC_STANCE_TYPE& st = s->st[k];
    const float before = k == 0 ? s->body.leg_length : s->st[k - 1].virtual_length;
    st.ankle_x = ankle.x;
    st.ankle_y = ankle.y;
    st.virtual_length = length;
    st.virtual_angle = m_asinf((hip.x - ankle.x) / length);
    st.trend = (shorter_or_equal ? length <= before : length < before) ? -1 : 1;
    if (length < s->w_min) s->w_min = length;
}

float segment_value(const coord2* knots, bool y, const int32_t* counts, float t) {
    float values[4];
    for (int i = 0; i < 4; ++i) values[i] = y ? knots[i].y : knots[i].x;
    if (y) return ctb_eval(values, counts, t);
    // Forward the hip only ever advances: its tangents follow the pace of the spans on either
    // side (the automatic bias would lean them toward the shorter span in distance, not in
    // time), and it stands still where a span of no frames meets the walk's start or end.
    float coef[4];
    ctb_hermite_coef(coef, values, counts, 0, 0, 0, 0, counts[0] == 0 ? 1.0f : 0.0f, counts[2] == 0 ? -1.0f : 0.0f);
    return ((coef[0] * t + coef[1]) * t + coef[2]) * t + coef[3];
}

float fraction(int32_t j, int32_t frames) { return frames > 0 ? static_cast<float>(j) / frames : 1.0f; }

} // namespace

void next_stance(GTC_WALK_STATE_TYPE* s, GTC_LEG_DATA_TYPE* stleg, GTC_LEG_DATA_TYPE* swleg) {
    ctb_create_hip(s, stleg);
    gait_determinants(s, stleg, swleg);
    if (s->state != GTC_STATE_START) {
        // The trailing leg pushes off from the old stance ankle towards its own hip.
        const float kept_knee = s->stance3_knee;
        for (int32_t k = 0; k <= s->frnum_endds; ++k) {
            GTC_STANCE_TYPE& st = s->st[k];
            const float saved_length = st.virtual_length, saved_angle = st.virtual_angle;
            const float dx = swleg->frame[k].hip_x - s->x_ankle_old, dy = swleg->frame[k].hip_y - s->y_ankle_old;
            st.virtual_length = m_sqrtf(dx * dx + dy * dy);
            st.virtual_angle = m_asinf(dx / st.virtual_length);
            virtual_leg(s, k, swleg, 0);
            st.virtual_length = saved_length;
            st.virtual_angle = saved_angle;
        }
        s->stance3_knee = kept_knee;
    }
    s->x_ankle_old = s->st[s->flat_on_ground].ankle_x;
    s->y_ankle_old = s->st[s->flat_on_ground].ankle_y;
}

void ctb_create_hip(GTC_WALK_STATE_TYPE* s, GTC_LEG_DATA_TYPE* leg) {
    const GTC_STANCE_HIP_TYPE& h = s->stance_hip;
    const coord2 first[4] = {h.hip_prev_mid, h.hip_start, h.hip_ds_end, h.hip_mid};
    const coord2 second[4] = {h.hip_start, h.hip_ds_end, h.hip_mid, h.hip_impact};
    const coord2 third[4] = {h.hip_ds_end, h.hip_mid, h.hip_impact, h.hip_next_ds_end};
    // Each span weighs its tangents by the frames it really takes, so the hip keeps its pace
    // through the knots. ds_frames counts the strike frame too: frame 0 is the heel strike at
    // hip_start (t = 0, not 1 / ds_frames) and hip_ds_end comes ds_frames - 1 frames later, so the
    // first span counts ds_frames - 1 frames, not ds_frames + 1. With t shifted by a frame the
    // heel-strike frame stood a frame's share of the span past hip_start, a jump forward at every
    // heel strike, and counts other than the frames taken bent the hip's pace at the knots.
    const int32_t ds = h.ds_frames - 1, next_ds = std::max(0, h.next_ds_frames - 1);
    const int32_t first_counts[3] = {h.prev_fall_frames, ds, h.rise_frames};
    const int32_t second_counts[3] = {ds, h.rise_frames, h.fall_frames};
    const int32_t third_counts[3] = {h.rise_frames, h.fall_frames, next_ds};
    auto place = [&](int32_t k, const coord2* knots, const int32_t* counts, float t) {
        leg->frame[k].hip_x = segment_value(knots, false, counts, t);
        leg->frame[k].hip_y = segment_value(knots, true, counts, t);
    };
    int32_t k = s->fr_num;
    for (; k <= h.ds_frames - 1 && k <= s->frnum_impact; ++k) place(k, first, first_counts, fraction(k, ds));
    for (int32_t j = 1; j <= h.rise_frames && k <= s->frnum_impact; ++j, ++k)
        place(k, second, second_counts, fraction(j, h.rise_frames));
    for (int32_t j = 1; k <= s->frnum_impact; ++j, ++k) place(k, third, third_counts, fraction(j, h.fall_frames));
}

void gait_determinants(GTC_WALK_STATE_TYPE* s, GTC_LEG_DATA_TYPE* stleg, GTC_LEG_DATA_TYPE* swleg) {
    const GTC_GAIT_TYPE& g = s->gait;
    const bool start = s->state == GTC_STATE_START;
    const bool end = s->state == GTC_STATE_END;
    const int32_t impact = s->frnum_impact, endds = s->frnum_endds;

    s->lateral_disp_sign = -s->lateral_disp_sign;
    float amplitude = -0.00017241f * g.step_frequency + 0.013448f + s->stride_width / 6;
    if (amplitude < 0) amplitude = 0;
    amplitude *= static_cast<float>(s->lateral_disp_sign);
    s->frnum_incdec = impact / 2;
    // Frames 1.. take the increments (frame 0 holds, see lateral_disp), the start step's too.
    const float increment = amplitude / std::max(1, s->frnum_incdec);
    const float decrement = -amplitude / std::max(1, impact - s->frnum_incdec);

    const float lean = g.trunk_lean, amp = g.trunk_lean_amplitude;
    const int32_t after = std::max(1, impact - endds);
    float fall = 0, rise = 0;
    if (end) {
        fall = 2 * amp / std::max(1, endds);
        rise = (amp - lean) / after;
    } else if (start) {
        rise = (amp + lean) / std::max(1, impact);
    } else {
        fall = 2 * amp / std::max(1, endds);
        rise = 2 * amp / after;
    }

    s->w_min = s->body.leg_length;
    s->flat_on_ground = 0;
    if (s->fr_num == 0) s->rotate_heel = 1;

    for (int32_t k = s->fr_num; k <= impact; ++k) {
        if (!virtual_leg(s, k, stleg, 1) && k > 0) {
            // A rejected frame holds the stance leg where the frame before left it: its slot
            // would otherwise keep the angles an earlier step left there.
            GTC_LEG_FRAME_TYPE& f = stleg->frame[k];
            const GTC_LEG_FRAME_TYPE& before = stleg->frame[k - 1];
            f.hip_angle = before.hip_angle;
            f.knee_angle = before.knee_angle;
            f.ankle_angle = before.ankle_angle;
            f.toe_angle = before.toe_angle;
            s->st[k] = s->st[k - 1];
        }
        // Every frame gets its lean, time and state, rejected ones too: without them its record
        // keeps an earlier step's, so the clock stood still for a frame, the trunk's lean jumped
        // back and the written walk stuttered.
        GTC_STANCE_TYPE& st = s->st[k];
        if (k == 0)
            st.trunk_flexion = lean + amp;
        else
            st.trunk_flexion = s->st[k - 1].trunk_flexion + (k > endds ? rise : -fall);
        GTC_WALK_DATA_TYPE& w = s->walk[k];
        for (float& v : w.lumbar_x) v = st.trunk_flexion / 5;
        w.state = k > endds || start ? GTC_STATE_SINGLE : GTC_STATE_DOUBLE;
        if (k > 0) s->tcur += GTC_FRAME_TIME;
        w.time = s->tcur;
    }
    s->walk[impact].state = GTC_STATE_DOUBLE;

    // Frames 1..frnum_impact each turn by this (frame 0 holds, see pelvic_rotation), the start
    // step's too, whose frame 0 is the standing record.
    const float turn = (s->pelvis_rot - s->pelvis_rot_old) / std::max(1, impact);
    s->frnum_max_ty = s->fr_num;
    bool rising = false;
    for (int32_t k = s->fr_num; k <= impact; ++k) {
        pelvic_rotation(s, stleg, swleg, turn, k);
        lateral_disp(s, stleg, increment, decrement, k);
        const float y = stleg->frame[k].hip_y;
        if (!rising && k > s->fr_num && y > stleg->frame[k - 1].hip_y) {
            rising = true;
            s->frnum_max_ty = k;
        } else if (y > stleg->frame[s->frnum_max_ty].hip_y) {
            s->frnum_max_ty = k;
        }
    }
    s->walk[impact].pelvic_rotation = s->pelvis_rot;

    float list_decrement = 0, list_increment = 0;
    if (start || g.pelvic_list_factor <= 0.0001f) {
        s->frnum_list_max = s->frnum_max_ty = 0;
    } else {
        auto y = [&](int32_t k) { return stleg->frame[k].hip_y; };
        int32_t lowest = 0;
        for (int32_t k = 1; k < s->frnum_max_ty; ++k)
            if (y(k) < y(lowest)) lowest = k;
        s->frnum_list_max = std::max(3, endds);
        if (s->frnum_max_ty < s->frnum_list_max + 2) s->frnum_max_ty = std::min(impact, s->frnum_list_max + 2);
        const float low = y(endds) - g.pelvic_list_factor * (y(endds) - y(lowest));
        list_decrement = (y(0) - low) / s->frnum_list_max;
        list_increment = (y(s->frnum_max_ty) - low) / std::max(1, s->frnum_max_ty - s->frnum_list_max);
    }
    for (int32_t k = s->fr_num; k <= impact; ++k) pelvic_list(s, stleg, swleg, list_decrement, list_increment, k);
}

int32_t virtual_leg(GTC_WALK_STATE_TYPE* s, int32_t k, GTC_LEG_DATA_TYPE* leg, int32_t lead) {
    if (lead == 0) {
        s->leadtail = &s->tail;
        if (k == 0) {
            const int32_t frames = std::max(1, s->frnum_endds);
            s->delta3_knee = (s->stance3_knee - s->tail.knee) / frames;
            s->delta3_ankle = (gtc_radians(-65) - s->tail.ankle) / frames;
        }
    } else {
        s->leadtail = &s->lead;
        if (k == 0) {
            s->tail = s->lead;
            s->lead.toe = 0;
        }
    }
    GTC_LEG_FRAME_TYPE& f = leg->frame[k];
    bool accepted = true;
    bool from_heel_rotation = false;
    if (f.leg_phase == GTC_PHASE_HEEL_ROTATION) {
        accepted = stance_1(s, k, leg) != 0;
        from_heel_rotation = true;
    }
    if (accepted && f.leg_phase == GTC_PHASE_FOOT_FLAT) stance_2(s, k, leg, from_heel_rotation);
    if (accepted && f.leg_phase == GTC_PHASE_PUSH_OFF) stance_3(s, k, leg);
    // The phase passes on even from a rejected frame.
    if (k + 1 < GTC_FRAME_LIMIT) leg->frame[k + 1].leg_phase = f.leg_phase;
    if (!accepted) return 0;
    if (lead && k == s->frnum_impact) {
        s->leadtail->knee = f.knee_angle;
        s->leadtail->ankle = f.ankle_angle;
    }
    return 1;
}

int32_t stance_1(GTC_WALK_STATE_TYPE* s, int32_t k, GTC_LEG_DATA_TYPE* leg) {
    const GTC_BODY_TYPE& b = s->body;
    GTC_LEG_FRAME_TYPE& f = leg->frame[k];
    const bool end = s->state == GTC_STATE_END;
    const coord2 heel = {s->x_heel, s->y_heel};
    coord2 hip = hip_of(f);
    coord2 ankle{};
    float length = 0;
    float target = 0;
    bool targeted = false;

    if (s->rotate_heel) {
        if (k == 0) {
            s->lp = gtc_opposite_side_f(b.ankle_heel, b.shank, b.heel_angle - s->theta5_des);
            s->eps1 = gtc_enclosed_angle_f(s->lp, b.shank, b.ankle_heel);
        }
        length = heel_rotation_length(s, hip);
        coord2 points[2];
        int32_t found = circle_intersect(hip, length, heel, b.ankle_heel, points);
        if (found == GTC_CIRCLES_INSIDE) {
            // The hip is too close to the heel: lower the end of double support and reject
            // the frame; the lowered path holds for the rest of the step.
            gtc_gaitor_error_set(s, GTC_ERROR_CIRCLE_INTERSECT);
            GTC_STANCE_HIP_TYPE& h = s->stance_hip;
            int32_t c = static_cast<int32_t>(s->gait.hip_drop);
            for (;;) {
                c += 10;
                if (c > 149) {
                    gtc_gaitor_error_set(s, GTC_ERROR_ITERATIONS_EXCEEDED);
                    c = 150;
                }
                h.hip_ds_end.y = h.hip_impact.y + c * (h.hip_mid.y - h.hip_impact.y) / -5;
                ctb_create_hip(s, leg);
                hip = hip_of(f);
                length = heel_rotation_length(s, hip);
                found = circle_intersect(hip, length, heel, b.ankle_heel, points);
                if (found != GTC_CIRCLES_INSIDE || c == 150) return 0;
                gtc_gaitor_error_set(s, GTC_ERROR_CIRCLE_INTERSECT);
            }
        }
        // Held at a right angle to the shank, the foot would come down only as fast as the
        // shank turns, and the knee, nearly straight at the strike, would buckle by some 18
        // degrees in the first frame to keep the heel on its point. The knee bends at most
        // kLoadingKneeStep a frame instead and the foot rolls down about the heel for the rest,
        // as a landing foot does.
        const bool eased =
            !end && k > 0 && found != GTC_CIRCLES_INSIDE && length < loading_length(s, leg->frame[k - 1].knee_angle);
        if (eased) {
            length = loading_length(s, leg->frame[k - 1].knee_angle);
            if (length >= distance(hip, flat_ankle(s))) {
                s->rotate_heel = 0;
                s->flat_on_ground = k;
            } else {
                found = circle_intersect(hip, length, heel, b.ankle_heel, points);
            }
        }
        if (found == GTC_CIRCLES_TOUCH)
            ankle = points[0];
        else if (found == GTC_CIRCLES_CROSS)
            ankle = points[0].x >= points[1].x ? points[0] : points[1];
        else
            ankle = toward(heel, hip, b.ankle_heel);
        if (end || eased) {
            target = (b.heel_angle - gtc_half_pi_f) - m_acosf((ankle.x - s->x_heel) / b.ankle_heel);
            targeted = true;
        }
        if (s->rotate_heel && ankle.y <= b.ankle_height) {
            s->rotate_heel = 0;
            s->flat_on_ground = k;
        }
    }
    if (!s->rotate_heel) {
        ankle = flat_ankle(s);
        target = -gtc_half_pi_f;
        targeted = true;
        length = distance(hip, ankle);
    }

    stance_record_set(s, k, hip, ankle, length, true);
    const GTC_STANCE_TYPE& st = s->st[k];
    if (st.trend < 0 || ((length <= s->stancel1_max || end) && st.virtual_angle < b.ball_angle)) {
        thigh_shank(s, length, st.virtual_angle, leg, k);
        f.ankle_angle = targeted ? target - (f.hip_angle + f.knee_angle) : s->theta5_des;
        s->leadtail->toe = 0;
        f.toe_angle = 0;
    } else {
        f.leg_phase = GTC_PHASE_FOOT_FLAT;
        s->first_stance_2 = 1;
        s->l_old = s->stancel1_max;
    }
    return 1;
}

void stance_2(GTC_WALK_STATE_TYPE* s, int32_t k, GTC_LEG_DATA_TYPE* leg, bool from_heel_rotation) {
    const GTC_BODY_TYPE& b = s->body;
    GTC_LEG_FRAME_TYPE& f = leg->frame[k];
    const coord2 hip = hip_of(f);
    if (!from_heel_rotation) {
        const coord2 ankle = flat_ankle(s);
        stance_record_set(s, k, hip, ankle, distance(hip, ankle), false);
    }
    const float length = s->st[k].virtual_length;
    const float angle = s->st[k].virtual_angle;
    const float previous_toe = s->leadtail->toe;
    const float two_degrees = gtc_radians(2);

    float toe = 0, l = length, correction = 0;
    bool heel_rises = false;
    if (angle >= b.ball_angle) {
        toe = 2 * (b.ball_angle - angle);
        heel_rises = toe > previous_toe - two_degrees;
        l = length + 2 * b.ankle_ball * std::sin(toe / 2);
    }
    if (l > s->l_old) {
        l = s->l_old;
        heel_rises = false;
        const float m = gtc_opposite_side_f(b.ankle_ball, length, gtc_half_pi_f - angle + b.ball_angle);
        const float a = gtc_enclosed_angle_f(m, b.ankle_ball, length);
        if (b.ankle_ball + s->l_old <= m) {
            heel_rises = true;
        } else {
            toe = gtc_enclosed_angle_f(m, b.ankle_ball, s->l_old) - a;
            if (toe > previous_toe - two_degrees && !s->first_stance_2)
                heel_rises = true;
            else
                correction =
                    (angle + gtc_half_pi_f) - a - b.ball_angle - gtc_enclosed_angle_f(m, s->l_old, b.ankle_ball);
        }
    }
    if (heel_rises) {
        // The toe bends by exactly 2 degrees a frame while the heel rises.
        toe = previous_toe - two_degrees;
        const float c = 2 * b.ankle_ball * std::sin(-toe / 2);
        l = gtc_opposite_side_f(length, c, b.ball_angle - angle - toe / 2);
        correction = gtc_enclosed_angle_f(l, length, c);
    }
    thigh_shank(s, l, angle - correction, leg, k);
    f.ankle_angle = -(f.hip_angle + f.knee_angle) - gtc_half_pi_f - toe;
    f.toe_angle = toe;
    s->first_stance_2 = 0;
    s->l_old = l;
    s->leadtail->toe = toe;
}

void stance_3(GTC_WALK_STATE_TYPE* s, int32_t k, GTC_LEG_DATA_TYPE* leg) {
    const GTC_BODY_TYPE& b = s->body;
    GTC_LEG_FRAME_TYPE& f = leg->frame[k];
    const coord2 hip = hip_of(f);
    const coord2 tip = {b.ankle_to_ball_x + s->x_ankle_old + b.ball_to_toe_x, b.ground_height};
    const float t = b.thigh, sh = b.shank;

    f.leg_phase = GTC_PHASE_PUSH_OFF;
    if (k > 0) {
        s->leadtail->ankle += s->delta3_ankle;
        s->leadtail->knee += s->delta3_knee;
    }
    float ankle = s->leadtail->ankle;
    float knee = s->leadtail->knee;
    float lv = 0, bend = 0, to_ball = 0;
    auto legs_from_knee = [&] {
        lv = gtc_opposite_side_f(t, sh, gtc_pi_f - knee);
        bend = gtc_enclosed_angle_f(lv, sh, t);
        to_ball = gtc_opposite_side_f(lv, b.ankle_ball, ankle + gtc_pi_f + bend + b.ball_angle);
    };
    legs_from_knee();
    coord2 points[2];
    int32_t found = circle_intersect(hip, to_ball, tip, b.ball_toe, points);
    bool renew = false;
    if (found == GTC_CIRCLES_APART) {
        // The foot cannot reach its toe: lift the plantar flexion back, then bend the knee less.
        s->delta3_ankle = -std::fabs(s->delta3_ankle);
        const float ankle_step = std::fabs(s->delta3_ankle);
        for (int32_t i = 0;
             found == GTC_CIRCLES_APART && ankle_step > 0 && ankle < -b.ball_angle && i < kCorrectionTries; ++i) {
            ankle = std::min(ankle + ankle_step, -b.ball_angle);
            legs_from_knee();
            found = circle_intersect(hip, to_ball, tip, b.ball_toe, points);
        }
        if (k < s->frnum_endds) s->delta3_ankle = (gtc_radians(-65) - ankle) / (s->frnum_endds - k);
        const float knee_step = std::fabs(s->delta3_knee);
        for (int32_t i = 0; found == GTC_CIRCLES_APART && knee_step > 0 && knee > 0 && i < kCorrectionTries; ++i) {
            knee = std::max(0.0f, knee - knee_step);
            legs_from_knee();
            found = circle_intersect(hip, to_ball, tip, b.ball_toe, points);
        }
        if (found == GTC_CIRCLES_APART) gtc_gaitor_error_set(s, GTC_ERROR_CIRCLE_INTERSECT);
        renew = true;
    }
    coord2 ball{};
    if (found == GTC_CIRCLES_TOUCH)
        ball = points[0];
    else if (found == GTC_CIRCLES_CROSS)
        ball = points[1];
    else if (found == GTC_CIRCLES_APART)
        ball = toward(tip, hip, b.ball_toe);
    if (found == GTC_CIRCLES_INSIDE || ball.y < b.ankle_height - b.ankle_to_ball_y) {
        // The ball on the ground, the knee re-solved so that the ankle angle reaches it.
        ball = {tip.x - b.ball_to_toe_x, b.ankle_height + b.ground_height - b.ankle_to_ball_y};
        const float kb = gtc_opposite_side_f(sh, b.ankle_ball, b.ball_angle + gtc_pi_f + ankle);
        const float hip_ball = distance(hip, ball);
        knee = gtc_enclosed_angle_f(kb, sh, b.ankle_ball) + gtc_pi_f - gtc_enclosed_angle_f(t, kb, hip_ball);
        legs_from_knee();
        renew = true;
    }
    s->leadtail->ankle = f.ankle_angle = ankle;
    s->leadtail->knee = f.knee_angle = knee;

    int32_t placed = circle_intersect(hip, lv, ball, b.ankle_ball, points);
    coord2 ankle_point = toward(ball, hip, b.ankle_ball);
    if (placed == GTC_CIRCLES_INSIDE)
        gtc_gaitor_error_set(s, GTC_ERROR_CIRCLE_INTERSECT);
    else if (placed == GTC_CIRCLES_TOUCH)
        ankle_point = points[0];
    else if (placed == GTC_CIRCLES_CROSS)
        ankle_point = points[1];
    const float tip_ankle = distance(tip, ankle_point);
    if (b.ankle_ball + b.ball_toe <= tip_ankle) {
        if (k > 0) {
            f.toe_angle = leg->frame[k - 1].toe_angle;
            f.hip_angle = leg->frame[k - 1].hip_angle;
        }
    } else {
        f.toe_angle = b.ball_angle + gtc_enclosed_angle_f(b.ankle_ball, b.ball_toe, tip_ankle) - b.toe_slope - gtc_pi_f;
        const float hip_tip = distance(hip, tip);
        const GTC_STANCE_TYPE& st = s->st[k];
        f.hip_angle = st.virtual_angle -
                      (gtc_enclosed_angle_f(hip_tip, st.virtual_length, b.ankle_toe) -
                       gtc_enclosed_angle_f(lv, hip_tip, tip_ankle)) +
                      bend - knee;
    }

    if (renew && k < s->frnum_endds) {
        // The toe-off plan: the knee bend that lets the ball be reached at the end of double
        // support with the ankle at -65 degrees.
        const GTC_LEG_FRAME_TYPE& last = leg->frame[s->frnum_endds];
        const float reach = distance({last.hip_x, last.hip_y}, ball);
        const float kb65 = gtc_opposite_side_f(sh, b.ankle_ball, b.ball_angle + gtc_pi_f + gtc_radians(-65));
        s->stance3_knee = t + kb65 <= reach ? 0 : gtc_pi_f - gtc_enclosed_angle_f(t, kb65, reach);
        s->delta3_knee = (s->stance3_knee - knee) / (s->frnum_endds - k);
    }
}

void thigh_shank(GTC_WALK_STATE_TYPE* s, float l, float a, GTC_LEG_DATA_TYPE* leg, int32_t k) {
    const GTC_BODY_TYPE& b = s->body;
    if (l >= b.leg_length) {
        gtc_gaitor_error_set(s, GTC_ERROR_BAD_KEYFRAME);
        l = b.leg_length;
    }
    const float shank_angle = gtc_enclosed_angle_f(l, b.shank, b.thigh);
    const float thigh_angle = gtc_enclosed_angle_f(l, b.thigh, b.shank);
    leg->frame[k].hip_angle = a - thigh_angle;
    leg->frame[k].knee_angle = thigh_angle + shank_angle;
}

int32_t circle_intersect(coord2 c1, float r1, coord2 c2, float r2, coord2 points[2]) {
    const float d = distance(c1, c2);
    if (d == 0 || d < r1 - r2 || d < r2 - r1) return GTC_CIRCLES_INSIDE;
    if (d > r1 + r2) return GTC_CIRCLES_APART;
    const bool touching = d == r1 + r2 || d == r1 - r2 || d == r2 - r1;
    if (touching && c1.x == c2.x) {
        const bool first_upper = c1.y >= c2.y;
        const coord2 upper = first_upper ? c1 : c2;
        points[0] = {upper.x, upper.y - (first_upper ? r1 : r2)};
        return GTC_CIRCLES_TOUCH;
    }
    // The points on circle 1 along the radical line a x + b y = e.
    const float a = 2 * (c1.x - c2.x), bb = 2 * (c1.y - c2.y);
    const float e = c1.x * c1.x - c2.x * c2.x + c1.y * c1.y - c2.y * c2.y + r2 * r2 - r1 * r1;
    if (bb == 0) {
        const float x = e / a;
        const float root = m_sqrtf(r1 * r1 - (x - c1.x) * (x - c1.x));
        points[0] = {x, c1.y + root};
        points[1] = {x, c1.y - root};
    } else {
        const float f = e - bb * c1.y;
        const float qa = a * a + bb * bb;
        const float qb = bb * bb * c1.x + a * f;
        const float qc = bb * bb * c1.x * c1.x + f * f - bb * bb * r1 * r1;
        const float root = m_sqrtf(qb * qb - qa * qc);
        for (int i = 0; i < 2; ++i) {
            const float x = (qb + (i == 0 ? root : -root)) / qa;
            points[i] = {x, (e - a * x) / bb};
        }
    }
    return touching ? GTC_CIRCLES_TOUCH : GTC_CIRCLES_CROSS;
}

void pelvic_rotation(GTC_WALK_STATE_TYPE* s, GTC_LEG_DATA_TYPE* stleg, GTC_LEG_DATA_TYPE* swleg, float increment,
                     int32_t k) {
    GTC_WALK_DATA_TYPE& w = s->walk[k];
    const float factor = s->gait.shoulder_rotation_factor;
    // Frame 0 is the heel strike the step before ended on, so it keeps that record's rotation
    // (pelvis_rot_old) and the turn grows from frame 1 on, reaching pelvis_rot at the next heel
    // strike. With the first increment already at frame 0, the pelvis turned twice as far in the
    // frame of every heel strike as in any other.
    w.pelvic_rotation = k == 0 ? s->pelvis_rot_old : s->walk[k - 1].pelvic_rotation + increment;
    const float shoulders = k == 0 ? factor * s->pelvis_rot_old : s->walk[k - 1].right_shoulder.y + factor * increment;
    w.left_shoulder.y = w.right_shoulder.y = shoulders;

    const float rotation = w.pelvic_rotation;
    const float dz = (increment >= 0 ? -1 : 1) * s->body.hip_width * std::sin(rotation);
    swleg->frame[k].hip_x = stleg->frame[k].hip_x - dz;
    w.pelvis.x = s->body.pelvis_x_offset + stleg->frame[k].hip_x - dz / 2;

    for (float& v : w.lumbar_y) v = rotation / 40;
    for (int i = 0; i < 12; ++i)
        w.thorax_y[i] = i >= 7 ? 7 * rotation / 40 : i == 6 ? 0 : i >= 3 ? 7 * shoulders / 24 : shoulders / 24;
    for (float& v : w.cervical_y) v = -shoulders / 7;
    for (float& v : w.cervical_x) v = 0;
    w.right_hip.y = w.left_hip.y = -rotation;
}

void lateral_disp(GTC_WALK_STATE_TYPE* s, GTC_LEG_DATA_TYPE* stleg, float increment, float decrement, int32_t k) {
    const GTC_BODY_TYPE& b = s->body;
    GTC_WALK_DATA_TYPE& w = s->walk[k];
    const float before = k == 0 ? 0 : s->walk[k - 1].pelvis.z;
    // Like the rotation, the sway starts a frame later than the increments would have it: at the
    // heel strike of frame 0 the pelvis is where the step before brought it back to, centred.
    // Swaying out from frame 0 moved it twice a frame's sway in the frame of every heel strike.
    if (k == 0)
        w.pelvis.z = 0;
    else if (k <= s->frnum_incdec)
        w.pelvis.z = before + increment;
    else
        w.pelvis.z = before + decrement;

    const GTC_LEG_FRAME_TYPE& f = stleg->frame[k];
    const float lv = gtc_opposite_side_f(b.thigh, b.shank, gtc_pi_f - f.knee_angle);
    const float q = gtc_enclosed_angle_f(lv, b.thigh, b.shank);
    const float h = lv * std::cos(f.hip_angle + q);
    float d = h != 0 ? m_asinf(std::fabs(w.pelvis.z / h)) : 0;
    const float swa = s->stride_width_angle;
    w.pelvis.y = h * std::cos(d + swa) + (f.hip_y - h);
    if (s->lateral_disp_sign > 0) d = -d;
    w.right_hip.z = -d - swa;
    w.right_ankle.z = d + swa;
    w.left_hip.z = swa - d;
    w.left_ankle.z = d - swa;
    w.right_ankle.y = -s->gait.toe_out;
    w.left_ankle.y = s->gait.toe_out;
}

void pelvic_list(GTC_WALK_STATE_TYPE* s, GTC_LEG_DATA_TYPE* stleg, GTC_LEG_DATA_TYPE* swleg, float decrement,
                 float increment, int32_t k) {
    const float stance_y = stleg->frame[k].hip_y;
    float swing_y = stance_y;
    if (k > 0 && k <= s->frnum_list_max)
        swing_y = swleg->frame[k - 1].hip_y - decrement;
    else if (k > 0 && k <= s->frnum_max_ty)
        swing_y = swleg->frame[k - 1].hip_y + increment;
    swleg->frame[k].hip_y = swing_y;

    GTC_WALK_DATA_TYPE& w = s->walk[k];
    float list = m_asinf((stance_y - swing_y) / s->body.hip_width);
    w.pelvis.y -= (stance_y - swing_y) / 2;
    if (s->lateral_disp_sign > 0) list = -list;
    w.pelvic_list = -list;
    w.right_hip.z -= list;
    w.left_hip.z -= list;
    w.lumbar_z[0] = w.lumbar_z[1] = 0;
    w.lumbar_z[2] = list / 10;
    w.lumbar_z[3] = 3 * list / 10;
    w.lumbar_z[4] = 3 * list / 5;
}

// The swing side of a step: from toe-off to heel strike in three phases (the ankle along a
// planned path with the toe clear of the ground, the hip swinging to its heel-strike angle,
// the foot coming down), with every later frame tested for early ground contact; then the
// arms of both sides for the whole step.
#include <algorithm>
#include <cmath>

#include "walk_generator/gait_engine_internal.h"

namespace {

constexpr int32_t kNewtonSteps = 40;
constexpr int32_t kBisections = 64;

float per_frame(float change, int32_t frames) { return change / static_cast<float>(std::max(1, frames)); }

// The foot's reach at the end of the first phase, j frames into the next: ankle to toe tip
// (ca), its angle at the ankle (m), the angle at the knee (n) and knee to toe tip (ck).
struct foot_reach {
    float ca, m, n, ck;
};

foot_reach reach_at(const GTC_WALK_STATE_TYPE* s, const GTC_ANKLE_PLAN_TYPE* plan, int32_t j) {
    const GTC_BODY_TYPE& b = s->body;
    foot_reach r{};
    const float a = gtc_pi_f - b.ball_angle + b.toe_slope + j * plan->toe_step2;
    r.ca = gtc_opposite_side_f(b.ankle_ball, b.ball_toe, a);
    r.m = gtc_enclosed_angle_f(r.ca, b.ankle_ball, b.ball_toe);
    if (a < gtc_pi_f) r.m = -r.m;
    r.n = j * plan->ankle_step2 + gtc_radians(75) + b.ball_angle - r.m;
    r.ck = gtc_opposite_side_f(b.shank, r.ca, r.n);
    return r;
}

// The lowest point of the foot ahead of the ankle, whose height the ankle at ankle_y gives it:
// the toe tip (the toes slope from the ball by toe_slope of their own), or the sole under the
// ball while the toes bend up; its distance from the ankle into reach.
float lowest_ahead_of_ankle(const GTC_WALK_STATE_TYPE* s, const GTC_LEG_FRAME_TYPE& f, float ankle_y, float* reach) {
    const GTC_BODY_TYPE& b = s->body;
    const float foot = f.hip_angle + f.knee_angle + f.ankle_angle;
    const float tip_y = ankle_y - b.ankle_ball * std::cos(foot + b.ball_angle) -
                        b.ball_toe * std::cos(foot + f.toe_angle + b.toe_slope);
    const float sole_reach = m_sqrtf(b.ankle_to_ball_x * b.ankle_to_ball_x + b.ankle_height * b.ankle_height);
    const float sole_y = ankle_y - sole_reach * std::cos(foot + std::atan2(b.ankle_height, b.ankle_to_ball_x));
    *reach = tip_y <= sole_y
                 ? gtc_opposite_side_f(b.ankle_ball, b.ball_toe, gtc_pi_f - b.ball_angle + b.toe_slope + f.toe_angle)
                 : sole_reach;
    return std::min(tip_y, sole_y);
}

// How much less ankle angle turns a point `reach` from the ankle up from low_y to height y.
float foot_lift(float ankle_y, float low_y, float y, float reach) {
    return m_acosf((ankle_y - y) / reach) - m_acosf((ankle_y - low_y) / reach);
}

// The ankle's height at forward travel x along the path, and its slope.
float path_y(const GTC_ANKLE_PLAN_TYPE* p, float x) {
    return (((p->c4 * x + p->c3) * x + p->c2) * x + p->c1) * x + p->c0;
}
float path_slope(const GTC_ANKLE_PLAN_TYPE* p, float x) {
    return ((4 * p->c4 * x + 3 * p->c3) * x + 2 * p->c2) * x + p->c1;
}

} // namespace

void next_swing(GTC_WALK_STATE_TYPE* s, GTC_LEG_DATA_TYPE* stleg, GTC_LEG_DATA_TYPE* swleg) {
    GTC_ANKLE_PLAN_TYPE plan{};
    GTC_LEG_FRAME_TYPE* f = swleg->frame;
    const int32_t endds = s->frnum_endds, sw1 = s->frnum_endsw1, sw2 = s->frnum_endsw2, impact = s->frnum_impact;
    const float knee_planned = ankle_path(s, swleg, &plan, endds);
    s->frnumtoe_min = 0;
    s->phase = GTC_PHASE_SWING_INITIAL;

    bool following = true;
    float knee_increment = 0;
    s->hip_inc = per_frame(s->theta3_clear - f[endds].hip_angle, sw1 - endds);
    for (int32_t k = endds + 1; k <= sw1; ++k) {
        f[k].hip_angle = f[k - 1].hip_angle + s->hip_inc;
        const bool stepped = following;
        if (following && !update_ankle(s, swleg, stleg, &plan, k)) {
            // No knee angle keeps the ankle on its path: the knee moves straight to its plan.
            following = false;
            knee_increment = per_frame(knee_planned - f[k - 1].knee_angle, sw1 - k + 1);
        }
        if (!following) {
            f[k].knee_angle = f[k - 1].knee_angle + knee_increment;
            if (!stepped) {
                f[k].ankle_angle = f[k - 1].ankle_angle + plan.ankle_step;
                f[k].toe_angle = f[k - 1].toe_angle + plan.toe_step;
            }
        }
        f[k].leg_phase = GTC_PHASE_SWING_INITIAL;
    }
    f[sw1].hip_angle = s->theta3_clear;
    f[sw1].ankle_angle = gtc_radians(-105);
    if (s->state == GTC_STATE_END) f[sw1].toe_angle = 0;

    // The end step ends with the knee straight; the gait's own heel-strike bend stays for the
    // next walk.
    float strike_knee = s->gait.strike_knee;
    if (s->state == GTC_STATE_END) {
        s->swing1_state = GTC_STATE_END;
        s->hip_inc = per_frame(s->theta3_clear, impact - sw1);
        s->theta3_clear = s->theta3_des = 0;
        strike_knee = 0;
        for (int32_t k = sw1 + 1; k <= impact; ++k) {
            f[k].hip_angle = f[k - 1].hip_angle - s->hip_inc;
            update_ankle(s, swleg, stleg, &plan, k);
            f[k].leg_phase = GTC_PHASE_SWING_INITIAL;
        }
    } else {
        s->phase = GTC_PHASE_SWING_MID;
        s->hip_inc = per_frame(s->theta3_des - s->theta3_clear, sw2 - sw1);
        s->frnum_stubbed = sw2;
        // The knee straightens to its heel-strike bend over mid and terminal swing, the toes
        // over initial and mid swing: no joint has to snap to its target in a few frames.
        const float knee_step = per_frame(strike_knee - f[sw1].knee_angle, impact - sw1);
        for (int32_t k = sw1 + 1; k <= sw2; ++k) {
            f[k].hip_angle = f[k - 1].hip_angle + s->hip_inc;
            f[k].knee_angle = f[k - 1].knee_angle + knee_step;
            f[k].ankle_angle = f[k - 1].ankle_angle + plan.ankle_step2;
            f[k].toe_angle = k == sw2 ? 0 : f[k - 1].toe_angle + plan.toe_step;
            if (heel_strike(s, swleg, k)) {
                if (s->theta3_clear <= s->theta3_des) {
                    f[k].hip_angle = s->theta3_clear;
                    s->hip_inc = per_frame(s->theta3_des - s->theta3_clear, sw2 - k + 1);
                } else {
                    f[k].hip_angle = s->theta3_des;
                    s->hip_inc = 0;
                }
            }
            f[k].leg_phase = GTC_PHASE_SWING_MID;
        }
        s->phase = GTC_PHASE_SWING_TERMINAL;
        if (s->theta3_des < s->theta3_clear) {
            s->theta3_clear = s->theta3_des;
            f[sw2].hip_angle = s->theta3_des;
        }
        s->hip_inc = per_frame(s->theta3_clear - s->theta3_des, impact - sw2);
        for (int32_t k = sw2 + 1; k <= impact; ++k) {
            f[k].hip_angle = f[k - 1].hip_angle - s->hip_inc;
            f[k].knee_angle = f[k - 1].knee_angle + knee_step;
            f[k].ankle_angle = f[k - 1].ankle_angle + plan.ankle_step2;
            f[k].toe_angle = f[k - 1].toe_angle + plan.toe_step2;
            if (k < impact && heel_strike(s, swleg, k)) {
                f[k].hip_angle = s->theta3_clear;
                s->hip_inc = per_frame(s->theta3_clear - s->theta3_des, impact - k + 1);
            }
            f[k].leg_phase = GTC_PHASE_SWING_TERMINAL;
        }
    }

    f[impact].hip_angle = s->theta3_des;
    f[impact].knee_angle = strike_knee;
    f[impact].ankle_angle = s->theta5_des;
    f[impact].toe_angle = 0;
    // The heel lands a whole step length ahead (not its share along the legs' inward lean), so
    // that n steps carry the walk n step lengths.
    s->x_heel += s->gait.step_length;
    s->y_heel = s->body.ground_height;
    arm_angles(s, stleg, swleg);
}

float ankle_path(GTC_WALK_STATE_TYPE* s, GTC_LEG_DATA_TYPE* leg, GTC_ANKLE_PLAN_TYPE* plan, int32_t f0) {
    const GTC_BODY_TYPE& b = s->body;
    const GTC_LEG_FRAME_TYPE* f = leg->frame;
    const int32_t sw1 = s->frnum_endsw1, impact = s->frnum_impact;
    plan->ankle_step = per_frame(gtc_radians(-105) - f[f0].ankle_angle, sw1 - f0);
    const int32_t toes_straight = s->state == GTC_STATE_END ? sw1 : s->frnum_endsw2;
    plan->toe_step = per_frame(-f[f0].toe_angle, toes_straight - f0);
    plan->ankle_step2 = per_frame(s->theta5_des + gtc_radians(105), impact - sw1);
    plan->toe_step2 = 0;

    // The lowest swing hip just after the first phase (the later frame on a tie).
    int32_t j = 0;
    float y = f[sw1].hip_y;
    for (int32_t o = 1; o <= 2 && sw1 + o <= impact; ++o)
        if (f[sw1 + o].hip_y <= y) {
            y = f[sw1 + o].hip_y;
            j = o;
        }
    foot_reach r = reach_at(s, plan, j);
    if (s->gait.toe_clearance < y - b.thigh * std::cos(s->theta3_des) - r.ck)
        s->theta3_clear = s->theta3_des;
    else
        s->theta3_clear = -m_acosf((y - r.ck - s->gait.toe_clearance) / b.thigh);

    if (s->state == GTC_STATE_START) {
        s->swing1_state = GTC_STATE_START;
        plan->target_x = b.ankle_to_ball_x + s->x_ankle_old + b.ball_to_toe_x;
    } else {
        s->swing1_state = GTC_STATE_SINGLE;
        if (j > 0) r = reach_at(s, plan, 0);
        const GTC_LEG_FRAME_TYPE& off = f[f0];
        plan->start_x =
            off.hip_x - b.thigh * std::sin(off.hip_angle) - b.shank * std::sin(off.hip_angle + off.knee_angle);
        plan->start_y =
            off.hip_y - b.thigh * std::cos(off.hip_angle) - b.shank * std::cos(off.hip_angle + off.knee_angle);
        const float p = (b.shank * b.shank + r.ck * r.ck - r.ca * r.ca) / (2 * r.ck);
        const float g = m_sqrtf(b.shank * b.shank - p * p);
        const float ye = f[sw1].hip_y - b.thigh * std::cos(s->theta3_clear) - p + 0.0001f;
        float ya = (b.ankle_to_ball_x + b.ball_to_toe_x) * s->w_min / b.leg_length;
        if (ya < ye + 0.0001f) ya = ye + 0.0001f;
        if (ya < plan->start_y + 0.0001f) ya = plan->start_y + 0.0001f;
        const float d = (f[sw1].hip_x - b.thigh * std::sin(s->theta3_clear) - g) - plan->start_x;

        ankle_path_fit(plan, d, ya, ye);
    }
    return gtc_pi_f - r.n - gtc_enclosed_angle_f(r.ca, r.ck, b.shank) - s->theta3_clear;
}

void ankle_path_fit(GTC_ANKLE_PLAN_TYPE* plan, float d, float apex, float end) {
    plan->c0 = plan->start_y;
    plan->c1 = plan->c2 = plan->c3 = plan->c4 = 0;
    if (d == 0) return;
    const float s1 = 0.2f * d, e = end - plan->start_y, h = apex - plan->start_y;
    const float d2 = d * d, d3 = d2 * d, d4 = d3 * d, s2 = s1 * s1, s3 = s2 * s1, s4 = s3 * s1;
    plan->c1 =
        2 * (s4 * e + 2 * d3 * s1 * h - 2 * s3 * d * e - d4 * h) / ((3 * d2 * s1 + s3 - 3 * s2 * d - d3) * d * s1);
    plan->c2 = (4 * d3 * h - 4 * s3 * e - 3 * (d2 - s2) * d * s1 * plan->c1) / (2 * (d3 * s2 - s3 * d2));
    plan->c3 = 4 * e / d3 - 3 * plan->c1 / d2 - 2 * plan->c2 / d;
    plan->c4 = h / s4 - plan->c1 / s3 - plan->c2 / s2 - plan->c3 / s1;
}

int32_t update_ankle(GTC_WALK_STATE_TYPE* s, GTC_LEG_DATA_TYPE* swleg, GTC_LEG_DATA_TYPE* stleg,
                     GTC_ANKLE_PLAN_TYPE* plan, int32_t k) {
    const GTC_BODY_TYPE& b = s->body;
    GTC_LEG_FRAME_TYPE& fk = swleg->frame[k];
    const GTC_LEG_FRAME_TYPE& before = swleg->frame[k - 1];
    float kx = fk.hip_x - b.thigh * std::sin(fk.hip_angle);
    float ky = fk.hip_y - b.thigh * std::cos(fk.hip_angle);

    if (s->swing1_state == GTC_STATE_END) {
        // The shank keeps its share of the hip's motion, so the leg comes straight with the hip.
        fk.knee_angle = before.hip_angle != 0
                            ? (before.hip_angle + before.knee_angle) * fk.hip_angle / before.hip_angle - fk.hip_angle
                            : before.knee_angle;
        fk.ankle_angle = -gtc_half_pi_f - fk.hip_angle - fk.knee_angle;
        fk.toe_angle = before.toe_angle + plan->toe_step2;
        return 1;
    }

    if (s->swing1_state == GTC_STATE_START) {
        // The trailing foot leaves the ground from flat, its toe on the standing foot's toe line.
        if (k == 1) plan->ankle_step = per_frame(gtc_radians(-105) - swleg->frame[0].ankle_angle, s->frnum_endsw1);
        fk.ankle_angle = before.ankle_angle + plan->ankle_step;
        fk.toe_angle = before.toe_angle + plan->toe_step;
        const float a = gtc_pi_f - b.ball_angle + b.toe_slope + fk.toe_angle;
        const float ca = gtc_opposite_side_f(b.ankle_ball, b.ball_toe, a);
        float m = gtc_enclosed_angle_f(ca, b.ankle_ball, b.ball_toe);
        if (a < gtc_pi_f) m = -m;
        const float ck = gtc_opposite_side_f(b.shank, ca, before.ankle_angle + gtc_pi_f + b.ball_angle + m);
        auto knee_for = [&](float reach) {
            const float lean = plan->target_x <= kx ? 0 : m_asinf((plan->target_x - kx) / reach);
            fk.knee_angle = gtc_enclosed_angle_f(b.shank, reach, ca) - lean - fk.hip_angle;
            return lean;
        };
        const float lean = knee_for(ck);
        const float tip_y = ky - ck * std::cos(lean);
        const GTC_LEG_FRAME_TYPE& stance = stleg->frame[k];
        float reach = 0;
        if (fk.hip_angle > stance.hip_angle) {
            fk.hip_angle = stance.hip_angle - gtc_radians(0.0002);
            if (k < s->frnum_endsw1) s->hip_inc = (s->theta3_clear - fk.hip_angle) / (s->frnum_endsw1 - k);
            fk.ankle_angle = stance.ankle_angle;
            reach = gtc_opposite_side_f(b.shank, ca, fk.ankle_angle + gtc_pi_f + b.ball_angle + m);
        } else if (tip_y < b.ground_height) {
            const float r = m_sqrtf(std::max(0.0f, ck * ck - (ky - tip_y) * (ky - tip_y)));
            reach = m_sqrtf(r * r + (ky - b.ground_height) * (ky - b.ground_height));
            fk.ankle_angle = gtc_enclosed_angle_f(b.shank, ca, reach) - gtc_pi_f - b.ball_angle - m;
        } else {
            return 1;
        }
        if (k < s->frnum_endsw1) plan->ankle_step = (gtc_radians(-105) - fk.ankle_angle) / (s->frnum_endsw1 - k);
        kx = fk.hip_x - b.thigh * std::sin(fk.hip_angle);
        knee_for(reach);
        return 1;
    }

    fk.ankle_angle = before.ankle_angle + plan->ankle_step;
    fk.toe_angle = before.toe_angle + plan->toe_step;
    // The knee angle q that puts the ankle on the path: f(q) = path height - ankle height.
    auto ankle_y = [&](float q) {
        const float sine = std::sin(fk.hip_angle + q);
        return ky - b.shank * m_sqrtf(1 - sine * sine);
    };
    auto miss = [&](float q) {
        const float x = kx - b.shank * std::sin(fk.hip_angle + q) - plan->start_x;
        return path_y(plan, x) - ankle_y(q);
    };
    const float step = 0.2f;
    float qa = before.knee_angle, fa = miss(qa);
    float qb = qa, fb = fa;
    const float direction = fa <= 0 ? -step : step;
    for (;;) {
        qb = qa + direction;
        if (std::fabs(qb) > gtc_pi_f) {
            gtc_gaitor_error_set(s, GTC_ERROR_INTRERPOLATION_ERROR);
            return 0;
        }
        fb = miss(qb);
        if ((fb > 0) != (fa > 0)) break;
        qa = qb;
        fa = fb;
    }
    float q = qa, fq = fa;
    for (int32_t i = 0; i < kBisections && std::fabs(fq) >= 0.005f; ++i) {
        q = (qa + qb) / 2;
        fq = miss(q);
        if ((fq > 0) == (fa > 0)) {
            qa = q;
            fa = fq;
        } else {
            qb = q;
            fb = fq;
        }
    }
    float best = q, best_miss = std::fabs(fq);
    bool converged = false;
    for (int32_t i = 0; i < kNewtonSteps; ++i) {
        const float angle = fk.hip_angle + q;
        const float x = kx - b.shank * std::sin(angle) - plan->start_x;
        const float value = miss(q);
        if (std::fabs(value) < best_miss) {
            best = q;
            best_miss = std::fabs(value);
        }
        const float slope = path_slope(plan, x) * (-b.shank * std::cos(angle)) - b.shank * std::sin(angle);
        if (slope == 0) break;
        const float next = q - value / slope;
        if (std::fabs(next - q) < 1e-5f) {
            q = next;
            converged = true;
            break;
        }
        q = next;
    }
    if (!converged) {
        gtc_gaitor_error_set(s, GTC_ERROR_INTRERPOLATION_ERROR);
        q = best;
    }
    fk.knee_angle = q;
    update_toe(s, swleg, ankle_y(q), k);
    return 1;
}

void update_toe(GTC_WALK_STATE_TYPE* s, GTC_LEG_DATA_TYPE* leg, float ankle_y, int32_t k) {
    GTC_LEG_FRAME_TYPE* f = leg->frame;
    // The last frame whose lowest point came below the swing's clearance, with its heights.
    const float clearance = s->gait.toe_clearance;
    float reach = 0;
    const float low_y = lowest_ahead_of_ankle(s, f[k], ankle_y, &reach);
    if (low_y < clearance) {
        s->frnumtoe_min = k;
        s->yankle_min = ankle_y;
        s->ytoe_min = low_y;
        s->reach_min = reach;
    }
    const int32_t sw1 = s->frnum_endsw1, endds = s->frnum_endds, low = s->frnumtoe_min;
    if (k != sw1 || low <= endds) return;
    // Lift that point to the clearance by the ankle alone, then spread the ankle anew.
    f[low].ankle_angle -= foot_lift(s->yankle_min, s->ytoe_min, clearance, s->reach_min);
    const float from = f[endds].ankle_angle, mid = f[low].ankle_angle, to = gtc_radians(-105);
    for (int32_t j = endds + 1; j < low; ++j) f[j].ankle_angle = from + (mid - from) * (j - endds) / (low - endds);
    for (int32_t j = low + 1; j <= sw1; ++j) f[j].ankle_angle = mid + (to - mid) * (j - low) / std::max(1, sw1 - low);
    // The spread can bring an earlier dip back below the clearance: lift each such frame too.
    const GTC_BODY_TYPE& b = s->body;
    for (int32_t j = endds + 1; j < sw1; ++j) {
        const float y =
            f[j].hip_y - b.thigh * std::cos(f[j].hip_angle) - b.shank * std::cos(f[j].hip_angle + f[j].knee_angle);
        if (const float lowest = lowest_ahead_of_ankle(s, f[j], y, &reach); lowest < clearance)
            f[j].ankle_angle -= foot_lift(y, lowest, clearance, reach);
    }
}

int32_t heel_strike(GTC_WALK_STATE_TYPE* s, GTC_LEG_DATA_TYPE* leg, int32_t k) {
    const GTC_BODY_TYPE& b = s->body;
    const GTC_LEG_FRAME_TYPE& f = leg->frame[k];
    const float h = f.hip_angle, kn = f.knee_angle, an = f.ankle_angle;
    auto ankle_x = [&](float hip) { return f.hip_x - b.thigh * std::sin(hip) - b.shank * std::sin(hip + kn); };
    auto ankle_y = [&](float hip) { return f.hip_y - b.thigh * std::cos(hip) - b.shank * std::cos(hip + kn); };
    auto heel_y = [&](float hip) {
        const float pitch = an + hip + kn + gtc_half_pi_f;
        return ankle_y(hip) - std::fabs(b.ankle_heel * std::sin(b.heel_angle - pitch));
    };
    const float pitch = an + h + kn + gtc_half_pi_f; // 0 = the foot flat
    float x = 0, y = 0;
    if (pitch >= 0) {
        y = ankle_y(h) - std::fabs(b.ankle_ball * std::sin(b.ball_angle + pitch)) -
            std::fabs(b.ball_toe * std::sin(f.toe_angle + pitch + b.toe_slope));
        x = ankle_x(h) + b.ankle_ball * std::cos(b.ball_angle + pitch) +
            b.ball_toe * std::cos(f.toe_angle + pitch + b.toe_slope);
        if (y > b.ground_height) return 0;
    } else {
        y = heel_y(h);
        x = ankle_x(h) - b.ankle_heel * std::cos(b.heel_angle - pitch);
        if (y > b.ground_height) {
            if (s->phase != GTC_PHASE_SWING_MID || k <= s->frnum_stubbed || h + kn > 0) return 0;
            // The shank pointing back after a stub: aim the hip so that the shank hangs vertical.
            s->theta3_clear = an + gtc_half_pi_f >= 0 ? -an - kn - gtc_half_pi_f : -kn;
            if (heel_y(s->theta3_clear) < b.ground_height) {
                const float dd = m_sqrtf((f.hip_x - x) * (f.hip_x - x) + (f.hip_y - y) * (f.hip_y - y));
                s->theta3_clear = h + m_acosf((f.hip_y - y) / dd) - m_acosf((f.hip_y - b.ground_height) / dd);
            }
            return 1;
        }
    }
    const float dd = m_sqrtf((f.hip_x - x) * (f.hip_x - x) + (f.hip_y - y) * (f.hip_y - y));
    if (s->phase == GTC_PHASE_SWING_MID) {
        s->frnum_stubbed = k;
        s->theta3_clear = h + m_acosf((f.hip_y - y) / dd) - m_acosf((f.hip_y - s->gait.toe_clearance) / dd);
    } else if (s->phase == GTC_PHASE_SWING_TERMINAL) {
        s->theta3_clear = h + m_acosf((f.hip_y - y) / dd) - m_acosf(f.hip_y / dd);
    }
    return 1;
}

void arm_angles(GTC_WALK_STATE_TYPE* s, GTC_LEG_DATA_TYPE* stleg, GTC_LEG_DATA_TYPE* swleg) {
    const GTC_GAIT_TYPE& g = s->gait;
    const float a = g.arm_swing_factor;
    const bool start = s->state == GTC_STATE_START, end = s->state == GTC_STATE_END;
    const int32_t sw1 = s->frnum_endsw1, impact = s->frnum_impact;
    GTC_LEG_FRAME_TYPE* st = stleg->frame;
    GTC_LEG_FRAME_TYPE* sw = swleg->frame;
    const float swing_step = -a * per_frame(sw[sw1].hip_angle - s->hiptail_at_impact, sw1);
    const float elbows = g.elbow_max - g.elbow_min;
    const float stance_fall = start ? 0 : per_frame(elbows, impact);
    const float swing_rise = end ? 0 : per_frame(elbows, impact - sw1);
    for (int32_t k = 0; k <= impact; ++k) {
        const float angle = s->st[k].virtual_angle;
        st[k].arm_angle = -a * (angle >= s->hiplead_at_impact ? angle : s->hiplead_at_impact);
        if (k == 0) {
            sw[0].arm_angle = -a * s->hiptail_at_impact;
            st[0].elbow_angle = start ? g.elbow_min : g.elbow_max;
            sw[0].elbow_angle = g.elbow_min;
        } else {
            sw[k].arm_angle = k <= sw1 ? sw[k - 1].arm_angle + swing_step
                              : end    ? -a * sw[k].hip_angle
                                       : sw[k - 1].arm_angle;
            st[k].elbow_angle = st[k - 1].elbow_angle - stance_fall;
            sw[k].elbow_angle = k <= sw1 ? sw[k - 1].elbow_angle : sw[k - 1].elbow_angle + swing_rise;
        }
        s->walk[k].right_shoulder.z = -g.shoulder_abduction;
        s->walk[k].left_shoulder.z = g.shoulder_abduction;
    }
    s->hiplead_at_impact = sw[impact].hip_angle;
    s->hiptail_at_impact = s->st[impact].virtual_angle;
}

#include "quaternion/quaternion_interpolation.h"

#include <cmath>

#include "core/memory_manager.h"
#include "quaternion/quaternion_lanes.h"
#include "quaternion/trig_kernels.h"

namespace {

// The shared squad workspace: pq and ab (= pq + the size last asked for) in one block.
quaternion* pq = nullptr;
quaternion* ab = nullptr;
int32_t workspace_size = 0;

constexpr quaternion QT_IDENTITY = {1, {0, 0, 0}};

float qt_dot(const quaternion& a, const quaternion& b) {
    return a.w * b.w + (a.axis.x * b.axis.x + a.axis.y * b.axis.y + a.axis.z * b.axis.z);
}

quaternion qt_scaled(const quaternion& q, float k) { return {q.w * k, {q.axis.x * k, q.axis.y * k, q.axis.z * k}}; }

quaternion qt_sum(const quaternion& a, const quaternion& b) {
    return {a.w + b.w, {a.axis.x + b.axis.x, a.axis.y + b.axis.y, a.axis.z + b.axis.z}};
}

quaternion qt_negated(const quaternion& q) { return qt_scaled(q, -1.0f); }

// sin(acos c) as the square root of 1 - c^2, exact in double for a float c (the sine of the
// rounded arc cosine differs from it far below a float's last place).
double sine_of_arc_cosine(float c) {
    const double wide = c;
    return std::sqrt(1.0 - wide * wide);
}

// Length of the vector part, square root in double precision.
float qt_vector_length(const quaternion& q) {
    return static_cast<float>(std::sqrt(static_cast<double>(q.axis.x) * q.axis.x +
                                        static_cast<double>(q.axis.y) * q.axis.y +
                                        static_cast<double>(q.axis.z) * q.axis.z));
}

// The squared length of the vector part in double precision, whose root qt_vector_length takes.
double qt_vector_square(const quaternion& q) {
    return static_cast<double>(q.axis.x) * q.axis.x + static_cast<double>(q.axis.y) * q.axis.y +
           static_cast<double>(q.axis.z) * q.axis.z;
}

// Two square roots in one instruction where the build has SSE2 (each correctly rounded, as
// std::sqrt gives it).
void sqrt_pair(double a, double b, double out[2]) {
#ifdef __SSE2__
    _mm_storeu_pd(out, _mm_sqrt_pd(_mm_set_pd(b, a)));
#else
    out[0] = std::sqrt(a);
    out[1] = std::sqrt(b);
#endif
}

// qt_vector_length of `count` quaternions, two at a time.
void vector_lengths_get(const quaternion* in, float* out, int32_t count) {
    int32_t i = 0;
    for (; i + 1 < count; i += 2) {
        double r[2];
        sqrt_pair(qt_vector_square(in[i]), qt_vector_square(in[i + 1]), r);
        out[i] = static_cast<float>(r[0]);
        out[i + 1] = static_cast<float>(r[1]);
    }
    if (i < count) out[i] = qt_vector_length(in[i]);
}

// qt_invert of two quaternions, their normalisations' square roots taken together.
void invert_pair(quaternion* out0, const quaternion& q0, quaternion* out1, const quaternion& q1) {
    *out0 = {q0.w, {-q0.axis.x, -q0.axis.y, -q0.axis.z}};
    *out1 = {q1.w, {-q1.axis.x, -q1.axis.y, -q1.axis.z}};
    qt_normalize_pair(out0, out1);
}

// Bias at a key from the tangent lengths on either side: 1 - 2 la / (la + lb), 0 when both vanish.
float qt_bias(float la, float lb) { return std::fabs(la + lb) <= 1e-4f ? 0.0f : 1.0f - 2.0f * la / (la + lb); }

// The control point k x exp((u g + v h) x -0.25).
quaternion qt_control_point(const quaternion& k, const quaternion& u, float g, const quaternion& v, float h) {
    const quaternion sum = qt_scaled(qt_sum(qt_scaled(u, g), qt_scaled(v, h)), -0.25f);
    quaternion e, out;
    qt_exp(&e, &sum);
    qt_multiply(&out, &k, &e);
    return out;
}

// The inner control points of the segment k1 to k2 (k2 negated to k1's side in place), with
// neighbours k0 and k3 and step counts p, n, x. Every tangent is taken along the shorter arc:
// k2 is brought to k1's side before any length is measured, and the neighbours to the sides
// of k1 and k2, so a key given as -q shapes the curve as q does. False when the segment holds
// (its middle tangent is shorter than 1e-4); a and b are then not written.
bool qt_control_points_get(const quaternion& k0, const quaternion& k1, quaternion* k2, const quaternion& k3, int32_t p,
                           int32_t n, int32_t x, quaternion* a, quaternion* b) {
    qt_neighbour(&k1, k2);
    quaternion near0 = k0, near3 = k3;
    qt_neighbour(&k1, &near0);
    qt_neighbour(k2, &near3);
    quaternion ta, tb, td;
    qt_tangent(&ta, &k1, &near0);
    qt_tangent(&tb, &k1, k2);
    qt_tangent(&td, k2, &near3);
    const float la = qt_vector_length(ta), lb = qt_vector_length(tb);
    const float bias1 = qt_bias(la, lb);
    const float bias2 = qt_bias(lb, qt_vector_length(td));
    if (lb <= 1e-4f) return false;
    const quaternion tc = {ta.w, {-tb.axis.x, -tb.axis.y, -tb.axis.z}};
    const int64_t wide = n; // keys may be billions of frames apart
    const float f1 = static_cast<float>(2 * wide) / static_cast<float>(wide + p);
    *a = qt_control_point(k1, ta, (bias1 + 1) * f1, tb, 2 - (1 - bias1) * f1);
    const float f2 = static_cast<float>(2 * wide) / static_cast<float>(x + wide);
    *b = qt_control_point(*k2, tc, 2 - (bias2 + 1) * f2, td, (1 - bias2) * f2);
    return true;
}

// Grows a block of `have` x 2 quaternions to `size` x 2, contents kept. On failure the old
// block is released and null returned (the memory manager has reported it).
quaternion* qt_block_grow(quaternion* block, int32_t size) {
    const int32_t bytes = size * 2 * static_cast<int32_t>(sizeof(quaternion));
    char* grown = block ? mm_pointer_realloc(reinterpret_cast<char*>(block), bytes) : mm_pointer_create(bytes);
    if (!grown) mm_pointer_dispose(reinterpret_cast<char*>(block));
    return reinterpret_cast<quaternion*>(grown);
}

bool qt_step_count_too_large(int32_t n) { return n > INT32_MAX / 2 / static_cast<int32_t>(sizeof(quaternion)); }

} // namespace

namespace {

// A run's preparation but for its angle: all of it for opposite and near ends; a general run
// waits for run_angle_set with the arc cosine of the returned cosine.
float run_prepare_begin(QT_SLERP_RUN_TYPE* run, const quaternion& start, const quaternion& finish, float t, float dt) {
    run->t = t;
    run->dt = dt;
    run->cursor = 0;
    run->theta = run->step = 0.0f;
    const float c = qt_dot(start, finish);
    if (c + 1.0f > -0.001f && c + 1.0f < 0.001f) {
        // Opposite keys: turn through a perpendicular quaternion, every component blended.
        run->kind = QT_RUN_OPPOSITE;
        run->p = start;
        run->q = {start.axis.z, {-start.axis.y, start.axis.x, -start.w}};
        run->at = t;
    } else if (c - 1.0f > -0.001f && c - 1.0f < 0.001f) {
        run->kind = QT_RUN_NEAR;
        run->p = start;
        run->q = finish;
        run->at = t;
    } else {
        run->kind = QT_RUN_GENERAL;
        run->p = start;
        run->q = finish;
    }
    return c;
}

// A general run's angle theta_wide = acos c and its sine s: both ends divided by the sine.
void run_angle_set(QT_SLERP_RUN_TYPE* run, double theta_wide, double s) {
    run->theta = static_cast<float>(theta_wide);
    run->p = qt_scaled(run->p, static_cast<float>(1.0 / s));
    run->q = qt_scaled(run->q, static_cast<float>(1.0 / s));
    run->at = run->t * run->theta;
    run->step = run->dt * run->theta;
}

// qt_slerp_run_prepare for `count` runs, their arc cosines two at a time.
void slerp_runs_prepare(QT_SLERP_RUN_TYPE* const* runs, const quaternion* starts, const quaternion* finishes,
                        int32_t count, float t, float dt) {
    constexpr int32_t kMost = 64;
    for (int32_t first = 0; first < count; first += kMost) {
        const int32_t size = count - first < kMost ? count - first : kMost;
        float cosines[kMost];
        int32_t general[kMost + 1];
        int32_t generals = 0;
        for (int32_t i = 0; i < size; ++i) {
            QT_SLERP_RUN_TYPE* run = runs[first + i];
            cosines[i] = run_prepare_begin(run, starts[first + i], finishes[first + i], t, dt);
            if (run->kind == QT_RUN_GENERAL) general[generals++] = i;
        }
        for (int32_t g = 0; g < generals; g += 2) {
            const int32_t i0 = general[g], i1 = g + 1 < generals ? general[g + 1] : i0;
            const double c[2] = {cosines[i0], cosines[i1]};
            double theta[2], sines[2];
            tk_acos_pair(c, theta);
            sqrt_pair(1.0 - c[0] * c[0], 1.0 - c[1] * c[1], sines); // as sine_of_arc_cosine
            run_angle_set(runs[first + i0], theta[0], sines[0]);
            if (g + 1 < generals) run_angle_set(runs[first + i1], theta[1], sines[1]);
        }
    }
}

} // namespace

void qt_slerp_run_prepare(QT_SLERP_RUN_TYPE* run, const quaternion* p, const quaternion* q, float t, float dt) {
    const quaternion start = *p, finish = *q;
    const float c = run_prepare_begin(run, start, finish, t, dt);
    if (run->kind == QT_RUN_GENERAL) run_angle_set(run, tk_acos_f(c), sine_of_arc_cosine(c));
}

void qt_slerp_run_value(QT_SLERP_RUN_TYPE* run, int32_t j, quaternion* out) {
    if (run->kind == QT_RUN_NEAR) {
        const float tj = run->t + static_cast<float>(j) * run->dt;
        *out = qt_sum(qt_scaled(run->p, 1 - tj), qt_scaled(run->q, tj));
        return;
    }
    // The angle (or time) advances by adding one step per value, as a run computes it.
    const bool opposite = run->kind == QT_RUN_OPPOSITE;
    if (j < run->cursor) {
        run->cursor = 0;
        run->at = opposite ? run->t : run->t * run->theta;
    }
    const float increment = opposite ? run->dt : run->step;
    for (; run->cursor < j; ++run->cursor) run->at += increment;
    // Both weights' sines at once.
    double sines[2], cosines[2];
    if (opposite) {
        const float angle = run->at * 1.5707964f;
        tk_sincos2(1.5707963267948966 - angle, static_cast<double>(angle), sines, cosines);
    } else {
        tk_sincos2(static_cast<double>(run->theta - run->at), static_cast<double>(run->at), sines, cosines);
    }
    *out = qt_sum(qt_scaled(run->p, static_cast<float>(sines[0])), qt_scaled(run->q, static_cast<float>(sines[1])));
}

int32_t qt_slerp(quaternion* out, const quaternion* p, const quaternion* q, float t0, float dt, int32_t count) {
    if (count <= 0 || !out) return 0;
    const quaternion start = *p, finish = *q;
    float t = t0;
    if (t0 == 0.0f) {
        *out++ = start;
        --count;
        t = dt;
    }
    QT_SLERP_RUN_TYPE run;
    qt_slerp_run_prepare(&run, &start, &finish, t, dt);
    for (int32_t j = 0; j < count; ++j) qt_slerp_run_value(&run, j, &out[j]);
    return count;
}

void qt_slerp1(const quaternion* p, const quaternion* q, float t, quaternion* out) {
    if (std::fabs(t) <= 1e-4f) {
        *out = *p;
        return;
    }
    if (std::fabs(t - 1.0f) <= 1e-4f) {
        *out = *q;
        return;
    }
    const quaternion a = *p;
    quaternion b = *q;
    qt_neighbour(&a, &b);
    const float c = qt_dot(a, b);
    float wa = 1 - t, wb = t;
    if (std::fabs(c - 1.0f) > 1e-4f) {
        const double theta = tk_acos_f(c);
        const double s = sine_of_arc_cosine(c);
        double sines[2], cosines[2];
        tk_sincos2((1 - t) * theta, t * theta, sines, cosines);
        wa = static_cast<float>(sines[0] / s);
        wb = static_cast<float>(sines[1] / s);
    }
    *out = qt_sum(qt_scaled(a, wa), qt_scaled(b, wb));
}

namespace {

// The logarithm of q whose vector part is s long, given atan2(s, w) when s > 0.
void log_finish(quaternion* out, const quaternion& q, double s, double angle) {
    const double k = s > 0 ? angle / s : 0.0;
    *out = {0, {static_cast<float>(q.axis.x * k), static_cast<float>(q.axis.y * k), static_cast<float>(q.axis.z * k)}};
}

// qt_log of `count` quaternions, their angles two at a time.
void logs_get(const quaternion* in, quaternion* out, int32_t count) {
    int32_t i = 0;
    for (; i + 1 < count; i += 2) {
        double roots[2];
        sqrt_pair(qt_vector_square(in[i]), qt_vector_square(in[i + 1]), roots);
        // As qt_vector_length: the root rounded to float.
        const double s[2] = {static_cast<float>(roots[0]), static_cast<float>(roots[1])};
        const double w[2] = {in[i].w, in[i + 1].w};
        double angle[2] = {0.0, 0.0};
        if (s[0] > 0 && s[1] > 0) {
            tk_atan2_pair(s, w, angle);
        } else {
            if (s[0] > 0) angle[0] = tk_atan2_f(s[0], w[0]);
            if (s[1] > 0) angle[1] = tk_atan2_f(s[1], w[1]);
        }
        log_finish(&out[i], in[i], s[0], angle[0]);
        log_finish(&out[i + 1], in[i + 1], s[1], angle[1]);
    }
    if (i < count) qt_log(&out[i], &in[i]);
}

} // namespace

quaternion* qt_log(quaternion* out, const quaternion* q) {
    const double s = qt_vector_length(*q);
    log_finish(out, *q, s, s > 0 ? tk_atan2_f(s, static_cast<double>(q->w)) : 0.0);
    return out;
}

quaternion* qt_exp(quaternion* out, const quaternion* v) {
    const double a = qt_vector_length(*v);
    double sine, cosine;
    tk_sincos(a, &sine, &cosine);
    const double k = std::fabs(a) <= 1e-4 ? 1.0 : sine / a;
    *out = {static_cast<float>(cosine),
            {static_cast<float>(v->axis.x * k), static_cast<float>(v->axis.y * k), static_cast<float>(v->axis.z * k)}};
    return out;
}

quaternion* qt_tangent(quaternion* out, const quaternion* a, const quaternion* b) {
    quaternion d;
    qt_diff(&d, a, b);
    return qt_log(out, &d);
}

int32_t qt_neighbour(const quaternion* a, quaternion* b) {
    if (qt_dot(*a, *b) < 0) {
        *b = qt_negated(*b);
        return 0;
    }
    return 1;
}

quaternion* qt_squad(quaternion* out, const quaternion* p, const quaternion* a, const quaternion* b,
                     const quaternion* q, float dt, int32_t count) {
    if (count <= 0 || !out) return out;
    if (workspace_size < count && !qt_interp_init(count)) return out;
    qt_slerp(pq, p, q, 0, dt, count);
    qt_slerp(ab, a, b, 0, dt, count);
    out[0] = *p;
    float c = 0;
    for (int32_t j = 1; j < count; ++j) {
        c += dt;
        const float weight = 2 * c * (1 - c);
        qt_slerp(&out[j], &pq[j], &ab[j], weight, weight, 1);
    }
    out[count] = *q;
    return out + count;
}

int32_t qt_interp_init(int32_t size) {
    if (size <= 0 || qt_step_count_too_large(size)) return 0;
    if (!pq || workspace_size < size) {
        pq = qt_block_grow(pq, size);
        if (!pq) {
            ab = nullptr;
            workspace_size = 0;
            return 0;
        }
        workspace_size = size;
    }
    ab = pq + size;
    return 1;
}

void qt_interpolate(quaternion* out, quaternion* keys, int32_t key_count, const int32_t* step_counts) {
    if (!out || !keys || !step_counts || key_count < 4) return;
    for (int32_t i = 0; i + 1 < key_count; ++i)
        if (step_counts[i] < (i == 0 || i == key_count - 2 ? 0 : 1)) return;
    for (int32_t i = 1; i <= key_count - 3; ++i) {
        const int32_t n = step_counts[i];
        quaternion a, b;
        if (qt_control_points_get(keys[i - 1], keys[i], &keys[i + 1], keys[i + 2], step_counts[i - 1], n,
                                  step_counts[i + 1], &a, &b)) {
            qt_squad(out, &keys[i], &a, &b, &keys[i + 1], 1.0f / static_cast<float>(n + 1), n + 1);
        } else {
            for (int32_t j = 0; j <= n; ++j) out[j] = keys[i];
            out[n + 1] = keys[i + 1];
        }
        out += n + 1;
    }
}

namespace {

// Takes q's neighbour on the identity's side as `to`; returns their cosine (to.w).
float identity_slerp_ends(QT_IDENTITY_SLERP_TYPE* out, const quaternion* q) {
    out->to = *q;
    out->negated = qt_neighbour(&QT_IDENTITY, &out->to) == 0;
    return qt_dot(QT_IDENTITY, out->to);
}

// The angle and inverse sine from the cosine c (0 .. 1): the single-precision kernels, as
// identity_slerps_prepare takes them four at a time.
void identity_slerp_angle(QT_IDENTITY_SLERP_TYPE* out, float c) {
    out->blend = std::fabs(c - 1.0f) <= 1e-4f;
    out->theta = out->blend ? 0.0f : tk_acos_unit_f(c);
    out->inverse_sine = out->blend ? 0.0f : 1.0f / tk_sine_of_cosine_f(c);
}

// The weights of the identity and of `to` at t: sin((1 - t) theta) and sin(t theta) over
// sin theta. Beyond 0 .. 1 (no interpolation asks there) the angles may pass pi/2, where the
// kernel does not reach: the C library's sine then.
void identity_slerp_weights(const QT_IDENTITY_SLERP_TYPE& p, float t, float* wa, float* wb) {
    if (p.blend) {
        *wa = 1 - t;
        *wb = t;
    } else if (t >= 0.0f && t <= 1.0f) {
        *wa = tk_sin_quarter_f((1 - t) * p.theta) * p.inverse_sine;
        *wb = tk_sin_quarter_f(t * p.theta) * p.inverse_sine;
    } else {
        *wa = static_cast<float>(std::sin(static_cast<double>((1 - t) * p.theta))) * p.inverse_sine;
        *wb = static_cast<float>(std::sin(static_cast<double>(t * p.theta))) * p.inverse_sine;
    }
}

// The slerp's value at t, not at an end.
quaternion identity_slerp_value(const QT_IDENTITY_SLERP_TYPE& p, float t) {
    float wa, wb;
    identity_slerp_weights(p, t, &wa, &wb);
    return qt_sum(qt_scaled(QT_IDENTITY, wa), qt_scaled(p.to, wb));
}

} // namespace

void qt_identity_slerp_prepare(QT_IDENTITY_SLERP_TYPE* out, const quaternion* q) {
    identity_slerp_angle(out, identity_slerp_ends(out, q));
}

void qt_identity_slerp_get(const QT_IDENTITY_SLERP_TYPE* prepared, float t, quaternion* out) {
    if (std::fabs(t) <= 1e-4f) {
        *out = QT_IDENTITY;
        return;
    }
    if (std::fabs(t - 1.0f) <= 1e-4f) {
        // A sign flipped back: q bit for bit.
        *out = prepared->negated ? qt_negated(prepared->to) : prepared->to;
        return;
    }
    *out = identity_slerp_value(*prepared, t);
}

namespace {

// The swing and twist parts of `count` (at most kTwistBlock) prepared pairs: qt_identity_slerp_prepare
// of each, the arc cosines, square roots and divisions four parts at a time.
constexpr int32_t kTwistBlock = 16;
void identity_slerps_prepare(QT_TWIST_INTERP_TYPE* const* out, const quaternion* swing, const quaternion* twist,
                             int32_t count) {
    QT_IDENTITY_SLERP_TYPE* parts[2 * kTwistBlock];
    float cosines[2 * kTwistBlock];
    for (int32_t n = 0; n < count; ++n) {
        parts[2 * n] = &out[n]->swing;
        parts[2 * n + 1] = &out[n]->twist;
        cosines[2 * n] = identity_slerp_ends(parts[2 * n], &swing[n]);
        cosines[2 * n + 1] = identity_slerp_ends(parts[2 * n + 1], &twist[n]);
    }
    int32_t i = 0;
#ifdef __SSE2__
    for (; i + 4 <= 2 * count; i += 4) {
        const __m128 c = _mm_loadu_ps(&cosines[i]);
        float theta[4], inverse[4];
        _mm_storeu_ps(theta, tk_acos_unit_lanes(c));
        _mm_storeu_ps(inverse, _mm_div_ps(_mm_set1_ps(1.0f), tk_sine_of_cosine_lanes(c)));
        for (int32_t k = 0; k < 4; ++k) {
            QT_IDENTITY_SLERP_TYPE* part = parts[i + k];
            part->blend = std::fabs(cosines[i + k] - 1.0f) <= 1e-4f;
            part->theta = part->blend ? 0.0f : theta[k];
            part->inverse_sine = part->blend ? 0.0f : inverse[k];
        }
    }
#endif
    for (; i < 2 * count; ++i) identity_slerp_angle(parts[i], cosines[i]);
}

} // namespace

void qt_twist_independant_interp_prepare(QT_TWIST_INTERP_TYPE* out, const quaternion* q1, const quaternion* q2,
                                         const coord3* axis) {
    qt_twist_independant_interps_prepare(&out, &q1, &q2, &axis, 1);
}

void qt_twist_independant_interps_prepare(QT_TWIST_INTERP_TYPE* const* out, const quaternion* const* q1,
                                          const quaternion* const* q2, const coord3* const* axes, int32_t count) {
    // A block of pairs at a time, each step over the whole block.
    for (int32_t first = 0; first < count; first += kTwistBlock) {
        const int32_t size = count - first < kTwistBlock ? count - first : kTwistBlock;
        quaternion twist[kTwistBlock], swing[kTwistBlock];
        qt_twists_between(twist, swing, q1 + first, q2 + first, axes + first, size);
        identity_slerps_prepare(out + first, swing, twist, size);
    }
}

namespace {

#ifdef __SSE2__
// identity_slerp_value of one part (swing or twist) of four pairs, a lane each, for t in 0 .. 1:
// the same operations in the same order.
lanes_quaternion identity_slerp_values_four(const QT_IDENTITY_SLERP_TYPE* const* p, float t) {
    const __m128 theta = _mm_set_ps(p[3]->theta, p[2]->theta, p[1]->theta, p[0]->theta);
    const __m128 inverse = _mm_set_ps(p[3]->inverse_sine, p[2]->inverse_sine, p[1]->inverse_sine, p[0]->inverse_sine);
    const __m128 blend = _mm_castsi128_ps(_mm_set_epi32(-int32_t{p[3]->blend != 0}, -int32_t{p[2]->blend != 0},
                                                        -int32_t{p[1]->blend != 0}, -int32_t{p[0]->blend != 0}));
    const __m128 rest = _mm_set1_ps(1 - t), done = _mm_set1_ps(t);
    const __m128 a = lanes_select(blend, rest, _mm_mul_ps(tk_sin_quarter_lanes(_mm_mul_ps(rest, theta)), inverse));
    const __m128 b = lanes_select(blend, done, _mm_mul_ps(tk_sin_quarter_lanes(_mm_mul_ps(done, theta)), inverse));
    const quaternion* to[4] = {&p[0]->to, &p[1]->to, &p[2]->to, &p[3]->to};
    const lanes_quaternion q = lanes_load(to);
    // As qt_sum(qt_scaled(identity, a), qt_scaled(to, b)).
    const __m128 one = _mm_set1_ps(1.0f), zero = _mm_setzero_ps();
    const __m128 others = _mm_mul_ps(zero, a);
    return {_mm_add_ps(_mm_mul_ps(one, a), _mm_mul_ps(q.w, b)), _mm_add_ps(others, _mm_mul_ps(q.x, b)),
            _mm_add_ps(others, _mm_mul_ps(q.y, b)), _mm_add_ps(others, _mm_mul_ps(q.z, b))};
}
#endif

} // namespace

void qt_twist_independant_interp_get(const QT_TWIST_INTERP_TYPE* prepared, const quaternion* q1, const quaternion* q2,
                                     float t, quaternion* out) {
    if (std::fabs(t) <= 1e-4f) {
        *out = *q1;
        return;
    }
    if (std::fabs(t - 1.0f) <= 1e-4f) {
        *out = *q2;
        return;
    }
    const quaternion partial_swing = identity_slerp_value(prepared->swing, t);
    const quaternion partial_twist = identity_slerp_value(prepared->twist, t);
    quaternion turned;
    qt_multiply(&turned, q1, &partial_swing);
    qt_multiply(out, &turned, &partial_twist);
}

void qt_twist_independant_interps_get(const QT_TWIST_INTERP_TYPE* const* prepared, const quaternion* const* q1,
                                      const quaternion* const* q2, float t, quaternion* out, int32_t count) {
    int32_t i = 0;
#ifdef __SSE2__
    const bool inside = std::fabs(t) > 1e-4f && std::fabs(t - 1.0f) > 1e-4f && t >= 0.0f && t <= 1.0f;
    for (; inside && i + 4 <= count; i += 4) {
        const QT_IDENTITY_SLERP_TYPE* swings[4] = {&prepared[i]->swing, &prepared[i + 1]->swing,
                                                   &prepared[i + 2]->swing, &prepared[i + 3]->swing};
        const QT_IDENTITY_SLERP_TYPE* twists[4] = {&prepared[i]->twist, &prepared[i + 1]->twist,
                                                   &prepared[i + 2]->twist, &prepared[i + 3]->twist};
        const lanes_quaternion swing = identity_slerp_values_four(swings, t);
        const lanes_quaternion twist = identity_slerp_values_four(twists, t);
        lanes_store(out + i, lanes_multiply(lanes_multiply(lanes_load(q1 + i), swing), twist));
    }
#endif
    for (; i < count; ++i) qt_twist_independant_interp_get(prepared[i], q1[i], q2[i], t, &out[i]);
}

void qt_twist_independant_interp(const quaternion* q1, const quaternion* q2, const coord3* axis, float t,
                                 quaternion* out) {
    QT_TWIST_INTERP_TYPE prepared{};
    if (std::fabs(t) > 1e-4f && std::fabs(t - 1.0f) > 1e-4f)
        qt_twist_independant_interp_prepare(&prepared, q1, q2, axis);
    qt_twist_independant_interp_get(&prepared, q1, q2, t, out);
}

namespace {

// qt_exp of two vectors at once, their sines and cosines taken together.
void qt_exp_pair(const quaternion& v0, const quaternion& v1, quaternion* out0, quaternion* out1) {
    double roots[2];
    sqrt_pair(qt_vector_square(v0), qt_vector_square(v1), roots);
    const double a[2] = {static_cast<float>(roots[0]), static_cast<float>(roots[1])};
    double sine[2], cosine[2];
    tk_sincos2(a[0], a[1], sine, cosine);
    const quaternion* v[2] = {&v0, &v1};
    quaternion* out[2] = {out0, out1};
    for (int i = 0; i < 2; ++i) {
        const double k = std::fabs(a[i]) <= 1e-4 ? 1.0 : sine[i] / a[i];
        *out[i] = {static_cast<float>(cosine[i]),
                   {static_cast<float>(v[i]->axis.x * k), static_cast<float>(v[i]->axis.y * k),
                    static_cast<float>(v[i]->axis.z * k)}};
    }
}

// Joints prepared a block at a time, stage by stage.
constexpr int32_t kSplineBlock = 16;

// The intervals of up to kSplineBlock joints with valid step counts p, n, x: the steps of
// qt_control_points_get and qt_control_point, each over the whole block; then the slerp runs
// of values k / n, k = 1 .. n - 1, as tables starting with the key at 0 hold them.
void qts_interp_init_block(QTS_INTERP_DATA_TYPE* elements, int32_t count, const quaternion* q0, const quaternion* q1,
                           const quaternion* q2, const quaternion* q3, int32_t p, int32_t n, int32_t x) {
    quaternion k2[kSplineBlock], differences[3][kSplineBlock], tangents[3][kSplineBlock];
    // The end key to the start key's side, the neighbours to theirs; the three differences.
    for (int32_t j = 0; j < count; ++j) {
        k2[j] = q2[j];
        qt_neighbour(&q1[j], &k2[j]);
        quaternion near0 = q0[j], near3 = q3[j];
        qt_neighbour(&q1[j], &near0);
        qt_neighbour(&k2[j], &near3);
        // qt_diff's inverses, the start key's taken once for both differences from it.
        quaternion inverse1, inverse2;
        invert_pair(&inverse1, q1[j], &inverse2, k2[j]);
        qt_multiply(&differences[0][j], &inverse1, &near0);
        qt_multiply(&differences[1][j], &inverse1, &k2[j]);
        qt_multiply(&differences[2][j], &inverse2, &near3);
    }
    float lengths[3][kSplineBlock];
    for (int t = 0; t < 3; ++t) {
        logs_get(differences[t], tangents[t], count);
        vector_lengths_get(tangents[t], lengths[t], count);
    }
    // The control point sums, -(u g + v h) / 4 for each inner control point.
    quaternion sums[2][kSplineBlock];
    bool moves[kSplineBlock];
    const int64_t wide = n; // keys may be billions of frames apart
    const float f1 = static_cast<float>(2 * wide) / static_cast<float>(wide + p);
    const float f2 = static_cast<float>(2 * wide) / static_cast<float>(x + wide);
    auto control_sum = [](const quaternion& u, float g, const quaternion& v, float h) {
        return qt_scaled(qt_sum(qt_scaled(u, g), qt_scaled(v, h)), -0.25f);
    };
    for (int32_t j = 0; j < count; ++j) {
        const quaternion &ta = tangents[0][j], &tb = tangents[1][j], &td = tangents[2][j];
        const float la = lengths[0][j], lb = lengths[1][j];
        const float bias1 = qt_bias(la, lb);
        const float bias2 = qt_bias(lb, lengths[2][j]);
        moves[j] = !(lb <= 1e-4f);
        const quaternion tc = {ta.w, {-tb.axis.x, -tb.axis.y, -tb.axis.z}};
        sums[0][j] = control_sum(ta, (bias1 + 1) * f1, tb, 2 - (1 - bias1) * f1);
        sums[1][j] = control_sum(tc, 2 - (bias2 + 1) * f2, td, (1 - bias2) * f2);
    }
    const float dt = 1.0f / static_cast<float>(n);
    // The runs of the moving joints: between the keys, and between the control points.
    QT_SLERP_RUN_TYPE* runs[2 * kSplineBlock];
    quaternion starts[2 * kSplineBlock], finishes[2 * kSplineBlock];
    int32_t run_count = 0;
    for (int32_t j = 0; j < count; ++j) {
        QTS_INTERP_DATA_TYPE* element = &elements[j];
        element->start = q1[j];
        element->end = k2[j];
        element->hold = moves[j] ? 0 : 1;
        if (!moves[j]) continue;
        quaternion ea, eb;
        qt_exp_pair(sums[0][j], sums[1][j], &ea, &eb);
        runs[run_count] = &element->curve;
        starts[run_count] = q1[j];
        finishes[run_count++] = k2[j];
        runs[run_count] = &element->control_curve;
        qt_multiply(&starts[run_count], &q1[j], &ea);
        qt_multiply(&finishes[run_count++], &k2[j], &eb);
        element->blend = (dt - dt * dt) * 2;
        element->steps = n;
    }
    slerp_runs_prepare(runs, starts, finishes, run_count, dt, dt);
}

} // namespace

int32_t qts_interp_init(QTS_INTERP_DATA_TYPE* element, quaternion q0, quaternion q1, quaternion q2, quaternion q3,
                        const int32_t* step_counts, int32_t key_count) {
    if (!element || !step_counts || key_count < 4) return 0;
    const int32_t p = step_counts[0], n = step_counts[1], x = step_counts[2];
    if (p < 0 || n < 1 || x < 0) return 0;
    qts_interp_init_block(element, 1, &q0, &q1, &q2, &q3, p, n, x);
    return 1;
}

void qts_interp_init_joints(QTS_INTERP_DATA_TYPE* elements, int32_t count, const quaternion* q0, const quaternion* q1,
                            const quaternion* q2, const quaternion* q3, const int32_t* step_counts) {
    const int32_t p = step_counts[0], n = step_counts[1], x = step_counts[2];
    if (p < 0 || n < 1 || x < 0) {
        for (int32_t j = 0; j < count; ++j) {
            elements[j].hold = 1;
            elements[j].start = q1[j];
        }
        return;
    }
    for (int32_t first = 0; first < count; first += kSplineBlock) {
        const int32_t size = count - first < kSplineBlock ? count - first : kSplineBlock;
        qts_interp_init_block(elements + first, size, q0 + first, q1 + first, q2 + first, q3 + first, p, n, x);
    }
}

namespace {

// Runs waiting to be advanced: each run's angle (or time), its increment and how many to add.
struct run_batch {
    static constexpr int32_t kSize = 64;
    alignas(16) float at[kSize];
    alignas(16) float increment[kSize];
    alignas(16) int32_t left[kSize];
    QT_SLERP_RUN_TYPE* runs[kSize];
    int32_t size = 0;
    int32_t most = 0;

    // Adds every run's increments, four runs at a time where the build has SSE2: the sums of
    // each run are those it would make alone, in the same order.
    void advance() {
        if (size == 0) return;
#ifdef __SSE2__
        while (size % 4 != 0) {
            at[size] = increment[size] = 0.0f;
            left[size] = 0;
            runs[size++] = nullptr;
        }
        const int32_t vectors = size / 4;
        bool alike = true; // every run adds as many (the usual case: they all started again)
        for (int32_t i = 1; i < size && alike; ++i) alike = !runs[i] || left[i] == left[0];
        if (alike) {
            // Eight registers of runs at a time, each step one addition per register.
            for (int32_t first = 0; first < vectors; first += 8) {
                const int32_t n = vectors - first < 8 ? vectors - first : 8;
                __m128 a[8], d[8];
                for (int32_t v = 0; v < n; ++v) {
                    a[v] = _mm_load_ps(at + 4 * (first + v));
                    d[v] = _mm_load_ps(increment + 4 * (first + v));
                }
                for (int32_t k = 0; k < left[0]; ++k)
                    for (int32_t v = 0; v < 8; ++v)
                        if (v < n) a[v] = _mm_add_ps(a[v], d[v]);
                for (int32_t v = 0; v < n; ++v) _mm_store_ps(at + 4 * (first + v), a[v]);
            }
        }
        for (int32_t k = 0; k < (alike ? 0 : most); ++k) {
            const __m128i step = _mm_set1_epi32(k);
            for (int32_t v = 0; v < vectors; ++v) {
                const __m128 a = _mm_load_ps(at + 4 * v);
                const __m128 sum = _mm_add_ps(a, _mm_load_ps(increment + 4 * v));
                const __m128 adds = _mm_castsi128_ps(
                    _mm_cmpgt_epi32(_mm_load_si128(reinterpret_cast<const __m128i*>(left + 4 * v)), step));
                _mm_store_ps(at + 4 * v, _mm_or_ps(_mm_and_ps(adds, sum), _mm_andnot_ps(adds, a)));
            }
        }
#else
        for (int32_t i = 0; i < size; ++i)
            for (int32_t k = 0; k < left[i]; ++k) at[i] += increment[i];
#endif
        for (int32_t i = 0; i < size; ++i)
            if (runs[i]) {
                runs[i]->at = at[i];
                runs[i]->cursor += left[i];
            }
        size = most = 0;
    }

    // Takes the run to value j: started again when j lies behind it, as qt_slerp_run_value does.
    void add(QT_SLERP_RUN_TYPE* run, int32_t j) {
        if (run->kind == QT_RUN_NEAR) return;
        const bool opposite = run->kind == QT_RUN_OPPOSITE;
        if (j < run->cursor) {
            run->cursor = 0;
            run->at = opposite ? run->t : run->t * run->theta;
        }
        if (j - run->cursor <= 2) return; // a step or two: qt_slerp_run_value adds them
        at[size] = run->at;
        increment[size] = opposite ? run->dt : run->step;
        left[size] = j - run->cursor;
        most = left[size] > most ? left[size] : most;
        runs[size++] = run;
        if (size == kSize) advance();
    }
};

} // namespace

void qts_runs_advance(QTS_INTERP_DATA_TYPE* elements, int32_t count, int32_t step) {
    run_batch batch;
    for (int32_t j = 0; j < count; ++j) {
        QTS_INTERP_DATA_TYPE* element = &elements[j];
        if (element->hold || step <= 0 || step >= element->steps) continue;
        batch.add(&element->curve, step - 1);
        batch.add(&element->control_curve, step - 1);
    }
    batch.advance();
}

void qts_interpolate(QTS_INTERP_DATA_TYPE* element, quaternion* out, int32_t step) {
    if (element->hold || step <= 0) {
        *out = element->start;
        return;
    }
    if (step >= element->steps) {
        *out = element->end;
        return;
    }
    quaternion on_curve, on_control;
    qt_slerp_run_value(&element->curve, step - 1, &on_curve);
    qt_slerp_run_value(&element->control_curve, step - 1, &on_control);
    qt_slerp(out, &on_curve, &on_control, element->blend, element->blend, 1);
}

void qts_interpolate_joints(QTS_INTERP_DATA_TYPE* elements, int32_t count, quaternion* out, int32_t step) {
    qts_runs_advance(elements, count, step);
    // Each moving joint's points on its two runs, then the blends between them (qt_slerp of one
    // value at the blend) prepared together, a block of joints at a time.
    constexpr int32_t kBlock = 32;
    for (int32_t first = 0; first < count; first += kBlock) {
        const int32_t size = count - first < kBlock ? count - first : kBlock;
        QT_SLERP_RUN_TYPE blends[kBlock];
        QT_SLERP_RUN_TYPE* runs[kBlock];
        quaternion on_curve[kBlock], on_control[kBlock];
        int32_t joints[kBlock];
        int32_t moving = 0;
        float blend = 0.0f;
        for (int32_t j = first; j < first + size; ++j) {
            QTS_INTERP_DATA_TYPE* element = &elements[j];
            if (element->hold || step <= 0) {
                out[j] = element->start;
            } else if (step >= element->steps) {
                out[j] = element->end;
            } else if (element->blend == 0.0f || (moving > 0 && element->blend != blend)) {
                qts_interpolate(element, &out[j], step); // a blend of 0, or another blend: on its own
            } else {
                blend = element->blend;
                qt_slerp_run_value(&element->curve, step - 1, &on_curve[moving]);
                qt_slerp_run_value(&element->control_curve, step - 1, &on_control[moving]);
                runs[moving] = &blends[moving];
                joints[moving++] = j;
            }
        }
        slerp_runs_prepare(runs, on_curve, on_control, moving, blend, blend);
        for (int32_t m = 0; m < moving; ++m) qt_slerp_run_value(&blends[m], 0, &out[joints[m]]);
    }
}

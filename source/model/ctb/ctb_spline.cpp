/*
 * Computes a cubic spline through scalar keys with unequal frame spacing. ctb_hermite_coef turns
 * four neighbouring values and three spans into one segment's cubic, which ctb_eval samples at one
 * point and ctb at evenly spaced points. ctb_interpolate walks a whole row of keys, writing keys
 * and in-betweens and carrying the bias from one segment's end to the next one's start.
 */
#include "ctb/ctb_spline.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kFlat = 1e-4f;

// 2 n / (a + b) of two neighbouring spans, the factor that evens out unequal spacing.
float spacing(int32_t n, int32_t a, int32_t b) {
    const int64_t sum = int64_t{a} + b; // keys may be billions of frames apart
    return sum == 0 ? 0.0f : static_cast<float>(2 * int64_t{n}) / static_cast<float>(sum);
}

float cubic(const float* coef, float x) { return ((coef[0] * x + coef[1]) * x + coef[2]) * x + coef[3]; }

} // namespace

float* ctb_hermite_coef(float* coef, const float* p, const int32_t* frames, float continuity1, float continuity2,
                        float tension1, float tension2, float bias1, float bias2) {
    const int32_t u = frames[0], n = frames[1], v = frames[2];
    const float delta = p[2] - p[1];
    // The spacing factor scales the tangent to this segment's length: u = 2 and n = 4 give 8 / 6,
    // about 1.33, while equal spans give 1.
    const float t1 = spacing(n, u, n) * 0.5f *
                     ((1 - tension1) * (1 + continuity1) * (1 + bias1) * (p[1] - p[0]) +
                      (1 - tension1) * (1 - continuity1) * (1 - bias1) * delta);
    const float t2 = spacing(n, n, v) * 0.5f *
                     ((1 - tension2) * (1 - continuity2) * (1 + bias2) * delta +
                      (1 - tension2) * (1 + continuity2) * (1 - bias2) * (p[3] - p[2]));
    // These coefficients make the cubic equal p[1] with slope t1 at x = 0, and p[2] with slope t2
    // at x = 1.
    coef[0] = static_cast<float>(-2.0 * delta + t1 + t2);
    coef[1] = static_cast<float>(3.0 * delta - 2.0 * t1 - t2);
    coef[2] = t1;
    coef[3] = p[1];
    return coef;
}

float ctb_bias(const float* p) {
    const float a = std::fabs(p[0] - p[1]);
    const float b = std::fabs(p[1] - p[2]);
    if (a + b == 0.0f) return 0.0f;
    // Values 0, 1, 4 give steps 1 and 3, so 1 - 2 / 4 = 0.5. If just one step is zero the result
    // is 1 or -1, which cancels the other step's share and leaves a zero tangent.
    return 1.0f - 2.0f * a / (a + b);
}

float ctb_eval(const float* p, const int32_t* frames, float x) {
    if (std::fabs(p[2] - p[1]) <= kFlat) return p[1];
    float coef[4];
    ctb_hermite_coef(coef, p, frames, 0, 0, 0, 0, ctb_bias(p), ctb_bias(p + 1));
    return cubic(coef, x);
}

int32_t ctb(float* out, const float* p, const int32_t* frames, float continuity1, float continuity2, float tension1,
            float tension2, float bias1, float bias2) {
    const int32_t n = frames[1];
    if (n <= 0) return 0;
    float coef[4];
    ctb_hermite_coef(coef, p, frames, continuity1, continuity2, tension1, tension2, bias1, bias2);
    const float step = static_cast<float>(1.0 / (n + 1.0));
    float x = step;
    for (int32_t j = 0; j < n; ++j) {
        out[j] = cubic(coef, x);
        x += step;
    }
    return n;
}

int32_t ctb_interpolate(float* out, const float* values, int32_t count, const int32_t* frames) {
    if (count < 2) return 1;
    int32_t o = 0;
    out[o++] = values[1];
    float end_bias = 0.0f;
    for (int32_t j = 1; j <= count - 3; ++j) {
        if (std::fabs(values[j + 1] - values[j]) <= kFlat) {
            // A negative count must become 0 here, or std::fill would get an end before its start.
            const int32_t n = std::max(frames[j], 0);
            std::fill(out + o, out + o + n, values[j]);
            o += n;
            // The step into the next segment was zero, so it leaves with a zero tangent.
            end_bias = 1.0f;
        } else {
            // end_bias already belongs to values[j], the key shared with the previous segment;
            // only the first segment has to compute its own.
            const float start_bias = j == 1 ? ctb_bias(values + j - 1) : end_bias;
            end_bias = ctb_bias(values + j);
            o += ctb(out + o, values + j - 1, frames + j - 1, 0, 0, 0, 0, start_bias, end_bias);
        }
        out[o++] = values[j + 1];
    }
    return count < 3 ? 1 : count - 2;
}

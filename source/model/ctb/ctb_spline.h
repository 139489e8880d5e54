// Scalar tension, continuity and bias (cubic Hermite) spline over values with unequal frame
// spacing. A segment runs from p[1] to p[2] with p[0] before and p[3] after it; frames holds the
// frame counts u, n, v of the spans p0..p1, p1..p2 and p2..p3. All arithmetic is single precision.
#pragma once

#include <cstdint>

// The segment's cubic ((A x + B) x + C) x + D on x in 0..1 into coef[0..4) = A, B, C, D. A span
// pair of zero frames in all (u + n or n + v) gives a zero tangent at that end. Returns coef.
float* ctb_hermite_coef(float* coef, const float* p, const int32_t* frames, float continuity1, float continuity2,
                        float tension1, float tension2, float bias1, float bias2);
// The automatic bias at p[1]: 1 - 2|p0 - p1| / (|p0 - p1| + |p1 - p2|), -1..1 leaning toward the
// smaller step; 0 for three equal values.
float ctb_bias(const float* p);
// The value at x (0..1) of the segment p1..p2 with zero tension and continuity and automatic
// biases; p1 when |p2 - p1| <= 1e-4.
float ctb_eval(const float* p, const int32_t* frames, float x);
// Writes the n = frames[1] in-between values of the segment (at x = 1/(n+1) .. n/(n+1), not the
// keys) into out; returns the count written (0 for n <= 0).
int32_t ctb(float* out, const float* p, const int32_t* frames, float continuity1, float continuity2, float tension1,
            float tension2, float bias1, float bias2);
// Fills out with values[1], then for each segment values[j]..values[j+1] (j = 1..count-3) its
// frames[j] in-between values and values[j+1]: 1 + sum(frames[j] + 1) values (negative frame
// counts write none). values[0] and values[count-1] are only neighbours. Returns count - 2, or
// 1 when count < 3 (count < 2 writes nothing).
int32_t ctb_interpolate(float* out, const float* values, int32_t count, const int32_t* frames);

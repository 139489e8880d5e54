// The numerical routines the constraint solver stands on, for the solver's own files: singular
// value decomposition and back-substitution, a fourth-order Runge-Kutta step, and 1-based float
// vectors. Matrices and vectors are 1-based (row i of a matrix is a[i], entries a[i][1..n]).
// Failures go on the error stack as "Numerical Recipes run-time error..." and computation goes on.
#pragma once

#include <cstdint>

namespace dfm_nr {

// Right-hand side of an ordinary differential equation: dydt[1..n] at t for y[1..n].
using derivs_function = void (*)(float t, float* y, float* dydt);

// Records the message on the error stack under the numerical-routines heading.
void nrerror(const char* message);
// A float array indexed lo..hi (0 <= lo), zeroed; null, with "allocation failure in vector()"
// reported, when memory fails or the range is not of that form.
float* vector(int32_t lo, int32_t hi);
// Frees an array from vector(); null is ignored.
void free_vector(float* v, int32_t lo, int32_t hi);
// Decomposes the m x n matrix a (m >= n) into U (left in a), singular values w[1..n] and V
// (n x n). For m < n it reports the need for zero rows and leaves w zero; after 30 iterations
// on one value it reports no convergence and goes on.
void svdcmp(float** a, int32_t m, int32_t n, float* w, float** v);
// x[1..n] = V diag(1 / w) U^T b; a component whose w is 0 contributes nothing.
void svbksb(float** u, const float* w, float** v, int32_t m, int32_t n, const float* b, float* x);
// One classic fourth-order step of size h from (x, y[1..n]) with slope dydx[1..n] into yout.
void rk4(const float* y, const float* dydx, int32_t n, float x, float h, float* yout, derivs_function derivs);

} // namespace dfm_nr

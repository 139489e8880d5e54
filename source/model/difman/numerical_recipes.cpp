/*
 * Solves linear systems, also singular ones, by singular value decomposition, and advances
 * differential equations by one Runge-Kutta step. svdcmp reduces a matrix to two diagonals with
 * reflections, builds U and V from the vectors left in it and iterates until one diagonal remains;
 * svbksb turns the three results and a right-hand side into a solution. Arrays are indexed from 1.
 * Errors go through nrerror, which returns, so a failing function still has to finish by itself.
 */
#include "difman/numerical_recipes_internal.h"

#include <algorithm>
#include <cmath>

#include "core/error_manager.h"
#include "core/memory_manager.h"

namespace {

float nr_pythag(float a, float b) { return static_cast<float>(std::hypot(double{a}, double{b})); }

float nr_sign(float magnitude, float sign) { return sign >= 0.0f ? std::fabs(magnitude) : -std::fabs(magnitude); }

// A value too small to change the norm.
bool nr_negligible(float x, float anorm) { return static_cast<float>(std::fabs(x) + anorm) == anorm; }

// Householder reduction of a to bidiagonal form: diagonal in w, superdiagonal in rv1.
float nr_bidiagonalize(float** a, int32_t m, int32_t n, float* w, float* rv1) {
    // Each pass reflects column i to clear it below the diagonal, then row i to clear it right of
    // the superdiagonal. The reflection vectors stay in a for the next two functions; the returned
    // norm is the later measure for what counts as zero.
    float g = 0.0f, scale = 0.0f, anorm = 0.0f;
    for (int32_t i = 1; i <= n; ++i) {
        const int32_t l = i + 1;
        // This value was left by the row step of the pass before. On the first pass it is 0, which
        // later ends the search in nr_diagonalize at l = 1 before w[0] is read.
        rv1[i] = scale * g;
        float s = 0.0f;
        g = scale = 0.0f;
        if (i <= m) {
            for (int32_t k = i; k <= m; ++k) scale += std::fabs(a[k][i]);
            if (scale != 0.0f) {
                for (int32_t k = i; k <= m; ++k) {
                    a[k][i] /= scale;
                    s += a[k][i] * a[k][i];
                }
                const float f = a[i][i];
                // g takes the sign opposite to f, so f - g adds magnitudes and loses no digits. A
                // column (3, 4) has scale 7, f = 3/7 and g = -5/7, which makes w[i] = -5.
                g = -nr_sign(std::sqrt(s), f);
                const float h = f * g - s;
                a[i][i] = f - g;
                for (int32_t j = l; j <= n; ++j) {
                    float sum = 0.0f;
                    for (int32_t k = i; k <= m; ++k) sum += a[k][i] * a[k][j];
                    const float factor = sum / h;
                    for (int32_t k = i; k <= m; ++k) a[k][j] += factor * a[k][i];
                }
                for (int32_t k = i; k <= m; ++k) a[k][i] *= scale;
            }
        }
        w[i] = scale * g;
        s = 0.0f;
        g = scale = 0.0f;
        if (i <= m && i != n) {
            for (int32_t k = l; k <= n; ++k) scale += std::fabs(a[i][k]);
            if (scale != 0.0f) {
                for (int32_t k = l; k <= n; ++k) {
                    a[i][k] /= scale;
                    s += a[i][k] * a[i][k];
                }
                const float f = a[i][l];
                g = -nr_sign(std::sqrt(s), f);
                const float h = f * g - s;
                a[i][l] = f - g;
                // rv1 serves as scratch space from l on; each of these places gets its final value
                // at the start of its own pass.
                for (int32_t k = l; k <= n; ++k) rv1[k] = a[i][k] / h;
                for (int32_t j = l; j <= m; ++j) {
                    float sum = 0.0f;
                    for (int32_t k = l; k <= n; ++k) sum += a[j][k] * a[i][k];
                    for (int32_t k = l; k <= n; ++k) a[j][k] += sum * rv1[k];
                }
                for (int32_t k = l; k <= n; ++k) a[i][k] *= scale;
            }
        }
        anorm = std::max(anorm, std::fabs(w[i]) + std::fabs(rv1[i]));
    }
    return anorm;
}

// Accumulates the right-hand transformations into v.
void nr_right_transforms(float** a, int32_t n, float** v, const float* rv1) {
    float g = 0.0f;
    int32_t l = n + 1;
    // Works from the last row up, since row i needs the l and g of row i + 1 and the part of v
    // already built.
    for (int32_t i = n; i >= 1; --i) {
        if (i < n) {
            if (g != 0.0f) {
                for (int32_t j = l; j <= n; ++j) v[j][i] = (a[i][j] / a[i][l]) / g;
                for (int32_t j = l; j <= n; ++j) {
                    float s = 0.0f;
                    for (int32_t k = l; k <= n; ++k) s += a[i][k] * v[k][j];
                    for (int32_t k = l; k <= n; ++k) v[k][j] += s * v[k][i];
                }
            }
            for (int32_t j = l; j <= n; ++j) v[i][j] = v[j][i] = 0.0f;
        }
        v[i][i] = 1.0f;
        g = rv1[i];
        l = i;
    }
}

// Accumulates the left-hand transformations into a, which becomes U.
void nr_left_transforms(float** a, int32_t m, int32_t n, const float* w) {
    for (int32_t i = n; i >= 1; --i) {
        const int32_t l = i + 1;
        float g = w[i];
        for (int32_t j = l; j <= n; ++j) a[i][j] = 0.0f;
        if (g != 0.0f) {
            g = 1.0f / g;
            for (int32_t j = l; j <= n; ++j) {
                float s = 0.0f;
                for (int32_t k = l; k <= m; ++k) s += a[k][i] * a[k][j];
                const float f = (s / a[i][i]) * g;
                for (int32_t k = i; k <= m; ++k) a[k][j] += f * a[k][i];
            }
            for (int32_t j = i; j <= m; ++j) a[j][i] *= g;
        } else {
            // A zero w[i] leaves nothing to divide by; the cleared column becomes a unit vector
            // when 1 is added below.
            for (int32_t j = i; j <= m; ++j) a[j][i] = 0.0f;
        }
        ++a[i][i];
    }
}

// Rotates columns p and q of the rows 1..rows of x by (c, s).
void nr_rotate_columns(float** x, int32_t rows, int32_t p, int32_t q, float c, float s) {
    for (int32_t r = 1; r <= rows; ++r) {
        const float y = x[r][p], z = x[r][q];
        x[r][p] = y * c + z * s;
        x[r][q] = z * c - y * s;
    }
}

// Diagonalises the bidiagonal form by QR iteration with shifts, at most 30 passes per value.
void nr_diagonalize(float** a, int32_t m, int32_t n, float* w, float** v, float* rv1, float anorm) {
    for (int32_t k = n; k >= 1; --k) {
        for (int32_t its = 1; its <= 30; ++its) {
            bool cancel = true;
            int32_t l = k;
            for (; l >= 1; --l) {
                // Looks for the start l of a block that stands apart from the rows above. With
                // anorm 1, an rv1[l] of 1e-9 vanishes in float addition and splits there; a
                // vanishing w[l - 1] needs rv1[l] rotated away first.
                if (nr_negligible(rv1[l], anorm)) {
                    cancel = false;
                    break;
                }
                if (nr_negligible(w[l - 1], anorm)) break;
            }
            if (cancel) {
                const int32_t nm = l - 1;
                float c = 0.0f, s = 1.0f;
                for (int32_t i = l; i <= k; ++i) {
                    const float f = s * rv1[i];
                    rv1[i] = c * rv1[i];
                    if (nr_negligible(f, anorm)) break;
                    const float g = w[i];
                    const float h = nr_pythag(f, g);
                    w[i] = h;
                    c = g / h;
                    s = -f / h;
                    nr_rotate_columns(a, m, nm, i, c, s);
                }
            }
            const float z = w[k];
            if (l == k) {
                // Flipping the column of v along with the value makes it non-negative and leaves
                // the product unchanged.
                if (z < 0.0f) {
                    w[k] = -z;
                    for (int32_t j = 1; j <= n; ++j) v[j][k] = -v[j][k];
                }
                break;
            }
            // nrerror returns, so this last pass still runs and the loop then goes on to the next
            // value.
            if (its == 30) dfm_nr::nrerror("No convergence in 30 SVDCMP iterations");
            float x = w[l];
            const int32_t nm = k - 1;
            float y = w[nm];
            float g = rv1[nm];
            float h = rv1[k];
            // The shift comes from the lowest 2 x 2 part. h and y can divide here because a
            // negligible rv1[k] or w[k - 1] would have made l equal to k.
            float f = ((y - z) * (y + z) + (g - h) * (g + h)) / (2.0f * h * y);
            g = nr_pythag(f, 1.0f);
            f = ((x - z) * (x + z) + h * ((y / (f + nr_sign(g, f))) - h)) / x;
            float c = 1.0f, s = 1.0f;
            for (int32_t j = l; j <= nm; ++j) {
                const int32_t i = j + 1;
                g = rv1[i];
                y = w[i];
                h = s * g;
                g = c * g;
                float zz = nr_pythag(f, h);
                rv1[j] = zz;
                c = f / zz;
                s = h / zz;
                f = x * c + g * s;
                g = g * c - x * s;
                h = y * s;
                y *= c;
                nr_rotate_columns(v, n, j, i, c, s);
                zz = nr_pythag(f, h);
                w[j] = zz;
                if (zz != 0.0f) {
                    c = f / zz;
                    s = h / zz;
                }
                f = c * g + s * y;
                x = c * y - s * g;
                nr_rotate_columns(a, m, j, i, c, s);
            }
            rv1[l] = 0.0f;
            rv1[k] = f;
            w[k] = x;
        }
    }
}

} // namespace

namespace dfm_nr {

void nrerror(const char* message) { em_error_report_with_string("Numerical Recipes run-time error...\n%s\n", message); }

// Allocates hi + 1 floats so that v[hi] is valid with indexes from 1: vector(1, 3) makes 4 floats,
// with v[0] spare. The limit on hi keeps the byte count within 32 bits.
float* vector(int32_t lo, int32_t hi) {
    float* v = nullptr;
    if (lo >= 0 && hi < INT32_MAX / static_cast<int32_t>(sizeof(float)))
        v = reinterpret_cast<float*>(mm_pointer_create_clear_f((std::max(hi, lo) + 1) * int32_t{sizeof(float)}));
    if (!v) nrerror("allocation failure in vector()");
    return v;
}

void free_vector(float* v, int32_t, int32_t) { mm_pointer_dispose(reinterpret_cast<char*>(v)); }

void svdcmp(float** a, int32_t m, int32_t n, float* w, float** v) {
    if (m < n) {
        // Going on would read rows the matrix does not have.
        nrerror("SVDCMP: You must augment A with extra zero rows");
        // With w at zero svbksb skips every direction and answers zeros, as long as v holds finite
        // numbers.
        std::fill(w + 1, w + n + 1, 0.0f);
        return;
    }
    float* rv1 = vector(1, n);
    if (!rv1) {
        std::fill(w + 1, w + n + 1, 0.0f);
        return;
    }
    const float anorm = nr_bidiagonalize(a, m, n, w, rv1);
    // The right-hand step has to come first: it reads the row vectors to the right of the
    // diagonal, which nr_left_transforms overwrites with zeros.
    nr_right_transforms(a, n, v, rv1);
    nr_left_transforms(a, m, n, w);
    nr_diagonalize(a, m, n, w, v, rv1, anorm);
    free_vector(rv1, 1, n);
}

// Projects b on U's columns, divides by w and multiplies by V; directions with w = 0 are dropped.
// With w = (2, 0) and projections (4, 5), tmp is (2, 0). Tiny values of w still divide and blow up
// x, so the caller has to zero them beforehand. x may be b itself, since b is fully read before x
// is written.
void svbksb(float** u, const float* w, float** v, int32_t m, int32_t n, const float* b, float* x) {
    float* tmp = vector(1, n);
    if (!tmp) {
        std::fill(x + 1, x + n + 1, 0.0f);
        return;
    }
    for (int32_t j = 1; j <= n; ++j) {
        float s = 0.0f;
        if (w[j] != 0.0f) {
            for (int32_t i = 1; i <= m; ++i) s += u[i][j] * b[i];
            s /= w[j];
        }
        tmp[j] = s;
    }
    for (int32_t j = 1; j <= n; ++j) {
        float s = 0.0f;
        for (int32_t jj = 1; jj <= n; ++jj) s += v[j][jj] * tmp[jj];
        x[j] = s;
    }
    free_vector(tmp, 1, n);
}

// dydx must hold the slope at x. For y' = y with y = 1 and h = 1 the slopes are 1, 1.5, 1.75 and
// 2.75, and yout is 1 + (1 + 2.75 + 6.5) / 6 = 2.708. If scratch memory fails yout is left
// unwritten.
void rk4(const float* y, const float* dydx, int32_t n, float x, float h, float* yout, derivs_function derivs) {
    float* dym = vector(1, n);
    float* dyt = vector(1, n);
    float* yt = vector(1, n);
    if (dym && dyt && yt) {
        const float hh = h * 0.5f, h6 = h / 6.0f, xh = x + hh;
        for (int32_t i = 1; i <= n; ++i) yt[i] = y[i] + hh * dydx[i];
        derivs(xh, yt, dyt);
        for (int32_t i = 1; i <= n; ++i) yt[i] = y[i] + hh * dyt[i];
        derivs(xh, yt, dym);
        for (int32_t i = 1; i <= n; ++i) {
            yt[i] = y[i] + h * dym[i];
            // dym now holds the sum of the two midpoint slopes, which share the weight 2; that
            // frees dyt for the slope at the end.
            dym[i] += dyt[i];
        }
        derivs(x + h, yt, dyt);
        for (int32_t i = 1; i <= n; ++i) yout[i] = y[i] + h6 * (dydx[i] + dyt[i] + 2.0f * dym[i]);
    }
    free_vector(yt, 1, n);
    free_vector(dyt, 1, n);
    free_vector(dym, 1, n);
}

} // namespace dfm_nr

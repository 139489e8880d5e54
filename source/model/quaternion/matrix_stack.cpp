/*
 * Keeps a current 4 x 4 transform on each of two fixed-depth stacks and applies it to points, with
 * free helpers for inverting, aligning and 2D work. Push copies the current matrix one level up,
 * transforms rewrite that level in place, the point loops read it, and pop exposes the level below
 * unchanged. The float stack is a static array ready from the start; the 16-bit one needs
 * um_initialize first, and until then its operations are skipped or fall back to the identity.
 * Both stacks share the level checks and the rotation layout, and their state is file-wide with no
 * locking.
 */
#include "quaternion/matrix_stack.h"
#include "quaternion/matrix_stack_internal.h"

#include <cmath>
#include <cstring>

#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "quaternion/quaternion.h"

// As a 2.14 factor 16384 is exactly 1: (a * 16384) >> 14 gives back a, so multiplying by this
// matrix loses nothing.
const int16_t um_id_matrix[4][4] = {{16384, 0, 0, 0}, {0, 16384, 0, 0}, {0, 0, 16384, 0}, {0, 0, 0, 16384}};

namespace {

// Slightly above pi / 180, which shows once um_rotate truncates: the cosine of 60 degrees lands
// just under 0.5 and is stored as 8191, not 8192. Changing the digits can therefore change 16-bit
// matrices.
constexpr double MX_DEGREES_TO_RADIANS = 0.01745329252133956;
constexpr int16_t MX_TOP_LEVEL = MX_STACK_DEPTH - 1;

constexpr matrix mx_id_matrix = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

// Level 0 starts as the identity and the levels above it as zeros; a level gets a usable matrix
// from a push or a load, not from mx_top_of_stack_set alone.
matrix mx_stack[MX_STACK_DEPTH] = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
// Stays within 0..MX_TOP_LEVEL, because it is assigned only from the checked level helpers; mx_top
// indexes with it unchecked.
int16_t mx_topofstack = 0;

using um_matrix = int16_t[4][4];
// Null means no 16-bit stack exists; the um_ functions test this pointer, directly or through
// um_top, before touching a level.
um_matrix* um_stack_ptr = nullptr;
int16_t um_topofstack = 0;

void mx_stack_overflow_report() { em_error_report_with_string("Matrix stack overflow"); }
void mx_stack_underflow_report() { em_error_report_with_string("Matrix stack underflow"); }

// Points into the stack itself, so writes through it change the current matrix. It keeps naming
// the same level after a later push or pop.
float (*mx_top())[4] { return mx_stack[mx_topofstack]; }

// The top of the 16-bit stack, or null before um_initialize (and after a failed allocation).
int16_t (*um_top())[4] { return um_stack_ptr ? um_stack_ptr[um_topofstack] : nullptr; }

// The 2.14 product: 32-bit product, arithmetic shift right by 14.
int32_t um_product(int32_t a, int32_t b) { return (a * b) >> 14; }

// Cosine and sine of an angle in degrees, in double precision.
void mx_degrees_cos_sin(float degrees, double* c, double* s) {
    double radians = static_cast<double>(degrees) * MX_DEGREES_TO_RADIANS;
    *c = std::cos(radians);
    *s = std::sin(radians);
}

// Places c and s in the identity-based rotation about axis (0 X, 1 Y, 2 Z); other axes stay identity.
template <class T>
void mx_rotation_fill(T r[4][4], T c, T s, int16_t axis) {
    // Rows are the images of the axes, so a positive angle turns Y toward Z, Z toward X or X
    // toward Y. About axis 2 at 90 degrees, row 0 becomes (0, 1, 0) and the point (1, 0, 0) goes
    // to (0, 1, 0). The casts on -s are there because negating an int16_t yields an int.
    switch (axis) {
    case 0: r[1][1] = c, r[1][2] = s, r[2][1] = static_cast<T>(-s), r[2][2] = c; break;
    case 1: r[0][0] = c, r[0][2] = static_cast<T>(-s), r[2][0] = s, r[2][2] = c; break;
    case 2: r[0][0] = c, r[0][1] = s, r[1][0] = static_cast<T>(-s), r[1][1] = c; break;
    default: break;
    }
}

// The level a push reaches, or -1 (overflow reported) at the top level.
int16_t stack_push_level_f(int16_t level) {
    // Level 98 may still go to 99; from 99 the answer is -1, which callers must test before using
    // it as an index.
    if (level >= MX_TOP_LEVEL) {
        mx_stack_overflow_report();
        return -1;
    }
    return static_cast<int16_t>(level + 1);
}

// The level a pop reaches; 0 (underflow reported) from level 0.
int16_t stack_pop_level_f(int16_t level) {
    if (level <= 0) {
        mx_stack_underflow_report();
        return 0;
    }
    return static_cast<int16_t>(level - 1);
}

// True for a level the stacks hold; reports the overflow or underflow otherwise.
bool stack_level_valid_f(int16_t level) {
    // At most one of the two reports fires, since a level cannot be both above the top and below
    // 0.
    if (level > MX_TOP_LEVEL) mx_stack_overflow_report();
    if (level < 0) mx_stack_underflow_report();
    return level >= 0 && level <= MX_TOP_LEVEL;
}

// The transformed coordinate `column` of a 16-bit point, 32-bit sum of the 2.14 products.
int32_t um_coordinate(const int16_t m[4][4], int32_t x, int32_t y, int32_t z, int column) {
    // Each product is rounded down separately before the sum: 3 x 8192 gives 1, but -3 x 8192
    // gives -2. Row 3 is added unshifted because translation is held in whole point units. With
    // 16-bit coordinates a product is at most 2^30 in size, so it fits 32 bits.
    return um_product(x, m[0][column]) + um_product(y, m[1][column]) + um_product(z, m[2][column]) + m[3][column];
}

// The transformed coordinate `column` of a 32-bit point. The products are formed in 64 bits so
// that points beyond +-131071 give wrapped coordinates rather than undefined arithmetic.
int32_t um_coordinate_wide(const int16_t m[4][4], const gm_3d_point_type& p, int column) {
    // 200000 x 16384 = 3276800000 does not fit a signed 32-bit product, but in 64 bits it shifts
    // back to 200000.
    auto term = [](int32_t a, int16_t b) { return static_cast<int32_t>((static_cast<int64_t>(a) * b) >> 14); };
    // Adding as unsigned makes an oversized sum wrap modulo 2^32, where signed addition would be
    // undefined.
    return static_cast<int32_t>(static_cast<uint32_t>(term(p.x, m[0][column])) +
                                static_cast<uint32_t>(term(p.y, m[1][column])) +
                                static_cast<uint32_t>(term(p.z, m[2][column])) + static_cast<uint32_t>(m[3][column]));
}

} // namespace

// The result is built in a local because each output row needs all four old rows of target;
// writing in place would feed new values into later rows. This also lets m be target itself.
void mx_multiply_apply(matrix target, const matrix m) {
    matrix product;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            product[i][j] =
                m[i][0] * target[0][j] + m[i][1] * target[1][j] + m[i][2] * target[2][j] + m[i][3] * target[3][j];
    mx_copy(target, product);
}

// An axis outside 0..2 leaves r as the identity, so target keeps its value.
void mx_rotate_apply(matrix target, float degrees, int16_t axis) {
    double c = 0, s = 0;
    mx_degrees_cos_sin(degrees, &c, &s);
    matrix r;
    mx_copy(r, mx_id_matrix);
    mx_rotation_fill<float>(r, static_cast<float>(c), static_cast<float>(s), axis);
    mx_multiply_apply(target, r);
}

// The code's decimal digits name the axes in order, with a leading zero dropped: 12 means 0, 1, 2.
// Written as 012 it would be an octal 10 and match no case. For 120 the calls go Y, Z, X, and
// since each multiplies on the point side, points are turned about X first. An unlisted code
// returns before target is touched.
void mx_rotate_triple_apply(matrix target, coord3 degrees, int16_t code) {
    int16_t first = 0, second = 0, third = 0;
    switch (code) {
    case 12: first = 0, second = 1, third = 2; break;
    case 21: first = 0, second = 2, third = 1; break;
    case 102: first = 1, second = 0, third = 2; break;
    case 120: first = 1, second = 2, third = 0; break;
    case 201: first = 2, second = 0, third = 1; break;
    case 210: first = 2, second = 1, third = 0; break;
    default: return;
    }
    // Indexed by axis number, so degrees.y always turns about Y whatever place Y has in the order.
    const float angles[3] = {degrees.x, degrees.y, degrees.z};
    mx_rotate_apply(target, angles[first], first);
    mx_rotate_apply(target, angles[second], second);
    mx_rotate_apply(target, angles[third], third);
}

// Starting from the identity means an unlisted code yields the identity rather than leaving out
// unset.
void mx_euler_matrix_get(matrix out, coord3 degrees, int16_t code) {
    mx_copy(out, mx_id_matrix);
    mx_rotate_triple_apply(out, degrees, code);
}

// Float stack ----------------------------------------------------------------------------------

void mx_push() {
    // The level is checked before anything is copied, and the index moves only after the copy, so
    // an overflow leaves both the matrix and the level as they were.
    int16_t level = stack_push_level_f(mx_topofstack);
    if (level < 0) return;
    mx_copy(mx_stack[level], mx_stack[mx_topofstack]);
    mx_topofstack = level;
}

// The level left behind is not cleared; the next push overwrites it.
void mx_pop() { mx_topofstack = stack_pop_level_f(mx_topofstack); }

int16_t mx_top_of_stack_get_f() { return mx_topofstack; }

void mx_top_of_stack_set(int16_t level) {
    if (stack_level_valid_f(level)) mx_topofstack = level;
}

void mx_load(const matrix m) { mx_copy(mx_top(), m); }
void mx_get(matrix out) { mx_copy(out, mx_top()); }
void mx_identity() { mx_copy(mx_top(), mx_id_matrix); }

void mx_multiply(const matrix m) { mx_multiply_apply(mx_top(), m); }

void mx_translate(float x, float y, float z) {
    // Only row 3 of the product differs from the old top: it gains x, y and z times rows 0 to 2.
    // Under a scale of 2, translating by x = 1 therefore moves the result by 2.
    matrix t = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {x, y, z, 1}};
    mx_multiply(t);
}

void mx_scale(float x, float y, float z) {
    matrix s = {{x, 0, 0, 0}, {0, y, 0, 0}, {0, 0, z, 0}, {0, 0, 0, 1}};
    mx_multiply(s);
}

void mx_rotate(float degrees, int16_t axis) { mx_rotate_apply(mx_top(), degrees, axis); }

void mx_rotate_triple(coord3 degrees, int16_t code) { mx_rotate_triple_apply(mx_top(), degrees, code); }

// Goes through a quaternion because mx_rotation_fill handles only the three coordinate axes.
void mx_arbitrary_rotate(float radians, coord3 axis) {
    quaternion q;
    qt_rotate(&q, radians, &axis);
    qt_multmatrix(&q);
}

int32_t mx_xform(coord3* out, int32_t count, const coord3* in) {
    if (count <= 0 || !out || !in) return 0;
    // Column 3 of the matrix is not read: points count as having w = 1 and no perspective division
    // takes place.
    const float(*m)[4] = mx_top();
    for (int32_t i = 0; i < count; ++i) {
        // The copy keeps the old x and y available after out[i].x and out[i].y are written, which
        // is what makes out == in work.
        const coord3 p = in[i];
        out[i].x = p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + m[3][0];
        out[i].y = p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + m[3][1];
        out[i].z = p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + m[3][2];
    }
    return count;
}

void mx_print(const matrix) {}

// 16-bit stack ---------------------------------------------------------------------------------

void um_initialize() {
    // A repeated call keeps the existing block and only goes back to level 0 with the identity;
    // higher levels keep their old contents until a push overwrites them.
    if (!um_stack_ptr)
        um_stack_ptr =
            reinterpret_cast<um_matrix*>(mm_pointer_create(static_cast<int32_t>(sizeof(um_matrix)) * MX_STACK_DEPTH));
    um_topofstack = 0;
    if (um_stack_ptr) um_copy(um_stack_ptr[0], um_id_matrix);
}

void um_cleanup() {
    mm_pointer_dispose(reinterpret_cast<char*>(um_stack_ptr));
    // Clearing the pointer turns later um_ calls into no-ops and lets um_initialize allocate
    // again.
    um_stack_ptr = nullptr;
    um_topofstack = 0;
}

void um_push() {
    // Without a stack the push is dropped silently; the overflow report is kept for a real stack
    // that is full.
    if (!um_stack_ptr) return;
    int16_t level = stack_push_level_f(um_topofstack);
    if (level < 0) return;
    um_copy(um_stack_ptr[level], um_stack_ptr[um_topofstack]);
    um_topofstack = level;
}

void um_pop() {
    if (um_stack_ptr) um_topofstack = stack_pop_level_f(um_topofstack);
}

int16_t um_top_of_stack_get_f() { return um_topofstack; }

void um_top_of_stack_set(int16_t level) {
    // The pointer is tested first, so without a stack even an out-of-range level reports nothing.
    if (um_stack_ptr && stack_level_valid_f(level)) um_topofstack = level;
}

void um_load(const int16_t m[4][4]) {
    int16_t(*top)[4] = um_top();
    if (top) um_copy(top, m);
}

void um_get(int16_t out[4][4]) {
    const int16_t(*top)[4] = um_top();
    // The identity fallback means callers get a usable matrix even without a stack;
    // um_xform_one_float relies on it.
    um_copy(out, top ? top : um_id_matrix);
}

void um_identity() { um_load(um_id_matrix); }

// For an m whose last column is 0, 0, 0, 16384, the old row 3 passes through exactly and m's own
// translation is turned by the top's rows. The sums are narrowed to 16 bits, so entries and
// translations must stay within +-32767. The local product keeps the old top readable until the
// end.
void um_multiply(const int16_t m[4][4]) {
    int16_t(*top)[4] = um_top();
    if (!top) return;
    int16_t product[4][4];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            product[i][j] = static_cast<int16_t>(um_product(m[i][0], top[0][j]) + um_product(m[i][1], top[1][j]) +
                                                 um_product(m[i][2], top[2][j]) + um_product(m[i][3], top[3][j]));
    um_copy(top, product);
}

void um_translate(int16_t x, int16_t y, int16_t z) {
    int16_t(*top)[4] = um_top();
    if (!top) return;
    // The same as multiplying by a translation matrix, but only row 3 can change, so the other
    // rows are left alone. With top[0][0] = 8192 (a half), x = 100 adds 50.
    for (int j = 0; j < 4; ++j)
        top[3][j] = static_cast<int16_t>(top[3][j] + um_product(top[0][j], x) + um_product(top[1][j], y) +
                                         um_product(top[2][j], z));
}

void um_rotate(float degrees, int16_t axis) {
    double c = 0, s = 0;
    mx_degrees_cos_sin(degrees, &c, &s);
    int16_t r[4][4];
    um_copy(r, um_id_matrix);
    // The casts truncate toward zero: at 45 degrees 11585.24 is stored as 11585. A cosine or sine
    // of 1 becomes 16384, which fits int16_t.
    mx_rotation_fill<int16_t>(r, static_cast<int16_t>(c * 16384.0), static_cast<int16_t>(s * 16384.0), axis);
    um_multiply(r);
}

int32_t um_xform_short(UN_COORD3* out, int16_t count, const UN_COORD3* in) {
    const int16_t(*m)[4] = um_top();
    if (!m || count <= 0 || !out || !in) return 0;
    for (int16_t i = 0; i < count; ++i) {
        const UN_COORD3 p = in[i];
        // The sum is formed in 32 bits and then cut to 16, so a transformed coordinate has to fit
        // int16_t to come through intact.
        out[i].x = static_cast<int16_t>(um_coordinate(m, p.x, p.y, p.z, 0));
        out[i].y = static_cast<int16_t>(um_coordinate(m, p.x, p.y, p.z, 1));
        out[i].z = static_cast<int16_t>(um_coordinate(m, p.x, p.y, p.z, 2));
    }
    return count;
}

int32_t um_xform(UN_COORD3* out, int32_t count, const UN_COORD3* in) {
    // Checked here as well as in um_xform_short, whose result the loop ignores; without this test
    // count would be returned although no point was written.
    if (!um_top() || count <= 0 || !out || !in) return 0;
    for (int32_t done = 0; done < count; done += UM_XFORM_RUN) {
        // A count of 70000 runs as 32000, 32000 and 6000, each small enough for the int16_t
        // parameter.
        int32_t run = count - done < UM_XFORM_RUN ? count - done : UM_XFORM_RUN;
        um_xform_short(out + done, static_cast<int16_t>(run), in + done);
    }
    return count;
}

// Keeps the 32-bit sums whole, so a translation may carry 16-bit points beyond the 16-bit range.
int32_t um_xform(gm_3d_point_type* out, int32_t count, const UN_COORD3* in) {
    const int16_t(*m)[4] = um_top();
    if (!m || count <= 0 || !out || !in) return 0;
    for (int32_t i = 0; i < count; ++i) {
        const UN_COORD3 p = in[i];
        out[i] = {um_coordinate(m, p.x, p.y, p.z, 0), um_coordinate(m, p.x, p.y, p.z, 1),
                  um_coordinate(m, p.x, p.y, p.z, 2)};
    }
    return count;
}

int32_t um_xform(gm_3d_point_type* out, int32_t count, const gm_3d_point_type* in) {
    const int16_t(*m)[4] = um_top();
    if (!m || count <= 0 || !out || !in) return 0;
    for (int32_t i = 0; i < count; ++i) {
        const gm_3d_point_type p = in[i];
        out[i] = {um_coordinate_wide(m, p, 0), um_coordinate_wide(m, p, 1), um_coordinate_wide(m, p, 2)};
    }
    return count;
}

// Without a stack out keeps its old contents, unlike um_xform_one_float, which then transforms by
// the identity.
UN_COORD3* um_xform_one(UN_COORD3* out, const UN_COORD3* in) {
    um_xform_short(out, 1, in);
    return out;
}

coord3* um_xform_one_float(coord3* out, const coord3* in) {
    int16_t m[4][4];
    um_get(m);
    const coord3 p = *in;
    // Row 3 is scaled like the rest, so here a translation entry of 8192 moves the point by 0.5,
    // not by 8192 units as in the integer transforms.
    float f[4][3];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j) f[i][j] = m[i][j] / fr_1_float;
    out->x = p.x * f[0][0] + p.y * f[1][0] + p.z * f[2][0] + f[3][0];
    out->y = p.x * f[0][1] + p.y * f[1][1] + p.z * f[2][1] + f[3][1];
    out->z = p.x * f[0][2] + p.y * f[1][2] + p.z * f[2][2] + f[3][2];
    return out;
}

int32_t um_xform_y(UN_COORD3* out, int32_t count, const UN_COORD3* in) {
    const int16_t(*m)[4] = um_top();
    if (!m || count <= 0 || !out || !in) return 0;
    // x and z of out are left as they were, so out may equal in and keep its untransformed x and
    // z.
    for (int32_t i = 0; i < count; ++i) out[i].y = static_cast<int16_t>(um_coordinate(m, in[i].x, in[i].y, in[i].z, 1));
    return count;
}

int32_t um_xform_y(gm_3d_point_type* out, int32_t count, const UN_COORD3* in) {
    const int16_t(*m)[4] = um_top();
    if (!m || count <= 0 || !out || !in) return 0;
    for (int32_t i = 0; i < count; ++i) out[i].y = um_coordinate(m, in[i].x, in[i].y, in[i].z, 1);
    return count;
}

int16_t um_xform_find_min_y(const UN_COORD3* points, int32_t count) {
    const int16_t(*m)[4] = um_top();
    // Also the upper limit of the answer: a caller cannot tell from 16384 whether there was no
    // stack, no points, or only points at or above it.
    int16_t least = 16384;
    if (!m || !points) return least;
    for (int32_t i = 0; i < count; ++i) {
        int16_t y = static_cast<int16_t>(um_coordinate(m, points[i].x, points[i].y, points[i].z, 1));
        if (y < least) least = y;
    }
    return least;
}

int16_t um_xform_find_max_y(const UN_COORD3* points, int32_t count) {
    const int16_t(*m)[4] = um_top();
    // Likewise the lower limit of the answer, returned when there is no stack or no point lies
    // above it.
    int16_t most = -16384;
    if (!m || !points) return most;
    for (int32_t i = 0; i < count; ++i) {
        int16_t y = static_cast<int16_t>(um_coordinate(m, points[i].x, points[i].y, points[i].z, 1));
        if (y > most) most = y;
    }
    return most;
}

void um_print(const int16_t[4][4]) {}

// Free matrices --------------------------------------------------------------------------------

void mx_copy(matrix out, const matrix in) { std::memmove(out, in, sizeof(matrix)); }

// memmove allows out and in to be the same matrix. The size is taken from the type because the
// array parameters are really pointers.
void um_copy(int16_t out[4][4], const int16_t in[4][4]) { std::memmove(out, in, sizeof(int16_t[4][4])); }

// Inverts by cofactors: each 2 x 2 minor of the upper rows pairs with the complementary one of the
// lower rows. For a scale of 2 on three axes, s0 = 4 and c5 = 2 give a determinant of 8, and
// out[0][0] = 2 * 2 / 8 = 0.5.
boolean mx_invert(matrix out, const matrix in) {
    const float(*m)[4] = in;
    // 2 x 2 minors of the upper two rows (s) and the lower two rows (c).
    float s0 = m[0][0] * m[1][1] - m[1][0] * m[0][1];
    float s1 = m[0][0] * m[1][2] - m[1][0] * m[0][2];
    float s2 = m[0][0] * m[1][3] - m[1][0] * m[0][3];
    float s3 = m[0][1] * m[1][2] - m[1][1] * m[0][2];
    float s4 = m[0][1] * m[1][3] - m[1][1] * m[0][3];
    float s5 = m[0][2] * m[1][3] - m[1][2] * m[0][3];
    float c5 = m[2][2] * m[3][3] - m[3][2] * m[2][3];
    float c4 = m[2][1] * m[3][3] - m[3][1] * m[2][3];
    float c3 = m[2][1] * m[3][2] - m[3][1] * m[2][2];
    float c2 = m[2][0] * m[3][3] - m[3][0] * m[2][3];
    float c1 = m[2][0] * m[3][2] - m[3][0] * m[2][2];
    float c0 = m[2][0] * m[3][1] - m[3][0] * m[2][1];
    float determinant = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    // Written as a negated comparison so that a NaN determinant is refused too. The limit is
    // absolute, not relative to the entries: a uniform scale of 0.04 has determinant 0.000064 and
    // counts as singular.
    if (!(std::fabs(determinant) > 1e-4f)) return 0;
    // Finished in a local before out is written, so out may be the same matrix as in.
    float adjugate[4][4] = {{m[1][1] * c5 - m[1][2] * c4 + m[1][3] * c3, -m[0][1] * c5 + m[0][2] * c4 - m[0][3] * c3,
                             m[3][1] * s5 - m[3][2] * s4 + m[3][3] * s3, -m[2][1] * s5 + m[2][2] * s4 - m[2][3] * s3},
                            {-m[1][0] * c5 + m[1][2] * c2 - m[1][3] * c1, m[0][0] * c5 - m[0][2] * c2 + m[0][3] * c1,
                             -m[3][0] * s5 + m[3][2] * s2 - m[3][3] * s1, m[2][0] * s5 - m[2][2] * s2 + m[2][3] * s1},
                            {m[1][0] * c4 - m[1][1] * c2 + m[1][3] * c0, -m[0][0] * c4 + m[0][1] * c2 - m[0][3] * c0,
                             m[3][0] * s4 - m[3][1] * s2 + m[3][3] * s0, -m[2][0] * s4 + m[2][1] * s2 - m[2][3] * s0},
                            {-m[1][0] * c3 + m[1][1] * c1 - m[1][2] * c0, m[0][0] * c3 - m[0][1] * c1 + m[0][2] * c0,
                             -m[3][0] * s3 + m[3][1] * s1 - m[3][2] * s0, m[2][0] * s3 - m[2][1] * s1 + m[2][2] * s0}};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) out[i][j] = adjugate[i][j] / determinant;
    return 1;
}

// A negative axis is the bitwise complement of its positive partner (-3 is ~2), hence the paired
// cases, where sign flips the direction. Only the upper 3 x 3 part is replaced; row 3 and column 3
// stay those of the identity. The formulas need v of unit length.
auto mx_align(matrix out, coord3 v, int axis) -> float (*)[4] {
    mx_copy(out, mx_id_matrix);
    float sign = axis < 0 ? -1.0f : 1.0f;
    auto near_zero = [](float a, float b) { return std::fabs(a) <= 1e-4f && std::fabs(b) <= 1e-4f; };
    switch (axis) {
    case 2:
    case -3: {
        float h = v.y * sign;
        // When v already lies along the target line, c would be about 0 and the divisions below
        // meaningless, so a quarter turn about X is used; h carries the sign that picks its
        // direction.
        if (near_zero(v.x, v.z)) {
            out[1][1] = out[2][2] = 0;
            out[1][2] = h, out[2][1] = -h;
            break;
        }
        // c is the length of v across the target axis. For v = (1, 0, 0) and axis 2: c = g = e = 1
        // and h = f = 0, so row 0 is (0, 0, 1) and v lands on +Z.
        float c = std::sqrt(v.x * v.x + v.z * v.z);
        float g = c * sign, e = v.x / c, f = v.z / c;
        out[0][0] = f, out[0][1] = -e * h, out[0][2] = e * g;
        out[1][0] = 0, out[1][1] = g, out[1][2] = h;
        out[2][0] = -e, out[2][1] = -f * h, out[2][2] = f * g;
        break;
    }
    case 1:
    case -2: {
        float h = v.x * sign;
        // v lies along X here, so a quarter turn about Z carries it to Y.
        if (near_zero(v.y, v.z)) {
            out[0][0] = out[1][1] = 0;
            out[0][1] = h, out[1][0] = -h;
            break;
        }
        float c = std::sqrt(v.y * v.y + v.z * v.z);
        float g = c * sign, d = v.y / c, e = v.z / c;
        out[0][0] = g, out[0][1] = h, out[0][2] = 0;
        out[1][0] = -d * h, out[1][1] = d * g, out[1][2] = -e;
        out[2][0] = -e * h, out[2][1] = e * g, out[2][2] = d;
        break;
    }
    case 0:
    case -1: {
        float h = v.z * sign;
        // v lies along Z here, so a quarter turn about Y carries it to X.
        if (near_zero(v.x, v.y)) {
            out[0][0] = out[2][2] = 0;
            out[0][2] = -h, out[2][0] = h;
            break;
        }
        float c = std::sqrt(v.x * v.x + v.y * v.y);
        float g = c * sign, d = v.x / c, e = v.y / c;
        out[0][0] = d * g, out[0][1] = -e, out[0][2] = -d * h;
        out[1][0] = e * g, out[1][1] = d, out[1][2] = -e * h;
        out[2][0] = h, out[2][1] = 0, out[2][2] = g;
        break;
    }
    default: break;
    }
    return out;
}

// 3 x 3 matrices -------------------------------------------------------------------------------

void mx3_copy(const float in[3][3], float out[3][3]) { std::memmove(out, in, sizeof(float[3][3])); }

void mx3_multiply(float out[3][3], const float a[3][3], const float b[3][3]) {
    float product[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) product[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
    // mx3_copy takes its source first, the reverse of mx_copy and um_copy.
    mx3_copy(product, out);
}

// n goes on the right, so unlike on the stacks the transform given last acts on points last: after
// a scale of 2, translating by 3 takes x = 1 to 2 and then to 5.
void mx3_translate(float m[3][3], float x, float y) {
    const float n[3][3] = {{1, 0, 0}, {0, 1, 0}, {x, y, 1}};
    mx3_multiply(m, m, n);
}

void mx3_scale(float m[3][3], float x, float y) {
    const float n[3][3] = {{x, 0, 0}, {0, y, 0}, {0, 0, 1}};
    mx3_multiply(m, m, n);
}

void mx3_scale_about_point(float m[3][3], float sx, float sy, float px, float py) {
    // Row 2 makes up for the shift the scale gives the fixed point: with sx = 2 and px = 10 it is
    // -10, and 10 * 2 - 10 = 10.
    const float n[3][3] = {{sx, 0, 0}, {0, sy, 0}, {(1 - sx) * px, (1 - sy) * py, 1}};
    mx3_multiply(m, m, n);
}

void mx3_rotate(float m[3][3], float radians) { mx3_rotate_about_point(m, radians, 0, 0); }

void mx3_rotate_about_point(float m[3][3], float radians, float px, float py) {
    float c = cosf(radians), s = sinf(radians);
    // Row 2 is the centre minus its rotated image. For 90 degrees about (1, 0) it is (1, -1), so
    // (2, 0) turns to (0, 2) and ends at (1, 1).
    const float n[3][3] = {{c, s, 0}, {-s, c, 0}, {(1 - c) * px + s * py, (1 - c) * py - s * px, 1}};
    mx3_multiply(m, m, n);
}

// 2.14 fixed-point fractions and 16-bit fraction angles: their types, the float constants
// that convert them, the sine and arccosine tables built at start-up, and the small
// multiply and divide functions of the 16-bit rotation arithmetic.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

using fr_fraction_type = int16_t;      // value = raw / 16384 (1.0 = 0x4000)
using fr_angle_type = int16_t;         // pi = 32768; read unsigned, 0..65535 is one turn
using un_unit_type = fr_fraction_type; // component of UN_COORD3 and unit quaternions
using un_unit_angle_type = fr_angle_type;

#pragma pack(push, 2)
// Three 2.14 values: a direction (unit length 16384) or a point in 16-bit units.
struct UN_COORD3 {
    un_unit_type x;
    un_unit_type y;
    un_unit_type z;
};
#pragma pack(pop)
static_assert(sizeof(UN_COORD3) == 6);
static_assert(offsetof(UN_COORD3, y) == 2);
static_assert(offsetof(UN_COORD3, z) == 4);

inline constexpr float fr_1_float = 16384.0f;
inline constexpr float fr_pi_float = 32768.0f;
inline constexpr float fr_FR_PI_FLOAT_divided_by_PI = static_cast<float>(32768.0 / 3.14159265358979323846);
inline constexpr float fr_PI_divided_by_FR_PI_FLOAT = 9.58737e-05f; // pi / 32768, as the stored constant

constexpr int32_t FR_SIN_TABLE_COUNT = 8192;    // two full turns, indexed by (angle as unsigned) >> 4
constexpr int32_t FR_ARCCOS_TABLE_COUNT = 2049; // cosines -16384..16384; the last entry (cosine 1) is 0

// The tables; null until built (or when building them ran out of memory).
extern int16_t* fr_sin_table_ptr;
extern int16_t* fr_arccos_table_ptr;

using fr_binary_function_type = int16_t (*)(int16_t, int16_t);
extern fr_binary_function_type fr_mult_function_ptr;       // fr_mult_init
extern fr_binary_function_type fr_mult_short_function_ptr; // fr_mult_short_init
extern fr_binary_function_type fr_divide_function_ptr;     // fr_divide_init

// Builds the arccosine table, then the sine table; stops at the first that fails. True when
// a table could not be made (the memory manager's out-of-memory error is then on the stack).
// Errors already on the stack stay there, so a failed earlier start-up step is still shown.
bool fr_fraction_math_init_e();
// Builds (or rebuilds in place) one table; true when its block could not be made, the table
// pointer then null and the error on the stack.
bool fr_arccos_table_init_e();
bool fr_sin_table_init_e();
// Whether an error is pending; they check nothing else.
bool fr_sin_table_test_e();
bool fr_arccos_table_test_e();
// Shutdown hook; the tables live until the process ends. Returns the error state.
bool fr_fraction_math_free_e();

// The products are inline: the rotation arithmetic makes several per joint and frame.
// (a * b) >> 14 in 32 bits, arithmetic shift, low 16 bits kept: the product of two fractions.
inline int16_t fr_mult_init(int16_t a, int16_t b) { return static_cast<int16_t>((int32_t{a} * b) >> 14); }
// (a * b) >> 14: a fraction angle times a fraction, low 16 bits kept.
inline int16_t fr_angle_mult(int16_t a, int16_t b) { return static_cast<int16_t>((int32_t{a} * b) >> 14); }
// (a * b) >> 13, low 16 bits kept.
inline int16_t fr_mult_short_init(int16_t a, int16_t b) { return static_cast<int16_t>((int32_t{a} * b) >> 13); }
// n / d truncated toward zero, exactly as the integer division, given reciprocal = 1.0 / d, for
// |n| < 2^31 and 1 <= |d| < 2^15: the double quotient is within 2^-21 of n / d, while a
// quotient that is not whole lies at least 2^-15 from any whole number, so a nudge of 2^-20
// away from zero puts a whole quotient safely past its value without carrying any other over.
// It spares the rotation arithmetic the slow integer division (one reciprocal per divisor).
inline int32_t fr_quotient_f(int32_t n, double reciprocal) {
    const double q = n * reciprocal;
    return static_cast<int32_t>(q + std::copysign(0x1p-20, q));
}
// (a * 8192) / b truncated toward zero, low 16 bits kept; b = 0 gives 32767 for a > 0,
// -32768 for a < 0 and 0 for a = 0.
int16_t fr_divide_init(int16_t a, int16_t b);

// Sine of a fraction angle as a fraction, from the sine table (which must be built).
inline int16_t fr_sin_lookup_f(fr_angle_type angle) { return fr_sin_table_ptr[static_cast<uint16_t>(angle) >> 4]; }
// Arccosine (a fraction angle 0..32767) of a fraction cosine, from the arccosine table (which
// must be built); cosines outside -16384..16384 are taken as -16384 or 16384.
inline fr_angle_type fr_arccos_lookup_f(fr_fraction_type cosine) {
    int32_t c = cosine < -16384 ? -16384 : (cosine > 16384 ? 16384 : cosine);
    return fr_arccos_table_ptr[(c >> 4) + 1024];
}

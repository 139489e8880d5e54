#include "gen/fraction.h"

#include <cmath>

#include "core/error_manager.h"
#include "core/memory_manager.h"

int16_t* fr_sin_table_ptr = nullptr;
int16_t* fr_arccos_table_ptr = nullptr;

fr_binary_function_type fr_mult_function_ptr = fr_mult_init;
fr_binary_function_type fr_mult_short_function_ptr = fr_mult_short_init;
fr_binary_function_type fr_divide_function_ptr = fr_divide_init;

namespace {

// A cleared table of `count` shorts; a table built before is reused, so rebuilding never leaks.
int16_t* table_block(int16_t* existing, int32_t count) {
    if (existing) return existing;
    return reinterpret_cast<int16_t*>(mm_pointer_create_clear_f(count * static_cast<int32_t>(sizeof(int16_t))));
}

} // namespace

bool fr_arccos_table_init_e() {
    fr_arccos_table_ptr = table_block(fr_arccos_table_ptr, FR_ARCCOS_TABLE_COUNT);
    if (!fr_arccos_table_ptr) return true;
    // The step is a power of two, so x reaches exactly 1.0 at the last entry (arccos 0).
    const double scale = fr_FR_PI_FLOAT_divided_by_PI;
    double x = -1.0;
    for (int32_t j = 0; j < FR_ARCCOS_TABLE_COUNT; ++j) {
        fr_arccos_table_ptr[j] = static_cast<int16_t>(static_cast<int32_t>(std::acos(x) * scale));
        x += 0.0009765625;
    }
    return false;
}

bool fr_sin_table_init_e() {
    fr_sin_table_ptr = table_block(fr_sin_table_ptr, FR_SIN_TABLE_COUNT);
    if (!fr_sin_table_ptr) return true;
    // The angle is accumulated step by step, which fixes the last bits of the entries.
    const double scale = fr_1_float;
    double a = 0.0;
    for (int32_t j = 0; j < FR_SIN_TABLE_COUNT; ++j) {
        fr_sin_table_ptr[j] = static_cast<int16_t>(static_cast<int32_t>(std::sin(a) * scale));
        a += 0.0015339807878856412;
    }
    return false;
}

bool fr_fraction_math_init_e() {
    if (fr_arccos_table_init_e()) return true;
    return fr_sin_table_init_e();
}

bool fr_sin_table_test_e() { return em_error_occurred_f(); }

bool fr_arccos_table_test_e() { return em_error_occurred_f(); }

bool fr_fraction_math_free_e() { return em_error_occurred_f(); }

int16_t fr_divide_init(int16_t a, int16_t b) {
    if (b == 0) return a > 0 ? INT16_MAX : (a < 0 ? INT16_MIN : 0);
    return static_cast<int16_t>((int32_t{a} * 8192) / b);
}

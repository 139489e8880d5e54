/*
 * Keeps one pointer per window kind to the operations registered for it, so callers can reach a
 * window's behaviour by its kind number alone.
 */
#include "dance_windows/window_operations.h"

#include <array>

#include "core/error_manager.h"
#include "core/ui_types.h"

namespace {

// Kinds without a registration stay null. The entries point at the callers' tables and are not
// copies.
std::array<const DW_WINDOW_OPERATIONS_TYPE*, VW_WINDOW_KIND_TABLE_SIZE> operations_by_kind{};

bool kind_listed(int16_t kind) { return kind >= 0 && kind < VW_WINDOW_KIND_TABLE_SIZE; }

} // namespace

bool dw_window_operations_install(int16_t kind, const DW_WINDOW_OPERATIONS_TYPE* operations) {
    if (!kind_listed(kind)) {
        em_error_report_with_string("dw_window_operations_install - window kind %d lies outside 0 to %d", int(kind),
                                    int(VW_WINDOW_KIND_TABLE_SIZE - 1));
        return false;
    }
    operations_by_kind[size_t(kind)] = operations;
    return true;
}

const DW_WINDOW_OPERATIONS_TYPE* dw_window_operations_get_f(int16_t kind) {
    return kind_listed(kind) ? operations_by_kind[size_t(kind)] : nullptr;
}

void dw_window_operations_front_window_follow() {
    // A table registered under two kinds has its function called twice.
    for (const DW_WINDOW_OPERATIONS_TYPE* operations : operations_by_kind)
        if (operations && operations->front_window_follow) operations->front_window_follow();
}

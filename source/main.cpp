// Zelvatrope: starts, logs the start, brings up the managers that exist and ends.
#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "core/platform_services.h"

int main() {
    em_log_printf("*******************");
    em_log_printf("Start up");
    em_error_mgr_initialize_e();
    mm_memory_mgr_initialize();
    if (em_error_occurred_f()) {
        em_error_display();
        return 1;
    }
    return 0;
}

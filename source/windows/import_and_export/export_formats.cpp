#include "import_and_export/export_formats.h"

#include "core/error_manager.h"

bool flr_filter_register_export_file_formats_e() {
    static bool registered = false;
    if (registered) return em_error_occurred_f();
    registered = true;
    // The movie recorder ('IRC ' 'MooV'), the script ('.scp') and the media gathering ('DAN2')
    // export filters register here, in that order, as each is built.
    return em_error_occurred_f();
}

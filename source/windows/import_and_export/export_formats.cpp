#include "import_and_export/export_formats.h"

#include "core/error_manager.h"
#include "import_and_export/builtin_export_filters.h"

bool flr_filter_register_export_file_formats_e() {
    static bool registered = false;
    if (registered) return em_error_occurred_f();
    registered = true;
    // The movie recorder ('IRC ' 'MooV') and the script ('.scp') register here, before the media
    // gathering, as each is built.
    gmf_gather_media_files_export_filter_register();
    return em_error_occurred_f();
}

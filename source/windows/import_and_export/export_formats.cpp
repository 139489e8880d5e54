/*
 * Registers the three built-in formats behind a static flag that is set before the work, so a run
 * that recorded an error is not tried again.
 */
#include "import_and_export/export_formats.h"

#include "core/error_manager.h"
#include "import_and_export/builtin_export_filters.h"
#include "import_and_export/movie_export_options.h"
#include "script/script_writer.h"

bool flr_filter_register_export_file_formats_e() {
    static bool registered = false;
    if (registered) return em_error_occurred_f();
    registered = true;
    mof_movie_output_filter_register();
    sco_script_output_filter_register();
    gmf_gather_media_files_export_filter_register();
    return em_error_occurred_f();
}

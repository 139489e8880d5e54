// The program brought up headless as it starts, for the benches that drive its windows.
#pragma once

#include <cstdint>

#include "bench_events.h"
#include "core/environment_state.h"
#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "dance/dance_document.h"
#include "documents/document.h"
#include "windows/windows_install.h"
#include "file/file_formats.h"
#include "file/folders.h"
#include "gen/fraction.h"
#include "host/events/events.h"
#include "host/files/files.h"
#include "host/resources/resources.h"
#include "host/screen/screen.h"
#include "platform/dialog.h"
#include "platform/graphics_manager.h"
#include "platform/window.h"
#include "quaternion/matrix_stack.h"
#include "skeleton/skeleton_file.h"
#include "view_framework/view_windows.h"

// The managers, a headless screen of width x height, the window, dialog and document managers,
// the dance and skeleton document kinds and the skeleton services, in start-up's order.
inline void bench_headless_program_start(int16_t width, int16_t height, const char* title) {
    em_error_mgr_initialize_e();
    mm_memory_mgr_initialize();
    um_initialize();
    fr_fraction_math_init_e();
    hs_screen_open_e(HS_BACKEND_HEADLESS, width, height, title);
    bench_events_initialize();
    wm_initialize();
    dm_initialize();
    vw_initialize();
    dc_initialize();
    fm_file_kind_formats_register();
    dnd_dance_document_initialize();
    sdc_skeleton_document_initialize();
}

// All of the above, then the program's windows as start-up installs them: the drawn skeleton
// services, the program's own file (for its resources), the view framework and every window
// kind; the program is the active one.
inline void bench_headless_windows_start(int16_t width, int16_t height, const char* title) {
    bench_headless_program_start(width, height, title);
    gm_skeleton_services_install();
    int16_t volume = 0;
    int32_t folder = 0;
    hf_path_to_folder(hr_resources_folder(), volume, folder);
    const DIR_DIRECTORY_IDENTIFIER_TYPE resources{volume, folder};
    dir_directory_child_file_identifier_get_f(&resources, "zelvatrope", &en_application_file_identifier);
    vw_view_framework_install();
    wi_windows_install();
    en_active_set(true);
}

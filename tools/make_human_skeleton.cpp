// Writes the built-in figures into resources/: make_human_skeleton <resources folder>.
#include <cstdio>

#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "documents/document.h"
#include "file/file_formats.h"
#include "tools/human_figures.h"

int main(int argc, char** argv) {
    // The program name counts too, so one folder argument makes argc 2. Wrong usage exits with 2,
    // a failed write with 1.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <resources folder>\n", argv[0]);
        return 2;
    }
    em_error_mgr_initialize_e();
    mm_memory_mgr_initialize();
    dc_initialize();
    fm_file_kind_formats_register();
    if (!hfg_built_in_figures_write_f(argv[1])) {
        // The writer returns only false, so the reason has to be fetched from the error manager
        // set up above.
        char message[256];
        em_error_message_get(message, sizeof message);
        std::fprintf(stderr, "make_human_skeleton: %s\n", message);
        return 1;
    }
    return 0;
}

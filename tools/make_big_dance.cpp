// Writes a big dance for trying the program at scale:
//   make_big_dance <resources folder> <dance file> [dancers frames key-step]
// (20 dancers, 10,000 frames and a key on every frame unless given), e.g.
//   build/run/tools/make_big_dance resources /tmp/big.zvd
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "dance/dance_document.h"
#include "documents/document.h"
#include "file/file_formats.h"
#include "file/folders.h"
#include "gen/fraction.h"
#include "host/files/files.h"
#include "host/resources/resources.h"
#include "platform/graphics_manager.h"
#include "quaternion/matrix_stack.h"
#include "skeleton/skeleton_file.h"
#include "tools/big_dance.h"

namespace {

int fail(const char* what) {
    char message[256];
    em_error_message_get(message, sizeof message);
    std::fprintf(stderr, "make_big_dance: %s: %s\n", what, message);
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 6) {
        std::fprintf(stderr, "usage: %s <resources folder> <dance file> [dancers frames key-step]\n", argv[0]);
        return 2;
    }
    const int32_t dancers = argc == 6 ? std::atoi(argv[3]) : 20;
    const int32_t frames = argc == 6 ? std::atoi(argv[4]) : 10000;
    const int32_t step = argc == 6 ? std::atoi(argv[5]) : 1;
    em_error_mgr_initialize_e();
    mm_memory_mgr_initialize();
    fr_fraction_math_init_e();
    um_initialize();
    dc_initialize();
    fm_file_kind_formats_register();
    dnd_dance_document_initialize();
    sdc_skeleton_document_initialize();
    // The floor takes its colours from the program's colour map, as a new dance's does.
    hr_resources_load(argv[1]);
    gm_skeleton_services_install();
    const int32_t document = bd_big_dance_make_f(argv[1], dancers, frames, step);
    if (document == -1) return fail("making the dance");
    const std::filesystem::path file = std::filesystem::absolute(argv[2]);
    int16_t volume = 0;
    int32_t folder = 0;
    if (hf_path_to_folder(file.parent_path().string(), volume, folder) != 0) {
        std::fprintf(stderr, "make_big_dance: no folder %s\n", file.parent_path().c_str());
        return 1;
    }
    const DIR_DIRECTORY_IDENTIFIER_TYPE place{volume, folder};
    FM_FILE_IDENTIFIER_TYPE identifier{};
    dir_directory_child_file_identifier_get_f(&place, file.filename().c_str(), &identifier);
    if (dc_document_save_as_file_e(document, &identifier)) return fail("saving");
    dc_document_dispose_f(document, false);
    return 0;
}

// Writes the seed corpus: streams of a few trees the program makes, one file each.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "dt_data/dt_data.h"
#include "dt_data/dt_data_file.h"

namespace {

void save(const std::string& folder, const char* name, DT_DATA_HNDL root, bool references) {
    if (references) dtr_data_reference_storage_setup_f(root);
    Handle h = mm_handle_create_f(0);
    dt_data_handle_write_e(root, h);
    if (references) dtr_data_reference_restore_from_storage_f(root, false);
    std::string path = folder + "/" + name;
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(*h, 1, static_cast<size_t>(mm_handle_size_get_f(h)), f);
        std::fclose(f);
    }
    mm_handle_dispose(h);
    dt_data_dispose(root);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 1;
    setenv("XDG_STATE_HOME", "/tmp/zv-fuzz-state", 1);
    em_error_mgr_initialize_e();
    mm_memory_mgr_initialize();
    std::string folder = argv[1];

    save(folder, "empty_directory", dt_data_directory_create_f(DT_DATA_KIND_NULL), false);
    save(folder, "dance", dt_data_create_f(DT_DATA_KIND_DANCE, 1, 0), false);
    save(folder, "skeleton", dt_data_create_f(DT_DATA_KIND_SKELETON, 7, 0), false);

    DT_DATA_HNDL angles = dt_data_create_f(DT_DATA_KIND_KEY_BODY_ANGLES, 0, 3);
    save(folder, "key_body_angles", angles, false);

    DT_DATA_HNDL active = dt_data_create_f(DT_DATA_KIND_DATA_ACTIVE, 0, 2);
    save(folder, "active_array", active, false);

    DT_DATA_HNDL root = dt_data_directory_create_f(DT_DATA_KIND_NULL);
    DT_DATA_HNDL shared = dt_data_create_f(DT_DATA_KIND_SKELETON, 3, 0);
    for (int i = 0; i < 2; ++i) {
        DT_DATA_HNDL dancer = dt_data_directory_create_f(DT_DATA_KIND_DANCER);
        dt_data_element_hndl_insert_e(root, dancer, -1);
        if (i == 0)
            dt_data_element_hndl_insert_e(dancer, shared, -1);
        else
            dt_data_element_reference_insert_f(dancer, shared, -1, DT_REF_KIND_STORE_REFERENCES_ON_DISK);
    }
    save(folder, "shared_by_reference", root, true);
    return 0;
}

// Reads arbitrary bytes as the resource fork of a 3D model file (the first byte's low bit asks
// for its geometry too, the rest is the fork, carried by the file's companion with the model
// type) through the model importer, and uses every figure it gives. A refused file leaves an
// error on the stack; nothing may stay allocated after the list is disposed.
#include <cstdint>
#include <vector>

#include "document_setup.h"
#include "support/apple_double.h"
#include "swivel_import/swivel_import.h"

namespace {

std::string folder;
FM_FILE_IDENTIFIER_TYPE model;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    folder = fuzz_documents_start();
    model = fuzz_input_write(folder, "model", nullptr, 0);
    fuzz_live_baseline = hm_live_handle_count();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 20)) return 0;
    const std::vector<uint8_t> fork(data + 1, data + size);
    zv_test_companion_write(folder + "/model", SW_FILE_TYPE, SW_RESOURCE_TYPE, &fork);
    em_error_reset();
    DT_DATA_HNDL list = sw_swivel_file_read_f(&model, (data[0] & 1) != 0, "model");
    if (!list) {
        fuzz_check(em_error_occurred_f(), "a refused file leaves an error");
    } else {
        fuzz_check(!em_error_occurred_f(), "a read file leaves no error");
        for (int32_t i = 0; i < sk_skeleton_list_skeleton_count_get_f(list); ++i)
            fuzz_skeleton_use(sk_skeleton_list_skeleton_get_f(list, i));
        dt_data_dispose(list);
    }
    // Using a figure may load the human figure, which closes with the other documents.
    fuzz_documents_close_all();
    fuzz_handles_check();
    return 0;
}

// Reads arbitrary bytes as a model file, a file figures are taken from: the first byte chooses
// the file's name (modulo 6: a dance, a figure, a skeleton information file, an animation, a
// model and a name without an extension, which decide how it is read), whether geometry (bit 3)
// and animations (bit 4) are wanted, and whether (bit 5) a new dance of the file's figures is
// made of it, as the importer does; the rest is the file. Every figure read is used; a file
// that gives no dance leaves an error (one that gives no figures may not: its callers then say
// that no reader took it), and nothing may stay allocated.
#include <cstdint>
#include <vector>

#include "dance/dance.h"
#include "dance/dancer.h"
#include "document_setup.h"
#include "model_file/model_file.h"

namespace {

std::string folder;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    folder = fuzz_documents_start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 20)) return 0;
    static const char* const names[] = {"Input.zva", "Input.zvs", "Input.zvi", "Input.yqa", "Input.mod", "Input"};
    const int way = data[0] % 6;
    const bool geometry = (data[0] & 0x08) != 0, animations = (data[0] & 0x10) != 0, dance = (data[0] & 0x20) != 0;
    const FM_FILE_IDENTIFIER_TYPE file = fuzz_input_write(folder, names[way], data + 1, size - 1);
    em_error_reset();
    if (dance) {
        const int32_t document = mdf_model_file_document_read_f(&file);
        if (document == DC_NO_DOCUMENT) {
            fuzz_check(em_error_occurred_f(), "a file that gives no dance leaves an error");
        } else {
            fuzz_check(!em_error_occurred_f(), "a dance made leaves no error");
            for (int32_t i = 0; i < dn_dancer_count_get_f(document) && i < 16; ++i)
                fuzz_skeleton_use(dr_dancer_skeleton_get_f(dn_dancer_hndl_indexed_get_f(document, i)));
        }
    } else if (DT_DATA_HNDL list = mdf_model_file_read_e(&file, geometry, "Input", animations)) {
        fuzz_check(!em_error_occurred_f(), "figures read leave no error");
        for (int32_t i = 0; i < sk_skeleton_list_skeleton_count_get_f(list) && i < 16; ++i)
            fuzz_skeleton_use(sk_skeleton_list_skeleton_get_f(list, i));
        dt_data_dispose(list);
    }
    fuzz_documents_close_all();
    fuzz_handles_check();
    return 0;
}

// Reads arbitrary bytes as a dance's soundtrack record (the clock parameters a saved dance keeps)
// and takes from it the CD labels the soundtrack dialog shows, of either record version. Labels
// are at most 50 characters, ended; a record that is refused leaves an error and nothing
// allocated. (The record's file path is left alone: finding a file again is no part of the
// labels, and a damaged folder id there makes the search walk the whole disk.)
#include <cstdint>
#include <cstring>
#include <vector>

#include "document_setup.h"
#include "dt_data/dt_data_file.h"
#include "sound/soundtrack_choice.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_documents_start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    em_error_reset();
    std::vector<char> bytes(data, data + size);
    DT_DATA_PTR_CURSOR_TYPE cursor{bytes.data(), bytes.data() + bytes.size()};
    DT_DATA_HNDL record = dt_data_read_f(dt_data_read_function_ptr_read_e, reinterpret_cast<intptr_t>(&cursor));
    if (!record) {
        fuzz_check(em_error_occurred_f(), "a refused record leaves an error");
    } else {
        char first[MDC_LABEL_TEXT_LENGTH + 1], second[MDC_LABEL_TEXT_LENGTH + 1];
        std::memset(first, 0xde, sizeof first);
        std::memset(second, 0xde, sizeof second);
        mdc_cd_labels_get_f(dt_data_field_hndl_get_f(record, MDC_LABEL_KIND), first, second);
        fuzz_check(std::memchr(first, 0, sizeof first) && std::memchr(second, 0, sizeof second), "labels are ended");
        dt_data_dispose(record);
    }
    em_error_reset();
    fuzz_handles_check();
    return 0;
}

// Drives the random edit-sequence tester of the edit tests from fuzz input: the input's bytes
// are the sequence's choices (the dance it builds, the edits, their parameters, the allocations
// made to fail). A step whose undo or redo does not give back the dance byte for byte, a failed
// step that changed it, or a record left behind stops the run with what went wrong. Any bytes
// make a sequence, the longer the input the longer the sequence: long runs want -len_control=0,
// and TMPDIR=/dev/shm, as the dance is saved after every sequence.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "../tests/model/edit_motion/edit_sequence.h"
#include "document_setup.h"

namespace {

std::string folder;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    folder = fuzz_documents_start();
    std::atexit(edit_sequence::edit_sequence_tear_down);
    edit_sequence::edit_sequence_set_up(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > 4096) return 0;
    edit_sequence::byte_choices_class choices(data, size);
    std::vector<std::string> log;
    const std::string problem = edit_sequence::edit_sequence_run(choices, 24, &log);
    if (problem.empty()) return 0;
    for (const std::string& step : log) std::fprintf(stderr, "%s\n", step.c_str());
    std::fprintf(stderr, "%s\n", problem.c_str());
    std::abort();
}

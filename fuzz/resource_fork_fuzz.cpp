// Reads arbitrary bytes as the companion "._name" of a file, as a model file's resources and
// Finder information are read: the file's type and creator, its resource fork, and the
// resources of the type the model importer reads and of another. Every resource given lies
// within the fork, and together they hold no more bytes than it: a damaged map never makes the
// reader copy more than the file holds.
#include <cstdint>
#include <vector>

#include "fuzz_support.h"
#include "host/files/files.h"

namespace {

constexpr uint32_t kSwiv = 0x53574956; // 'SWIV'
constexpr uint32_t kText = 0x54455854; // 'TEXT'

std::string folder;
int16_t volume = 0;
int32_t folder_id = 0;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    folder = fuzz_folder_make("zv-fuzz-fork");
    fuzz_file_write(folder + "/model", nullptr, 0);
    fuzz_check(hf_path_to_folder(folder, volume, folder_id) == HF_NO_ERR, "the folder is found");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    fuzz_file_write(folder + "/._model", data, size);
    HF_CATALOG_INFO info;
    fuzz_check(hf_catalog_get(volume, folder_id, "model", info) == HF_NO_ERR, "the file itself is there");
    std::vector<uint8_t> fork;
    if (hf_resource_fork_read(volume, folder_id, "model", fork) != HF_NO_ERR) {
        fuzz_check(fork.empty(), "no fork read, none given");
        return 0;
    }
    fuzz_check(fork.size() <= size, "the fork lies within its companion");
    for (const uint32_t type : {kSwiv, kText}) {
        std::vector<HF_RESOURCE> resources;
        if (hf_resources_get(fork, type, resources) != HF_NO_ERR) {
            fuzz_check(resources.empty(), "a damaged map gives nothing");
            continue;
        }
        size_t held = 0;
        for (const HF_RESOURCE& r : resources) held += 4 + r.data.size();
        fuzz_check(held <= fork.size(), "the resources hold no more than the fork");
    }
    return 0;
}

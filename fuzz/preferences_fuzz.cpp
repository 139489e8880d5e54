// Reads arbitrary bytes as the preferences file at start and uses the preferences as a session
// does: the general record and units, stored records by kind, three recent places and a recent
// file with its folder; then quits (the preferences saved quietly) and starts again. The first
// start must have read the input: a damaged one is kept aside as it was (the user told once), a
// good one gives back the records stored by kind that the same bytes read alone hold.
// The second start must read what the first saved without a word. Nothing may stay allocated
// after the quit. The preferences folder is emptied between inputs, never made anew: the
// program knows it by its folder number, which a new folder would not have.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/platform_services.h"
#include "document_setup.h"
#include "documents/preferences.h"

namespace {

std::string folder;
std::string preferences_folder;
std::vector<FM_FILE_IDENTIFIER_TYPE> places;
int32_t told = 0;

constexpr int32_t kOwnKind = fourcc("FUZZ");

// The records a session stores by kind: the fuzzer's own, and the window placement the seeds hold.
constexpr int32_t kStoredKinds[] = {kOwnKind, fourcc("WPLC")};

// The data of each stored kind under the preferences root (empty where it holds none, or no root).
std::vector<std::string> stored_records(DT_DATA_HNDL root) {
    std::vector<std::string> records;
    for (const int32_t kind : kStoredKinds) {
        std::string data;
        if (DT_DATA_HNDL record = root ? dt_data_field_hndl_get_f(root, kind) : DT_DATA_HNDL{}) {
            data.resize(size_t(std::max(0, dt_data_fixed_size_data_get_f(record, nullptr, 0))));
            dt_data_fixed_size_data_get_f(record, data.data(), int32_t(data.size()));
        }
        records.push_back(data);
    }
    return records;
}

// The stored records of the input read alone as a preferences document (from a copy beside the
// documents); none when it reads as no preferences.
std::vector<std::string> stored_records_alone(const uint8_t* data, size_t size) {
    FM_FILE_IDENTIFIER_TYPE copy = fuzz_input_write(folder, "Read alone", data, size);
    copy.file_kind = PF_FILE_KIND;
    const int32_t id = dc_document_read_f(&copy, FM_READ_ONLY);
    const bool preferences = id != DC_NO_DOCUMENT && dc_document_kind_get_f(id) == DC_KIND_PREFERENCES;
    std::vector<std::string> records = stored_records(preferences ? dc_document_data_hndl_get_f(id) : DT_DATA_HNDL{});
    if (id != DC_NO_DOCUMENT) dc_document_dispose_f(id, false);
    em_error_reset();
    return records;
}

// The files the start left in the preferences folder beside the preferences file and the
// resume file: the damaged ones it set aside.
std::vector<std::filesystem::path> set_aside(const std::string& name) {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(preferences_folder))
        if (entry.path().filename() != name && entry.path().filename().string().find("(damaged)") != std::string::npos)
            found.push_back(entry.path());
    return found;
}

// Quits: every document closed as quitting closes it, the preferences saved quietly.
void quit() {
    for (int32_t id = 0; id < DC_DOCUMENT_COUNT; ++id)
        if (dc_document_hndl_get_f(id)) dc_document_dispose_f(id, true);
    em_error_reset();
}

// A session's use of the preferences.
void session() {
    pf_preferences_units_get_f();
    char units[256];
    pf_preferences_units_name_get_f(units);
    char bytes[64];
    pf_preferences_data_get_f(kOwnKind, bytes, sizeof bytes);
    pf_preferences_data_set_f(kOwnKind, "placement", 9);
    for (const FM_FILE_IDENTIFIER_TYPE& place : places) pf_preferences_recent_place_add_f(&place);
    pf_preferences_recent_file_and_parent_add_f(&places[0]);
    fuzz_check(dt_data_verify_f(pf_preferences_directory_hndl_get_f(), nullptr), "the preferences stay sound");
    em_error_reset();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    folder = fuzz_documents_start();
    preferences_folder = fuzz_preferences_start();
    for (const char* place : {"One", "Two", "Three"}) places.push_back(fuzz_input_write(folder, place, nullptr, 0));
    PS_PLATFORM_SERVICES services{};
    services.alert_error_message = [](const char*) { ++told; };
    ps_platform_services.install(services);
    // A first start and quit, as the program's first run makes its preferences.
    em_error_reset();
    pf_preferences_initialize_e();
    quit();
    fuzz_live_baseline = hm_live_handle_count();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    for (const auto& entry : std::filesystem::directory_iterator(preferences_folder))
        std::filesystem::remove_all(entry.path());
    char name[256];
    st_string_get_f(name, PF_STRING_FILE_NAME);
    const std::vector<std::string> alone = stored_records_alone(data, size);
    fuzz_file_write(preferences_folder + "/" + name, data, size);
    em_error_reset();
    const int32_t told_first = told;
    fuzz_check(!pf_preferences_initialize_e(), "preferences are had from any file");
    const std::vector<std::filesystem::path> damaged = set_aside(name);
    if (!damaged.empty()) {
        fuzz_check(damaged.size() == 1 && told > told_first, "a damaged file is set aside once, the user told");
        std::ifstream kept(damaged[0], std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(kept), {}};
        fuzz_check(bytes.size() == size && std::memcmp(bytes.data(), data, size) == 0, "set aside as it was");
    } else {
        fuzz_check(stored_records(pf_preferences_directory_hndl_get_f()) == alone,
                   "the input's records are given back");
    }
    session();
    quit();
    const int32_t told_before = told;
    fuzz_check(!pf_preferences_initialize_e(), "the saved preferences are had again");
    fuzz_check(told == told_before, "the saved preferences read without a word");
    quit();
    fuzz_handles_check();
    return 0;
}

// Reads arbitrary bytes as the preferences file at start and uses the preferences as a session
// does: the general record and units, stored records by kind, three recent places and a recent
// file with its folder; then quits (the preferences saved quietly) and starts again. The first
// start may find the file damaged (it is then kept aside and the user told once); the second
// must read what the first saved without a word. Nothing may stay allocated after the quit.
#include <cstdint>
#include <filesystem>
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
    std::error_code ignored;
    std::filesystem::remove_all(preferences_folder, ignored);
    std::filesystem::create_directories(preferences_folder);
    char name[256];
    st_string_get_f(name, PF_STRING_FILE_NAME);
    fuzz_file_write(preferences_folder + "/" + name, data, size);
    em_error_reset();
    fuzz_check(!pf_preferences_initialize_e(), "preferences are had from any file");
    session();
    quit();
    const int32_t told_before = told;
    fuzz_check(!pf_preferences_initialize_e(), "the saved preferences are had again");
    fuzz_check(told == told_before, "the saved preferences read without a word");
    quit();
    fuzz_handles_check();
    return 0;
}

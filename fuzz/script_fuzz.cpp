// Runs arbitrary bytes as a script file in the program started as it starts (headless): a new
// dance is made, the script runs against it as Open Script runs it, and every document it made
// or opened is closed. Its lines set keys, add figures, open files and run menu commands by
// name; dialogs and alerts they bring up are answered as a user who has gone away answers them.
// The script's result says how it ended; nothing may crash, hang or leak.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/environment.h"
#include "app/file_commands.h"
#include "app/platform_start.h"
#include "app/script_reader.h"
#include "app/startup.h"
#include "core/command_manager.h"
#include "core/environment_state.h"
#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "documents/document.h"
#include "file/file_manager.h"
#include "fuzz_support.h"

namespace {

std::string folder;
FM_FILE_IDENTIFIER_TYPE script;
std::vector<int32_t> kept;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    folder = fuzz_folder_make("zv-fuzz-script");
    setenv("XDG_STATE_HOME", (folder + "/state").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
    setenv("ZV_RESOURCES", ZV_RESOURCE_DIR, 0);
    setenv("ZV_HEADLESS", "1", 1);
    em_error_mgr_initialize_e();
    mm_memory_mgr_initialize();
    aps_platform_start({});
    en_enviroment_initialize();
    fuzz_check(!in_initialize(), "the program starts");
    em_error_reset();
    en_active_set(true);
    fuzz_file_write(folder + "/Input.scp", nullptr, 0);
    fuzz_check(fm_file_identifier_path_set_f(&script, (folder + "/Input.scp").c_str()), "the script's file");
    for (int32_t id = 0; id < DC_DOCUMENT_COUNT; ++id)
        if (dc_document_hndl_get_f(id)) kept.push_back(id);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) return 0;
    fuzz_check(cm_command_execute(FC_COMMAND_NEW) == 1, "a new dance");
    fuzz_file_write(folder + "/Input.scp", data, size);
    em_error_reset();
    scp_script_file_do(&script);
    em_error_reset();
    for (int32_t id = 0; id < DC_DOCUMENT_COUNT; ++id)
        if (dc_document_hndl_get_f(id) && std::find(kept.begin(), kept.end(), id) == kept.end())
            while (dc_document_hndl_get_f(id)) dc_document_dispose_f(id, true);
    em_error_reset();
    return 0;
}

// Zelvatrope: the application's entry. Files named on the command line open as documents, or
// with --print are opened and printed; --no-plug-ins starts it without plug-ins. Started by itself as a plug-in probe, it probes.
#include <cstring>
#include <string>
#include <vector>

#include "app/platform_start.h"
#include "app/startup.h"
#include "core/environment_state.h"
#include "external_code_interface/plug_in_checks.h"
#include "host/memory/memory.h"
#include "host/screen/screen.h"

namespace {

constexpr const char* kNoPlugInsOption = "--no-plug-ins";
constexpr const char* kPrintOption = "--print";

} // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], PCK_PROBE_OPTION) == 0)
        apl_plug_in_probe_main(argv[2], argc >= 4 && std::strcmp(argv[3], PCK_COMPONENTS_ONLY_OPTION) == 0);
    hm_heap_prepare();
    std::vector<std::string> files;
    bool print = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], kNoPlugInsOption) == 0)
            en_plug_ins_off = true;
        else if (std::strcmp(argv[i], kPrintOption) == 0)
            print = true;
        else
            files.push_back(argv[i]);
    }
    aps_platform_start(files, print);
    // Without a display nobody scripts the input: the program's waits sleep in real time.
    hs_headless_real_time_set(true);
    apl_application_main();
}

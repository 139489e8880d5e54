// Zelvatrope: the application's entry. Files named on the command line open as documents.
#include <string>
#include <vector>

#include "app/platform_start.h"
#include "app/startup.h"
#include "host/screen/screen.h"

int main(int argc, char** argv) {
    aps_platform_start(std::vector<std::string>(argv + 1, argv + argc));
    // Without a display nobody scripts the input: the program's waits sleep in real time.
    hs_headless_real_time_set(true);
    apl_application_main();
}

// Zelvatrope: the application's entry. Files named on the command line open as documents.
#include <string>
#include <vector>

#include "app/platform_start.h"
#include "app/startup.h"

int main(int argc, char** argv) {
    aps_platform_start(std::vector<std::string>(argv + 1, argv + argc));
    apl_application_main();
}

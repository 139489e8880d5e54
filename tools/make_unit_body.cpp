// Writes the unit body's data: make_unit_body <resources folder>. Run it again
// (build/<dir>/tools/make_unit_body resources) when tests/tools reports that the committed file
// differs from what the program now writes.
#include <cstdio>
#include <string>

#include "tools/unit_body_data.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <resources folder>\n", argv[0]);
        return 2;
    }
    const std::string path = std::string(argv[1]) + "/figures/unit_body.json";
    if (!ubd_unit_body_resource_write_f(path)) {
        std::fprintf(stderr, "make_unit_body: cannot write %s\n", path.c_str());
        return 1;
    }
    return 0;
}

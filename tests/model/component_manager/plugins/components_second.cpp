// A component library of one input filter of kind 2 ('TSTB').
#include "test_components.h"

namespace {

using namespace test_components;

input_filter model_input(INTF_ID_INPUT_FILTER, {fourcc("tinB"), "Test Models", 2, fourcc("TSTB"), "tstb", 0});
container library_container({&model_input});

} // namespace

extern "C" __attribute__((visibility("default"))) cca_component_container_intf* cca_container_ptr_get_f() {
    return &library_container;
}

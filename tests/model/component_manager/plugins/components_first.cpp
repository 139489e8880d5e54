// A component library of four components, in this order: an input filter of kind 3 ('TSTA'),
// a renderer, an output filter of kind 1 ('TSTO'), and a renderer asking to be the default.
#include "test_components.h"

namespace {

using namespace test_components;

input_filter figure_input(INTF_ID_INPUT_FILTER, {fourcc("tinA"), "Test Figures", 3, fourcc("TSTA"), "tsta", 0});
recording_renderer plain;
output_filter document_output(INTF_ID_OUTPUT_FILTER, {fourcc("tout"), "Test Output", 1, fourcc("TSTO"), "tsto", 0});
recording_renderer wanting;
container library_container({&figure_input, renderer(plain, "Recording Renderer", fourcc("rrec"), false),
                             &document_output, renderer(wanting, "Default Recording Renderer", fourcc("rdef"), true)});

} // namespace

extern "C" __attribute__((visibility("default"))) cca_component_container_intf* cca_container_ptr_get_f() {
    return &library_container;
}

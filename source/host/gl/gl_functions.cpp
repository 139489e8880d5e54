#include "host/gl/gl_functions.h"

#include <string>
#include <vector>

namespace {

HGL_FUNCTIONS_TYPE loaded;

} // namespace

bool hgl_library_load_f() {
    static const bool ok =
        hc_library_table_load_f(&loaded, {"libGL.so.1", "libGLU.so.1"}, {HGL_FUNCTIONS(HC_FUNCTION_NAME)});
    return ok;
}

const HGL_FUNCTIONS_TYPE& hgl_gl() { return loaded; }

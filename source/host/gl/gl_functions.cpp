/*
 * Fetches the table of OpenGL and GLU functions once from the system's libraries and hands out
 * that same table.
 */
#include "host/gl/gl_functions.h"

namespace {

const HGL_FUNCTIONS_TYPE* table() {
    return hc_library_table_once_f<HGL_FUNCTIONS_TYPE>({"libGL.so.1", "libGLU.so.1"},
                                                       {HGL_FUNCTIONS(HC_FUNCTION_NAME)});
}

} // namespace

bool hgl_library_load_f() { return table() != nullptr; }

const HGL_FUNCTIONS_TYPE& hgl_gl() { return *table(); }

/* A test plug-in linked against a library of its own (own_library), which the loader finds by
 * the plug-in's run path in "libraries" beside the plug-in's folder. On 'LIBS' it appends what
 * the library says to the file named by ZV_TEST_PLUGIN_LOG. */
#include <stdio.h>
#include <stdlib.h>

#include "zelvatrope_plugin.h"

ZV_PLUGIN_INTERFACE_VERSION_DEFINE;

const char* own_library_greeting(void);

ZV_PLUGIN_EXPORT int32_t main_long(int32_t selector, zv_word a1, zv_word a2, zv_word a3, zv_word a4, zv_word a5,
                                   zv_word a6, zv_word a7, zv_word a8) {
    (void)a1, (void)a2, (void)a3, (void)a4, (void)a5, (void)a6, (void)a7, (void)a8;
    const char* path = getenv("ZV_TEST_PLUGIN_LOG");
    FILE* out = selector == ZV_SELECTOR_LIBRARY_START && path ? fopen(path, "a") : NULL;
    if (out) {
        fprintf(out, "own library LIBS: %s\n", own_library_greeting());
        fclose(out);
    }
    return ZV_ANSWER_NOT_HANDLED;
}

/* A plug-in made for the next major interface version: it must never be called. Were it
 * called, it would leave a line in the file named by ZV_TEST_PLUGIN_LOG. */
#include <stdio.h>
#include <stdlib.h>

#include "zelvatrope_plugin.h"

ZV_PLUGIN_EXPORT const int32_t zv_plugin_interface_version =
    ((ZV_PLUGIN_INTERFACE_MAJOR + 1) << 16) | ZV_PLUGIN_INTERFACE_MINOR;

ZV_PLUGIN_EXPORT int32_t main(int32_t selector, zv_word a1, zv_word a2, zv_word a3, zv_word a4, zv_word a5, zv_word a6,
                              zv_word a7, zv_word a8) {
    (void)a1, (void)a2, (void)a3, (void)a4, (void)a5, (void)a6, (void)a7, (void)a8;
    const char* path = getenv("ZV_TEST_PLUGIN_LOG");
    FILE* out = path ? fopen(path, "a") : NULL;
    if (out) {
        fprintf(out, "other version called %d\n", (int)selector);
        fclose(out);
    }
    return 0;
}

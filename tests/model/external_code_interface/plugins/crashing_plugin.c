/* A test plug-in that crashes when it is greeted ('LIBS'), as a broken plug-in may. It notes the
 * greeting in ZV_TEST_PLUGIN_LOG first, so a test can tell whether it ran at all. */
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>

#include "zelvatrope_plugin.h"

ZV_PLUGIN_INTERFACE_VERSION_DEFINE;

ZV_PLUGIN_EXPORT int32_t main_long(int32_t selector, zv_word a1, zv_word a2, zv_word a3, zv_word a4, zv_word a5,
                                   zv_word a6, zv_word a7, zv_word a8) {
    (void)a1, (void)a2, (void)a3, (void)a4, (void)a5, (void)a6, (void)a7, (void)a8;
    if (selector == ZV_SELECTOR_LIBRARY_START) {
        const char* path = getenv("ZV_TEST_PLUGIN_LOG");
        FILE* out = path ? fopen(path, "a") : NULL;
        if (out) fputs("crashing LIBS\n", out), fclose(out);
        raise(SIGSEGV);
    }
    return ZV_ANSWER_NOT_HANDLED;
}

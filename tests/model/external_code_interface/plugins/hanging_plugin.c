/* A test plug-in that never answers its greeting ('LIBS'). */
#include <unistd.h>

#include "zelvatrope_plugin.h"

ZV_PLUGIN_INTERFACE_VERSION_DEFINE;

ZV_PLUGIN_EXPORT int32_t main_long(int32_t selector, zv_word a1, zv_word a2, zv_word a3, zv_word a4, zv_word a5,
                                   zv_word a6, zv_word a7, zv_word a8) {
    (void)a1, (void)a2, (void)a3, (void)a4, (void)a5, (void)a6, (void)a7, (void)a8;
    while (selector == ZV_SELECTOR_LIBRARY_START) sleep(1);
    /* Reached only for other selectors. Nothing in the loop changes the selector, so once the
       greeting arrives the sleep is repeated for good. */
    return ZV_ANSWER_NOT_HANDLED;
}

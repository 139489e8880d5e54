/* A test plug-in whose library constructor crashes: loading it is enough. */
#include <signal.h>

#include "zelvatrope_plugin.h"

ZV_PLUGIN_INTERFACE_VERSION_DEFINE;

__attribute__((constructor)) static void crash_when_loaded(void) { raise(SIGSEGV); }

ZV_PLUGIN_EXPORT int32_t main_long(int32_t selector, zv_word a1, zv_word a2, zv_word a3, zv_word a4, zv_word a5,
                                   zv_word a6, zv_word a7, zv_word a8) {
    (void)selector, (void)a1, (void)a2, (void)a3, (void)a4, (void)a5, (void)a6, (void)a7, (void)a8;
    return ZV_ANSWER_NOT_HANDLED;
}

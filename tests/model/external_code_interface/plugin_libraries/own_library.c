/* The library of its own that own_library_plugin needs. Built also, under the same soname, as
 * new versions whose constructor crashes (ZV_TEST_OWN_LIBRARY_CRASHING) or never returns
 * (ZV_TEST_OWN_LIBRARY_HANGING). */
#include <signal.h>
#include <unistd.h>

#ifdef ZV_TEST_OWN_LIBRARY_CRASHING
__attribute__((constructor)) static void crash_when_loaded(void) { raise(SIGSEGV); }
#endif
#ifdef ZV_TEST_OWN_LIBRARY_HANGING
__attribute__((constructor)) static void hang_when_loaded(void) {
    for (;;) pause();
}
#endif

const char* own_library_greeting(void) { return "hello from its own library"; }

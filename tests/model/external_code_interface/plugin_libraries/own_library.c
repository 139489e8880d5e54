/* The library of its own that own_library_plugin needs. Built also with
 * ZV_TEST_CRASH_WHEN_LOADED, under the same soname: a new version whose constructor crashes. */
#include <signal.h>

#ifdef ZV_TEST_CRASH_WHEN_LOADED
__attribute__((constructor)) static void crash_when_loaded(void) { raise(SIGSEGV); }
#endif

const char* own_library_greeting(void) { return "hello from its own library"; }

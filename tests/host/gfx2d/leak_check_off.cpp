// fontconfig and pango keep caches for the life of the process that the leak checker would
// report as leaks; leak checking is switched off for this test program.
#if defined(__SANITIZE_ADDRESS__)
extern "C" int __lsan_is_turned_off() { return 1; }
#endif

// Fontconfig keeps its caches to the end of the process; the views' text brings it in.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

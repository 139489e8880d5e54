// The screenshot test opens the SDL2 backend, whose dynamically loaded drivers leave their
// allocations behind when they are unloaded, and draws text through fontconfig, which keeps its
// caches to the end of the process: neither is ours, so this program does not check for leaks
// (records are still counted by the fixtures).
extern "C" int __lsan_is_turned_off() { return 1; }

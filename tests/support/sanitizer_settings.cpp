// What the sanitizer build links into each program, the game included: libraries stay mapped until the
// end, and the leaks that belong to system libraries are named here.

// LeakSanitizer looks for pointers in the data of the libraries still mapped at exit: once SDL had unloaded
// its drivers and Mesa its own, the blocks they keep in their globals would read as leaks, and their
// frames could not be told by library name.
extern "C" int dlclose(void*) {
    return 0;
}

// One rule per library; the game calls none of these directly, so none of them can hide a block that the
// game itself loses.
extern "C" const char* __lsan_default_suppressions() {
    // D-Bus: a buffer it reads into while SDL connects to the session bus at start-up, and never frees.
    return "leak:libdbus-1.so.3\n";
}

// A suppressed leak is no news: the game's standard error stays as it would be.
extern "C" const char* __lsan_default_options() {
    return "print_suppressions=0";
}

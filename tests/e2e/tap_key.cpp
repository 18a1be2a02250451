// tap_key DISPLAY NAME KEY: presses and releases a key on the window of that name on an X display, as a
// player does, each once the game has read it and drawn frames since. The package tests end the game with
// it, through tests/support/escape_on_title.sh.
#include "x_harness.h"

#include <X11/Xlib.h>

#include <cstdio>

namespace {

constexpr int windowTimeoutMs = 30000;

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: tap_key DISPLAY NAME KEY\n");
        return 2;
    }
    KeySym key = XStringToKeysym(argv[3]);
    if (key == NoSymbol) {
        std::fprintf(stderr, "tap_key: no key is named %s\n", argv[3]);
        return 2;
    }
    Display* display = connectTo(argv[1]);
    if (display == nullptr) {
        std::fprintf(stderr, "tap_key: cannot reach the display %s\n", argv[1]);
        return 1;
    }
    Window window = 0;
    if (!waitUntil([&] { return (window = findWindow(display, argv[2])) != 0; }, windowTimeoutMs)) {
        std::fprintf(stderr, "tap_key: no window named \"%s\" on %s\n", argv[2], argv[1]);
        XCloseDisplay(display);
        return 1;
    }
    focusWindow(display, window);
    bool seen = tapKey(display, key, window);
    XCloseDisplay(display);
    if (!seen) {
        std::fprintf(stderr, "tap_key: the game did not read %s, or drew no frames after it\n", argv[3]);
        return 1;
    }
    return 0;
}

// Posts a window message to the game window, found by its class "OpenGL", as another program on the
// user's desktop would: post_message 1025 asks for the full-screen toggle, post_message 16 closes it.
// The end-to-end tests of the Windows program run it under Wine beside the game.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: post_message MESSAGE\n");
        return 2;
    }
    UINT message = static_cast<UINT>(std::strtoul(argv[1], nullptr, 0));
    HWND game = FindWindowA("OpenGL", nullptr);
    if (game == nullptr) {
        std::fprintf(stderr, "post_message: no window of class OpenGL\n");
        return 1;
    }
    if (!PostMessageA(game, message, 0, 0)) {
        std::fprintf(stderr, "post_message: PostMessageA failed (%lu)\n", GetLastError());
        return 1;
    }
    return 0;
}

// Another program on the game's desktop, as the end-to-end tests of the Windows program run it under Wine
// beside the game. It finds the game window by its class "OpenGL":
//   post_message MESSAGE   posts the message to it: 1025 asks for the full-screen toggle, 16 closes it;
//   post_message active    waits until it is the foreground window, the one that the keyboard reaches.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr DWORD activeTimeoutMs = 60000;
constexpr DWORD pollMs = 10;

int awaitActive() {
    DWORD start = GetTickCount();
    while (GetTickCount() - start < activeTimeoutMs) {
        HWND game = FindWindowA("OpenGL", nullptr);
        if (game != nullptr && GetForegroundWindow() == game) {
            return 0;
        }
        Sleep(pollMs);
    }
    std::fprintf(stderr, "post_message: the game window did not become the foreground window\n");
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: post_message MESSAGE | active\n");
        return 2;
    }
    if (std::strcmp(argv[1], "active") == 0) {
        return awaitActive();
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

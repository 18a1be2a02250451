// The game window, its GL context and display mode on Win32 and WGL, and the window procedure that turns
// its messages into the game's inputs; the entry point and the shell tests call these.
#pragma once

#include "core/match.h"
#include "render/win32_headers.h"
#include "shell/frame.h"

#include <cstdint>

struct AppRecord {
    HINSTANCE instance;
    const char* className;
};

struct WindowRecord {
    KeyTable* keys;
    HWND windowHandle;
    HDC deviceContext;
    HGLRC glContext;
    AppRecord* app;
    const char* title;
    std::int32_t width;
    std::int32_t height;
    std::int32_t colorBits;
    std::int32_t fullScreen;
    std::int32_t visible;
};

// The application loop's two flags: another pass follows the current one while keepRunning is set, and
// fullScreenRequest is the mode it asks for.
extern bool keepRunning;
extern bool fullScreenRequest;
// The tick count when the program started; frame times count from it.
extern std::uint32_t startTick;

bool registerWindowClass(AppRecord& app, WNDPROC windowProcedure);
bool switchDisplayMode(std::int32_t width, std::int32_t height, std::int32_t bits);
bool createGameWindow(WindowRecord& window);
void destroyGameWindow(WindowRecord& window);
// Gives the desktop its display mode and the cursor back when a full-screen window has taken them.
void restoreDisplay(const WindowRecord& window);

LRESULT CALLBACK windowProc(HWND windowHandle, UINT message, WPARAM wParam, LPARAM lParam);
// Ends the pump of the current pass and the loop after it.
void postQuit(WindowRecord& window);

// A box with no owner, captioned "Error", with the exclamation icon.
void showErrorMessage(const char* text);

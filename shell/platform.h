// The contract that each desktop platform's shell fulfils in a backend file of its own: the records of the
// game window and the fixed list of what the application loop in shell.cpp and the window procedures ask of
// the window system.
#pragma once

#include "core/match.h"

// The platform's own types, from the folder that the build puts on the include path for it (sdl/ or win32/):
// InstanceHandle, WindowHandles, WindowProcedure and the platform's windowProc.
#include "platform_types.h"

#include <cstdint>

// What the window class needs.
struct AppRecord {
    InstanceHandle instance;
    const char* className;
};

// The game window's description and its live handles, reused by every window the loop makes.
struct WindowRecord {
    KeyTable* keys;
    // The window, its device context and its GL context; all null while there is no window.
    WindowHandles handles;
    AppRecord* app;
    const char* title;
    std::int32_t width;
    std::int32_t height;
    std::int32_t colorBits;
    bool fullScreen;
    bool visible;
};

// The window that the loop asks for once it knows whether the display mode switched.
enum class WindowStyle {
    // Over the whole display, in the mode just switched to, with the cursor hidden.
    FullScreen,
    // Framed, with the full-screen size as its outer size: the client area is smaller by the frame.
    RefusedFullScreen,
    // Framed around a client area of the record's size.
    Windowed,
};

// False when refused; the loop says so.
bool registerWindowClass(AppRecord& app, WindowProcedure windowProcedure);
void unregisterWindowClass(AppRecord& app);
// True only when the mode is the game's, for the full-screen window made next.
bool switchDisplayMode(std::int32_t width, std::int32_t height, std::int32_t bits);
// False with every handle null again.
bool createWindowOfStyle(WindowRecord& window, WindowStyle style);
void destroyGameWindow(WindowRecord& window);
// Gives the desktop its display mode and the cursor back when a full-screen window has taken them, for a
// process that ends past the loop's teardown.
void restoreDisplay(WindowRecord& window);

// Dispatches the game window's messages, and runs its frames while it is visible, until the quit message.
void pumpMessages(WindowRecord& window);
// Posts the quit message to the game window itself, not to the thread, which ends its pump.
void postQuitToWindow(const WindowRecord& window);
void swapBuffers(const WindowRecord& window);

// A box with no owner, captioned "Error", with the exclamation icon; where none can be shown, the text goes
// to standard error.
void showErrorMessage(const char* text);

// The game window, its GL context and display mode, and the messages posted to it, on SDL2; the entry point
// calls these.
#pragma once

#include "core/match.h"
#include "shell/frame.h"

#include <SDL.h>

#include <cstdint>

// Stands in for the window class: the video subsystem is started under this name.
struct AppRecord {
    void* instance;
    const char* className;
};

struct WindowRecord {
    KeyTable* keys;
    SDL_Window* windowHandle;
    // The drawable the context is made current on and swapped: under SDL, the window itself.
    SDL_Window* deviceContext;
    SDL_GLContext glContext;
    AppRecord* app;
    const char* title;
    std::int32_t width;
    std::int32_t height;
    std::int32_t colorBits;
    std::int32_t fullScreen;
    std::int32_t visible;
};

// Handles one event addressed to the game window, as a window procedure does.
typedef void (*WindowProcedure)(WindowRecord& window, const SDL_Event& event);

// What the loop posts to its own window; both travel through the event queue.
enum class PostedMessage : std::int32_t { Quit = 0, ToggleFullScreen = 1 };

bool registerWindowClass(AppRecord& app, WindowProcedure windowProcedure);
void unregisterWindowClass(AppRecord& app);
bool switchDisplayMode(std::int32_t width, std::int32_t height, std::int32_t bits);
bool createGameWindow(WindowRecord& window);
void destroyGameWindow(WindowRecord& window);

void postMessage(const WindowRecord& window, PostedMessage message);
bool isPostedMessage(const SDL_Event& event, PostedMessage message);
// Takes the next event meant for the game window, dropping those of windows already gone and the key
// releases that SDL makes up when the window loses the keyboard focus. False when none waits.
bool peekMessage(const WindowRecord& window, SDL_Event& event);
void dispatchMessage(WindowRecord& window, const SDL_Event& event);
// Sleeps until an event arrives, or briefly, so that a toggle request raised by a signal is still seen.
void waitMessage();
void swapBuffers(const WindowRecord& window);

// A warning box captioned "Error" with no owner; standard error when no box can be shown.
void showErrorMessage(const char* text);

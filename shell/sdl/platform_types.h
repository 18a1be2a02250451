// The types that the shell's contract leaves to SDL2, and its window procedure; shell/platform.h includes it
// on Linux.
#pragma once

#include <SDL.h>

struct WindowRecord;

// SDL has no module instance; the video subsystem stands in for the window class.
typedef void* InstanceHandle;

struct WindowHandles {
    SDL_Window* windowHandle;
    // The drawable the context is made current on and swapped: under SDL, the window itself.
    SDL_Window* deviceContext;
    SDL_GLContext glContext;
};

// Handles one event addressed to the game window.
typedef void (*WindowProcedure)(WindowRecord& window, const SDL_Event& event);

void windowProc(WindowRecord& window, const SDL_Event& event);

// What the SDL shell does in the window system's own terms: it notices when another client takes the game
// window away, so that the shell can treat it as a close, and frees what SDL leaves behind of a window; the
// SDL shell calls it. Only X11 lets another client take a window, or needs the freeing.
#pragma once

#include <SDL.h>

// Before SDL starts its video, and again once it has: the watch covers every connection SDL opens.
void startLostWindowWatch();
void placeLostWindowWatchAfterVideoStart();
// Once SDL has let go of its connections.
void stopLostWindowWatch();

// Watches this window from now on, and forgets the one before.
void watchWindow(SDL_Window* window);
bool windowLost();
// SDL waits for a window that it destroys to be hidden first, which a lost window never is.
void prepareLostWindowDestruction();
// Once SDL has destroyed the watched window: SDL makes a colormap for each GL window and leaves it in the
// server.
void freeWindowColormap();

// Notices when another client of the window system takes the game window away, so that the SDL shell can
// treat it as a close; the SDL shell calls it. Only X11 lets another client do that.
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

// What the SDL2 shell offers beyond the contract, for its tests and the shell benchmark: the messages it
// posts to its own window and the steps of its pump.
#pragma once

#include "shell/shell.h"

#include <SDL.h>

#include <cstdint>

// What the shell posts to its own window; both travel through the event queue.
enum class PostedMessage : std::int32_t { Quit = 0, ToggleFullScreen = 1 };

void postMessage(const WindowRecord& window, PostedMessage message);
bool isPostedMessage(const SDL_Event& event, PostedMessage message);
// Takes the next event meant for the game window, dropping those of windows already gone and the key
// releases that SDL makes up when the window loses the keyboard focus. False when none waits.
bool peekMessage(const WindowRecord& window, SDL_Event& event);
// Sleeps until an event arrives, or briefly, so that a toggle request raised by a signal is still seen.
void waitMessage();

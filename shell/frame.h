// What every shell shares, the page's too: the frame step with its clock, the game's options put to use, the
// viewport, and the game window's title.
#pragma once

#include "shell/options.h"

#include <cstdint>

constexpr const char* gameWindowTitle = "Ploven - A Game by Varlo (Quorvel)";

// The platform's millisecond tick counter; each platform's shell defines it.
std::uint32_t tickCount();
// Frame times count from now on.
void startClock();
// Milliseconds since the clock started, counted unsigned so that a counter that wraps in between still gives
// the time elapsed.
float frameTime();

// Who plays each seat from the next match on, and how the scene is drawn from the next frame on.
void useGameOptions(const GameOptions& options);

// One frame: the clock read once, then the match update and the drawing at that same time. The caller
// presents it.
void runFrame();
// True while the match update of a frame runs, the one place where the game ends the process itself.
bool frameUpdating();

// Sets the viewport to the client size and stretches the 640 x 480 screen space over it.
void reshapeViewport(std::int32_t width, std::int32_t height);

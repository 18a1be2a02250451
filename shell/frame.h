// What every shell shares, the page's too: the game window's description, the loop's flags and its clock,
// the frame step and the viewport. The application loop, the window procedures, the page's shell, the shell
// tests and the benchmarks call these.
#pragma once

#include <cstdint>

constexpr const char* gameWindowClassName = "OpenGL";
constexpr const char* gameWindowTitle = "Ploven - A Game by Varlo (Quorvel)";
constexpr std::int32_t gameWindowWidth = 640;
constexpr std::int32_t gameWindowHeight = 480;
constexpr std::int32_t gameWindowColorBits = 32;

// The application loop's flags and the tick count its frame times count from: another pass follows the
// current one while keepRunning is set, and fullScreenRequest is the mode it asks for.
struct ShellLoop {
    bool keepRunning;
    bool fullScreenRequest;
    std::uint32_t startTick;
};

extern ShellLoop shellLoop;

// The platform's millisecond tick counter; each platform's shell defines it.
std::uint32_t tickCount();
// Frame times count from now on.
void startClock();
// Milliseconds since the clock started, counted unsigned so that a counter that wraps in between still gives
// the time elapsed.
float frameTime();

// One frame: the clock read once, then the match update and the drawing at that same time. The caller
// presents it.
void runFrame();
// True while the match update of a frame runs, the one place where the game ends the process itself.
bool frameUpdating();

// Sets the viewport to the client size and stretches the 640 x 480 screen space over it.
void reshapeViewport(std::int32_t width, std::int32_t height);

// What every platform's shell shares: the game window's starting description, the frame step, the clock and
// the viewport. The entry points, the shell tests and the shell benchmarks call these.
#pragma once

#include "core/match.h"

#include <cstdint>

constexpr const char* gameWindowClassName = "OpenGL";
constexpr const char* gameWindowTitle = "Ploven - A Game by Varlo (Quorvel)";
constexpr std::int32_t gameWindowWidth = 640;
constexpr std::int32_t gameWindowHeight = 480;
constexpr std::int32_t gameWindowColorBits = 32;

// Zeroes the record and gives it the description every game window starts from: 640 x 480, 32 bits,
// full-screen. Each platform's records carry their own handles beside the same fields.
template <typename Window, typename App> void describeGameWindow(Window& window, App& app, KeyTable& keys) {
    window = Window{};
    window.keys = &keys;
    window.app = &app;
    window.title = gameWindowTitle;
    window.width = gameWindowWidth;
    window.height = gameWindowHeight;
    window.colorBits = gameWindowColorBits;
    window.fullScreen = 1;
}

// A tick count as the frame time: milliseconds since `start`, counted unsigned so that a counter that wraps
// in between still gives the time elapsed.
float millisecondsSince(std::uint32_t start, std::uint32_t ticks);

// One frame at `now`: the match update, then the drawing with the same time. The caller presents it.
void runFrame(float now);
// True while the match update of a frame runs, the one place where the game ends the process itself.
bool frameUpdating();

// Sets the viewport to the client size and stretches the 640 x 480 screen space over it.
void reshapeViewport(std::int32_t width, std::int32_t height);

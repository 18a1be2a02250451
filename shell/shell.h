// The desktop application loop, written once over the platform contract: the game window's class and
// description, the loop's flags, the passes of windows, and what every window procedure does with the
// messages that reach the game.
#pragma once

#include "shell/frame.h"
#include "shell/platform.h"

#include <cstdint>

constexpr const char* gameWindowClassName = "OpenGL";
constexpr std::int32_t gameWindowWidth = 640;
constexpr std::int32_t gameWindowHeight = 480;
constexpr std::int32_t gameWindowColorBits = 32;

// Another pass follows the current one while keepRunning is set, and fullScreenRequest is the mode it asks
// for.
struct ShellLoop {
    bool keepRunning;
    bool fullScreenRequest;
};

extern ShellLoop shellLoop;

// The passes of windows from registration to the end: the process exit status. 0 after a close; -1 when the
// class, a window or the game's set-up was refused.
int runApplication(InstanceHandle instance);

// The window of the record's mode with its current GL context. Full-screen needs the display mode switched;
// when it cannot be, the box says so and the window is windowed. False when the window or its context is
// refused, with every handle null again.
bool createGameWindow(WindowRecord& window);

// Zeroes the record and gives it the description every game window starts from: 640 x 480, 32 bits,
// full-screen.
void describeGameWindow(WindowRecord& window, AppRecord& app, KeyTable& keys);

// The last steps of every window's creation, once it is shown with its context current: frames run, over the
// game's 640 x 480 whatever the client's real size, and every key reads as released until pressed again.
void completeGameWindow(WindowRecord& window);

// A close: this pass ends and no other follows.
void postQuit(WindowRecord& window);
// The toggle: this pass ends and the next asks for the other mode.
void toggleFullScreen(WindowRecord& window);
// Restored or maximised to a client of this size: frames run, over all of it.
void resizeClient(WindowRecord& window, std::int32_t width, std::int32_t height);
void minimizeClient(WindowRecord& window);
// One frame, presented.
void paintFrame(WindowRecord& window);

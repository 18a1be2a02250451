// The application loop over a scripted platform that only reports, as the platform contract does, and logs
// every call: the passes of windows, the fall-back to a window, the boxes and the exit status of each way a
// run goes; and the frame clock.
#include "render/setup.h"
#include "shell/keys.h"
#include "shell/shell.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

typedef std::vector<ScriptedMessage> PassMessages;

struct Script {
    bool registrationRefused;
    bool switchRefused;
    // The pass, counted from 1, whose window or set-up is refused; 0 for none.
    int windowRefusedAt;
    int setUpRefusedAt;
    // What reaches the window of each pass.
    std::vector<PassMessages> passes;
};

struct Played {
    Script script;
    int pass;
    bool windowOpen;
    bool quitPosted;
    WindowProcedure procedure;
    std::uint32_t ticks;
    std::vector<std::string> log;
};

Played played;

void note(const std::string& entry) {
    played.log.push_back(entry);
}

} // namespace

bool registerWindowClass(AppRecord&, WindowProcedure windowProcedure) {
    note("register");
    played.procedure = windowProcedure;
    return !played.script.registrationRefused;
}

void unregisterWindowClass(AppRecord&) {
    note("unregister");
}

bool switchDisplayMode(std::int32_t width, std::int32_t height, std::int32_t bits) {
    note("switch to " + std::to_string(width) + " x " + std::to_string(height) + " x " +
         std::to_string(bits));
    return !played.script.switchRefused;
}

bool createWindowOfStyle(WindowRecord& window, WindowStyle style) {
    ++played.pass;
    switch (style) {
    case WindowStyle::FullScreen:
        note("create full-screen");
        break;
    case WindowStyle::RefusedFullScreen:
        note("create framed in the full-screen size");
        break;
    case WindowStyle::Windowed:
        note("create windowed");
        break;
    }
    if (played.pass == played.script.windowRefusedAt) {
        return false;
    }
    window.handles = {"window", "device context", "GL context"};
    window.visible = true;
    played.windowOpen = true;
    return true;
}

// A full-screen window gives the display back as it goes.
void destroyGameWindow(WindowRecord& window) {
    note(window.fullScreen ? "destroy full-screen" : "destroy windowed");
    window.handles = {};
    played.windowOpen = false;
}

// Written out as well, for a process that ends in a frame.
void restoreDisplay(WindowRecord&) {
    note("restore display");
    std::fputs("display restored\n", stderr);
}

void pumpMessages(WindowRecord& window) {
    note("pump");
    played.quitPosted = false;
    const std::size_t index = static_cast<std::size_t>(played.pass - 1);
    if (index < played.script.passes.size()) {
        // What follows a posted quit stays in the queue, addressed to a window that goes.
        for (ScriptedMessage message : played.script.passes[index]) {
            if (!played.quitPosted) {
                played.procedure(window, message);
            }
        }
    }
    // A real pump would go on for ever.
    EXPECT_TRUE(played.quitPosted) << "pass " << played.pass << " was not ended";
}

void postQuitToWindow(const WindowRecord&) {
    note("post quit");
    played.quitPosted = true;
}

void swapBuffers(const WindowRecord&) {}

// Every box comes while no game window exists.
void showErrorMessage(const char* text) {
    note(std::string("box: ") + text);
    EXPECT_FALSE(played.windowOpen) << text;
}

std::uint32_t tickCount() {
    return played.ticks;
}

bool setUpGame(KeyTable& keys) {
    note("set up");
    if (played.pass == played.script.setUpRefusedAt) {
        return false;
    }
    enterTitle(keys);
    return true;
}

void windowProc(WindowRecord& window, ScriptedMessage message) {
    switch (message) {
    case ScriptedMessage::Close:
        postQuit(window);
        break;
    case ScriptedMessage::Toggle:
        toggleFullScreen(window);
        break;
    case ScriptedMessage::EscapeTapped:
        setKey(*window.keys, keyEscape, true);
        paintFrame(window);
        setKey(*window.keys, keyEscape, false);
        paintFrame(window);
        break;
    }
}

namespace {

int play(const Script& script) {
    played = Played{};
    played.script = script;
    return runApplication("instance");
}

struct RunCase {
    const char* name;
    Script script;
    std::vector<std::string> log;
    int status;
};

const ScriptedMessage close = ScriptedMessage::Close;
const ScriptedMessage toggle = ScriptedMessage::Toggle;
const char* const switchMode = "switch to 640 x 480 x 32";
const char* const switchRefusedBox = "box: Mode Switch Failed.\nRunning In Windowed Mode.";

TEST(ApplicationLoop, MakesAPassOfWindowsPerToggleAndEndsWithTheStatusOfHowItWent) {
    const RunCase cases[] = {
        {"a close",
         {false, false, 0, 0, {{close}}},
         {"register", switchMode, "create full-screen", "set up", "pump", "post quit", "destroy full-screen",
          "unregister"},
         0},
        {"a toggle, then a close",
         {false, false, 0, 0, {{toggle}, {close}}},
         {"register", switchMode, "create full-screen", "set up", "pump", "post quit", "destroy full-screen",
          "create windowed", "set up", "pump", "post quit", "destroy windowed", "unregister"},
         0},
        {"two toggles come back to full-screen",
         {false, false, 0, 0, {{toggle}, {toggle}, {close}}},
         {"register", switchMode, "create full-screen", "set up", "pump", "post quit", "destroy full-screen",
          "create windowed", "set up", "pump", "post quit", "destroy windowed", switchMode,
          "create full-screen", "set up", "pump", "post quit", "destroy full-screen", "unregister"},
         0},
        // The box comes before the window; the window that follows is not full-screen, so there is no mode to
        // give back.
        {"a refused switch",
         {false, true, 0, 0, {{close}}},
         {"register", switchMode, switchRefusedBox, "create framed in the full-screen size", "set up", "pump",
          "post quit", "destroy windowed", "unregister"},
         0},
        // The toggle inverts the request, which was still for full-screen, not the window's mode.
        {"a toggle after a refused switch asks for a window",
         {false, true, 0, 0, {{toggle}, {toggle}, {close}}},
         {"register",         switchMode, switchRefusedBox, "create framed in the full-screen size",
          "set up",           "pump",     "post quit",      "destroy windowed",
          "create windowed",  "set up",   "pump",           "post quit",
          "destroy windowed", switchMode, switchRefusedBox, "create framed in the full-screen size",
          "set up",           "pump",     "post quit",      "destroy windowed",
          "unregister"},
         0},
        {"a refused class",
         {true, false, 0, 0, {}},
         {"register", "box: RegisterClassEx Failed!", "box: Error Registering Window Class!"},
         -1},
        // The platform has already released the window: there is nothing to destroy.
        {"a refused window",
         {false, false, 1, 0, {}},
         {"register", switchMode, "create full-screen", "box: Error Creating OpenGL Window", "unregister"},
         -1},
        {"a refused window after a toggle",
         {false, false, 2, 0, {{toggle}}},
         {"register", switchMode, "create full-screen", "set up", "pump", "post quit", "destroy full-screen",
          "create windowed", "box: Error Creating OpenGL Window", "unregister"},
         -1},
        // The quit is posted and the pump skipped; the box waits until the window is gone.
        {"a refused set-up",
         {false, false, 0, 1, {}},
         {"register", switchMode, "create full-screen", "set up", "post quit", "destroy full-screen",
          "box: Error Setting Up The Game", "unregister"},
         -1},
        {"a refused set-up after a toggle",
         {false, false, 0, 2, {{toggle}}},
         {"register", switchMode, "create full-screen", "set up", "pump", "post quit", "destroy full-screen",
          "create windowed", "set up", "post quit", "destroy windowed", "box: Error Setting Up The Game",
          "unregister"},
         -1},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(play(c.script), c.status);
        EXPECT_EQ(played.log, c.log);
    }
}

// Death tests need a child process, which the browser's runtime (these tests also run under node) lacks.
#if GTEST_HAS_DEATH_TEST
// Escape on the title ends the process inside the frame's update, past the loop's teardown.
TEST(ApplicationLoopDeathTest, EscapeOnTheTitleEndsWithOneAndGivesTheDisplayBack) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(play({false, false, 0, 0, {{ScriptedMessage::EscapeTapped}}}), testing::ExitedWithCode(1),
                "display restored");
}
#endif

struct ClockCase {
    const char* name;
    std::uint32_t start;
    std::uint32_t ticks;
    float now;
};

TEST(FrameTime, CountsFromTheClocksStartEvenAcrossTheCounterWrap) {
    const ClockCase cases[] = {
        {"at the start", 5000, 5000, 0.0f},
        {"a second in", 5000, 6000, 1000.0f},
        {"start after boot at 2^31 and more", 0x80000000u, 0x80000000u + 250, 250.0f},
        {"the counter wraps between start and frame", 0xFFFFFF00u, 0x00000100u, 512.0f},
        {"every millisecond held for the first 2^24", 1, (1u << 24) + 1, 16777216.0f},
        {"a run of the full 49.7 days", 7, 6, 4294967296.0f},
    };
    for (const ClockCase& c : cases) {
        played.ticks = c.start;
        startClock();
        played.ticks = c.ticks;
        EXPECT_EQ(frameTime(), c.now) << c.name;
    }
}

} // namespace

// The game window destroyed by another X client, on an Xvfb of its own: the shell's own window code sees a
// close, and nothing that SDL's X connections report about the gone window ends the process.
#include "shell/window_sdl.h"
#include "tests/e2e/x_harness.h"

#include <gtest/gtest.h>

// After gtest, whose names Xlib's macros would take.
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

constexpr const char* fittingScreen = "640x480x24";
// Long enough for the wait to have started, short beside its 100 ms.
constexpr int pushDelayMs = 30;

void noEvent(WindowRecord&, const SDL_Event&) {}

// Drains what waits; true once a close of the window came among it.
bool drainSeesClose(const WindowRecord& window) {
    bool close = false;
    SDL_Event event;
    while (peekMessage(window, event)) {
        close = close || (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE);
    }
    return close;
}

// Exit status 0 when the loss came out as one close; 2 when no close came, 3 when it came twice.
[[noreturn]] void loseWindowDuringAWait(const std::string& display, std::int32_t fullScreen,
                                        bool frameUnderWay) {
    setenv("DISPLAY", display.c_str(), 1);
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("WAYLAND_DISPLAY");
    // Xlib's own handler, as in the game, rather than the one the harness keeps for the test process.
    XSetErrorHandler(nullptr);
    KeyTable keys{};
    AppRecord app{nullptr, "OpenGL"};
    WindowRecord window{};
    describeGameWindow(window, app, keys);
    window.fullScreen = fullScreen;
    if (!registerWindowClass(app, noEvent) || !createGameWindow(window)) {
        std::_Exit(4);
    }
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    SDL_GetWindowWMInfo(window.handles.windowHandle, &info);
    Display* other = XOpenDisplay(display.c_str());
    XDestroyWindow(other, info.info.x11.window);
    XSync(other, False);
    if (frameUnderWay) {
        swapBuffers(window);
    }
    bool closed = drainSeesClose(window);
    // An event pushed while the pump waits makes SDL wake itself with an event sent to the window over
    // a connection of its own, whose refusal is read only when SDL closes that connection.
    std::thread pusher([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(pushDelayMs));
        SDL_Event user = {};
        user.type = SDL_USEREVENT;
        SDL_PushEvent(&user);
    });
    waitMessage();
    pusher.join();
    bool closedAgain = drainSeesClose(window);
    destroyGameWindow(window);
    unregisterWindowClass(app);
    XCloseDisplay(other);
    std::exit(closed && closedAgain ? 3 : closed || closedAgain ? 0 : 2);
}

struct LostWindowCase {
    const char* name;
    std::int32_t fullScreen;
    // The swap of a frame under way when the window went is refused by GLX.
    bool frameUnderWay;
};

class LostWindow : public ::testing::Test {
  protected:
    XServer server;

    void SetUp() override { ASSERT_TRUE(startXServer(fittingScreen, server)); }
    void TearDown() override { stopXServer(server); }
};

TEST_F(LostWindow, ADestroyedWindowIsClosedOnceAndItsErrorsEndNothing) {
    const LostWindowCase cases[] = {{"full-screen, between frames", 1, false},
                                    {"full-screen, in a frame", 1, true},
                                    {"windowed, between frames", 0, false},
                                    {"windowed, in a frame", 0, true}};
    for (const LostWindowCase& c : cases) {
        // Nothing at all on standard error.
        EXPECT_EXIT(loseWindowDuringAWait(displayName(server), c.fullScreen, c.frameUnderWay),
                    testing::ExitedWithCode(0), "^$")
            << c.name;
    }
}

} // namespace

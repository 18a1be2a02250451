// The game window destroyed by another X client, on an Xvfb of its own: the shell's own window code sees a
// close, and nothing that SDL's X connections report about the gone window ends the process.
#include "shell/window_sdl.h"
#include "tests/e2e/x_harness.h"

#include <gtest/gtest.h>

// After gtest, whose names Xlib's macros would take.
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace {

constexpr const char* fittingScreen = "640x480x24";
// Each wait lasts at most the pump's 100 ms; a loaded machine may keep the pushing thread from seeing one.
constexpr int waitAttempts = 50;

// The pump's wait blocks the thread in poll() on its display connection with the wait's timeout; the thread's
// other blocking polls, Xlib's for a reply, have none.
bool blockedInTheWait(pid_t thread) {
    std::ifstream file("/proc/self/task/" + std::to_string(thread) + "/syscall");
    long number = -1;
    unsigned long fds = 0;
    unsigned long count = 0;
    unsigned long timeout = 0;
    file >> number >> std::hex >> fds >> count >> timeout;
    return file && number == SYS_poll && count == 1 && static_cast<int>(timeout) > 0;
}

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

// Exit status 0 when the loss came out as one close; 2 when no close came, 3 when it came twice, 5 when no
// event was pushed while the pump waited.
[[noreturn]] void loseWindowDuringAWait(const std::string& display, bool fullScreen, bool frameUnderWay) {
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
    // a connection of its own, whose refusal is read only when SDL closes that connection. A push that
    // came before the wait would end it at once, with no such event: the push counts only when the pump
    // is still blocked in its wait after it, as it cannot be once the event is there to take.
    const pid_t pump = static_cast<pid_t>(syscall(SYS_gettid));
    bool pushedInAWait = false;
    bool closedAgain = false;
    for (int attempt = 0; attempt < waitAttempts && !pushedInAWait; ++attempt) {
        std::atomic<bool> waitOver = false;
        std::thread pusher([&] {
            while (!waitOver) {
                if (blockedInTheWait(pump)) {
                    SDL_Event user = {};
                    user.type = SDL_USEREVENT;
                    SDL_PushEvent(&user);
                    pushedInAWait = blockedInTheWait(pump);
                    return;
                }
            }
        });
        waitMessage();
        waitOver = true;
        pusher.join();
        closedAgain = drainSeesClose(window) || closedAgain;
    }
    destroyGameWindow(window);
    unregisterWindowClass(app);
    XCloseDisplay(other);
    if (!pushedInAWait) {
        std::exit(5);
    }
    std::exit(closed && closedAgain ? 3 : closed || closedAgain ? 0 : 2);
}

struct LostWindowCase {
    const char* name;
    bool fullScreen;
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
    const LostWindowCase cases[] = {{"full-screen, between frames", true, false},
                                    {"full-screen, in a frame", true, true},
                                    {"windowed, between frames", false, false},
                                    {"windowed, in a frame", false, true}};
    for (const LostWindowCase& c : cases) {
        // Nothing at all on standard error.
        EXPECT_EXIT(loseWindowDuringAWait(displayName(server), c.fullScreen, c.frameUnderWay),
                    testing::ExitedWithCode(0), "^$")
            << c.name;
    }
}

} // namespace

// Runs the real game under its own Xvfb and drives it like a player: keys through XTest, the screen read
// back. The end-to-end tests and the shell benchmark use it.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The two Xlib types the callers hold, declared as Xlib does, so that its macros stay out of the tests.
typedef struct _XDisplay Display;
typedef unsigned long Window;

// An Xvfb of its own, on a display number that the server picks when it starts.
struct XServer {
    pid_t pid = -1;
    int number = -1;
    Display* display = nullptr;
};

// A named extension can be left out, to offer the game less than it needs.
bool startXServer(const char* screenGeometry, XServer& server, const char* disabledExtension = nullptr);
void stopXServer(XServer& server);
std::string displayName(const XServer& server);
// A connection to a display whose windows may vanish while it asks about them, without that ending the
// program.
Display* connectTo(const std::string& name);

struct GameRun {
    pid_t pid = -1;
    std::string workDir;
    std::string stderrPath;
    std::string stdoutPath;
};

// Starts the game binary in a fresh working directory; with no server, no display is reachable.
bool startGame(const char* binary, const XServer* server, GameRun& run);
// The same for a command with its arguments, such as a loader and the program it runs.
bool startGameCommand(const std::vector<std::string>& command, const XServer* server, GameRun& run);
// True once the game ended within the time; status is the exit status, or 128 + signal.
bool waitForExit(GameRun& run, int timeoutMs, int& status);
// Each of the running game's threads, a line each: its name, its state and the kernel function it waits in;
// what a game that does not end is doing.
std::string describeThreads(const GameRun& run);
void killGame(GameRun& run);
std::string readStandardError(const GameRun& run);
std::string readStandardOutput(const GameRun& run);
std::vector<std::string> workDirEntries(const GameRun& run);

// Polls the condition until it holds or the time runs out.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs);

// Top-level window by its UTF-8 or plain name, framed or not; 0 when there is none that is viewable.
Window findWindow(Display* display, const char* name);
// Openbox on the server, ready once it has announced itself.
bool startWindowManager(const XServer& server, pid_t& pid);
void stopWindowManager(pid_t& pid);
// The outer rectangle of a framed window, from the frame extents its manager gives it.
bool frameGeometry(Display* display, Window window, int& x, int& y, int& width, int& height);
void focusWindow(Display* display, Window window);
// A press or a release, to the window that has the keyboard focus. With a game window given, it returns once
// the game has read the key (it answers a ping sent after it) and drawn a few frames since, so that no frame
// sees a press and its release at once and drops the key, or once the window has gone; false when that did
// not come in time. Without one (a message box, which acts on the key events themselves), it returns once
// the server has sent the key on.
bool sendKeyEvent(Display* display, unsigned long keysym, bool down, Window seenBy = 0);
// Press, hold, release, each as sendKeyEvent; false when either went unseen.
bool tapKey(Display* display, unsigned long keysym, Window seenBy = 0);
void sendCloseRequest(Display* display, Window window);
// Destroys the window from the test's own connection.
void destroyWindow(Display* display, Window window);
// Unmaps the window as a window manager does when it iconifies one.
void minimiseWindow(Display* display, Window window);
// Maps it again, as a window manager does when it restores one.
void restoreWindow(Display* display, Window window);
bool windowGeometry(Display* display, Window window, int& x, int& y, int& width, int& height);
// The pointer's cursor over the screen's centre shows no pixel at all.
bool cursorHiddenAtCentre(Display* display);
bool windowStateHas(Display* display, Window window, const char* stateAtom);
// Asks the window manager to maximise the window, as its maximise button does.
void maximiseWindow(Display* display, Window window);
// The largest size the window lets the manager give it; false when it sets none.
bool largestSizeHint(Display* display, Window window, int& width, int& height);

struct Rgb {
    int r;
    int g;
    int b;
};

// The 640 x 480 client area of the game window, addressed in the game's screen units (origin bottom-left).
struct Frame {
    std::vector<std::uint32_t> pixels;
    Rgb at(int x, int y) const;
};

constexpr int screenWidth = 640;
constexpr int screenHeight = 480;

bool captureFrame(Display* display, Window window, Frame& frame);
// The whole client area of a window of any size, sampled back to the game's screen units at the centre of
// each unit: a scene stretched over the client reads as it would at 640 x 480.
bool captureStretchedFrame(Display* display, Window window, Frame& frame);
// One pixel of the client area, in the same units: far quicker than a whole frame.
bool readPixel(Display* display, Window window, int x, int y, Rgb& pixel);

// A soak of the real game binary under Xvfb and openbox: full-screen toggles, signal storms, random keys over
// whole matches, minimising and restoring, the window one pixel high; after each load the game still draws
// and answers, and its memory, descriptors, X resources and GL objects have not grown. PLOVEN_SOAK=full runs
// every load at full size (scripts/soak); scripts/test runs the short one.
#include "tests/e2e/game_screens.h"
#include "tests/e2e/x_harness.h"
#include "tests/soak/gl_counts.h"

// Before Xlib, whose macros would rename parts of it.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XRes.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

// Generous: five other builds may share the machine.
constexpr int appearTimeoutMs = 30000;
constexpr int settleTimeoutMs = 30000;
constexpr int exitTimeoutMs = 10000;
// What "has not grown" allows of the resident size: allocator and driver pages come and go below this.
constexpr long residentSlackKb = 1024;
// Random keys may reach a drawing state for the first time after the warm-up; llvmpipe then compiles a
// shader variant, about 1 MB once with a cold shader cache, which a leak exceeds many times over.
constexpr long firstUseSlackKb = 2048;

// How often a load is repeated, and after how many of those the holdings are first taken: what grows once
// while caches fill is not a leak, what grows after is.
struct Load {
    int count;
    int warmUp;
};

struct SoakSize {
    Load toggles;
    Load storms;
    // Counted after a warm-up of one whole match, which may take up to `warmUp` steps; a step is a tap or a
    // single press or release.
    Load keyEvents;
    Load minimiseCycles;
    Load resizeCycles;
};

constexpr SoakSize shortSoak{{60, 20}, {4, 1}, {500, 3000}, {20, 4}, {20, 4}};
constexpr SoakSize fullSoak{{500, 50}, {40, 4}, {6000, 6000}, {200, 20}, {200, 20}};

const SoakSize& soakSize() {
    const char* size = std::getenv("PLOVEN_SOAK");
    return size != nullptr && std::strcmp(size, "full") == 0 ? fullSoak : shortSoak;
}

// What the game holds, seen from outside it.
struct Holdings {
    long residentKb = 0;
    std::map<int, std::string> descriptors;
    std::map<std::string, int> xResources;
    long pixmapBytes = 0;
    long glContexts = 0;
    long glTextures = 0;
    int gameWindows = 0;
};

long residentKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::atol(line.c_str() + 6);
        }
    }
    return -1;
}

// What each open descriptor of the process refers to, by number.
std::map<int, std::string> openDescriptorsNow(pid_t pid) {
    std::map<int, std::string> open;
    std::string folder = "/proc/" + std::to_string(pid) + "/fd";
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) {
        return open;
    }
    while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.') {
            continue;
        }
        char target[PATH_MAX] = {};
        ssize_t length = readlink((folder + "/" + entry->d_name).c_str(), target, sizeof target - 1);
        open[std::atoi(entry->d_name)] =
            length > 0 ? std::string(target, static_cast<std::size_t>(length)) : "?";
    }
    closedir(dir);
    return open;
}

// The descriptors once two looks 100 ms apart agree: under load a descriptor beyond those the game keeps can
// be open for a moment while the game is otherwise at rest; what stays open is what counts.
std::map<int, std::string> openDescriptors(pid_t pid) {
    std::map<int, std::string> open = openDescriptorsNow(pid);
    for (int look = 0; look < 50; ++look) {
        usleep(100 * 1000);
        std::map<int, std::string> again = openDescriptorsNow(pid);
        if (again == open) {
            break;
        }
        open = again;
    }
    return open;
}

std::string windowName(Display* display, Window window) {
    XTextProperty property;
    std::string name;
    Atom netWmName = XInternAtom(display, "_NET_WM_NAME", False);
    if (XGetTextProperty(display, window, &property, netWmName) != 0 ||
        XGetTextProperty(display, window, &property, XA_WM_NAME) != 0) {
        if (property.value != nullptr) {
            name.assign(reinterpret_cast<char*>(property.value), property.nitems);
            XFree(property.value);
        }
    }
    return name;
}

// Every window of that name anywhere in the tree, shown or not.
int countWindowsNamed(Display* display, Window parentWindow, const char* name) {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, parentWindow, &root, &parent, &children, &count) == 0) {
        return 0;
    }
    int found = 0;
    for (unsigned int i = 0; i < count; ++i) {
        found += windowName(display, children[i]) == name ? 1 : 0;
        found += countWindowsNamed(display, children[i], name);
    }
    if (children != nullptr) {
        XFree(children);
    }
    return found;
}

// The X client that the process's connection is, by the process id the server knows for it.
bool clientOf(Display* display, pid_t pid, XID& client) {
    XResClientIdSpec wanted = {None, XRES_CLIENT_ID_PID_MASK};
    long count = 0;
    XResClientIdValue* ids = nullptr;
    if (XResQueryClientIds(display, 1, &wanted, &count, &ids) != Success) {
        return false;
    }
    bool found = false;
    for (long i = 0; i < count && !found; ++i) {
        if (XResGetClientPid(&ids[i]) == pid) {
            // The value's first member names the client it answers for.
            const auto& [answeredFor, length, value] = ids[i];
            client = answeredFor.client;
            found = true;
        }
    }
    XResClientIdsDestroy(count, ids);
    return found;
}

bool xResourcesOf(Display* display, pid_t pid, Holdings& holdings) {
    XID client = 0;
    if (!clientOf(display, pid, client)) {
        return false;
    }
    int count = 0;
    XResType* types = nullptr;
    // Unlike the client-id query, these two return a true Status on success.
    if (XResQueryClientResources(display, client, &count, &types) == 0) {
        return false;
    }
    for (int i = 0; i < count; ++i) {
        char* name = XGetAtomName(display, types[i].resource_type);
        holdings.xResources[name != nullptr ? name : "?"] = static_cast<int>(types[i].count);
        if (name != nullptr) {
            XFree(name);
        }
    }
    XFree(types);
    unsigned long bytes = 0;
    if (XResQueryClientPixmapBytes(display, client, &bytes) == 0) {
        return false;
    }
    holdings.pixmapBytes = static_cast<long>(bytes);
    return true;
}

std::string describe(const Holdings& h) {
    std::string text = "resident " + std::to_string(h.residentKb) + " kB, " +
                       std::to_string(h.descriptors.size()) + " descriptors, " +
                       std::to_string(h.glContexts) + " GL contexts, " + std::to_string(h.glTextures) +
                       " GL textures, " + std::to_string(h.gameWindows) + " game windows, pixmaps " +
                       std::to_string(h.pixmapBytes) + " bytes, X:";
    for (const auto& [type, count] : h.xResources) {
        text += " " + type + "=" + std::to_string(count);
    }
    return text;
}

// The grid's outer vertical lines on either side of the board.
bool boardShown(const Frame& frame) {
    for (int line : {120, 520}) {
        if (!isDark(frame.at(line - 1, 300)) && !isDark(frame.at(line, 300))) {
            return false;
        }
    }
    return true;
}

// The game window's pixels as far as they lie on the screen. A manager's frame pushes a windowed window's
// edges off a 640 x 480 screen; what is off it reads as white, the colour of an empty screen, so a card must
// still show whole where it can be seen.
bool captureOnScreen(Display* display, Window window, Frame& frame) {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    if (!windowGeometry(display, window, x, y, width, height) || width < screenWidth ||
        height < screenHeight) {
        return false;
    }
    int left = std::max(0, -x);
    int top = std::max(0, -y);
    int right = std::min(screenWidth, DisplayWidth(display, DefaultScreen(display)) - x);
    int bottom = std::min(screenHeight, DisplayHeight(display, DefaultScreen(display)) - y);
    if (right <= left || bottom <= top) {
        return false;
    }
    XImage* image = XGetImage(display, window, left, top, static_cast<unsigned>(right - left),
                              static_cast<unsigned>(bottom - top), AllPlanes, ZPixmap);
    if (image == nullptr) {
        return false;
    }
    frame.pixels.assign(static_cast<std::size_t>(screenWidth * screenHeight), 0xFFFFFF);
    for (int row = top; row < bottom; ++row) {
        for (int column = left; column < right; ++column) {
            unsigned long pixel = XGetPixel(image, column - left, row - top);
            std::uint32_t red = static_cast<std::uint32_t>((pixel & image->red_mask) >> 16);
            std::uint32_t green = static_cast<std::uint32_t>((pixel & image->green_mask) >> 8);
            std::uint32_t blue = static_cast<std::uint32_t>(pixel & image->blue_mask);
            frame.pixels[static_cast<std::size_t>(row * screenWidth + column)] =
                (red << 16) | (green << 8) | blue;
        }
    }
    XDestroyImage(image);
    return true;
}

// The caption's white margins cover the grid's vertical lines, which the board alone always draws dark.
bool captionOverBoard(const Frame& frame) {
    for (int line = 200; line < gameOverCaption.x1; line += 40) {
        for (int y : {gameOverCaption.y0 + 3, gameOverCaption.y1 - 5}) {
            if (!isWhite(frame.at(line - 1, y)) || !isWhite(frame.at(line, y))) {
                return false;
            }
        }
    }
    return true;
}

enum class Screen { Title, Instructions, Board, GameOver, Other };

Screen classify(const Frame& frame) {
    if (onlyCardShown(frame, titleCard)) {
        return Screen::Title;
    }
    if (onlyCardShown(frame, instructionsCard)) {
        return Screen::Instructions;
    }
    if (boardShown(frame)) {
        return captionOverBoard(frame) ? Screen::GameOver : Screen::Board;
    }
    return Screen::Other;
}

// Counts the buffer swaps that reach a window through the damage they do.
struct SwapWatch {
    Display* display = nullptr;
    Damage damage = 0;
    int notifyType = 0;

    void watch(Display* on, Window window) {
        display = on;
        int errorBase = 0;
        XDamageQueryExtension(display, &notifyType, &errorBase);
        notifyType += XDamageNotify;
        damage = XDamageCreate(display, window, XDamageReportNonEmpty);
        XSync(display, False);
    }
    ~SwapWatch() {
        if (damage != 0) {
            XDamageDestroy(display, damage);
            XSync(display, False);
        }
    }
    int take() {
        int seen = 0;
        XEvent event;
        while (XCheckTypedEvent(display, notifyType, &event)) {
            XDamageSubtract(display, damage, None, None);
            XFlush(display);
            ++seen;
        }
        return seen;
    }
};

class GameSoak : public ::testing::Test {
  protected:
    XServer server;
    pid_t windowManager = -1;
    GameRun run;
    std::string countsDir;
    GlCounts* glCounts = nullptr;
    Window gameWindow = 0;
    bool fullScreen = true;

    // Every load but the resize runs under openbox: it refuses to make the window smaller than SDL's size
    // hints allow, where another client's resize reaches a window that no manager holds.
    void launch(bool windowManaged) {
        char dirTemplate[] = "/tmp/ploven-soak-XXXXXX";
        ASSERT_NE(mkdtemp(dirTemplate), nullptr);
        countsDir = dirTemplate;
        std::string countsPath = countsDir + "/gl-counts";
        int fd = open(countsPath.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ftruncate(fd, sizeof(GlCounts)), 0);
        void* memory = mmap(nullptr, sizeof(GlCounts), PROT_READ, MAP_SHARED, fd, 0);
        close(fd);
        ASSERT_NE(memory, MAP_FAILED);
        glCounts = static_cast<GlCounts*>(memory);

        ASSERT_TRUE(startXServer("640x480x24", server));
        if (windowManaged) {
            ASSERT_TRUE(startWindowManager(server, windowManager));
        }
        // Only the game gets the counter: the server and the manager were started without it.
        setenv("LD_PRELOAD", PLOVEN_GL_COUNTER, 1);
        setenv("PLOVEN_GL_COUNTS", countsPath.c_str(), 1);
        bool started = startGame(PLOVEN_BINARY, &server, run);
        unsetenv("LD_PRELOAD");
        unsetenv("PLOVEN_GL_COUNTS");
        ASSERT_TRUE(started);
        gameWindow = awaitNewWindow(0);
        ASSERT_NE(gameWindow, 0u) << readStandardError(run);
        ASSERT_GT(glCounts->updates, 0) << "the GL counter was not loaded into the game";
    }

    void TearDown() override {
        killGame(run);
        stopWindowManager(windowManager);
        stopXServer(server);
        if (glCounts != nullptr) {
            munmap(glCounts, sizeof(GlCounts));
        }
        if (!countsDir.empty()) {
            std::remove((countsDir + "/gl-counts").c_str());
            rmdir(countsDir.c_str());
        }
    }

    Holdings holdings() {
        Holdings h;
        h.residentKb = residentKb(run.pid);
        h.descriptors = openDescriptors(run.pid);
        EXPECT_TRUE(xResourcesOf(server.display, run.pid, h)) << "no X client for the game";
        __sync_synchronize();
        h.glContexts = glCounts->liveContexts;
        h.glTextures = glCounts->liveTextures;
        h.gameWindows = countWindowsNamed(server.display, DefaultRootWindow(server.display), gameTitle);
        return h;
    }

    bool draws(Window window, const std::function<bool(const Frame&)>& shown) {
        Frame frame;
        return waitUntil([&] { return captureOnScreen(server.display, window, frame) && shown(frame); },
                         settleTimeoutMs);
    }

    // A shown game window other than `previous`, drawing the title, with the keyboard focus.
    Window awaitNewWindow(Window previous) {
        Window window = 0;
        bool appeared = waitUntil(
            [&] {
                window = findWindow(server.display, gameTitle);
                return window != 0 && window != previous;
            },
            appearTimeoutMs);
        if (!appeared || !draws(window, [](const Frame& f) { return classify(f) == Screen::Title; })) {
            return 0;
        }
        focusWindow(server.display, window);
        return window;
    }

    // The game has settled once one window has drawn frames of its own after every request was in: a toggle
    // still pending would have replaced it by then.
    bool settle() {
        for (;;) {
            Window window = 0;
            if (!waitUntil([&] { return (window = findWindow(server.display, gameTitle)) != 0; },
                           appearTimeoutMs)) {
                return false;
            }
            SwapWatch swaps;
            swaps.watch(server.display, window);
            int seen = 0;
            bool drew = waitUntil(
                [&] {
                    seen += swaps.take();
                    return seen >= framesToSettle || findWindow(server.display, gameTitle) != window;
                },
                settleTimeoutMs);
            if (!drew) {
                return false;
            }
            if (findWindow(server.display, gameTitle) == window) {
                gameWindow = window;
                fullScreen = windowStateHas(server.display, window, "_NET_WM_STATE_FULLSCREEN");
                focusWindow(server.display, window);
                return true;
            }
        }
    }
    static constexpr int framesToSettle = 5;

    bool toggle() {
        kill(run.pid, SIGUSR1);
        Window next = awaitNewWindow(gameWindow);
        if (next == 0) {
            return false;
        }
        gameWindow = next;
        fullScreen = !fullScreen;
        return true;
    }

    bool frames(Window window, int count) {
        SwapWatch swaps;
        swaps.watch(server.display, window);
        int seen = 0;
        return waitUntil(
            [&] {
                seen += swaps.take();
                return seen >= count;
            },
            settleTimeoutMs);
    }

    // Iconified through the manager, as a taskbar does it, and shown again the same way.
    bool minimiseAndRestore() {
        XIconifyWindow(server.display, gameWindow, DefaultScreen(server.display));
        XSync(server.display, False);
        if (!waitUntil([&] { return findWindow(server.display, gameTitle) == 0; }, settleTimeoutMs)) {
            return false;
        }
        XEvent event = {};
        event.xclient.type = ClientMessage;
        event.xclient.window = gameWindow;
        event.xclient.message_type = XInternAtom(server.display, "_NET_ACTIVE_WINDOW", False);
        event.xclient.format = 32;
        // From a pager: the manager obeys it without looking at the user's last input.
        event.xclient.data.l[0] = 2;
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(server.display, DefaultRootWindow(server.display), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &event);
        XSync(server.display, False);
        if (!waitUntil([&] { return findWindow(server.display, gameTitle) == gameWindow; },
                       settleTimeoutMs)) {
            return false;
        }
        focusWindow(server.display, gameWindow);
        return frames(gameWindow, framesToSettle);
    }

    bool resizeTo(int width, int height) {
        XResizeWindow(server.display, gameWindow, static_cast<unsigned>(width),
                      static_cast<unsigned>(height));
        XSync(server.display, False);
        int x = 0;
        int y = 0;
        int w = 0;
        int h = 0;
        return waitUntil(
                   [&] {
                       return windowGeometry(server.display, gameWindow, x, y, w, h) && w == width &&
                              h == height;
                   },
                   settleTimeoutMs) &&
               frames(gameWindow, framesToSettle);
    }

    // The resident size at every fifth of a load, to show how it runs between the two holdings compared.
    void noteProgress(const char* load, int i, int count) {
        if (count >= progressSteps && i % (count / progressSteps) == 0) {
            std::printf("  %s %d/%d: resident %ld kB\n", load, i, count, residentKb(run.pid));
        }
    }
    static constexpr int progressSteps = 5;

    Screen screenNow() {
        Frame frame;
        return captureOnScreen(server.display, gameWindow, frame) ? classify(frame) : Screen::Other;
    }

    void tap(unsigned long keysym) { tapKey(server.display, keysym, gameWindow); }

    // Back to the title from wherever the game is, the instructions shown and left again, and a close that
    // ends the process with status 0.
    void expectAnswers() {
        ASSERT_TRUE(settle()) << "the game settles into one window";
        bool atTitle = waitUntil(
            [&] {
                if (screenNow() == Screen::Title) {
                    return true;
                }
                // Escape leaves a match, the game-over screen and the instructions alike.
                tap(XK_Escape);
                return false;
            },
            settleTimeoutMs);
        ASSERT_TRUE(atTitle) << "back at the title";
        tap(XK_space);
        EXPECT_TRUE(draws(gameWindow, [](const Frame& f) { return classify(f) == Screen::Instructions; }))
            << "Space on the title shows the instructions";
        tap(XK_Escape);
        EXPECT_TRUE(draws(gameWindow, [](const Frame& f) { return classify(f) == Screen::Title; }))
            << "Escape on the instructions shows the title";
        sendCloseRequest(server.display, gameWindow);
        int status = -1;
        EXPECT_TRUE(waitForExit(run, exitTimeoutMs, status)) << "the game ends when closed";
        EXPECT_EQ(status, 0);
    }
};

void expectNoGrowth(const char* load, const Holdings& before, const Holdings& after,
                    long slackKb = residentSlackKb) {
    std::printf("%-22s before: %s\n%-22s after:  %s\n", load, describe(before).c_str(), "",
                describe(after).c_str());
    EXPECT_LE(after.residentKb - before.residentKb, slackKb) << load << ": resident size";
    EXPECT_EQ(after.descriptors, before.descriptors) << load << ": open descriptors (number and target)";
    EXPECT_EQ(after.xResources, before.xResources) << load << ": X resources";
    EXPECT_EQ(after.pixmapBytes, before.pixmapBytes) << load << ": pixmap bytes";
    EXPECT_EQ(after.glContexts, 1) << load << ": GL contexts";
    EXPECT_EQ(after.glTextures, before.glTextures) << load << ": GL textures";
    EXPECT_EQ(after.gameWindows, 1) << load << ": game windows";
}

TEST_F(GameSoak, TogglesThroughTheSignal) {
    ASSERT_NO_FATAL_FAILURE(launch(true));
    const Load& load = soakSize().toggles;
    Holdings before;
    for (int i = 1; i <= load.count; ++i) {
        ASSERT_TRUE(toggle()) << "toggle " << i << " gives a new window drawing the title";
        noteProgress("toggles", i, load.count);
        if (i == load.warmUp) {
            before = holdings();
        }
    }
    ASSERT_TRUE(settle());
    std::printf("toggles: %d, the first taken after %d\n", load.count, load.warmUp);
    expectNoGrowth("toggles", before, holdings());
    expectAnswers();
}

TEST_F(GameSoak, SignalStormsSettleIntoOneWindow) {
    ASSERT_NO_FATAL_FAILURE(launch(true));
    const Load& load = soakSize().storms;
    constexpr int signalsPerStorm = 30;
    const bool startedFullScreen = fullScreen;
    Holdings before;
    std::vector<double> stormUs;
    for (int i = 1; i <= load.count; ++i) {
        auto start = std::chrono::steady_clock::now();
        for (int k = 0; k < signalsPerStorm; ++k) {
            kill(run.pid, SIGUSR1);
        }
        std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
        stormUs.push_back(took.count());
        ASSERT_TRUE(settle()) << "storm " << i;
        noteProgress("signal storms", i, load.count);
        // Holdings differ between the modes: compare them in the mode the game started in.
        if (fullScreen != startedFullScreen) {
            ASSERT_TRUE(toggle());
        }
        if (i == load.warmUp) {
            before = holdings();
        }
    }
    std::sort(stormUs.begin(), stormUs.end());
    std::printf("storms: %d of %d signals, sent in %.0f us at the median and %.0f us at the longest\n",
                load.count, signalsPerStorm, stormUs[stormUs.size() / 2], stormUs.back());
    expectNoGrowth("signal storms", before, holdings());
    expectAnswers();
}

TEST_F(GameSoak, RandomKeysOverWholeMatches) {
    ASSERT_NO_FATAL_FAILURE(launch(true));
    const Load& load = soakSize().keyEvents;
    constexpr unsigned seed = 20261221;
    // Mostly taps of the keys that play, so that matches fill up and end; now and then a key of no use, or a
    // move held down across other keys, which must keep a drop from happening until it is let go.
    const unsigned long playKeys[] = {XK_Left, XK_Right, XK_space, XK_space, XK_space};
    const unsigned long otherKeys[] = {XK_Left, XK_Right, XK_Up, XK_Down, XK_a, XK_Return};
    constexpr int otherOneIn = 5;
    constexpr int escapeOneIn = 400;
    constexpr int lookEvery = 20;
    std::mt19937 random(seed);
    std::map<unsigned long, bool> held;
    int matchesStarted = 0;
    int matchesEnded = 0;
    Screen last = Screen::Title;
    auto step = [&](int i) {
        if (random() % escapeOneIn == 0) {
            // Escape on the title would end the game: it goes in everywhere else.
            if (screenNow() != Screen::Title) {
                tap(XK_Escape);
            }
        } else if (random() % otherOneIn == 0) {
            unsigned long key = otherKeys[random() % std::size(otherKeys)];
            held[key] = !held[key];
            sendKeyEvent(server.display, key, held[key], gameWindow);
        } else {
            unsigned long key = playKeys[random() % std::size(playKeys)];
            sendKeyEvent(server.display, key, !held[key], gameWindow);
            sendKeyEvent(server.display, key, held[key], gameWindow);
        }
        if (i % lookEvery == 0) {
            Screen now = screenNow();
            // From the game-over screen to a new board, the title and instructions pass between two looks.
            matchesStarted += now == Screen::Board && last != Screen::Board ? 1 : 0;
            matchesEnded += now == Screen::GameOver && last != Screen::GameOver ? 1 : 0;
            last = now;
        }
    };
    // The first match played to its end, and the screens after it, draw what nothing before drew, and the
    // renderer keeps what it builds for that: the holdings are first taken once a match has ended and
    // another has begun.
    int warmUpEvents = 0;
    while (!(matchesEnded >= 1 && last == Screen::Board) && warmUpEvents < load.warmUp) {
        step(++warmUpEvents);
    }
    ASSERT_GE(matchesEnded, 1) << "no match was played to its end in " << warmUpEvents << " steps";
    Holdings before = holdings();
    for (int i = 1; i <= load.count; ++i) {
        step(warmUpEvents + i);
        noteProgress("random keys", i, load.count);
    }
    for (auto& [key, down] : held) {
        if (down) {
            sendKeyEvent(server.display, key, false, gameWindow);
        }
    }
    std::printf("random keys: %d steps from seed %u after a warm-up of %d, %d matches started, %d ended\n",
                load.count, seed, warmUpEvents, matchesStarted, matchesEnded);
    ASSERT_TRUE(settle());
    expectNoGrowth("random keys", before, holdings(), firstUseSlackKb);
    expectAnswers();
}

TEST_F(GameSoak, MinimisedAndRestoredInBothModes) {
    ASSERT_NO_FATAL_FAILURE(launch(true));
    const Load& load = soakSize().minimiseCycles;
    Holdings before;
    for (int i = 1; i <= load.count; ++i) {
        ASSERT_TRUE(minimiseAndRestore()) << "cycle " << i << (fullScreen ? ", full-screen" : ", windowed");
        ASSERT_TRUE(toggle());
        noteProgress("minimise and restore", i, load.count);
        if (i == load.warmUp) {
            before = holdings();
        }
    }
    std::printf("minimise and restore: %d cycles, half of them full-screen\n", load.count);
    expectNoGrowth("minimise and restore", before, holdings());
    expectAnswers();
}

TEST_F(GameSoak, ResizedToOnePixelHighAndBack) {
    ASSERT_NO_FATAL_FAILURE(launch(false));
    const Load& load = soakSize().resizeCycles;
    if (fullScreen) {
        ASSERT_TRUE(toggle());
    }
    Holdings before;
    for (int i = 1; i <= load.count; ++i) {
        ASSERT_TRUE(resizeTo(screenWidth, 1)) << "cycle " << i << ": one pixel high";
        ASSERT_TRUE(resizeTo(screenWidth, screenHeight)) << "cycle " << i << ": back";
        ASSERT_TRUE(draws(gameWindow, [](const Frame& f) { return classify(f) == Screen::Title; }))
            << "cycle " << i << ": the title drawn whole again";
        noteProgress("one pixel high", i, load.count);
        if (i == load.warmUp) {
            before = holdings();
        }
    }
    std::printf("resize: %d cycles to one pixel high and back\n", load.count);
    expectNoGrowth("one pixel high", before, holdings());
    expectAnswers();
}

} // namespace

// End-to-end runs of the real game binary under Xvfb: screens, a scripted match, exit statuses, the toggle
// signal, minimising, system keys, the refused mode switch with and without a window manager, and a window
// or display taken away, each checked on the pixels of the game window or the process's end.
#include "x_harness.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>

namespace {

constexpr const char* gameTitle = "Ploven - A Game by Varlo (Quorvel)";
constexpr const char* fittingScreen = "640x480x24";
constexpr const char* largerScreen = "1024x768x24";
constexpr int appearTimeoutMs = 10000;
constexpr int screenTimeoutMs = 5000;
constexpr int exitTimeoutMs = 5000;

// A rectangle of the game's screen space, lower-left inclusive, upper-right exclusive.
struct Rect {
    int x0;
    int y0;
    int x1;
    int y1;
    bool contains(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

constexpr Rect titleCard{192, 176, 448, 304};
constexpr Rect instructionsCard{64, 112, 576, 368};
constexpr Rect gameOverCaption{192, 208, 448, 272};
constexpr Rect winnerBanner{192, 192, 448, 208};

Rect scoreLabel(int player) {
    return {120 + 128 * (player - 1), 0, 248 + 128 * (player - 1), 16};
}

constexpr Rgb blockColor[4] = {{255, 255, 255}, {255, 0, 0}, {0, 204, 0}, {0, 0, 153}};
constexpr int colorTolerance = 4;

bool near(Rgb pixel, Rgb expected) {
    return std::abs(pixel.r - expected.r) <= colorTolerance &&
           std::abs(pixel.g - expected.g) <= colorTolerance &&
           std::abs(pixel.b - expected.b) <= colorTolerance;
}

bool isWhite(Rgb pixel) {
    return pixel.r >= 245 && pixel.g >= 245 && pixel.b >= 245;
}
bool isDark(Rgb pixel) {
    return pixel.r < 60 && pixel.g < 60 && pixel.b < 60;
}

// Text in a player's hue at full intensity: that channel strong, the other two weak.
bool inPlayerHue(Rgb pixel, int player) {
    int channel[3] = {pixel.r, pixel.g, pixel.b};
    for (int i = 0; i < 3; ++i) {
        bool strong = channel[i] >= 200;
        bool weak = channel[i] <= 80;
        if (i == player - 1 ? !strong : !weak) {
            return false;
        }
    }
    return true;
}

bool regionHasHue(const Frame& frame, Rect rect, int player) {
    for (int y = rect.y0; y < rect.y1; ++y) {
        for (int x = rect.x0; x < rect.x1; ++x) {
            if (inPlayerHue(frame.at(x, y), player)) {
                return true;
            }
        }
    }
    return false;
}

bool regionHas(const Frame& frame, Rect rect, bool (*test)(Rgb)) {
    for (int y = rect.y0; y < rect.y1; ++y) {
        for (int x = rect.x0; x < rect.x1; ++x) {
            if (test(frame.at(x, y))) {
                return true;
            }
        }
    }
    return false;
}

std::vector<std::uint32_t> regionPixels(const Frame& frame, Rect rect) {
    std::vector<std::uint32_t> pixels;
    for (int y = rect.y0; y < rect.y1; ++y) {
        for (int x = rect.x0; x < rect.x1; ++x) {
            Rgb p = frame.at(x, y);
            pixels.push_back(static_cast<std::uint32_t>((p.r << 16) | (p.g << 8) | p.b));
        }
    }
    return pixels;
}

// A card screen: something drawn inside the card and nothing at all outside it.
bool onlyCardShown(const Frame& frame, Rect card) {
    bool drawnInside = false;
    for (int y = 0; y < screenHeight; ++y) {
        for (int x = 0; x < screenWidth; ++x) {
            bool white = isWhite(frame.at(x, y));
            if (card.contains(x, y)) {
                drawnInside = drawnInside || !white;
            } else if (!white) {
                return false;
            }
        }
    }
    return drawnInside;
}

// The centre of the board cell in row r (0 at the top) and column c.
bool cellHolds(const Frame& frame, int row, int column, int player) {
    return near(frame.at(140 + 40 * column, 420 - 40 * row), blockColor[player]);
}

// The arrow's stem at x = 140 + 40 * column lights one of the two pixel columns beside that line.
bool arrowAt(const Frame& frame, int column, int player) {
    int x = 140 + 40 * column;
    for (int y = 454; y <= 466; ++y) {
        if (!near(frame.at(x - 1, y), blockColor[player]) && !near(frame.at(x, y), blockColor[player])) {
            return false;
        }
    }
    return true;
}

// The grid's outer lines, and every cell empty.
bool emptyBoardShown(const Frame& frame) {
    for (int k = 0; k <= 10; ++k) {
        int line = 120 + 40 * k;
        if (!isDark(frame.at(line - 1, 300)) && !isDark(frame.at(line, 300))) {
            return false;
        }
    }
    for (int row = 0; row < 10; ++row) {
        for (int column = 0; column < 10; ++column) {
            if (!cellHolds(frame, row, column, 0)) {
                return false;
            }
        }
    }
    return true;
}

class GameUnderX : public ::testing::Test {
  protected:
    XServer server;
    GameRun run;
    // The window that has the keyboard focus and whose frames must see each key.
    Window gameWindow = 0;

    void TearDown() override {
        killGame(run);
        stopXServer(server);
    }

    bool launch(const char* geometry, const char* disabledExtension = nullptr) {
        return startXServer(geometry, server, disabledExtension) && startGame(PLOVEN_BINARY, &server, run);
    }

    // The game window that is not `previous`, given the keyboard focus; 0 when none appears.
    Window awaitGameWindow(Window previous = 0) {
        Window window = 0;
        waitUntil(
            [&] {
                window = findWindow(server.display, gameTitle);
                return window != 0 && window != previous;
            },
            appearTimeoutMs);
        if (window == previous) {
            return 0;
        }
        focusWindow(server.display, window);
        gameWindow = window;
        return window;
    }

    bool awaitScreen(Window window, const std::function<bool(const Frame&)>& shown, Frame* last = nullptr) {
        Frame frame;
        bool seen = waitUntil([&] { return captureFrame(server.display, window, frame) && shown(frame); },
                              screenTimeoutMs);
        if (last != nullptr) {
            *last = frame;
        }
        return seen;
    }

    bool dismissErrorBox() {
        Window box = 0;
        if (!waitUntil([&] { return (box = findWindow(server.display, "Error")) != 0; }, appearTimeoutMs)) {
            return false;
        }
        // The box stands alone: the game window does not exist while it is shown.
        if (findWindow(server.display, gameTitle) != 0) {
            return false;
        }
        focusWindow(server.display, box);
        tapKey(server.display, XK_Return);
        return waitUntil([&] { return findWindow(server.display, "Error") == 0; }, screenTimeoutMs);
    }

    // A key that the game drew no frames after fails here, where it was sent, rather than at a later look.
    void press(unsigned long keysym) { expectSeen(tapKey(server.display, keysym, gameWindow), keysym); }
    void sendKey(unsigned long keysym, bool down) {
        expectSeen(sendKeyEvent(server.display, keysym, down, gameWindow), keysym);
    }
    void expectSeen(bool seen, unsigned long keysym) {
        EXPECT_TRUE(seen) << "the game window drew no frames after key 0x" << std::hex << keysym;
    }

    int awaitExit() {
        int status = -1;
        EXPECT_TRUE(waitForExit(run, exitTimeoutMs, status)) << "the game did not end";
        return status;
    }
};

bool titleShown(const Frame& frame) {
    return onlyCardShown(frame, titleCard);
}
// The title card lies inside the instructions card's rectangle, so the title alone must not pass.
bool instructionsShown(const Frame& frame) {
    return onlyCardShown(frame, instructionsCard) && !titleShown(frame);
}

enum class GroupLook { On, Off, Other };

// The group of four in rows 6 to 9 of column 0, from the centres of its cells alone.
GroupLook groupLook(Display* display, Window window) {
    int held = 0;
    int empty = 0;
    for (int row = 6; row <= 9; ++row) {
        Rgb pixel{};
        if (!readPixel(display, window, 140, 420 - 40 * row, pixel)) {
            return GroupLook::Other;
        }
        held += near(pixel, blockColor[2]) ? 1 : 0;
        empty += near(pixel, blockColor[0]) ? 1 : 0;
    }
    return held == 4 ? GroupLook::On : empty == 4 ? GroupLook::Off : GroupLook::Other;
}

struct MatchStep {
    unsigned long key;
    int cursorColumn;
    int arrowPlayer;
    // The cell that the step fills, or row -1 for a move.
    int row;
    int column;
    int player;
};

// Players 1 and 3 alternate in column 9, so neither ever holds four in a row; player 2 stacks column 0.
constexpr MatchStep openingSteps[] = {
    {XK_Left, 9, 1, -1, 0, 0},  {XK_space, 9, 2, 9, 9, 1},  {XK_Right, 0, 2, -1, 0, 0},
    {XK_space, 0, 3, 9, 0, 2},  {XK_Left, 9, 3, -1, 0, 0},  {XK_space, 9, 1, 8, 9, 3},
    {XK_space, 9, 2, 7, 9, 1},  {XK_Right, 0, 2, -1, 0, 0}, {XK_space, 0, 3, 8, 0, 2},
    {XK_Left, 9, 3, -1, 0, 0},  {XK_space, 9, 1, 6, 9, 3},  {XK_space, 9, 2, 5, 9, 1},
    {XK_Right, 0, 2, -1, 0, 0}, {XK_space, 0, 3, 7, 0, 2},  {XK_Left, 9, 3, -1, 0, 0},
    {XK_space, 9, 1, 4, 9, 3},  {XK_space, 9, 2, 3, 9, 1},  {XK_Right, 0, 2, -1, 0, 0},
};

TEST_F(GameUnderX, PlaysAScriptedMatchFromTheTitleToTheExit) {
    ASSERT_TRUE(launch(fittingScreen));
    Window window = awaitGameWindow();
    ASSERT_NE(window, 0u);

    ASSERT_TRUE(awaitScreen(window, titleShown)) << "title card";
    press(XK_space);
    ASSERT_TRUE(awaitScreen(window, instructionsShown)) << "instructions card";
    press(XK_space);
    Frame start;
    ASSERT_TRUE(awaitScreen(
        window, [](const Frame& f) { return emptyBoardShown(f) && arrowAt(f, 0, 1); }, &start))
        << "empty board with player 1's arrow over column 0";
    for (int player = 1; player <= 3; ++player) {
        EXPECT_TRUE(regionHasHue(start, scoreLabel(player), player)) << "label of player " << player;
    }

    for (const MatchStep& step : openingSteps) {
        press(step.key);
        ASSERT_TRUE(awaitScreen(window,
                                [&](const Frame& f) {
                                    return arrowAt(f, step.cursorColumn, step.arrowPlayer) &&
                                           (step.row < 0 || cellHolds(f, step.row, step.column, step.player));
                                }))
            << "after the step to column " << step.cursorColumn << " row " << step.row;
    }
    Frame beforeScoring;
    ASSERT_TRUE(captureFrame(server.display, window, beforeScoring));
    for (int player = 1; player <= 3; ++player) {
        EXPECT_EQ(regionPixels(beforeScoring, scoreLabel(player)), regionPixels(start, scoreLabel(player)))
            << "no score yet, label of player " << player;
    }

    // Player 2's fourth block in column 0 completes a group of four: 4 x (4 - 3) points. While Space is
    // down the group's cells alone are read, as fast as they can be, until the group is seen off and then on
    // again: one that merely vanished never comes back, one that never went off is never seen off. Which
    // phase comes when is the scene tests' matter; any frame rate that draws each 200 ms phase is seen here.
    sendKey(XK_space, true);
    bool seenOff = false;
    bool backOn = waitUntil(
        [&] {
            GroupLook look = groupLook(server.display, window);
            seenOff = seenOff || look == GroupLook::Off;
            return seenOff && look == GroupLook::On;
        },
        screenTimeoutMs);
    EXPECT_TRUE(backOn) << "the group blinks off and on again";
    sendKey(XK_space, false);
    Frame scored;
    ASSERT_TRUE(awaitScreen(
        window,
        [&](const Frame& f) {
            return regionPixels(f, scoreLabel(2)) != regionPixels(start, scoreLabel(2)) && arrowAt(f, 0, 3);
        },
        &scored))
        << "player 2's label changes and the turn passes to player 3";
    EXPECT_TRUE(regionHasHue(scored, scoreLabel(2), 2));
    EXPECT_EQ(regionPixels(scored, scoreLabel(1)), regionPixels(start, scoreLabel(1)));
    EXPECT_EQ(regionPixels(scored, scoreLabel(3)), regionPixels(start, scoreLabel(3)));

    auto groupHidden = [](const Frame& f) {
        bool all = true;
        for (int row = 6; row <= 9; ++row) {
            all = all && cellHolds(f, row, 0, 0);
        }
        return all && cellHolds(f, 9, 9, 1);
    };
    // Keys do nothing while the group blinks; once it is gone player 3 can move again.
    Frame afterBlink;
    bool moved = waitUntil(
        [&] {
            press(XK_Left);
            return captureFrame(server.display, window, afterBlink) && arrowAt(afterBlink, 9, 3);
        },
        screenTimeoutMs);
    ASSERT_TRUE(moved) << "the blink phase ends";
    EXPECT_TRUE(groupHidden(afterBlink)) << "the group is gone";
    const int column9[] = {1, 3, 1, 3, 1, 3, 1};
    for (int i = 0; i < 7; ++i) {
        EXPECT_TRUE(cellHolds(afterBlink, 9 - i, 9, column9[i])) << "column 9, row " << 9 - i;
    }

    press(XK_Escape);
    Frame over;
    ASSERT_TRUE(awaitScreen(
        window,
        [](const Frame& f) {
            return regionHas(f, gameOverCaption, isDark) && regionHasHue(f, winnerBanner, 2);
        },
        &over))
        << "GAME OVER with player 2 announced";
    EXPECT_FALSE(regionHasHue(over, winnerBanner, 1));
    EXPECT_FALSE(regionHasHue(over, winnerBanner, 3));
    EXPECT_TRUE(cellHolds(over, 9, 9, 1)) << "the board stays under the caption";

    press(XK_Escape);
    ASSERT_TRUE(awaitScreen(window, titleShown)) << "back on the title";
    press(XK_Escape);
    EXPECT_EQ(awaitExit(), 1);
    EXPECT_EQ(readStandardError(run), "");
    EXPECT_TRUE(workDirEntries(run).empty()) << "nothing is written to the working directory";
}

TEST_F(GameUnderX, CloseRequestEndsTheRunWithStatusZero) {
    ASSERT_TRUE(launch(fittingScreen));
    Window window = awaitGameWindow();
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(awaitScreen(window, titleShown));
    sendCloseRequest(server.display, window);
    EXPECT_EQ(awaitExit(), 0);
    EXPECT_EQ(findWindow(server.display, gameTitle), 0u);
}

struct ModeLook {
    bool cursorHidden;
    bool above;
};

ModeLook lookOf(Display* display, Window window) {
    return {cursorHiddenAtCentre(display), windowStateHas(display, window, "_NET_WM_STATE_ABOVE")};
}

TEST_F(GameUnderX, ToggleSignalRecreatesTheWindowInTheOtherModeOnTheTitle) {
    ASSERT_TRUE(launch(fittingScreen));
    Window fullScreen = awaitGameWindow();
    ASSERT_NE(fullScreen, 0u);
    ASSERT_TRUE(awaitScreen(fullScreen, titleShown));
    ModeLook first = lookOf(server.display, fullScreen);
    EXPECT_TRUE(first.cursorHidden && first.above) << "the switch succeeds on a 640 x 480 screen";
    press(XK_space);
    ASSERT_TRUE(awaitScreen(fullScreen, instructionsShown));

    kill(run.pid, SIGUSR1);
    Window windowed = awaitGameWindow(fullScreen);
    ASSERT_NE(windowed, 0u) << "a new window";
    ASSERT_TRUE(awaitScreen(windowed, titleShown)) << "the game is back on the title";
    ModeLook second = lookOf(server.display, windowed);
    EXPECT_FALSE(second.cursorHidden || second.above) << "windowed";
    int x = -1;
    int y = -1;
    int width = 0;
    int height = 0;
    ASSERT_TRUE(windowGeometry(server.display, windowed, x, y, width, height));
    EXPECT_EQ(std::vector<int>({x, y, width, height}), std::vector<int>({0, 0, 640, 480}));
    press(XK_space);
    EXPECT_TRUE(awaitScreen(windowed, instructionsShown)) << "keys reach the new window";

    kill(run.pid, SIGUSR1);
    Window again = awaitGameWindow(windowed);
    ASSERT_NE(again, 0u);
    ASSERT_TRUE(awaitScreen(again, titleShown));
    ModeLook third = lookOf(server.display, again);
    EXPECT_TRUE(third.cursorHidden && third.above) << "full-screen again";

    sendCloseRequest(server.display, again);
    EXPECT_EQ(awaitExit(), 0);
}

TEST_F(GameUnderX, RefusedModeSwitchShowsTheErrorBoxThenRunsWindowed) {
    ASSERT_TRUE(launch(largerScreen));
    ASSERT_TRUE(dismissErrorBox()) << "\"Mode Switch Failed\" box";
    Window window = awaitGameWindow();
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(awaitScreen(window, titleShown));
    int x = -1;
    int y = -1;
    int width = 0;
    int height = 0;
    ASSERT_TRUE(windowGeometry(server.display, window, x, y, width, height));
    EXPECT_EQ(std::vector<int>({x, y, width, height}), std::vector<int>({0, 0, 640, 480}));
    ModeLook look = lookOf(server.display, window);
    EXPECT_FALSE(look.cursorHidden || look.above) << "windowed";

    // The toggle inverts the request, which was still for full-screen: the next window is asked windowed,
    // so no box comes before it; the toggle after that asks for full-screen and is refused again.
    kill(run.pid, SIGUSR1);
    Window asked = awaitGameWindow(window);
    ASSERT_NE(asked, 0u) << "a windowed window with no box before it";
    ASSERT_TRUE(awaitScreen(asked, titleShown));
    kill(run.pid, SIGUSR1);
    ASSERT_TRUE(dismissErrorBox()) << "the refusal again";
    Window refused = awaitGameWindow(asked);
    ASSERT_NE(refused, 0u);
    ASSERT_TRUE(awaitScreen(refused, titleShown));

    sendCloseRequest(server.display, refused);
    EXPECT_EQ(awaitExit(), 0);
    EXPECT_EQ(readStandardError(run), "") << "the boxes were shown, not written out";
}

struct Geometry {
    int x;
    int y;
    int width;
    int height;
};

// Under a window manager the frame counts: after a refused switch the whole window, frame included, is
// 640 x 480; a window asked windowed has a client of 640 x 480 with its frame at the screen's corner.
TEST_F(GameUnderX, FramedWindowsUnderAWindowManager) {
    ASSERT_TRUE(startXServer(largerScreen, server));
    pid_t manager = -1;
    ASSERT_TRUE(startWindowManager(server, manager));
    ASSERT_TRUE(startGame(PLOVEN_BINARY, &server, run));
    EXPECT_TRUE(dismissErrorBox()) << "\"Mode Switch Failed\" box";
    Window refused = awaitGameWindow();
    Geometry outer{};
    Geometry client{};
    ASSERT_NE(refused, 0u);
    // The manager applies the new size when it gets to it.
    waitUntil(
        [&] {
            return frameGeometry(server.display, refused, outer.x, outer.y, outer.width, outer.height) &&
                   outer.width == 640 && outer.height == 480;
        },
        screenTimeoutMs);
    EXPECT_TRUE(windowGeometry(server.display, refused, client.x, client.y, client.width, client.height));
    EXPECT_EQ(std::vector<int>({outer.x, outer.y, outer.width, outer.height}),
              std::vector<int>({0, 0, 640, 480}))
        << "after the refused switch, the outer size";
    EXPECT_LT(client.width * client.height, 640 * 480) << "the frame comes out of the client area";

    kill(run.pid, SIGUSR1);
    Window windowed = awaitGameWindow(refused);
    bool framed = windowed != 0 && awaitScreen(windowed, titleShown) &&
                  frameGeometry(server.display, windowed, outer.x, outer.y, outer.width, outer.height) &&
                  windowGeometry(server.display, windowed, client.x, client.y, client.width, client.height);
    EXPECT_TRUE(framed);
    EXPECT_EQ(std::vector<int>({outer.x, outer.y, client.width, client.height}),
              std::vector<int>({0, 0, 640, 480}))
        << "windowed: the frame at the corner, the client 640 x 480";
    if (windowed != 0) {
        sendCloseRequest(server.display, windowed);
        EXPECT_EQ(awaitExit(), 0);
    }
    stopWindowManager(manager);
}

TEST_F(GameUnderX, ToggleSignalIsSeenWhileMinimised) {
    ASSERT_TRUE(launch(fittingScreen));
    Window fullScreen = awaitGameWindow();
    ASSERT_NE(fullScreen, 0u);
    ASSERT_TRUE(awaitScreen(fullScreen, titleShown));
    minimiseWindow(server.display, fullScreen);
    ASSERT_EQ(findWindow(server.display, gameTitle), 0u);

    kill(run.pid, SIGUSR1);
    Window windowed = awaitGameWindow(fullScreen);
    ASSERT_NE(windowed, 0u) << "the sleeping pump still sees the toggle";
    ASSERT_TRUE(awaitScreen(windowed, titleShown)) << "frames run in the new window";
    EXPECT_FALSE(cursorHiddenAtCentre(server.display)) << "windowed";
    sendCloseRequest(server.display, windowed);
    EXPECT_EQ(awaitExit(), 0);
}

TEST_F(GameUnderX, FramesAndKeysResumeAfterRestoring) {
    ASSERT_TRUE(launch(fittingScreen));
    Window window = awaitGameWindow();
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(awaitScreen(window, titleShown));
    minimiseWindow(server.display, window);
    ASSERT_EQ(findWindow(server.display, gameTitle), 0u);
    restoreWindow(server.display, window);
    ASSERT_EQ(awaitGameWindow(), window) << "the same window comes back";
    press(XK_space);
    EXPECT_TRUE(awaitScreen(window, instructionsShown)) << "frames run again and see the key";
}

struct HeldModifierCase {
    const char* name;
    unsigned long modifier;
    bool spaceActs;
};

// Under Alt alone keys are system keys and leave the key table alone; Ctrl with Alt is AltGr.
TEST_F(GameUnderX, SpaceUnderAltAloneDoesNotReachTheGame) {
    ASSERT_TRUE(launch(fittingScreen));
    Window window = awaitGameWindow();
    ASSERT_NE(window, 0u);
    const HeldModifierCase cases[] = {{"Alt", XK_Alt_L, false}, {"Ctrl", XK_Control_L, true}};
    for (const HeldModifierCase& c : cases) {
        ASSERT_TRUE(awaitScreen(window, titleShown));
        sendKey(c.modifier, true);
        press(XK_space);
        sendKey(c.modifier, false);
        Frame frame;
        ASSERT_TRUE(captureFrame(server.display, window, frame));
        EXPECT_EQ(instructionsShown(frame), c.spaceActs) << c.name;
        if (!c.spaceActs) {
            press(XK_space);
            EXPECT_TRUE(awaitScreen(window, instructionsShown)) << "a plain Space still acts";
        }
        ASSERT_TRUE(awaitScreen(window, instructionsShown));
        press(XK_Escape);
    }
}

TEST_F(GameUnderX, RefusedGlContextShowsTheErrorBoxAndEndsWithStatusZero) {
    ASSERT_TRUE(launch(fittingScreen, "GLX"));
    ASSERT_TRUE(dismissErrorBox()) << "\"Error Creating OpenGL Window\" box";
    EXPECT_EQ(awaitExit(), 0);
    EXPECT_EQ(readStandardError(run), "");
}

// As `xdotool windowclose` does; under Win32 no other program can destroy the window, so a close is the
// nearest.
TEST_F(GameUnderX, AWindowDestroyedByAnotherClientEndsTheRunAsACloseDoes) {
    const bool fullScreenCases[] = {true, false};
    for (bool fullScreen : fullScreenCases) {
        ASSERT_TRUE(launch(fittingScreen));
        Window window = awaitGameWindow();
        ASSERT_NE(window, 0u);
        if (!fullScreen) {
            kill(run.pid, SIGUSR1);
            window = awaitGameWindow(window);
            ASSERT_NE(window, 0u);
        }
        ASSERT_TRUE(awaitScreen(window, titleShown));
        destroyWindow(server.display, window);
        EXPECT_EQ(awaitExit(), 0) << (fullScreen ? "full-screen" : "windowed");
        EXPECT_EQ(readStandardError(run), "");
        killGame(run);
        stopXServer(server);
    }
}

TEST_F(GameUnderX, LosingTheDisplayEndsTheGame) {
    ASSERT_TRUE(launch(fittingScreen));
    Window window = awaitGameWindow();
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(awaitScreen(window, titleShown));
    stopXServer(server);
    int status = -1;
    ASSERT_TRUE(waitForExit(run, exitTimeoutMs, status)) << "the game outlives its display";
    EXPECT_EQ(status, 1) << "Xlib ends a client whose display is gone with status 1";
}

TEST(GameWithoutDisplay, RefusedRegistrationReportsBothMessagesWithStatus255) {
    GameRun run;
    ASSERT_TRUE(startGame(PLOVEN_BINARY, nullptr, run));
    int status = -1;
    ASSERT_TRUE(waitForExit(run, exitTimeoutMs, status));
    std::string errors = readStandardError(run);
    killGame(run);
    EXPECT_EQ(status, 255);
    std::size_t first = errors.find("Error: RegisterClassEx Failed!\n");
    std::size_t second = errors.find("Error: Error Registering Window Class!\n");
    ASSERT_NE(first, std::string::npos) << errors;
    ASSERT_NE(second, std::string::npos) << errors;
    EXPECT_LT(first, second);
}

} // namespace

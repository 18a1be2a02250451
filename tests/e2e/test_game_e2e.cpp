// End-to-end runs of the real game binary under Xvfb: screens, a scripted match, a match against two computer
// seats, the options' help and refusals, exit statuses, the toggle signal, minimising, system keys, the
// refused mode switch with and without a window manager, and a window or display taken away, each checked on
// the pixels of the game window or the process's end.
#include "game_screens.h"
#include "x_harness.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Runs the game as a separate process, with an X server of its own or none, and judges it from
// outside by its window, exit status and output. GameUnderX tests launch, take the window from
// awaitGameWindow before sending it keys, and leave what still runs to TearDown. After a toggle
// they pass the old window to awaitGameWindow, so that only its successor is accepted. The exit
// statuses tell the endings apart: 1 for Escape on the title, 0 for a closed window, 255 for a
// failed start. The plain tests need no screen and wait at most withoutDisplayExitMs.
constexpr int withoutDisplayExitMs = 5000;

class GameUnderX : public GameScreens {
  protected:
    // The game goes before its server; the other way round it would lose its display first and end
    // by that path. Tests that stop their runs themselves have already made these calls, so they
    // are made a second time here.
    void TearDown() override {
        killGame(run);
        stopXServer(server);
    }

    // The && keeps the game from starting when the server did not come up. Naming an extension
    // starts a server without it, as the refused GL context needs.
    bool launch(const char* geometry, const char* disabledExtension = nullptr) {
        return startXServer(geometry, server, disabledExtension) && startGame(PLOVEN_BINARY, &server, run);
    }

    // The binary comes first as the program's own name, then the options. The screen is the
    // fitting one, so the pictures can be compared with those of launch(fittingScreen).
    bool launchWithOptions(const std::vector<std::string>& options) {
        std::vector<std::string> command{PLOVEN_BINARY};
        command.insert(command.end(), options.begin(), options.end());
        return startXServer(fittingScreen, server) && startGameCommand(command, &server, run);
    }

    // On the larger screen under openbox, where the switch is refused and the window framed.
    bool launchUnderWindowManager(pid_t& manager) {
        // The manager starts before the game, so it is there to frame the game's first window.
        // TearDown does not end it; a test that calls this has to call stopWindowManager.
        return startXServer(largerScreen, server) && startWindowManager(server, manager) &&
               startGame(PLOVEN_BINARY, &server, run);
    }
};

TEST_F(GameUnderX, PlaysAScriptedMatchFromTheTitleToTheExit) {
    ASSERT_TRUE(launch(fittingScreen));
    Window window = awaitGameWindow();
    ASSERT_NE(window, 0u);

    ASSERT_NO_FATAL_FAILURE(playScriptedMatch(window));
    // The scripted match ends on the title, where Escape leaves the program instead of a match.
    press(XK_Escape);
    EXPECT_EQ(awaitExit(), 1);
    EXPECT_EQ(readStandardError(run), "");
    EXPECT_TRUE(workDirEntries(run).empty()) << "nothing is written to the working directory";
}

TEST_F(GameUnderX, TwoComputerSeatsAnswerEachDropOfThePersonAtTheirPace) {
    ASSERT_TRUE(launchWithOptions({"--computer", "2,3", "--level", "easy,hard"}));
    Window window = awaitGameWindow();
    ASSERT_NE(window, 0u);

    ASSERT_NO_FATAL_FAILURE(playAgainstTwoComputers(window));
    press(XK_Escape);
    EXPECT_EQ(awaitExit(), 1);
    EXPECT_EQ(readStandardError(run), "");
}

// The marks on a board with a block of each player, then the same board without them.
TEST_F(GameUnderX, MarksTellThePlayersApartAndTheBoardWithoutThemIsAsItWas) {
    Frame marked;
    Frame plain;
    for (bool marks : {true, false}) {
        // Both runs use a screen of the same size, because expectMarkedAndPlain compares them
        // pixel by pixel.
        ASSERT_TRUE(marks ? launchWithOptions({"--marks"}) : launch(fittingScreen));
        Window window = awaitGameWindow();
        ASSERT_NE(window, 0u);
        ASSERT_NO_FATAL_FAILURE(dropOneBlockEach(window, marks ? marked : plain));
        // Each round starts a server and a game of its own in the same members, so the first pair
        // has to be gone before the second starts.
        killGame(run);
        stopXServer(server);
    }
    expectMarkedAndPlain(marked, plain);
}

TEST(GameOptions, TheHelpAndARefusalComeBeforeAnyDisplayIsSought) {
    struct Case {
        std::vector<std::string> options;
        int status;
        const char* output;
        const char* errors;
    };
    const Case cases[] = {
        {{"--computer", "2,3", "--help"},
         0,
         "Usage: ploven [--computer SEATS [--level LEVELS]] [--marks]\n",
         ""},
        {{"--computer", "4"},
         2,
         "",
         "ploven: option '--computer' names seat '4': the seats are 1, 2 and 3\nTry 'ploven --help' for the "
         "options.\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> command{PLOVEN_BINARY};
        command.insert(command.end(), c.options.begin(), c.options.end());
        GameRun run;
        // No server is given. Without a display an ordinary start ends with 255, so statuses 0 and
        // 2 show that the options were dealt with first.
        ASSERT_TRUE(startGameCommand(command, nullptr, run));
        int status = -1;
        EXPECT_TRUE(waitForExit(run, withoutDisplayExitMs, status));
        EXPECT_EQ(status, c.status) << c.options[0];
        const std::string output = readStandardOutput(run);
        // A non-empty expectation is only the beginning of the output, as the help goes on after
        // its usage line. An empty one is compared with the whole output, since cutting that to
        // length 0 would make anything pass.
        EXPECT_EQ(*c.output == '\0' ? output : output.substr(0, std::string(c.output).size()), c.output);
        EXPECT_EQ(readStandardError(run), c.errors);
        killGame(run);
    }
}

TEST_F(GameUnderX, CloseRequestEndsTheRunWithStatusZero) {
    ASSERT_TRUE(launch(fittingScreen));
    Window window = awaitGameWindow();
    ASSERT_NE(window, 0u);
    // Waiting for the title makes sure the game is drawing frames before it is asked to close.
    ASSERT_TRUE(awaitScreen(window, titleShown));
    sendCloseRequest(server.display, window);
    EXPECT_EQ(awaitExit(), 0);
    EXPECT_EQ(findWindow(server.display, gameTitle), 0u);
}

// Two outward signs of full-screen mode: the cursor hidden, and the window kept above others. The
// tests want both when full-screen and neither when windowed.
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
    // Moves on to the instructions first, so that the title seen after the toggle shows a game
    // begun anew rather than a screen that never changed.
    press(XK_space);
    ASSERT_TRUE(awaitScreen(fullScreen, instructionsShown));

    kill(run.pid, SIGUSR1);
    Window windowed = awaitGameWindow(fullScreen);
    ASSERT_NE(windowed, 0u) << "a new window";
    ASSERT_TRUE(awaitScreen(windowed, titleShown)) << "the game is back on the title";
    ModeLook second = lookOf(server.display, windowed);
    EXPECT_FALSE(second.cursorHidden || second.above) << "windowed";
    // The position starts at -1 and the size at 0, so values left unset cannot match the expected
    // 0, 0, 640, 480.
    int x = -1;
    int y = -1;
    int width = 0;
    int height = 0;
    ASSERT_TRUE(windowGeometry(server.display, windowed, x, y, width, height));
    EXPECT_EQ(std::vector<int>({x, y, width, height}), std::vector<int>({0, 0, 640, 480}));
    press(XK_space);
    EXPECT_TRUE(awaitScreen(windowed, instructionsShown)) << "keys reach the new window";

    // The second toggle shows that the way back works too, in the same process.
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
    // The box has to be answered before the game window is awaited, because the window does not
    // exist until then.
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
    // This is also the check that no box came: a box would hold the new window back, and the wait
    // would run out.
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
    pid_t manager = -1;
    ASSERT_TRUE(launchUnderWindowManager(manager));
    EXPECT_TRUE(dismissErrorBox()) << "\"Mode Switch Failed\" box";
    Window refused = awaitGameWindow();
    Geometry outer{};
    Geometry client{};
    // The test cannot go on without a window; the checks around it are EXPECTs, so that later ones
    // still report.
    ASSERT_NE(refused, 0u);
    // The manager applies the new size when it gets to it.
    waitUntil(
        [&] {
            // Whether the wait succeeded is not looked at, since the comparison below it fails
            // with the actual numbers. A frame not yet resized just means another poll.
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
    // The steps run in order and stop at the first failure. The geometries may then still be those
    // of the refused window, whose client is smaller than 640 x 480, so the comparison below fails
    // as well.
    bool framed = windowed != 0 && awaitScreen(windowed, titleShown) &&
                  frameGeometry(server.display, windowed, outer.x, outer.y, outer.width, outer.height) &&
                  windowGeometry(server.display, windowed, client.x, client.y, client.width, client.height);
    EXPECT_TRUE(framed);
    EXPECT_EQ(std::vector<int>({outer.x, outer.y, client.width, client.height}),
              std::vector<int>({0, 0, 640, 480}))
        << "windowed: the frame at the corner, the client 640 x 480";
    // A guard instead of an ASSERT, so that stopWindowManager is still reached when the toggle
    // brought no window.
    if (windowed != 0) {
        sendCloseRequest(server.display, windowed);
        EXPECT_EQ(awaitExit(), 0);
    }
    stopWindowManager(manager);
}

// A framed window sizes as the Windows frame does: its hints set no largest size, and once the manager
// maximises it the scene stretches over the whole new client area.
TEST_F(GameUnderX, AFramedWindowMaximisesAndTheSceneStretchesOverItsClient) {
    pid_t manager = -1;
    ASSERT_TRUE(launchUnderWindowManager(manager));
    EXPECT_TRUE(dismissErrorBox()) << "\"Mode Switch Failed\" box";
    Window refused = awaitGameWindow();
    ASSERT_NE(refused, 0u);
    // The first window is the one left by the refused switch; the toggle replaces it with one that
    // was asked for as windowed.
    kill(run.pid, SIGUSR1);
    Window windowed = awaitGameWindow(refused);
    ASSERT_NE(windowed, 0u);
    ASSERT_TRUE(awaitScreen(windowed, titleShown));
    int largestWidth = 0;
    int largestHeight = 0;
    EXPECT_FALSE(largestSizeHint(server.display, windowed, largestWidth, largestHeight))
        << "held to at most " << largestWidth << " x " << largestHeight;

    maximiseWindow(server.display, windowed);
    Geometry client{};
    EXPECT_TRUE(waitUntil(
        [&] {
            // Both sides have to grow, so a window stretched in one direction only does not count
            // as maximised.
            return windowGeometry(server.display, windowed, client.x, client.y, client.width,
                                  client.height) &&
                   client.width > 640 && client.height > 480;
        },
        screenTimeoutMs))
        << "the client is " << client.width << " x " << client.height;
    Frame frame;
    // Polls like awaitScreen but captures through captureStretchedFrame, so that the checks
    // written for the unstretched screen can be used on the larger client.
    auto stretched = [&](const std::function<bool(const Frame&)>& shown) {
        return waitUntil(
            [&] { return captureStretchedFrame(server.display, windowed, frame) && shown(frame); },
            screenTimeoutMs);
    };
    EXPECT_TRUE(stretched(titleShown)) << "the title card over the whole client";
    press(XK_space);
    EXPECT_TRUE(stretched(instructionsShown));
    press(XK_space);
    // The first Space starts the match and this one drops player 1's block in column 0, where the
    // cursor begins.
    press(XK_space);
    // Opposite corners are read, the block at the lower left and an empty cell at the upper right,
    // so the scene has to reach across the client in both directions.
    EXPECT_TRUE(stretched([](const Frame& f) { return cellHolds(f, 9, 0, 1) && cellHolds(f, 0, 9, 0); }))
        << "player 1's block in the board's corner";

    sendCloseRequest(server.display, windowed);
    EXPECT_EQ(awaitExit(), 0);
    stopWindowManager(manager);
}

TEST_F(GameUnderX, ToggleSignalIsSeenWhileMinimised) {
    ASSERT_TRUE(launch(fittingScreen));
    Window fullScreen = awaitGameWindow();
    ASSERT_NE(fullScreen, 0u);
    ASSERT_TRUE(awaitScreen(fullScreen, titleShown));
    minimiseWindow(server.display, fullScreen);
    // A minimised window is not found by its title, so this confirms that it really is away before
    // the signal is sent.
    ASSERT_EQ(findWindow(server.display, gameTitle), 0u);

    kill(run.pid, SIGUSR1);
    // Passing the old window means that its mere return to the screen would not do; a new one has
    // to appear.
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
    // Called without a previous window, so the old one is accepted, and the equality shows it was
    // not recreated. The call also gives it the keyboard focus again for the Space that follows.
    ASSERT_EQ(awaitGameWindow(), window) << "the same window comes back";
    press(XK_space);
    EXPECT_TRUE(awaitScreen(window, instructionsShown)) << "frames run again and see the key";
}

// A modifier to hold while Space is tapped, and whether that Space should lead from the title to
// the instructions.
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
        // press returns after the game has read the key and drawn frames, so the single capture
        // below shows the outcome without polling, even when the outcome is that nothing changed.
        press(XK_space);
        sendKey(c.modifier, false);
        Frame frame;
        ASSERT_TRUE(captureFrame(server.display, window, frame));
        EXPECT_EQ(instructionsShown(frame), c.spaceActs) << c.name;
        // With Alt the game is still on the title. The plain Space brings it to the instructions,
        // so both cases go on from the same screen.
        if (!c.spaceActs) {
            press(XK_space);
            EXPECT_TRUE(awaitScreen(window, instructionsShown)) << "a plain Space still acts";
        }
        ASSERT_TRUE(awaitScreen(window, instructionsShown));
        // Returns to the title, which the next case waits for before it holds its modifier.
        press(XK_Escape);
    }
}

TEST_F(GameUnderX, RefusedGlContextShowsTheErrorBoxAndEndsWithStatus255) {
    // The X server runs without GLX, so the window cannot get its GL context although the display
    // itself works and can show the box.
    ASSERT_TRUE(launch(fittingScreen, "GLX"));
    ASSERT_TRUE(dismissErrorBox()) << "\"Error Creating OpenGL Window\" box";
    EXPECT_EQ(awaitExit(), 255) << "a failed start is not a success";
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
            // The game starts full-screen on the fitting screen, so the windowed case needs one
            // toggle, and the window to destroy is then the new one.
            kill(run.pid, SIGUSR1);
            window = awaitGameWindow(window);
            ASSERT_NE(window, 0u);
        }
        ASSERT_TRUE(awaitScreen(window, titleShown));
        destroyWindow(server.display, window);
        EXPECT_EQ(awaitExit(), 0) << (fullScreen ? "full-screen" : "windowed");
        EXPECT_EQ(readStandardError(run), "");
        // The next round launches into the same members, so this one's game and server are ended
        // here.
        killGame(run);
        stopXServer(server);
    }
}

TEST_F(GameUnderX, LosingTheDisplayEndsTheGame) {
    ASSERT_TRUE(launch(fittingScreen));
    Window window = awaitGameWindow();
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(awaitScreen(window, titleShown));
    // Takes the server away while the game is running. Unlike a destroyed window, which ends the
    // run with 0, this leaves the game no connection to go on with.
    stopXServer(server);
    int status = -1;
    ASSERT_TRUE(waitForExit(run, exitTimeoutMs, status)) << "the game outlives its display";
    EXPECT_EQ(status, 1) << "Xlib ends a client whose display is gone with status 1";
}

TEST(GameWithoutDisplay, RefusedRegistrationReportsBothMessagesWithStatus255) {
    GameRun run;
    // With no server given there is nowhere to show a box, so the messages are looked for on
    // standard error.
    ASSERT_TRUE(startGame(PLOVEN_BINARY, nullptr, run));
    int status = -1;
    ASSERT_TRUE(waitForExit(run, withoutDisplayExitMs, status));
    std::string errors = readStandardError(run);
    killGame(run);
    EXPECT_EQ(status, 255);
    std::size_t first = errors.find("Error: RegisterClassEx Failed!\n");
    std::size_t second = errors.find("Error: Error Registering Window Class!\n");
    // Both must be found before their order is compared: npos is the largest value of its type, so
    // a missing second message would otherwise pass as coming later.
    ASSERT_NE(first, std::string::npos) << errors;
    ASSERT_NE(second, std::string::npos) << errors;
    EXPECT_LT(first, second);
}

} // namespace

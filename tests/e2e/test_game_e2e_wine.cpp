// End-to-end runs of the Windows program, ploven.exe, under Wine on Xvfb screens of its own, as a player
// uses it: the mode switch granted on a 640 x 480 screen and refused with its box on a larger one, a scripted
// match, a match against two computer seats, the marks, the options' help and refusal in boxes, the toggle
// and the close posted by another program, the close button, a screen without GL, and the exit statuses.
#include "game_screens.h"
#include "x_harness.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Wine starts its own desktop processes with the first program in a prefix.
constexpr int wineAppearTimeoutMs = 30000;
constexpr int wineScreenTimeoutMs = 10000;
constexpr int wineExitTimeoutMs = 15000;
constexpr int helperTimeoutMs = 30000;

constexpr const char* toggleMessage = "1025";
constexpr const char* closeMessage = "16";

std::string fromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// A command's status, or -1 when it could not be run or did not end in time.
int runCommand(const std::vector<std::string>& command, const XServer* server, int timeoutMs) {
    GameRun run;
    int status = -1;
    if (!startGameCommand(command, server, run) || !waitForExit(run, timeoutMs, status)) {
        status = -1;
    }
    killGame(run);
    return status;
}

class GameUnderWine : public GameScreens {
  protected:
    // The prefix the tests share, made once, and its snapshot, in which nothing runs; each run plays in a
    // copy of the snapshot, so that it has a Wine server and a desktop process of its own on its own screen.
    std::string sharedPrefix = fromEnvironment("WINEPREFIX");
    std::string snapshot = fromEnvironment("PLOVEN_WINE_SNAPSHOT");
    std::string privateDir;

    void SetUp() override {
        appearTimeoutMs = wineAppearTimeoutMs;
        screenTimeoutMs = wineScreenTimeoutMs;
        exitTimeoutMs = wineExitTimeoutMs;
        ASSERT_FALSE(sharedPrefix.empty()) << "WINEPREFIX names the shared prefix";
        ASSERT_FALSE(snapshot.empty()) << "PLOVEN_WINE_SNAPSHOT names the prefix to copy";
        ASSERT_FALSE(fromEnvironment("PLOVEN_EXE").empty());
    }

    void TearDown() override { endLaunch(); }

    // The game, its prefix's Wine processes and its screen gone, for the next launch or the test's end.
    void endLaunch() {
        killGame(run);
        if (!privateDir.empty()) {
            // Wine's own processes leave with their server, before the screen they are on goes. The prefix
            // is named here, not taken from the environment: a copy that failed never set it, and the
            // shared prefix's server holds the other tests' programs.
            const std::string prefix = "WINEPREFIX=" + privateDir + "/prefix";
            runCommand({"env", prefix, "wineserver", "-k"}, nullptr, helperTimeoutMs);
            runCommand({"env", prefix, "wineserver", "-w"}, nullptr, helperTimeoutMs);
            runCommand({"rm", "-rf", privateDir}, nullptr, helperTimeoutMs);
            setenv("WINEPREFIX", sharedPrefix.c_str(), 1);
            privateDir.clear();
        }
        stopXServer(server);
    }

    bool launch(const char* geometry, const char* disabledExtension = nullptr,
                const std::vector<std::string>& options = {}) {
        if (!startXServer(geometry, server, disabledExtension)) {
            return false;
        }
        std::string pattern = sharedPrefix + "-e2e.XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            return false;
        }
        privateDir = pattern;
        std::string prefix = privateDir + "/prefix";
        if (runCommand({fromEnvironment("PLOVEN_COPY_PREFIX"), snapshot, prefix}, nullptr, helperTimeoutMs) !=
            0) {
            ADD_FAILURE() << "the copy of " << snapshot << " into " << prefix << " failed";
            return false;
        }
        setenv("WINEPREFIX", prefix.c_str(), 1);
        std::vector<std::string> command{"wine", fromEnvironment("PLOVEN_EXE")};
        command.insert(command.end(), options.begin(), options.end());
        return startGameCommand(command, &server, run);
    }

    // The new game window, once Wine hands it the keyboard: Wine gives keys only to the foreground window,
    // which a new window becomes a moment after it shows. Each key then waits until the game has read it.
    Window awaitWineWindow(Window previous = 0) {
        Window window = awaitGameWindow(previous);
        if (window != 0 && postToGame("active") != 0) {
            return 0;
        }
        return window;
    }

    // Another program on the same desktop posts the message to the window of class "OpenGL".
    int postToGame(const char* message) {
        return runCommand({"wine", fromEnvironment("PLOVEN_POST_MESSAGE"), message}, &server,
                          helperTimeoutMs);
    }

    std::vector<int> geometryOf(Window window) {
        int x = -1;
        int y = -1;
        int width = 0;
        int height = 0;
        windowGeometry(server.display, window, x, y, width, height);
        return {x, y, width, height};
    }
};

TEST_F(GameUnderWine, FullScreenOnAFittingScreenPlaysAMatchAndEscapeOnTheTitleEndsWithOne) {
    ASSERT_TRUE(launch(fittingScreen));
    Window window = awaitWineWindow();
    ASSERT_NE(window, 0u) << "no box: the switch is granted";
    EXPECT_EQ(geometryOf(window), std::vector<int>({0, 0, 640, 480}));
    ASSERT_NO_FATAL_FAILURE(playScriptedMatch(window));
    EXPECT_TRUE(cursorHiddenAtCentre(server.display));
    press(XK_Escape);
    EXPECT_EQ(awaitExit(), 1);
    EXPECT_TRUE(workDirEntries(run).empty()) << "nothing is written to the working directory";
}

TEST_F(GameUnderWine, TwoComputerSeatsAnswerEachDropOfThePersonAtTheirPace) {
    ASSERT_TRUE(launch(fittingScreen, nullptr, {"--computer", "2,3", "--level", "hard"}));
    Window window = awaitWineWindow();
    ASSERT_NE(window, 0u);
    ASSERT_NO_FATAL_FAILURE(playAgainstTwoComputers(window));
    press(XK_Escape);
    EXPECT_EQ(awaitExit(), 1);
}

// The marks on a board with a block of each player, then the same board without them.
TEST_F(GameUnderWine, MarksTellThePlayersApartAndTheBoardWithoutThemIsAsItWas) {
    Frame marked;
    Frame plain;
    for (bool marks : {true, false}) {
        ASSERT_TRUE(launch(fittingScreen, nullptr,
                           marks ? std::vector<std::string>{"--marks"} : std::vector<std::string>{}));
        Window window = awaitWineWindow();
        ASSERT_NE(window, 0u);
        ASSERT_NO_FATAL_FAILURE(dropOneBlockEach(window, marks ? marked : plain));
        endLaunch();
    }
    expectMarkedAndPlain(marked, plain);
}

// A program with no console says its help and a refusal in boxes, before it makes any window of its own.
TEST_F(GameUnderWine, TheHelpAndARefusalAreBoxesAndARefusalEndsWithTwo) {
    struct Case {
        std::vector<std::string> options;
        const char* caption;
        int status;
    };
    const Case cases[] = {{{"--help"}, "Ploven", 0}, {{"--level", "hard"}, "Error", 2}};
    for (const Case& c : cases) {
        ASSERT_TRUE(launch(fittingScreen, nullptr, c.options));
        EXPECT_TRUE(dismissBox(c.caption)) << c.options[0];
        EXPECT_EQ(awaitExit(), c.status) << c.options[0];
        endLaunch();
    }
}

// On a larger screen the switch is refused; each toggle from outside then inverts the request: a window,
// full-screen refused again, a window again, each new one on the title.
TEST_F(GameUnderWine, ARefusedSwitchSaysSoAndTheToggleFromOutsideAltersTheRequest) {
    ASSERT_TRUE(launch(largerScreen));
    ASSERT_TRUE(dismissErrorBox()) << "\"Mode Switch Failed\" box";
    Window refused = awaitWineWindow();
    ASSERT_NE(refused, 0u);
    std::vector<int> refusedGeometry = geometryOf(refused);
    EXPECT_LT(refusedGeometry[3], 480) << "the frame's caption comes out of the 640 x 480";
    EXPECT_FALSE(cursorHiddenAtCentre(server.display));

    ASSERT_EQ(postToGame(toggleMessage), 0);
    Window windowed = awaitWineWindow(refused);
    ASSERT_NE(windowed, 0u) << "a new window, with no box before it";
    std::vector<int> windowedGeometry = geometryOf(windowed);
    EXPECT_EQ(std::vector<int>(windowedGeometry.begin() + 2, windowedGeometry.end()),
              std::vector<int>({640, 480}))
        << "the client area is the game's size";
    ASSERT_TRUE(awaitScreen(windowed, titleShown)) << "title card";
    press(XK_space);
    ASSERT_TRUE(awaitScreen(windowed, instructionsShown)) << "instructions card";
    press(XK_space);
    ASSERT_TRUE(awaitScreen(windowed, [](const Frame& f) { return emptyBoardShown(f) && arrowAt(f, 0, 1); }))
        << "the board";
    press(XK_space);
    ASSERT_TRUE(awaitScreen(windowed, [](const Frame& f) {
        return cellHolds(f, 9, 0, 1) && arrowAt(f, 0, 2);
    })) << "player 1's block lands at the bottom and the turn passes";
    press(XK_space);
    ASSERT_TRUE(awaitScreen(windowed, [](const Frame& f) {
        return cellHolds(f, 8, 0, 2) && arrowAt(f, 0, 3);
    })) << "player 2's block lands on it";

    ASSERT_EQ(postToGame(toggleMessage), 0);
    ASSERT_TRUE(dismissErrorBox()) << "the refusal again";
    Window again = awaitWineWindow(windowed);
    ASSERT_NE(again, 0u);
    EXPECT_LT(geometryOf(again)[3], 480);

    ASSERT_EQ(postToGame(toggleMessage), 0);
    Window last = awaitWineWindow(again);
    ASSERT_NE(last, 0u);
    ASSERT_TRUE(awaitScreen(last, titleShown)) << "the match left, the game is back on the title";

    ASSERT_EQ(postToGame(closeMessage), 0);
    EXPECT_EQ(awaitExit(), 0);
    EXPECT_TRUE(workDirEntries(run).empty()) << "nothing is written to the working directory";
}

TEST_F(GameUnderWine, TheToggleFromOutsideLeavesFullScreenAndTheCloseButtonEndsWithZero) {
    ASSERT_TRUE(launch(fittingScreen));
    Window fullScreen = awaitWineWindow();
    ASSERT_NE(fullScreen, 0u);
    ASSERT_TRUE(awaitScreen(fullScreen, titleShown));
    press(XK_space);
    ASSERT_TRUE(awaitScreen(fullScreen, instructionsShown));

    ASSERT_EQ(postToGame(toggleMessage), 0);
    Window windowed = awaitWineWindow(fullScreen);
    ASSERT_NE(windowed, 0u) << "a new window";
    EXPECT_FALSE(cursorHiddenAtCentre(server.display)) << "windowed";
    // Wine fits a window into a 640 x 480 screen by shrinking its client.
    EXPECT_LT(geometryOf(windowed)[3], 480);

    sendCloseRequest(server.display, windowed);
    EXPECT_EQ(awaitExit(), 0);
    EXPECT_EQ(findWindow(server.display, gameTitle), 0u);
}

// Without GLX on the screen Wine has no pixel format to give: the window cannot be made.
TEST_F(GameUnderWine, ARefusedGlContextShowsItsBoxAndEndsWith255) {
    ASSERT_TRUE(launch(fittingScreen, "GLX"));
    ASSERT_TRUE(dismissErrorBox()) << "\"Error Creating OpenGL Window\" box";
    EXPECT_EQ(awaitExit(), 255) << "-1, as Wine passes it on";
    EXPECT_TRUE(workDirEntries(run).empty());
}

} // namespace

// What the end-to-end tests of every platform's game see on its screens, and the fixture that drives a run
// of it like a player: the checks of the title, the cards, the board and the labels on captured frames, and
// the scripted match that both the Linux and the Windows program play. The end-to-end tests include it.
#pragma once

#include "x_harness.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

constexpr const char* gameTitle = "Ploven - A Game by Varlo (Quorvel)";
constexpr const char* fittingScreen = "640x480x24";
constexpr const char* largerScreen = "1024x768x24";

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
Rect scoreLabel(int player);

constexpr Rgb blockColor[4] = {{255, 255, 255}, {255, 0, 0}, {0, 204, 0}, {0, 0, 153}};

bool near(Rgb pixel, Rgb expected);
bool isWhite(Rgb pixel);
bool isDark(Rgb pixel);
// Text in a player's hue at full intensity: that channel strong, the other two weak.
bool inPlayerHue(Rgb pixel, int player);
bool regionHasHue(const Frame& frame, Rect rect, int player);
bool regionHas(const Frame& frame, Rect rect, bool (*test)(Rgb));
std::vector<std::uint32_t> regionPixels(const Frame& frame, Rect rect);
// A card screen: something drawn inside the card and nothing at all outside it.
bool onlyCardShown(const Frame& frame, Rect card);
// The centre of the board cell in row r (0 at the top) and column c.
bool cellHolds(const Frame& frame, int row, int column, int player);
// The arrow's stem at x = 140 + 40 * column lights one of the two pixel columns beside that line.
bool arrowAt(const Frame& frame, int column, int player);
// The grid's outer lines, and every cell empty.
bool emptyBoardShown(const Frame& frame);
enum class GroupLook { On, Off, Other };
// The group of four that the scripted match makes in rows 6 to 9 of column 0, from its cells' centres alone.
GroupLook groupLook(Display* display, Window window);
// The column of the arrow in the player's colour, read from the window's pixels; -1 when it is not the
// player's.
int arrowColumnNow(Display* display, Window window, int player);
// The rightmost pixel column of the region with anything drawn in it; x0 - 1 when it is blank.
int drawnRight(const Frame& frame, Rect rect);
// The player's own mark on the block in row r and column c, a shape in a shade that stands out on the
// player's colour, told by a few pixels: at its centre, along an axis and on a diagonal.
bool blockMarked(const Frame& frame, int row, int column, int player);
// The same mark small, in the player's colour on white, in the 16-unit slot whose lower-left corner this is.
bool slotMarked(const Frame& frame, int x, int y, int player);
// The board of dropOneBlockEach with the marks and without: each player's mark on its block, before its
// label and beside the arrow; without, no mark, and every pixel of the board the same but the marks' squares,
// which show the blocks' plain colours.
void expectMarkedAndPlain(const Frame& marked, const Frame& plain);
bool titleShown(const Frame& frame);
// The title card lies inside the instructions card's rectangle, so the title alone must not pass.
bool instructionsShown(const Frame& frame);

// One run of the game on a screen of its own; each platform's tests start it their own way.
class GameScreens : public ::testing::Test {
  protected:
    XServer server;
    GameRun run;
    // The window that has the keyboard focus and whose frames must see each key.
    Window gameWindow = 0;
    int appearTimeoutMs = 10000;
    int screenTimeoutMs = 5000;
    // The game sees a closed or lost window at its next frame, and on a loaded machine one of its first
    // frames, in which llvmpipe compiles what it draws with, can take seconds.
    int exitTimeoutMs = 15000;

    // The game window that is not `previous`, given the keyboard focus; 0 when none appears.
    Window awaitGameWindow(Window previous = 0);
    bool awaitScreen(Window window, const std::function<bool(const Frame&)>& shown, Frame* last = nullptr);
    bool dismissErrorBox();
    // The box of this caption, alone on the screen, answered with Return; false when it does not come or go.
    bool dismissBox(const char* caption);
    void press(unsigned long keysym);
    void sendKey(unsigned long keysym, bool down);
    void expectSeen(bool seen, unsigned long keysym);
    int awaitExit();
    // From the title through the instructions to the empty board of a new match, with player 1's arrow over
    // column 0, which `start` holds.
    void startMatch(Window window, Frame& start);
    // From the title through the instructions, a scripted opening, a scoring group's blink and the end
    // of the match with its winner, back to the title.
    void playScriptedMatch(Window window);
    // For a game whose players 2 and 3 are the computer's: their labels, then two rounds in which the
    // person's drop is followed by each computer's, the cursor seen stepping a column at a time, and Escape
    // on a computer's turn ends the match, back to the title.
    void playAgainstTwoComputers(Window window);
    // From the title to a board with one block of each player side by side in the bottom row, players 1 to 3
    // in columns 0 to 2, and player 1's turn again.
    void dropOneBlockEach(Window window, Frame& board);
};

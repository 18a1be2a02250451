// The screen checks and the player's moves of the end-to-end tests of every platform's game.
#include "game_screens.h"

#include <X11/keysym.h>

#include <cstdlib>

namespace {

// Decides from pixel colours what the game is showing, and plays matches by sending a key and then
// polling the window until the expected picture appears. Simple colour tests build up into checks
// of cells, arrow, cards and marks, which awaitScreen runs on fresh captures until one passes or
// time runs out. groupLook and arrowColumnNow read single pixels of the live window instead, to
// follow states that change quickly. The match methods begin with startMatch, which needs the
// title on screen, and keys go to gameWindow, so awaitGameWindow has to come first. Heights grow
// upwards: row 9, the lowest, is centred at y = 60.
constexpr int colorTolerance = 4;

// A key and what the board must show once it has acted. The arrow is described as it stands after
// the step, so on a drop arrowPlayer is already the next player: {XK_space, 9, 2, 9, 9, 1} is
// player 1's block landing in row 9 of column 9, with the arrow still over column 9 but now player
// 2's.
struct MatchStep {
    unsigned long key;
    int cursorColumn;
    int arrowPlayer;
    // The cell that the step fills, or row -1 for a move.
    int row;
    // Column and player are looked at only when row is 0 or more; moves leave both at 0.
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

} // namespace

// Three strips of 128 by 16 pixels, side by side along the bottom edge: player 2's runs from x =
// 248 up to but not including 376. Players count from 1.
Rect scoreLabel(int player) {
    return {120 + 128 * (player - 1), 0, 248 + 128 * (player - 1), 16};
}

// Each channel is compared on its own and may be off by 4 either way, so (0, 200, 0) still counts
// as player 2's (0, 204, 0) and (0, 199, 0) does not.
bool near(Rgb pixel, Rgb expected) {
    return std::abs(pixel.r - expected.r) <= colorTolerance &&
           std::abs(pixel.g - expected.g) <= colorTolerance &&
           std::abs(pixel.b - expected.b) <= colorTolerance;
}

// Looser than near against white, which stops at 251. Whatever fails this counts as drawn in
// onlyCardShown and drawnRight.
bool isWhite(Rgb pixel) {
    return pixel.r >= 245 && pixel.g >= 245 && pixel.b >= 245;
}
// All three channels have to be low, so none of the block colours is dark, not even player 3's
// blue with its 153.
bool isDark(Rgb pixel) {
    return pixel.r < 60 && pixel.g < 60 && pixel.b < 60;
}

// Channel player - 1 is the strong one. The blocks of players 1 and 2 pass as well as text does,
// but player 3's block blue of 153 falls short of 200, so this cannot replace cellHolds for
// finding blocks.
bool inPlayerHue(Rgb pixel, int player) {
    int channel[3] = {pixel.r, pixel.g, pixel.b};
    for (int i = 0; i < 3; ++i) {
        bool strong = channel[i] >= 200;
        bool weak = channel[i] <= 80;
        // The player's own channel fails by not being strong, the other two by not being weak.
        // White is refused for player 1 at i = 1, where 255 is not weak.
        if (i == player - 1 ? !strong : !weak) {
            return false;
        }
    }
    return true;
}

// One pixel is enough, so blended letter edges and other colours in the region do no harm. An
// empty rectangle gives false.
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

// The same scan with the caller's test. It takes a plain function pointer, so a lambda that
// captures something does not fit here.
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

// The pixels come in scan order, lowest row first, so two regions of the same size can be compared
// with ==. There is no tolerance: one changed pixel makes them unequal, which is how a redrawn
// score is noticed.
std::vector<std::uint32_t> regionPixels(const Frame& frame, Rect rect) {
    std::vector<std::uint32_t> pixels;
    for (int y = rect.y0; y < rect.y1; ++y) {
        for (int x = rect.x0; x < rect.x1; ++x) {
            Rgb p = frame.at(x, y);
            // Packs red above green above blue, so (0, 204, 0) becomes 0x00CC00.
            pixels.push_back(static_cast<std::uint32_t>((p.r << 16) | (p.g << 8) | p.b));
        }
    }
    return pixels;
}

bool onlyCardShown(const Frame& frame, Rect card) {
    bool drawnInside = false;
    for (int y = 0; y < screenHeight; ++y) {
        for (int x = 0; x < screenWidth; ++x) {
            bool white = isWhite(frame.at(x, y));
            if (card.contains(x, y)) {
                // Remembered rather than returned at once, because a later pixel outside the card
                // can still fail the frame.
                drawnInside = drawnInside || !white;
            } else if (!white) {
                return false;
            }
        }
    }
    // False for a frame that is white all over, so a cleared window with nothing drawn yet does
    // not pass for a card.
    return drawnInside;
}

// Player 0 asks for an empty cell, since blockColor[0] is white. A mark can cover the centre read
// here, so the check suits boards drawn without marks.
bool cellHolds(const Frame& frame, int row, int column, int player) {
    return near(frame.at(140 + 40 * column, 420 - 40 * row), blockColor[player]);
}

// All 13 rows from y = 454 to 466 must show the player's colour in one of the two pixel columns,
// so a few stray pixels do not count as an arrow.
bool arrowAt(const Frame& frame, int column, int player) {
    int x = 140 + 40 * column;
    for (int y = 454; y <= 466; ++y) {
        if (!near(frame.at(x - 1, y), blockColor[player]) && !near(frame.at(x, y), blockColor[player])) {
            return false;
        }
    }
    return true;
}

bool emptyBoardShown(const Frame& frame) {
    // Eleven vertical lines, from x = 120 to x = 520, are probed at y = 300. That is the middle of
    // row 3, away from the horizontal lines, so a dark pixel there belongs to the vertical one.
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

// The four pixels are read one after another from the live window and may straddle two frames.
// Such a mixture is Other, which the caller takes for neither phase.
GroupLook groupLook(Display* display, Window window) {
    int held = 0;
    int empty = 0;
    for (int row = 6; row <= 9; ++row) {
        Rgb pixel{};
        // A failed read also gives Other, so it can be mistaken neither for the group being off
        // nor for it being back.
        if (!readPixel(display, window, 140, 420 - 40 * row, pixel)) {
            return GroupLook::Other;
        }
        held += near(pixel, blockColor[2]) ? 1 : 0;
        empty += near(pixel, blockColor[0]) ? 1 : 0;
    }
    return held == 4 ? GroupLook::On : empty == 4 ? GroupLook::Off : GroupLook::Other;
}

// Probes the single height y = 460, inside the rows that arrowAt checks, so a call costs at most
// 20 pixel reads instead of a whole capture. That lets playAgainstTwoComputers follow a moving
// cursor. A failed read counts as no arrow in that column.
int arrowColumnNow(Display* display, Window window, int player) {
    for (int column = 0; column < 10; ++column) {
        const int x = 140 + 40 * column;
        Rgb left{};
        Rgb right{};
        if (readPixel(display, window, x - 1, 460, left) && readPixel(display, window, x, 460, right) &&
            (near(left, blockColor[player]) || near(right, blockColor[player]))) {
            return column;
        }
    }
    return -1;
}

// Goes through the columns from the right edge leftwards, so the first drawn pixel found settles
// the answer.
int drawnRight(const Frame& frame, Rect rect) {
    for (int x = rect.x1 - 1; x >= rect.x0; --x) {
        for (int y = rect.y0; y < rect.y1; ++y) {
            if (!isWhite(frame.at(x, y))) {
                return x;
            }
        }
    }
    return rect.x0 - 1;
}

namespace {

// One pixel to look at, given as an offset from the mark's centre. The entry for a player is
// shows[player - 1].
struct MarkProbe {
    int dx;
    int dy;
    // For players 1, 2 and 3: the mark's shade, or -1 for what lies under it.
    int shows[3];
};

constexpr int underMark = -1;

// Every probe has to hold, including those that expect the bare ground; these tell an open shape
// from a filled one and a mark from a block painted over. It stops at the first probe that
// differs.
bool probesHold(const Frame& frame, int centreX, int centreY, int player, const MarkProbe* probes, int count,
                Rgb mark, Rgb under) {
    for (int i = 0; i < count; ++i) {
        const MarkProbe& probe = probes[i];
        const Rgb expected = probe.shows[player - 1] == underMark ? under : mark;
        if (!near(frame.at(centreX + probe.dx, centreY + probe.dy), expected)) {
            return false;
        }
    }
    return true;
}

} // namespace

// Read down the table, each player has a pattern of its own: player 1 is marked at the centre
// only, player 2 at the centre and on the diagonal, player 3 on the axis and the diagonal with the
// centre open. The last probe lies 13 below the centre, just outside the 24-unit square of the
// mark, and must show the block's own colour for all three.
bool blockMarked(const Frame& frame, int row, int column, int player) {
    // A dot for player 1, a cross for player 2, a ring for player 3.
    constexpr MarkProbe probes[] = {
        {0, 0, {1, 1, underMark}},
        {9, 0, {underMark, underMark, 1}},
        {6, 6, {underMark, 1, 1}},
        {0, -13, {underMark, underMark, underMark}},
    };
    // Indexed by player number, so entry 0 belongs to no player. Red and blue blocks carry white
    // marks, the green one a black mark.
    constexpr Rgb shade[4] = {{0, 0, 0}, {255, 255, 255}, {0, 0, 0}, {255, 255, 255}};
    return probesHold(frame, 140 + 40 * column, 420 - 40 * row, player, probes, 4, shade[player],
                      blockColor[player]);
}

// The centre is 8 in from the slot's corner. At this size the dot and the cross have the same
// pattern in the table, so players 1 and 2 are told apart by the mark's colour; only player 3 has
// an open centre.
bool slotMarked(const Frame& frame, int x, int y, int player) {
    constexpr MarkProbe probes[] = {
        {0, 0, {1, 1, underMark}},
        {4, 0, {underMark, underMark, 1}},
        {2, 2, {1, 1, 1}},
        {-7, 0, {underMark, underMark, underMark}},
    };
    return probesHold(frame, x + 8, y + 8, player, probes, 4, blockColor[player], blockColor[0]);
}

// Both frames must come from dropOneBlockEach, because the positions are fixed: player n's block
// in column n - 1 of row 9, and player 1's arrow over column 2.
void expectMarkedAndPlain(const Frame& marked, const Frame& plain) {
    for (int player = 1; player <= 3; ++player) {
        EXPECT_TRUE(blockMarked(marked, 9, player - 1, player)) << "player " << player << "'s block";
        EXPECT_FALSE(blockMarked(plain, 9, player - 1, player)) << "player " << player << "'s block unmarked";
        EXPECT_TRUE(slotMarked(marked, 120 + 128 * (player - 1), 0, player))
            << "player " << player << "'s label";
    }
    // The arrow over column 2 stands at x = 220, and the slot begins 6 to the right of it, at x =
    // 226.
    EXPECT_TRUE(slotMarked(marked, 140 + 40 * 2 + 6, 452, 1)) << "beside the arrow, whose turn it is";
    // The marks' squares, 24 units in the middle of the three blocks in the bottom row.
    auto inMarkSquare = [](int x, int y) {
        // The remainder repeats the first block's square every 40 pixels: x from 128 to 151, 168
        // to 191 and 208 to 231. The gaps between them are compared like the rest of the board.
        return y >= 48 && y < 72 && x >= 128 && x < 232 && (x - 128) % 40 < 24;
    };
    int differing = 0;
    for (int y = 40; y <= 440; ++y) {
        for (int x = 120; x <= 520; ++x) {
            if (inMarkSquare(x, y)) {
                // The division turns a square into its player: x = 168 gives 40 / 40 + 1 = 2.
                EXPECT_TRUE(near(plain.at(x, y), blockColor[(x - 128) / 40 + 1])) << x << ", " << y;
            } else {
                const Rgb a = plain.at(x, y);
                const Rgb b = marked.at(x, y);
                // The comparison is exact, without near's tolerance. Differences are counted and
                // expected once at the end, so a shifted board gives one failure instead of
                // thousands.
                differing += a.r != b.r || a.g != b.g || a.b != b.b;
            }
        }
    }
    EXPECT_EQ(differing, 0) << "pixels of the board beyond the marks' squares that differ";
}

bool titleShown(const Frame& frame) {
    return onlyCardShown(frame, titleCard);
}
bool instructionsShown(const Frame& frame) {
    return onlyCardShown(frame, instructionsCard) && !titleShown(frame);
}

// Give the old window after a mode toggle; otherwise the one still on screen could be returned
// before its successor appears.
Window GameScreens::awaitGameWindow(Window previous) {
    Window window = 0;
    waitUntil(
        [&] {
            window = findWindow(server.display, gameTitle);
            return window != 0 && window != previous;
        },
        appearTimeoutMs);
    // The wait's own result is not used: an unchanged value means no new window came. With
    // previous at its default of 0 this also covers finding no window at all.
    if (window == previous) {
        return 0;
    }
    focusWindow(server.display, window);
    gameWindow = window;
    return window;
}

// Each poll takes a new capture, and a failed one counts as not shown. The frame handed back in
// `last` is that of the final poll even when time ran out, so it satisfies the check only if the
// result is true.
bool GameScreens::awaitScreen(Window window, const std::function<bool(const Frame&)>& shown, Frame* last) {
    Frame frame;
    bool seen = waitUntil([&] { return captureFrame(server.display, window, frame) && shown(frame); },
                          screenTimeoutMs);
    if (last != nullptr) {
        *last = frame;
    }
    return seen;
}

bool GameScreens::dismissErrorBox() {
    return dismissBox("Error");
}

bool GameScreens::dismissBox(const char* caption) {
    Window box = 0;
    if (!waitUntil([&] { return (box = findWindow(server.display, caption)) != 0; }, appearTimeoutMs)) {
        return false;
    }
    // The box stands alone: the game window does not exist while it is shown.
    if (findWindow(server.display, gameTitle) != 0) {
        return false;
    }
    focusWindow(server.display, box);
    // The key goes out without gameWindow, as it is meant for the box. Whether it worked is judged
    // by the box going away.
    tapKey(server.display, XK_Return);
    return waitUntil([&] { return findWindow(server.display, caption) == 0; }, screenTimeoutMs);
}

// A key that the game did not read fails here, where it was sent, rather than at a later look.
void GameScreens::press(unsigned long keysym) {
    expectSeen(tapKey(server.display, keysym, gameWindow), keysym);
}

void GameScreens::sendKey(unsigned long keysym, bool down) {
    // Sends one edge of a key, so the caller can hold it across other checks and must send the
    // release itself.
    expectSeen(sendKeyEvent(server.display, keysym, down, gameWindow), keysym);
}

void GameScreens::expectSeen(bool seen, unsigned long keysym) {
    EXPECT_TRUE(seen) << "the game did not read key 0x" << std::hex << keysym
                      << ", or drew no frames after it";
}

int GameScreens::awaitExit() {
    // No test expects -1, so a wait that fails without setting the status cannot pass for an
    // expected exit.
    int status = -1;
    EXPECT_TRUE(waitForExit(run, exitTimeoutMs, status)) << "the game did not end; its threads:\n"
                                                         << describeThreads(run);
    return status;
}

// A failed ASSERT leaves only this method, so callers wrap the call in ASSERT_NO_FATAL_FAILURE to
// stop as well. Each card is awaited before the next Space, so that one press answers one screen.
void GameScreens::startMatch(Window window, Frame& start) {
    ASSERT_TRUE(awaitScreen(window, titleShown)) << "title card";
    press(XK_space);
    ASSERT_TRUE(awaitScreen(window, instructionsShown)) << "instructions card";
    press(XK_space);
    ASSERT_TRUE(awaitScreen(
        window, [](const Frame& f) { return emptyBoardShown(f) && arrowAt(f, 0, 1); }, &start))
        << "empty board with player 1's arrow over column 0";
}

void GameScreens::playScriptedMatch(Window window) {
    // Kept for the whole match as the picture of labels without points, against which later labels
    // are compared.
    Frame start;
    ASSERT_NO_FATAL_FAILURE(startMatch(window, start));
    for (int player = 1; player <= 3; ++player) {
        EXPECT_TRUE(regionHasHue(start, scoreLabel(player), player)) << "label of player " << player;
    }

    // The cursor wraps, so one Left leads from column 0 to 9 and one Right back again. The last
    // step leaves player 2 over column 0, on top of three blocks of its own.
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
            // Latched, so that being on counts only after an off phase. Without it the group's
            // look before its first blink would end the wait at once.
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
            // Both have to hold in the same frame. The arrow is still over column 0, where player
            // 2 dropped, but is player 3's now.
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
        // Player 1's block at the foot of column 9 must still be there, so a board wiped clean
        // does not pass for a vanished group.
        return all && cellHolds(f, 9, 9, 1);
    };
    // Keys do nothing while the group blinks; once it is gone player 3 can move again.
    Frame afterBlink;
    bool moved = waitUntil(
        [&] {
            // Pressed again on each poll, since earlier presses may fall into the blink. The arrow
            // is checked right after each one, so the wait ends on the first move, from column 0
            // round to 9.
            press(XK_Left);
            return captureFrame(server.display, window, afterBlink) && arrowAt(afterBlink, 9, 3);
        },
        screenTimeoutMs);
    ASSERT_TRUE(moved) << "the blink phase ends";
    EXPECT_TRUE(groupHidden(afterBlink)) << "the group is gone";
    // From the bottom row upwards, rows 9 to 3, as the opening stacked them; removing the group
    // must leave this column alone.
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
}

void GameScreens::playAgainstTwoComputers(Window window) {
    Frame start;
    ASSERT_NO_FATAL_FAILURE(startMatch(window, start));
    // A computer's label reads "CPU 2: 0", narrower than a person's "Player 1: 0".
    auto labelWidth = [&](int player) {
        // Measured from each label's own left edge, so that labels 128 pixels apart can be
        // compared.
        return drawnRight(start, scoreLabel(player)) - scoreLabel(player).x0;
    };
    for (int player = 1; player <= 3; ++player) {
        EXPECT_TRUE(regionHasHue(start, scoreLabel(player), player)) << "label of player " << player;
    }
    EXPECT_LT(labelWidth(2), labelWidth(1)) << "player 2's label names the computer";
    EXPECT_EQ(labelWidth(3), labelWidth(2)) << "player 3's label names the computer";

    // Each column's lowest free row, as the drops fill them.
    int freeRow[10] = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
    int column = 0;
    // The computer's own Space may still be down for a moment after its drop, and a press then is no new
    // press: the person presses until the block lands, as a person would.
    auto personDrops = [&] {
        Frame frame;
        EXPECT_TRUE(waitUntil(
            [&] {
                press(XK_space);
                return captureFrame(server.display, window, frame) &&
                       cellHolds(frame, freeRow[column], column, 1);
            },
            screenTimeoutMs))
            << "the person's drop in column " << column;
        // The next block in this column lands one row higher, and rows count from the top, so the
        // number goes down.
        --freeRow[column];
    };
    personDrops();
    for (int player = 2; player <= 3; ++player) {
        // The computer's turn, read as fast as the pixels allow: the columns its arrow stands over, in order,
        // until the arrow is the next player's.
        std::vector<int> path;
        // Player 2 is followed by 3, and player 3 by 1.
        const int next = player % 3 + 1;
        const bool passed = waitUntil(
            [&] {
                const int now = arrowColumnNow(server.display, window, player);
                if (now >= 0 && (path.empty() || path.back() != now)) {
                    path.push_back(now);
                }
                // The turn is over once this player's arrow has been seen, is gone, and the next
                // player's is up. Requiring a path keeps the wait from ending before the turn was
                // seen at all.
                return now < 0 && !path.empty() && arrowColumnNow(server.display, window, next) >= 0;
            },
            screenTimeoutMs);
        ASSERT_TRUE(passed && !path.empty()) << "player " << player << "'s turn does not pass";
        EXPECT_EQ(path.front(), column) << "player " << player << "'s turn starts where the last drop was";
        for (std::size_t i = 1; i < path.size(); ++i) {
            // The distance is taken round the board: from column 9 to 0 gives 1, from 0 to 9 gives
            // 9, which is one step left. Anything else is a jump.
            const int step = (path[i] - path[i - 1] + 10) % 10;
            EXPECT_TRUE(step == 1 || step == 9)
                << "player " << player << "'s cursor jumps from column " << path[i - 1] << " to " << path[i];
        }
        // The block falls where the cursor stopped, so the last column seen is where it is looked
        // for and where the next turn starts.
        column = path.back();
        ASSERT_TRUE(awaitScreen(
            window, [&](const Frame& f) { return cellHolds(f, freeRow[column], column, player); }))
            << "player " << player << "'s block in column " << column;
        --freeRow[column];
    }
    ASSERT_TRUE(awaitScreen(window, [&](const Frame& f) { return arrowAt(f, column, 1); }))
        << "the turn back with the person";

    // Escape keeps its meaning on the computer's turn: it ends the match.
    personDrops();
    // Escape has to wait for this, or it could arrive while the turn is still the person's.
    ASSERT_TRUE(waitUntil([&] { return arrowColumnNow(server.display, window, 2) >= 0; }, screenTimeoutMs))
        << "player 2's turn again";
    press(XK_Escape);
    Frame over;
    ASSERT_TRUE(awaitScreen(
        window,
        [](const Frame& f) {
            return regionHas(f, gameOverCaption, isDark) && regionHasHue(f, winnerBanner, 1);
        },
        &over))
        << "GAME OVER, with player 1 announced on no points";
    press(XK_Escape);
    ASSERT_TRUE(awaitScreen(window, titleShown)) << "back on the title";
}

void GameScreens::dropOneBlockEach(Window window, Frame& board) {
    Frame start;
    ASSERT_NO_FATAL_FAILURE(startMatch(window, start));
    for (int player = 1; player <= 3; ++player) {
        press(XK_space);
        ASSERT_TRUE(awaitScreen(window,
                                // Read off the block's centre, where a mark may be.
                                [&](const Frame& f) {
                                    // Reads x = 124, 164 and 204, each 16 left of its block's
                                    // centre and so clear of a mark that reaches 12.
                                    return near(f.at(124 + 40 * (player - 1), 60), blockColor[player]) &&
                                           arrowAt(f, player - 1, player % 3 + 1);
                                }))
            << "player " << player << "'s block";
        // No Right follows player 3's drop, so the arrow ends over column 2, where
        // expectMarkedAndPlain looks for the mark beside it.
        if (player < 3) {
            press(XK_Right);
        }
    }
    ASSERT_TRUE(awaitScreen(
        window, [](const Frame& f) { return arrowAt(f, 2, 1); }, &board));
}

// The match flow through the frame driver: screens, latches, drops, blink phases, cascades, the end.
#include "core/match.h"
#include "tests/support/board_text.h"
#include "tests/support/frame_driver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>
#include <string>

namespace {
// Switched on only around the frame updates of the scripted matches, so allocations by gtest and
// by the checks themselves stay out of the count.
bool countingAllocations = false;
int allocationsCounted = 0;
} // namespace

// Counts the allocations made while the core runs, so that frames can be held to allocating nothing.
void* operator new(std::size_t size) {
    if (countingAllocations) {
        ++allocationsCounted;
    }
    // malloc may return null for a size of 0, but operator new must return a usable pointer, and
    // the test below would take that null for exhausted memory.
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) {
        // Ends the process instead of throwing std::bad_alloc, so this operator never returns
        // null.
        std::abort();
    }
    return block;
}

// Blocks come from malloc above, so the matching delete must hand them to free. The library's
// default array forms forward to these replacements.
void operator delete(void* block) noexcept {
    std::free(block);
}

// The compiler may call this sized form when it knows the size of the object, so it has to be
// replaced along with the plain one.
void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}

namespace {

class MatchTest : public ::testing::Test {
  protected:
    // The match record is shared by all the tests and not part of the fixture, so each test has to
    // start by resetting it.
    void SetUp() override { d.reset(); }
    // Puts blocks on the board of a match in play; nothing is blinking.
    void setBoard(const char* const (&rows)[boardRows]) { boardFromText(match.board, rows); }
    // A match in play on the board, with no group of four standing, and the player to move over the column.
    void playOn(const char* const (&rows)[boardRows], int player, int column) {
        // The match is started before the board is filled, because starting one sets up the board
        // anew.
        d.startPlaying();
        setBoard(rows);
        ScoringGroup standing;
        // A group already on the board would be found by the next search and mixed up with the one
        // the test's drop is meant to complete.
        EXPECT_FALSE(findScoringGroup(match.board, match.visited, standing)) << boardText(match.board);
        match.currentPlayer = player;
        match.cursorColumn = column;
    }
    FrameDriver d;
};

// Walks the screens in both directions. A key has to be seen down in one frame and up in a later
// one before it acts, so each step needs at least two frames.
TEST_F(MatchTest, ScreensCycleFromTitleThroughPlayAndBack) {
    EXPECT_EQ(match.state, ScreenState::Title);
    d.hold(keySpace);
    d.advance(16);
    d.advance(16);
    EXPECT_EQ(match.state, ScreenState::Title) << "Space acts on release";
    d.lift(keySpace);
    d.advance(16);
    EXPECT_EQ(match.state, ScreenState::Instructions);
    d.tap(keySpace);
    EXPECT_EQ(match.state, ScreenState::Playing);
    EXPECT_EQ(match.currentPlayer, 1);
    EXPECT_EQ(match.playerCount, 3);
    d.hold(keyEscape);
    d.advance(16);
    EXPECT_EQ(match.state, ScreenState::Playing) << "Escape acts on release";
    d.lift(keyEscape);
    d.advance(16);
    EXPECT_EQ(match.state, ScreenState::GameOver);
    // Escape leaves the game-over screen at once. The ten-second lock that follows a match holds
    // back Space only.
    d.tap(keyEscape);
    EXPECT_EQ(match.state, ScreenState::Title);
    d.tap(keySpace);
    d.tap(keyEscape);
    EXPECT_EQ(match.state, ScreenState::Title) << "Escape on the instructions goes back";
}

// The columns run from 0 to 9, so Left from 0 arrives at 9 and Right from 9 at 0. One latch serves
// Left, Right and Space together: the first press sets it, and only a frame with all three up
// clears it.
TEST_F(MatchTest, CursorMovesOncePerPressAndWrapsAround) {
    d.startPlaying();
    d.tap(keyLeft);
    EXPECT_EQ(match.cursorColumn, 9);
    d.tap(keyRight);
    EXPECT_EQ(match.cursorColumn, 0);

    d.hold(keyRight);
    for (int i = 0; i < 5; ++i) {
        d.advance(16);
    }
    EXPECT_EQ(match.cursorColumn, 1) << "holding moves one column";
    d.hold(keyLeft);
    d.advance(16);
    EXPECT_EQ(match.cursorColumn, 1) << "a second key while one is held does nothing";
    d.lift(keyRight);
    d.advance(16);
    EXPECT_EQ(match.cursorColumn, 1) << "the latch waits for all three keys up";
    d.lift(keyLeft);
    d.advance(16);
    // Both keys go down between two frames, so the same update sees them together and the order of
    // its checks decides.
    d.hold(keyLeft);
    d.hold(keyRight);
    d.advance(16);
    EXPECT_EQ(match.cursorColumn, 0) << "Left wins over Right in the same frame";
    d.lift(keyLeft);
    d.lift(keyRight);
    d.advance(16);
    d.hold(keyRight);
    d.hold(keySpace);
    d.advance(16);
    EXPECT_EQ(match.cursorColumn, 1) << "Right wins over Space";
    // Row 9 is the bottom row. A landing row of 9 means the column is empty, so neither the old
    // column nor the new one received a block.
    EXPECT_EQ(findLandingRow(match.board, 0), 9);
    EXPECT_EQ(findLandingRow(match.board, 1), 9) << "no drop in the same press";
}

TEST_F(MatchTest, DropsStackAndTheTurnPassesAfterEveryPlacedBlock) {
    d.startPlaying();
    // Four drops for three players, so the fourth shows the turn going from player 3 back to 1.
    // The blocks pile up in column 0 from row 9 to row 6, and their mixed owners form no group.
    const int expectedPlayers[] = {1, 2, 3, 1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(match.currentPlayer, expectedPlayers[i]);
        d.tap(keySpace);
        EXPECT_EQ(match.board[9 - i][0], expectedPlayers[i]);
    }
    EXPECT_EQ(match.currentPlayer, 2);
    EXPECT_FALSE(match.clearing);
}

TEST_F(MatchTest, DropIntoAFullColumnPlacesNothingAndKeepsTheTurn) {
    const char* const rows[boardRows] = {"1.........", "2.........", "3.........", "1.........",
                                         "2.........", "3.........", "1.........", "2.........",
                                         "3.........", "1........."};
    // Column 0 is filled from top to bottom with 1, 2 and 3 in turn, so it has no free cell and no
    // group of its own.
    playOn(rows, 2, 0);
    d.hold(keySpace);
    d.advance(16);
    EXPECT_EQ(boardText(match.board), joinRows(rows));
    EXPECT_EQ(match.currentPlayer, 2);
    EXPECT_TRUE(match.actionLatch) << "the press is used up";
    EXPECT_EQ(match.state, ScreenState::Playing);
    EXPECT_TRUE(d.calls.size() == 1 && !d.calls[0].matchEnded) << "only the reset at the start";
    // Space is still down in this frame and has no further effect. Its release then clears the
    // latch, and the tap on Right shows that the refused drop left the controls working.
    d.advance(16);
    d.lift(keySpace);
    d.advance(16);
    d.tap(keyRight);
    EXPECT_EQ(match.cursorColumn, 1);
}

TEST_F(MatchTest, DropIntoAFullColumnStillTestsTheTopRow) {
    // Each row is shifted by one against the next, so no block has an equal one beside, above or
    // below it. The board can be completely full without a group.
    const char* const rows[boardRows] = {"1231231231", "2312312312", "3123123123", "1231231231",
                                         "2312312312", "3123123123", "1231231231", "2312312312",
                                         "3123123123", "1231231231"};
    playOn(rows, 1, 0);
    d.tap(keySpace);
    // Nothing could be placed, yet the match ends, so the test of the top row does not depend on a
    // successful drop.
    EXPECT_EQ(match.state, ScreenState::GameOver);
    ASSERT_FALSE(d.calls.empty());
    EXPECT_TRUE(d.calls.back().matchEnded);
}

TEST_F(MatchTest, AGroupScoresBlinksForOneSecondAndThenFalls) {
    // The drop in column 3 lands on row 9 and makes the row 1111. The 2 above column 0 is there to
    // show the fall once the group is gone.
    playOn(lowestRows({"2.........", "111......."}).rows, 1, 3);
    // Drops the record of the reset that starting the match made, so that index 0 is the first
    // hook call of the drop.
    d.calls.clear();
    d.hold(keySpace);
    d.frame(5000.0f);
    EXPECT_EQ(match.scores[0], 4);
    ASSERT_EQ(d.calls.size(), 1u);
    EXPECT_EQ(d.calls[0].scores[0], 4) << "the hook sees the new score";
    EXPECT_TRUE(match.clearing);
    EXPECT_EQ(match.deadline, 6000.0f);
    EXPECT_EQ(countCells(match.marks), 4);
    EXPECT_EQ(match.currentPlayer, 2) << "the turn passes at once";

    // Keys do nothing during the phase, and the drop's latch stays set through it.
    d.lift(keySpace);
    d.frame(5100.0f);
    d.hold(keyRight);
    d.frame(5200.0f);
    EXPECT_EQ(match.cursorColumn, 3);
    EXPECT_TRUE(match.actionLatch);
    d.lift(keyRight);
    d.frame(6000.0f);
    EXPECT_TRUE(match.clearing) << "a deadline passes only when now is strictly greater";
    EXPECT_EQ(match.board[9][0], 1);

    // The smallest float above the deadline, so the comparison is tested without any slack.
    d.frame(std::nextafter(6000.0f, 7000.0f));
    EXPECT_FALSE(match.clearing);
    EXPECT_EQ(countCells(match.marks), 0);
    EXPECT_EQ(boardText(match.board), joinRows(lowestRows({"2........."}).rows));
    // All keys were already up in the frame that ended the phase, and a look at them would have
    // cleared the latch. The Left pressed next therefore still meets a set latch and does not move
    // the cursor.
    EXPECT_TRUE(match.actionLatch);
    d.hold(keyLeft);
    d.advance(16);
    EXPECT_EQ(match.cursorColumn, 3) << "the frame that ends the phase did not look at keys";
    d.lift(keyLeft);
    d.advance(16);
    EXPECT_FALSE(match.actionLatch);
}

TEST_F(MatchTest, CascadesScoreForTheOwnerOfEachGroupTheFallCompletes) {
    // Player 1's drop in column 0 completes the 1s; the fall then completes the 3s, whose fall completes
    // the 2s.
    playOn(lowestRows({".3........", "13221.....", "113322...."}).rows, 1, 0);
    d.calls.clear();
    d.tap(keySpace); // the drop, then one more frame
    // The tap ends with a second frame of 16 ms, so the drop itself ran 16 ms before the driver's
    // present time.
    const float dropTime = d.now - 16.0f;
    EXPECT_EQ(match.scores[0], 4);
    EXPECT_EQ(match.deadline, dropTime + 1000.0f);

    // With the four 1s gone, the two 3s of column 1 fall to rows 8 and 9 and join the 3s in
    // columns 2 and 3 of row 9. Removing those lets two 2s fall beside the pair in columns 4 and
    // 5.
    d.frame(dropTime + 1001.0f);
    EXPECT_TRUE(match.clearing);
    EXPECT_EQ(match.scores[2], 4) << "cascade points go to the group's owner";
    EXPECT_EQ(match.scores[1], 0);
    EXPECT_EQ(match.marks[8][1], 1) << "found through its first cell in row-major order";
    EXPECT_EQ(match.deadline, dropTime + 2001.0f) << "each group blinks from the frame it was found";
    EXPECT_EQ(match.currentPlayer, 2) << "the cascade does not touch the turn";

    d.frame(dropTime + 2002.0f);
    EXPECT_EQ(match.scores[1], 4);
    EXPECT_TRUE(match.clearing);
    // The third fall brings the lone 1 of column 4 down to row 9. No group follows, so the phase
    // ends here.
    d.frame(dropTime + 3003.0f);
    EXPECT_FALSE(match.clearing);
    EXPECT_EQ(boardText(match.board), joinRows(lowestRows({"....1....."}).rows));
    ASSERT_EQ(d.calls.size(), 3u);
    EXPECT_EQ(d.calls[1].scores[2], 4);
    EXPECT_EQ(d.calls[2].scores[1], 4);
}

TEST_F(MatchTest, AMatchCanEndInTheFrameInWhichAGroupScored) {
    const char* const rows[boardRows] = {"231232111.", "3123123232", "1231231233", "2312312312",
                                         "3123123123", "1231231231", "2312312312", "3123123123",
                                         "1231231231", "2312312312"};
    // The only gap is at the top of column 9. A 1 dropped there completes 1111 in row 0 and fills
    // that row, so scoring and the end of the match meet in one frame.
    playOn(rows, 1, 9);
    d.calls.clear();
    d.hold(keySpace);
    d.frame(8000.0f);
    EXPECT_EQ(match.state, ScreenState::GameOver);
    // The score is reported before the end, so the winner is chosen with the new points included.
    ASSERT_EQ(d.calls.size(), 2u);
    EXPECT_FALSE(d.calls[0].matchEnded);
    EXPECT_TRUE(d.calls[1].matchEnded);
    EXPECT_EQ(d.calls[1].winner, 0);
    EXPECT_EQ(d.calls[1].scores[0], 4) << "the new points count";
    EXPECT_EQ(match.currentPlayer, 2);
    EXPECT_TRUE(match.clearing);
    EXPECT_EQ(countCells(match.marks), 4);
    // The lock of 10000 ms has replaced the blink's deadline of 9000, as both are kept in the same
    // field.
    EXPECT_EQ(match.deadline, 18000.0f);

    // The group is never removed: the game-over screen ignores the blink phase.
    d.lift(keySpace);
    // Later than 9000, when the blink would have run out during play.
    d.frame(9500.0f);
    EXPECT_EQ(match.board[0][9], 1);
    EXPECT_TRUE(match.clearing);
}

TEST_F(MatchTest, EscapeDuringABlinkPhaseEndsTheMatchWithoutRemovingTheGroup) {
    playOn(lowestRows({"3.........", "222......."}).rows, 2, 3);
    d.tap(keySpace);
    ASSERT_TRUE(match.clearing);
    EXPECT_EQ(match.scores[1], 4);
    d.tap(keyEscape);
    EXPECT_EQ(match.state, ScreenState::GameOver);
    EXPECT_TRUE(match.clearing);
    EXPECT_EQ(countCells(match.marks), 4);
    // Five seconds are well beyond the one second of a blink, so a removal would have happened by
    // now if the phase were still running.
    d.advance(5000);
    EXPECT_EQ(match.board[8][0], 3) << "no collapse after the end";
    EXPECT_EQ(match.board[9][3], 2);
}

// Player 1's drop in column 0 completes the 1s of row 9; their removal lets the 1 above the 2 in column 3
// fall beside the three 1s on the right, a second group of player 1.
const BoardRows sameOwnerCascade = lowestRows({"...12.....", "...211....", ".11131...."});

TEST_F(MatchTest, PointsOfOnePlayerAddUpOverACascade) {
    playOn(sameOwnerCascade.rows, 1, 0);
    d.pressAt(keySpace, 5000.0f);
    EXPECT_EQ(match.scores[0], 4);
    // The 1 from row 7 of column 3 has dropped to row 8, beside the 1s in columns 4 and 5. With
    // the one at row 9 of column 5 they make four, so player 1 goes from 4 to 8.
    d.frame(6001.0f);
    EXPECT_EQ(match.scores[0], 8);
    EXPECT_EQ(match.marks[8][3], 1) << "the fallen block belongs to the new group";
    d.frame(7002.0f);
    EXPECT_FALSE(match.clearing);
    EXPECT_EQ(boardText(match.board), joinRows(lowestRows({"....2.....", "...23....."}).rows));
    EXPECT_EQ(match.scores[1] + match.scores[2], 0);
}

// Each hook runs at its own place in the steps of its operation: a hook may read the record, so what is
// already changed when it runs, and what is not yet, is part of the behaviour.
TEST_F(MatchTest, HooksRunAtTheirPlaceInTheStepsOfTheirOperation) {
    playOn(sameOwnerCascade.rows, 1, 0);
    d.calls.clear();
    // The deadline left from before the drop, needed to show that the hook runs before the new one
    // is stored.
    const float before = match.deadline;
    d.pressAt(keySpace, 5000.0f);
    ASSERT_EQ(d.calls.size(), 1u);
    {
        SCOPED_TRACE("a drop's group: after the points, before the marks, the blink and the turn");
        // The recorded call holds the values as they were when the hook ran. By now the match
        // record itself has moved on, so it could not show the order.
        const HookCall& c = d.calls[0];
        EXPECT_EQ(c.scores[0], 4);
        EXPECT_FALSE(c.clearing);
        EXPECT_EQ(c.marked, 0);
        EXPECT_EQ(c.deadline, before);
        EXPECT_EQ(c.currentPlayer, 1);
    }

    d.frame(6001.0f);
    ASSERT_EQ(d.calls.size(), 2u);
    {
        SCOPED_TRACE(
            "a cascade's group: after the collapse and the points, before the new marks and deadline");
        const HookCall& c = d.calls[1];
        EXPECT_EQ(c.scores[0], 8);
        // The phase is not switched off between two groups of a cascade. It stays on from the
        // first group to the last, and only the marks and the deadline are renewed.
        EXPECT_TRUE(c.clearing);
        EXPECT_EQ(c.marked, 0);
        EXPECT_EQ(c.deadline, 6000.0f);
    }
    ASSERT_EQ(match.deadline, 7001.0f);

    // The tap's two frames end at about 6033, before the deadline of 7001, so the second group is
    // still blinking when the match ends.
    d.tap(keyEscape);
    ASSERT_EQ(d.calls.size(), 3u);
    {
        SCOPED_TRACE("the end of a match: before the lock and the game-over screen");
        const HookCall& c = d.calls[2];
        EXPECT_TRUE(c.matchEnded);
        EXPECT_EQ(c.winner, 0);
        EXPECT_EQ(c.state, ScreenState::Playing);
        EXPECT_EQ(c.deadline, 7001.0f);
        EXPECT_TRUE(c.clearing);
        EXPECT_EQ(c.marked, 4);
    }
    ASSERT_EQ(match.state, ScreenState::GameOver);

    d.tap(keyEscape);
    d.startPlaying();
    ASSERT_EQ(d.calls.size(), 4u);
    {
        SCOPED_TRACE("a new match: after the board, marks and scores, before the turn and the screen");
        const HookCall& c = d.calls[3];
        EXPECT_EQ(c.scores[0], 0);
        EXPECT_EQ(c.marked, 0);
        // The blink cut short by Escape is still recorded as under way at this point and is
        // switched off only after the hook.
        EXPECT_TRUE(c.clearing);
        EXPECT_EQ(c.state, ScreenState::Instructions);
        // The turn passed to player 2 with the single drop of the match before, and the new match
        // has not yet put it back to 1.
        EXPECT_EQ(c.currentPlayer, 2);
    }
    EXPECT_FALSE(match.clearing);
    EXPECT_EQ(match.currentPlayer, 1);
}

// Deadlines are summed in double precision and kept as floats; at these times the float sum lies above
// the exact one, so a frame at the stored deadline has not yet passed it.
TEST_F(MatchTest, DeadlinesAreKeptInSinglePrecisionAndPassOnlyWhenExceeded) {
    struct Case {
        const char* name;
        bool lock; // the game-over lock; otherwise a blink phase
        float start;
        float deadline;
    };
    // From 2^31 on floats lie 256 apart, so 1000 ms becomes 1024, the nearest multiple. From 2^32
    // on they lie 512 apart, and 10000 ms becomes 20 * 512 = 10240.
    const Case cases[] = {
        {"blink phase", false, 5000.0f, 6000.0f},
        {"blink phase with a fraction", false, 5000.5f, 6000.5f},
        {"blink phase at 2^31 ms", false, 2147483648.0f, 2147484672.0f},
        {"game-over lock", true, 5000.0f, 15000.0f},
        {"game-over lock at 2^32 ms", true, 4294967296.0f, 4294977536.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        d.reset();
        d.startPlaying();
        // At the large times adding 1 ms would round back to the deadline itself, so the next
        // representable float is taken.
        const float after = std::nextafter(c.deadline, std::numeric_limits<float>::infinity());
        if (c.lock) {
            d.hold(keyEscape);
            d.advance(16);
            d.lift(keyEscape);
            // The release is seen in this frame, so the lock is counted from c.start and not from
            // the press one frame earlier.
            d.frame(c.start);
            ASSERT_EQ(match.state, ScreenState::GameOver);
            EXPECT_EQ(match.deadline, c.deadline);
            d.pressAt(keySpace, c.deadline);
            d.frame(c.deadline);
            EXPECT_EQ(match.state, ScreenState::GameOver) << "released at the deadline";
            // The release at the deadline used up the first press, so leaving takes a new one.
            d.pressAt(keySpace, after);
            d.frame(after);
            EXPECT_EQ(match.state, ScreenState::Title) << "released after it";
        } else {
            // The match is already running with player 1 to move, so only the board and the cursor
            // need setting before the drop in column 3.
            setBoard(lowestRows({"111......."}).rows);
            match.cursorColumn = 3;
            d.pressAt(keySpace, c.start);
            ASSERT_TRUE(match.clearing);
            EXPECT_EQ(match.deadline, c.deadline);
            d.frame(c.deadline);
            EXPECT_TRUE(match.clearing) << "at the deadline";
            d.frame(after);
            EXPECT_FALSE(match.clearing) << "after it";
        }
    }
}

TEST_F(MatchTest, AnyNonZeroEntryCountsAsHeld) {
    // Values that a narrower test would miss: looking only at the lowest bit fails on 2, 0x80 and
    // 0x8000, and looking only at the sign fails on all but -1.
    const std::int32_t values[] = {2, -1, 0x80, 0x8000};
    for (std::int32_t value : values) {
        SCOPED_TRACE(value);
        d.reset();
        // Two presses of Space lead from the title over the instructions into the match, so the
        // value is tried in the menus before it is tried in play.
        for (int i = 0; i < 2; ++i) {
            d.keys[keySpace] = value;
            d.advance(16);
            d.lift(keySpace);
            d.advance(16);
        }
        ASSERT_EQ(match.state, ScreenState::Playing);
        d.keys[keyLeft] = value;
        d.advance(16);
        d.lift(keyLeft);
        d.advance(16);
        EXPECT_EQ(match.cursorColumn, 9);
    }
}

TEST_F(MatchTest, AFrameWhoseEscapeEndsTheMatchRunsNoPlayStep) {
    struct Case {
        const char* name;
        int key;       // first seen held in the frame of the release; 0 for none
        bool blinking; // a blink phase under way whose deadline that frame passes
    };
    const Case cases[] = {
        {"Left held", keyLeft, false},
        {"Space held", keySpace, false},
        {"blink phase past its deadline", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        d.reset();
        d.startPlaying();
        if (c.blinking) {
            setBoard(lowestRows({"111......."}).rows);
            match.cursorColumn = 3;
            d.pressAt(keySpace, 5000.0f);
            ASSERT_TRUE(match.clearing);
        }
        const std::string board = boardText(match.board);
        // Taken before the frame of the release, so any step of play that still ran there would
        // show as a difference.
        const int column = match.cursorColumn;
        d.hold(keyEscape);
        // Lies within the blink phase of 5000 to 6000, so the press of Escape is latched while the
        // group is still blinking.
        d.frame(5500.0f);
        d.lift(keyEscape);
        if (c.key != 0) {
            d.hold(c.key);
        }
        // Passes the blink's deadline and sees the release of Escape in the same update. The end
        // of the match comes first, so neither the removal nor the newly held key has an effect.
        d.frame(7000.0f);
        EXPECT_EQ(match.state, ScreenState::GameOver);
        EXPECT_EQ(match.cursorColumn, column);
        EXPECT_EQ(boardText(match.board), board);
        EXPECT_EQ(match.clearing, c.blinking);
        // A key first held in the last frame must not be latched either, or it would show that the
        // play step had looked at the keys.
        EXPECT_EQ(match.actionLatch, c.blinking) << "only the drop that began the phase set it";
    }
}

TEST_F(MatchTest, GameOverLockHoldsSpaceUntilStrictlyAfterTheDeadline) {
    d.startPlaying();
    d.hold(keyEscape);
    d.frame(2000.0f);
    d.lift(keyEscape);
    d.frame(3000.0f);
    ASSERT_EQ(match.state, ScreenState::GameOver);
    // Counted from the release at 3000 and not from the press at 2000.
    ASSERT_EQ(match.deadline, 13000.0f);

    d.pressAt(keySpace, 12000.0f);
    // The release falls exactly on the deadline. It is refused but still clears the latch, so
    // waiting past the deadline does not make up for it.
    d.frame(13000.0f);
    EXPECT_EQ(match.state, ScreenState::GameOver) << "equal now does nothing";
    EXPECT_FALSE(match.spaceLatch) << "the press is spent";
    d.frame(13001.0f);
    EXPECT_EQ(match.state, ScreenState::GameOver) << "no release, no change";
    d.pressAt(keySpace, 13002.0f);
    d.frame(13003.0f);
    EXPECT_EQ(match.state, ScreenState::Title);
}

TEST_F(MatchTest, TheSpacePressOfTheLastDropLeavesOnlyWhenHeldPastTheLock) {
    struct Case {
        float releaseAfter;
        ScreenState expected;
    };
    const Case cases[] = {{9000.0f, ScreenState::GameOver}, {10001.0f, ScreenState::Title}};
    for (const Case& c : cases) {
        d.reset();
        const char* const rows[boardRows] = {"12312312.1", "2312312312", "3123123123", "1231231231",
                                             "2312312312", "3123123123", "1231231231", "2312312312",
                                             "3123123123", "1231231231"};
        // The drop fills the last gap of the top row. It touches the 1s to its right and below,
        // but three are too few for a group, so the match ends without a score.
        playOn(rows, 1, 8);
        d.hold(keySpace);
        // This press drops the block and sets the Space latch too. The game-over screen, locked
        // until 30000, later takes the release of the same press as its own.
        d.frame(20000.0f);
        ASSERT_EQ(match.state, ScreenState::GameOver);
        d.lift(keySpace);
        d.frame(20000.0f + c.releaseAfter);
        EXPECT_EQ(match.state, c.expected) << "released after " << c.releaseAfter;
    }
}

TEST_F(MatchTest, EscapeAndSpaceReleasedInTheSameFrame) {
    // Both held, after `heldFor`, then both up in the same frame.
    auto releaseBoth = [this](float heldFor) {
        d.hold(keyEscape);
        d.hold(keySpace);
        d.advance(heldFor);
        d.lift(keyEscape);
        d.lift(keySpace);
        d.advance(16);
    };
    // Instructions: to the title, and the Space step then goes on to the instructions again.
    d.tap(keySpace);
    ASSERT_EQ(match.state, ScreenState::Instructions);
    releaseBoth(16);
    EXPECT_EQ(match.state, ScreenState::Instructions);

    // Game over: the same.
    d.tap(keySpace);
    d.tap(keyEscape);
    ASSERT_EQ(match.state, ScreenState::GameOver);
    // Twenty seconds of holding outlast the ten-second lock, so the releases come after its
    // deadline.
    releaseBoth(20000);
    EXPECT_EQ(match.state, ScreenState::Instructions);

    // Playing: the match ends and the Space release falls within the lock.
    d.tap(keySpace);
    ASSERT_EQ(match.state, ScreenState::Playing);
    // Escape sets a new lock in this very frame. The Space step that follows finds it running, so
    // it only clears its latch.
    releaseBoth(16);
    EXPECT_EQ(match.state, ScreenState::GameOver);
    EXPECT_FALSE(match.spaceLatch);
}

TEST_F(MatchTest, HooksSeeTheRecordAlreadyChanged) {
    d.startPlaying();
    ASSERT_EQ(d.calls.size(), 1u);
    EXPECT_FALSE(d.calls[0].matchEnded);
    EXPECT_EQ(d.calls[0].playerCount, 0) << "the first reset comes before the player count is set";
    d.tap(keyEscape);
    ASSERT_EQ(d.calls.size(), 2u);
    EXPECT_TRUE(d.calls[1].matchEnded);
    EXPECT_EQ(d.calls[1].winner, 0) << "all scores 0 announce player 1";
    d.tap(keyEscape);
    d.startPlaying();
    ASSERT_EQ(d.calls.size(), 3u);
    // The count set for the first match is still in the record when the second one resets it.
    EXPECT_EQ(d.calls[2].playerCount, 3);
}

TEST_F(MatchTest, TiedLeadersGoToTheLowerNumberedPlayer) {
    d.startPlaying();
    // Scores are written straight into the record, as the choice of the winner depends on them
    // alone. The hook reports an index, so 1 stands for player 2.
    match.scores[0] = 4;
    match.scores[1] = 10;
    match.scores[2] = 10;
    d.tap(keyEscape);
    ASSERT_TRUE(d.calls.back().matchEnded);
    EXPECT_EQ(d.calls.back().winner, 1);
}

TEST_F(MatchTest, StartingAMatchRunsThePlayStepInTheSameFrame) {
    // Latch clear: Left held while Space is released on the instructions moves at once.
    d.tap(keySpace);
    // Space goes down one frame before Left does. The frame that sees it released then starts the
    // match and finds Left held with a clear latch.
    d.hold(keySpace);
    d.advance(16);
    d.hold(keyLeft);
    d.lift(keySpace);
    d.advance(16);
    EXPECT_EQ(match.state, ScreenState::Playing);
    EXPECT_EQ(match.cursorColumn, 9);

    // Latch still set from the previous match: that frame only clears it.
    d.lift(keyLeft);
    // Right replaces Left without a frame in which all keys are up, so the latch stays set. The
    // menus do not touch it, and it survives into the next match.
    d.hold(keyRight);
    d.advance(16);
    d.tap(keyEscape);
    d.tap(keyEscape);
    d.lift(keyRight);
    ASSERT_TRUE(match.actionLatch);
    d.startPlaying();
    EXPECT_EQ(match.state, ScreenState::Playing);
    EXPECT_EQ(match.cursorColumn, 0);
    EXPECT_FALSE(match.actionLatch);

    // Latch still set and Left still held as the new match starts: no move, and the latch stays.
    d.hold(keyLeft);
    d.advance(16);
    ASSERT_EQ(match.cursorColumn, 9);
    d.tap(keyEscape);
    d.tap(keyEscape);
    d.startPlaying();
    EXPECT_EQ(match.state, ScreenState::Playing);
    // Column 0 is where a new match puts the cursor. A move by the held Left would have wrapped it
    // to 9.
    EXPECT_EQ(match.cursorColumn, 0);
    EXPECT_TRUE(match.actionLatch);
}

TEST_F(MatchTest, EscapeLatchCarriesOverIntoTheNewMatch) {
    d.tap(keySpace);
    // The latch is set on the instructions and survives the change of screen. Escape is still down
    // when the match starts, and its release is then taken as the end of that match.
    d.hold(keyEscape);
    d.advance(16);
    d.tap(keySpace);
    ASSERT_EQ(match.state, ScreenState::Playing);
    d.lift(keyEscape);
    d.advance(16);
    EXPECT_EQ(match.state, ScreenState::GameOver);
    ASSERT_TRUE(d.calls.back().matchEnded);
    EXPECT_EQ(d.calls.back().winner, 0);
}

TEST_F(MatchTest, EnterTitleLeavesTheMatchBehind) {
    d.startPlaying();
    d.tap(keySpace);
    // The latches are set by hand because enterTitle is called directly and not from a frame, so
    // no key press prepares them.
    match.spaceLatch = true;
    match.escapeLatch = true;
    match.actionLatch = true;
    enterTitle(d.keys);
    EXPECT_EQ(match.state, ScreenState::Title);
    EXPECT_FALSE(match.spaceLatch || match.escapeLatch || match.actionLatch);
    EXPECT_EQ(match.board[9][0], 1) << "the board stays until the next match";
}

// Plays whole matches from a fixed script of moves and drops and checks the rules' invariants every frame.
TEST_F(MatchTest, ScriptedMatchesKeepEveryInvariant) {
    // A fixed seed makes every run play the same matches, so a failure can be repeated. The
    // unsigned arithmetic below wraps without undefined behaviour.
    unsigned seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        // The upper bits are used because the low bits of such a generator repeat quickly. The
        // lowest two would recur every four draws, and the choice of key takes exactly those.
        return (seed >> 16) & 0x7fff;
    };
    allocationsCounted = 0;
    for (int game = 0; game < 20; ++game) {
        d.reset();
        // Done before counting starts, so that recording a hook call inside a frame finds room
        // already there.
        d.calls.reserve(1000); // the recording hooks must not allocate inside the frames either
        d.startPlaying();
        int awards = 0;
        int frames = 0;
        // The frame limit stops a match that would never end. The check of the screen after the
        // loop then reports it.
        while (match.state == ScreenState::Playing && frames < 20000) {
            const int before = match.scores[0] + match.scores[1] + match.scores[2];
            const unsigned pick = next() % 4;
            // Half of the picks are drops and a quarter go to each side, so the blocks spread over
            // the board while it still fills up.
            const int key = pick == 0 ? keyLeft : pick == 1 ? keyRight : keySpace;
            // Between 50 and 649 ms. A blink of one second therefore spans several presses, and
            // some keys arrive while it lasts.
            const float heldFor = static_cast<float>(50 + next() % 600);
            d.hold(key);
            countingAllocations = true;
            d.advance(heldFor);
            d.lift(key);
            d.advance(16);
            countingAllocations = false;
            frames += 2;
            const int after = match.scores[0] + match.scores[1] + match.scores[2];
            // Adds 1 when the total changed during these two frames, whatever the number of
            // points.
            awards += after != before;

            ASSERT_GE(match.cursorColumn, 0);
            ASSERT_LE(match.cursorColumn, 9);
            ASSERT_GE(match.currentPlayer, 1);
            ASSERT_LE(match.currentPlayer, 3);
            for (int c = 0; c < boardColumns; ++c) {
                bool seenBlock = false;
                for (int r = 0; r < boardRows; ++r) {
                    // Rows are walked from the top down, so once a block has been seen, an empty
                    // cell below it is a gap that a fall should have closed.
                    seenBlock = seenBlock || match.board[r][c] != 0;
                    ASSERT_FALSE(seenBlock && match.board[r][c] == 0) << "gap in column " << c;
                    ASSERT_TRUE(match.clearing || match.marks[r][c] == 0);
                }
            }
            // A group may stand only while it blinks or after the match has ended around it, so
            // the search is limited to play without a blink.
            if (match.state == ScreenState::Playing && !match.clearing) {
                ScoringGroup group;
                ASSERT_FALSE(findScoringGroup(match.board, match.visited, group))
                    << "a scoring group left standing:\n"
                    << boardText(match.board);
            }
        }
        ASSERT_EQ(match.state, ScreenState::GameOver) << "game " << game;
        // The script never presses Escape, which leaves a full top row as the reason for the end.
        EXPECT_TRUE(topRowFull(match.board));
        EXPECT_GT(awards, 0) << "game " << game;
        ASSERT_TRUE(d.calls.back().matchEnded);
        EXPECT_EQ(d.calls.back().winner, chooseWinner(match.scores, 3));
    }
    EXPECT_EQ(allocationsCounted, 0) << "the frame update allocated";
}

// Death tests need a child process, which the browser's runtime (these tests also run under node) lacks.
#if GTEST_HAS_DEATH_TEST
TEST(MatchExit, EscapeReleasedOnTheTitleEndsTheProcessWithStatusOne) {
    struct Case {
        const char* name;
        bool withSpace; // Space released in the same frame
    };
    const Case cases[] = {{"Escape alone", false}, {"Escape and Space together", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The statement runs in a child process. If the frames return, std::exit(0) ends it with
        // the wrong status and the check fails, so status 1 can only come from the update itself.
        EXPECT_EXIT(
            {
                FrameDriver d;
                d.reset();
                d.hold(keyEscape);
                if (c.withSpace) {
                    // With both keys released together Escape must still win. Were Space handled
                    // first, it would lead to the instructions, and Escape would then only go back
                    // to the title.
                    d.hold(keySpace);
                }
                d.advance(16);
                d.lift(keyEscape);
                d.lift(keySpace);
                d.advance(16);
                std::exit(0);
            },
            ::testing::ExitedWithCode(1), "");
    }
}
#endif

} // namespace

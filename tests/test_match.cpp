// The match flow through the frame driver: screens, latches, drops, blink phases, cascades, the end.
#include "core/match.h"
#include "tests/support/board_text.h"
#include "tests/support/frame_driver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

class MatchTest : public ::testing::Test {
  protected:
    void SetUp() override { d.reset(); }
    // Puts blocks on the board of a match in play; nothing is blinking.
    void setBoard(const char* const (&rows)[boardRows]) { boardFromText(match.board, rows); }
    FrameDriver d;
};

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
    d.tap(keyEscape);
    EXPECT_EQ(match.state, ScreenState::Title);
    d.tap(keySpace);
    d.tap(keyEscape);
    EXPECT_EQ(match.state, ScreenState::Title) << "Escape on the instructions goes back";
}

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
    EXPECT_EQ(findLandingRow(match.board, 0), 9);
    EXPECT_EQ(findLandingRow(match.board, 1), 9) << "no drop in the same press";
}

TEST_F(MatchTest, DropsStackAndTheTurnPassesAfterEveryPlacedBlock) {
    d.startPlaying();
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
    d.startPlaying();
    const char* const rows[boardRows] = {"1.........", "2.........", "3.........", "1.........",
                                         "2.........", "3.........", "1.........", "2.........",
                                         "3.........", "1........."};
    setBoard(rows);
    match.currentPlayer = 2;
    d.hold(keySpace);
    d.advance(16);
    EXPECT_EQ(boardText(match.board), joinRows(rows));
    EXPECT_EQ(match.currentPlayer, 2);
    EXPECT_TRUE(match.actionLatch) << "the press is used up";
    EXPECT_EQ(match.state, ScreenState::Playing);
    EXPECT_TRUE(d.calls.size() == 1 && !d.calls[0].matchEnded) << "only the reset at the start";
    d.advance(16);
    d.lift(keySpace);
    d.advance(16);
    d.tap(keyRight);
    EXPECT_EQ(match.cursorColumn, 1);
}

TEST_F(MatchTest, DropIntoAFullColumnStillTestsTheTopRow) {
    d.startPlaying();
    const char* const rows[boardRows] = {"1231231231", "2312312312", "3123123123", "1231231231",
                                         "2312312312", "3123123123", "1231231231", "2312312312",
                                         "3123123123", "1231231231"};
    setBoard(rows);
    d.tap(keySpace);
    EXPECT_EQ(match.state, ScreenState::GameOver);
    ASSERT_FALSE(d.calls.empty());
    EXPECT_TRUE(d.calls.back().matchEnded);
}

TEST_F(MatchTest, AGroupScoresBlinksForOneSecondAndThenFalls) {
    d.startPlaying();
    const char* const rows[boardRows] = {"..........", "..........", "..........", "..........",
                                         "..........", "..........", "..........", "..........",
                                         "2.........", "111......."};
    setBoard(rows);
    match.cursorColumn = 3;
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

    d.frame(std::nextafter(6000.0f, 7000.0f));
    EXPECT_FALSE(match.clearing);
    EXPECT_EQ(countCells(match.marks), 0);
    const char* const after[boardRows] = {"..........", "..........", "..........", "..........",
                                          "..........", "..........", "..........", "..........",
                                          "..........", "2........."};
    EXPECT_EQ(boardText(match.board), joinRows(after));
    EXPECT_TRUE(match.actionLatch);
    d.hold(keyLeft);
    d.advance(16);
    EXPECT_EQ(match.cursorColumn, 3) << "the frame that ends the phase did not look at keys";
    d.lift(keyLeft);
    d.advance(16);
    EXPECT_FALSE(match.actionLatch);
}

TEST_F(MatchTest, CascadesScoreForTheOwnerOfEachGroupTheFallCompletes) {
    d.startPlaying();
    // Player 1's drop in column 0 completes the 1s; the fall then completes the 3s, whose fall completes
    // the 2s.
    const char* const rows[boardRows] = {"..........", "..........", "..........", "..........",
                                         "..........", "..........", "..........", ".3........",
                                         "13221.....", "113322...."};
    setBoard(rows);
    ScoringGroup standing;
    ASSERT_FALSE(findScoringGroup(match.board, match.visited, standing));
    match.currentPlayer = 1;
    d.calls.clear();
    d.tap(keySpace); // the drop, then one more frame
    const float dropTime = d.now - 16.0f;
    EXPECT_EQ(match.scores[0], 4);
    EXPECT_EQ(match.deadline, dropTime + 1000.0f);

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
    d.frame(dropTime + 3003.0f);
    EXPECT_FALSE(match.clearing);
    const char* const after[boardRows] = {"..........", "..........", "..........", "..........",
                                          "..........", "..........", "..........", "..........",
                                          "..........", "....1....."};
    EXPECT_EQ(boardText(match.board), joinRows(after));
    ASSERT_EQ(d.calls.size(), 3u);
    EXPECT_EQ(d.calls[1].scores[2], 4);
    EXPECT_EQ(d.calls[2].scores[1], 4);
}

TEST_F(MatchTest, AMatchCanEndInTheFrameInWhichAGroupScored) {
    d.startPlaying();
    const char* const rows[boardRows] = {"231232111.", "3123123232", "1231231233", "2312312312",
                                         "3123123123", "1231231231", "2312312312", "3123123123",
                                         "1231231231", "2312312312"};
    setBoard(rows);
    ScoringGroup standing;
    ASSERT_FALSE(findScoringGroup(match.board, match.visited, standing));
    match.cursorColumn = 9;
    match.currentPlayer = 1;
    d.calls.clear();
    d.hold(keySpace);
    d.frame(8000.0f);
    EXPECT_EQ(match.state, ScreenState::GameOver);
    ASSERT_EQ(d.calls.size(), 2u);
    EXPECT_FALSE(d.calls[0].matchEnded);
    EXPECT_TRUE(d.calls[1].matchEnded);
    EXPECT_EQ(d.calls[1].winner, 0);
    EXPECT_EQ(d.calls[1].scores[0], 4) << "the new points count";
    EXPECT_EQ(match.currentPlayer, 2);
    EXPECT_TRUE(match.clearing);
    EXPECT_EQ(countCells(match.marks), 4);
    EXPECT_EQ(match.deadline, 18000.0f);

    // The group is never removed: the game-over screen ignores the blink phase.
    d.lift(keySpace);
    d.frame(9500.0f);
    EXPECT_EQ(match.board[0][9], 1);
    EXPECT_TRUE(match.clearing);
}

TEST_F(MatchTest, EscapeDuringABlinkPhaseEndsTheMatchWithoutRemovingTheGroup) {
    d.startPlaying();
    const char* const rows[boardRows] = {"..........", "..........", "..........", "..........",
                                         "..........", "..........", "..........", "..........",
                                         "3.........", "222......."};
    setBoard(rows);
    match.currentPlayer = 2;
    match.cursorColumn = 3;
    d.tap(keySpace);
    ASSERT_TRUE(match.clearing);
    EXPECT_EQ(match.scores[1], 4);
    d.tap(keyEscape);
    EXPECT_EQ(match.state, ScreenState::GameOver);
    EXPECT_TRUE(match.clearing);
    EXPECT_EQ(countCells(match.marks), 4);
    d.advance(5000);
    EXPECT_EQ(match.board[8][0], 3) << "no collapse after the end";
    EXPECT_EQ(match.board[9][3], 2);
}

TEST_F(MatchTest, GameOverLockHoldsSpaceUntilStrictlyAfterTheDeadline) {
    d.startPlaying();
    d.hold(keyEscape);
    d.frame(2000.0f);
    d.lift(keyEscape);
    d.frame(3000.0f);
    ASSERT_EQ(match.state, ScreenState::GameOver);
    ASSERT_EQ(match.deadline, 13000.0f);

    d.hold(keySpace);
    d.frame(12000.0f);
    d.lift(keySpace);
    d.frame(13000.0f);
    EXPECT_EQ(match.state, ScreenState::GameOver) << "equal now does nothing";
    EXPECT_FALSE(match.spaceLatch) << "the press is spent";
    d.frame(13001.0f);
    EXPECT_EQ(match.state, ScreenState::GameOver) << "no release, no change";
    d.hold(keySpace);
    d.frame(13002.0f);
    d.lift(keySpace);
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
        d.startPlaying();
        const char* const rows[boardRows] = {"12312312.1", "2312312312", "3123123123", "1231231231",
                                             "2312312312", "3123123123", "1231231231", "2312312312",
                                             "3123123123", "1231231231"};
        setBoard(rows);
        match.cursorColumn = 8;
        d.hold(keySpace);
        d.frame(20000.0f);
        ASSERT_EQ(match.state, ScreenState::GameOver);
        d.lift(keySpace);
        d.frame(20000.0f + c.releaseAfter);
        EXPECT_EQ(match.state, c.expected) << "released after " << c.releaseAfter;
    }
}

TEST_F(MatchTest, EscapeAndSpaceReleasedInTheSameFrame) {
    // Instructions: to the title, and the Space step then goes on to the instructions again.
    d.tap(keySpace);
    ASSERT_EQ(match.state, ScreenState::Instructions);
    d.hold(keyEscape);
    d.hold(keySpace);
    d.advance(16);
    d.lift(keyEscape);
    d.lift(keySpace);
    d.advance(16);
    EXPECT_EQ(match.state, ScreenState::Instructions);

    // Game over: the same.
    d.tap(keySpace);
    d.tap(keyEscape);
    ASSERT_EQ(match.state, ScreenState::GameOver);
    d.hold(keyEscape);
    d.hold(keySpace);
    d.advance(20000);
    d.lift(keyEscape);
    d.lift(keySpace);
    d.advance(16);
    EXPECT_EQ(match.state, ScreenState::Instructions);

    // Playing: the match ends and the Space release falls within the lock.
    d.tap(keySpace);
    ASSERT_EQ(match.state, ScreenState::Playing);
    d.hold(keyEscape);
    d.hold(keySpace);
    d.advance(16);
    d.lift(keyEscape);
    d.lift(keySpace);
    d.advance(16);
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
    EXPECT_EQ(d.calls[2].playerCount, 3);
}

TEST_F(MatchTest, TiedLeadersGoToTheLowerNumberedPlayer) {
    d.startPlaying();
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
    d.hold(keySpace);
    d.advance(16);
    d.hold(keyLeft);
    d.lift(keySpace);
    d.advance(16);
    EXPECT_EQ(match.state, ScreenState::Playing);
    EXPECT_EQ(match.cursorColumn, 9);

    // Latch still set from the previous match: that frame only clears it.
    d.lift(keyLeft);
    d.hold(keyRight);
    d.advance(16);
    d.tap(keyEscape);
    d.tap(keyEscape);
    d.lift(keyRight);
    ASSERT_TRUE(match.actionLatch);
    d.tap(keySpace);
    d.hold(keySpace);
    d.advance(16);
    d.lift(keySpace);
    d.advance(16);
    EXPECT_EQ(match.state, ScreenState::Playing);
    EXPECT_EQ(match.cursorColumn, 0);
    EXPECT_FALSE(match.actionLatch);
}

TEST_F(MatchTest, EscapeLatchCarriesOverIntoTheNewMatch) {
    d.tap(keySpace);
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
    match.spaceLatch = true;
    match.actionLatch = true;
    enterTitle(d.keys);
    EXPECT_EQ(match.state, ScreenState::Title);
    EXPECT_FALSE(match.spaceLatch || match.escapeLatch || match.actionLatch);
    EXPECT_EQ(match.board[9][0], 1) << "the board stays until the next match";
}

// Plays whole matches from a fixed script of moves and drops and checks the rules' invariants every frame.
TEST_F(MatchTest, ScriptedMatchesKeepEveryInvariant) {
    unsigned seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7fff;
    };
    for (int game = 0; game < 20; ++game) {
        d.reset();
        d.startPlaying();
        int awards = 0;
        int frames = 0;
        while (match.state == ScreenState::Playing && frames < 20000) {
            const int before = match.scores[0] + match.scores[1] + match.scores[2];
            const unsigned pick = next() % 4;
            const int key = pick == 0 ? keyLeft : pick == 1 ? keyRight : keySpace;
            d.hold(key);
            d.advance(static_cast<float>(50 + next() % 600));
            d.lift(key);
            d.advance(16);
            frames += 2;
            const int after = match.scores[0] + match.scores[1] + match.scores[2];
            awards += after != before;

            ASSERT_GE(match.cursorColumn, 0);
            ASSERT_LE(match.cursorColumn, 9);
            ASSERT_GE(match.currentPlayer, 1);
            ASSERT_LE(match.currentPlayer, 3);
            for (int c = 0; c < boardColumns; ++c) {
                bool seenBlock = false;
                for (int r = 0; r < boardRows; ++r) {
                    seenBlock = seenBlock || match.board[r][c] != 0;
                    ASSERT_FALSE(seenBlock && match.board[r][c] == 0) << "gap in column " << c;
                    ASSERT_TRUE(match.clearing || match.marks[r][c] == 0);
                }
            }
            if (match.state == ScreenState::Playing && !match.clearing) {
                ScoringGroup group;
                ASSERT_FALSE(findScoringGroup(match.board, match.visited, group))
                    << "a scoring group left standing:\n"
                    << boardText(match.board);
            }
        }
        ASSERT_EQ(match.state, ScreenState::GameOver) << "game " << game;
        EXPECT_TRUE(topRowFull(match.board));
        EXPECT_GT(awards, 0) << "game " << game;
        ASSERT_TRUE(d.calls.back().matchEnded);
        EXPECT_EQ(d.calls.back().winner, chooseWinner(match.scores, 3));
    }
}

TEST(MatchExit, EscapeReleasedOnTheTitleEndsTheProcessWithStatusOne) {
    EXPECT_EXIT(
        {
            FrameDriver d;
            d.reset();
            d.tap(keyEscape);
            std::exit(0);
        },
        ::testing::ExitedWithCode(1), "");
}

} // namespace

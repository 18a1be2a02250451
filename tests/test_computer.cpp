// The computer's choice: drops played as the match plays them, the levels on positions with one right
// drop, and their strength over whole matches.
#include "core/computer.h"
#include "core/match.h"
#include "tests/support/board_text.h"
#include "tests/support/frame_driver.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

namespace {

Position positionFrom(const BoardRows& rows, int player) {
    Position position{};
    boardFromText(position.board, rows.rows);
    position.player = player;
    return position;
}

std::uint64_t nextScript(std::uint64_t& seed) {
    seed = seed * 6364136223846793005u + 1442695040888963407u;
    return seed >> 33;
}

// The same drops played by the match through its keys, each blink phase waited out, and by playDrop: the
// blocks, the points, the turn and the end agree after every drop.
TEST(PlayDrop, PlaysEveryDropAsTheMatchDoes) {
    FrameDriver d;
    std::uint64_t seed = 99;
    int cascades = 0;
    int endings = 0;
    for (int game = 0; game < 12; ++game) {
        SCOPED_TRACE("match " + std::to_string(game));
        d.reset();
        d.startPlaying();
        Position position{};
        position.player = 1;
        // Columns drawn from a narrowing range fill the board, so that matches reach their end.
        for (int drop = 0; drop < 600 && !position.ended; ++drop) {
            const int span = drop < 300 ? boardColumns : 4 + static_cast<int>(nextScript(seed) % 7);
            int column = static_cast<int>(nextScript(seed) % static_cast<std::uint64_t>(span));
            if (findLandingRow(position.board, column) == -1) {
                column = 0;
                while (findLandingRow(position.board, column) == -1) {
                    ++column;
                }
            }
            const Position before = position;
            ASSERT_TRUE(playDrop(position, column));
            match.cursorColumn = column;
            d.advance(16.0f); // every key up: the latch of the last drop clears
            d.tap(keySpace);
            int groups = 0;
            while (match.state == ScreenState::Playing && match.clearing) {
                d.advance(1001.0f);
                ++groups;
            }
            cascades += groups > 1;
            ASSERT_EQ(boardText(position.board), boardText(match.board)) << "before:\n"
                                                                         << boardText(before.board);
            for (int i = 0; i < 3; ++i) {
                ASSERT_EQ(position.scores[i], match.scores[i]) << "player " << i + 1;
            }
            ASSERT_EQ(position.player, match.currentPlayer);
            ASSERT_EQ(position.ended, match.state == ScreenState::GameOver);
        }
        endings += position.ended;
    }
    EXPECT_GT(cascades, 0) << "no drop set off a cascade";
    EXPECT_GT(endings, 0) << "no match reached its full top row";
}

TEST(PlayDrop, EndsAtAFullTopRowWithTheGroupScoredAndNoCascade) {
    // The drop completes the 1s of the top row's right end and fills the row.
    const char* const rows[boardRows] = {"231232111.", "3123123232", "1231231233", "2312312312",
                                         "3123123123", "1231231231", "2312312312", "3123123123",
                                         "1231231231", "2312312312"};
    Position position{};
    boardFromText(position.board, rows);
    position.player = 1;
    ASSERT_TRUE(playDrop(position, 9));
    EXPECT_TRUE(position.ended);
    EXPECT_EQ(position.scores[0], 4);
    EXPECT_EQ(position.board[0][9], 1) << "the group stays, as it does on the game-over screen";
    EXPECT_EQ(position.player, 2);

    const Position full = position;
    EXPECT_FALSE(playDrop(position, 9)) << "a full column";
    EXPECT_EQ(boardText(position.board), boardText(full.board));
    EXPECT_EQ(position.player, full.player);
}

struct RightDrop {
    const char* name;
    BoardRows board;
    int column;
    bool easyFindsIt;
};

// Player 1 to drop; each board has no group standing, and one drop that a player who looks that far
// plays.
const RightDrop rightDrops[] = {
    {"a group completed", lowestRows({"..1.......", "..1...2...", "3.1..232..", "2.3.13131."}), 2, true},
    {"the larger of two groups", lowestRows({"1.........", "1.111....."}), 1, true},
    {"the group whose fall completes another", lowestRows({"...12....1", ".33211...1", ".11131...1"}), 0,
     false},
    {"the next player's four blocked", lowestRows({"....323...", "....121...", "....323..."}), 5, false},
};

// Normal looks at the next player alone; the player after it is hard's to see.
const RightDrop hardOnlyDrops[] = {
    {"the third player's four blocked", lowestRows({"....131...", "....232...", "....131..."}), 5, false},
};

// The premises of a position with one right drop: a match in play could stand on it, and the drop has
// room.
void checkPremises(const Position& position, int column) {
    Board board;
    CellMask visited;
    ScoringGroup group;
    for (int r = 0; r < boardRows; ++r) {
        for (int c = 0; c < boardColumns; ++c) {
            board[r][c] = position.board[r][c];
        }
    }
    ASSERT_FALSE(findScoringGroup(board, visited, group)) << boardText(board);
    ASSERT_NE(findLandingRow(board, column), -1);
}

void expectChosen(const RightDrop& drop, ComputerLevel level, const char* levelName) {
    SCOPED_TRACE(std::string(drop.name) + ", " + levelName);
    const Position position = positionFrom(drop.board, 1);
    checkPremises(position, drop.column);
    // Ties are drawn at random; a clearly right drop wins whatever the draw.
    for (std::uint64_t seed = 0; seed < 12; ++seed) {
        std::uint64_t random = seed;
        EXPECT_EQ(chooseColumn(position, level, random), drop.column) << "seed " << seed;
    }
}

TEST(ComputerLevels, FindTheOneRightDrop) {
    for (const RightDrop& drop : rightDrops) {
        expectChosen(drop, ComputerLevel::Normal, "normal");
        expectChosen(drop, ComputerLevel::Hard, "hard");
        if (drop.easyFindsIt) {
            expectChosen(drop, ComputerLevel::Easy, "easy");
        }
    }
    for (const RightDrop& drop : hardOnlyDrops) {
        expectChosen(drop, ComputerLevel::Hard, "hard");
    }
}

TEST(ComputerLevels, EasyDropsAtRandomWhereItHandsTheNextPlayerNothing) {
    // A block in column 4 would let player 2 complete its row of three on top of it.
    const Position position = positionFrom(lowestRows({".222......", "3131......"}), 1);
    checkPremises(position, 4);
    std::set<int> chosen;
    for (std::uint64_t seed = 0; seed < 40; ++seed) {
        std::uint64_t random = seed;
        const int column = chooseColumn(position, ComputerLevel::Easy, random);
        EXPECT_NE(column, 4) << "seed " << seed;
        chosen.insert(column);
    }
    EXPECT_GT(chosen.size(), 3u) << "easy does not pick at random among the safe drops";
}

TEST(ComputerLevels, TheSameSeedGivesTheSameChoiceAndEveryChoiceHasRoom) {
    // Only columns 2 and 7 have room, and nothing scores: a tie that the draw breaks.
    const char* const rows[boardRows] = {"12.3123.12", "2313123123", "3121231231", "1232312312",
                                         "2313123123", "3121231231", "1232312312", "2313123123",
                                         "3121231231", "1232312312"};
    Position position{};
    boardFromText(position.board, rows);
    position.player = 1;
    for (ComputerLevel level : {ComputerLevel::Easy, ComputerLevel::Normal, ComputerLevel::Hard}) {
        SCOPED_TRACE(static_cast<int>(level));
        std::set<int> chosen;
        for (std::uint64_t seed = 0; seed < 16; ++seed) {
            std::uint64_t first = seed;
            std::uint64_t again = seed;
            const int column = chooseColumn(position, level, first);
            EXPECT_EQ(chooseColumn(position, level, again), column);
            EXPECT_EQ(first, again) << "the draw moves the seed on alike";
            chosen.insert(column);
        }
        EXPECT_EQ(chosen, (std::set<int>{2, 7}));
    }
    const char* const fullRows[boardRows] = {"1231231231", "2312312312", "3123123123", "1231231231",
                                             "2312312312", "3123123123", "1231231231", "2312312312",
                                             "3123123123", "1231231231"};
    boardFromText(position.board, fullRows);
    std::uint64_t random = 1;
    EXPECT_EQ(chooseColumn(position, ComputerLevel::Hard, random), -1) << "every column full";
}

// Matches played with chooseColumn and playDrop alone, the seat under test moved round the three seats
// from one match to the next. A match ends at its full top row or, as players who stop, after
// `dropsPlayed` drops; the most points win, as at the end of any match.
struct Strength {
    int matches;
    int won; // by the seat under test
};

Strength playMatches(ComputerLevel tested, ComputerLevel others, int matches, int dropsPlayed) {
    Strength strength{matches, 0};
    for (int m = 0; m < matches; ++m) {
        std::uint64_t random = 1000003u + static_cast<std::uint64_t>(m);
        const int seat = 1 + m % 3;
        Position position{};
        position.player = 1;
        for (int drop = 0; drop < dropsPlayed && !position.ended; ++drop) {
            const int column = chooseColumn(position, position.player == seat ? tested : others, random);
            EXPECT_TRUE(playDrop(position, column)) << "column " << column << " chosen with no room";
        }
        strength.won += chooseWinner(position.scores, 3) == seat - 1;
    }
    return strength;
}

// Under the sanitizers a choice takes some twelve times as long: a quarter of the matches, the same
// measure.
#ifdef PLOVEN_SANITIZE
constexpr int matchShare = 4;
#else
constexpr int matchShare = 1;
#endif

TEST(ComputerStrength, EachLevelWinsMostMatchesAgainstTwoOfTheLevelBelow) {
    struct Pairing {
        const char* name;
        ComputerLevel tested;
        ComputerLevel others;
        int matches;
        int dropsPlayed;
    };
    // A third of the matches would be chance. Short matches are mostly luck, so they run long enough
    // for skill to show.
    const Pairing pairings[] = {
        {"hard against two normal", ComputerLevel::Hard, ComputerLevel::Normal, 60, 150},
        {"normal against two easy", ComputerLevel::Normal, ComputerLevel::Easy, 180, 300},
    };
    for (const Pairing& p : pairings) {
        const Strength s = playMatches(p.tested, p.others, p.matches / matchShare, p.dropsPlayed);
        std::printf("%s: %d of %d matches won, %d by the other two seats\n", p.name, s.won, s.matches,
                    s.matches - s.won);
        EXPECT_GT(2 * s.won, s.matches) << p.name;
    }
}

} // namespace

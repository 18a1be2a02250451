// The seats through the frame driver: the computer's hand at the key table, its pace and the latch, the
// person's keys on the computer's turns, and matches that the computer plays to their end.
#include "core/seats.h"
#include "tests/support/board_text.h"
#include "tests/support/frame_driver.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

constexpr float frameMs = 16.0f;
constexpr int playKeys[] = {keyLeft, keyRight, keySpace};

// What a frame starts from and ends with, as far as the hand and the person can tell.
struct Seen {
    ScreenState state;
    bool clearing;
    bool actionLatch;
    int currentPlayer;
    int cursorColumn;
    int blocks;
};

Seen seen() {
    int blocks = 0;
    for (const auto& row : match.board) {
        for (std::int32_t cell : row) {
            blocks += cell != 0;
        }
    }
    return {match.state, match.clearing, match.actionLatch, match.currentPlayer, match.cursorColumn, blocks};
}

class SeatsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        seatSettings = SeatSettings{};
        d.reset();
        d.seated = true;
        // A frame with every seat a person sets the hand down.
        d.advance(frameMs);
    }
    void TearDown() override { seatSettings = SeatSettings{}; }

    void seat(int player, ComputerLevel level) {
        seatSettings.computer[player - 1] = true;
        seatSettings.level[player - 1] = level;
    }

    FrameDriver d;
};

// Watches the keys the match read frame by frame while the computer plays, and holds every press to the
// rules a person's press obeys: one key at a time, pressed only after a frame with every key up, never
// while a group blinks or the latch is set, at a person's pace, and each one doing what it says.
struct KeyWatch {
    bool down[3] = {};
    float lastPress = -std::numeric_limits<float>::infinity();
    // The first frame of the turn under way at which the computer could act.
    float turnReady = 0.0f;
    int readyPlayer = 0;
    int movesThisTurn = 0;
    int presses = 0;
    int drops = 0;

    void frame(FrameDriver& d) {
        const Seen before = seen();
        const bool ready =
            before.state == ScreenState::Playing && !before.clearing && isComputerSeat(before.currentPlayer);
        if (ready && readyPlayer != before.currentPlayer) {
            readyPlayer = before.currentPlayer;
            turnReady = d.now + frameMs;
            movesThisTurn = 0;
        }
        d.advance(frameMs);
        const Seen after = seen();
        const KeyTable& keys = seatedKeyTable();
        int held = 0;
        for (int i = 0; i < 3; ++i) {
            const bool isDown = keys[playKeys[i]] != 0;
            held += isDown;
            if (isDown && !down[i]) {
                press(playKeys[i], before, after, d.now);
            }
        }
        ASSERT_LE(held, 1) << "the computer holds one key at a time";
        if (before.state != ScreenState::Playing) {
            ASSERT_EQ(held, 0) << "off the board the computer lets go";
        }
        for (int i = 0; i < 3; ++i) {
            down[i] = keys[playKeys[i]] != 0;
        }
    }

    void press(int key, const Seen& before, const Seen& after, float now) {
        SCOPED_TRACE("press of key " + std::to_string(key) + " at " + std::to_string(now));
        ++presses;
        EXPECT_FALSE(down[0] || down[1] || down[2]) << "a press while a key is still down";
        EXPECT_EQ(before.state, ScreenState::Playing);
        EXPECT_TRUE(isComputerSeat(before.currentPlayer));
        EXPECT_FALSE(before.clearing) << "a press while a group blinks";
        EXPECT_FALSE(before.actionLatch) << "a press that the latch would swallow";
        EXPECT_GE(now - lastPress, 200.0f) << "faster than a person can follow";
        if (movesThisTurn == 0) {
            EXPECT_GE(now - turnReady, 600.0f) << "no moment before the turn's first key";
        }
        lastPress = now;
        if (key == keySpace) {
            ++drops;
            EXPECT_EQ(after.blocks, before.blocks + 1) << "a drop with no block";
            EXPECT_NE(after.currentPlayer, before.currentPlayer) << "the turn did not pass";
            readyPlayer = 0;
        } else {
            ++movesThisTurn;
            EXPECT_LE(movesThisTurn, boardColumns / 2) << "not the shorter way round";
            const int step = key == keyLeft ? boardColumns - 1 : 1;
            EXPECT_EQ(after.cursorColumn, (before.cursorColumn + step) % boardColumns);
        }
    }
};

TEST_F(SeatsTest, ThreeComputerSeatsPlayAMatchToTheGameOverScreenThroughTheKeys) {
    seat(1, ComputerLevel::Hard);
    seat(2, ComputerLevel::Normal);
    seat(3, ComputerLevel::Hard);
    d.startPlaying();
    KeyWatch watch;
    // About two hours of play at most; the match ends long before.
    for (int frame = 0; frame < 450000 && match.state == ScreenState::Playing; ++frame) {
        watch.frame(d);
        if (HasFailure()) {
            return;
        }
    }
    ASSERT_EQ(match.state, ScreenState::GameOver);
    EXPECT_TRUE(topRowFull(match.board));
    ASSERT_FALSE(d.calls.empty());
    EXPECT_TRUE(d.calls.back().matchEnded);
    EXPECT_GT(watch.drops, 100);
    // The game-over screen is the person's: the computer presses nothing there.
    for (int frame = 0; frame < 1000; ++frame) {
        watch.frame(d);
    }
    EXPECT_EQ(match.state, ScreenState::GameOver);
}

// One match of player 1, a person who plays by a script of its own, against two computer seats, for so many
// of the person's turns. Each frame that changes what a player sees is logged. With `mash`, the person also
// presses Left, Right and Space at random on the computers' turns, and holds what it holds into its own
// turn for a while.
std::vector<std::string> playAgainstComputers(FrameDriver& d, bool mash, int personTurns) {
    std::vector<std::string> log;
    std::uint64_t seed = 5;
    int turns = 0;
    float turnStart = -1.0f;
    for (int frame = 0; frame < 200000 && turns <= personTurns && match.state == ScreenState::Playing;
         ++frame) {
        const bool computers = isComputerSeat(match.currentPlayer);
        const bool personsTurn = !computers && !match.clearing;
        if (personsTurn && turnStart < 0.0f) {
            turnStart = d.now;
            ++turns;
        } else if (!personsTurn) {
            turnStart = -1.0f;
        }
        if (personsTurn) {
            const float t = d.now - turnStart;
            const int rights = (turns * 3) % 7;
            if (t >= 150.0f) {
                for (int key : playKeys) {
                    d.lift(key);
                }
            }
            for (int k = 0; k <= rights; ++k) {
                const float at = 300.0f + 200.0f * static_cast<float>(k);
                if (t >= at && t < at + 100.0f) {
                    d.hold(k < rights ? keyRight : keySpace);
                }
            }
        } else if (computers && mash) {
            seed = seed * 6364136223846793005u + 1442695040888963407u;
            const unsigned pick = static_cast<unsigned>(seed >> 60);
            if (pick < 3) {
                d.keys[playKeys[pick]] = d.keys[playKeys[pick]] ? 0 : 1;
            }
        }
        d.advance(frameMs);
        std::string line = std::to_string(match.cursorColumn) + " " + std::to_string(match.currentPlayer) +
                           " " + std::to_string(match.scores[0]) + " " + std::to_string(match.scores[1]) +
                           " " + std::to_string(match.scores[2]) + "\n" + boardText(match.board);
        if (log.empty() || log.back().substr(log.back().find('@') + 1) != line) {
            log.push_back(std::to_string(d.now) + "@" + line);
        }
    }
    return log;
}

TEST_F(SeatsTest, APersonsKeysOnTheComputersTurnsChangeNothing) {
    seat(2, ComputerLevel::Normal);
    seat(3, ComputerLevel::Hard);
    d.startPlaying();
    const std::vector<std::string> quiet = playAgainstComputers(d, false, 12);
    ASSERT_GT(quiet.size(), 60u) << "the match did not get going";

    SetUp();
    seat(2, ComputerLevel::Normal);
    seat(3, ComputerLevel::Hard);
    d.startPlaying();
    const std::vector<std::string> mashed = playAgainstComputers(d, true, 12);
    ASSERT_EQ(mashed.size(), quiet.size());
    for (std::size_t i = 0; i < quiet.size(); ++i) {
        ASSERT_EQ(mashed[i], quiet[i]) << "frame change " << i;
    }
}

TEST_F(SeatsTest, AKeyHeldIntoAComputersTurnIsUnseenUntilLetGo) {
    // The match's first play step runs in the frame of the Space release: a Left held then is the person's,
    // not the computer's who opens the match.
    seat(1, ComputerLevel::Normal);
    d.tap(keySpace);
    d.hold(keySpace);
    d.advance(frameMs);
    d.hold(keyLeft);
    d.lift(keySpace);
    d.advance(frameMs);
    ASSERT_EQ(match.state, ScreenState::Playing);
    EXPECT_EQ(match.cursorColumn, 0);
    for (int frame = 0; frame < 20; ++frame) {
        d.advance(frameMs);
    }
    EXPECT_EQ(match.cursorColumn, 0) << "the held Left moved the computer's cursor";
    d.lift(keyLeft);

    // A person's Right held from its own drop through both computers' turns, back into its own: the match
    // sees it only once it has been let go.
    SetUp();
    seat(2, ComputerLevel::Normal);
    seat(3, ComputerLevel::Normal);
    d.startPlaying();
    d.tap(keySpace);
    d.hold(keyRight);
    for (int frame = 0; frame < 5000 && (match.currentPlayer != 1 || match.clearing); ++frame) {
        d.advance(frameMs);
    }
    ASSERT_EQ(match.currentPlayer, 1) << "the computers did not play their turns";
    const int column = match.cursorColumn;
    for (int frame = 0; frame < 20; ++frame) {
        d.advance(frameMs);
    }
    EXPECT_EQ(match.cursorColumn, column) << "the Right held into the turn acted as a fresh press";
    // Unseen until let go, it does not hold the latch either: Space drops beside it.
    const int landing = findLandingRow(match.board, column);
    d.tap(keySpace);
    EXPECT_EQ(match.board[landing][column], 1);
    EXPECT_EQ(match.currentPlayer, 2);
    d.lift(keyRight);
}

TEST_F(SeatsTest, APersonsPressRightAfterTheComputersDropActs) {
    seat(1, ComputerLevel::Normal);
    d.startPlaying();
    for (int frame = 0; frame < 5000 && (match.currentPlayer == 1 || match.clearing); ++frame) {
        d.advance(frameMs);
    }
    ASSERT_EQ(match.currentPlayer, 2) << "the computer never dropped";
    // A frame with every key up, as after any drop, then a press while the computer's tap of Space would
    // still be down.
    d.advance(frameMs);
    const int column = match.cursorColumn;
    const int landing = findLandingRow(match.board, column);
    d.tap(keySpace);
    EXPECT_EQ(match.board[landing][column], 2) << "the person's Space was held back by the computer's";
}

TEST_F(SeatsTest, EscapeEndsTheMatchOnAComputersTurnAndTheComputerLetsGo) {
    seat(1, ComputerLevel::Easy);
    seat(2, ComputerLevel::Normal);
    seat(3, ComputerLevel::Hard);
    d.startPlaying();
    const KeyTable& keys = seatedKeyTable();
    for (int frame = 0; frame < 5000 && keys[keySpace] == 0; ++frame) {
        d.advance(frameMs);
    }
    ASSERT_NE(keys[keySpace], 0) << "the computer never dropped";
    // Escape pressed while the computer still holds the Space of its drop.
    d.hold(keyEscape);
    d.advance(frameMs);
    d.lift(keyEscape);
    d.advance(frameMs);
    ASSERT_EQ(match.state, ScreenState::GameOver);
    for (int frame = 0; frame < 1000; ++frame) {
        d.advance(frameMs);
        ASSERT_EQ(keys[keyLeft] + keys[keyRight] + keys[keySpace], 0) << "frame " << frame;
    }
    EXPECT_EQ(match.state, ScreenState::GameOver) << "the lock has passed; only a person's Space leaves";
    d.tap(keyEscape);
    EXPECT_EQ(match.state, ScreenState::Title);
}

// The first drops of a match of three computer seats, started at a given time.
std::vector<int> firstDrops(FrameDriver& d, float startAt, int count) {
    d.now = startAt;
    d.startPlaying();
    std::vector<int> drops;
    int blocks = 0;
    for (int frame = 0; frame < 100000 && static_cast<int>(drops.size()) < count; ++frame) {
        d.advance(frameMs);
        const int before = blocks;
        blocks = seen().blocks;
        if (blocks > before) {
            drops.push_back(match.cursorColumn);
        }
    }
    return drops;
}

TEST_F(SeatsTest, AMatchReplaysFromItsTimesAndVariesWithThem) {
    for (int player = 1; player <= 3; ++player) {
        seat(player, player == 2 ? ComputerLevel::Normal : ComputerLevel::Hard);
    }
    const std::vector<int> first = firstDrops(d, 5000.0f, 24);
    ASSERT_EQ(first.size(), 24u);
    int differing = 0;
    for (float start : {5000.0f, 5001.0f, 5002.0f, 5003.0f, 5004.0f}) {
        SCOPED_TRACE(start);
        const SeatSettings seats = seatSettings;
        SetUp();
        seatSettings = seats;
        const std::vector<int> again = firstDrops(d, start, 24);
        if (start == 5000.0f) {
            EXPECT_EQ(again, first) << "the same times, the same match";
        } else {
            differing += again != first;
        }
    }
    EXPECT_GT(differing, 0) << "every start gave the same match";
}

const KeyTable* keysRead = nullptr;

void noteKeysRead() {
    keysRead = match.keys;
}

TEST_F(SeatsTest, WithEveryPersonTheMatchReadsTheShellsOwnKeyTable) {
    struct Case {
        const char* name;
        bool computer;
    };
    for (const Case c : {Case{"three people", false}, Case{"a computer seat", true}}) {
        SCOPED_TRACE(c.name);
        SetUp();
        if (c.computer) {
            seat(3, ComputerLevel::Easy);
        }
        // The first match's reset of the scores runs inside the update of the frame that starts it.
        onScoresChanged = noteKeysRead;
        d.startPlaying();
        EXPECT_EQ(keysRead, c.computer ? &seatedKeyTable() : &d.keys);
        EXPECT_EQ(match.keys, &d.keys) << "between frames the match holds the shell's table";
    }
}

} // namespace

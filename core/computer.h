// The computer's choice of a drop at three levels, made by playing drops on copies of the board with the
// board rules that the match plays them with.
#pragma once

#include "board.h"

#include <cstdint>

enum class ComputerLevel : std::int32_t { Easy = 0, Normal = 1, Hard = 2 };

// What the computer looks at: the blocks, the points so far, the player to drop (1 to 3), and whether the
// match is over.
struct Position {
    Board board;
    std::int32_t scores[3];
    std::int32_t player;
    bool ended;
};

// A drop as the match plays it, every blink phase run to its end at once: the block lands, its group
// scores for the player, a full top row ends the match there; otherwise the group goes, the blocks above
// fall, and each group the fall completes scores for its owner. The turn passes. False, with nothing
// changed, when the column is full.
bool playDrop(Position& position, int column);

// The column the computer drops into for the position's player, always one with room; -1 only when every
// column is full. Ties are broken with `random`, which any value seeds and each choice moves on, so the
// same position and seed give the same choice.
int chooseColumn(const Position& position, ComputerLevel level, std::uint64_t& random);

// Who plays each seat, and the computer's hand at the keys: on the computer's turns it presses Left, Right
// and Space in the key table that the match reads, at a pace a person can follow.
#pragma once

#include "computer.h"
#include "match.h"

#include <cstdint>

// Who plays each seat; zero-initialised it is three people, the game as it always was.
struct SeatSettings {
    bool computer[3]; // index = player number - 1
    ComputerLevel level[3];
};
extern SeatSettings seatSettings;

// True when the seat of this player (1 to 3) is played by the computer.
bool isComputerSeat(int player);

// The frame update with the seats at the keys; the frame step calls it instead of updateFrame. With every
// seat a person it is updateFrame alone, on the shell's table. Otherwise the match reads, for this update,
// the shell's table with the computer's key in it: on a computer's turn the person's Left, Right and Space
// read as up, and one held into that turn stays up until it is let go. The computer chooses when its turn
// begins and no group blinks, waits a moment, steps the cursor the shorter way round, one press a fifth of
// a second, and drops. Its ties are drawn from the time of the frame that started the match, so a match
// replays from its times and keys.
void updateSeatedFrame(float now);

// The table the match read in the last update that had a computer seat: the person's keys, with the
// computer's in place of Left, Right and Space.
const KeyTable& seatedKeyTable();

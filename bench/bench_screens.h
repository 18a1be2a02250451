// The match states that the shell benchmarks draw, on Linux and under Wine.
#pragma once

#include "core/match.h"

// Far enough ahead that the blink phase never ends while measuring.
constexpr float farDeadline = 1.0e9f;

// The match on that screen with three players, player 1 to move, and an empty board.
void showScreen(KeyTable& keys, ScreenState screen);
// Every cell filled with no group of four but player 1's in the bottom row, blinking until the deadline.
void fillBoardWithBlinkingGroup(float deadline);

// The match record and the frame update that drives the whole game; the shell calls updateFrame once a frame.
#pragma once

#include "board.h"

#include <cstdint>

enum class ScreenState : std::int32_t { Playing = 0, GameOver = 1, Title = 2, Instructions = 3 };

// Indexed by Windows virtual-key code; 1 while held. Owned by the shell.
typedef std::int32_t KeyTable[256];

constexpr int keyEscape = 27;
constexpr int keySpace = 32;
constexpr int keyLeft = 37;
constexpr int keyRight = 39;

struct Match {
    ScreenState state;
    const KeyTable* keys;
    bool spaceLatch;
    bool escapeLatch;
    bool actionLatch;
    std::int32_t cursorColumn;
    Board board;
    std::int32_t currentPlayer;
    std::int32_t playerCount;
    CellMask visited;
    std::int32_t scores[3];
    bool clearing;
    float deadline;
    CellMask marks;
};

// The one match of the process; the presentation reads it directly.
extern Match match;

// Hooks the presentation attaches; each is a no-op until then, and attaching replaces.
extern void (*onScoresChanged)();
extern void (*onMatchEnded)(int winner);

void enterTitle(const KeyTable& keys);
void updateFrame(float now);
void startNewMatch();
void endMatch(float now);
void awardGroup(int owner, int size, float now);

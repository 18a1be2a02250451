// The match states that the shell benchmarks of both desktop platforms draw.
#include "bench_screens.h"

// enterTitle runs first so that the fields written after it hold. fillBoardWithBlinkingGroup has
// to come after this function, because the loops here wipe the board and marks.
void showScreen(KeyTable& keys, ScreenState screen) {
    enterTitle(keys);
    match.state = screen;
    match.playerCount = 3;
    match.currentPlayer = 1;
    match.clearing = false;
    for (int r = 0; r < boardRows; ++r) {
        for (int c = 0; c < boardColumns; ++c) {
            match.board[r][c] = 0;
            match.marks[r][c] = 0;
        }
    }
}

void fillBoardWithBlinkingGroup(float deadline) {
    for (int r = 0; r < boardRows; ++r) {
        for (int c = 0; c < boardColumns; ++c) {
            // Row 9 starts 1 1 1 2 2 2, so runs stop at three until the loop below turns column 3
            // into a 1.
            match.board[r][c] = (c / 3 + r) % 3 + 1;
            match.marks[r][c] = 0;
        }
    }
    for (int c = 0; c < 4; ++c) {
        match.board[9][c] = 1;
        match.marks[9][c] = 1;
    }
    match.clearing = true;
    match.deadline = deadline;
}

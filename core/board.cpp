// Board rules over the fixed 10 x 10 arrays; the match flow applies them to its own board and masks.
#include "board.h"

int findLandingRow(const Board& board, int column) {
    int row = 0;
    while (row < boardRows && board[row][column] == 0) {
        ++row;
    }
    return row - 1;
}

void markGroup(const Board& board, CellMask& visited, int row, int column) {
    const std::int32_t value = board[row][column];
    if (value == 0) {
        return;
    }
    // The rightward step loops instead of nesting, which keeps the depth to one level per cell.
    for (;;) {
        visited[row][column] = 1;
        if (row > 0 && board[row - 1][column] == value && !visited[row - 1][column]) {
            markGroup(board, visited, row - 1, column);
        }
        if (row < boardRows - 1 && board[row + 1][column] == value && !visited[row + 1][column]) {
            markGroup(board, visited, row + 1, column);
        }
        if (column > 0 && board[row][column - 1] == value && !visited[row][column - 1]) {
            markGroup(board, visited, row, column - 1);
        }
        if (column < boardColumns - 1 && board[row][column + 1] == value && !visited[row][column + 1]) {
            ++column;
            continue;
        }
        return;
    }
}

int countCells(const CellMask& mask) {
    int count = 0;
    for (const auto& row : mask) {
        for (std::uint8_t cell : row) {
            count += cell != 0;
        }
    }
    return count;
}

int measureGroup(const Board& board, CellMask& visited, int row, int column) {
    for (auto& maskRow : visited) {
        for (std::uint8_t& cell : maskRow) {
            cell = 0;
        }
    }
    markGroup(board, visited, row, column);
    return countCells(visited);
}

int groupScore(int size) {
    return size * (size - 3);
}

void copyVisitedToMarks(const CellMask& visited, CellMask& marks) {
    for (int row = 0; row < boardRows; ++row) {
        for (int column = 0; column < boardColumns; ++column) {
            marks[row][column] = visited[row][column];
        }
    }
}

void collapseMarked(Board& board, CellMask& marks) {
    for (int column = 0; column < boardColumns; ++column) {
        for (int row = 0; row < boardRows; ++row) {
            if (!marks[row][column]) {
                continue;
            }
            // Only rows already passed move down, and they hold no marks, so each mark goes exactly once.
            for (int k = row; k >= 1; --k) {
                board[k][column] = board[k - 1][column];
                marks[k][column] = marks[k - 1][column];
            }
            board[0][column] = 0;
            marks[0][column] = 0;
        }
    }
}

bool findScoringGroup(const Board& board, CellMask& visited, ScoringGroup& group) {
    // Every cell of a group measured already has that group's size, too small to score: each group is
    // measured once, through its first cell, and empty cells measure nothing.
    CellMask measured = {};
    for (int row = 0; row < boardRows; ++row) {
        for (int column = 0; column < boardColumns; ++column) {
            if (board[row][column] == 0 || measured[row][column]) {
                continue;
            }
            const int size = measureGroup(board, visited, row, column);
            if (size > 3) {
                group = {row, column, board[row][column], size};
                return true;
            }
            for (int r = 0; r < boardRows; ++r) {
                for (int c = 0; c < boardColumns; ++c) {
                    measured[r][c] |= visited[r][c];
                }
            }
        }
    }
    return false;
}

bool topRowFull(const Board& board) {
    for (std::int32_t cell : board[0]) {
        if (cell == 0) {
            return false;
        }
    }
    return true;
}

int chooseWinner(const std::int32_t scores[3], int playerCount) {
    std::int32_t best = 0;
    int winner = 0;
    for (int i = 0; i < playerCount; ++i) {
        if (scores[i] > best) {
            best = scores[i];
            winner = i;
        }
    }
    return winner;
}

// Board rules: stateless operations over a board and its masks; the match flow calls them every frame.
#pragma once

#include <cstdint>

constexpr int boardRows = 10;
constexpr int boardColumns = 10;

// [row][column], row 0 at the top; 0 is empty, 1 to 3 the owning player.
typedef std::int32_t Board[boardRows][boardColumns];
// Byte flags in the board's layout: 0 clear, 1 set.
typedef std::uint8_t CellMask[boardRows][boardColumns];

struct ScoringGroup {
    int row;
    int column;
    int owner;
    int size;
};

int findLandingRow(const Board& board, int column);
void markGroup(const Board& board, CellMask& visited, int row, int column);
int countCells(const CellMask& mask);
int measureGroup(const Board& board, CellMask& visited, int row, int column);
int groupScore(int size);
void copyVisitedToMarks(const CellMask& visited, CellMask& marks);
void collapseMarked(Board& board, CellMask& marks);
// False when no group of more than 3 cells stands on the board.
bool findScoringGroup(const Board& board, CellMask& visited, ScoringGroup& group);
bool topRowFull(const Board& board);
int chooseWinner(const std::int32_t scores[3], int playerCount);

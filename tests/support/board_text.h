// Boards written as ten rows of text for the core tests: '.' empty, '1' to '3' a player's block.
#pragma once

#include "core/board.h"

#include <initializer_list>
#include <string>

// Converts between pictures drawn as text rows and the core's grids, so that a test can write a
// board or a mask literally and compare results as readable strings. Reading overwrites every cell
// of the grid given. The printers and joinRows both end each row with a newline, so a joined
// literal compares directly with a printed grid. Rows are read without a length check, so each
// needs at least boardColumns characters.
inline void boardFromText(Board& board, const char* const (&rows)[boardRows]) {
    for (int r = 0; r < boardRows; ++r) {
        for (int c = 0; c < boardColumns; ++c) {
            const char ch = rows[r][c];
            board[r][c] = ch == '.' ? 0 : ch - '0';
        }
    }
}

// Ten rows of a board, from the top: the lowest rows given, empty rows above them.
struct BoardRows {
    const char* rows[boardRows];
};

inline BoardRows lowestRows(std::initializer_list<const char*> lowest) {
    BoardRows board{};
    // Of ten rows with two given, first is 8: rows 0 to 7 are filled as empty and the given ones
    // land in 8 and 9. More than boardRows rows would make it negative.
    const int first = boardRows - static_cast<int>(lowest.size());
    for (int r = 0; r < first; ++r) {
        board.rows[r] = "..........";
    }
    int r = first;
    for (const char* row : lowest) {
        board.rows[r++] = row;
    }
    return board;
}

inline void maskFromText(CellMask& mask, const char* const (&rows)[boardRows]) {
    for (int r = 0; r < boardRows; ++r) {
        for (int c = 0; c < boardColumns; ++c) {
            mask[r][c] = rows[r][c] == '#' ? 1 : 0;
        }
    }
}

inline std::string boardText(const Board& board) {
    std::string text;
    for (const auto& row : board) {
        for (std::int32_t cell : row) {
            text += cell == 0 ? '.' : static_cast<char>('0' + cell);
        }
        text += '\n';
    }
    return text;
}

inline std::string maskText(const CellMask& mask) {
    std::string text;
    for (const auto& row : mask) {
        for (std::uint8_t cell : row) {
            text += cell ? '#' : '.';
        }
        text += '\n';
    }
    return text;
}

inline std::string joinRows(const char* const (&rows)[boardRows]) {
    std::string text;
    for (const char* row : rows) {
        text += row;
        text += '\n';
    }
    return text;
}

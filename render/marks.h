// The marks that tell the players apart beside their colours: a dot for player 1, a cross for player 2 and a
// ring for player 3, each as rectangles of whole pixels, at the size of a block and at the size of a line of
// text. The scene draws them.
#pragma once

enum class MarkSize { Block, Text };

// The side of the square that a mark fills.
constexpr int markBlockSide = 24;
constexpr int markTextSide = 12;

// Lower-left corner inclusive, upper-right exclusive, from the lower-left corner of the mark's square.
struct MarkRect {
    int x0;
    int y0;
    int x1;
    int y1;
};

// Two runs a row at most, in the larger square.
constexpr int markRectCapacity = 2 * markBlockSide;

// Fills `rects` with the player's mark and gives their number; 0 for a value that is no player.
int markRects(int player, MarkSize size, MarkRect (&rects)[markRectCapacity]);

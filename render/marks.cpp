// The marks' shapes, traced row by row over the pixel centres of their square.
#include "marks.h"

#include <cmath>

namespace {

struct Shape {
    // Radii of the dot and the ring's edges, and the cross's half thickness and reach, in pixels.
    double dot;
    double ringInner;
    double ringOuter;
    double crossHalfWidth;
    double crossReach;
};

constexpr Shape blockShape{7.5, 7.5, 11.5, 1.5, 10.5};
// Thicker for their size, so that they read at the height of a label.
constexpr Shape textShape{4.2, 3.2, 5.9, 1.0, 5.5};

// Whether the pixel whose centre lies (dx, dy) from the square's centre belongs to the mark.
bool inside(int player, const Shape& shape, double dx, double dy) {
    const double distance = std::sqrt(dx * dx + dy * dy);
    switch (player) {
    case 1:
        return distance <= shape.dot;
    case 2:
        return std::fabs(std::fabs(dx) - std::fabs(dy)) <= shape.crossHalfWidth &&
               std::fmax(std::fabs(dx), std::fabs(dy)) <= shape.crossReach;
    case 3:
        return distance >= shape.ringInner && distance <= shape.ringOuter;
    default:
        return false;
    }
}

} // namespace

int markRects(int player, MarkSize size, MarkRect (&rects)[markRectCapacity]) {
    const int side = size == MarkSize::Block ? markBlockSide : markTextSide;
    const Shape& shape = size == MarkSize::Block ? blockShape : textShape;
    const double centre = side / 2.0;
    int count = 0;
    // The runs of the row below, which a row of the same runs makes taller instead of adding its own.
    int belowFirst = 0;
    for (int y = 0; y < side; ++y) {
        MarkRect row[2];
        int runs = 0;
        for (int x = 0; x < side; ++x) {
            if (!inside(player, shape, x + 0.5 - centre, y + 0.5 - centre)) {
                continue;
            }
            if (runs > 0 && row[runs - 1].x1 == x) {
                ++row[runs - 1].x1;
            } else if (runs < 2) {
                row[runs++] = MarkRect{x, y, x + 1, y + 1};
            }
        }
        bool same = runs == count - belowFirst && runs > 0;
        for (int i = 0; same && i < runs; ++i) {
            same = rects[belowFirst + i].x0 == row[i].x0 && rects[belowFirst + i].x1 == row[i].x1 &&
                   rects[belowFirst + i].y1 == y;
        }
        if (same) {
            for (int i = 0; i < runs; ++i) {
                rects[belowFirst + i].y1 = y + 1;
            }
            continue;
        }
        belowFirst = count;
        for (int i = 0; i < runs; ++i) {
            rects[count++] = row[i];
        }
    }
    return count;
}

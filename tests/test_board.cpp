// Board rules: landing rows, group search, scoring, collapse, cascade scan, full top row, winner.
#include "core/board.h"
#include "tests/support/board_text.h"

#include <gtest/gtest.h>

namespace {

// A dot stands both for an empty cell in a board and for an unset cell in a mask, so the tests
// below load boards and masks alike from these rows.
const char* const emptyRows[boardRows] = {"..........", "..........", "..........", "..........",
                                          "..........", "..........", "..........", "..........",
                                          "..........", ".........."};

TEST(LandingRow, FollowsTheHeightOfTheColumn) {
    // Row 0 is the top line and row 9 the floor. Column 2 is filled from top to floor, column 9
    // holds blocks in rows 2 to 9, column 1 only the one on the floor, and column 0 nothing.
    const char* const rows[boardRows] = {"..1.......", "..2.......", "..3......2", "..1......1",
                                         "..2......3", "..3......2", "..1......1", "..2......3",
                                         "..3......2", ".12......1"};
    Board board;
    boardFromText(board, rows);
    // The landing row is the lowest free cell: 9 minus the number of blocks in the column, which
    // comes out as -1 when ten blocks fill it. Callers must test for -1 before they use the result
    // as a row index.
    EXPECT_EQ(findLandingRow(board, 0), 9);  // empty
    EXPECT_EQ(findLandingRow(board, 1), 8);  // one block
    EXPECT_EQ(findLandingRow(board, 2), -1); // full
    EXPECT_EQ(findLandingRow(board, 9), 1);  // eight blocks
    // Taking out the top block of the full column leaves row 0 as its only free cell, the smallest
    // landing row that is still a valid one.
    board[0][2] = 0;
    EXPECT_EQ(findLandingRow(board, 2), 0); // nine blocks
}

// One search from one starting cell. The expected answer is given twice, as a number and as a
// picture, because the search reports both a size and a mask, and the two must agree.
struct GroupCase {
    const char* name;
    const char* rows[boardRows];
    // The starting cell is part of the case: the two U shapes share one board and differ only
    // here, so the same group must come out from either tip.
    int row;
    int column;
    int size;
    const char* group[boardRows]; // '#' where the group lies
};

// Each shape stresses one way a search can go wrong. In the spiral, the path from row 9, column 2
// runs up, right, down, right, up, left along row 6 and down column 0, so 7 + 2 + 5 + 5 = 19 cells
// are found only if no direction is left out. The U counts two arms of 4 and a base of 5, which
// makes 13. The edge and whole-board cases start at or run along the border, where a neighbour may
// lie outside the array.
const GroupCase groupCases[] = {
    {"U shape from the left tip",
     {"..........", "..........", "..........", "..........", "..........", "1...1.....", "1...1.....",
      "1...1.....", "1...1.....", "11111....."},
     5,
     0,
     13,
     {"..........", "..........", "..........", "..........", "..........", "#...#.....", "#...#.....",
      "#...#.....", "#...#.....", "#####....."}},
    {"U shape from the right tip",
     {"..........", "..........", "..........", "..........", "..........", "1...1.....", "1...1.....",
      "1...1.....", "1...1.....", "11111....."},
     5,
     4,
     13,
     {"..........", "..........", "..........", "..........", "..........", "#...#.....", "#...#.....",
      "#...#.....", "#...#.....", "#####....."}},
    {"spiral reached through every direction",
     {"..........", "..........", "..........", "..........", "..........", "..........", "2222222...",
      "2.....2...", "2.222.2...", "2.2.222..."},
     9,
     2,
     19,
     {"..........", "..........", "..........", "..........", "..........", "..........", "#######...",
      "#.....#...", "#.###.#...", "#.#.###..."}},
    {"corner contact makes two groups",
     {"..........", "..........", "..........", "..........", "..........", "..........", "..........",
      "..........", ".1........", "1........."},
     9,
     0,
     1,
     {"..........", "..........", "..........", "..........", "..........", "..........", "..........",
      "..........", "..........", "#........."}},
    {"another player's block keeps two runs apart",
     {"..........", "..........", "..........", "..........", "..........", "..........", "..........",
      "..........", "..........", "1112111..."},
     9,
     0,
     3,
     {"..........", "..........", "..........", "..........", "..........", "..........", "..........",
      "..........", "..........", "###......."}},
    {"group along the right and bottom edges",
     {"..........", "..........", "..........", "..........", "..........", "..........", ".........3",
      ".........3", ".........3", "......3333"},
     6,
     9,
     7,
     {"..........", "..........", "..........", "..........", "..........", "..........", ".........#",
      ".........#", ".........#", "......####"}},
    {"whole board of one player",
     {"1111111111", "1111111111", "1111111111", "1111111111", "1111111111", "1111111111", "1111111111",
      "1111111111", "1111111111", "1111111111"},
     0,
     0,
     100,
     {"##########", "##########", "##########", "##########", "##########", "##########", "##########",
      "##########", "##########", "##########"}},
};

TEST(GroupSearch, MeasuresExactlyTheOrthogonalGroup) {
    for (const GroupCase& c : groupCases) {
        SCOPED_TRACE(c.name);
        Board board;
        boardFromText(board, c.rows);
        CellMask visited;
        maskFromText(visited, emptyRows);
        // Apart from the whole-board case, no expected group covers this corner, so a mark that
        // survived would show in the picture and raise the count by one.
        visited[0][9] = 1; // stale cells from an earlier search must go
        EXPECT_EQ(measureGroup(board, visited, c.row, c.column), c.size);
        EXPECT_EQ(maskText(visited), joinRows(c.group));
        // The returned size has to equal the number of set cells, since a cell counted twice or
        // marked without being counted would pull the two apart.
        EXPECT_EQ(countCells(visited), c.size);
    }
}

TEST(GroupSearch, EmptyCellHasNoGroupAndClearsTheMask) {
    Board board;
    boardFromText(board, emptyRows);
    // The start at row 8, column 0 is the empty cell right above this block. The search must not
    // slip into the neighbour, and the mark already set on the block must go as well.
    board[9][0] = 1;
    CellMask visited;
    maskFromText(visited, emptyRows);
    visited[3][3] = 1;
    visited[9][0] = 1;
    // An empty start gives size 0 and still wipes the mask, so a caller never finds the cells of
    // an earlier group there.
    EXPECT_EQ(measureGroup(board, visited, 8, 0), 0);
    EXPECT_EQ(countCells(visited), 0);
}

// Here markGroup is called directly. Unlike measureGroup it does not clear the mask first, so
// whoever calls it decides what the mask holds at the start.
TEST(GroupSearch, MarkingAddsToTheMaskAndStopsAtCellsAlreadySet) {
    const char* const rows[boardRows] = {"..........", "..........", "..........", "..........",
                                         "..........", "..........", "..........", "..........",
                                         "..........", "11111...2."};
    Board board;
    boardFromText(board, rows);
    CellMask visited;
    maskFromText(visited, emptyRows);
    // The walk from column 0 marks columns 0 and 1 and halts at this cell. Columns 3 and 4 belong
    // to the same run of 1s but can be reached only through it, so they stay unset.
    visited[9][2] = 1; // a set cell of the group is never stepped through
    visited[0][0] = 1; // and nothing is cleared
    markGroup(board, visited, 9, 0);
    const char* const marked[boardRows] = {"#.........", "..........", "..........", "..........",
                                           "..........", "..........", "..........", "..........",
                                           "..........", "###......."};
    EXPECT_EQ(maskText(visited), joinRows(marked));
    // Row 8, column 8 is empty but sits right above the 2 in the bottom row, so the unchanged mask
    // also shows that the walk does not start from a neighbour.
    markGroup(board, visited, 8, 8);
    EXPECT_EQ(maskText(visited), joinRows(marked)) << "an empty cell marks nothing";
}

TEST(GroupScore, IsSizeTimesSizeLessThree) {
    // Each pair is a size and its score, n * (n - 3): 4 * 1 = 4, 5 * 2 = 10, 12 * 9 = 108. The
    // table begins at 4, the smallest size that findScoringGroup accepts in the tests below; a
    // group of 3 would give 0.
    const int table[][2] = {{4, 4}, {5, 10}, {6, 18}, {7, 28}, {8, 40}, {9, 54}, {10, 70}, {12, 108}};
    for (const auto& row : table) {
        EXPECT_EQ(groupScore(row[0]), row[1]) << "size " << row[0];
    }
}

TEST(Marks, CopyOverwritesEveryCell) {
    CellMask visited;
    CellMask marks;
    maskFromText(visited, emptyRows);
    maskFromText(marks, emptyRows);
    visited[2][3] = 1;
    visited[2][4] = 1;
    // These two marks have no counterpart in the visited mask. They must vanish in the copy, which
    // a merge of the two masks would not achieve.
    marks[0][0] = 1;
    marks[9][9] = 1;
    copyVisitedToMarks(visited, marks);
    EXPECT_EQ(maskText(marks), maskText(visited));
}

// The board before, the cells to take out, and the board once the blocks have fallen. Columns
// collapse independently of each other, so one case can hold columns that change beside columns
// that do not.
struct CollapseCase {
    const char* name;
    const char* rows[boardRows];
    const char* marks[boardRows];
    const char* after[boardRows];
};

// Blocks P, Q, R, S, T of the worked example are 1, 2, 3, 2, 1 here; Q and S are marked.
const CollapseCase collapseCases[] = {
    {"blocks above each removed cell fall by the marks below them",
     {"..........", "..........", "..........", "..........", "..........", "1.........", "2.........",
      "3.........", "2.........", "1........."},
     {"..........", "..........", "..........", "..........", "..........", "..........", "#.........",
      "..........", "#.........", ".........."},
     {"..........", "..........", "..........", "..........", "..........", "..........", "..........",
      "1.........", "3.........", "1........."}},
    {"a full marked column empties",
     {"....1.....", "....2.....", "....3.....", "....1.....", "....2.....", "....3.....", "....1.....",
      "....2.....", "....3.....", "....1....."},
     {"....#.....", "....#.....", "....#.....", "....#.....", "....#.....", "....#.....", "....#.....",
      "....#.....", "....#.....", "....#....."},
     {"..........", "..........", "..........", "..........", "..........", "..........", "..........",
      "..........", "..........", ".........."}},
    {"an L-shaped group across columns",
     {"..........", "..........", "..........", "..........", "..........", "..........", ".3........",
      ".2.......3", ".2.......2", "22222...12"},
     {"..........", "..........", "..........", "..........", "..........", "..........", "..........",
      ".#........", ".#........", "#####....."},
     {"..........", "..........", "..........", "..........", "..........", "..........", "..........",
      ".........3", ".........2", ".3......12"}},
};

TEST(Collapse, RemovesMarkedBlocksAndClearsEveryMark) {
    for (const CollapseCase& c : collapseCases) {
        SCOPED_TRACE(c.name);
        Board board;
        CellMask marks;
        boardFromText(board, c.rows);
        maskFromText(marks, c.marks);
        // Each unmarked block drops by the number of marks below it in its own column. In the
        // first case the 1 in row 5 has two marks under it and lands in row 7, the 3 in row 7 has
        // one and lands in row 8, and the 1 in row 9 stays. In the L-shaped case the 3 in column 1
        // falls three rows to the floor, while the unmarked blocks in columns 8 and 9 keep their
        // places.
        collapseMarked(board, marks);
        EXPECT_EQ(boardText(board), joinRows(c.after));
        EXPECT_EQ(countCells(marks), 0);
    }
}

TEST(CascadeScan, ReturnsTheGroupOfTheFirstCellInRowMajorOrder) {
    // Two groups of four qualify: the square of 1s from row 2, column 8, and the 2s in column 0
    // from row 5. A scan that went down the columns first would return the 2s.
    const char* const rows[boardRows] = {"..........", "..........", "........11", "........11",
                                         "..........", "2.........", "2.........", "2.........",
                                         "2.........", "3........."};
    Board board;
    boardFromText(board, rows);
    // No mask text is loaded here, so the counts below rely on the search clearing the mask
    // itself.
    CellMask visited;
    ScoringGroup group{};
    ASSERT_TRUE(findScoringGroup(board, visited, group));
    EXPECT_EQ(group.row, 2);
    EXPECT_EQ(group.column, 8);
    EXPECT_EQ(group.owner, 1);
    EXPECT_EQ(group.size, 4);
    EXPECT_EQ(visited[3][9], 1);
    // The other qualifying group must not be marked, because one call reports one group and the
    // mask describes that group alone.
    EXPECT_EQ(visited[5][0], 0);
    EXPECT_EQ(countCells(visited), 4);
}

TEST(CascadeScan, SmallerGroupsMeasuredBeforeItDoNotHideAScoringGroup) {
    // The 1s above and beside the 2s come first in row-major order and are measured first.
    const char* const rows[boardRows] = {"..........", "..........", "..........", "..........",
                                         "..........", "..........", "1.1.......", "1.1.......",
                                         "2.1.......", "22213....."};
    Board board;
    boardFromText(board, rows);
    CellMask visited;
    ScoringGroup group{};
    ASSERT_TRUE(findScoringGroup(board, visited, group));
    EXPECT_EQ(group.row, 8);
    EXPECT_EQ(group.column, 0);
    EXPECT_EQ(group.owner, 2);
    EXPECT_EQ(group.size, 4);
    // Marks left over from the smaller groups would add their 2 and 3 cells to this count, so it
    // shows that the mask is cleared between measurements.
    EXPECT_EQ(countCells(visited), 4);
    EXPECT_EQ(visited[9][2], 1);
}

TEST(CascadeScan, GroupsOfThreeDoNotQualify) {
    // The largest groups here have three cells, the 1s in column 0 and the 3s in row 8. The two
    // single 2s under the 3s do not join, since a cell of another owner lies above each and an
    // empty one between them.
    const char* const rows[boardRows] = {"..........", "..........", "..........", "..........",
                                         "..........", "..........", "..........", "1.........",
                                         "1.....333.", "1.22..2.2."};
    Board board;
    boardFromText(board, rows);
    CellMask visited;
    ScoringGroup group{};
    EXPECT_FALSE(findScoringGroup(board, visited, group));
}

TEST(TopRow, FullOnlyWhenEveryCellIsOccupied) {
    Board board;
    boardFromText(board, emptyRows);
    EXPECT_FALSE(topRowFull(board));
    for (int c = 0; c < boardColumns; ++c) {
        // The owners run 1, 2, 3 in turn, so the row counts as full by occupation and not by
        // belonging to one player.
        board[0][c] = 1 + c % 3;
    }
    EXPECT_TRUE(topRowFull(board));
    for (int c = 0; c < boardColumns; ++c) {
        board[0][c] = 0;
        EXPECT_FALSE(topRowFull(board)) << "column " << c << " empty";
        // Refilling the cell before the next pass keeps exactly one hole in the row, so each
        // column is tested by itself, the first and the last included.
        board[0][c] = 2;
    }
}

TEST(Winner, FirstStrictlyGreatestScoreAndPlayerOneWhenNoneScored) {
    // The winner is an index from 0, so 1 means the second player. Only the first playerCount
    // scores take part.
    struct Row {
        std::int32_t scores[3];
        int playerCount;
        int winner;
    };
    // A tie goes to the earlier index: 4, 10, 10 gives 1, because the third score is not greater
    // than the second. With 0, 0, 5 and two players the 5 lies outside the count and the answer is
    // 0, which is also the result for no players at all.
    const Row table[] = {{{0, 0, 0}, 3, 0}, {{10, 10, 4}, 3, 0}, {{4, 10, 10}, 3, 1},
                         {{3, 7, 7}, 3, 1}, {{0, 0, 5}, 3, 2},   {{0, 0, 5}, 2, 0},
                         {{9, 9, 9}, 0, 0}, {{1, 2, 3}, 3, 2},   {{0, 4, 0}, 3, 1}};
    for (const Row& row : table) {
        EXPECT_EQ(chooseWinner(row.scores, row.playerCount), row.winner)
            << row.scores[0] << "," << row.scores[1] << "," << row.scores[2] << " of " << row.playerCount;
    }
}

} // namespace

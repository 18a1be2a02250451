// The computer's choice of a drop: easy looks at the drop alone, normal at the drop and the next player's
// answer, hard searches every player's replies; all of them play the drops with the match's board rules.
#include "computer.h"

namespace {

constexpr int playersInMatch = 3;

int nextPlayer(int player) {
    return player % playersInMatch + 1;
}

std::uint64_t nextRandom(std::uint64_t& random) {
    random += 0x9e3779b97f4a7c15u;
    std::uint64_t z = random;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
    return z ^ (z >> 31);
}

// The columns that tie for the best value so far; one of them is drawn at the end.
struct Ties {
    int columns[boardColumns];
    int count = 0;
    int best = 0;

    void offer(int column, int value) {
        if (count == 0 || value > best) {
            best = value;
            count = 0;
        }
        if (value == best) {
            columns[count++] = column;
        }
    }
    int draw(std::uint64_t& random) const {
        if (count == 0) {
            return -1;
        }
        return columns[nextRandom(random) % static_cast<std::uint64_t>(count)];
    }
};

// A drop as playDrop plays it, adding to `work` each group it measures, a cascade scan counted as the most
// it can measure, one group a cell.
bool settleDrop(Position& position, int column, std::int64_t& work) {
    const int row = findLandingRow(position.board, column);
    if (row == -1) {
        return false;
    }
    const int player = position.player;
    position.board[row][column] = player;
    position.player = nextPlayer(player);
    CellMask visited;
    CellMask marks;
    const int size = measureGroup(position.board, visited, row, column);
    ++work;
    if (size > 3) {
        position.scores[player - 1] += groupScore(size);
        copyVisitedToMarks(visited, marks);
    }
    // The match ends at a full top row before the group goes, so no cascade follows.
    if (topRowFull(position.board)) {
        position.ended = true;
        return true;
    }
    if (size > 3) {
        collapseMarked(position.board, marks);
        ScoringGroup group;
        for (;;) {
            work += boardRows * boardColumns;
            if (!findScoringGroup(position.board, visited, group)) {
                break;
            }
            position.scores[group.owner - 1] += groupScore(group.size);
            copyVisitedToMarks(visited, marks);
            collapseMarked(position.board, marks);
        }
    }
    return true;
}

// The size of the group that the player's block would join at the cell, left empty again.
int groupWith(Board& board, int row, int column, int player) {
    CellMask visited;
    board[row][column] = player;
    const int size = measureGroup(board, visited, row, column);
    board[row][column] = 0;
    return size;
}

// What the position's player gains with its best drop, cascades included.
int bestGain(const Position& position) {
    const int mover = position.player - 1;
    int best = 0;
    for (int column = 0; column < boardColumns; ++column) {
        Position after = position;
        if (playDrop(after, column) && after.scores[mover] - position.scores[mover] > best) {
            best = after.scores[mover] - position.scores[mover];
        }
    }
    return best;
}

// The largest group completed by the drop itself; failing that, any drop on which the next player cannot
// complete a group of its own by dropping on top of it.
int chooseEasy(const Position& position, std::uint64_t& random) {
    Position copy = position;
    Board& board = copy.board;
    const int player = position.player;
    Ties scoring;
    Ties safe;
    Ties any;
    for (int column = 0; column < boardColumns; ++column) {
        const int row = findLandingRow(board, column);
        if (row == -1) {
            continue;
        }
        any.offer(column, 0);
        const int size = groupWith(board, row, column, player);
        if (size > 3) {
            scoring.offer(column, size);
            continue;
        }
        board[row][column] = player;
        const bool handsOver = row > 0 && groupWith(board, row - 1, column, nextPlayer(player)) > 3;
        board[row][column] = 0;
        if (!handsOver) {
            safe.offer(column, 0);
        }
    }
    if (scoring.count > 0) {
        return scoring.draw(random);
    }
    return safe.count > 0 ? safe.draw(random) : any.draw(random);
}

// What the drop scores for the player, less the most that the next player can score with one drop after
// it.
int chooseNormal(const Position& position, std::uint64_t& random) {
    const int mover = position.player - 1;
    Ties ties;
    for (int column = 0; column < boardColumns; ++column) {
        Position after = position;
        if (!playDrop(after, column)) {
            continue;
        }
        const int gain = after.scores[mover] - position.scores[mover];
        ties.offer(column, gain - (after.ended ? 0 : bestGain(after)));
    }
    return ties.draw(random);
}

// Hard searches its own drop and both replies, taking each reply to be the one worst for it, so that it
// blocks the threats of both other players; deeper while the work allows. Values are in quarters of a
// point.
constexpr int unit = 4;
// A match won outweighs any difference in points.
constexpr int winWorth = 1000000;
constexpr int unreachable = 2000000000;
// A group one drop away, in quarters of its points: less sure for the player to drop than points in hand,
// and for the other two less again, since they may be blocked before their turn comes.
constexpr int moverThreatShare = 3;
constexpr int waitingThreatShare = 1;
// A run of three beside a landing cell, one drop from a group.
constexpr int runOfThreeWorth = 2;
// The plies always searched: the drop and both replies.
constexpr int fullReplies = 3;
constexpr int deepestSearch = 8;
// Deeper while the next depth stays within this many leaves at the position's number of open columns, as
// the board fills, and within this much more work: counted in groups measured, not timed, so that a choice
// is the same on every machine. Past it the depth before stands.
constexpr int leafBudget = 1000;
constexpr std::int64_t deeperWork = 10000;
constexpr std::int64_t unlimitedWork = std::int64_t{1} << 40;
// Middle columns first: their drops touch the most blocks, and the cut-offs come sooner.
constexpr int searchOrder[boardColumns] = {4, 5, 3, 6, 2, 7, 1, 8, 0, 9};

struct Search {
    int searcher;
    // Per remaining depth, the reply that last cut a line short: tried first in the lines beside it.
    int killers[deepestSearch + 1];
    std::int64_t work;
    std::int64_t workLimit;
};

// The searcher's standing at the end of a line: its points, with the best group it can complete with one
// drop and the runs of three it is building, less the better of the other two players' standings.
int standing(Search& search, const Position& position) {
    int worth[playersInMatch];
    for (int i = 0; i < playersInMatch; ++i) {
        worth[i] = position.scores[i] * unit;
    }
    if (position.ended) {
        worth[chooseWinner(position.scores, playersInMatch)] += winWorth;
    } else {
        int threat[playersInMatch] = {};
        Position copy = position;
        Board& board = copy.board;
        for (int column = 0; column < boardColumns; ++column) {
            const int row = findLandingRow(board, column);
            if (row == -1) {
                continue;
            }
            for (int player = 1; player <= playersInMatch; ++player) {
                // A block with no neighbour of its own colour is a group of one.
                if ((column == 0 || board[row][column - 1] != player) &&
                    (column == boardColumns - 1 || board[row][column + 1] != player) &&
                    (row == boardRows - 1 || board[row + 1][column] != player)) {
                    continue;
                }
                const int size = groupWith(board, row, column, player);
                ++search.work;
                if (size > 3 && groupScore(size) > threat[player - 1]) {
                    threat[player - 1] = groupScore(size);
                } else if (size == 3) {
                    worth[player - 1] += runOfThreeWorth;
                }
            }
        }
        for (int i = 0; i < playersInMatch; ++i) {
            worth[i] += threat[i] * (i == position.player - 1 ? moverThreatShare : waitingThreatShare);
        }
    }
    const int searcher = search.searcher;
    const int first = worth[(searcher + 1) % playersInMatch];
    const int second = worth[(searcher + 2) % playersInMatch];
    return worth[searcher] - (first > second ? first : second);
}

// Alpha-beta over the searcher's standing: it takes the best drop, each of the others the worst for it.
// Past the work limit the value means nothing, and the caller drops the search.
int searchStanding(Search& search, const Position& position, int depth, int alpha, int beta) {
    if (depth == 0 || position.ended) {
        return standing(search, position);
    }
    const bool searchers = position.player - 1 == search.searcher;
    const int killer = search.killers[depth];
    int best = searchers ? -unreachable : unreachable;
    for (int i = -1; i < boardColumns && search.work <= search.workLimit; ++i) {
        const int column = i < 0 ? killer : searchOrder[i];
        if (column < 0 || (i >= 0 && column == killer)) {
            continue;
        }
        Position after = position;
        if (!settleDrop(after, column, search.work)) {
            continue;
        }
        const int value = searchStanding(search, after, depth - 1, alpha, beta);
        if (searchers) {
            best = value > best ? value : best;
            alpha = best > alpha ? best : alpha;
        } else {
            best = value < best ? value : best;
            beta = best < beta ? best : beta;
        }
        if (alpha >= beta) {
            search.killers[depth] = column;
            break;
        }
    }
    return best;
}

// The drops tied for the best standing at this depth, tried in the given order; false when the search ran
// past its work limit. Each drop's value is left in `values`, exact for the best and a bound for the rest.
bool searchDrops(Search& search, const Position& position, int depth, const int (&order)[boardColumns],
                 int (&values)[boardColumns], Ties& ties) {
    ties = Ties{};
    for (int column : order) {
        Position after = position;
        if (!settleDrop(after, column, search.work)) {
            continue;
        }
        // A window just below the best so far still tells a tie from a worse drop.
        const int alpha = ties.count > 0 ? ties.best - 1 : -unreachable;
        values[column] = searchStanding(search, after, depth - 1, alpha, unreachable);
        ties.offer(column, values[column]);
    }
    return search.work <= search.workLimit;
}

int chooseHard(const Position& position, std::uint64_t& random) {
    Search search;
    search.searcher = position.player - 1;
    for (int& killer : search.killers) {
        killer = -1;
    }
    search.work = 0;
    search.workLimit = unlimitedWork;
    int open = 0;
    int order[boardColumns];
    int values[boardColumns] = {};
    for (int i = 0; i < boardColumns; ++i) {
        order[i] = searchOrder[i];
        open += findLandingRow(position.board, order[i]) != -1;
    }
    // The drop and one reply first, whose order lets the full search cut lines short sooner.
    Ties ties;
    searchDrops(search, position, fullReplies - 1, order, values, ties);
    int leaves = open * open * open;
    for (int depth = fullReplies; depth <= deepestSearch; ++depth) {
        if (depth > fullReplies) {
            leaves *= open;
            if (leaves > leafBudget) {
                break;
            }
            if (depth == fullReplies + 1) {
                search.workLimit = search.work + deeperWork;
            }
        }
        // The best drops of the last depth first.
        for (int i = 1; i < boardColumns; ++i) {
            for (int j = i; j > 0 && values[order[j]] > values[order[j - 1]]; --j) {
                const int swap = order[j];
                order[j] = order[j - 1];
                order[j - 1] = swap;
            }
        }
        Ties deeper;
        if (!searchDrops(search, position, depth, order, values, deeper)) {
            break;
        }
        ties = deeper;
    }
    return ties.draw(random);
}

} // namespace

bool playDrop(Position& position, int column) {
    std::int64_t work = 0;
    return settleDrop(position, column, work);
}

int chooseColumn(const Position& position, ComputerLevel level, std::uint64_t& random) {
    switch (level) {
    case ComputerLevel::Easy:
        return chooseEasy(position, random);
    case ComputerLevel::Normal:
        return chooseNormal(position, random);
    case ComputerLevel::Hard:
        return chooseHard(position, random);
    }
    return chooseNormal(position, random);
}

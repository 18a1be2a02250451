// The match flow: screens, latched keys, drops, blink phases, cascades and the end of a match.
#include "match.h"

#include <cstdlib>

namespace {

// Drives one global match, one frame at a time. updateFrame first acts on released Escape and
// Space keys, which change screens, then either waits out a blink phase or takes one play key. A
// drop that forms a group of more than three goes through awardGroup, which scores it, marks it
// and sets a deadline; endBlinkPhase then collapses the marks and looks for the next group, so a
// cascade is a chain of these phases. enterTitle must run before the first updateFrame, since it
// supplies the key table.
constexpr int playersInMatch = 3;
constexpr double blinkPhaseMs = 1000.0;
constexpr double gameOverLockMs = 10000.0;

void ignoreScoresChanged() {}
void ignoreMatchEnded(int) {}

// Deadlines are summed in double precision and kept in single precision.
float deadlineAfter(float now, double duration) {
    return static_cast<float>(static_cast<double>(now) + duration);
}

bool held(int key) {
    return (*match.keys)[key] != 0;
}

} // namespace

Match match;

void (*onScoresChanged)() = ignoreScoresChanged;
void (*onMatchEnded)(int winner) = ignoreMatchEnded;

void enterTitle(const KeyTable& keys) {
    match.keys = &keys;
    match.state = ScreenState::Title;
    match.spaceLatch = false;
    match.escapeLatch = false;
    match.actionLatch = false;
}

void startNewMatch() {
    for (int row = 0; row < boardRows; ++row) {
        for (int column = 0; column < boardColumns; ++column) {
            match.board[row][column] = 0;
            match.marks[row][column] = 0;
        }
    }
    for (std::int32_t& score : match.scores) {
        score = 0;
    }
    // Before the player count is set: the first match of a run reports with a count of 0.
    onScoresChanged();
    match.cursorColumn = 0;
    match.clearing = false;
    match.state = ScreenState::Playing;
    match.currentPlayer = 1;
    match.playerCount = playersInMatch;
}

void awardGroup(int owner, int size, float now) {
    match.scores[owner - 1] += groupScore(size);
    onScoresChanged();
    // Copies whatever visited holds, so the group must be the last one measured or found there.
    copyVisitedToMarks(match.visited, match.marks);
    match.clearing = true;
    match.deadline = deadlineAfter(now, blinkPhaseMs);
}

void endMatch(float now) {
    const int winner = chooseWinner(match.scores, match.playerCount);
    onMatchEnded(winner);
    // This deadline holds back only Space on the game-over screen; Escape leaves it at once.
    match.deadline = deadlineAfter(now, gameOverLockMs);
    match.state = ScreenState::GameOver;
}

namespace {

void dropBlock(float now) {
    // Latched even when the column is full, so a held Space is not retried each frame; the turn
    // then stays with the same player.
    match.actionLatch = true;
    const int column = match.cursorColumn;
    const int row = findLandingRow(match.board, column);
    if (row != -1) {
        match.board[row][column] = match.currentPlayer;
        const int size = measureGroup(match.board, match.visited, row, column);
        if (size > 3) {
            awardGroup(match.currentPlayer, size, now);
        }
        // Comes after awardGroup, which needs the player who dropped. With three players 2 becomes
        // 3, and 3 wraps to 1.
        match.currentPlayer = match.currentPlayer + 1 > match.playerCount ? 1 : match.currentPlayer + 1;
    }
    // Tested after scoring, so the last block's points count towards the winner. A blink begun by
    // this drop is cut short, and startNewMatch resets clearing.
    if (topRowFull(match.board)) {
        endMatch(now);
    }
}

void endBlinkPhase(float now) {
    collapseMarked(match.board, match.marks);
    ScoringGroup group;
    if (findScoringGroup(match.board, match.visited, group)) {
        // The points go to the group's owner, as the turn has already passed on.
        awardGroup(group.owner, group.size, now);
    } else {
        match.clearing = false;
    }
}

} // namespace

void updateFrame(float now) {
    if (!held(keyEscape) && match.escapeLatch) {
        if (match.state == ScreenState::Title) {
            std::exit(1);
        }
        match.escapeLatch = false;
        if (match.state == ScreenState::Playing) {
            endMatch(now);
        } else {
            match.state = ScreenState::Title;
        }
    } else if (held(keyEscape) && !match.escapeLatch) {
        match.escapeLatch = true;
    }

    if (!held(keySpace) && match.spaceLatch) {
        match.spaceLatch = false;
        switch (match.state) {
        case ScreenState::GameOver:
            // The latch is already cleared, so a release before the deadline is used up and Space
            // must be pressed again.
            if (now > match.deadline) {
                match.state = ScreenState::Title;
            }
            return;
        case ScreenState::Title:
            match.state = ScreenState::Instructions;
            return;
        case ScreenState::Instructions:
            startNewMatch();
            break;
        case ScreenState::Playing:
            break;
        }
    } else if (held(keySpace) && !match.spaceLatch) {
        match.spaceLatch = true;
    }

    if (match.state != ScreenState::Playing) {
        return;
    }

    if (match.clearing) {
        // Keys are not looked at while a group blinks; the drop's latch stays set through the phase.
        if (now > match.deadline) {
            endBlinkPhase(now);
        }
        return;
    }

    if (match.actionLatch) {
        // All three keys must be up in one frame before the next action, so holding Left moves a
        // single column.
        if (!held(keyLeft) && !held(keyRight) && !held(keySpace)) {
            match.actionLatch = false;
        }
        return;
    }
    if (held(keyLeft)) {
        match.cursorColumn = match.cursorColumn == 0 ? boardColumns - 1 : match.cursorColumn - 1;
        match.actionLatch = true;
    } else if (held(keyRight)) {
        match.cursorColumn = match.cursorColumn == boardColumns - 1 ? 0 : match.cursorColumn + 1;
        match.actionLatch = true;
    } else if (held(keySpace)) {
        dropBlock(now);
    }
}

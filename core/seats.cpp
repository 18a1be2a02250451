// The seats and the computer's hand, which plays through the key table so that every rule of the match
// holds for it as it does for a person.
#include "seats.h"

#include <cstring>

SeatSettings seatSettings;

namespace {

// A moment to look at the board before the first key of a turn.
constexpr float thinkMs = 600.0f;
// From one press to the next: a cursor that a person can follow.
constexpr float stepMs = 200.0f;
// How long a key stays down, a quick tap.
constexpr float holdMs = 100.0f;
constexpr int playKeys[] = {keyLeft, keyRight, keySpace};
constexpr int playKeyCount = sizeof playKeys / sizeof playKeys[0];

struct SeatHand {
    int heldKey; // 0 when the computer holds no key
    float releaseAt;
    bool planned; // the turn under way has its column
    int target;
    float nextPressAt;
    std::uint64_t random;
    // A person's key, in the order of playKeys, that was held into a computer's turn: unseen until let go.
    bool barred[playKeyCount];
};

SeatHand hand;
KeyTable seatedKeys;

bool anyComputerSeat() {
    return isComputerSeat(1) || isComputerSeat(2) || isComputerSeat(3);
}

void moveHand(float now) {
    if (hand.heldKey != 0 && now >= hand.releaseAt) {
        hand.heldKey = 0;
    }
    // Off the board the computer lets go at once: a Space still down would act on the next screen.
    if (match.state != ScreenState::Playing) {
        hand.heldKey = 0;
        hand.planned = false;
        return;
    }
    const int player = match.currentPlayer;
    // The turn is a person's: the computer's key goes up with it, or the latch of its drop would hold back
    // the person's first press.
    if (!isComputerSeat(player)) {
        hand.heldKey = 0;
        hand.planned = false;
        return;
    }
    if (match.clearing) {
        hand.planned = false;
        return;
    }
    if (!hand.planned) {
        Position position;
        for (int row = 0; row < boardRows; ++row) {
            for (int column = 0; column < boardColumns; ++column) {
                position.board[row][column] = match.board[row][column];
            }
        }
        for (int i = 0; i < 3; ++i) {
            position.scores[i] = match.scores[i];
        }
        position.player = player;
        position.ended = false;
        hand.target = chooseColumn(position, seatSettings.level[player - 1], hand.random);
        hand.planned = true;
        hand.nextPressAt = now + thinkMs;
    }
    // A press while the match's latch is set would be used up on nothing.
    if (hand.heldKey != 0 || match.actionLatch || now < hand.nextPressAt || hand.target < 0) {
        return;
    }
    const int stepsRight = (hand.target - match.cursorColumn + boardColumns) % boardColumns;
    if (stepsRight == 0) {
        hand.heldKey = keySpace;
        hand.planned = false;
    } else {
        hand.heldKey = stepsRight <= boardColumns / 2 ? keyRight : keyLeft;
    }
    hand.releaseAt = now + holdMs;
    hand.nextPressAt = now + stepMs;
}

void composeKeys(const KeyTable& personKeys) {
    std::memcpy(seatedKeys, personKeys, sizeof seatedKeys);
    const bool computersTurn = match.state == ScreenState::Playing && isComputerSeat(match.currentPlayer);
    // The release of Space that starts a match runs its first play step in the same frame.
    const bool computerOpens = match.state == ScreenState::Instructions && isComputerSeat(1);
    for (int i = 0; i < playKeyCount; ++i) {
        const int key = playKeys[i];
        const bool held = personKeys[key] != 0;
        if (!held) {
            hand.barred[i] = false;
        } else if (computersTurn || (computerOpens && key != keySpace)) {
            hand.barred[i] = true;
        }
        seatedKeys[key] = (held && !hand.barred[i]) || hand.heldKey == key ? 1 : 0;
    }
}

} // namespace

bool isComputerSeat(int player) {
    return player >= 1 && player <= 3 && seatSettings.computer[player - 1];
}

void updateSeatedFrame(float now) {
    if (!anyComputerSeat()) {
        hand = SeatHand{};
        updateFrame(now);
        return;
    }
    const bool wasPlaying = match.state == ScreenState::Playing;
    moveHand(now);
    const KeyTable* personKeys = match.keys;
    composeKeys(*personKeys);
    match.keys = &seatedKeys;
    updateFrame(now);
    match.keys = personKeys;
    if (!wasPlaying && match.state == ScreenState::Playing) {
        // The time's bits, by memcpy: the page's C++ library has no std::bit_cast.
        std::uint32_t bits = 0;
        std::memcpy(&bits, &now, sizeof bits);
        hand.random = bits;
    }
}

const KeyTable& seatedKeyTable() {
    return seatedKeys;
}

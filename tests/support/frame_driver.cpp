// The frame driver of the core tests: one frame is one updateFrame at a chosen time.
#include "tests/support/frame_driver.h"

namespace {

FrameDriver* driver = nullptr;

void recordScores() {
    HookCall call{false, -1, {match.scores[0], match.scores[1], match.scores[2]}, match.playerCount};
    driver->calls.push_back(call);
}

void recordEnd(int winner) {
    HookCall call{true, winner, {match.scores[0], match.scores[1], match.scores[2]}, match.playerCount};
    driver->calls.push_back(call);
}

constexpr float frameMs = 16.0f;

} // namespace

FrameDriver* activeDriver() {
    return driver;
}

void FrameDriver::reset() {
    driver = this;
    match = Match{};
    onScoresChanged = recordScores;
    onMatchEnded = recordEnd;
    calls.clear();
    for (std::int32_t& key : keys) {
        key = 0;
    }
    now = 1000.0f;
    enterTitle(keys);
}

void FrameDriver::frame(float at) {
    now = at;
    updateFrame(at);
}

void FrameDriver::tap(int key) {
    hold(key);
    advance(frameMs);
    lift(key);
    advance(frameMs);
}

void FrameDriver::startPlaying() {
    tap(keySpace);
    tap(keySpace);
}

void FrameDriver::dropAt(int column) {
    while (match.cursorColumn != column) {
        tap(keyRight);
    }
    tap(keySpace);
}

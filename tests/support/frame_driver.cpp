// The frame driver of the core tests: one frame is one match update, bare or seated, at a chosen time.
#include "tests/support/frame_driver.h"

#include "core/seats.h"

namespace {

// Runs the match core one frame at a time and turns its two hooks into a list of snapshots. The
// hooks take no context argument, so this pointer tells them which driver to append to. reset sets
// it and must run before any frame that can fire a hook; the driver reset last receives the calls
// and has to outlive them.
FrameDriver* driver = nullptr;

void record(bool matchEnded, int winner) {
    driver->calls.push_back({matchEnded,
                             winner,
                             {match.scores[0], match.scores[1], match.scores[2]},
                             match.playerCount,
                             match.state,
                             match.currentPlayer,
                             match.clearing,
                             countCells(match.marks),
                             match.deadline});
}

void recordScores() {
    // A score change names no winner, so -1 fills the field.
    record(false, -1);
}

void recordEnd(int winner) {
    record(true, winner);
}

constexpr float frameMs = 16.0f;

} // namespace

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
    if (seated) {
        updateSeatedFrame(at);
    } else {
        updateFrame(at);
    }
}

void FrameDriver::tap(int key) {
    hold(key);
    advance(frameMs);
    lift(key);
    // The second frame lets the core see the key up before another tap presses it.
    advance(frameMs);
}

void FrameDriver::pressAt(int key, float at) {
    hold(key);
    frame(at);
    lift(key);
}

void FrameDriver::startPlaying() {
    tap(keySpace);
    tap(keySpace);
}

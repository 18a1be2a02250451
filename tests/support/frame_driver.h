// Drives the game core frame by frame from key states and times, and records what the hooks saw.
#pragma once

#include "core/match.h"

#include <vector>

// What a hook saw of the record when it ran.
struct HookCall {
    bool matchEnded; // false: onScoresChanged
    int winner;
    std::int32_t scores[3];
    std::int32_t playerCount;
    ScreenState state;
    std::int32_t currentPlayer;
    bool clearing;
    int marked;
    float deadline;
};

struct FrameDriver {
    KeyTable keys{};
    float now = 0.0f;
    // Frames through the seats' update, as the frame step runs them, instead of the bare match update.
    bool seated = false;
    std::vector<HookCall> calls;

    // Puts the process-wide match back to its start-up state on the title screen, hooks recording here.
    void reset();
    void frame(float at);
    // One frame after `ms` more milliseconds.
    void advance(float ms) { frame(now + ms); }
    void hold(int key) { keys[key] = 1; }
    void lift(int key) { keys[key] = 0; }
    // Held for one frame, released in the next.
    void tap(int key);
    // Held in one frame at `at`, and up from the next.
    void pressAt(int key, float at);
    // From the title screen to the first frame of play.
    void startPlaying();
};

// Cost of the frame update: an idle frame next to the worst cascade scan, the end of a blink phase.
#include "core/match.h"

#include <benchmark/benchmark.h>

namespace {

KeyTable keys{};

// Every key up, play under way, nothing blinking: the update passes every step and changes nothing.
Match idleMatch() {
    enterTitle(keys);
    Match m = match;
    m.state = ScreenState::Playing;
    m.currentPlayer = 1;
    m.playerCount = 3;
    return m;
}

// A full board whose marked group of four in the top row ends its blink. After the collapse the scan
// measures each of the 96 blocks left, every one a group of its own, and finds nothing: the most work one
// frame does.
Match cascadeScanMatch() {
    Match m = idleMatch();
    for (int r = 0; r < boardRows; ++r) {
        for (int c = 0; c < boardColumns; ++c) {
            m.board[r][c] = (r + c) % 3 + 1;
        }
    }
    for (int c = 0; c < 4; ++c) {
        m.board[0][c] = 1;
        m.marks[0][c] = 1;
    }
    m.clearing = true;
    m.deadline = 0.0f;
    return m;
}

// Both runs restore the record before each update, so the copy cancels out of their ratio.
void runUpdate(benchmark::State& state, const Match& start) {
    for (auto _ : state) {
        match = start;
        updateFrame(1.0f);
        benchmark::DoNotOptimize(match);
        benchmark::ClobberMemory();
    }
}

void BM_updateFrameIdle(benchmark::State& state) {
    runUpdate(state, idleMatch());
}
BENCHMARK(BM_updateFrameIdle);

void BM_updateFrameCascadeScan(benchmark::State& state) {
    const Match start = cascadeScanMatch();
    match = start;
    updateFrame(1.0f);
    if (match.clearing || match.board[0][0] != 0) {
        state.SkipWithError("the scan found a group or the collapse did not run: not the worst case");
        return;
    }
    runUpdate(state, start);
}
BENCHMARK(BM_updateFrameCascadeScan);

} // namespace

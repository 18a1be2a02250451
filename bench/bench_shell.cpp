// Frame costs of the real shell in one full-screen window on its own Xvfb, as ratios to a bare clear and
// swap; and the time from start-up to the first drawn frame. Run by hand: build/bench_shell.
#include "core/match.h"
#include "render/gl.h"
#include "render/scene.h"
#include "render/setup.h"
#include "shell/window_sdl.h"
#include "tests/e2e/x_harness.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace {

// The frame benchmarks share one game: startGame fills these records and stopGame takes it down,
// so only one game can occupy them at a time.
KeyTable keys;
AppRecord app;
WindowRecord window;
bool gameReady;

void ignoreEvent(WindowRecord&, const SDL_Event&) {}

bool startGame() {
    app = {nullptr, gameWindowClassName};
    describeGameWindow(window, app, keys);
    if (!registerWindowClass(app, ignoreEvent)) {
        return false;
    }
    // The window comes first because setUpGame uploads textures into the GL context made with it;
    // if it fails, set-up is skipped.
    return createGameWindow(window) && setUpGame(keys);
}

void stopGame() {
    destroyGameWindow(window);
    unregisterWindowClass(app);
}

void drainEvents() {
    SDL_Event event;
    while (peekMessage(window, event)) {
    }
}

// Start-up through the first frame on screen: video, window, context, every canvas and texture.
void BM_StartToFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        if (!startGame()) {
            state.SkipWithError("no game window");
            return;
        }
        runFrame(static_cast<float>(SDL_GetTicks()));
        swapBuffers(window);
        // Waits for the queued GL work so that it counts towards this start and not the untimed
        // teardown.
        glFinish();
        state.PauseTiming();
        stopGame();
        state.ResumeTiming();
    }
}
// Registered ahead of the benchmarks that call ensureGame: they run in this order by default, and
// startGame would overwrite the records of a game left open.
BENCHMARK(BM_StartToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

// Opens the game on first use and leaves it open for later benchmarks; main closes it. A caller
// must return on false, since SkipWithError does not leave the function.
bool ensureGame(benchmark::State& state) {
    if (!gameReady) {
        gameReady = startGame();
    }
    if (!gameReady) {
        state.SkipWithError("no game window");
    }
    drainEvents();
    return gameReady;
}

void fillBoardWithBlinkingGroup(float deadline) {
    for (int r = 0; r < boardRows; ++r) {
        for (int c = 0; c < boardColumns; ++c) {
            // Row 0 starts 1 1 1 2 2 2 and row 1 starts 2 2 2 3 3 3, so a value runs for three
            // cells at most and differs from the one above it.
            match.board[r][c] = (c / 3 + r) % 3 + 1;
            match.marks[r][c] = 0;
        }
    }
    for (int c = 0; c < 4; ++c) {
        match.board[9][c] = 1;
        match.marks[9][c] = 1;
    }
    match.clearing = true;
    match.deadline = deadline;
}

void showScreen(ScreenState screen) {
    enterTitle(keys);
    match.state = screen;
    match.playerCount = 3;
    match.currentPlayer = 1;
    match.clearing = false;
    for (int r = 0; r < boardRows; ++r) {
        for (int c = 0; c < boardColumns; ++c) {
            match.board[r][c] = 0;
            match.marks[r][c] = 0;
        }
    }
}

// Far enough ahead that the blink phase never ends while measuring.
constexpr float farDeadline = 1.0e9f;

void BM_ClearAndSwap(benchmark::State& state) {
    if (!ensureGame(state)) {
        return;
    }
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        swapBuffers(window);
    }
}
// Finalize looks this result up as BM_ClearAndSwap/real_time; renaming the function or dropping
// UseRealTime loses the ratio table.
BENCHMARK(BM_ClearAndSwap)->UseRealTime();

void drawFrames(benchmark::State& state, bool withUpdate) {
    for (auto _ : state) {
        // Read afresh for each frame, in milliseconds; on this scale farDeadline lies more than
        // eleven days off.
        float now = static_cast<float>(SDL_GetTicks());
        if (withUpdate) {
            runFrame(now);
        } else {
            drawFrame(now);
        }
        swapBuffers(window);
    }
}

void BM_TitleFrame(benchmark::State& state) {
    if (!ensureGame(state)) {
        return;
    }
    showScreen(ScreenState::Title);
    drawFrames(state, false);
}
BENCHMARK(BM_TitleFrame)->UseRealTime();

void BM_EmptyBoardFrame(benchmark::State& state) {
    if (!ensureGame(state)) {
        return;
    }
    showScreen(ScreenState::Playing);
    drawFrames(state, false);
}
BENCHMARK(BM_EmptyBoardFrame)->UseRealTime();

void BM_FullBoardBlinkingFrame(benchmark::State& state) {
    if (!ensureGame(state)) {
        return;
    }
    showScreen(ScreenState::Playing);
    fillBoardWithBlinkingGroup(farDeadline);
    drawFrames(state, false);
}
BENCHMARK(BM_FullBoardBlinkingFrame)->UseRealTime();

void BM_FullBoardBlinkingFrameWithUpdate(benchmark::State& state) {
    if (!ensureGame(state)) {
        return;
    }
    showScreen(ScreenState::Playing);
    fillBoardWithBlinkingGroup(farDeadline);
    drawFrames(state, true);
}
BENCHMARK(BM_FullBoardBlinkingFrameWithUpdate)->UseRealTime();

// Prints each result's ratio to the bare clear and swap measured in the same run; with repetitions, the
// medians.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (!run.error_occurred && (run.run_type == Run::RT_Iteration || median)) {
                // With repetitions each one overwrites the last under the plain name, while the
                // median gets a name of its own.
                std::string name = run.run_name.str() + (median ? " (median)" : "");
                // Times come in the run's own unit: 14 in milliseconds is divided by 1e3 and
                // stored as 0.014 s, so results in different units can be compared.
                seconds[name] = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
                medians = medians || median;
            }
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::string suffix = medians ? " (median)" : "";
        auto floor = seconds.find("BM_ClearAndSwap/real_time" + suffix);
        // There is no floor when a filter left that benchmark out or it failed, and a zero could
        // not be divided by.
        if (floor == seconds.end() || floor->second <= 0.0) {
            return;
        }
        std::printf("\nRatio to a bare clear and swap (%.1f us):\n", floor->second * 1e6);
        for (const auto& [name, time] : seconds) {
            // Once a median is stored, the rows of single repetitions are left out. A frame of 300
            // us over a floor of 200 us prints 1.50.
            if (name.ends_with(suffix)) {
                std::printf("  %-56s %10.2f\n", name.c_str(), time / floor->second);
            }
        }
    }

  private:
    std::map<std::string, double> seconds;
    bool medians = false;
};

} // namespace

int main(int argc, char** argv) {
    XServer server;
    if (!startXServer("640x480x24", server)) {
        std::fprintf(stderr, "Xvfb could not be started\n");
        return 1;
    }
    // Must be set before the first startGame brings up SDL video; it replaces any DISPLAY
    // inherited from the caller.
    setenv("DISPLAY", displayName(server).c_str(), 1);
    unsetenv("SDL_VIDEODRIVER");
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // The window has to go before the server that displays it.
    if (gameReady) {
        stopGame();
    }
    stopXServer(server);
    return 0;
}

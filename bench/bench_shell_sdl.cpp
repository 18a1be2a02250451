// Frame costs of the real shell in one full-screen window on its own Xvfb, as ratios to a bare clear and
// swap; and the time from start-up to the first drawn frame. Run by hand: build/bench_shell.
#include "bench_screens.h"
#include "core/match.h"
#include "render/gl.h"
#include "render/scene.h"
#include "render/setup.h"
#include "shell/window_sdl.h"
#include "tests/e2e/x_harness.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace {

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
        paintFrame(window);
        glFinish();
        state.PauseTiming();
        stopGame();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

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

void BM_ClearAndSwap(benchmark::State& state) {
    if (!ensureGame(state)) {
        return;
    }
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        swapBuffers(window);
    }
}
BENCHMARK(BM_ClearAndSwap)->UseRealTime();

// Each frame follows a bare clear and swap, and both are timed on their own: a change in the machine's load
// then falls on the frame and its floor alike. The two come out as the counters "frame" and "floor".
void drawFrames(benchmark::State& state, bool withUpdate) {
    using Clock = std::chrono::steady_clock;
    std::chrono::duration<double> frameSpent{0.0};
    std::chrono::duration<double> floorSpent{0.0};
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        swapBuffers(window);
        Clock::time_point cleared = Clock::now();
        if (withUpdate) {
            runFrame();
        } else {
            drawFrame(frameTime());
        }
        swapBuffers(window);
        Clock::time_point drawn = Clock::now();
        floorSpent += cleared - start;
        frameSpent += drawn - cleared;
    }
    state.counters["frame"] = benchmark::Counter(frameSpent.count(), benchmark::Counter::kAvgIterations);
    state.counters["floor"] = benchmark::Counter(floorSpent.count(), benchmark::Counter::kAvgIterations);
}

void BM_TitleFrame(benchmark::State& state) {
    if (!ensureGame(state)) {
        return;
    }
    showScreen(keys, ScreenState::Title);
    drawFrames(state, false);
}
BENCHMARK(BM_TitleFrame)->UseRealTime();

void BM_EmptyBoardFrame(benchmark::State& state) {
    if (!ensureGame(state)) {
        return;
    }
    showScreen(keys, ScreenState::Playing);
    drawFrames(state, false);
}
BENCHMARK(BM_EmptyBoardFrame)->UseRealTime();

void BM_FullBoardBlinkingFrame(benchmark::State& state) {
    if (!ensureGame(state)) {
        return;
    }
    showScreen(keys, ScreenState::Playing);
    fillBoardWithBlinkingGroup(farDeadline);
    drawFrames(state, false);
}
BENCHMARK(BM_FullBoardBlinkingFrame)->UseRealTime();

void BM_FullBoardBlinkingFrameWithUpdate(benchmark::State& state) {
    if (!ensureGame(state)) {
        return;
    }
    showScreen(keys, ScreenState::Playing);
    fillBoardWithBlinkingGroup(farDeadline);
    drawFrames(state, true);
}
BENCHMARK(BM_FullBoardBlinkingFrameWithUpdate)->UseRealTime();

// The cost of a score change: three labels re-rendered and re-uploaded.
void BM_ScoreChange(benchmark::State& state) {
    if (!ensureGame(state)) {
        return;
    }
    showScreen(keys, ScreenState::Playing);
    for (auto _ : state) {
        ++match.scores[1];
        refreshScoreLabels();
    }
}
BENCHMARK(BM_ScoreChange)->UseRealTime();

// The cost of a match end: the winner banner rendered and uploaded.
void BM_MatchEnd(benchmark::State& state) {
    if (!ensureGame(state)) {
        return;
    }
    showScreen(keys, ScreenState::Playing);
    int winner = 0;
    for (auto _ : state) {
        showWinnerBanner(winner);
        winner = (winner + 1) % 3;
    }
}
BENCHMARK(BM_MatchEnd)->UseRealTime();

// A full-screen toggle as the entry point does it: the window and context destroyed, the other mode's made,
// the seven canvases and textures rebuilt, and the first frame drawn.
void BM_FullScreenToggle(benchmark::State& state) {
    if (!ensureGame(state)) {
        return;
    }
    for (auto _ : state) {
        destroyGameWindow(window);
        window.fullScreen = !window.fullScreen;
        if (!createGameWindow(window) || !setUpGame(keys)) {
            gameReady = false;
            state.SkipWithError("no game window");
            return;
        }
        paintFrame(window);
        glFinish();
    }
}
// An even count leaves the window in the mode it started in.
BENCHMARK(BM_FullScreenToggle)->Unit(benchmark::kMillisecond)->Iterations(40)->UseRealTime();

// The floor of a toggle: what SDL and the driver take to replace a GL window by one in the other mode and
// swap it once, with nothing of the game in it. Runs while no game window exists.
void BM_BareWindowRebuild(benchmark::State& state) {
    if (gameReady) {
        stopGame();
        gameReady = false;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError("no video");
        return;
    }
    SDL_GL_LoadLibrary(nullptr);
    SDL_DisplayMode wanted = {};
    wanted.w = gameWindowWidth;
    wanted.h = gameWindowHeight;
    SDL_DisplayMode mode = {};
    SDL_GetClosestDisplayMode(0, &wanted, &mode);
    bool fullScreen = true;
    SDL_Window* bare = nullptr;
    SDL_GLContext context = nullptr;
    for (auto _ : state) {
        if (bare != nullptr) {
            SDL_GL_MakeCurrent(bare, nullptr);
            SDL_GL_DeleteContext(context);
            SDL_DestroyWindow(bare);
        }
        Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | (fullScreen ? SDL_WINDOW_FULLSCREEN : 0);
        bare = SDL_CreateWindow("bare", 0, 0, gameWindowWidth, gameWindowHeight, flags);
        if (bare == nullptr || (fullScreen && SDL_SetWindowDisplayMode(bare, &mode) != 0)) {
            state.SkipWithError("no bare window");
            break;
        }
        context = SDL_GL_CreateContext(bare);
        SDL_GL_MakeCurrent(bare, context);
        SDL_GL_SetSwapInterval(0);
        SDL_ShowWindow(bare);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        SDL_GL_SwapWindow(bare);
        glFinish();
        fullScreen = !fullScreen;
    }
    if (bare != nullptr) {
        SDL_GL_MakeCurrent(bare, nullptr);
        SDL_GL_DeleteContext(context);
        SDL_DestroyWindow(bare);
    }
    SDL_GL_UnloadLibrary();
    SDL_Quit();
}
BENCHMARK(BM_BareWindowRebuild)->Unit(benchmark::kMillisecond)->Iterations(40)->UseRealTime();

// Prints each result's ratio to the bare clear and swap measured in the same run; with repetitions, the
// medians.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (!run.error_occurred && (run.run_type == Run::RT_Iteration || median)) {
                std::string name = run.run_name.str() + (median ? " (median)" : "");
                seconds[name] = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
                for (const auto& [counter, value] : run.counters) {
                    seconds[name + ":" + counter] = value.value;
                }
                medians = medians || median;
            }
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::string suffix = medians ? " (median)" : "";
        auto floor = seconds.find("BM_ClearAndSwap/real_time" + suffix);
        if (floor == seconds.end() || floor->second <= 0.0) {
            return;
        }
        std::printf("\nRatio to a bare clear and swap (%.1f us):\n", floor->second * 1e6);
        for (const auto& [name, time] : seconds) {
            if (name.ends_with(suffix)) {
                std::printf("  %-56s %10.2f\n", name.c_str(), time / floor->second);
            }
        }
        std::printf("\n");
        for (const TableRow& row : tableRows) {
            double measured = find(row.benchmark, suffix);
            double against = find(row.floor, suffix);
            if (measured > 0.0 && against > 0.0) {
                std::printf("| %s | %s | %s | %s | %.2fx | %s |\n", row.what, shown(measured).c_str(),
                            row.floorWhat, shown(against).c_str(), measured / against, row.goal);
            }
        }
    }

    // One row of the table that scripts/bench prints: a result, its floor, the goal for their ratio. Each is
    // a benchmark's real time, or one of its counters as "benchmark:counter".
    struct TableRow {
        const char* what;
        const char* benchmark;
        const char* floorWhat;
        const char* floor;
        const char* goal;
    };
    static constexpr const char* fullBoardFrame = "BM_FullBoardBlinkingFrame:frame";
    static constexpr const char* inTurn = "clear + swap in turn with it";
    static constexpr TableRow tableRows[] = {
        {"title frame", "BM_TitleFrame:frame", inTurn, "BM_TitleFrame:floor", "1.10x"},
        {"empty board frame", "BM_EmptyBoardFrame:frame", inTurn, "BM_EmptyBoardFrame:floor", "1.10x"},
        {"full board blinking frame", fullBoardFrame, inTurn, "BM_FullBoardBlinkingFrame:floor", "1.10x"},
        {"full board blinking frame with the update", "BM_FullBoardBlinkingFrameWithUpdate:frame", inTurn,
         "BM_FullBoardBlinkingFrameWithUpdate:floor", "1.10x"},
        {"score change (three labels)", "BM_ScoreChange", "full-board frame", fullBoardFrame, "-"},
        {"match end (winner banner)", "BM_MatchEnd", "full-board frame", fullBoardFrame, "-"},
        {"full-screen toggle", "BM_FullScreenToggle", "full-board frame", fullBoardFrame, "20x"},
        {"bare GL window rebuilt in the other mode", "BM_BareWindowRebuild", "full-board frame",
         fullBoardFrame, "floor"},
        {"full-screen toggle", "BM_FullScreenToggle", "bare GL window rebuilt", "BM_BareWindowRebuild", "-"},
    };

    // The result of that benchmark whatever its options, as "name/.../real_time" with the suffix; 0 if none.
    // A counter when the source is "benchmark:counter".
    double find(const std::string& source, const std::string& suffix) const {
        std::size_t colon = source.find(':');
        std::string prefix = source.substr(0, colon) + "/";
        std::string ending = "real_time" + suffix + (colon == std::string::npos ? "" : source.substr(colon));
        for (const auto& [name, time] : seconds) {
            if (name.starts_with(prefix) && name.ends_with(ending)) {
                return time;
            }
        }
        return 0.0;
    }

    static std::string shown(double seconds) {
        char text[32];
        if (seconds >= 1e-3) {
            std::snprintf(text, sizeof text, "%.2f ms", seconds * 1e3);
        } else {
            std::snprintf(text, sizeof text, "%.1f us", seconds * 1e6);
        }
        return text;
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
    setenv("DISPLAY", displayName(server).c_str(), 1);
    unsetenv("SDL_VIDEODRIVER");
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (gameReady) {
        stopGame();
    }
    stopXServer(server);
    return 0;
}

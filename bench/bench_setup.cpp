// Cost of a whole game set-up and of a score change (three labels re-rendered and re-uploaded), each next
// to one drawn frame of the board view in the same offscreen context.
#include "bench_gl.h"

#include "core/match.h"
#include "render/gl.h"
#include "render/scene.h"
#include "render/setup.h"

#include <benchmark/benchmark.h>

namespace {

KeyTable benchKeys{};

// A set-up, then a match in play with every label on screen.
bool readyBoardView() {
    if (!benchGlReady() || !setUpGame(benchKeys)) {
        return false;
    }
    startNewMatch();
    return true;
}

void BM_setUpGame(benchmark::State& state) {
    if (!benchGlReady()) {
        state.SkipWithError("no offscreen OpenGL context");
        return;
    }
    for (auto _ : state) {
        if (!setUpGame(benchKeys)) {
            state.SkipWithError("set-up failed");
            break;
        }
        glFinish();
        state.PauseTiming();
        releaseSceneTextures();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_setUpGame)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_refreshScoreLabels(benchmark::State& state) {
    if (!readyBoardView()) {
        state.SkipWithError("no set-up");
        return;
    }
    std::int32_t score = 0;
    for (auto _ : state) {
        match.scores[0] = score;
        match.scores[1] = score * 7;
        match.scores[2] = score * 13;
        refreshScoreLabels();
        glFinish();
        ++score;
    }
    releaseSceneTextures();
}
BENCHMARK(BM_refreshScoreLabels)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The text half of a score change: three labels cleared and painted, nothing uploaded.
void BM_renderThreeLabels(benchmark::State& state) {
    if (!readyBoardView()) {
        state.SkipWithError("no set-up");
        return;
    }
    const Color4 white{{255, 255, 255, 0}};
    for (auto _ : state) {
        for (Canvas& label : sceneCanvases.labelCanvas) {
            clearCanvas(label, &white);
            renderTextToCanvas(label, "Player 3: 99999", TextAlign::Left);
        }
        benchmark::DoNotOptimize(sceneCanvases.labelCanvas[2].pixels[0]);
    }
    releaseSceneTextures();
}
BENCHMARK(BM_renderThreeLabels)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The upload half: the three label images handed to their textures again.
void BM_uploadThreeLabels(benchmark::State& state) {
    if (!readyBoardView()) {
        state.SkipWithError("no set-up");
        return;
    }
    for (auto _ : state) {
        for (int j = 0; j < 3; ++j) {
            reuploadCanvasTexture(sceneCanvases.labelCanvas[j], sceneTextures.labelTexture[j]);
        }
        glFinish();
    }
    releaseSceneTextures();
}
BENCHMARK(BM_uploadThreeLabels)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The yardstick for the two above: one board-view frame with the set-up's real textures.
void BM_drawFrameAfterSetUp(benchmark::State& state) {
    if (!readyBoardView()) {
        state.SkipWithError("no set-up");
        return;
    }
    for (auto _ : state) {
        drawFrame(1.0f);
        glFinish();
    }
    releaseSceneTextures();
}
BENCHMARK(BM_drawFrameAfterSetUp)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace

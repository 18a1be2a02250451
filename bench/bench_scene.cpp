// Cost of drawing a frame: a full board with its labels next to the floor, an empty clear, in one context.
#include "bench_gl.h"

#include "core/match.h"
#include "render/gl.h"
#include "render/scene.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

constexpr int labelWidth = 128;
constexpr int labelHeight = 16;

// Label-sized textures uploaded the way the game uploads its canvases: RGBA, linear filtering.
void makeLabelTextures() {
    const std::vector<std::uint8_t> texels(labelWidth * labelHeight * 4, 0x80);
    for (std::uint32_t& name : sceneTextures.labelTexture) {
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, labelWidth, labelHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     texels.data());
        name = texture;
    }
}

void fullBoardMatch() {
    match = Match{};
    match.state = ScreenState::Playing;
    match.currentPlayer = 2;
    match.playerCount = 3;
    match.cursorColumn = 5;
    for (int r = 0; r < boardRows; ++r) {
        for (int c = 0; c < boardColumns; ++c) {
            match.board[r][c] = (r + c) % 3 + 1;
        }
    }
}

// glFinish makes the software renderer rasterise what was queued; a pbuffer has no swap of its own.
void BM_drawFrameFullBoard(benchmark::State& state) {
    if (!benchGlReady()) {
        state.SkipWithError("no offscreen OpenGL context");
        return;
    }
    makeLabelTextures();
    fullBoardMatch();
    for (auto _ : state) {
        drawFrame(1.0f);
        glFinish();
    }
    glDeleteTextures(3, sceneTextures.labelTexture);
    sceneTextures = SceneTextures{};
}
// The software renderer rasterises on its own threads, so wall time is the cost.
BENCHMARK(BM_drawFrameFullBoard)->UseRealTime();

void BM_clearOnly(benchmark::State& state) {
    if (!benchGlReady()) {
        state.SkipWithError("no offscreen OpenGL context");
        return;
    }
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glFinish();
    }
}
BENCHMARK(BM_clearOnly)->UseRealTime();

} // namespace

// Frame costs of the Windows program's shell in one full-screen WGL window, as ratios to a bare clear and
// swap in the same window and the same run; and the time from start-up to the first frame on screen. Run by
// hand under Wine on a 640 x 480 screen (README); Google Benchmark is not built for Windows here, so it
// takes the medians of its own rounds.
#include "bench_screens.h"
#include "core/match.h"
#include "render/gl.h"
#include "render/scene.h"
#include "render/setup.h"
#include "shell/shell.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

KeyTable keys;
AppRecord app;
WindowRecord window;

constexpr int startRounds = 5;
constexpr int frameRounds = 7;
constexpr double roundSeconds = 0.5;

double secondsNow() {
    LARGE_INTEGER count;
    LARGE_INTEGER frequency;
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart);
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Messages are pumped between frames as the game pumps them, so that the window system's own work counts;
// the window is never validated, so a paint message means nothing else waits.
void pumpUntilPaint() {
    MSG message;
    while (PeekMessageA(&message, window.handles.windowHandle, 0, 0, PM_REMOVE) &&
           message.message != WM_PAINT) {
        DispatchMessageA(&message);
    }
}

bool startGame() {
    describeGameWindow(window, app, keys);
    return createGameWindow(window) && setUpGame(keys);
}

double startToFirstFrame() {
    double start = secondsNow();
    if (!startGame()) {
        return -1.0;
    }
    paintFrame(window);
    glFinish();
    double elapsed = secondsNow() - start;
    destroyGameWindow(window);
    return elapsed;
}

enum class Kind { ClearAndSwap, Title, EmptyBoard, FullBoardBlinking };

// Seconds per frame over one round.
double frameSeconds(Kind kind) {
    switch (kind) {
    case Kind::ClearAndSwap:
    case Kind::Title:
        showScreen(keys, ScreenState::Title);
        break;
    case Kind::EmptyBoard:
        showScreen(keys, ScreenState::Playing);
        break;
    case Kind::FullBoardBlinking:
        showScreen(keys, ScreenState::Playing);
        fillBoardWithBlinkingGroup(farDeadline);
        break;
    }
    long frames = 0;
    double start = secondsNow();
    double elapsed = 0.0;
    while (elapsed < roundSeconds) {
        pumpUntilPaint();
        if (kind == Kind::ClearAndSwap) {
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        } else {
            drawFrame(frameTime());
        }
        swapBuffers(window);
        ++frames;
        elapsed = secondsNow() - start;
    }
    return elapsed / static_cast<double>(frames);
}

} // namespace

int main() {
    startClock();
    app = {GetModuleHandleA(nullptr), gameWindowClassName};
    if (!registerWindowClass(app, windowProc)) {
        return 1;
    }
    std::vector<double> starts;
    for (int i = 0; i < startRounds; ++i) {
        double seconds = startToFirstFrame();
        if (seconds < 0.0) {
            std::fprintf(stderr, "no game window\n");
            return 1;
        }
        starts.push_back(seconds);
    }
    if (!startGame()) {
        std::fprintf(stderr, "no game window\n");
        return 1;
    }
    const Kind kinds[] = {Kind::ClearAndSwap, Kind::Title, Kind::EmptyBoard, Kind::FullBoardBlinking};
    const char* names[] = {"bare clear and swap", "title", "empty board", "full board, group blinking"};
    std::vector<double> rounds[4];
    // Rounds of each kind alternate, so that a slow spell of the machine weighs on all of them alike.
    for (int round = 0; round < frameRounds; ++round) {
        for (int k = 0; k < 4; ++k) {
            rounds[k].push_back(frameSeconds(kinds[k]));
        }
    }
    destroyGameWindow(window);
    unregisterWindowClass(app);

    std::printf("Start-up to the first frame: %.1f ms (median of %d)\n", median(starts) * 1e3, startRounds);
    double floor = median(rounds[0]);
    std::printf("Frames, median of %d rounds, as ratios to a bare clear and swap (%.1f us):\n", frameRounds,
                floor * 1e6);
    for (int k = 0; k < 4; ++k) {
        std::printf("  %-28s %8.1f us %8.2f\n", names[k], median(rounds[k]) * 1e6, median(rounds[k]) / floor);
    }
    return 0;
}

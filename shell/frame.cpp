// The frame step with its clock, the options put to use and the viewport, which every shell shares.
#include "shell/frame.h"

#include "core/seats.h"
#include "render/draw_list.h"
#include "render/scene.h"

namespace {

// The tick count that frame times count from.
std::uint32_t startTick;
bool updating;
DrawList viewportList;

} // namespace

void startClock() {
    startTick = tickCount();
}

float frameTime() {
    return static_cast<float>(tickCount() - startTick);
}

void useGameOptions(const GameOptions& options) {
    seatSettings = options.seats;
    sceneOptions.marks = options.marks;
}

void runFrame() {
    const float now = frameTime();
    updating = true;
    updateSeatedFrame(now);
    updating = false;
    drawFrame(now);
}

bool frameUpdating() {
    return updating;
}

void reshapeViewport(std::int32_t width, std::int32_t height) {
    clearDrawList(viewportList);
    addViewport(viewportList, width, height);
    playDrawList(viewportList);
}

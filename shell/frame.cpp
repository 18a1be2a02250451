// The frame step with its clock and the viewport, which every shell shares.
#include "shell/frame.h"

#include "core/match.h"
#include "render/gl.h"
#include "render/scene.h"

namespace {

// The tick count that frame times count from.
std::uint32_t startTick;
bool updating;

} // namespace

void startClock() {
    startTick = tickCount();
}

float frameTime() {
    return static_cast<float>(tickCount() - startTick);
}

void runFrame() {
    const float now = frameTime();
    updating = true;
    updateFrame(now);
    updating = false;
    drawFrame(now);
}

bool frameUpdating() {
    return updating;
}

void reshapeViewport(std::int32_t width, std::int32_t height) {
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    loadScreenProjection();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

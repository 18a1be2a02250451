// The loop's flags, the clock, the frame step and the viewport that every shell shares; the window
// procedures, the application loop and the page's shell call these.
#include "shell/frame.h"

#include "core/seats.h"
#include "render/gl.h"
#include "render/scene.h"

ShellLoop shellLoop;

namespace {

bool updating;

} // namespace

void startClock() {
    shellLoop.startTick = tickCount();
}

float frameTime() {
    return static_cast<float>(tickCount() - shellLoop.startTick);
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
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    loadScreenProjection();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

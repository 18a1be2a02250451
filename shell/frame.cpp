// The frame step, the clock and the viewport that every platform's shell shares; its window procedure and
// entry point call these.
#include "shell/frame.h"

#include "render/gl.h"
#include "render/scene.h"

namespace {

bool updating;

} // namespace

float millisecondsSince(std::uint32_t start, std::uint32_t ticks) {
    return static_cast<float>(ticks - start);
}

void runFrame(float now) {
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

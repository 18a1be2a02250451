// The offscreen GL context that every drawing benchmark shares, made once per run.
#include "bench_gl.h"

#include "render/scene.h"
#include "tests/support/gl_context.h"

namespace {

constexpr int screenWidth = 640;
constexpr int screenHeight = 480;

bool makeContext() {
    if (!createOffscreenGl(screenWidth, screenHeight)) {
        return false;
    }
    prepareScene();
    return true;
}

} // namespace

bool benchGlReady() {
    static const bool ready = makeContext();
    return ready;
}

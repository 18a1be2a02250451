// Line colour changes in the browser; the scene drawing calls it. Differs from the desktop: emscripten's
// legacy GL emulation garbles every line of a glBegin(GL_LINES) whose colour changes after its first pairs,
// so the lines that follow get a glBegin of their own.
#include "render/line_color.h"

#include "render/gl.h"
#include "render/scene.h"

void changeLineColor(int player) {
    glEnd();
    setPlayerColor(player);
    glBegin(GL_LINES);
}

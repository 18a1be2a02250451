// Line colour changes in the browser; the draw list's playback calls it. Differs from the desktop:
// emscripten's legacy GL emulation garbles every line of a glBegin(GL_LINES) whose colour changes after its
// first pairs, so the lines that follow get a glBegin of their own.
#include "render/line_color.h"

#include "render/gl.h"

void changeLineColor(float red, float green, float blue) {
    glEnd();
    glColor3f(red, green, blue);
    glBegin(GL_LINES);
}

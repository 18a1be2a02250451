// Line colour changes on desktop OpenGL (Linux, Windows), where a colour may change between the pairs of one
// glBegin(GL_LINES); the draw list's playback calls it.
#include "render/line_color.h"

#include "render/gl.h"

void changeLineColor(float red, float green, float blue) {
    glColor3f(red, green, blue);
}

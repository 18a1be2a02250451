// Line colour changes on desktop OpenGL (Linux, Windows), where a colour may change between the pairs of one
// glBegin(GL_LINES); the scene drawing calls it.
#include "render/line_color.h"

#include "render/scene.h"

void changeLineColor(int player) {
    setPlayerColor(player);
}

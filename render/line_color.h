// Changes the colour of the lines being drawn between glBegin(GL_LINES) and glEnd; the scene drawing calls it
// between the grid and the arrow. One backend per GL: line_color_desktop.cpp, line_color_web.cpp.
#pragma once

void changeLineColor(int player);

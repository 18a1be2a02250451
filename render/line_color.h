// Changes the colour of the lines being drawn between glBegin(GL_LINES) and glEnd; the OpenGL playback of the
// draw list calls it between two lines. One backend per GL: line_color_desktop.cpp, line_color_web.cpp.
#pragma once

void changeLineColor(float red, float green, float blue);

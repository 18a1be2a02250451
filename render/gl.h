// The one place that includes the OpenGL and GLU headers for the presentation and the shell.
#pragma once

#ifdef _WIN32
#include <windows.h>
#endif
#include <GL/gl.h>
#include <GL/glu.h>

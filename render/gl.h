// The one place that includes the OpenGL and GLU headers for the presentation and the shell.
#pragma once

#ifdef _WIN32
#include "render/win32_headers.h"
#endif
#include <GL/gl.h>
#include <GL/glu.h>

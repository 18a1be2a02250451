// The one place that includes the GL headers for the presentation and the shell: OpenGL 1.1 and GLU on the
// desktops, WebGL's (OpenGL ES 2) in the page, where only the texture uploads use them directly.
#pragma once

#ifdef __EMSCRIPTEN__
#include <GLES2/gl2.h>
#else
#ifdef _WIN32
#include <windows.h>
#endif
#include <GL/gl.h>
#include <GL/glu.h>
#endif

// A stand-in for the OpenGL 1.1 and GLU calls that the drawing makes: linked into a test in their place, it
// draws nothing and writes down each call with its arguments, one line per call.
#pragma once

#include <string>
#include <vector>

// Every call since the last clear, as "glVertex2i(120, 40)": enumerations by name, floats exactly.
std::vector<std::string>& recordedGlCalls();

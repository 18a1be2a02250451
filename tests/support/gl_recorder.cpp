// The recording stand-in for OpenGL 1.1 and GLU: definitions of the drawing's entry points in the test
// executable itself, which the linker prefers to the shared libraries' own.
#include "gl_recorder.h"

#include "render/gl.h"

#include <cstdio>

namespace {

// Each entry point turns its arguments into text, with enumName for enumerations and masks and the
// number overloads for values, and passes them to record, which appends one line to this list.
// recordedGlCalls hands out the list itself, not a copy, so a reader can clear it; until then,
// earlier calls stay in it. No OpenGL state is kept, so a call is written down whether or not it
// would be valid at that point.
std::vector<std::string> calls;

// Names of the enumerations that the drawing passes; anything else is written in hexadecimal.
std::string enumName(GLenum value) {
    struct Name {
        GLenum value;
        const char* name;
    };
    // The first match wins, and OpenGL reuses small values for different enumerations, so a value
    // may stand here only once to be named correctly. The clear mask is listed as the two bits
    // combined.
    static constexpr Name names[] = {
        {GL_LINES, "GL_LINES"},
        {GL_QUADS, "GL_QUADS"},
        {GL_TEXTURE_2D, "GL_TEXTURE_2D"},
        {GL_POINT_SMOOTH, "GL_POINT_SMOOTH"},
        {GL_POINT_SMOOTH_HINT, "GL_POINT_SMOOTH_HINT"},
        {GL_LINE_SMOOTH, "GL_LINE_SMOOTH"},
        {GL_LINE_SMOOTH_HINT, "GL_LINE_SMOOTH_HINT"},
        {GL_NICEST, "GL_NICEST"},
        {GL_PROJECTION, "GL_PROJECTION"},
        {GL_MODELVIEW, "GL_MODELVIEW"},
        {GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, "GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT"},
    };
    for (const Name& name : names) {
        if (name.value == value) {
            return name.name;
        }
    }
    // Room for 0x, eight digits and the terminator. The colour bit alone is not in the table and
    // becomes 0x4000.
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", value);
    return text;
}

// Nine significant digits tell every float apart; seventeen every double.
std::string number(float value) {
    char text[32];
    // 0.5f is written as 0.5, but 0.1f as 0.100000001, the value that it really holds.
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
}

// Keeps the doubles of gluOrtho2D from being narrowed: 0.1 is written as 0.10000000000000001.
std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

std::string number(int value) {
    return std::to_string(value);
}

// Gives the GLuint of glBindTexture an exact match; with the other overloads alone that call would
// be ambiguous.
std::string number(unsigned value) {
    return std::to_string(value);
}

void record(const char* name, std::initializer_list<std::string> arguments) {
    std::string call = std::string(name) + "(";
    // Empty before the first argument and a comma after it, so no arguments give glEnd() and two
    // give glVertex2i(3, 4).
    const char* separator = "";
    for (const std::string& argument : arguments) {
        call += separator + argument;
        separator = ", ";
    }
    calls.push_back(call + ")");
}

} // namespace

std::vector<std::string>& recordedGlCalls() {
    return calls;
}

extern "C" {

// C linkage and GLAPIENTRY have to match the header's declarations, or the drawing's calls would
// not resolve to these definitions.
void GLAPIENTRY glEnable(GLenum cap) {
    record("glEnable", {enumName(cap)});
}

void GLAPIENTRY glDisable(GLenum cap) {
    record("glDisable", {enumName(cap)});
}

void GLAPIENTRY glHint(GLenum target, GLenum mode) {
    record("glHint", {enumName(target), enumName(mode)});
}

void GLAPIENTRY glClearColor(GLclampf red, GLclampf green, GLclampf blue, GLclampf alpha) {
    record("glClearColor", {number(red), number(green), number(blue), number(alpha)});
}

void GLAPIENTRY glClear(GLbitfield mask) {
    // GLbitfield and GLenum are both unsigned int, so the mask can go through the same table.
    record("glClear", {enumName(mask)});
}

void GLAPIENTRY glViewport(GLint x, GLint y, GLsizei width, GLsizei height) {
    record("glViewport", {number(x), number(y), number(width), number(height)});
}

void GLAPIENTRY glMatrixMode(GLenum mode) {
    record("glMatrixMode", {enumName(mode)});
}

void GLAPIENTRY glLoadIdentity() {
    record("glLoadIdentity", {});
}

void GLAPIENTRY gluOrtho2D(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top) {
    record("gluOrtho2D", {number(left), number(right), number(bottom), number(top)});
}

void GLAPIENTRY glColor3f(GLfloat red, GLfloat green, GLfloat blue) {
    record("glColor3f", {number(red), number(green), number(blue)});
}

void GLAPIENTRY glBegin(GLenum mode) {
    record("glBegin", {enumName(mode)});
}

void GLAPIENTRY glEnd() {
    record("glEnd", {});
}

void GLAPIENTRY glVertex2i(GLint x, GLint y) {
    record("glVertex2i", {number(x), number(y)});
}

void GLAPIENTRY glVertex2f(GLfloat x, GLfloat y) {
    record("glVertex2f", {number(x), number(y)});
}

void GLAPIENTRY glTexCoord2f(GLfloat s, GLfloat t) {
    record("glTexCoord2f", {number(s), number(t)});
}

void GLAPIENTRY glBindTexture(GLenum target, GLuint texture) {
    record("glBindTexture", {enumName(target), number(texture)});
}

} // extern "C"

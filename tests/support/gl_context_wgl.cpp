// Offscreen OpenGL for the drawing tests on Windows: WGL on a window that is never shown, with the game
// window's pixel format; frames are read back from its back buffer, which no other window can cover.
#include "gl_context.h"

#include "render/gl.h"

#include <cstdio>

namespace {

// Creates a hidden window, gives its device context a pixel format and makes an OpenGL context on
// it current. One static record holds the handles; creation begins by destroying what the last one
// left, and a step that fails prints the error and releases what had been made. The window class
// alone outlives a teardown, since registering the same name again would fail.
constexpr const char* windowClassName = "PlovenTestGl";

struct OffscreenGl {
    bool classRegistered;
    HWND window;
    HDC dc;
    HGLRC context;
    int width;
    int height;
};

// Static storage starts zeroed, so the first createOffscreenGl finds no handles to release.
OffscreenGl gl;

bool fail(const char* step) {
    // The error is read before the teardown, whose calls can overwrite it.
    std::fprintf(stderr, "offscreen GL: %s failed (error %lu)\n", step, GetLastError());
    destroyOffscreenGl();
    return false;
}

} // namespace

bool createOffscreenGl(int width, int height) {
    destroyOffscreenGl();
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    if (!gl.classRegistered) {
        WNDCLASSEXA windowClass{};
        windowClass.cbSize = sizeof windowClass;
        // The window keeps one device context of its own, so the pixel format set on it stays with
        // it.
        windowClass.style = CS_OWNDC;
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.hInstance = instance;
        windowClass.lpszClassName = windowClassName;
        if (RegisterClassExA(&windowClass) == 0) {
            return fail("RegisterClassExA");
        }
        gl.classRegistered = true;
    }
    // A popup without a border has a client area of the full width and height, which is the area
    // that OpenGL draws to.
    gl.window =
        CreateWindowExA(0, windowClassName, "Ploven test", WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0,
                        width, height, nullptr, nullptr, instance, nullptr);
    if (gl.window == nullptr) {
        return fail("CreateWindowExA");
    }
    gl.dc = GetDC(gl.window);
    if (gl.dc == nullptr) {
        return fail("GetDC");
    }
    PIXELFORMATDESCRIPTOR format{};
    format.nSize = sizeof format;
    format.nVersion = 1;
    format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    format.iPixelType = PFD_TYPE_RGBA;
    format.cColorBits = 32;
    format.cDepthBits = 16;
    format.iLayerType = PFD_MAIN_PLANE;
    const int chosen = ChoosePixelFormat(gl.dc, &format);
    // Must come before wglCreateContext, which needs a pixel format on the device context.
    if (chosen == 0 || !SetPixelFormat(gl.dc, chosen, &format)) {
        return fail("ChoosePixelFormat/SetPixelFormat");
    }
    gl.context = wglCreateContext(gl.dc);
    if (gl.context == nullptr) {
        return fail("wglCreateContext");
    }
    if (!wglMakeCurrent(gl.dc, gl.context)) {
        return fail("wglMakeCurrent");
    }

    gl.width = width;
    gl.height = height;
    glViewport(0, 0, width, height);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glReadBuffer(GL_BACK);
    return true;
}

void destroyOffscreenGl() {
    // Taken apart in reverse order of creation: the context depends on the device context, and
    // that on the window.
    if (gl.context != nullptr) {
        wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(gl.context);
    }
    if (gl.dc != nullptr) {
        ReleaseDC(gl.window, gl.dc);
    }
    if (gl.window != nullptr) {
        DestroyWindow(gl.window);
    }
    const bool classRegistered = gl.classRegistered;
    // Clears the handles so that a repeated call releases nothing twice, while the class
    // registration is carried over.
    gl = OffscreenGl{};
    gl.classRegistered = classRegistered;
}

void offscreenGlSize(int* width, int* height) {
    *width = gl.width;
    *height = gl.height;
}

// Offscreen OpenGL for the drawing tests on Linux: EGL on Mesa's surfaceless platform with a pbuffer.
#include "gl_context.h"

#include "render/gl.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Builds a software-rendered OpenGL context without a window or a display server: display,
// configuration, pbuffer, context, then make-current, in that order. The handles sit in one static
// record, so there is one context at a time, and creating another first tears down the last. A
// step that fails goes through fail, which prints the error and releases what was made so far, so
// a caller has nothing to clean up after false.
struct OffscreenGl {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLSurface surface = EGL_NO_SURFACE;
    EGLContext context = EGL_NO_CONTEXT;
    int width = 0;
    int height = 0;
};

OffscreenGl gl;

bool fail(const char* step) {
    // The EGL error is read before the teardown, whose own EGL calls would replace it.
    std::fprintf(stderr, "offscreen GL: %s failed (EGL error 0x%04x)\n", step, eglGetError());
    destroyOffscreenGl();
    return false;
}

} // namespace

bool createOffscreenGl(int width, int height) {
    destroyOffscreenGl();
    // The same rasteriser on every machine, whatever GPU may be present.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);

    // The display stays initialised for the whole process: eglTerminate unloads Mesa's driver but leaves
    // some of its allocations behind, which leak checkers then report against no module at all.
    if (gl.display == EGL_NO_DISPLAY) {
        // Held in a local until eglInitialize succeeds, so that gl.display never keeps a display
        // that failed to initialise and a later call starts again from here.
        const EGLDisplay display =
            eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (display == EGL_NO_DISPLAY) {
            return fail("eglGetPlatformDisplay(surfaceless)");
        }
        if (!eglInitialize(display, nullptr, nullptr)) {
            return fail("eglInitialize");
        }
        gl.display = display;
    }
    // eglCreateContext makes a context for the API bound at the time, and EGL's default is OpenGL
    // ES.
    if (!eglBindAPI(EGL_OPENGL_API)) {
        return fail("eglBindAPI(EGL_OPENGL_API)");
    }

    // The sizes are minimums, so the configuration chosen may have more bits than asked for.
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE,
                                       EGL_PBUFFER_BIT,
                                       EGL_RENDERABLE_TYPE,
                                       EGL_OPENGL_BIT,
                                       EGL_RED_SIZE,
                                       8,
                                       EGL_GREEN_SIZE,
                                       8,
                                       EGL_BLUE_SIZE,
                                       8,
                                       EGL_DEPTH_SIZE,
                                       16,
                                       EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configCount = 0;
    // With no match eglChooseConfig still succeeds and reports a count of zero, so both are
    // checked.
    if (!eglChooseConfig(gl.display, configAttributes, &config, 1, &configCount) || configCount == 0) {
        return fail("eglChooseConfig");
    }

    const EGLint surfaceAttributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    gl.surface = eglCreatePbufferSurface(gl.display, config, surfaceAttributes);
    if (gl.surface == EGL_NO_SURFACE) {
        return fail("eglCreatePbufferSurface");
    }

    const EGLint contextAttributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                        EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
    gl.context = eglCreateContext(gl.display, config, EGL_NO_CONTEXT, contextAttributes);
    if (gl.context == EGL_NO_CONTEXT) {
        return fail("eglCreateContext");
    }
    if (!eglMakeCurrent(gl.display, gl.surface, gl.surface, gl.context)) {
        return fail("eglMakeCurrent");
    }

    // Stored only after every step has succeeded; after a failure offscreenGlSize gives 0 by 0.
    gl.width = width;
    gl.height = height;
    glViewport(0, 0, width, height);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    return true;
}

void destroyOffscreenGl() {
    if (gl.display != EGL_NO_DISPLAY) {
        // Released first, because EGL puts off destroying a context or surface that is still
        // current.
        eglMakeCurrent(gl.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (gl.context != EGL_NO_CONTEXT) {
            eglDestroyContext(gl.display, gl.context);
        }
        if (gl.surface != EGL_NO_SURFACE) {
            eglDestroySurface(gl.display, gl.surface);
        }
    }
    // Keeps the display and returns the other members to their defaults, so a repeated call finds
    // no handles to destroy.
    gl = OffscreenGl{gl.display};
}

void offscreenGlSize(int* width, int* height) {
    *width = gl.width;
    *height = gl.height;
}

// Notices a game window destroyed by another X client through the X errors about it, and frees the colormap
// that SDL leaves of each window; the SDL shell calls it. Another client can destroy a window only on X11:
// elsewhere the window goes only when the game lets it go.
#include "lost_window_x11.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <cstring>

namespace {

// The X errors about a lost window are taken as its loss, on whichever connection they come: besides its
// own, SDL opens one to wake itself from a wait by sending an event to the window, and reads that
// connection's errors only when it closes it. SDL's own handler would try to restore the display mode from
// inside the error and hang, and the one it puts back when it lets go ends the process.
struct LostWindowWatch {
    // The one in force before, in the game Xlib's own, which ends the process; SDL finds this watch in its
    // place and puts it back at the end.
    XErrorHandler xlibHandler;
    // SDL's, which ends in the one that it found, this watch, handing the error back.
    XErrorHandler sdlHandler;
    bool handingOn;
    Display* display;
    ::Window window;
    Colormap colormap;
    // GLX numbers its errors from a base of its own; 0 while the server offers no GLX.
    int glxErrorBase;
    bool lost;
};

LostWindowWatch watch;

// GLX's own errors for a drawable, a window and a current drawable that are not there, counted from its
// error base.
constexpr int glxBadDrawable = 2;
constexpr int glxBadCurrentWindow = 5;
constexpr int glxBadCurrentDrawable = 11;
constexpr int glxBadWindow = 12;

// The errors that name a window, or the GLX drawable made of it, as no longer there.
bool saysGone(int code) {
    if (code == BadWindow || code == BadDrawable) {
        return true;
    }
    int glx = code - watch.glxErrorBase;
    return watch.glxErrorBase != 0 && (glx == glxBadDrawable || glx == glxBadWindow ||
                                       glx == glxBadCurrentWindow || glx == glxBadCurrentDrawable);
}

int noteLostWindow(Display* display, XErrorEvent* error) {
    if (watch.window != 0 && error->resourceid == watch.window && saysGone(error->error_code)) {
        watch.lost = true;
        return 0;
    }
    if (watch.handingOn || watch.sdlHandler == nullptr) {
        return watch.xlibHandler(display, error);
    }
    watch.handingOn = true;
    int result = watch.sdlHandler(display, error);
    watch.handingOn = false;
    return result;
}

int ignoreColormapGone(Display* display, XErrorEvent* error) {
    return error->error_code == BadColor ? 0 : noteLostWindow(display, error);
}

} // namespace

void startLostWindowWatch() {
    XErrorHandler previous = XSetErrorHandler(noteLostWindow);
    if (previous != noteLostWindow) {
        watch.xlibHandler = previous;
    }
    watch.sdlHandler = nullptr;
}

void placeLostWindowWatchAfterVideoStart() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || std::strcmp(driver, "x11") != 0) {
        stopLostWindowWatch();
        return;
    }
    XErrorHandler previous = XSetErrorHandler(noteLostWindow);
    watch.sdlHandler = previous != noteLostWindow ? previous : nullptr;
}

void stopLostWindowWatch() {
    if (watch.xlibHandler != nullptr) {
        XSetErrorHandler(watch.xlibHandler);
    }
    watch.sdlHandler = nullptr;
}

void watchWindow(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    watch.window = 0;
    watch.glxErrorBase = 0;
    watch.lost = false;
    if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
        watch.display = info.info.x11.display;
        watch.window = info.info.x11.window;
        XWindowAttributes attributes;
        if (XGetWindowAttributes(watch.display, watch.window, &attributes) != 0 &&
            attributes.colormap != DefaultColormap(watch.display, DefaultScreen(watch.display))) {
            watch.colormap = attributes.colormap;
        }
        int opcode = 0;
        int firstEvent = 0;
        int firstError = 0;
        if (XQueryExtension(watch.display, "GLX", &opcode, &firstEvent, &firstError)) {
            watch.glxErrorBase = firstError;
        }
    }
}

bool windowLost() {
    return watch.lost;
}

// SDL hides a window before destroying it and blocks until the server reports it unmapped: hand it that
// report.
void prepareLostWindowDestruction() {
    XEvent unmapped = {};
    unmapped.type = UnmapNotify;
    unmapped.xunmap.display = watch.display;
    unmapped.xunmap.event = watch.window;
    unmapped.xunmap.window = watch.window;
    XPutBackEvent(watch.display, &unmapped);
}

// An SDL that frees the colormap itself makes this a BadColor, which is let pass.
void freeWindowColormap() {
    if (watch.colormap == None) {
        return;
    }
    XSync(watch.display, False);
    XErrorHandler current = XSetErrorHandler(ignoreColormapGone);
    XFreeColormap(watch.display, watch.colormap);
    XSync(watch.display, False);
    XSetErrorHandler(current);
    watch.colormap = None;
}

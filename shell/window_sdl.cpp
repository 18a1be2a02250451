// The game window, GL context, display mode and posted messages mapped onto SDL2; the entry point calls
// these.
#include "window_sdl.h"

#include "render/gl.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct SdlShell {
    WindowProcedure windowProcedure;
    bool registered;
    bool glLibraryHeld;
    // Event type of the first posted message; the others follow it.
    Uint32 firstMessageType;
    // The exact mode found by switchDisplayMode, put in force when the full-screen window is shown.
    SDL_DisplayMode gameMode;
    // Room to look past the releases of every key at once.
    SDL_Event queued[SDL_NUM_SCANCODES + 1];
    // Another X client can destroy the game window. The X errors that follow are taken as a close request;
    // SDL's own handler would try to restore the display mode from inside the error and hang.
    XErrorHandler previousErrorHandler;
    Display* display;
    ::Window gameWindowXid;
    // SDL makes a colormap for each GL window and leaves it in the server when the window goes.
    Colormap gameColormap;
    bool windowLost;
    bool closeRequested;
};

SdlShell sdl;

constexpr int postedMessageCount = 2;
constexpr int depthBits = 16;
constexpr int colorChannelBits = 8;
constexpr Uint32 waitTimeoutMs = 100;

// Drivers that run without showing anything; only a user who names one in SDL_VIDEODRIVER gets it.
bool isInvisibleDriver(const char* driver) {
    return driver == nullptr || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
}

bool videoDriverAskedFor() {
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    return asked != nullptr && asked[0] != '\0';
}

int noteLostWindow(Display* display, XErrorEvent* error) {
    bool gone = error->error_code == BadWindow || error->error_code == BadDrawable;
    if (gone && sdl.gameWindowXid != 0 && error->resourceid == sdl.gameWindowXid) {
        sdl.windowLost = true;
        return 0;
    }
    return sdl.previousErrorHandler(display, error);
}

void rememberX11Window(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    sdl.gameWindowXid = 0;
    if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
        sdl.display = info.info.x11.display;
        sdl.gameWindowXid = info.info.x11.window;
        XWindowAttributes attributes;
        if (XGetWindowAttributes(sdl.display, sdl.gameWindowXid, &attributes) != 0 &&
            attributes.colormap != DefaultColormap(sdl.display, DefaultScreen(sdl.display))) {
            sdl.gameColormap = attributes.colormap;
        }
    }
    sdl.windowLost = false;
    sdl.closeRequested = false;
}

// SDL hides a window before destroying it and blocks until the server reports it unmapped, which a window
// that is already gone never is: hand it that report.
void reportLostWindowUnmapped() {
    XEvent unmapped = {};
    unmapped.type = UnmapNotify;
    unmapped.xunmap.display = sdl.display;
    unmapped.xunmap.event = sdl.gameWindowXid;
    unmapped.xunmap.window = sdl.gameWindowXid;
    XPutBackEvent(sdl.display, &unmapped);
}

int ignoreColormapGone(Display* display, XErrorEvent* error) {
    return error->error_code == BadColor ? 0 : noteLostWindow(display, error);
}

// An SDL that frees the colormap itself makes this a BadColor, which is let pass.
void freeGameColormap() {
    if (sdl.gameColormap == None) {
        return;
    }
    XSync(sdl.display, False);
    XErrorHandler current = XSetErrorHandler(ignoreColormapGone);
    XFreeColormap(sdl.display, sdl.gameColormap);
    XSync(sdl.display, False);
    XSetErrorHandler(current);
    sdl.gameColormap = None;
}

void requestPixelFormat() {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, colorChannelBits);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, colorChannelBits);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, colorChannelBits);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depthBits);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
}

// After a refused switch the window keeps the full-screen size as its outer size, frame included, so the
// client area is smaller by the frame; without a window manager there is no frame.
void fitFrameInto(const WindowRecord& window) {
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
    // The frame's size arrives among the events of the window's first showing.
    SDL_PumpEvents();
    if (SDL_GetWindowBordersSize(window.windowHandle, &top, &left, &bottom, &right) == 0 &&
        top + left + bottom + right > 0) {
        SDL_SetWindowSize(window.windowHandle, window.width - left - right, window.height - top - bottom);
    }
}

void releaseWindow(WindowRecord& window) {
    window.deviceContext = nullptr;
    SDL_DestroyWindow(window.windowHandle);
    window.windowHandle = nullptr;
    freeGameColormap();
}

} // namespace

bool registerWindowClass(AppRecord& app, WindowProcedure windowProcedure) {
    (void)app;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        showErrorMessage("RegisterClassEx Failed!");
        return false;
    }
    if (isInvisibleDriver(SDL_GetCurrentVideoDriver()) && !videoDriverAskedFor()) {
        SDL_Quit();
        showErrorMessage("RegisterClassEx Failed!");
        return false;
    }
    Uint32 firstType = SDL_RegisterEvents(postedMessageCount);
    if (firstType == static_cast<Uint32>(-1)) {
        SDL_Quit();
        showErrorMessage("RegisterClassEx Failed!");
        return false;
    }
    // Win32 keeps a full-screen window up when another takes the focus.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (std::strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0) {
        sdl.previousErrorHandler = XSetErrorHandler(noteLostWindow);
    }
    // Held for the whole run: SDL unloads the GL library with its last window, and each load makes a probe
    // window whose colormap is never freed, so every toggle would leave one in the server. A library that
    // does not load is left to the window's creation to report.
    sdl.glLibraryHeld = SDL_GL_LoadLibrary(nullptr) == 0;
    sdl.windowProcedure = windowProcedure;
    sdl.firstMessageType = firstType;
    sdl.registered = true;
    return true;
}

// Quitting SDL also returns a switched display to the desktop mode and shows the cursor again.
void unregisterWindowClass(AppRecord& app) {
    (void)app;
    if (sdl.registered) {
        sdl.registered = false;
        if (sdl.glLibraryHeld) {
            sdl.glLibraryHeld = false;
            SDL_GL_UnloadLibrary();
        }
        SDL_Quit();
    }
}

bool switchDisplayMode(std::int32_t width, std::int32_t height, std::int32_t bits) {
    SDL_DisplayMode wanted = {};
    wanted.w = width;
    wanted.h = height;
    SDL_DisplayMode closest = {};
    if (SDL_GetClosestDisplayMode(0, &wanted, &closest) == nullptr) {
        return false;
    }
    // The closest mode may be larger, or of another depth: only the exact mode will do.
    if (closest.w != width || closest.h != height ||
        static_cast<std::int32_t>(SDL_BYTESPERPIXEL(closest.format)) * 8 != bits) {
        return false;
    }
    sdl.gameMode = closest;
    return true;
}

bool createGameWindow(WindowRecord& window) {
    requestPixelFormat();
    // Created hidden, as without WS_VISIBLE; showing it puts a full-screen mode in force.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    bool switchRefused = false;
    if (window.fullScreen == 1) {
        if (switchDisplayMode(window.width, window.height, window.colorBits)) {
            SDL_ShowCursor(SDL_DISABLE);
            flags |= SDL_WINDOW_FULLSCREEN | SDL_WINDOW_ALWAYS_ON_TOP;
        } else {
            showErrorMessage("Mode Switch Failed.\nRunning In Windowed Mode.");
            window.fullScreen = 0;
            switchRefused = true;
        }
    }
    // SDL sizes the client area, so a windowed window gets a 640 x 480 client with the frame outside it.
    window.windowHandle = SDL_CreateWindow(window.title, 0, 0, window.width, window.height, flags);
    if (window.windowHandle == nullptr) {
        return false;
    }
    rememberX11Window(window.windowHandle);
    if ((flags & SDL_WINDOW_FULLSCREEN) != 0 &&
        SDL_SetWindowDisplayMode(window.windowHandle, &sdl.gameMode) != 0) {
        releaseWindow(window);
        return false;
    }
    window.deviceContext = window.windowHandle;
    window.glContext = SDL_GL_CreateContext(window.deviceContext);
    if (window.glContext == nullptr) {
        releaseWindow(window);
        return false;
    }
    if (SDL_GL_MakeCurrent(window.deviceContext, window.glContext) != 0) {
        SDL_GL_DeleteContext(window.glContext);
        window.glContext = nullptr;
        releaseWindow(window);
        return false;
    }
    // Frames are not paced.
    SDL_GL_SetSwapInterval(0);
    SDL_ShowWindow(window.windowHandle);
    if (switchRefused) {
        fitFrameInto(window);
    }
    window.visible = 1;
    reshapeViewport(window.width, window.height);
    std::memset(*window.keys, 0, sizeof(KeyTable));
    return true;
}

void destroyGameWindow(WindowRecord& window) {
    if (window.windowHandle != nullptr) {
        if (window.deviceContext != nullptr) {
            SDL_GL_MakeCurrent(window.deviceContext, nullptr);
            if (window.glContext != nullptr) {
                SDL_GL_DeleteContext(window.glContext);
                window.glContext = nullptr;
            }
            window.deviceContext = nullptr;
        }
        bool lost = sdl.windowLost;
        if (lost) {
            reportLostWindowUnmapped();
        }
        // Destroying a full-screen window also returns the display to the desktop mode.
        SDL_DestroyWindow(window.windowHandle);
        if (lost) {
            // The refusal of that destruction comes back now, while it is still taken as expected.
            XSync(sdl.display, False);
        }
        window.windowHandle = nullptr;
        freeGameColormap();
    }
    if (window.fullScreen != 0) {
        SDL_ShowCursor(SDL_ENABLE);
    }
    // The driver's buffers for the window are freed by now; hand their pages back, so that the next window
    // starts from what is in use and not from where the heap's top happened to be left.
    malloc_trim(0);
}

void postMessage(const WindowRecord& window, PostedMessage message) {
    SDL_Event event = {};
    event.type = sdl.firstMessageType + static_cast<Uint32>(message);
    event.user.windowID = SDL_GetWindowID(window.windowHandle);
    SDL_PushEvent(&event);
}

bool isPostedMessage(const SDL_Event& event, PostedMessage message) {
    return event.type == sdl.firstMessageType + static_cast<Uint32>(message);
}

namespace {

// The window an event is addressed to, or 0 for the application as a whole.
Uint32 eventWindowId(const SDL_Event& event) {
    if (event.type >= sdl.firstMessageType && event.type < sdl.firstMessageType + postedMessageCount) {
        return event.user.windowID;
    }
    switch (event.type) {
    case SDL_WINDOWEVENT:
        return event.window.windowID;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        return event.key.windowID;
    default:
        return 0;
    }
}

// When the window loses the keyboard focus, SDL releases every key it holds: a run of key releases queued
// just before the focus-lost event. Win32 sends no such releases, so a key held then reads as held until
// its next key message.
bool isFocusLossRelease(const SDL_Event& event) {
    if (event.type != SDL_KEYUP) {
        return false;
    }
    int count =
        SDL_PeepEvents(sdl.queued, SDL_NUM_SCANCODES + 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
    for (int i = 0; i < count; ++i) {
        const SDL_Event& next = sdl.queued[i];
        if (next.type != SDL_KEYUP) {
            return next.type == SDL_WINDOWEVENT && next.window.event == SDL_WINDOWEVENT_FOCUS_LOST &&
                   next.window.windowID == event.key.windowID;
        }
    }
    return false;
}

} // namespace

bool peekMessage(const WindowRecord& window, SDL_Event& event) {
    Uint32 gameWindowId = SDL_GetWindowID(window.windowHandle);
    if (sdl.windowLost && !sdl.closeRequested) {
        sdl.closeRequested = true;
        event = {};
        event.type = SDL_WINDOWEVENT;
        event.window.event = SDL_WINDOWEVENT_CLOSE;
        event.window.windowID = gameWindowId;
        return true;
    }
    while (SDL_PollEvent(&event) != 0) {
        Uint32 id = eventWindowId(event);
        if ((id == 0 || id == gameWindowId) && !isFocusLossRelease(event)) {
            return true;
        }
    }
    return false;
}

void dispatchMessage(WindowRecord& window, const SDL_Event& event) {
    sdl.windowProcedure(window, event);
}

void waitMessage() {
    SDL_WaitEventTimeout(nullptr, waitTimeoutMs);
}

void swapBuffers(const WindowRecord& window) {
    SDL_GL_SwapWindow(window.deviceContext);
}

void showErrorMessage(const char* text) {
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, "Error", text, nullptr) != 0) {
        std::fprintf(stderr, "Error: %s\n", text);
    }
}

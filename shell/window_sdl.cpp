// The shell's contract on SDL2, with the window procedure and the pump. Where it differs from Win32: the
// window class is SDL's video subsystem, and a driver that shows nothing counts as refused; the frames are
// the pump's idle turns rather than paint messages; the toggle comes from another program as SIGUSR1; a
// windowed window's client is sized by SDL, not grown by a frame adjustment; and the key releases that SDL
// makes up when the focus goes are dropped.
#include "window_sdl.h"

#include "lost_window_x11.h"
#include "render/gl.h"
#include "shell/keymap_sdl.h"
#include "shell/keys.h"
#include "shell/shell.h"

#include <malloc.h>

#include <csignal>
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
    // A window that another client took away is closed once, as by its user.
    bool closeRequested;
    // Set by SIGUSR1, the request another program sends to toggle full-screen; the pump turns it into a
    // message.
    volatile std::sig_atomic_t toggleSignalled;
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
    if (SDL_GetWindowBordersSize(window.handles.windowHandle, &top, &left, &bottom, &right) == 0 &&
        top + left + bottom + right > 0) {
        SDL_SetWindowSize(window.handles.windowHandle, window.width - left - right,
                          window.height - top - bottom);
    }
}

void requestToggle(int) {
    sdl.toggleSignalled = 1;
}

void installSignalHandling() {
    struct sigaction action = {};
    action.sa_handler = requestToggle;
    sigemptyset(&action.sa_mask);
    sigaction(SIGUSR1, &action, nullptr);
    // A write to a display that has gone away then fails, and Xlib reports the lost display and ends the
    // game with status 1, rather than the signal killing it without a word.
    std::signal(SIGPIPE, SIG_IGN);
}

void releaseWindow(WindowRecord& window) {
    window.handles.deviceContext = nullptr;
    SDL_DestroyWindow(window.handles.windowHandle);
    window.handles.windowHandle = nullptr;
    freeWindowColormap();
}

} // namespace

bool registerWindowClass(AppRecord& app, WindowProcedure windowProcedure) {
    (void)app;
    installSignalHandling();
    startLostWindowWatch();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        stopLostWindowWatch();
        return false;
    }
    placeLostWindowWatchAfterVideoStart();
    if (isInvisibleDriver(SDL_GetCurrentVideoDriver()) && !videoDriverAskedFor()) {
        SDL_Quit();
        stopLostWindowWatch();
        return false;
    }
    Uint32 firstType = SDL_RegisterEvents(postedMessageCount);
    if (firstType == static_cast<Uint32>(-1)) {
        SDL_Quit();
        stopLostWindowWatch();
        return false;
    }
    // Win32 keeps a full-screen window up when another takes the focus.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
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
        stopLostWindowWatch();
    }
}

// Quitting SDL is what gives the display mode and the cursor back.
void restoreDisplay(WindowRecord& window) {
    unregisterWindowClass(*window.app);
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

bool createWindowOfStyle(WindowRecord& window, WindowStyle style) {
    requestPixelFormat();
    // Created hidden, as without WS_VISIBLE; showing it puts a full-screen mode in force. A framed window
    // can be resized and maximised, as the WS_OVERLAPPEDWINDOW frame can.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    if (style == WindowStyle::FullScreen) {
        SDL_ShowCursor(SDL_DISABLE);
        flags |= SDL_WINDOW_FULLSCREEN | SDL_WINDOW_ALWAYS_ON_TOP;
    } else {
        flags |= SDL_WINDOW_RESIZABLE;
    }
    WindowHandles& handles = window.handles;
    // SDL sizes the client area, so a windowed window gets a 640 x 480 client with the frame outside it.
    handles.windowHandle = SDL_CreateWindow(window.title, 0, 0, window.width, window.height, flags);
    if (handles.windowHandle == nullptr) {
        return false;
    }
    watchWindow(handles.windowHandle);
    sdl.closeRequested = false;
    if ((flags & SDL_WINDOW_FULLSCREEN) != 0 &&
        SDL_SetWindowDisplayMode(handles.windowHandle, &sdl.gameMode) != 0) {
        releaseWindow(window);
        return false;
    }
    handles.deviceContext = handles.windowHandle;
    handles.glContext = SDL_GL_CreateContext(handles.deviceContext);
    if (handles.glContext == nullptr) {
        releaseWindow(window);
        return false;
    }
    if (SDL_GL_MakeCurrent(handles.deviceContext, handles.glContext) != 0) {
        SDL_GL_DeleteContext(handles.glContext);
        handles.glContext = nullptr;
        releaseWindow(window);
        return false;
    }
    // Frames are not paced.
    SDL_GL_SetSwapInterval(0);
    SDL_ShowWindow(handles.windowHandle);
    if (style == WindowStyle::RefusedFullScreen) {
        fitFrameInto(window);
    }
    completeGameWindow(window);
    return true;
}

void destroyGameWindow(WindowRecord& window) {
    WindowHandles& handles = window.handles;
    if (handles.windowHandle != nullptr) {
        // The drawable is the window itself: there is no device context to give back, only the context.
        if (handles.glContext != nullptr) {
            SDL_GL_MakeCurrent(handles.deviceContext, nullptr);
            SDL_GL_DeleteContext(handles.glContext);
            handles.glContext = nullptr;
        }
        handles.deviceContext = nullptr;
        if (windowLost()) {
            prepareLostWindowDestruction();
        }
        // Destroying a full-screen window also returns the display to the desktop mode.
        SDL_DestroyWindow(handles.windowHandle);
        handles.windowHandle = nullptr;
        freeWindowColormap();
    }
    if (window.fullScreen) {
        SDL_ShowCursor(SDL_ENABLE);
    }
    // The driver's buffers for the window are freed by now; hand their pages back, so that the next window
    // starts from what is in use and not from where the heap's top happened to be left.
    malloc_trim(0);
}

void postMessage(const WindowRecord& window, PostedMessage message) {
    SDL_Event event = {};
    event.type = sdl.firstMessageType + static_cast<Uint32>(message);
    event.user.windowID = SDL_GetWindowID(window.handles.windowHandle);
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
    Uint32 gameWindowId = SDL_GetWindowID(window.handles.windowHandle);
    if (windowLost() && !sdl.closeRequested) {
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

namespace {

void keyMessage(WindowRecord& window, const SDL_KeyboardEvent& key, bool down) {
    const int code = virtualKeyFromKeycode(key.keysym.sym);
    if (isSystemKey(static_cast<KeyCode>(code), (key.keysym.mod & KMOD_ALT) != 0,
                    (key.keysym.mod & KMOD_CTRL) != 0)) {
        return;
    }
    if (code != 0) {
        setKey(*window.keys, static_cast<KeyCode>(code), down);
    }
}

void sizeMessage(WindowRecord& window) {
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window.handles.windowHandle, &width, &height);
    resizeClient(window, width, height);
}

} // namespace

void windowProc(WindowRecord& window, const SDL_Event& event) {
    if (isPostedMessage(event, PostedMessage::ToggleFullScreen)) {
        toggleFullScreen(window);
        return;
    }
    switch (event.type) {
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            sizeMessage(window);
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            minimizeClient(window);
            break;
        case SDL_WINDOWEVENT_CLOSE:
            postQuit(window);
            break;
        default:
            break;
        }
        break;
    case SDL_QUIT:
        postQuit(window);
        break;
    case SDL_KEYDOWN:
        keyMessage(window, event.key, true);
        break;
    case SDL_KEYUP:
        keyMessage(window, event.key, false);
        break;
    default:
        break;
    }
}

void pumpMessages(WindowRecord& window) {
    for (;;) {
        if (sdl.toggleSignalled != 0) {
            sdl.toggleSignalled = 0;
            postMessage(window, PostedMessage::ToggleFullScreen);
        }
        SDL_Event event;
        if (peekMessage(window, event)) {
            if (isPostedMessage(event, PostedMessage::Quit)) {
                return;
            }
            sdl.windowProcedure(window, event);
        } else if (window.visible) {
            paintFrame(window);
        } else {
            waitMessage();
        }
    }
}

void postQuitToWindow(const WindowRecord& window) {
    postMessage(window, PostedMessage::Quit);
}

std::uint32_t tickCount() {
    return SDL_GetTicks();
}

void waitMessage() {
    SDL_WaitEventTimeout(nullptr, waitTimeoutMs);
}

void swapBuffers(const WindowRecord& window) {
    SDL_GL_SwapWindow(window.handles.deviceContext);
}

void showErrorMessage(const char* text) {
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, "Error", text, nullptr) != 0) {
        std::fprintf(stderr, "Error: %s\n", text);
    }
}

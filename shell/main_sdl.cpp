// The process entry point on SDL2: the outer loop of windows, the event pump whose idle turns are the frames,
// and the window procedure that turns events into key states, viewport changes and the end of a pass.
#include "shell/frame.h"
#include "shell/keymap_sdl.h"
#include "shell/window_sdl.h"

#include "core/match.h"
#include "render/setup.h"

#include <csignal>
#include <cstdlib>
#include <cstring>

namespace {

KeyTable keyTable;
AppRecord appRecord;
WindowRecord windowRecord;
bool keepRunning;
bool fullScreenRequest;
// Set by SIGUSR1, the request another program sends to toggle full-screen; the pump turns it into a message.
volatile std::sig_atomic_t toggleSignalled;

constexpr int registrationRefusedStatus = -1;

void postQuit(WindowRecord& window) {
    postMessage(window, PostedMessage::Quit);
    keepRunning = false;
}

void resizeClient(WindowRecord& window) {
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window.windowHandle, &width, &height);
    window.visible = 1;
    reshapeViewport(width, height);
}

void setKey(WindowRecord& window, const SDL_KeyboardEvent& key, std::int32_t state) {
    if (isSystemKey(key.keysym.sym, key.keysym.mod)) {
        return;
    }
    int code = virtualKeyFromKeycode(key.keysym.sym);
    if (code == 0) {
        return;
    }
    (*window.keys)[code] = state;
}

void windowProc(WindowRecord& window, const SDL_Event& event) {
    if (isPostedMessage(event, PostedMessage::ToggleFullScreen)) {
        fullScreenRequest = !fullScreenRequest;
        postMessage(window, PostedMessage::Quit);
        return;
    }
    switch (event.type) {
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            resizeClient(window);
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            window.visible = 0;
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
        setKey(window, event.key, 1);
        break;
    case SDL_KEYUP:
        setKey(window, event.key, 0);
        break;
    default:
        break;
    }
}

void requestToggle(int) {
    toggleSignalled = 1;
}

// Escape on the title ends the process inside the update; the desktop still gets its mode and cursor back.
// Other exits are left alone: Xlib's own, when the display is lost, would hang in a video shutdown that
// talks to the dead display.
void restoreDisplayAtExit() {
    if (frameUpdating()) {
        unregisterWindowClass(appRecord);
    }
}

void pumpMessages(WindowRecord& window) {
    for (;;) {
        if (toggleSignalled != 0) {
            toggleSignalled = 0;
            postMessage(window, PostedMessage::ToggleFullScreen);
        }
        SDL_Event event;
        if (peekMessage(window, event)) {
            if (isPostedMessage(event, PostedMessage::Quit)) {
                return;
            }
            dispatchMessage(window, event);
        } else if (window.visible != 0) {
            // The clock is read once, so the update and the drawing agree on the time.
            runFrame(static_cast<float>(SDL_GetTicks()));
            swapBuffers(window);
        } else {
            waitMessage();
        }
    }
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

} // namespace

int main(int, char**) {
    installSignalHandling();
    appRecord.instance = nullptr;
    appRecord.className = gameWindowClassName;

    describeGameWindow(windowRecord, appRecord, keyTable);
    std::memset(keyTable, 0, sizeof keyTable);

    if (!registerWindowClass(appRecord, windowProc)) {
        showErrorMessage("Error Registering Window Class!");
        return registrationRefusedStatus;
    }
    std::atexit(restoreDisplayAtExit);
    keepRunning = true;
    fullScreenRequest = windowRecord.fullScreen != 0;

    do {
        windowRecord.fullScreen = fullScreenRequest ? 1 : 0;
        if (!createGameWindow(windowRecord)) {
            showErrorMessage("Error Creating OpenGL Window");
            keepRunning = false;
            break;
        }
        if (setUpGame(keyTable)) {
            pumpMessages(windowRecord);
        } else {
            postMessage(windowRecord, PostedMessage::Quit);
            keepRunning = false;
        }
        destroyGameWindow(windowRecord);
    } while (keepRunning);

    unregisterWindowClass(appRecord);
    return 0;
}

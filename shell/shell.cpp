// The application loop of every desktop platform: registration, the passes of windows with their set-up and
// pump, the fall-back to a window when the display mode cannot switch, the teardown, the boxes and the exit
// status; and what the platforms' window procedures do alike.
#include "shell/shell.h"

#include "render/setup.h"

#include <cstdlib>
#include <cstring>

ShellLoop shellLoop;

namespace {

KeyTable keyTable;
AppRecord appRecord;
WindowRecord windowRecord;

// A start that failed ends with the status of a refused class, 255 as a shell sees it.
constexpr int failedStartStatus = -1;
// A loop run again, as the tests run it, registers the restore once.
bool restoreRegistered;

// Escape on the title ends the process inside the match update, past the loop's teardown: the desktop
// still gets its display mode and cursor back. Other exits are left alone: Xlib's own, when the display is
// lost, would hang in a shutdown that talks to the dead display.
void restoreDisplayAtExit() {
    if (frameUpdating()) {
        restoreDisplay(windowRecord);
    }
}

} // namespace

void describeGameWindow(WindowRecord& window, AppRecord& app, KeyTable& keys) {
    window = WindowRecord{};
    window.keys = &keys;
    window.app = &app;
    window.title = gameWindowTitle;
    window.width = gameWindowWidth;
    window.height = gameWindowHeight;
    window.colorBits = gameWindowColorBits;
    window.fullScreen = true;
}

bool createGameWindow(WindowRecord& window) {
    WindowStyle style = WindowStyle::Windowed;
    if (window.fullScreen) {
        if (switchDisplayMode(window.width, window.height, window.colorBits)) {
            style = WindowStyle::FullScreen;
        } else {
            showErrorMessage("Mode Switch Failed.\nRunning In Windowed Mode.");
            window.fullScreen = false;
            style = WindowStyle::RefusedFullScreen;
        }
    }
    return createWindowOfStyle(window, style);
}

int runApplication(InstanceHandle instance) {
    startClock();
    appRecord.instance = instance;
    appRecord.className = gameWindowClassName;
    describeGameWindow(windowRecord, appRecord, keyTable);
    std::memset(keyTable, 0, sizeof keyTable);

    if (!registerWindowClass(appRecord, windowProc)) {
        showErrorMessage("RegisterClassEx Failed!");
        showErrorMessage("Error Registering Window Class!");
        return failedStartStatus;
    }
    if (!restoreRegistered) {
        restoreRegistered = std::atexit(restoreDisplayAtExit) == 0;
    }
    shellLoop.keepRunning = true;
    shellLoop.fullScreenRequest = windowRecord.fullScreen;

    int status = 0;
    do {
        windowRecord.fullScreen = shellLoop.fullScreenRequest;
        if (!createGameWindow(windowRecord)) {
            showErrorMessage("Error Creating OpenGL Window");
            shellLoop.keepRunning = false;
            status = failedStartStatus;
            break;
        }
        const bool setUp = setUpGame(keyTable);
        if (setUp) {
            pumpMessages(windowRecord);
        } else {
            postQuit(windowRecord);
        }
        destroyGameWindow(windowRecord);
        // Said once the window is gone, as every box is.
        if (!setUp) {
            showErrorMessage("Error Setting Up The Game");
            status = failedStartStatus;
        }
    } while (shellLoop.keepRunning);

    unregisterWindowClass(appRecord);
    return status;
}

void completeGameWindow(WindowRecord& window) {
    window.visible = true;
    reshapeViewport(window.width, window.height);
    std::memset(*window.keys, 0, sizeof(KeyTable));
}

void postQuit(WindowRecord& window) {
    postQuitToWindow(window);
    shellLoop.keepRunning = false;
}

void toggleFullScreen(WindowRecord& window) {
    shellLoop.fullScreenRequest = !shellLoop.fullScreenRequest;
    postQuitToWindow(window);
}

void resizeClient(WindowRecord& window, std::int32_t width, std::int32_t height) {
    window.visible = true;
    reshapeViewport(width, height);
}

void minimizeClient(WindowRecord& window) {
    window.visible = false;
}

void paintFrame(WindowRecord& window) {
    runFrame();
    swapBuffers(window);
}

// The process entry point on Win32: the outer loop of windows and the message pump, whose WM_PAINT
// messages are the frames.
#include "shell/frame.h"
#include "shell/window_win32.h"

#include "core/match.h"
#include "render/setup.h"

#include <cstdlib>
#include <cstring>

namespace {

KeyTable keyTable;
AppRecord appRecord;
WindowRecord windowRecord;
MSG message;

constexpr int registrationRefusedStatus = -1;

// Escape on the title ends the process inside the match update, past the loop's teardown: the desktop
// still gets its display mode and cursor back.
void restoreDisplayAtExit() {
    if (frameUpdating()) {
        restoreDisplay(windowRecord);
    }
}

void pumpMessages(WindowRecord& window) {
    for (;;) {
        if (PeekMessageA(&message, window.windowHandle, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                return;
            }
            DispatchMessageA(&message);
        } else if (window.visible == 0) {
            WaitMessage();
        }
    }
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    startTick = GetTickCount();
    appRecord.instance = instance;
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
            PostMessageA(windowRecord.windowHandle, WM_QUIT, 0, 0);
            keepRunning = false;
        }
        destroyGameWindow(windowRecord);
    } while (keepRunning);

    UnregisterClassA(appRecord.className, appRecord.instance);
    return 0;
}

// The page's shell: the canvas's GL context, the keys from the canvas and the touch buttons, and the frames
// on the browser's animation frame; index_web.html hosts and sizes the canvas. Where it differs from the
// desktop shells: the canvas and its context live as long as the page, so the pass that a toggle starts
// releases the textures itself and sets the game up again on the same context; and Escape on the title ends
// the run, which the page reports.
#include "shell/frame.h"

#include "core/match.h"
#include "render/setup.h"
#include "shell/keys.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdint>
#include <cstring>

namespace {

constexpr const char* canvasTarget = "#canvas";

// How far a pass's set-up has come: its first frame shows the title card alone, and the rest of the game is
// set up before the next frame's update, so that the first frame waits for as little as it can.
enum class SetUpStage { TitleScreen, TitleShown, Whole };

struct Shell {
    KeyTable keys;
    bool toggleRequested;
    SetUpStage setUpStage;
};

Shell shell;

// Made through emscripten's browser layer, the only context on which its legacy GL emulation sets itself up,
// with the attributes that the page gives.
bool createContext() {
    return EM_ASM_INT({
               return Module.createContext(Module.canvas, true, true, Module.contextAttributes) ? 1 : 0;
           }) != 0;
}

void showError(const char* text) {
    EM_ASM({ Module.showError(UTF8ToString($0)); }, text);
}

// The DOM's keyCode is the Windows virtual-key code, 0 for a key that has none. The game's keys lose their
// default actions (scrolling, pressing a focused button).
EM_BOOL onKey(int eventType, const EmscriptenKeyboardEvent* event, void*) {
    const KeyCode code = event->keyCode;
    if (code == 0 || isSystemKey(code, event->altKey != 0, event->ctrlKey != 0) ||
        !setKey(shell.keys, code, eventType == EMSCRIPTEN_EVENT_KEYDOWN)) {
        return EM_FALSE;
    }
    return isGameKey(code) ? EM_TRUE : EM_FALSE;
}

void followCanvasSize() {
    int width = 0;
    int height = 0;
    emscripten_get_canvas_element_size(canvasTarget, &width, &height);
    reshapeViewport(width, height);
}

void failSetUp() {
    showError("Error Setting Up The Game");
}

// One pass of the outer loop: the title screen set up on the canvas with the keys cleared, as a new window
// has them; false when its graphics cannot be made.
bool startPass() {
    std::memset(shell.keys, 0, sizeof shell.keys);
    followCanvasSize();
    if (!setUpTitleScreen(shell.keys)) {
        failSetUp();
        return false;
    }
    shell.setUpStage = SetUpStage::TitleScreen;
    return true;
}

void endRun() {
    emscripten_cancel_main_loop();
    emscripten_force_exit(0);
}

// One frame; a pending toggle ends the pass first, as its message does before the next frame.
void animationFrame() {
    if (shell.toggleRequested) {
        shell.toggleRequested = false;
        releaseSceneTextures();
        if (!startPass()) {
            endRun();
            return;
        }
    } else if (shell.setUpStage == SetUpStage::TitleShown) {
        if (!setUpBeyondTitle()) {
            failSetUp();
            endRun();
            return;
        }
        shell.setUpStage = SetUpStage::Whole;
    }
    runFrame();
    if (shell.setUpStage == SetUpStage::TitleScreen) {
        shell.setUpStage = SetUpStage::TitleShown;
    }
}

} // namespace

// Milliseconds since the page started.
std::uint32_t tickCount() {
    return static_cast<std::uint32_t>(emscripten_get_now());
}

// The game ends the process itself only from its update, with std::exit (Escape on the title). The animation
// frame keeps the runtime alive, so a plain exit would neither stop the frames nor reach the page: the link
// sends every exit here, where it is forced, and its status reaches the page's onExit.
extern "C" void __wrap_exit(int status) {
    emscripten_cancel_main_loop();
    emscripten_force_exit(status);
}

// Called by the page's "Full screen" button, which asks the browser for the canvas's full screen itself.
extern "C" EMSCRIPTEN_KEEPALIVE void plovenToggleFullScreen() {
    shell.toggleRequested = true;
}

// Called by the page once it has given the canvas a new drawing-buffer size.
extern "C" EMSCRIPTEN_KEEPALIVE void plovenCanvasResized() {
    followCanvasSize();
}

// Called by the page's touch buttons: a press or a release of a key in the table that the keyboard fills.
extern "C" EMSCRIPTEN_KEEPALIVE void plovenTouchKey(int code, int down) {
    if (code > 0) {
        setKey(shell.keys, static_cast<KeyCode>(code), down != 0);
    }
}

int main() {
    startClock();
    emscripten_set_window_title(gameWindowTitle);
    if (!createContext()) {
        showError("Error Creating OpenGL Window");
        return 0;
    }
    emscripten_set_keydown_callback(canvasTarget, nullptr, EM_FALSE, onKey);
    emscripten_set_keyup_callback(canvasTarget, nullptr, EM_FALSE, onKey);
    if (!startPass()) {
        return 0;
    }
    emscripten_set_main_loop(animationFrame, 0, EM_FALSE);
    return 0;
}

// The page's shell: the canvas's GL context, the keys from the canvas and the touch buttons, the players'
// choice from the page, and the frames on the browser's animation frame; index_web.html hosts and sizes the
// canvas. Where it differs from the desktop shells: the canvas and its context live as long as the page, so
// the pass that a toggle starts releases the textures itself and sets the game up again on the same context;
// Escape on the title ends the run, which the page reports; and the page's form may change the seats during
// a run, which sit down once no match is on the board. A context that the browser takes away (a GPU reset, a
// phone putting the tab away) has no window's end to follow: the frames wait until it comes back, and the
// game makes its textures again from its canvases and goes on where it was; the page says so when it does not
// come back.
#include "shell/frame.h"

#include "core/match.h"
#include "core/seats.h"
#include "render/draw_list_webgl.h"
#include "render/scene.h"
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
    // Seats chosen in the page's form, waiting for the match on the board to end.
    SeatSettings chosenSeats;
    bool seatsChosen;
    // While the browser has the context, no frame runs; one that it gives back holds none of the textures and
    // none of the drawing's programs.
    bool contextLost;
    bool contextReturned;
};

Shell shell;

// WebGL 1 with the attributes that the page gives, made through emscripten's browser layer, which hands it to
// the page as Module.ctx and makes it current for the bindings.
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

bool matchOnBoard() {
    return match.state == ScreenState::Playing || match.state == ScreenState::GameOver;
}

// The match on the board was begun with the seats it has; new ones sit down once it is over.
void takeChosenSeats() {
    if (!shell.seatsChosen || matchOnBoard()) {
        return;
    }
    shell.seatsChosen = false;
    seatSettings = shell.chosenSeats;
    // Until then the labels are still to be drawn, with these seats.
    if (shell.setUpStage == SetUpStage::Whole) {
        relabelSeats();
    }
    EM_ASM({ Module.seatsTaken(); });
}

// The page's words, parsed as a command line's; what they refuse is said on the page, and every seat is a
// person's then.
void chooseOptions(int count, const char* const* words) {
    ParsedOptions parsed = parseOptions(count, words);
    if (parsed.request == OptionsRequest::Refused) {
        EM_ASM({ Module.optionsRefused(UTF8ToString($0)); }, parsed.error);
    }
    if (parsed.request != OptionsRequest::Play) {
        parsed.options = GameOptions{};
    }
    useGameOptions(parsed.options);
    const SeatSettings& seats = parsed.options.seats;
    const int mask = (seats.computer[0] ? 1 : 0) | (seats.computer[1] ? 2 : 0) | (seats.computer[2] ? 4 : 0);
    EM_ASM({ Module.optionsTaken($0, $1, $2, $3, $4); }, mask, static_cast<int>(seats.level[0]),
           static_cast<int>(seats.level[1]), static_cast<int>(seats.level[2]), parsed.options.marks ? 1 : 0);
}

void endRun() {
    emscripten_cancel_main_loop();
    emscripten_force_exit(0);
}

// Told to the browser as handled, so that it gives the context back when it can.
EM_BOOL onContextLost(int, const void*, void*) {
    shell.contextLost = true;
    return EM_TRUE;
}

EM_BOOL onContextRestored(int, const void*, void*) {
    shell.contextLost = false;
    shell.contextReturned = true;
    return EM_TRUE;
}

// One frame; a pending toggle ends the pass first, as its message does before the next frame.
void animationFrame() {
    if (shell.contextLost) {
        return;
    }
    if (shell.contextReturned) {
        shell.contextReturned = false;
        remakePlaybackObjects();
        restoreSceneTextures();
    }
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
    takeChosenSeats();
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

// Called by the page's form: the seats that the computer plays (bit j for player j + 1) at their levels, from
// the next match on. 1 when no match is on the board, so that they sit down at the next frame; 0 when they
// wait for the match to end.
extern "C" EMSCRIPTEN_KEEPALIVE int plovenChooseSeats(int computerMask, int level1, int level2, int level3) {
    const int levels[] = {level1, level2, level3};
    SeatSettings seats{};
    for (int j = 0; j < 3; ++j) {
        seats.computer[j] = (computerMask & (1 << j)) != 0;
        const bool known = levels[j] >= static_cast<int>(ComputerLevel::Easy) &&
                           levels[j] <= static_cast<int>(ComputerLevel::Hard);
        seats.level[j] = known ? static_cast<ComputerLevel>(levels[j]) : ComputerLevel::Normal;
    }
    shell.chosenSeats = seats;
    shell.seatsChosen = true;
    return matchOnBoard() ? 0 : 1;
}

// Called by the page's form: the marks are drawn from the next frame on.
extern "C" EMSCRIPTEN_KEEPALIVE void plovenShowMarks(int shown) {
    sceneOptions.marks = shown != 0;
}

// Called by the page's touch buttons: a press or a release of a key in the table that the keyboard fills.
extern "C" EMSCRIPTEN_KEEPALIVE void plovenTouchKey(int code, int down) {
    if (code > 0) {
        setKey(shell.keys, static_cast<KeyCode>(code), down != 0);
    }
}

int main(int argc, char** argv) {
    startClock();
    chooseOptions(argc - 1, argv + 1);
    emscripten_set_window_title(gameWindowTitle);
    if (!createContext()) {
        showError("Error Creating OpenGL Window");
        return 0;
    }
    emscripten_set_keydown_callback(canvasTarget, nullptr, EM_FALSE, onKey);
    emscripten_set_keyup_callback(canvasTarget, nullptr, EM_FALSE, onKey);
    emscripten_set_webglcontextlost_callback(canvasTarget, nullptr, EM_FALSE, onContextLost);
    emscripten_set_webglcontextrestored_callback(canvasTarget, nullptr, EM_FALSE, onContextRestored);
    if (!startPass()) {
        return 0;
    }
    emscripten_set_main_loop(animationFrame, 0, EM_FALSE);
    return 0;
}

// The Linux shell's window, context, display mode, posted messages and window procedure on SDL's offscreen
// driver, which renders with Mesa and offers one 1024 x 768 mode.
#include "render/gl.h"
#include "shell/window_sdl.h"
#include "tests/support/message_effect.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The mode cases ask for exactly the driver's own size, so the depth is the one thing that differs
// between them, and the full-screen case gets a switch that is granted.
constexpr int offscreenWidth = 1024;
constexpr int offscreenHeight = 768;

// Fills the handler slot at registration. The tests that need an event acted on call windowProc
// themselves, so nothing here depends on what this one does.
void noEvent(WindowRecord&, const SDL_Event&) {}

// Removes both display variables first, so a desktop session on the machine running the tests
// cannot supply a visible driver. SDL reads these when its video side starts, so the call has to
// come before registerWindowClass. The environment belongs to the process and stays changed after
// the test.
void useDriver(const char* driver) {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    if (driver != nullptr) {
        setenv("SDL_VIDEODRIVER", driver, 1);
    } else {
        unsetenv("SDL_VIDEODRIVER");
    }
}

struct DriverCase {
    // nullptr means the variable is removed altogether, which is the case where nobody named a
    // driver.
    const char* askedFor;
    bool registered;
};

TEST(RegisterWindowClass, AnInvisibleDriverCountsOnlyWhenAskedFor) {
    const DriverCase cases[] = {{"offscreen", true}, {"dummy", true}, {nullptr, false}};
    for (const DriverCase& c : cases) {
        useDriver(c.askedFor);
        AppRecord app = {nullptr, "OpenGL"};
        // The capture has to be closed by GetCapturedStderr before another begins, because
        // googletest allows one stderr capture at a time. That is why each pass opens and closes
        // its own.
        testing::internal::CaptureStderr();
        bool registered = registerWindowClass(app, noEvent);
        std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(registered, c.registered) << (c.askedFor ? c.askedFor : "no driver asked for");
        // This matters for the refused case: registration returns false and leaves the report to
        // its caller, so printing it here too would show the message twice.
        EXPECT_EQ(errors.find("RegisterClassEx Failed!"), std::string::npos) << "the loop says it";
        // Only a registration that succeeded is undone. Undoing it inside the loop lets the next
        // case choose its driver afresh.
        if (registered) {
            unregisterWindowClass(app);
        }
    }
}

class ShellWindow : public ::testing::Test {
  protected:
    // The record is described with this table and creation clears it, so the table has to live as
    // long as the window. As a fixture member it outlasts TearDown.
    KeyTable keys{};
    AppRecord app{nullptr, "OpenGL"};
    WindowRecord window{};

    void SetUp() override {
        useDriver("offscreen");
        // Fills in the defaults, so a test that wants another size or depth sets it after SetUp
        // and before create().
        describeGameWindow(window, app, keys);
        // A fatal failure here skips the test body, but googletest still runs TearDown.
        ASSERT_TRUE(registerWindowClass(app, noEvent));
    }

    void TearDown() override {
        // Some tests have destroyed the window already, so this call relies on destroyGameWindow
        // accepting a record whose handles are null.
        destroyGameWindow(window);
        unregisterWindowClass(app);
    }

    // The fullScreen flag goes in as the request and comes out as the result: a refused switch
    // leaves it false. Standard error is captured even when the caller passes no string, so the
    // error text stays out of the test log.
    bool create(bool fullScreen, std::string* errors = nullptr) {
        window.fullScreen = fullScreen;
        testing::internal::CaptureStderr();
        bool created = createGameWindow(window);
        std::string captured = testing::internal::GetCapturedStderr();
        if (errors != nullptr) {
            *errors = captured;
        }
        return created;
    }

    // Empties the queue through the same filter the tests examine. Creating or resizing a window
    // queues events of its own, so a test that expects an exact sequence drains first.
    void drain() {
        SDL_Event event;
        while (peekMessage(window, event)) {
        }
    }
};

struct ModeCase {
    std::int32_t width;
    std::int32_t height;
    std::int32_t bits;
    bool switched;
};

// This driver takes any size, so only the depth can refuse here; a refused size is checked under Xvfb.
TEST_F(ShellWindow, SwitchDisplayModeWantsThirtyTwoBitsPerPixel) {
    const ModeCase cases[] = {
        {offscreenWidth, offscreenHeight, 32, true},
        {offscreenWidth, offscreenHeight, 24, false},
        {offscreenWidth, offscreenHeight, 16, false},
    };
    for (const ModeCase& c : cases) {
        EXPECT_EQ(switchDisplayMode(c.width, c.height, c.bits), c.switched) << c.bits;
    }
}

TEST_F(ShellWindow, RefusedSwitchGivesAWindowedWindowWithAFreshContext) {
    // Sixteen bits is a depth switchDisplayMode refuses, which forces the fallback while the
    // record keeps its default 640 x 480. The two held keys, one of them the last entry of the
    // table, show that creation clears it to the end.
    window.colorBits = 16;
    keys[32] = 1;
    keys[255] = 1;
    std::string errors;
    ASSERT_TRUE(create(true, &errors));
    EXPECT_NE(errors.find("Error: Mode Switch Failed.\nRunning In Windowed Mode.\n"), std::string::npos)
        << errors;
    EXPECT_FALSE(window.fullScreen);
    EXPECT_TRUE(window.visible);
    ASSERT_NE(window.handles.windowHandle, nullptr);
    // SDL has no separate device context, so that slot repeats the window pointer.
    EXPECT_EQ(window.handles.deviceContext, window.handles.windowHandle);
    ASSERT_NE(window.handles.glContext, nullptr);
    EXPECT_EQ(SDL_GL_GetCurrentContext(), window.handles.glContext);
    // SDL's desktop full-screen flag contains this bit too, so a zero here rules out both kinds of
    // full-screen.
    EXPECT_EQ(SDL_GetWindowFlags(window.handles.windowHandle) & SDL_WINDOW_FULLSCREEN, 0u);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window.handles.windowHandle, &width, &height);
    EXPECT_EQ(std::vector<int>({width, height}), std::vector<int>({640, 480})) << "client area";
    EXPECT_EQ(keys[32], 0);
    EXPECT_EQ(keys[255], 0);

    // TearDown destroys the window once more after this. The handles set to null are what make the
    // second call harmless.
    destroyGameWindow(window);
    EXPECT_EQ(window.handles.windowHandle, nullptr);
    EXPECT_EQ(window.handles.deviceContext, nullptr);
    EXPECT_EQ(window.handles.glContext, nullptr);
    EXPECT_EQ(SDL_GL_GetCurrentContext(), nullptr);
}

TEST_F(ShellWindow, FullScreenHidesTheCursorUntilTheWindowGoes) {
    // The default size is replaced by the driver's own mode, at the default depth, so the switch
    // succeeds and no fallback message is printed.
    window.width = offscreenWidth;
    window.height = offscreenHeight;
    std::string errors;
    ASSERT_TRUE(create(true, &errors));
    EXPECT_EQ(errors, "");
    EXPECT_TRUE(window.fullScreen);
    EXPECT_NE(SDL_GetWindowFlags(window.handles.windowHandle) & SDL_WINDOW_FULLSCREEN, 0u);
    // The cursor's visibility belongs to SDL as a whole and not to the window, so it would stay
    // hidden after the window is gone unless destroying turned it on again.
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    destroyGameWindow(window);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    EXPECT_TRUE(window.fullScreen) << "kept for the loop to overwrite";
}

TEST_F(ShellWindow, DestroyingNoWindowOnlyRestoresWhatFullScreenChanged) {
    const bool modes[] = {false, true};
    for (bool fullScreen : modes) {
        // Hidden by hand on each pass so that both outcomes can be told apart: with fullScreen
        // false it must stay hidden, with true it must come back, although no window exists in
        // either pass.
        SDL_ShowCursor(SDL_DISABLE);
        window.fullScreen = fullScreen;
        destroyGameWindow(window);
        EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), fullScreen ? SDL_ENABLE : SDL_DISABLE) << fullScreen;
        EXPECT_EQ(window.handles.windowHandle, nullptr);
    }
}

struct ViewportCase {
    std::int32_t width;
    std::int32_t height;
};

TEST_F(ShellWindow, ReshapeViewportStretchesTheScreenSpaceOverTheClient) {
    ASSERT_TRUE(create(false));
    // The last two sizes are the degenerate ones. The projection expected below is the same for
    // each case because it comes from the 640 x 480 screen space, so a client height of 0 must not
    // disturb it.
    const ViewportCase cases[] = {{640, 480}, {800, 600}, {640, 0}, {1, 1}};
    for (const ViewportCase& c : cases) {
        // Both matrices are spoiled and the texture matrix is left selected, so the checks pass
        // only if reshapeViewport selects and reloads each matrix itself. Had it multiplied onto
        // the old projection, the first entry would be 6/640 and not 2/640.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glScalef(3.0f, 3.0f, 3.0f);
        glMatrixMode(GL_MODELVIEW);
        glTranslatef(5.0f, 5.0f, 0.0f);
        glMatrixMode(GL_TEXTURE);
        reshapeViewport(c.width, c.height);
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), std::vector<GLint>({0, 0, c.width, c.height}));
        GLint mode = 0;
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        EXPECT_EQ(mode, GL_MODELVIEW);
        GLfloat projection[16];
        glGetFloatv(GL_PROJECTION_MATRIX, projection);
        // OpenGL stores matrices by column: entries 0 and 5 scale x and y, 12 and 13 move them. So
        // x = 0 gives -1 and x = 640 gives 640 * 2/640 - 1 = 1, and likewise y = 0 is the bottom
        // edge and y = 480 the top.
        EXPECT_FLOAT_EQ(projection[0], 2.0f / 640.0f);
        EXPECT_FLOAT_EQ(projection[5], 2.0f / 480.0f);
        EXPECT_FLOAT_EQ(projection[12], -1.0f);
        EXPECT_FLOAT_EQ(projection[13], -1.0f);
        GLfloat modelview[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
        // Entry 12 is the x translation and would still hold the 5 from above if the modelview
        // matrix had not been reset.
        EXPECT_FLOAT_EQ(modelview[12], 0.0f);
        EXPECT_FLOAT_EQ(modelview[0], 1.0f);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

TEST_F(ShellWindow, PeekTakesOnlyWhatIsMeantForTheGameWindow) {
    ASSERT_TRUE(create(false));
    // The events of the window's own creation would otherwise come ahead of the four queued below
    // and break the expected order.
    drain();
    SDL_Event stray = {};
    stray.type = SDL_KEYDOWN;
    // An id this window does not have, standing for a key meant for another window.
    stray.key.windowID = SDL_GetWindowID(window.handles.windowHandle) + 1000;
    SDL_PushEvent(&stray);
    SDL_Event ours = stray;
    ours.key.windowID = SDL_GetWindowID(window.handles.windowHandle);
    SDL_PushEvent(&ours);
    // A quit event carries no window id, so a filter that compared ids alone would lose it.
    SDL_Event quit = {};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    postMessage(window, PostedMessage::ToggleFullScreen);

    SDL_Event event;
    // ASSERT and not EXPECT, because the checks after it read an event that is filled in only when
    // the peek succeeds.
    ASSERT_TRUE(peekMessage(window, event));
    EXPECT_EQ(event.type, static_cast<Uint32>(SDL_KEYDOWN));
    EXPECT_EQ(event.key.windowID, ours.key.windowID) << "the stray key is dropped";
    ASSERT_TRUE(peekMessage(window, event));
    EXPECT_EQ(event.type, static_cast<Uint32>(SDL_QUIT)) << "the application's own events pass";
    ASSERT_TRUE(peekMessage(window, event));
    EXPECT_TRUE(isPostedMessage(event, PostedMessage::ToggleFullScreen));
    EXPECT_FALSE(isPostedMessage(event, PostedMessage::Quit));
    // Four events went in and three came out, so the stray one was removed from the queue and not
    // left to be met again.
    EXPECT_FALSE(peekMessage(window, event));
}

// Short names for the queued events, so that what was pushed and what was taken compare as plain
// lists. FocusLostElsewhere appears only among the pushed ones: the peek drops it as another
// window's event.
enum class Queued { KeyUp, KeyDown, FocusLost, FocusGained, FocusLostElsewhere };

struct FocusCase {
    std::vector<Queued> pushed;
    std::vector<Queued> taken;
};

// SDL releases the held keys just before it reports the focus lost; only those releases are dropped.
TEST_F(ShellWindow, PeekDropsTheReleasesMadeUpWhenTheFocusGoes) {
    ASSERT_TRUE(create(false));
    Uint32 ours = SDL_GetWindowID(window.handles.windowHandle);
    // In the third case a key press stands between the release and the loss, so the release is a
    // real one and all three events pass. In the fifth the loss belongs to another window: it is
    // dropped, and the release before it is kept.
    const FocusCase cases[] = {
        {{Queued::KeyUp, Queued::FocusLost}, {Queued::FocusLost}},
        {{Queued::KeyUp, Queued::KeyUp, Queued::FocusLost}, {Queued::FocusLost}},
        {{Queued::KeyUp, Queued::KeyDown, Queued::FocusLost},
         {Queued::KeyUp, Queued::KeyDown, Queued::FocusLost}},
        {{Queued::KeyUp, Queued::FocusGained}, {Queued::KeyUp, Queued::FocusGained}},
        {{Queued::KeyUp, Queued::FocusLostElsewhere}, {Queued::KeyUp}},
        {{Queued::KeyUp}, {Queued::KeyUp}},
    };
    for (const FocusCase& c : cases) {
        drain();
        for (Queued kind : c.pushed) {
            SDL_Event event = {};
            // SDL_Event is a union, so each branch fills only the member that matches the type it
            // sets.
            if (kind == Queued::KeyUp || kind == Queued::KeyDown) {
                event.type = kind == Queued::KeyUp ? SDL_KEYUP : SDL_KEYDOWN;
                event.key.windowID = ours;
                event.key.keysym.sym = SDLK_SPACE;
            } else {
                event.type = SDL_WINDOWEVENT;
                event.window.event =
                    kind == Queued::FocusGained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
                event.window.windowID = kind == Queued::FocusLostElsewhere ? ours + 1000 : ours;
            }
            SDL_PushEvent(&event);
        }
        std::vector<Queued> taken;
        SDL_Event event;
        // Events of other kinds are skipped without being recorded, so a window event that SDL
        // adds by itself does not spoil the comparison.
        while (peekMessage(window, event)) {
            if (event.type == SDL_KEYUP || event.type == SDL_KEYDOWN) {
                taken.push_back(event.type == SDL_KEYUP ? Queued::KeyUp : Queued::KeyDown);
            } else if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                taken.push_back(Queued::FocusGained);
            } else if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                taken.push_back(Queued::FocusLost);
            }
        }
        EXPECT_EQ(taken, c.taken) << "case with " << c.pushed.size() << " events pushed";
    }
}

TEST_F(ShellWindow, AQuitPostedToTheLastWindowDoesNotEndTheNext) {
    ASSERT_TRUE(create(false));
    // Left unread on purpose: it is still waiting when its window is destroyed.
    postMessage(window, PostedMessage::Quit);
    destroyGameWindow(window);
    ASSERT_TRUE(create(false));
    SDL_Event event;
    // Besides looking for the old quit, this loop uses up the events of the second creation, so
    // the next peek meets the newly posted message first.
    while (peekMessage(window, event)) {
        EXPECT_FALSE(isPostedMessage(event, PostedMessage::Quit));
    }
    // Shows that the stale message was dropped for its age and not because quits are ignored: one
    // posted to the new window arrives.
    postMessage(window, PostedMessage::Quit);
    ASSERT_TRUE(peekMessage(window, event));
    EXPECT_TRUE(isPostedMessage(event, PostedMessage::Quit));
}

struct EventCase {
    const char* name;
    SDL_Event event;
    // The client size the window has when the event comes.
    int clientWidth;
    int clientHeight;
    MessageEffect effect;
};

// The window id stays 0 here. The loop that runs the cases fills it in, since the window does not
// exist while the helpers are being written into a table by themselves.
SDL_Event keyEvent(Uint32 type, SDL_Keycode key, Uint16 modifiers = KMOD_NONE) {
    SDL_Event event = {};
    event.type = type;
    event.key.keysym.sym = key;
    event.key.keysym.mod = modifiers;
    return event;
}

SDL_Event windowEvent(Uint8 kind) {
    SDL_Event event = {};
    event.type = SDL_WINDOWEVENT;
    event.window.event = kind;
    return event;
}

SDL_Event applicationQuit() {
    SDL_Event event = {};
    event.type = SDL_QUIT;
    return event;
}

// The toggle as the pump hands it on: the message posted and taken back off the queue.
SDL_Event postedToggle(const WindowRecord& window) {
    postMessage(window, PostedMessage::ToggleFullScreen);
    SDL_Event event = {};
    // EXPECT is used because ASSERT needs a function that returns void. The peek takes whatever is
    // first, so the caller has to drain the queue beforehand.
    EXPECT_TRUE(peekMessage(window, event));
    return event;
}

// Space starts each case held; the keys asked about are Space and Left.
TEST_F(ShellWindow, TheWindowProcedureActsOnEachEventAsTheMessageTableSays) {
    ASSERT_TRUE(create(false));
    const std::vector<GLint> created = {0, 0, 640, 480};
    // The state each case starts from: Space (32) held and Left (37) up. A release that is ignored
    // therefore leaves 32 at 1, and a press that is ignored leaves 37 at 0.
    const std::vector<std::pair<int, std::int32_t>> untouched = {{32, 1}, {37, 0}};
    // Alt alone makes a key a system key, which leaves the table as it was. AltGr reports Alt
    // together with Ctrl, so that key counts as an ordinary one and sets entry 37.
    const EventCase cases[] = {
        {"key down",
         keyEvent(SDL_KEYDOWN, SDLK_LEFT),
         640,
         480,
         {{{32, 1}, {37, 1}}, true, created, false, true, true}},
        {"key up",
         keyEvent(SDL_KEYUP, SDLK_SPACE),
         640,
         480,
         {{{32, 0}, {37, 0}}, true, created, false, true, true}},
        {"key under Alt alone, a system key",
         keyEvent(SDL_KEYDOWN, SDLK_LEFT, KMOD_LALT),
         640,
         480,
         {untouched, true, created, false, true, true}},
        {"release under Alt alone",
         keyEvent(SDL_KEYUP, SDLK_SPACE, KMOD_LALT),
         640,
         480,
         {untouched, true, created, false, true, true}},
        {"key under AltGr",
         keyEvent(SDL_KEYDOWN, SDLK_LEFT, KMOD_LALT | KMOD_LCTRL),
         640,
         480,
         {{{32, 1}, {37, 1}}, true, created, false, true, true}},
        {"F10, a system key",
         keyEvent(SDL_KEYDOWN, SDLK_F10),
         640,
         480,
         {untouched, true, created, false, true, true}},
        {"key without a code",
         keyEvent(SDL_KEYUP, SDLK_AUDIOPLAY),
         640,
         480,
         {untouched, true, created, false, true, true}},
        {"restored",
         windowEvent(SDL_WINDOWEVENT_RESTORED),
         800,
         600,
         {untouched, true, {0, 0, 800, 600}, false, true, true}},
        {"maximised",
         windowEvent(SDL_WINDOWEVENT_MAXIMIZED),
         1024,
         740,
         {untouched, true, {0, 0, 1024, 740}, false, true, true}},
        {"resized to one pixel high",
         windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED),
         640,
         1,
         {untouched, true, {0, 0, 640, 1}, false, true, true}},
        {"minimised",
         windowEvent(SDL_WINDOWEVENT_MINIMIZED),
         640,
         480,
         {untouched, false, created, false, true, true}},
        {"focus lost",
         windowEvent(SDL_WINDOWEVENT_FOCUS_LOST),
         640,
         480,
         {untouched, true, created, false, true, true}},
        {"window closed",
         windowEvent(SDL_WINDOWEVENT_CLOSE),
         640,
         480,
         {untouched, true, created, true, false, true}},
        {"application quit", applicationQuit(), 640, 480, {untouched, true, created, true, false, true}},
    };
    // Copied into a vector because the toggle has to be made from a live window and queue, and
    // because the loop writes the window id into each event.
    std::vector<EventCase> all(std::begin(cases), std::end(cases));
    drain();
    all.push_back({"toggle", postedToggle(window), 640, 480, {untouched, true, created, true, true, false}});
    for (EventCase& c : all) {
        SCOPED_TRACE(c.name);
        drain();
        keys[32] = 1;
        keys[37] = 0;
        window.visible = true;
        // The window events made above carry no size, so an expected viewport such as 800 x 600
        // can only come from the window itself. The events this resize queues are not handed to
        // windowProc.
        SDL_SetWindowSize(window.handles.windowHandle, c.clientWidth, c.clientHeight);
        // Puts the viewport back to the created size after the resize, so a case that should not
        // touch it can be told from one that does.
        reshapeViewport(640, 480);
        shellLoop.keepRunning = true;
        // Both flags start true so that a change shows as false: closing clears the first, the
        // toggle clears the second.
        shellLoop.fullScreenRequest = true;
        // Written through the window member whatever the type, which works because SDL keeps the
        // id at the same place in key, window and user events. A quit event has no such field and
        // ignores it.
        c.event.window.windowID = SDL_GetWindowID(window.handles.windowHandle);
        windowProc(window, c.event);
        bool quitPosted = false;
        SDL_Event event;
        while (peekMessage(window, event)) {
            // Once seen, the quit stays recorded while the loop goes on to empty the queue for the
            // next case.
            quitPosted = quitPosted || isPostedMessage(event, PostedMessage::Quit);
        }
        expectEffect(c.effect, window, quitPosted);
    }
}

} // namespace

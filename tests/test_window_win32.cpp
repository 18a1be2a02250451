// The Win32 shell under Wine on a screen of its own: the window class, the windows of each case with their
// styles and sizes, the error boxes, and the window procedure's message table over real messages sent to a
// real game window with its GL context.
#include "render/gl.h"
#include "shell/shell.h"
#include "tests/support/message_effect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// The suite is meant to run on a screen of either width. The two derived fixtures below compare
// the real width with these and skip the tests that do not belong.
constexpr int fittingScreenWidth = 640;
constexpr int largerScreenWidth = 1024;

// The key table with guards on both sides, so that a write outside its 256 entries shows.
struct GuardedKeys {
    // Sixteen entries on each side of the table: index -1 lands in the last of these, and index
    // 256 in the first of those after it.
    std::int32_t before[16];
    KeyTable keys;
    std::int32_t after[16];
};

// The key table holds 0 or 1 in these tests, so neither a press nor a release written out of range
// can pass for this value.
constexpr std::int32_t guardValue = 0x5A5A5A5A;

void fillGuards(GuardedKeys& guarded) {
    for (int i = 0; i < 16; ++i) {
        guarded.before[i] = guardValue;
        guarded.after[i] = guardValue;
    }
}

bool guardsIntact(const GuardedKeys& guarded) {
    for (int i = 0; i < 16; ++i) {
        if (guarded.before[i] != guardValue || guarded.after[i] != guardValue) {
            return false;
        }
    }
    return true;
}

int screenWidth() {
    return GetSystemMetrics(SM_CXSCREEN);
}

// The cursor's display count; it shows while the count is 0 or more.
int cursorCount() {
    // ShowCursor returns the count after its change, so hiding once and adding 1 gives the count
    // before: from 0 it returns -1, and the result is 0. The second call puts the count back.
    int count = ShowCursor(FALSE) + 1;
    ShowCursor(TRUE);
    return count;
}

// Answers every message box of the process from another thread, as a player would, and keeps what each
// said. A box's text is its static control 0xFFFF.
class ErrorBoxes {
  public:
    // The watcher starts at once, so the object has to exist before the call that may show a box:
    // a message box blocks the calling thread until someone answers it.
    ErrorBoxes() : watcher([this] { watch(); }) {}
    ~ErrorBoxes() {
        // Set before the join, because the loop ends only on this flag and the join would
        // otherwise wait for ever.
        stopping = true;
        watcher.join();
    }
    // The thread holds a pointer to this object, so a copy would have no watcher of its own.
    ErrorBoxes(const ErrorBoxes&) = delete;
    ErrorBoxes& operator=(const ErrorBoxes&) = delete;

    // "caption|text" of each box answered so far.
    std::vector<std::string> seen() {
        std::vector<std::string> copy;
        {
            // The watcher may be adding an entry at this moment, so the list is copied under the
            // lock and the caller reads its own copy.
            std::lock_guard<std::mutex> hold(lock);
            copy = answered;
        }
        return copy;
    }

  private:
    static constexpr int boxTextId = 0xFFFF;
    // Atomic because the destructor writes it while the watcher reads it, without taking the lock.
    std::atomic<bool> stopping{false};
    std::mutex lock;
    std::vector<std::string> answered;
    // Declared last because members are built in this order: the flag, the lock and the list must
    // be ready before the thread that uses them starts.
    std::thread watcher;

    void watch() {
        while (!stopping) {
            // #32770 is the window class Windows gives its dialog boxes, message boxes among them.
            // Waiting until the box is visible avoids reading it while it is still being built.
            HWND box = FindWindowA("#32770", nullptr);
            if (box != nullptr && IsWindowVisible(box)) {
                char caption[64] = {};
                char text[256] = {};
                GetWindowTextA(box, caption, sizeof caption);
                GetDlgItemTextA(box, boxTextId, text, sizeof text);
                {
                    std::lock_guard<std::mutex> hold(lock);
                    // Recorded before the box is answered. The blocked call can return only after
                    // that, so a test that calls seen() afterwards finds the entry there.
                    answered.push_back(std::string(caption) + "|" + text);
                }
                // Posted as a press of the OK button, so the box closes itself through its own
                // message loop on the thread that owns it.
                PostMessageA(box, WM_COMMAND, IDOK, 0);
                // Waits for the box to go, or the next round would find the same one and record it
                // twice. The flag lets the destructor end this wait as well.
                while (IsWindow(box) && !stopping) {
                    Sleep(5);
                }
            }
            Sleep(5);
        }
    }
};

class Win32Shell : public ::testing::Test {
  protected:
    GuardedKeys guarded{};
    AppRecord app{};
    WindowRecord window{};

    // Runs once for each of the three suites that use this fixture or one derived from it. The
    // class has to be unregistered at the end of each, because registering a name that is still
    // registered is refused.
    static void SetUpTestSuite() {
        AppRecord classApp = {GetModuleHandleA(nullptr), gameWindowClassName};
        ASSERT_TRUE(registerWindowClass(classApp, windowProc));
    }
    static void TearDownTestSuite() {
        AppRecord classApp = {GetModuleHandleA(nullptr), gameWindowClassName};
        unregisterWindowClass(classApp);
    }

    void SetUp() override {
        app = {GetModuleHandleA(nullptr), gameWindowClassName};
        fillGuards(guarded);
        describeGameWindow(window, app, guarded.keys);
        // Each test asks for full-screen itself.
        window.fullScreen = false;
        startClock();
        // shellLoop is shared by the whole process, so both flags are set again for each test and
        // nothing carries over from the one before.
        shellLoop.keepRunning = true;
        shellLoop.fullScreenRequest = true;
    }

    void TearDown() override {
        // The check is needed for more than the handle: with fullScreen set, destroyGameWindow
        // raises the cursor count even when there is no window. A second call after a full-screen
        // test would leave the count one too high.
        if (window.handles.windowHandle != nullptr) {
            destroyGameWindow(window);
        }
        MSG message;
        // Empties the thread's queue so that a quit left over from this test cannot be taken for
        // one posted in the next.
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        }
    }

    // True when a quit message addressed to the game window waits; it is taken off the queue.
    bool takeQuit() {
        MSG message;
        // PeekMessage can also hand over a quit meant for the whole thread, whatever window is
        // asked for. Such a message has no window, so comparing hwnd accepts only one that was
        // posted to the game window.
        return PeekMessageA(&message, window.handles.windowHandle, WM_QUIT, WM_QUIT, PM_REMOVE) &&
               message.hwnd == window.handles.windowHandle;
    }
};

// Windowed windows want the larger screen: on a 640 x 480 one Wine shrinks them to fit. A switch to the
// game's mode wants the fitting screen, where Wine grants it.
class LargerScreen : public Win32Shell {
  protected:
    void SetUp() override {
        // The base set-up comes first because TearDown runs even for a skipped test and needs the
        // record in order.
        Win32Shell::SetUp();
        if (screenWidth() != largerScreenWidth) {
            GTEST_SKIP() << "runs on the larger screen";
        }
    }
};

class FittingScreen : public Win32Shell {
  protected:
    void SetUp() override {
        Win32Shell::SetUp();
        // The same check for the other width. On a screen of any third width both groups are
        // skipped and only the plain Win32Shell tests run.
        if (screenWidth() != fittingScreenWidth) {
            GTEST_SKIP() << "runs on the fitting screen";
        }
    }
};

TEST_F(Win32Shell, TheClassIsRegisteredAsDescribed) {
    WNDCLASSEXA registered = {};
    registered.cbSize = sizeof registered;
    ASSERT_TRUE(GetClassInfoExA(GetModuleHandleA(nullptr), "OpenGL", &registered));
    // CS_OWNDC gives each window one device context for its whole life, so the pixel format and
    // the GL context stay tied to the same one.
    EXPECT_EQ(registered.style, static_cast<UINT>(CS_HREDRAW | CS_VREDRAW | CS_OWNDC));
    EXPECT_EQ(registered.lpfnWndProc, windowProc);
    // System cursors are shared, so loading the arrow again gives the same handle and the two can
    // be compared.
    EXPECT_EQ(registered.hCursor, LoadCursorA(nullptr, IDC_ARROW));
    // The brush slot holds a small number and not a brush handle. The cast goes through INT_PTR to
    // widen it to the size of a pointer first.
    EXPECT_EQ(registered.hbrBackground, reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(9)));
    EXPECT_EQ(registered.hIcon, nullptr);
    EXPECT_EQ(registered.lpszMenuName, nullptr);
    EXPECT_EQ(registered.cbClsExtra, 0);
    EXPECT_EQ(registered.cbWndExtra, 0);
}

// The loop says so: a box here would come twice.
TEST_F(Win32Shell, ASecondRegistrationIsRefusedWithoutABox) {
    // The suite's own set-up has already registered this name, so the attempt below is bound to
    // fail. If a box did appear, the watcher would answer and record it, and the test would fail
    // without hanging.
    ErrorBoxes boxes;
    AppRecord again = {GetModuleHandleA(nullptr), gameWindowClassName};
    EXPECT_FALSE(registerWindowClass(again, windowProc));
    EXPECT_EQ(boxes.seen(), std::vector<std::string>());
}

LONG_PTR styleBits(DWORD style) {
    // Wine and Windows add state bits (visible, clipping) to what was asked for.
    return static_cast<LONG_PTR>(style & ~(WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN));
}

TEST_F(LargerScreen, AWindowedWindowHasAFramedClientOfTheGameSizeAtTheOrigin) {
    window.fullScreen = false;
    ASSERT_TRUE(createGameWindow(window));
    EXPECT_EQ(styleBits(GetWindowLongPtrA(window.handles.windowHandle, GWL_STYLE)), WS_OVERLAPPEDWINDOW);
    // The mask includes the topmost bit so that its absence is checked along with the presence of
    // the other.
    EXPECT_EQ(GetWindowLongPtrA(window.handles.windowHandle, GWL_EXSTYLE) & (WS_EX_APPWINDOW | WS_EX_TOPMOST),
              WS_EX_APPWINDOW);
    RECT client = {};
    GetClientRect(window.handles.windowHandle, &client);
    // The client area is exactly 640 x 480, so the frame and caption lie outside it and the whole
    // window is larger.
    EXPECT_EQ(client.right, 640);
    EXPECT_EQ(client.bottom, 480);
    RECT outer = {};
    GetWindowRect(window.handles.windowHandle, &outer);
    EXPECT_EQ(outer.left, 0);
    EXPECT_EQ(outer.top, 0);
    EXPECT_TRUE(window.visible);
    EXPECT_TRUE(IsWindowVisible(window.handles.windowHandle));
    EXPECT_EQ(wglGetCurrentContext(), window.handles.glContext);
    EXPECT_EQ(wglGetCurrentDC(), window.handles.deviceContext);
    EXPECT_EQ(currentViewport(), std::vector<GLint>({0, 0, 640, 480}));
}

TEST_F(LargerScreen, TheRecordRidesInThePointerSizedUserData) {
    window.fullScreen = false;
    ASSERT_TRUE(createGameWindow(window));
    // The record lies in the image, above 4 GB on 64-bit: a 32-bit slot would cut it.
    EXPECT_EQ(GetWindowLongPtrA(window.handles.windowHandle, GWLP_USERDATA),
              reinterpret_cast<LONG_PTR>(&window));
}

TEST_F(LargerScreen, EveryCreationClearsTheKeyTable) {
    // Neither entry is 0 beforehand, and one is the last of the table, so a clear that stopped
    // short would show. The guards show one that ran past the end.
    guarded.keys[32] = 1;
    guarded.keys[255] = 1;
    window.fullScreen = false;
    ASSERT_TRUE(createGameWindow(window));
    EXPECT_EQ(guarded.keys[32], 0);
    EXPECT_EQ(guarded.keys[255], 0);
    EXPECT_TRUE(guardsIntact(guarded));
}

TEST_F(LargerScreen, DestroyingReleasesEverythingInReverseAndCreatingAgainGivesNewHandles) {
    window.fullScreen = false;
    ASSERT_TRUE(createGameWindow(window));
    // Kept aside because destroying sets the record's handle to null, and the old value is needed
    // to ask whether that window still exists.
    HWND first = window.handles.windowHandle;
    destroyGameWindow(window);
    EXPECT_EQ(window.handles.windowHandle, nullptr);
    EXPECT_EQ(window.handles.deviceContext, nullptr);
    EXPECT_EQ(window.handles.glContext, nullptr);
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
    EXPECT_FALSE(IsWindow(first));
    // The same record is used again without being described a second time, as the loop needs when
    // it changes between windowed and full-screen.
    ASSERT_TRUE(createGameWindow(window));
    EXPECT_TRUE(IsWindow(window.handles.windowHandle));
    EXPECT_NE(window.handles.glContext, nullptr);
    EXPECT_EQ(wglGetCurrentContext(), window.handles.glContext);
}

// On a larger screen Wine refuses the 640 x 480 mode.
TEST_F(LargerScreen, ARefusedSwitchSaysSoAndGivesAFramedWindowOfTheGameSizeOutside) {
    // Confirms what the rest depends on: this screen really refuses the mode, so the creation
    // below has to take the fallback.
    EXPECT_FALSE(switchDisplayMode(640, 480, 32));
    int cursorBefore = cursorCount();
    {
        // The watcher lives only for this block, and it has to be running before the creation,
        // which stops at the error box until it is answered.
        ErrorBoxes boxes;
        window.fullScreen = true;
        ASSERT_TRUE(createGameWindow(window));
        EXPECT_EQ(boxes.seen(),
                  std::vector<std::string>({"Error|Mode Switch Failed.\nRunning In Windowed Mode."}));
    }
    EXPECT_FALSE(window.fullScreen);
    EXPECT_EQ(styleBits(GetWindowLongPtrA(window.handles.windowHandle, GWL_STYLE)), WS_OVERLAPPEDWINDOW);
    EXPECT_EQ(GetWindowLongPtrA(window.handles.windowHandle, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    RECT outer = {};
    GetWindowRect(window.handles.windowHandle, &outer);
    // Here the outer window is 640 x 480, while a window asked for as windowed has a client of
    // that size. The fallback does not add room for the frame.
    EXPECT_EQ(std::vector<LONG>({outer.left, outer.top, outer.right, outer.bottom}),
              std::vector<LONG>({0, 0, 640, 480}));
    RECT client = {};
    GetClientRect(window.handles.windowHandle, &client);
    EXPECT_LT(client.bottom, 480) << "the caption lies inside the 640 x 480";
    EXPECT_EQ(currentViewport(), std::vector<GLint>({0, 0, 640, 480})) << "whatever the client's real size";
    // The refusal clears fullScreen before the cursor would be hidden, so the later destroy finds
    // nothing to restore and the count stays level in both checks.
    EXPECT_EQ(cursorCount(), cursorBefore) << "the cursor stays";
    destroyGameWindow(window);
    EXPECT_EQ(cursorCount(), cursorBefore) << "nothing to give back";
}

// On a screen of the game's size Wine grants the switch.
TEST_F(FittingScreen, AGrantedSwitchGivesATopmostPopupAndHidesTheCursorUntilTheWindowGoes) {
    // The count is compared with its value before, since the starting value depends on the machine
    // and on earlier tests.
    int cursorBefore = cursorCount();
    window.fullScreen = true;
    ASSERT_TRUE(createGameWindow(window));
    EXPECT_TRUE(window.fullScreen);
    // A popup has no frame or caption, which is why the outer rectangle below equals the game's
    // size and no client size needs checking.
    EXPECT_EQ(styleBits(GetWindowLongPtrA(window.handles.windowHandle, GWL_STYLE)), WS_POPUP);
    EXPECT_EQ(GetWindowLongPtrA(window.handles.windowHandle, GWL_EXSTYLE) & (WS_EX_APPWINDOW | WS_EX_TOPMOST),
              WS_EX_APPWINDOW | WS_EX_TOPMOST);
    RECT outer = {};
    GetWindowRect(window.handles.windowHandle, &outer);
    EXPECT_EQ(std::vector<LONG>({outer.left, outer.top, outer.right, outer.bottom}),
              std::vector<LONG>({0, 0, 640, 480}));
    EXPECT_EQ(cursorCount(), cursorBefore - 1) << "hidden";
    destroyGameWindow(window);
    EXPECT_EQ(cursorCount(), cursorBefore) << "shown again";
    EXPECT_TRUE(window.fullScreen) << "kept for the loop to overwrite";
}

TEST_F(Win32Shell, DestroyingNoWindowOnlyGivesBackWhatFullScreenTook) {
    const bool modes[] = {false, true};
    for (bool fullScreen : modes) {
        // Read afresh in each pass, so the second does not depend on what the first left behind.
        int before = cursorCount();
        window.fullScreen = fullScreen;
        destroyGameWindow(window);
        EXPECT_EQ(cursorCount(), before + (fullScreen ? 1 : 0)) << fullScreen;
        EXPECT_EQ(window.handles.windowHandle, nullptr);
        if (fullScreen) {
            // No window had hidden the cursor, so the destroy above raised the count by one too
            // many. This takes it back and keeps the later cursor tests level.
            ShowCursor(FALSE);
        }
    }
}

struct MessageCase {
    const char* name;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    // What the procedure returns through SendMessage. It tells a message that was answered with 0
    // from one passed on, such as the text length, which comes back as the length of the title.
    LRESULT result;
    MessageEffect effect;
};

TEST_F(LargerScreen, TheWindowProcedureActsOnEachMessageAsItsTableSays) {
    const std::vector<GLint> created = {0, 0, 640, 480};
    // Entry 0 is watched because a code cut to eight bits would land there: 256 and 0x1000 both
    // have a low byte of 0.
    const std::vector<std::pair<int, std::int32_t>> untouched = {{32, 0}, {255, 0}, {0, 0}};
    // The cases share one window, so their order matters. Closing posts a quit and clears the
    // running flag but leaves the window in place, or the cases after it would have nothing to
    // send to. The close and minimise commands reach the same results because the default
    // procedure turns them into WM_CLOSE and a WM_SIZE message.
    const MessageCase cases[] = {
        {"key down", WM_KEYDOWN, 32, 0, 0, {{{32, 1}, {255, 0}}, true, created, false, true, true}},
        {"key down, the last entry",
         WM_KEYDOWN,
         255,
         0,
         0,
         {{{255, 1}, {32, 0}}, true, created, false, true, true}},
        {"key down past the table", WM_KEYDOWN, 256, 0, 0, {untouched, true, created, false, true, true}},
        {"key up past the table", WM_KEYUP, 0x1000, 0, 0, {untouched, true, created, false, true, true}},
        {"key down whose code 32 bits would cut to Space",
         WM_KEYDOWN,
         (WPARAM{1} << 32) + 32,
         0,
         0,
         {untouched, true, created, false, true, true}},
        {"system key down", WM_SYSKEYDOWN, 32, 0, 0, {untouched, true, created, false, true, true}},
        {"restored",
         WM_SIZE,
         SIZE_RESTORED,
         MAKELPARAM(800, 600),
         0,
         {untouched, true, {0, 0, 800, 600}, false, true, true}},
        {"maximised",
         WM_SIZE,
         SIZE_MAXIMIZED,
         MAKELPARAM(320, 240),
         0,
         {untouched, true, {0, 0, 320, 240}, false, true, true}},
        {"restored to no height",
         WM_SIZE,
         SIZE_RESTORED,
         MAKELPARAM(640, 0),
         0,
         {untouched, true, {0, 0, 640, 0}, false, true, true}},
        {"minimised",
         WM_SIZE,
         SIZE_MINIMIZED,
         MAKELPARAM(0, 0),
         0,
         {untouched, false, created, false, true, true}},
        {"another window shown",
         WM_SIZE,
         SIZE_MAXSHOW,
         MAKELPARAM(100, 100),
         0,
         {untouched, true, created, false, true, true}},
        {"close", WM_CLOSE, 0, 0, 0, {untouched, true, created, true, false, true}},
        {"toggle", WM_USER + 1, 0, 0, 0, {untouched, true, created, true, true, false}},
        {"screen saver", WM_SYSCOMMAND, SC_SCREENSAVE, 0, 0, {untouched, true, created, false, true, true}},
        {"monitor power",
         WM_SYSCOMMAND,
         SC_MONITORPOWER,
         2,
         0,
         {untouched, true, created, false, true, true}},
        {"close command, through the default procedure",
         WM_SYSCOMMAND,
         SC_CLOSE,
         0,
         0,
         {untouched, true, created, true, false, true}},
        {"background never erased", WM_ERASEBKGND, 0, 0, 0, {untouched, true, created, false, true, true}},
        {"anything else, to the default procedure",
         WM_GETTEXTLENGTH,
         0,
         0,
         static_cast<LRESULT>(std::strlen(gameWindowTitle)),
         {untouched, true, created, false, true, true}},
        // Last, as it leaves the window minimised.
        {"minimise command, through the default procedure",
         WM_SYSCOMMAND,
         SC_MINIMIZE,
         0,
         0,
         {untouched, false, created, false, true, true}},
    };
    ASSERT_TRUE(createGameWindow(window));
    for (const MessageCase& c : cases) {
        SCOPED_TRACE(c.name);
        fillGuards(guarded);
        // Clears the keys without touching the guards, so a key pressed in one case is not seen as
        // held in the next.
        std::memset(guarded.keys, 0, sizeof guarded.keys);
        window.visible = true;
        // Undoes the sizes set by earlier cases, so that an unchanged viewport reads as 640 x 480
        // again.
        reshapeViewport(640, 480);
        shellLoop.keepRunning = true;
        shellLoop.fullScreenRequest = true;
        // The window belongs to this thread, so SendMessage calls the procedure directly and
        // returns its result. No message loop has to run.
        LRESULT result = SendMessageA(window.handles.windowHandle, c.message, c.wParam, c.lParam);
        EXPECT_EQ(result, c.result);
        // takeQuit also removes the quit it finds, so a case that posts one does not make the next
        // case appear to have done so.
        expectEffect(c.effect, window, takeQuit());
        EXPECT_TRUE(guardsIntact(guarded));
    }
}

TEST_F(LargerScreen, AKeyUpReleasesWhatAKeyDownHeld) {
    window.fullScreen = false;
    ASSERT_TRUE(createGameWindow(window));
    // Both ends of the table and some codes between them, each pressed and released before the
    // next.
    const int codes[] = {0, 27, 37, 39, 255};
    for (int code : codes) {
        SendMessageA(window.handles.windowHandle, WM_KEYDOWN, code, 0);
        EXPECT_EQ(guarded.keys[code], 1) << code;
        SendMessageA(window.handles.windowHandle, WM_KEYUP, code, 0);
        EXPECT_EQ(guarded.keys[code], 0) << code;
    }
    EXPECT_TRUE(guardsIntact(guarded));
}

// The client size arrives as two unsigned 16-bit halves; a width read as signed would be refused by GL.
TEST_F(LargerScreen, ASizeWithTheHighBitSetIsAWideClientNotANegativeOne) {
    window.fullScreen = false;
    ASSERT_TRUE(createGameWindow(window));
    GLint largest[2] = {};
    // GL quietly limits a viewport to these dimensions, so the expected size depends on the
    // driver: with a limit of 16384, both sides would come out as 16384.
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, largest);
    // Both values have the top bit of their 16-bit half set. Read as signed, 40000 would be 40000
    // - 65536 = -25536, GL would reject the call, and the viewport would keep its old size.
    SendMessageA(window.handles.windowHandle, WM_SIZE, SIZE_RESTORED, MAKELPARAM(40000, 36000));
    std::vector<GLint> box = currentViewport();
    EXPECT_EQ(box[2], std::min<GLint>(40000, largest[0]));
    EXPECT_EQ(box[3], std::min<GLint>(36000, largest[1]));
}

TEST_F(LargerScreen, APaintIsOneFrameThatLeavesTheWindowInvalid) {
    window.fullScreen = false;
    ASSERT_TRUE(createGameWindow(window));
    enterTitle(guarded.keys);
    // Gives the window a region that needs painting, so the last check can tell whether the paint
    // handling left it there.
    InvalidateRect(window.handles.windowHandle, nullptr, FALSE);
    // The first paint sees Space held and the second sees it released. The screen changes only at
    // the second, so the held state is remembered from one frame to the next.
    guarded.keys[keySpace] = 1;
    EXPECT_EQ(SendMessageA(window.handles.windowHandle, WM_PAINT, 0, 0), 0);
    guarded.keys[keySpace] = 0;
    EXPECT_EQ(match.state, ScreenState::Title) << "Space acts on its release, at the next frame";
    EXPECT_EQ(SendMessageA(window.handles.windowHandle, WM_PAINT, 0, 0), 0);
    EXPECT_EQ(match.state, ScreenState::Instructions);
    // Windows keeps sending WM_PAINT while a region is invalid, so leaving it so makes each paint
    // lead to another and keeps the frames coming.
    EXPECT_TRUE(GetUpdateRect(window.handles.windowHandle, nullptr, FALSE)) << "never validated";
}

TEST_F(LargerScreen, BeforeTheRecordIsAttachedEveryMessageGoesToTheDefaultProcedure) {
    // Created without the record: the procedure never gets one, so every message takes the default way.
    HWND bare = CreateWindowExA(0, gameWindowClassName, "bare", WS_OVERLAPPEDWINDOW, 0, 0, 200, 200, nullptr,
                                nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(GetWindowLongPtrA(bare, GWLP_USERDATA), 0);
    SendMessageA(bare, WM_KEYDOWN, 32, 0);
    SendMessageA(bare, WM_SIZE, SIZE_RESTORED, MAKELPARAM(10, 10));
    // The message carries the device context to erase, so a real one is needed. The nonzero answer
    // marks the default procedure, as the game's own handling returns 0 for the same message.
    EXPECT_NE(SendMessageA(bare, WM_ERASEBKGND, reinterpret_cast<WPARAM>(GetDC(bare)), 0), 0)
        << "the default procedure erases with the class brush";
    SendMessageA(bare, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(bare)) << "the default procedure destroys a closed window";
    // The game's own close handling would have cleared this flag, so finding it still set shows
    // that the handling was not reached.
    EXPECT_TRUE(shellLoop.keepRunning);
    EXPECT_TRUE(guardsIntact(guarded));
}

} // namespace

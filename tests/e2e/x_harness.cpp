// Runs the real game under its own Xvfb and drives it like a player: keys through XTest, the screen read
// back. The end-to-end tests and the shell benchmark use it.
#include "x_harness.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/Xfixes.h>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

// Each wait for the server or the window manager gets this allowance anew: the display number, the
// manager's check window and the probe's frame.
constexpr int serverStartTimeoutMs = 10000;
// Allowed once after SIGTERM and once more after SIGKILL, so stopping a stubborn process can take
// twice this.
constexpr int serverStopTimeoutMs = 5000;
constexpr int pollIntervalMs = 5;
// With a sleep of 5 ms between polls, 40 polls put about 200 ms between two map requests of the
// probe.
constexpr int probeRemapPolls = 40;
// A swap that reaches the server after the game has read a key may come from a frame whose pump ran before;
// by the third such swap the game has pumped since.
constexpr int framesToSeeAKey = 3;
constexpr int framesTimeoutMs = 10000;
// Wine reads a new window's X events only after dozens of its frames at first, which a loaded machine may
// take many seconds to draw.
constexpr int readTimeoutMs = 60000;

// Windows that vanish between finding and asking about them must not end the test process.
int ignoreXError(Display*, XErrorEvent*) {
    // Xlib's default handler prints the error and exits. With this one the failed request goes on
    // to report itself through its return value, which the callers check.
    return 0;
}

void sleepMs(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Collects a child that ends within the timeout, polling because waitpid has no time limit of its
// own. An exit with 3 gives status 3, and a death by SIGKILL, signal 9, gives 128 + 9 = 137. When
// the result is false, status is left as it was.
bool reap(pid_t pid, int timeoutMs, int& status) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int raw = 0;
        pid_t done = waitpid(pid, &raw, WNOHANG);
        if (done == pid) {
            status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
            return true;
        }
        // A negative result means there is no such child to wait for, so waiting longer is
        // pointless. The clock is read only after waitpid, so a child that has already ended is
        // collected even with a timeout of 0.
        if (done < 0 || std::chrono::steady_clock::now() > end) {
            return false;
        }
        sleepMs(pollIntervalMs);
    }
}

// Prefers the UTF-8 name that newer toolkits set and falls back on the older WM_NAME. A window
// with neither gives an empty string.
std::string windowName(Display* display, Window window) {
    Atom netWmName = XInternAtom(display, "_NET_WM_NAME", False);
    Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::string name;
    // The length 1024 counts 32-bit units, so up to 4096 bytes of the name are read. A missing
    // property still returns Success, with null data, hence the second test.
    if (XGetWindowProperty(display, window, netWmName, 0, 1024, False, utf8, &type, &format, &count, &after,
                           &data) == Success &&
        data != nullptr) {
        name.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
        return name;
    }
    char* plain = nullptr;
    if (XFetchName(display, window, &plain) != 0 && plain != nullptr) {
        name = plain;
        XFree(plain);
    }
    return name;
}

} // namespace

// Starts Xvfb and connects to it. If the server does not report its number or the connection
// fails, the process is stopped again before false is returned. After true, the caller owns both
// the process and the connection and gives them up with stopXServer.
bool startXServer(const char* screenGeometry, XServer& server, const char* disabledExtension) {
    int ready[2];
    if (pipe(ready) != 0) {
        return false;
    }
    pid_t pid = fork();
    if (pid < 0) {
        return false;
    }
    if (pid == 0) {
        close(ready[0]);
        int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        // The child inherits the pipe's write end across exec. Given its number with -displayfd,
        // Xvfb picks a free display itself and writes it there, so servers running side by side do
        // not contend for one number.
        std::string fd = std::to_string(ready[1]);
        // The list holds bare pointers, so fd must stay alive until execvp. With -noreset the
        // server keeps its state when its last client leaves.
        std::vector<const char*> arguments = {"Xvfb",         "-displayfd", fd.c_str(), "-screen", "0",
                                              screenGeometry, "-nolisten",  "tcp",      "-noreset"};
        if (disabledExtension != nullptr) {
            arguments.push_back("-extension");
            arguments.push_back(disabledExtension);
        }
        arguments.push_back(nullptr);
        execvp("Xvfb", const_cast<char* const*>(arguments.data()));
        // _exit skips the exit handlers and the buffered output copied from the parent, which exit
        // would run and write a second time. 127 is the shell's status for a command that was not
        // found.
        _exit(127);
    }
    // With the parent's copy of the write end still open, an Xvfb that died would not show as end
    // of file, and the loop below would sit out its whole timeout.
    close(ready[1]);
    server.pid = pid;
    // Xvfb writes its display number once it accepts clients.
    std::string number;
    pollfd watch = {ready[0], POLLIN, 0};
    // The number may come in pieces, and only the newline shows that it is complete: a lone "9"
    // could be the start of "99". The timeout applies to each poll, not to the loop as a whole.
    while (number.find('\n') == std::string::npos && poll(&watch, 1, serverStartTimeoutMs) > 0) {
        char buffer[16];
        ssize_t got = read(ready[0], buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        number.append(buffer, static_cast<std::size_t>(got));
    }
    close(ready[0]);
    if (number.find('\n') == std::string::npos) {
        stopXServer(server);
        return false;
    }
    // atoi stops at the newline, so "99\n" gives 99 and displayName makes ":99" of it.
    server.number = std::atoi(number.c_str());
    server.display = connectTo(displayName(server));
    if (server.display == nullptr) {
        stopXServer(server);
        return false;
    }
    return true;
}

// The connection is closed before the server is killed, because Xlib ends the whole process when
// it finds its server gone. The null display and the pid of -1 left behind make a second call do
// nothing.
void stopXServer(XServer& server) {
    if (server.display != nullptr) {
        XCloseDisplay(server.display);
        server.display = nullptr;
    }
    if (server.pid > 0) {
        kill(server.pid, SIGTERM);
        int status = 0;
        if (!reap(server.pid, serverStopTimeoutMs, status)) {
            kill(server.pid, SIGKILL);
            reap(server.pid, serverStopTimeoutMs, status);
        }
        server.pid = -1;
    }
}

// The error handler is one for the whole process, and it is set before the first request can fail.
// The result is null when the display cannot be opened.
Display* connectTo(const std::string& name) {
    XSetErrorHandler(ignoreXError);
    return XOpenDisplay(name.c_str());
}

std::string displayName(const XServer& server) {
    return ":" + std::to_string(server.number);
}

bool startGame(const char* binary, const XServer* server, GameRun& run) {
    return startGameCommand({binary}, server, run);
}

// Runs the command in a new temporary directory with its output kept in files. True means only
// that the fork succeeded: a program that cannot be executed shows later as exit status 127. The
// command must hold at least the program's name. Whatever the result, killGame clears away what
// was made here.
bool startGameCommand(const std::vector<std::string>& command, const XServer* server, GameRun& run) {
    char dirTemplate[] = "/tmp/ploven-e2e-XXXXXX";
    if (mkdtemp(dirTemplate) == nullptr) {
        return false;
    }
    run.workDir = dirTemplate;
    // The two output files lie beside the working directory, not in it, so that workDirEntries
    // lists only what the program itself wrote.
    run.stderrPath = run.workDir + ".stderr";
    run.stdoutPath = run.workDir + ".stdout";
    std::string display = server != nullptr ? displayName(*server) : std::string();
    pid_t pid = fork();
    if (pid < 0) {
        return false;
    }
    if (pid == 0) {
        if (chdir(run.workDir.c_str()) != 0) {
            _exit(127);
        }
        int errors = open(run.stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(errors, STDERR_FILENO);
        int output = open(run.stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(output, STDOUT_FILENO);
        // SDL chooses its video backend by these, so values inherited from the caller's session
        // could send the game to another display than the Xvfb screen.
        unsetenv("SDL_VIDEODRIVER");
        unsetenv("WAYLAND_DISPLAY");
        if (server != nullptr) {
            setenv("DISPLAY", display.c_str(), 1);
        } else {
            // A run without a server must find no X display at all, rather than the one of the
            // session that runs the tests.
            unsetenv("DISPLAY");
        }
        std::vector<char*> arguments;
        for (const std::string& argument : command) {
            // execvp takes pointers to non-const characters but does not change them. The strings
            // belong to command, which lives until the process image is replaced.
            arguments.push_back(const_cast<char*>(argument.c_str()));
        }
        arguments.push_back(nullptr);
        execvp(arguments[0], arguments.data());
        _exit(127);
    }
    run.pid = pid;
    return true;
}

// On a timeout the program goes on running and run keeps its pid, so the caller can wait again or
// call killGame. On success the directory and the output files stay for reading until killGame
// removes them.
bool waitForExit(GameRun& run, int timeoutMs, int& status) {
    if (run.pid <= 0) {
        return false;
    }
    if (!reap(run.pid, timeoutMs, status)) {
        return false;
    }
    // The system may give a collected pid to another process, so it is forgotten here and killGame
    // cannot signal a stranger.
    run.pid = -1;
    return true;
}

// Fits every state of a run: still going, already collected by waitForExit, or never started.
// SIGKILL comes at once, as the program is not asked to leave in good order.
void killGame(GameRun& run) {
    if (run.pid > 0) {
        kill(run.pid, SIGKILL);
        int status = 0;
        reap(run.pid, serverStopTimeoutMs, status);
        run.pid = -1;
    }
    if (!run.workDir.empty()) {
        // rmdir takes only an empty directory, so the entries go first.
        for (const std::string& entry : workDirEntries(run)) {
            std::remove((run.workDir + "/" + entry).c_str());
        }
        rmdir(run.workDir.c_str());
        std::remove(run.stderrPath.c_str());
        std::remove(run.stdoutPath.c_str());
        // The empty name marks the run as cleared, which makes a second call harmless to the
        // paths. The output files are gone too, so they must be read before this.
        run.workDir.clear();
    }
}

namespace {

// A file that cannot be opened gives an empty string, the same as an empty file. Reading to the
// end of the stream also suits /proc, whose files report a size of 0.
std::string readFile(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace

// Gives one line for each thread of a running game: its name, its state letter and the kernel
// function it sleeps in. It helps to tell a hung game from a busy one, and has to be called before
// the pid is collected.
std::string describeThreads(const GameRun& run) {
    const std::string process = "/proc/" + std::to_string(run.pid) + "/task";
    DIR* tasks = run.pid > 0 ? opendir(process.c_str()) : nullptr;
    if (tasks == nullptr) {
        return "no threads to read\n";
    }
    std::string lines;
    while (dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] == '.') {
            continue;
        }
        const std::string task = process + "/" + entry->d_name;
        std::string name = readFile(task + "/comm");
        if (!name.empty() && name.back() == '\n') {
            name.pop_back();
        }
        // The state follows the parenthesised name, which may itself hold spaces and parentheses.
        const std::string stat = readFile(task + "/stat");
        // In "12 (a) b) S 1" the last parenthesis is at index 8, so the state is the S at index
        // 10. A search from the front would stop at index 5 and take the b. A thread that ended
        // meanwhile gives an empty text and the state '?'.
        const std::size_t nameEnd = stat.rfind(')');
        const char state =
            nameEnd != std::string::npos && nameEnd + 2 < stat.size() ? stat[nameEnd + 2] : '?';
        lines += name + " " + state + " " + readFile(task + "/wchan") + "\n";
    }
    closedir(tasks);
    return lines;
}

std::string readStandardError(const GameRun& run) {
    return readFile(run.stderrPath);
}

std::string readStandardOutput(const GameRun& run) {
    return readFile(run.stdoutPath);
}

// The names come in the directory's own order, unsorted. An empty list can also mean that the
// directory could not be opened, as after killGame.
std::vector<std::string> workDirEntries(const GameRun& run) {
    std::vector<std::string> entries;
    DIR* dir = opendir(run.workDir.c_str());
    if (dir == nullptr) {
        return entries;
    }
    while (dirent* entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
            entries.push_back(entry->d_name);
        }
    }
    closedir(dir);
    return entries;
}

// The condition is tested before the clock, so it runs at least once even with a timeout of 0, and
// once more after the last sleep. The time the condition itself takes is not cut short.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (condition()) {
            return true;
        }
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        sleepMs(pollIntervalMs);
    }
}

namespace {

// A window manager puts each top-level window inside a frame of its own, one level further down.
constexpr int frameDepth = 2;

// Searches depth first and returns the first visible window with exactly this name, or 0. With
// depth 2 it looks at the root's children and at theirs, which reaches a game window inside a
// manager's frame. Unmapped windows are passed over together with all they contain.
Window findWindowUnder(Display* display, Window parentWindow, const char* name, int depth) {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (XQueryTree(display, parentWindow, &root, &parent, &children, &count) == 0) {
        return 0;
    }
    for (unsigned int i = 0; i < count && found == 0; ++i) {
        XWindowAttributes attributes;
        // A failed query means that the window vanished after XQueryTree listed it. IsViewable
        // also requires every ancestor to be mapped.
        if (XGetWindowAttributes(display, children[i], &attributes) == 0 ||
            attributes.map_state != IsViewable) {
            continue;
        }
        if (windowName(display, children[i]) == name) {
            found = children[i];
        } else if (depth > 1) {
            found = findWindowUnder(display, children[i], name, depth - 1);
        }
    }
    if (children != nullptr) {
        XFree(children);
    }
    return found;
}

// Openbox names its check window before it handles map requests, and drops one that comes in between: the
// window stays unmapped and unframed, and a message box waits for ever. The manager is ready once it frames a
// probe window, which is mapped again now and then in case its first request was dropped.
bool managesWindows(Display* display) {
    Window root = DefaultRootWindow(display);
    Window probe = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
    int polls = 0;
    bool framed = waitUntil(
        [&] {
            // The map request goes out at polls 0, 40, 80 and so on. Mapping a window that is
            // already mapped changes nothing, so the repeats do no harm.
            if (polls++ % probeRemapPolls == 0) {
                XMapWindow(display, probe);
                XSync(display, False);
            }
            Window rootOfProbe = 0;
            Window parent = 0;
            Window* children = nullptr;
            unsigned int count = 0;
            if (XQueryTree(display, probe, &rootOfProbe, &parent, &children, &count) == 0) {
                return false;
            }
            if (children != nullptr) {
                XFree(children);
            }
            // A manager frames a window by giving it a new parent, so any parent but the root
            // shows that the map request was handled.
            return parent != root;
        },
        serverStartTimeoutMs);
    XDestroyWindow(display, probe);
    XSync(display, False);
    return framed;
}

} // namespace

Window findWindow(Display* display, const char* name) {
    return findWindowUnder(display, DefaultRootWindow(display), name, frameDepth);
}

// Starts Openbox and waits in two stages: for the check window's name, then for a framed probe.
// After a timeout pid still names the child, so the caller must call stopWindowManager on false as
// well as on true.
bool startWindowManager(const XServer& server, pid_t& pid) {
    std::string display = displayName(server);
    pid = fork();
    if (pid < 0) {
        return false;
    }
    if (pid == 0) {
        int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        setenv("DISPLAY", display.c_str(), 1);
        execlp("openbox", "openbox", static_cast<char*>(nullptr));
        _exit(127);
    }
    // A running manager names its check window on the root.
    Atom check = XInternAtom(server.display, "_NET_SUPPORTING_WM_CHECK", False);
    bool named = waitUntil(
        [&] {
            Atom type = None;
            int format = 0;
            unsigned long count = 0;
            unsigned long after = 0;
            unsigned char* data = nullptr;
            bool found =
                XGetWindowProperty(server.display, DefaultRootWindow(server.display), check, 0, 1, False,
                                   XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
                count == 1;
            if (data != nullptr) {
                XFree(data);
            }
            return found;
        },
        serverStartTimeoutMs);
    // The order matters: the probe is tried only once a manager has announced itself, and a failed
    // first stage skips the second.
    return named && managesWindows(server.display);
}

void stopWindowManager(pid_t& pid) {
    if (pid > 0) {
        kill(pid, SIGTERM);
        int status = 0;
        if (!reap(pid, serverStopTimeoutMs, status)) {
            kill(pid, SIGKILL);
            reap(pid, serverStopTimeoutMs, status);
        }
        pid = -1;
    }
}

// Widens the client area by the borders that the manager reports. A 640 x 480 client at (5, 25)
// with extents 5, 5, 25, 5 gives a frame at (0, 0) of 650 x 510. Without that property the result
// is false, although the outputs may already hold the client's own geometry.
bool frameGeometry(Display* display, Window window, int& x, int& y, int& width, int& height) {
    if (!windowGeometry(display, window, x, y, width, height)) {
        return false;
    }
    Atom extentsAtom = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // A window without the property returns Success with a count of 0, so the count is what tells
    // whether there are four values to read.
    if (XGetWindowProperty(display, window, extentsAtom, 0, 4, False, XA_CARDINAL, &type, &format, &count,
                           &after, &data) != Success ||
        count != 4) {
        if (data != nullptr) {
            XFree(data);
        }
        return false;
    }
    // Left, right, top and bottom, as longs whatever the format says.
    const long* extents = reinterpret_cast<const long*>(data);
    x -= static_cast<int>(extents[0]);
    y -= static_cast<int>(extents[2]);
    width += static_cast<int>(extents[0] + extents[1]);
    height += static_cast<int>(extents[2] + extents[3]);
    XFree(data);
    return true;
}

// The sync returns only after the server has handled the request, so a key sent next goes to the
// new focus.
void focusWindow(Display* display, Window window) {
    XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
    XSync(display, False);
}

namespace {

// Each buffer swap of the game damages its window. A report comes only when the damage grows from none,
// so every report taken is followed by subtracting the damage, which arms the next: each report counted
// then stands for at least one frame of its own.
struct FrameWatch {
    Window window = 0;
    // Zero stands for no watch: sendKey then sends the key and waits for nothing.
    Damage damage = 0;
    // The server assigns event numbers to extensions at run time, so this one is worked out in
    // sendKeyEvent.
    int notifyType = 0;
};

// A window that is gone, or not shown, draws no more frames to wait for.
bool viewable(Display* display, Window window) {
    XWindowAttributes attributes;
    return XGetWindowAttributes(display, window, &attributes) != 0 && attributes.map_state == IsViewable;
}

// Takes at most one damage report without blocking and leaves events of other types in the queue.
bool takeReport(Display* display, const FrameWatch& watch) {
    XEvent event;
    if (!XCheckTypedEvent(display, watch.notifyType, &event)) {
        return false;
    }
    // With None for both regions the whole damage is cleared. Otherwise it would stay non-empty
    // and no further report would come.
    XDamageSubtract(display, watch.damage, None, None);
    // Callers may go on to sleep on the connection, and a subtraction still in Xlib's output
    // buffer would leave them waiting for a report that the server has not been told to send.
    XFlush(display);
    return true;
}

// As waitUntil, for a condition on the events that come: it looks again as soon as the connection brings
// one, rather than after a fixed interval. Events that the condition leaves in the queue do not count as new.
bool waitForEvents(Display* display, const std::function<bool()>& condition, int timeoutMs) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // No count equals -1, so the first failed look is followed by another at once, without a
    // pause.
    int queuedBefore = -1;
    for (;;) {
        if (condition()) {
            return true;
        }
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        int queued = XEventsQueued(display, QueuedAlready);
        // Events that Xlib has already read into its queue no longer make the socket readable, so
        // poll would sleep through them. It is called only when the queue is as long as at the
        // last look, that is, when nothing new came in.
        if (queued == queuedBefore) {
            pollfd watch = {ConnectionNumber(display), POLLIN, 0};
            poll(&watch, 1, pollIntervalMs);
        }
        queuedBefore = queued;
    }
}

// Waits until count further reports have come. A window that closes or hides during the wait also
// gives true, since the key just sent may be what closed it.
bool awaitFrames(Display* display, const FrameWatch& watch, int count) {
    // Reports already here may stand for swaps that the server handled before the game read the key.
    while (takeReport(display, watch)) {
    }
    int seen = 0;
    return waitForEvents(
        display,
        [&] {
            while (takeReport(display, watch)) {
                ++seen;
            }
            return seen >= count || !viewable(display, watch.window);
        },
        framesTimeoutMs);
}

// A window manager's WM_PROTOCOLS message to a client window: the protocol and its two values.
void sendProtocolMessage(Display* display, Window window, const char* protocol, long first, long second) {
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, protocol, False));
    event.xclient.data.l[1] = first;
    event.xclient.data.l[2] = second;
    // With an empty event mask the server delivers the message to the client that created the
    // window. Nothing is flushed here, so each caller follows with XSync.
    XSendEvent(display, window, False, NoEventMask, &event);
}

// A ping's answer is the same message sent back, so the protocol, the stamp and the window must
// all agree.
bool isPong(Display* display, const XEvent& event, Window window, long stamp) {
    return event.type == ClientMessage &&
           event.xclient.message_type == XInternAtom(display, "WM_PROTOCOLS", False) &&
           static_cast<Atom>(event.xclient.data.l[0]) == XInternAtom(display, "_NET_WM_PING", False) &&
           event.xclient.data.l[1] == stamp && static_cast<Window>(event.xclient.data.l[2]) == window;
}

// A client answers a ping only once it has read every event that came to it before the ping: the key sent
// just before has then reached the game, not merely the game's connection. The answer goes to the root.
bool awaitRead(Display* display, Window window) {
    // The stamp grows with each ping, so a late answer to ping 4 is not taken for the answer to
    // ping 5.
    static long stamp = 0;
    Window root = DefaultRootWindow(display);
    // Answers sent to the root reach only clients that selected this mask there, so it must be set
    // before the ping goes out.
    XSelectInput(display, root, SubstructureNotifyMask);
    sendProtocolMessage(display, window, "_NET_WM_PING", ++stamp, static_cast<long>(window));
    XSync(display, False);
    bool answered = waitForEvents(
        display,
        [&] {
            XEvent event;
            // Client messages that are not the awaited answer are taken off the queue and dropped.
            while (XCheckTypedEvent(display, ClientMessage, &event)) {
                if (isPong(display, event, window, stamp)) {
                    return true;
                }
            }
            // A window that has gone will not answer. This counts as read, so that a key which
            // closes the game is not reported as unseen.
            return !viewable(display, window);
        },
        readTimeoutMs);
    XSelectInput(display, root, NoEventMask);
    // After this round trip the server has handled the deselection and sent its last notices, so
    // the loop below empties the queue of them for good.
    XSync(display, False);
    // The root's other notices of the wait are of no use.
    XEvent notice;
    while (XCheckMaskEvent(display, SubstructureNotifyMask, &notice)) {
    }
    return answered;
}

// The game must answer pings, or a key could not be known to have reached it.
bool answersPings(Display* display, Window window) {
    Atom* protocols = nullptr;
    int count = 0;
    bool answers = false;
    // The call fails when the window has no protocol list, and then there is nothing to free.
    if (XGetWMProtocols(display, window, &protocols, &count) != 0) {
        for (int i = 0; i < count; ++i) {
            answers = answers || protocols[i] == XInternAtom(display, "_NET_WM_PING", False);
        }
        XFree(protocols);
    }
    return answers;
}

// The ping shows that the key was read, and the frames after it show that the game had time to act
// on it. Awaiting frames alone could count swaps made before the key arrived. A watched window
// that does not answer pings is refused before any key is sent.
bool sendKey(Display* display, KeyCode code, bool down, const FrameWatch& watch) {
    if (watch.damage != 0 && !answersPings(display, watch.window)) {
        return false;
    }
    // XTest acts like a keyboard: the key goes to whichever window has the focus, not to the
    // watched one, so the caller must see to the focus first. The last argument is a delay in
    // milliseconds, and CurrentTime is 0.
    XTestFakeKeyEvent(display, code, down ? True : False, CurrentTime);
    XSync(display, False);
    if (watch.damage == 0) {
        return true;
    }
    return awaitRead(display, watch.window) && awaitFrames(display, watch, framesToSeeAKey);
}

} // namespace

// With seenBy 0, or on a server without the Damage extension, the key is sent unwatched and the
// result is true. Otherwise true means that the window read the key and drew on, or disappeared.
bool sendKeyEvent(Display* display, unsigned long keysym, bool down, Window seenBy) {
    FrameWatch watch;
    int errorBase = 0;
    if (seenBy != 0 && XDamageQueryExtension(display, &watch.notifyType, &errorBase)) {
        // The query returns the extension's first event number, to which the offset of the notify
        // event is added.
        watch.notifyType += XDamageNotify;
        watch.window = seenBy;
        // The watch is made before the key is sent, so that no frame drawn after the key can be
        // missed.
        watch.damage = XDamageCreate(display, seenBy, XDamageReportNonEmpty);
    }
    bool seen = sendKey(display, XKeysymToKeycode(display, keysym), down, watch);
    // A watch lives for one key event only. Should its window have gone in the meantime, any error
    // from this request ends in ignoreXError.
    if (watch.damage != 0) {
        XDamageDestroy(display, watch.damage);
        XSync(display, False);
    }
    return seen;
}

bool tapKey(Display* display, unsigned long keysym, Window seenBy) {
    // Released even when the press went unseen, so that no key stays down for the next step.
    bool pressed = sendKeyEvent(display, keysym, true, seenBy);
    // Kept as a statement of its own, since joining both calls with && would skip this one after
    // an unseen press.
    bool released = sendKeyEvent(display, keysym, false, seenBy);
    return pressed && released;
}

// Asks as a window manager's close button does, and leaves it to the program to close. Success has
// to be observed through its exit or the window's disappearance.
void sendCloseRequest(Display* display, Window window) {
    sendProtocolMessage(display, window, "WM_DELETE_WINDOW", CurrentTime, 0);
    XSync(display, False);
}

// Removes the window on the server without asking the program that owns it, unlike
// sendCloseRequest.
void destroyWindow(Display* display, Window window) {
    XDestroyWindow(display, window);
    XSync(display, False);
}

// The window keeps existing but is no longer viewable, so findWindow passes over it and the waits
// for frames end early.
void minimiseWindow(Display* display, Window window) {
    XUnmapWindow(display, window);
    XSync(display, False);
}

void restoreWindow(Display* display, Window window) {
    XMapWindow(display, window);
    XSync(display, False);
}

// Gives the client area in root coordinates, without any frame. When the window cannot be queried,
// the outputs keep their values.
bool windowGeometry(Display* display, Window window, int& x, int& y, int& width, int& height) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) == 0) {
        return false;
    }
    Window child = 0;
    // The position in the attributes is relative to the parent, which is the frame under a window
    // manager, so the window's own origin is translated to the root instead.
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    width = attributes.width;
    height = attributes.height;
    return true;
}

// Moves the pointer first, because the cursor shown depends on the window beneath it. A hidden
// cursor is one whose image is wholly transparent. If no image can be had, the answer is false,
// the same as for a visible cursor.
bool cursorHiddenAtCentre(Display* display) {
    XTestFakeMotionEvent(display, -1, screenWidth / 2, screenHeight / 2, CurrentTime);
    XSync(display, False);
    XFixesCursorImage* cursor = XFixesGetCursorImage(display);
    if (cursor == nullptr) {
        return false;
    }
    bool blank = true;
    for (int i = 0; i < cursor->width * cursor->height; ++i) {
        // The top byte of each pixel is its alpha.
        if ((cursor->pixels[i] >> 24) != 0) {
            blank = false;
        }
    }
    XFree(cursor);
    return blank;
}

// Looks for one atom in the window's state list, such as full-screen or maximised. A window
// without the list gives false.
bool windowStateHas(Display* display, Window window, const char* stateAtom) {
    Atom state = XInternAtom(display, "_NET_WM_STATE", False);
    Atom wanted = XInternAtom(display, stateAtom, False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    bool found = false;
    if (XGetWindowProperty(display, window, state, 0, 64, False, XA_ATOM, &type, &format, &count, &after,
                           &data) == Success &&
        data != nullptr) {
        // Xlib hands over 32-bit property items as longs, which is the size of an Atom, so the
        // data can be read as an array of them.
        const Atom* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count; ++i) {
            found = found || atoms[i] == wanted;
        }
        XFree(data);
    }
    return found;
}

// Takes y from the bottom upwards, while the rows are stored from the top: in a frame 480 high, y
// = 0 reads row 479. The coordinates are not checked, so they must lie within the frame and the
// frame must have been captured.
Rgb Frame::at(int x, int y) const {
    std::uint32_t pixel = pixels[static_cast<std::size_t>((screenHeight - 1 - y) * screenWidth + x)];
    return {static_cast<int>((pixel >> 16) & 0xFF), static_cast<int>((pixel >> 8) & 0xFF),
            static_cast<int>(pixel & 0xFF)};
}

// Turns y over in the same way as Frame::at, so the same coordinates mean the same point in both.
// It fetches a single pixel, which is cheaper than a whole frame when polling one spot.
bool readPixel(Display* display, Window window, int x, int y, Rgb& pixel) {
    XImage* image = XGetImage(display, window, x, screenHeight - 1 - y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) {
        return false;
    }
    unsigned long value = XGetPixel(image, 0, 0);
    // The shifts expect red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7.
    pixel = {static_cast<int>((value & image->red_mask) >> 16),
             static_cast<int>((value & image->green_mask) >> 8), static_cast<int>(value & image->blue_mask)};
    XDestroyImage(image);
    return true;
}

namespace {

// An image's pixel as 0x00RRGGBB.
std::uint32_t packedRgb(const XImage* image, unsigned long pixel) {
    // Masking first drops whatever lies outside the three colours: with the usual masks 0xABFF8040
    // becomes 0xFF8040.
    std::uint32_t red = static_cast<std::uint32_t>((pixel & image->red_mask) >> 16);
    std::uint32_t green = static_cast<std::uint32_t>((pixel & image->green_mask) >> 8);
    std::uint32_t blue = static_cast<std::uint32_t>(pixel & image->blue_mask);
    return (red << 16) | (green << 8) | blue;
}

} // namespace

// Reads the window's top left area of the game's size. The server refuses an area that is not
// wholly on a visible part of the screen, which gives false and leaves frame unchanged.
bool captureFrame(Display* display, Window window, Frame& frame) {
    XImage* image = XGetImage(display, window, 0, 0, screenWidth, screenHeight, AllPlanes, ZPixmap);
    if (image == nullptr) {
        return false;
    }
    frame.pixels.resize(static_cast<std::size_t>(screenWidth * screenHeight));
    // The usual 24-bit TrueColor layout is already 0x00RRGGBB per pixel: copy the rows as they are.
    if (image->bits_per_pixel == 32 && image->byte_order == LSBFirst && image->red_mask == 0xFF0000 &&
        image->green_mask == 0xFF00 && image->blue_mask == 0xFF) {
        for (int row = 0; row < screenHeight; ++row) {
            // Rows may be padded at the end, so each start is found from bytes_per_line and not
            // from the width.
            const char* source = image->data + static_cast<std::ptrdiff_t>(row) * image->bytes_per_line;
            std::memcpy(&frame.pixels[static_cast<std::size_t>(row * screenWidth)], source,
                        screenWidth * sizeof(std::uint32_t));
            for (int column = 0; column < screenWidth; ++column) {
                // The fourth byte carries no colour and its value is not defined. Cleared, it
                // cannot make two equal colours compare as different.
                frame.pixels[static_cast<std::size_t>(row * screenWidth + column)] &= 0xFFFFFF;
            }
        }
        XDestroyImage(image);
        return true;
    }
    // Other pixel layouts go through XGetPixel, which is slower but takes care of byte order and
    // depth.
    for (int row = 0; row < screenHeight; ++row) {
        for (int column = 0; column < screenWidth; ++column) {
            frame.pixels[static_cast<std::size_t>(row * screenWidth + column)] =
                packedRgb(image, XGetPixel(image, column, row));
        }
    }
    XDestroyImage(image);
    return true;
}

// Brings a window larger than the game's size back to that size by picking one pixel for each
// cell, without blending. A window smaller in either direction is refused.
bool captureStretchedFrame(Display* display, Window window, Frame& frame) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) == 0 || attributes.width < screenWidth ||
        attributes.height < screenHeight) {
        return false;
    }
    XImage* image = XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (image == nullptr) {
        return false;
    }
    frame.pixels.resize(static_cast<std::size_t>(screenWidth * screenHeight));
    for (int row = 0; row < screenHeight; ++row) {
        // Samples the middle of each stretched row. For a window 960 high and a frame of 480, row
        // 0 reads y = 1 and row 479 reads y = 959, still inside the image. At equal heights each
        // row reads itself.
        const int y = static_cast<int>((row + 0.5) * attributes.height / screenHeight);
        for (int column = 0; column < screenWidth; ++column) {
            const int x = static_cast<int>((column + 0.5) * attributes.width / screenWidth);
            frame.pixels[static_cast<std::size_t>(row * screenWidth + column)] =
                packedRgb(image, XGetPixel(image, x, y));
        }
    }
    XDestroyImage(image);
    return true;
}

// Only asks, and needs a window manager to act on it. The sync shows that the server has the
// message, not that the window has grown, so callers must wait for the new state or size.
void maximiseWindow(Display* display, Window window) {
    constexpr long addState = 1;
    constexpr long fromAnApplication = 1;
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "_NET_WM_STATE", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = addState;
    event.xclient.data.l[1] = static_cast<long>(XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_VERT", False));
    event.xclient.data.l[2] = static_cast<long>(XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
    event.xclient.data.l[3] = fromAnApplication;
    // The message goes to the root with the masks that a window manager selects there, which is
    // how it reaches the manager and not the game.
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &event);
    XSync(display, False);
}

// Reads the largest size the window allows itself, as a window of fixed size declares it. Without
// such a limit the result is false and the outputs keep their values.
bool largestSizeHint(Display* display, Window window, int& width, int& height) {
    XSizeHints hints = {};
    long supplied = 0;
    if (XGetWMNormalHints(display, window, &hints, &supplied) == 0 || (hints.flags & PMaxSize) == 0) {
        return false;
    }
    width = hints.max_width;
    height = hints.max_height;
    return true;
}

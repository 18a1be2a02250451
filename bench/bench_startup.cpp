// Start-up to the first frame and peak resident size of the real game, each next to the bare SDL + GL
// program's, plain and with one textured quad, all launched on one Xvfb with the swap clock preloaded, in
// turns. scripts/bench runs it.
#include "bench/swap_clock.h"
#include "tests/e2e/x_harness.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// An odd count gives the median a true middle run: with 15 sorted values it is index 7, with seven
// on either side.
constexpr int runs = 15;
// The peak is read once the program has drawn this many frames: its set-up is behind it by then.
constexpr long framesBeforePeak = 200;
// Bounds two separate waits in each launch: first for the frames, then for the exit after SIGTERM.
constexpr int launchTimeoutMs = 30000;

struct Launch {
    double startUpMs;
    long peakKb;
};

// Must read the same clock as the preloaded library, since launch subtracts its own reading from
// one taken in the child. CLOCK_MONOTONIC is shared by all processes and does not jump when the
// wall time is set.
long nowNs() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000000L + now.tv_nsec;
}

// VmHWM is the kernel's high-water mark of resident memory, in kB. The entry is only there while
// the process lives, so this has to run before end(). The 6 skips "VmHWM:", and atol passes over
// the blanks and stops at the unit.
long peakResidentKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::atol(line.c_str() + 6);
        }
    }
    return -1;
}

// Returns only once the child is reaped. WNOHANG keeps the wait bounded; after the timeout SIGKILL
// cannot be ignored, so the blocking waitpid is sure to finish.
void end(pid_t pid) {
    // SDL turns the signal into a quit, as a close would.
    kill(pid, SIGTERM);
    int status = 0;
    if (!waitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, launchTimeoutMs)) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
}

bool launch(const char* binary, const char* argument, const XServer& server, const std::string& dir,
            Launch& result) {
    std::string clockPath = dir + "/swap-clock";
    // Truncating and then extending leaves the file zero-filled at full size before the child
    // starts. The library takes a zero firstSwapNs as "no swap yet", and touching a mapping past
    // the end of a file would raise SIGBUS.
    int fd = open(clockPath.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || ftruncate(fd, sizeof(SwapClock)) != 0) {
        return false;
    }
    void* memory = mmap(nullptr, sizeof(SwapClock), PROT_READ, MAP_SHARED, fd, 0);
    close(fd);
    if (memory == MAP_FAILED) {
        return false;
    }
    // Another process writes these fields; volatile makes each poll read memory again.
    const volatile SwapClock* clock = static_cast<SwapClock*>(memory);
    std::string display = displayName(server);
    // Read before the fork, so the figure includes process creation, exec and dynamic linking.
    long started = nowNs();
    pid_t pid = fork();
    if (pid == 0) {
        int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        if (chdir(dir.c_str()) != 0) {
            _exit(127);
        }
        setenv("DISPLAY", display.c_str(), 1);
        // Set in the child alone, so the benchmark's own process keeps the ordinary dlsym.
        setenv("LD_PRELOAD", PLOVEN_SWAP_CLOCK_LIBRARY, 1);
        setenv("PLOVEN_SWAP_CLOCK", clockPath.c_str(), 1);
        unsetenv("SDL_VIDEODRIVER");
        // A null argument ends the list early, leaving the program with argv[0] only.
        execl(binary, binary, argument, static_cast<char*>(nullptr));
        // Reached only if exec fails; _exit skips the exit handlers and stdio buffers copied from
        // the parent.
        _exit(127);
    }
    // Waiting on the count also covers the time, which the library stores before it raises the
    // count.
    bool drew = pid > 0 && waitUntil([&] { return clock->swaps >= framesBeforePeak; }, launchTimeoutMs);
    if (drew) {
        result.startUpMs = static_cast<double>(clock->firstSwapNs - started) / 1e6;
        result.peakKb = peakResidentKb(pid);
    }
    if (pid > 0) {
        end(pid);
    }
    munmap(memory, sizeof(SwapClock));
    std::remove(clockPath.c_str());
    return drew;
}

// Sorts its own copy, so the caller's order stays. The vector must not be empty.
template <typename T> T median(std::vector<T> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main() {
    XServer server;
    if (!startXServer("640x480x24", server)) {
        std::fprintf(stderr, "Xvfb could not be started\n");
        return 1;
    }
    char dirTemplate[] = "/tmp/ploven-bench-XXXXXX";
    if (mkdtemp(dirTemplate) == nullptr) {
        stopXServer(server);
        return 1;
    }
    std::vector<double> gameStart, bareStart, texturedStart;
    std::vector<long> gamePeak, barePeak, texturedPeak;
    bool ok = true;
    // In turns, so that whatever else the machine does falls on both alike.
    for (int i = 0; i < runs && ok; ++i) {
        Launch game{};
        Launch bare{};
        Launch textured{};
        // The first failure skips the later launches and ends the loop; the zeros then pushed are
        // never reported, as main returns before the medians.
        ok = launch(PLOVEN_BINARY, nullptr, server, dirTemplate, game) &&
             launch(PLOVEN_BARE_GL, nullptr, server, dirTemplate, bare) &&
             launch(PLOVEN_BARE_GL, "textured", server, dirTemplate, textured);
        gameStart.push_back(game.startUpMs);
        bareStart.push_back(bare.startUpMs);
        texturedStart.push_back(textured.startUpMs);
        gamePeak.push_back(game.peakKb);
        barePeak.push_back(bare.peakKb);
        texturedPeak.push_back(textured.peakKb);
    }
    // rmdir removes only an empty directory; launch has already deleted its clock file.
    rmdir(dirTemplate);
    stopXServer(server);
    if (!ok) {
        std::fprintf(stderr, "a program drew no frames\n");
        return 1;
    }
    // Each median is taken separately, so a ratio compares two medians, not paired runs: 120 ms
    // against 100 ms prints 1.20x.
    double gameMs = median(gameStart);
    double bareMs = median(bareStart);
    long gameKb = median(gamePeak);
    long bareKb = median(barePeak);
    double texturedMs = median(texturedStart);
    long texturedKb = median(texturedPeak);
    std::printf(
        "| start-up to the first frame | %.1f ms | bare SDL + GL start-up to its first swap | %.1f ms | "
        "%.2fx | 1.25x |\n",
        gameMs, bareMs, gameMs / bareMs);
    std::printf(
        "| start-up to the first frame | %.1f ms | the same with one textured quad | %.1f ms | %.2fx | - |\n",
        gameMs, texturedMs, gameMs / texturedMs);
    std::printf("| peak resident size | %.1f MB | bare SDL + GL program's | %.1f MB | %.2fx | 1.25x |\n",
                gameKb / 1024.0, bareKb / 1024.0, static_cast<double>(gameKb) / bareKb);
    std::printf("| peak resident size | %.1f MB | the same with one textured quad | %.1f MB | %.2fx | - |\n",
                gameKb / 1024.0, texturedKb / 1024.0, static_cast<double>(gameKb) / texturedKb);
    return 0;
}

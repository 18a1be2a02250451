// Preloaded into the game and into the bare GL program by the start-up benchmark: notes when the first
// buffer swap returns and counts the swaps, in the file named by PLOVEN_SWAP_CLOCK, which the benchmark maps.
// SDL reaches glXSwapBuffers through dlsym and glXGetProcAddressARB, so those two hand out ours.
#include "bench/swap_clock.h"

#include <GL/glx.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

typedef void* (*DlsymFunction)(void*, const char*);
typedef void (*SwapBuffersFunction)(Display*, GLXDrawable);
typedef void* (*GetProcAddressFunction)(const GLubyte*);

// Static storage starts zeroed without a constructor, so null means "not looked up yet" even if
// dlsym is called very early in the program's loading.
struct Clock {
    DlsymFunction realDlsym;
    SwapBuffersFunction realSwapBuffers;
    GetProcAddressFunction realGetProcAddress;
    SwapClock* shared;
    bool mapped;
};

Clock clock;

// Calling dlsym by name here would reach this library's own version, so the real one is found
// through dlvsym, which needs an exact symbol version. glibc 2.34 moved dlsym into libc under a
// new version; older x86-64 systems have only the second.
DlsymFunction realDlsym() {
    if (clock.realDlsym == nullptr) {
        clock.realDlsym = reinterpret_cast<DlsymFunction>(dlvsym(RTLD_NEXT, "dlsym", "GLIBC_2.34"));
        if (clock.realDlsym == nullptr) {
            clock.realDlsym = reinterpret_cast<DlsymFunction>(dlvsym(RTLD_NEXT, "dlsym", "GLIBC_2.2.5"));
        }
    }
    return clock.realDlsym;
}

SwapClock* shared() {
    if (!clock.mapped) {
        // Set before the attempt, so a missing variable or failed mapping is not retried at every
        // swap; the result then stays null and swaps pass through uncounted.
        clock.mapped = true;
        const char* path = std::getenv("PLOVEN_SWAP_CLOCK");
        int fd = path != nullptr ? open(path, O_RDWR) : -1;
        if (fd >= 0) {
            void* memory = mmap(nullptr, sizeof(SwapClock), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
            close(fd);
            if (memory != MAP_FAILED) {
                clock.shared = static_cast<SwapClock*>(memory);
            }
        }
    }
    return clock.shared;
}

void swapBuffers(Display* display, GLXDrawable drawable) {
    if (clock.realSwapBuffers == nullptr) {
        clock.realSwapBuffers =
            reinterpret_cast<SwapBuffersFunction>(realDlsym()(RTLD_NEXT, "glXSwapBuffers"));
    }
    // The real swap comes first, so the time noted is that of its return.
    clock.realSwapBuffers(display, drawable);
    SwapClock* out = shared();
    if (out == nullptr) {
        return;
    }
    if (out->firstSwapNs == 0) {
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        out->firstSwapNs = now.tv_sec * 1000000000L + now.tv_nsec;
    }
    // The barrier keeps the time ahead of the count: a reader that sees swaps above zero can rely
    // on firstSwapNs.
    __sync_synchronize();
    ++out->swaps;
}

// Only the swap function is replaced; other names go to the real lookup, found on first use.
void* getProcAddress(const GLubyte* name) {
    if (std::strcmp(reinterpret_cast<const char*>(name), "glXSwapBuffers") == 0) {
        return reinterpret_cast<void*>(swapBuffers);
    }
    if (clock.realGetProcAddress == nullptr) {
        clock.realGetProcAddress =
            reinterpret_cast<GetProcAddressFunction>(realDlsym()(RTLD_NEXT, "glXGetProcAddressARB"));
    }
    return clock.realGetProcAddress(name);
}

} // namespace

// Exported with C linkage so that, preloaded, it is found ahead of the C library's. Both spellings
// of the GLX lookup get the same hook, so the swap is caught whichever route asks for it.
extern "C" void* dlsym(void* handle, const char* name) {
    if (std::strcmp(name, "glXGetProcAddressARB") == 0 || std::strcmp(name, "glXGetProcAddress") == 0) {
        return reinterpret_cast<void*>(getProcAddress);
    }
    if (std::strcmp(name, "glXSwapBuffers") == 0) {
        return reinterpret_cast<void*>(swapBuffers);
    }
    return realDlsym()(handle, name);
}

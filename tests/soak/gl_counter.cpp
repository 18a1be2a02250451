// Preloaded into the game by the soak: counts the GL contexts and texture names the game holds, and writes
// the counts into the file named by PLOVEN_GL_COUNTS, which the soak maps and reads.
//
// A context's texture names die with it, so the live textures are the names generated and not deleted in
// contexts not yet destroyed. The game calls glGenTextures and glDeleteTextures itself; SDL reaches the GLX
// context calls through dlsym and glXGetProcAddressARB, so those two are wrapped to hand out ours.
#include "tests/soak/gl_counts.h"

#include <GL/gl.h>
#include <GL/glx.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>

namespace {

typedef void* (*DlsymFunction)(void*, const char*);
typedef void (*GenTexturesFunction)(GLsizei, GLuint*);
typedef void (*DeleteTexturesFunction)(GLsizei, const GLuint*);
typedef GLXContext (*GetCurrentContextFunction)();
typedef void (*DestroyContextFunction)(Display*, GLXContext);
typedef Bool (*MakeCurrentFunction)(Display*, GLXDrawable, GLXContext);
typedef void* (*GetProcAddressFunction)(const GLubyte*);

struct Counter {
    std::mutex lock;
    DlsymFunction realDlsym;
    GenTexturesFunction realGenTextures;
    DeleteTexturesFunction realDeleteTextures;
    GetCurrentContextFunction realGetCurrentContext;
    DestroyContextFunction realDestroyContext;
    MakeCurrentFunction realMakeCurrent;
    GetProcAddressFunction realGetProcAddress;
    std::map<GLXContext, std::set<GLuint>> contexts;
    long destroyedContexts;
    GlCounts* counts;
    bool mapped;
};

Counter counter;

DlsymFunction realDlsym() {
    if (counter.realDlsym == nullptr) {
        counter.realDlsym = reinterpret_cast<DlsymFunction>(dlvsym(RTLD_NEXT, "dlsym", "GLIBC_2.34"));
        if (counter.realDlsym == nullptr) {
            counter.realDlsym = reinterpret_cast<DlsymFunction>(dlvsym(RTLD_NEXT, "dlsym", "GLIBC_2.2.5"));
        }
    }
    return counter.realDlsym;
}

template <typename Function> Function nextSymbol(Function& cached, const char* name) {
    if (cached == nullptr) {
        cached = reinterpret_cast<Function>(realDlsym()(RTLD_NEXT, name));
    }
    return cached;
}

// Called with the lock held.
void publish() {
    if (!counter.mapped) {
        counter.mapped = true;
        const char* path = std::getenv("PLOVEN_GL_COUNTS");
        int fd = path != nullptr ? open(path, O_RDWR) : -1;
        if (fd >= 0) {
            void* memory = mmap(nullptr, sizeof(GlCounts), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
            // The mapping keeps the file; the descriptor would show among the game's own.
            close(fd);
            if (memory != MAP_FAILED) {
                counter.counts = static_cast<GlCounts*>(memory);
            }
        }
    }
    if (counter.counts == nullptr) {
        return;
    }
    long textures = 0;
    for (const auto& [context, names] : counter.contexts) {
        textures += static_cast<long>(names.size());
    }
    counter.counts->liveContexts = static_cast<long>(counter.contexts.size());
    counter.counts->liveTextures = textures;
    counter.counts->destroyedContexts = counter.destroyedContexts;
    __sync_synchronize();
    ++counter.counts->updates;
}

void destroyContext(Display* display, GLXContext context) {
    nextSymbol(counter.realDestroyContext, "glXDestroyContext")(display, context);
    std::lock_guard<std::mutex> hold(counter.lock);
    counter.contexts.erase(context);
    ++counter.destroyedContexts;
    publish();
}

Bool makeCurrent(Display* display, GLXDrawable drawable, GLXContext context) {
    Bool made = nextSymbol(counter.realMakeCurrent, "glXMakeCurrent")(display, drawable, context);
    if (made && context != nullptr) {
        std::lock_guard<std::mutex> hold(counter.lock);
        counter.contexts[context];
        publish();
    }
    return made;
}

void* replacement(const char* name) {
    if (std::strcmp(name, "glXDestroyContext") == 0) {
        return reinterpret_cast<void*>(destroyContext);
    }
    if (std::strcmp(name, "glXMakeCurrent") == 0) {
        return reinterpret_cast<void*>(makeCurrent);
    }
    return nullptr;
}

void* getProcAddress(const GLubyte* name) {
    void* ours = replacement(reinterpret_cast<const char*>(name));
    return ours != nullptr ? ours : nextSymbol(counter.realGetProcAddress, "glXGetProcAddressARB")(name);
}

} // namespace

extern "C" {

void* dlsym(void* handle, const char* name) {
    if (std::strcmp(name, "glXGetProcAddressARB") == 0 || std::strcmp(name, "glXGetProcAddress") == 0) {
        return reinterpret_cast<void*>(getProcAddress);
    }
    void* ours = replacement(name);
    return ours != nullptr ? ours : realDlsym()(handle, name);
}

void glGenTextures(GLsizei count, GLuint* names) {
    nextSymbol(counter.realGenTextures, "glGenTextures")(count, names);
    GLXContext context = nextSymbol(counter.realGetCurrentContext, "glXGetCurrentContext")();
    std::lock_guard<std::mutex> hold(counter.lock);
    for (GLsizei i = 0; i < count; ++i) {
        counter.contexts[context].insert(names[i]);
    }
    publish();
}

void glDeleteTextures(GLsizei count, const GLuint* names) {
    nextSymbol(counter.realDeleteTextures, "glDeleteTextures")(count, names);
    GLXContext context = nextSymbol(counter.realGetCurrentContext, "glXGetCurrentContext")();
    std::lock_guard<std::mutex> hold(counter.lock);
    auto found = counter.contexts.find(context);
    if (found != counter.contexts.end()) {
        for (GLsizei i = 0; i < count; ++i) {
            found->second.erase(names[i]);
        }
    }
    publish();
}
}

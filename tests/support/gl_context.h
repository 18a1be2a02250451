// Offscreen OpenGL for the drawing tests: a Mesa software context (EGL with no display on Linux, WGL on a
// hidden window under Windows), and pixel read-back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <vector>

struct Rgb {
    std::uint8_t r;
    std::uint8_t g;
    std::uint8_t b;
    bool operator==(const Rgb&) const = default;
};
static_assert(sizeof(Rgb) == 3, "read back as packed GL_RGB");

// For test failure messages.
inline void PrintTo(const Rgb& c, std::ostream* out) {
    *out << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ")";
}

// A whole colour buffer, row 0 at the bottom, as glReadPixels gives it.
struct Frame {
    int width;
    int height;
    std::vector<Rgb> pixels;
    Rgb at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Makes a compatibility-profile context on a w x h pbuffer current, with the viewport covering it and the
// modelview matrix at identity, as the game window leaves them. Prints the reason to stderr when it fails.
bool createOffscreenGl(int width, int height);
void destroyOffscreenGl();
// The size that the last createOffscreenGl gave the buffer.
void offscreenGlSize(int* width, int* height);

// x, y in window pixels from the bottom-left corner, which is also the game's screen space at 640 x 480.
Rgb readPixel(int x, int y);
Frame readFrame();

// Pixel read-back for the drawing tests, the same over every platform's offscreen context.
#include "gl_context.h"

#include "render/gl.h"

Rgb readPixel(int x, int y) {
    std::uint8_t rgba[4] = {};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return Rgb{rgba[0], rgba[1], rgba[2]};
}

Frame readFrame() {
    Frame frame{0, 0, {}};
    offscreenGlSize(&frame.width, &frame.height);
    frame.pixels.resize(static_cast<std::size_t>(frame.width) * frame.height);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, frame.width, frame.height, GL_RGB, GL_UNSIGNED_BYTE, frame.pixels.data());
    return frame;
}

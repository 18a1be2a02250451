// Texture canvases: creation, clearing, coloured text, upload; called by the game set-up and picture loader.
#include "canvas.h"

#include "render/gl.h"

#include <cstring>
#include <type_traits>

// Manages pixel memory that GDI draws text for and OpenGL takes as textures. createTextCanvas must
// succeed first, because clearing, text and upload use the canvas's pixels and texture size
// without checking them. Text is drawn into a scratch bitmap and only its coloured pixels are
// copied over, which lets the canvas carry its own alpha. uploadCanvasTexture then hands the
// pixels to a new texture, and releaseCanvas gives back the GDI objects and the picture.
static_assert(std::is_same_v<std::uint32_t, GLuint>, "texture names are handed to OpenGL by reference");

namespace {

constexpr int textCanvasHeight = 16;
constexpr int bytesPerPixel = 4;
constexpr int alphaByte = 3;

constexpr int canvasFontHeight = 16;
constexpr int canvasFontCharSet = 119;
constexpr const char* canvasFontFace = "Arial";

std::size_t pixelCount(const Canvas& canvas) {
    return static_cast<std::size_t>(canvas.textureWidth) * static_cast<std::size_t>(canvas.textureHeight);
}

// Rounds up to a power of two, capped at the largest side: 256 stays 256, 300 becomes 512, and
// 3000 with a limit of 2048 becomes 2048.
std::int32_t fitTextureSide(std::int32_t size, std::int32_t largest) {
    if (size > largest) {
        return largest;
    }
    const std::uint32_t side = static_cast<std::uint32_t>(size);
    if ((side & (side - 1)) == 0) {
        return size;
    }
    std::uint32_t highest = side;
    // Strips the lowest set bit until one is left: 300 goes to 296, 288 and then 256, which the
    // shift doubles to 512.
    while ((highest & (highest - 1)) != 0) {
        highest &= highest - 1;
    }
    return static_cast<std::int32_t>(highest << 1);
}

// Pure white and pure black are GDI's text cell and untouched scratch: they never reach the canvas.
bool isCellPixel(const std::uint8_t* pixel) {
    const bool white = pixel[0] == 0xFF && pixel[1] == 0xFF && pixel[2] == 0xFF;
    const bool black = pixel[0] == 0x00 && pixel[1] == 0x00 && pixel[2] == 0x00;
    return white || black;
}

} // namespace

bool createTextCanvas(Canvas& canvas, int width) {
    // Overwrites the record without freeing anything, so a canvas already in use must go through
    // releaseCanvas first.
    canvas = Canvas{};
    canvas.dc = gdiCreateMemoryDc();
    if (canvas.dc == nullptr) {
        return false;
    }
    // The source size keeps what was asked for, while fitTextureSize changes only the texture
    // size: a width of 300 can give a texture 512 wide.
    canvas.sourceWidth = width;
    canvas.sourceHeight = textCanvasHeight;
    canvas.textureWidth = width;
    canvas.textureHeight = textCanvasHeight;
    fitTextureSize(canvas);
    canvas.bitmap = gdiCreateDibSection(canvas.dc, canvas.textureWidth, canvas.textureHeight, &canvas.pixels);
    if (canvas.bitmap == nullptr) {
        gdiDeleteDc(canvas.dc);
        canvas.dc = nullptr;
        canvas.pixels = nullptr;
        return false;
    }
    // Makes the whole canvas transparent; renderTextToCanvas raises alpha only where it copies a
    // pixel.
    for (std::size_t i = 0; i < pixelCount(canvas); ++i) {
        canvas.pixels[i * bytesPerPixel + alphaByte] = 0;
    }
    return true;
}

void fitTextureSize(Canvas& canvas) {
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    canvas.textureWidth = fitTextureSide(canvas.textureWidth, largest);
    canvas.textureHeight = fitTextureSide(canvas.textureHeight, largest);
}

void clearCanvas(Canvas& canvas, const Color4* color) {
    if (color == nullptr) {
        std::memset(canvas.pixels, 0, pixelCount(canvas) * bytesPerPixel);
        return;
    }
    std::uint8_t bytes[bytesPerPixel];
    for (int b = 0; b < bytesPerPixel; ++b) {
        // Only the low 8 bits of each component are kept.
        bytes[b] = static_cast<std::uint8_t>(color->byte[b]);
    }
    for (std::size_t i = 0; i < pixelCount(canvas); ++i) {
        std::memcpy(canvas.pixels + i * bytesPerPixel, bytes, bytesPerPixel);
    }
}

void createCanvasFont(Canvas& canvas) {
    canvas.font =
        gdiCreateFont(canvasFontHeight, 0, 0, 0, 0, 0, 0, 0, canvasFontCharSet, 0, 0, 0, 0, canvasFontFace);
}

void renderTextToCanvas(Canvas& canvas, const char* text, TextAlign align) {
    // Without createCanvasFont the text uses the font already in the device context.
    if (canvas.font != nullptr) {
        gdiSelectFont(canvas.dc, canvas.font);
    }
    std::uint8_t* scratchPixels = nullptr;
    GdiBitmap* scratch =
        gdiCreateDibSection(canvas.dc, canvas.textureWidth, canvas.textureHeight, &scratchPixels);
    if (scratch == nullptr) {
        return;
    }
    // The earlier bitmap is kept to be put back below, because GDI does not delete a bitmap that
    // is still selected in a device context.
    GdiBitmap* previous = gdiSelectBitmap(canvas.dc, scratch);
    const TextRect rect{0, 0, canvas.textureWidth - 1, canvas.textureHeight - 1};
    layoutText(text, canvas.dc, rect, align);

    for (std::size_t i = 0; i < pixelCount(canvas); ++i) {
        const std::uint8_t* source = scratchPixels + i * bytesPerPixel;
        // Skipped pixels keep their old colour and alpha, so text is laid over what the canvas
        // already shows.
        if (isCellPixel(source)) {
            continue;
        }
        std::uint8_t* target = canvas.pixels + i * bytesPerPixel;
        target[0] = source[0];
        target[1] = source[1];
        target[2] = source[2];
        target[alphaByte] = 0xFF;
    }

    gdiSelectBitmap(canvas.dc, previous);
    gdiDeleteBitmap(scratch);
}

void uploadCanvasTexture(const Canvas& canvas, std::uint32_t& texture) {
    // Each call makes a new texture name, which the caller owns, and overwrites the old value.
    // OpenGL copies the pixels, so the canvas may be released afterwards.
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Only level 0 is uploaded, and the default minifying filter expects mipmaps; without this
    // line the texture would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, canvas.textureWidth, canvas.textureHeight, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, canvas.pixels);
}

void releaseCanvas(Canvas& canvas) {
    // The font is selected in the device context, so the context goes first.
    if (canvas.dc != nullptr) {
        gdiDeleteDc(canvas.dc);
    }
    if (canvas.bitmap != nullptr) {
        gdiDeleteBitmap(canvas.bitmap);
    }
    if (canvas.font != nullptr) {
        gdiDeleteFont(canvas.font);
    }
    if (canvas.picture != nullptr) {
        pictureRelease(canvas.picture);
    }
    // With every pointer null again, a second release does nothing.
    canvas = Canvas{};
}

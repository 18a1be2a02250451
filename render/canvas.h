// Texture canvases: 32-bit pixel blocks with a memory device context and font; every texture comes from one.
#pragma once

#include "gdi.h"
#include "layout.h"
#include "picture_decoder.h"

#include <cstdint>

struct Canvas {
    GdiDc* dc;
    GdiBitmap* bitmap;
    std::int32_t textureWidth;
    std::int32_t textureHeight;
    std::int32_t sourceWidth;
    std::int32_t sourceHeight;
    std::uint8_t* pixels; // bottom-up rows, owned by bitmap
    Picture* picture;     // picture canvases only
    GdiFont* font;
};

// The four pixel bytes in memory order.
struct Color4 {
    std::int32_t byte[4];
};

// These need the game window's GL context to be current.
bool createTextCanvas(Canvas& canvas, int width);
void fitTextureSize(Canvas& canvas);
void uploadCanvasTexture(const Canvas& canvas, std::uint32_t& texture);

// A null colour clears every byte to 0.
void clearCanvas(Canvas& canvas, const Color4* color);
void createCanvasFont(Canvas& canvas);
void renderTextToCanvas(Canvas& canvas, const char* text, TextAlign align);
// Gives back the device context, bitmap, font and picture, and zeroes the record.
void releaseCanvas(Canvas& canvas);

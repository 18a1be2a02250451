// What the picture decoder on our own readers needs from the FreeType GDI layer: the bitmap selected in a
// device context.
#pragma once

#include "gdi.h"

#include <cstdint>

struct GdiBitmapView {
    std::uint8_t* pixels; // bottom-up 32-bit rows
    int width;
    int height;
};

// False when no bitmap is selected.
bool gdiSelectedBitmapView(GdiDc* dc, GdiBitmapView* view);

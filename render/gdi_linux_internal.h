// What the Linux picture decoder needs from the Linux GDI layer: the bitmap selected in a device context.
#pragma once

#include "gdi.h"

#include <cstdint>

struct GdiBitmapView {
    std::uint8_t* pixels; // bottom-up 32-bit rows
    int width;
    int height;
};

// False when no bitmap is selected.
bool gdiLinuxSelectedBitmap(GdiDc* dc, GdiBitmapView* view);

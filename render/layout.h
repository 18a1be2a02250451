// Greedy line breaking and drawing of one string into a device context; the canvases call it for all text.
#pragma once

#include "gdi.h"

#include <cstdint>

enum class TextAlign : std::int32_t { Left = 0, Right = 1, Center = 2, Justify = 3 };

// A GDI RECT: logical pixels, y growing downwards; the usable width is right - left.
struct TextRect {
    std::int32_t left;
    std::int32_t top;
    std::int32_t right;
    std::int32_t bottom;
};

void layoutText(const char* text, GdiDc* dc, const TextRect& rect, TextAlign align);

// What the text services suites of every backend draw with: the canvases' font, and text colours with the
// bytes that a pixel drawn fully in each holds.
#pragma once

#include "render/gdi.h"

#include <array>
#include <cstdint>

constexpr int canvasFontHeight = 16;
constexpr int charSetOfCanvases = 119;

// The canvases' font: Arial, 16 pixels a cell, in the canvases' character set.
inline GdiFont* makeArial(int height, int weight = 0, const char* face = "Arial") {
    return gdiCreateFont(height, 0, 0, 0, weight, 0, 0, 0, charSetOfCanvases, 0, 0, 0, 0, face);
}

struct TextColour {
    std::uint32_t colorRef;
    std::array<std::uint8_t, 4> full;
};

// GDI writes a colour as blue, green, red.
constexpr TextColour textColours[] = {
    {0x0000FF, {0x00, 0x00, 0xFF, 0x00}}, // GDI red: red in byte 2
    {0xFF0000, {0xFF, 0x00, 0x00, 0x00}}, // GDI blue: blue in byte 0
    {0x00FF00, {0x00, 0xFF, 0x00, 0x00}},
    {0x000000, {0x00, 0x00, 0x00, 0x00}}, // black, the fresh default, is set explicitly
};

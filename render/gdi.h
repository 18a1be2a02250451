// Text and bitmap services of the presentation, one operation per GDI call of the same purpose.
// Backends: gdi_freetype.cpp (FreeType, on Linux and in the browser), gdi_win32.cpp (GDI); tests link a
// fixed-metric device instead.
#pragma once

#ifdef _WIN32
#include <windows.h>
#endif

#include <cstdint>

struct GdiDc;
struct GdiBitmap;
struct GdiFont;

struct TextSize {
    std::int32_t width;
    std::int32_t height;
};

// GetDeviceCaps indices: on Windows those of windows.h, always included above; elsewhere the same values.
#ifndef _WIN32
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
#endif

// GetDC(NULL) + CreateCompatibleDC: text colour black, background white and opaque, no justification.
// Null when no device context can be made.
GdiDc* gdiCreateMemoryDc();
void gdiDeleteDc(GdiDc* dc);

// CreateDIBSection: 32-bit bottom-up rows, every byte 0, colours written as blue, green, red, 0.
// Null when it cannot be made; *pixels then stays untouched.
GdiBitmap* gdiCreateDibSection(GdiDc* dc, int width, int height, std::uint8_t** pixels);
// DeleteObject of a bitmap that no device context holds selected.
void gdiDeleteBitmap(GdiBitmap* bitmap);

// CreateFontA with its own arguments; a positive height is the character cell in pixels.
GdiFont* gdiCreateFont(int height, int width, int escapement, int orientation, int weight, int italic,
                       int underline, int strikeOut, int charSet, int outPrecision, int clipPrecision,
                       int quality, int pitchAndFamily, const char* face);
void gdiDeleteFont(GdiFont* font);

// SelectObject: each returns what was selected before (null for the device context's own default).
GdiBitmap* gdiSelectBitmap(GdiDc* dc, GdiBitmap* bitmap);
GdiFont* gdiSelectFont(GdiDc* dc, GdiFont* font);

// COLORREF 0x00BBGGRR.
void gdiSetTextColor(GdiDc* dc, std::uint32_t color);
// GetTextExtentPoint32A over the first `length` bytes of `text`.
bool gdiGetTextExtent(GdiDc* dc, const char* text, int length, TextSize* size);
// TextOutA: (x, y) is the top-left corner of the text cell.
void gdiTextOut(GdiDc* dc, int x, int y, const char* text, int length);
// SetTextJustification: the next gdiTextOut spreads `extra` pixels over its `breaks` spaces; (0, 0) cancels.
void gdiSetTextJustification(GdiDc* dc, int extra, int breaks);
int gdiGetDeviceCaps(GdiDc* dc, int index);

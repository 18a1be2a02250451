// Windows text and bitmap services: each operation of render/gdi.h is the GDI call of the same name.
// Called by the text layout, the canvases and the picture loader. Where it differs from gdi_freetype.cpp:
// the glyphs, their smoothing and the font that a dc holds before one is selected (the System font, not
// Arial) are GDI's own; a bitmap or font deleted while still selected is GDI's business (the callers never
// do it); a height that is not positive is refused here, since CreateDIBSection would take a negative one
// as top-down rows; and an empty run is one line high, which Wine's GetTextExtentPoint32A leaves at 0.
#include "gdi.h"

#include <windows.h>

namespace {

// SelectObject cannot select nothing: a dc lets go of a bitmap or a font by taking back the stock
// object it was created with, which the interface calls null.
struct Backend {
    HGDIOBJ defaultBitmap;
    HGDIOBJ defaultFont;
};

Backend backend;

HDC hdcOf(GdiDc* dc) {
    return reinterpret_cast<HDC>(dc);
}

// The bytes drawn or measured: up to `length`, and never past a NUL, as in the Linux layer.
int runLength(const char* text, int length) {
    int count = 0;
    while (text != nullptr && count < length && text[count] != '\0') {
        ++count;
    }
    return count;
}

HGDIOBJ selectOrDefault(GdiDc* dc, HGDIOBJ object, HGDIOBJ fallback) {
    if (dc == nullptr) {
        return nullptr;
    }
    const HGDIOBJ previous = SelectObject(hdcOf(dc), object != nullptr ? object : fallback);
    return previous == fallback ? nullptr : previous;
}

} // namespace

GdiDc* gdiCreateMemoryDc() {
    const HDC screen = GetDC(nullptr);
    if (screen == nullptr) {
        return nullptr;
    }
    const HDC dc = CreateCompatibleDC(screen);
    // The screen's device context only serves as the model: kept, one would be lost with every canvas.
    ReleaseDC(nullptr, screen);
    if (dc == nullptr) {
        return nullptr;
    }
    if (backend.defaultBitmap == nullptr) {
        backend.defaultBitmap = GetCurrentObject(dc, OBJ_BITMAP);
        backend.defaultFont = GetCurrentObject(dc, OBJ_FONT);
    }
    return reinterpret_cast<GdiDc*>(dc);
}

void gdiDeleteDc(GdiDc* dc) {
    if (dc != nullptr) {
        DeleteDC(hdcOf(dc));
    }
}

GdiBitmap* gdiCreateDibSection(GdiDc* dc, int width, int height, std::uint8_t** pixels) {
    if (width <= 0 || height <= 0) {
        return nullptr;
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const HBITMAP bitmap = CreateDIBSection(hdcOf(dc), &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap == nullptr || bits == nullptr) {
        if (bitmap != nullptr) {
            DeleteObject(bitmap);
        }
        return nullptr;
    }
    if (pixels != nullptr) {
        *pixels = static_cast<std::uint8_t*>(bits);
    }
    return reinterpret_cast<GdiBitmap*>(bitmap);
}

void gdiDeleteBitmap(GdiBitmap* bitmap) {
    if (bitmap != nullptr) {
        DeleteObject(reinterpret_cast<HBITMAP>(bitmap));
    }
}

GdiFont* gdiCreateFont(int height, int width, int escapement, int orientation, int weight, int italic,
                       int underline, int strikeOut, int charSet, int outPrecision, int clipPrecision,
                       int quality, int pitchAndFamily, const char* face) {
    const HFONT font =
        CreateFontA(height, width, escapement, orientation, weight, italic, underline, strikeOut, charSet,
                    outPrecision, clipPrecision, quality, pitchAndFamily, face);
    return reinterpret_cast<GdiFont*>(font);
}

void gdiDeleteFont(GdiFont* font) {
    if (font != nullptr) {
        DeleteObject(reinterpret_cast<HFONT>(font));
    }
}

GdiBitmap* gdiSelectBitmap(GdiDc* dc, GdiBitmap* bitmap) {
    return reinterpret_cast<GdiBitmap*>(
        selectOrDefault(dc, reinterpret_cast<HGDIOBJ>(bitmap), backend.defaultBitmap));
}

GdiFont* gdiSelectFont(GdiDc* dc, GdiFont* font) {
    return reinterpret_cast<GdiFont*>(
        selectOrDefault(dc, reinterpret_cast<HGDIOBJ>(font), backend.defaultFont));
}

void gdiSetTextColor(GdiDc* dc, std::uint32_t color) {
    if (dc != nullptr) {
        SetTextColor(hdcOf(dc), color);
    }
}

bool gdiGetTextExtent(GdiDc* dc, const char* text, int length, TextSize* size) {
    if (dc == nullptr || size == nullptr) {
        return false;
    }
    const int count = runLength(text, length);
    SIZE extent{};
    if (count > 0) {
        if (!GetTextExtentPoint32A(hdcOf(dc), text, count, &extent)) {
            return false;
        }
        *size = {extent.cx, extent.cy};
        return true;
    }
    // An empty line that measured 0 high would never move the layout on to the next one.
    TEXTMETRICA metrics{};
    if (!GetTextMetricsA(hdcOf(dc), &metrics)) {
        return false;
    }
    *size = {0, metrics.tmHeight};
    return true;
}

void gdiTextOut(GdiDc* dc, int x, int y, const char* text, int length) {
    if (dc != nullptr && text != nullptr) {
        TextOutA(hdcOf(dc), x, y, text, runLength(text, length));
    }
}

void gdiSetTextJustification(GdiDc* dc, int extra, int breaks) {
    if (dc != nullptr) {
        SetTextJustification(hdcOf(dc), extra, breaks);
    }
}

int gdiGetDeviceCaps(GdiDc* dc, int index) {
    return dc != nullptr ? GetDeviceCaps(hdcOf(dc), index) : 0;
}

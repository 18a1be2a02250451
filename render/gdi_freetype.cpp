// The text and bitmap services on FreeType, on Linux and in the browser: memory device contexts, 32-bit DIBs
// and FreeType text in the place of GDI, the face found by font_lookup_*.cpp. Called by the text layout, the
// canvases and the picture decoder through render/gdi.h.
#include "gdi_freetype.h"

#include "font_lookup.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <new>
#include <vector>

struct GdiBitmap {
    std::uint8_t* pixels; // bottom-up rows of 4 bytes a pixel
    int width;
    int height;
    int selections;     // device contexts that hold it selected
    bool deletePending; // deleted while selected: freed when the last device context lets go
};

struct Glyph {
    bool ready;
    int advance; // whole pixels
    int left;    // coverage origin from the pen position, rightwards
    int top;     // coverage origin above the baseline
    int width;
    int rows;
    std::vector<std::uint8_t> coverage; // rows top to bottom, 0 to 255
};

struct GdiFont {
    FT_Face face; // null when no face could be loaded: text then measures 0 wide
    int cellHeight;
    int ascent; // baseline below the top of the cell
    int selections;
    bool deletePending;
    Glyph glyphs[256]; // by text byte, filled on first use
};

struct GdiDc {
    GdiBitmap* bitmap;
    GdiFont* font; // null: the default font
    std::uint32_t textColor;
    int justifyExtra;
    int justifyBreaks;
};

namespace {

// GDI's fresh memory device context paints text cells opaquely in white, and nothing here changes that.
constexpr std::uint32_t backgroundColor = 0xFFFFFF;
constexpr int defaultCellHeight = 16;
constexpr const char* defaultFaceName = "Arial";
constexpr int maxFontPixels = 1024;
constexpr std::int64_t maxBitmapBytes = std::int64_t{64} << 20;
constexpr int screenPixelsPerInch = 96;
constexpr int bytesPerPixel = 4;

struct Backend {
    bool started;
    FT_Library library;   // null when FreeType could not start
    GdiFont* defaultFont; // lives as long as the process
};

Backend backend;

// Unicode code points of Windows-1252 bytes 0x80 to 0x9F; 0 marks the five bytes the code page leaves
// undefined, which draw as the face's missing glyph.
constexpr char32_t cp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

char32_t codePointOf(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F) {
        return cp1252High[byte - 0x80];
    }
    return byte;
}

void startBackend() {
    if (backend.started) {
        return;
    }
    backend.started = true;
    if (FT_Init_FreeType(&backend.library) != 0) {
        backend.library = nullptr;
    }
}

FT_Face openFace(const char* name, int weight, bool italic) {
    startBackend();
    if (backend.library == nullptr) {
        return nullptr;
    }
    return lookUpFace(backend.library, name, weight, italic);
}

std::int64_t divideRoundingUp(std::int64_t value, std::int64_t divisor) {
    return (value + divisor - 1) / divisor;
}

std::int64_t divideRounding(std::int64_t value, std::int64_t divisor) {
    return (2 * value + divisor) / (2 * divisor);
}

// GDI's sizing: a positive height is the character cell (usWinAscent + usWinDescent scaled), a negative
// one the em; the baseline lies usWinAscent scaled below the top of the cell.
bool sizeFace(GdiFont* font, int height) {
    FT_Face face = font->face;
    const std::int64_t unitsPerEm = face->units_per_EM;
    std::int64_t ascent = face->ascender;
    std::int64_t descent = -face->descender;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 != nullptr && os2->usWinAscent + os2->usWinDescent > 0) {
        ascent = os2->usWinAscent;
        descent = os2->usWinDescent;
    }
    if (ascent < 0 || descent < 0 || ascent + descent <= 0) {
        ascent = unitsPerEm;
        descent = 0;
    }
    const std::int64_t cellUnits = ascent + descent;

    std::int64_t ppem = -std::int64_t{height};
    if (height > 0) {
        ppem = divideRounding(height * unitsPerEm, cellUnits);
        if (divideRoundingUp(ppem * cellUnits, unitsPerEm) > height) {
            --ppem;
        }
    }
    ppem = std::max<std::int64_t>(ppem, 1);
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(ppem)) != 0) {
        return false;
    }
    font->cellHeight = static_cast<int>(divideRoundingUp(ppem * cellUnits, unitsPerEm));
    font->ascent = std::min(font->cellHeight, static_cast<int>(divideRounding(ppem * ascent, unitsPerEm)));
    return true;
}

GdiFont* makeFont(int height, int weight, bool italic, const char* name) {
    auto* font = new (std::nothrow) GdiFont{};
    if (font == nullptr) {
        return nullptr;
    }
    if (height == 0) {
        height = defaultCellHeight;
    }
    height = std::clamp(height, -maxFontPixels, maxFontPixels);
    // Without a face the text still occupies lines of the asked height.
    font->cellHeight = height > 0 ? height : -height;
    font->ascent = font->cellHeight;
    font->face = openFace(name != nullptr ? name : "", weight, italic);
    if (font->face != nullptr && !sizeFace(font, height)) {
        FT_Done_Face(font->face);
        font->face = nullptr;
    }
    return font;
}

void freeFont(GdiFont* font) {
    if (font->face != nullptr) {
        FT_Done_Face(font->face);
    }
    delete font;
}

void freeBitmap(GdiBitmap* bitmap) {
    std::free(bitmap->pixels);
    delete bitmap;
}

void letGoOfFont(GdiFont* font) {
    if (font != nullptr && --font->selections == 0 && font->deletePending) {
        freeFont(font);
    }
}

void letGoOfBitmap(GdiBitmap* bitmap) {
    if (bitmap != nullptr && --bitmap->selections == 0 && bitmap->deletePending) {
        freeBitmap(bitmap);
    }
}

GdiFont* fontOf(GdiDc* dc) {
    if (dc->font != nullptr) {
        return dc->font;
    }
    if (backend.defaultFont == nullptr) {
        backend.defaultFont = makeFont(defaultCellHeight, 0, false, defaultFaceName);
    }
    return backend.defaultFont;
}

const Glyph& glyphOf(GdiFont* font, unsigned char byte) {
    Glyph& glyph = font->glyphs[byte];
    if (glyph.ready || font->face == nullptr) {
        return glyph;
    }
    glyph.ready = true;
    FT_Face face = font->face;
    // Code points the face lacks, and the undefined bytes, give index 0: the missing glyph.
    const FT_UInt index = FT_Get_Char_Index(face, codePointOf(byte));
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0) {
        return glyph;
    }
    FT_GlyphSlot slot = face->glyph;
    glyph.advance = std::max(0, static_cast<int>((slot->advance.x + 32) >> 6));
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0 || slot->bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) {
        return glyph;
    }
    const FT_Bitmap& bitmap = slot->bitmap;
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    glyph.width = static_cast<int>(bitmap.width);
    glyph.rows = static_cast<int>(bitmap.rows);
    glyph.coverage.resize(static_cast<std::size_t>(glyph.width) * static_cast<std::size_t>(glyph.rows));
    // A negative pitch means the buffer holds the bottom row first.
    const std::ptrdiff_t pitch = bitmap.pitch;
    const unsigned char* topRow = pitch >= 0 ? bitmap.buffer : bitmap.buffer - (glyph.rows - 1) * pitch;
    for (int row = 0; row < glyph.rows; ++row) {
        std::copy_n(topRow + row * pitch, glyph.width,
                    glyph.coverage.begin() + static_cast<std::ptrdiff_t>(row) * glyph.width);
    }
    return glyph;
}

// The bytes drawn: up to `length`, and never past a NUL.
int runLength(const char* text, int length) {
    int count = 0;
    while (text != nullptr && count < length && text[count] != '\0') {
        ++count;
    }
    return count;
}

// The extra pixels after the space numbered `space` in the run: an even share of the justification, and
// one more (or less) for each of the first spaces while a remainder lasts.
int justificationShare(const GdiDc* dc, int space) {
    const int breaks = dc->justifyBreaks;
    if (breaks <= 0 || space >= breaks) {
        return 0;
    }
    const int remainder = dc->justifyExtra % breaks;
    const int step = remainder > 0 ? 1 : -1;
    return dc->justifyExtra / breaks + (space < std::abs(remainder) ? step : 0);
}

std::int64_t runWidth(GdiDc* dc, GdiFont* font, const char* text, int count, bool justified) {
    std::int64_t width = 0;
    int spaces = 0;
    for (int i = 0; i < count; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        width += glyphOf(font, byte).advance;
        if (justified && byte == ' ') {
            width += justificationShare(dc, spaces++);
        }
    }
    return width;
}

struct Color3 {
    std::uint8_t blue;
    std::uint8_t green;
    std::uint8_t red;
};

Color3 colorOf(std::uint32_t colorRef) {
    return {static_cast<std::uint8_t>(colorRef >> 16), static_cast<std::uint8_t>(colorRef >> 8),
            static_cast<std::uint8_t>(colorRef)};
}

// Pixel (x, y), y downwards from the top of the image, or null outside the bitmap.
std::uint8_t* pixelAt(const GdiBitmap* bitmap, std::int64_t x, std::int64_t y) {
    if (x < 0 || y < 0 || x >= bitmap->width || y >= bitmap->height) {
        return nullptr;
    }
    const std::int64_t row = bitmap->height - 1 - y;
    return bitmap->pixels + (row * bitmap->width + x) * bytesPerPixel;
}

void fillCell(const GdiBitmap* bitmap, std::int64_t x, std::int64_t y, std::int64_t width,
              std::int64_t height, Color3 color) {
    const std::int64_t left = std::max<std::int64_t>(x, 0);
    const std::int64_t right = std::min<std::int64_t>(x + width, bitmap->width);
    const std::int64_t top = std::max<std::int64_t>(y, 0);
    const std::int64_t bottom = std::min<std::int64_t>(y + height, bitmap->height);
    for (std::int64_t row = top; row < bottom; ++row) {
        for (std::int64_t column = left; column < right; ++column) {
            std::uint8_t* pixel = pixelAt(bitmap, column, row);
            pixel[0] = color.blue;
            pixel[1] = color.green;
            pixel[2] = color.red;
            pixel[3] = 0;
        }
    }
}

std::uint8_t blend(std::uint8_t under, std::uint8_t over, unsigned coverage) {
    return static_cast<std::uint8_t>((under * (255 - coverage) + over * coverage + 127) / 255);
}

// Blends the glyph's coverage over what is already there, so neighbouring glyphs that overlap keep
// each other's edges.
void drawGlyph(const GdiBitmap* bitmap, const Glyph& glyph, std::int64_t left, std::int64_t top,
               Color3 color) {
    for (int row = 0; row < glyph.rows; ++row) {
        for (int column = 0; column < glyph.width; ++column) {
            const unsigned coverage = glyph.coverage[static_cast<std::size_t>(row) * glyph.width + column];
            std::uint8_t* pixel = coverage == 0 ? nullptr : pixelAt(bitmap, left + column, top + row);
            if (pixel == nullptr) {
                continue;
            }
            pixel[0] = blend(pixel[0], color.blue, coverage);
            pixel[1] = blend(pixel[1], color.green, coverage);
            pixel[2] = blend(pixel[2], color.red, coverage);
            pixel[3] = 0;
        }
    }
}

} // namespace

GdiDc* gdiCreateMemoryDc() {
    auto* dc = new (std::nothrow) GdiDc{};
    return dc;
}

void gdiDeleteDc(GdiDc* dc) {
    if (dc == nullptr) {
        return;
    }
    letGoOfBitmap(dc->bitmap);
    letGoOfFont(dc->font);
    delete dc;
}

GdiBitmap* gdiCreateDibSection(GdiDc*, int width, int height, std::uint8_t** pixels) {
    if (width <= 0 || height <= 0 ||
        std::int64_t{width} * std::int64_t{height} * bytesPerPixel > maxBitmapBytes) {
        return nullptr;
    }
    auto* bitmap = new (std::nothrow) GdiBitmap{};
    if (bitmap == nullptr) {
        return nullptr;
    }
    bitmap->pixels = static_cast<std::uint8_t*>(
        std::calloc(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), bytesPerPixel));
    if (bitmap->pixels == nullptr) {
        delete bitmap;
        return nullptr;
    }
    bitmap->width = width;
    bitmap->height = height;
    if (pixels != nullptr) {
        *pixels = bitmap->pixels;
    }
    return bitmap;
}

void gdiDeleteBitmap(GdiBitmap* bitmap) {
    if (bitmap == nullptr) {
        return;
    }
    if (bitmap->selections > 0) {
        bitmap->deletePending = true;
        return;
    }
    freeBitmap(bitmap);
}

// Only the height, weight, italic and face choose the font; the other arguments of CreateFontA are taken
// and left unused, since the text here is always horizontal, plain and smoothed.
GdiFont* gdiCreateFont(int height, int, int, int, int weight, int italic, int, int, int, int, int, int, int,
                       const char* face) {
    return makeFont(height, weight, italic != 0, face);
}

void gdiDeleteFont(GdiFont* font) {
    if (font == nullptr) {
        return;
    }
    if (font->selections > 0) {
        font->deletePending = true;
        return;
    }
    freeFont(font);
}

GdiBitmap* gdiSelectBitmap(GdiDc* dc, GdiBitmap* bitmap) {
    if (dc == nullptr) {
        return nullptr;
    }
    GdiBitmap* previous = dc->bitmap;
    if (bitmap != nullptr) {
        ++bitmap->selections;
    }
    dc->bitmap = bitmap;
    letGoOfBitmap(previous);
    return previous;
}

GdiFont* gdiSelectFont(GdiDc* dc, GdiFont* font) {
    if (dc == nullptr) {
        return nullptr;
    }
    GdiFont* previous = dc->font;
    if (font != nullptr) {
        ++font->selections;
    }
    dc->font = font;
    letGoOfFont(previous);
    return previous;
}

void gdiSetTextColor(GdiDc* dc, std::uint32_t color) {
    if (dc != nullptr) {
        dc->textColor = color;
    }
}

bool gdiGetTextExtent(GdiDc* dc, const char* text, int length, TextSize* size) {
    if (dc == nullptr || size == nullptr) {
        return false;
    }
    GdiFont* font = fontOf(dc);
    if (font == nullptr) {
        *size = {0, defaultCellHeight};
        return true;
    }
    const std::int64_t width = runWidth(dc, font, text, runLength(text, length), false);
    size->width =
        static_cast<std::int32_t>(std::min<std::int64_t>(width, std::numeric_limits<std::int32_t>::max()));
    size->height = font->cellHeight;
    return true;
}

void gdiTextOut(GdiDc* dc, int x, int y, const char* text, int length) {
    if (dc == nullptr || dc->bitmap == nullptr) {
        return;
    }
    GdiFont* font = fontOf(dc);
    if (font == nullptr) {
        return;
    }
    const int count = runLength(text, length);
    const GdiBitmap* bitmap = dc->bitmap;
    fillCell(bitmap, x, y, runWidth(dc, font, text, count, true), font->cellHeight, colorOf(backgroundColor));

    const Color3 color = colorOf(dc->textColor);
    const std::int64_t baseline = std::int64_t{y} + font->ascent;
    std::int64_t pen = x;
    int spaces = 0;
    for (int i = 0; i < count; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const Glyph& glyph = glyphOf(font, byte);
        drawGlyph(bitmap, glyph, pen + glyph.left, baseline - glyph.top, color);
        pen += glyph.advance;
        if (byte == ' ') {
            pen += justificationShare(dc, spaces++);
        }
    }
}

void gdiSetTextJustification(GdiDc* dc, int extra, int breaks) {
    if (dc == nullptr) {
        return;
    }
    dc->justifyExtra = extra;
    dc->justifyBreaks = breaks;
}

int gdiGetDeviceCaps(GdiDc*, int index) {
    return index == LOGPIXELSX || index == LOGPIXELSY ? screenPixelsPerInch : 0;
}

bool gdiSelectedBitmapView(GdiDc* dc, GdiBitmapView* view) {
    if (dc == nullptr || dc->bitmap == nullptr || view == nullptr) {
        return false;
    }
    *view = {dc->bitmap->pixels, dc->bitmap->width, dc->bitmap->height};
    return true;
}

// Fixed-metric text and bitmap services for tests: bitmaps are real zeroed memory, text is only recorded.
#include "tests/support/gdi_fixed.h"

#include <cstring>

// Answers the text and bitmap calls with arithmetic instead of drawing: widths follow from the
// character count, and text output and justification are appended to this shared log. A device
// context only borrows its selected bitmap and font; selecting hands back the previous one, and
// deleting the context frees neither. The log lasts for the whole process, so calls pile up until
// fixedGdiReset.
std::vector<FixedCall> fixedGdiCalls;

struct GdiDc {
    GdiBitmap* bitmap;
    GdiFont* font;
    std::uint32_t textColor;
    int justificationExtra;
    int justificationBreaks;
};

struct GdiBitmap {
    std::vector<std::uint8_t> pixels;
};

struct GdiFont {
    int height;
};

namespace {

constexpr int fixedPixelsPerInch = 96;

// Like GDI, a pending justification widens every run that has a space to spread it over.
int runWidth(const GdiDc* dc, const char* text, int length) {
    // Five characters with one space among them measure 50, or 57 with a pending extra of 7. The
    // extra is added once per run, however many spaces it has.
    int width = length * fixedCharWidth;
    if (dc->justificationBreaks > 0 && std::memchr(text, ' ', length) != nullptr) {
        width += dc->justificationExtra;
    }
    return width;
}

} // namespace

void fixedGdiReset() {
    fixedGdiCalls.clear();
}

std::vector<FixedCall> fixedGdiTextOuts() {
    std::vector<FixedCall> textOuts;
    for (const FixedCall& call : fixedGdiCalls) {
        if (call.kind == FixedCallKind::TextOut) {
            textOuts.push_back(call);
        }
    }
    return textOuts;
}

GdiDc* gdiCreateMemoryDc() {
    return new GdiDc{nullptr, nullptr, 0, 0, 0};
}

void gdiDeleteDc(GdiDc* dc) {
    delete dc;
}

GdiBitmap* gdiCreateDibSection(GdiDc*, int width, int height, std::uint8_t** pixels) {
    if (width <= 0 || height <= 0) {
        return nullptr;
    }
    // Four bytes a pixel, so 3 by 2 gives 24 zeroed bytes. The vector is not resized afterwards,
    // which keeps the pointer handed out valid until the bitmap is deleted.
    GdiBitmap* bitmap =
        new GdiBitmap{std::vector<std::uint8_t>(std::size_t(width) * std::size_t(height) * 4)};
    *pixels = bitmap->pixels.data();
    return bitmap;
}

void gdiDeleteBitmap(GdiBitmap* bitmap) {
    delete bitmap;
}

GdiFont* gdiCreateFont(int height, int, int, int, int, int, int, int, int, int, int, int, int, const char*) {
    return new GdiFont{height};
}

void gdiDeleteFont(GdiFont* font) {
    delete font;
}

GdiBitmap* gdiSelectBitmap(GdiDc* dc, GdiBitmap* bitmap) {
    GdiBitmap* previous = dc->bitmap;
    dc->bitmap = bitmap;
    return previous;
}

GdiFont* gdiSelectFont(GdiDc* dc, GdiFont* font) {
    GdiFont* previous = dc->font;
    dc->font = font;
    return previous;
}

void gdiSetTextColor(GdiDc* dc, std::uint32_t color) {
    dc->textColor = color;
}

bool gdiGetTextExtent(GdiDc* dc, const char* text, int length, TextSize* size) {
    size->width = runWidth(dc, text, length);
    // A context with no font selected can still be measured, at the default line height.
    size->height = dc->font != nullptr ? dc->font->height : fixedLineHeight;
    return true;
}

void gdiTextOut(GdiDc* dc, int x, int y, const char* text, int length) {
    // Copies exactly length bytes, so the text needs no terminator and may change after the call.
    fixedGdiCalls.push_back(
        FixedCall{FixedCallKind::TextOut, x, y, std::string(text, length), runWidth(dc, text, length), 0, 0});
}

void gdiSetTextJustification(GdiDc* dc, int extra, int breaks) {
    // Stays in force for later measuring and drawing until the next call; a break count of zero
    // turns it off.
    dc->justificationExtra = extra;
    dc->justificationBreaks = breaks;
    fixedGdiCalls.push_back(FixedCall{FixedCallKind::Justification, 0, 0, std::string(), 0, extra, breaks});
}

int gdiGetDeviceCaps(GdiDc*, int) {
    return fixedPixelsPerInch;
}

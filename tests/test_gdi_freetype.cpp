// What only the FreeType text and bitmap services and the picture decoder on our own readers promise, beyond
// the cases that every backend shares (test_gdi.cpp): smoothed glyph edges, justification, Arial as the
// default font, deletion while selected, the size limits, the font fallbacks, and the picture files its
// readers refuse.
#include "render/gdi.h"
#include "render/gdi_freetype.h"
#include "render/picture_decoder.h"
#include "tests/support/canvas_text.h"
#include "tests/support/picture_files.h"
#include "tests/support/text_pixels.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// A memory device context with a bitmap selected, every pixel set to `fill` (as four memory bytes).
struct Surface {
    GdiDc* dc = nullptr;
    GdiBitmap* bitmap = nullptr;
    std::uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;

    Surface(int w, int h, std::array<std::uint8_t, 4> fill) : width(w), height(h) {
        dc = gdiCreateMemoryDc();
        bitmap = gdiCreateDibSection(dc, w, h, &pixels);
        gdiSelectBitmap(dc, bitmap);
        for (int i = 0; i < w * h; ++i) {
            std::memcpy(pixels + 4 * i, fill.data(), 4);
        }
    }
    ~Surface() {
        gdiSelectBitmap(dc, nullptr);
        gdiDeleteBitmap(bitmap);
        gdiDeleteDc(dc);
    }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    // Pixel (x, y) with y downwards from the top of the image, as text is placed.
    const std::uint8_t* at(int x, int y) const { return pixels + 4 * ((height - 1 - y) * width + x); }
    bool is(int x, int y, std::array<std::uint8_t, 4> bytes) const {
        return std::memcmp(at(x, y), bytes.data(), 4) == 0;
    }
};

constexpr std::array<std::uint8_t, 4> prefill = {0x11, 0x22, 0x33, 0x44};
constexpr std::array<std::uint8_t, 4> whiteCell = {0xFF, 0xFF, 0xFF, 0x00};

TextSize measure(GdiDc* dc, const std::string& text) {
    TextSize size{-1, -1};
    EXPECT_TRUE(gdiGetTextExtent(dc, text.data(), static_cast<int>(text.size()), &size));
    return size;
}

// ---- bitmaps ----

TEST(DibSection, RefusesMoreThanSixtyFourMebibytes) {
    GdiDc* dc = gdiCreateMemoryDc();
    std::uint8_t sentinel = 0;
    std::uint8_t* pixels = &sentinel;
    EXPECT_EQ(gdiCreateDibSection(dc, 4097, 4096, &pixels), nullptr);
    EXPECT_EQ(pixels, &sentinel) << "pixels must stay untouched on refusal";
    GdiBitmap* largest = gdiCreateDibSection(dc, 4096, 4096, &pixels);
    EXPECT_NE(largest, nullptr);
    gdiDeleteBitmap(largest);
    gdiDeleteDc(dc);
}

TEST(DibSection, SelectionReportsThePreviousBitmapAndTheView) {
    GdiDc* dc = gdiCreateMemoryDc();
    std::uint8_t* first = nullptr;
    std::uint8_t* second = nullptr;
    GdiBitmap* a = gdiCreateDibSection(dc, 8, 4, &first);
    GdiBitmap* b = gdiCreateDibSection(dc, 2, 3, &second);
    GdiBitmapView view{};
    EXPECT_FALSE(gdiSelectedBitmapView(dc, &view));
    EXPECT_EQ(gdiSelectBitmap(dc, a), nullptr);
    EXPECT_EQ(gdiSelectBitmap(dc, b), a);
    ASSERT_TRUE(gdiSelectedBitmapView(dc, &view));
    EXPECT_EQ(view.pixels, second);
    EXPECT_EQ(view.width, 2);
    EXPECT_EQ(view.height, 3);
    EXPECT_EQ(gdiSelectBitmap(dc, nullptr), b);
    EXPECT_FALSE(gdiSelectedBitmapView(dc, &view));
    gdiDeleteBitmap(a);
    gdiDeleteBitmap(b);
    gdiDeleteDc(dc);
}

// Objects deleted while a device context still holds them stay usable until it lets go (the sanitizers
// catch a use after free or a leak here).
TEST(DibSection, ObjectsDeletedWhileSelectedLiveUntilReleased) {
    GdiDc* dc = gdiCreateMemoryDc();
    std::uint8_t* pixels = nullptr;
    GdiBitmap* bitmap = gdiCreateDibSection(dc, 32, 16, &pixels);
    GdiFont* font = makeArial(canvasFontHeight);
    gdiSelectBitmap(dc, bitmap);
    gdiSelectFont(dc, font);
    gdiDeleteBitmap(bitmap);
    gdiDeleteFont(font);
    gdiTextOut(dc, 0, 0, "Hi", 2);
    EXPECT_EQ(pixels[0], 0xFF) << "the cell is still painted into the deleted bitmap";
    TextSize size{};
    ASSERT_TRUE(gdiGetTextExtent(dc, "Hi", 2, &size));
    EXPECT_GT(size.width, 0);
    gdiDeleteDc(dc);
}

TEST(FontSize, AnUnselectedDcMeasuresInArialAtSixteen) {
    GdiDc* dc = gdiCreateMemoryDc();
    GdiFont* cell16 = makeArial(canvasFontHeight);
    const std::string text = "Player 3: 99999";
    const TextSize unselected = measure(dc, text);
    gdiSelectFont(dc, cell16);
    const TextSize at16 = measure(dc, text);
    EXPECT_EQ(unselected.width, at16.width);
    EXPECT_EQ(unselected.height, 16);
    gdiDeleteDc(dc);
    gdiDeleteFont(cell16);
}

// Fontconfig and a child process: Linux only, not the browser build of these tests.
#if GTEST_HAS_DEATH_TEST
// With no font at all (fontconfig given an empty configuration, in a fresh process) text measures 0 wide,
// still one line high, and drawing it changes nothing. Runs in the child and exits 0 when all holds.
void drawWithoutAnyFace() {
    char path[] = "/tmp/ploven-no-fonts-XXXXXX";
    const int file = mkstemp(path);
    const char config[] = "<?xml version=\"1.0\"?><fontconfig></fontconfig>\n";
    const bool written = file >= 0 && write(file, config, sizeof config - 1) == sizeof config - 1;
    setenv("FONTCONFIG_FILE", path, 1);

    bool holds = written;
    {
        Surface surface(32, 16, prefill);
        GdiFont* font = makeArial(canvasFontHeight);
        gdiSelectFont(surface.dc, font);
        TextSize size{-1, -1};
        holds = holds && gdiGetTextExtent(surface.dc, "Player 1: 0", 11, &size);
        holds = holds && size.width == 0 && size.height == canvasFontHeight;
        gdiTextOut(surface.dc, 0, 0, "Player 1: 0", 11);
        gdiSelectFont(surface.dc, nullptr);
        TextSize unselected{-1, -1};
        gdiGetTextExtent(surface.dc, "abc", 3, &unselected);
        holds = holds && unselected.width == 0 && unselected.height == canvasFontHeight;
        for (int y = 0; y < surface.height; ++y) {
            for (int x = 0; x < surface.width; ++x) {
                holds = holds && surface.is(x, y, prefill);
            }
        }
        gdiDeleteFont(font);
    }
    unlink(path);
    std::exit(holds ? 0 : 1);
}

TEST(FontFallbackDeathTest, WithoutAnyFaceTextIsEmptyButSafe) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(drawWithoutAnyFace(), ::testing::ExitedWithCode(0), "");
}
#endif

// ---- drawing ----

// GDI under Wine draws whole pixels; this layer blends every glyph's edges between the colour and white.
TEST(TextOut, GlyphEdgesAreSmoothed) {
    GdiFont* font = makeArial(canvasFontHeight);
    for (const TextColour& c : textColours) {
        Surface surface(96, 24, prefill);
        gdiSelectFont(surface.dc, font);
        gdiSetTextColor(surface.dc, c.colorRef);
        const std::string text = "Player 1: 0";
        const TextSize size = measure(surface.dc, text);
        const int left = 3;
        const int top = 2;
        gdiTextOut(surface.dc, left, top, text.data(), static_cast<int>(text.size()));

        int blends = 0;
        for (int y = top; y < top + size.height; ++y) {
            for (int x = left; x < left + size.width; ++x) {
                blends += kindOf(surface.at(x, y), c.full) == Kind::Blend;
            }
        }
        EXPECT_GT(blends, 20) << std::hex << c.colorRef;
        gdiSelectFont(surface.dc, nullptr);
    }
    gdiDeleteFont(font);
}

TEST(TextOut, AFreshDeviceContextDrawsBlackInTheDefaultFont) {
    Surface plain(64, 16, prefill);
    gdiTextOut(plain.dc, 0, 0, "Hi", 2);
    GdiFont* font = makeArial(canvasFontHeight);
    Surface withFont(64, 16, prefill);
    gdiSelectFont(withFont.dc, font);
    gdiSetTextColor(withFont.dc, 0x000000);
    gdiTextOut(withFont.dc, 0, 0, "Hi", 2);
    EXPECT_EQ(std::memcmp(plain.pixels, withFont.pixels, 64 * 16 * 4), 0);
    bool black = false;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 64; ++x) {
            black = black || plain.is(x, y, {0, 0, 0, 0});
        }
    }
    EXPECT_TRUE(black);
    gdiSelectFont(withFont.dc, nullptr);
    gdiDeleteFont(font);
}

// Columns of the top-left cell row that are not prefill: the painted cell width.
int paintedWidth(const Surface& surface, int y) {
    int width = 0;
    for (int x = 0; x < surface.width; ++x) {
        width += !surface.is(x, y, prefill);
    }
    return width;
}

// Starts of the runs of columns that hold ink (any pixel that is neither white nor prefill).
std::vector<int> inkRuns(const Surface& surface) {
    std::vector<int> starts;
    bool inInk = false;
    for (int x = 0; x < surface.width; ++x) {
        bool ink = false;
        for (int y = 0; y < surface.height; ++y) {
            ink = ink || (!surface.is(x, y, prefill) && !surface.is(x, y, whiteCell));
        }
        if (ink && !inInk) {
            starts.push_back(x);
        }
        inInk = ink;
    }
    return starts;
}

// Wine's GDI spreads justification over the font's break character, which it takes to be '!' for
// Liberation Sans; the layout's Justify, which the game never uses, needs it over the spaces.
TEST(TextOut, JustificationSpreadsTheExtraPixelsOverTheSpaces) {
    struct Case {
        int extra;
        int breaks;
        int firstShift; // of the word after the first space
        int secondShift;
    };
    const Case cases[] = {
        {7, 2, 4, 7},                             // the remainder goes to the first space
        {8, 2, 4, 8}, {1, 2, 1, 1}, {5, 1, 5, 5}, // breaks beyond the count leave the second space alone
        {9, 0, 0, 0},                             // no breaks: nothing special
    };
    const std::string text = "H H H";
    Surface plain(128, 16, prefill);
    gdiTextOut(plain.dc, 0, 0, text.data(), static_cast<int>(text.size()));
    const std::vector<int> plainRuns = inkRuns(plain);
    ASSERT_EQ(plainRuns.size(), 3u);
    const int plainWidth = paintedWidth(plain, 0);
    ASSERT_EQ(plainWidth, measure(plain.dc, text).width);

    for (const Case& c : cases) {
        Surface spread(128, 16, prefill);
        gdiSetTextJustification(spread.dc, c.extra, c.breaks);
        gdiTextOut(spread.dc, 0, 0, text.data(), static_cast<int>(text.size()));
        EXPECT_EQ(paintedWidth(spread, 0), plainWidth + (c.breaks > 0 ? c.extra : 0))
            << c.extra << "/" << c.breaks;
        const std::vector<int> runs = inkRuns(spread);
        ASSERT_EQ(runs.size(), 3u);
        EXPECT_EQ(runs[0], plainRuns[0]);
        EXPECT_EQ(runs[1], plainRuns[1] + c.firstShift) << c.extra << "/" << c.breaks;
        EXPECT_EQ(runs[2], plainRuns[2] + c.secondShift) << c.extra << "/" << c.breaks;
    }
}

TEST(TextOut, JustificationStaysUntilCancelled) {
    const std::string text = "a b";
    const int extra = 6;
    Surface surface(96, 16, prefill);
    const int plainWidth = measure(surface.dc, text).width;
    gdiSetTextJustification(surface.dc, extra, 1);
    const int widths[] = {plainWidth + extra, plainWidth + extra, plainWidth};
    for (int pass = 0; pass < 3; ++pass) {
        if (pass == 2) {
            gdiSetTextJustification(surface.dc, 0, 0);
        }
        for (int i = 0; i < 96 * 16; ++i) {
            std::memcpy(surface.pixels + 4 * i, prefill.data(), 4);
        }
        gdiTextOut(surface.dc, 0, 0, text.data(), static_cast<int>(text.size()));
        EXPECT_EQ(paintedWidth(surface, 0), widths[pass]) << "pass " << pass;
    }
}

TEST(TextOut, WithoutABitmapOnlyMeasuresAndWithoutADcIsRefused) {
    GdiDc* dc = gdiCreateMemoryDc();
    gdiTextOut(dc, 0, 0, "abc", 3);
    TextSize size{};
    EXPECT_FALSE(gdiGetTextExtent(nullptr, "abc", 3, &size));
    EXPECT_TRUE(gdiGetTextExtent(dc, "abc", 3, &size));
    EXPECT_GT(size.width, 0);
    gdiDeleteDc(dc);
}

// ---- pictures ----

// The BMP and JPEG readers refuse every broken file outright, where OLE takes many of them.
TEST(PictureDecoder, RefusesEveryMalformedFile) {
    const Bytes jpeg = readFile(PLOVEN_SOURCE_DIR "/resources/instructions.jpg");
    ASSERT_EQ(jpeg.size(), 34418u);
    for (const MalformedPicture& c : malformedPictures(jpeg)) {
        SCOPED_TRACE(c.name);
        Picture* picture = pictureLoad(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(picture, nullptr);
        pictureRelease(picture);
    }
}

} // namespace

// The Linux text and bitmap services with the real font: measuring, painting, byte order, row order,
// justification, every byte value and the font fallbacks.
#include "render/gdi.h"
#include "render/gdi_linux_internal.h"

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

// A positive height asks for the whole character cell, so a line comes out 16 rows high; the
// negative form in HeightsFollowGdi asks for the em instead, and -14 gives the same text.
constexpr int canvasFontHeight = 16;
constexpr int charSetOfCanvases = 119;

// The caller owns the font and hands it to gdiDeleteFont. A null, empty or unknown face is
// allowed: the fallback test passes all three.
GdiFont* makeArial(int height, int weight = 0, const char* face = "Arial") {
    return gdiCreateFont(height, 0, 0, 0, weight, 0, 0, 0, charSetOfCanvases, 0, 0, 0, 0, face);
}

// A memory device context with a bitmap selected, every pixel set to `fill` (as four memory bytes).
struct Surface {
    GdiDc* dc = nullptr;
    GdiBitmap* bitmap = nullptr;
    // Points into the bitmap's own memory, so it is good only while the bitmap lives. Rows follow
    // each other without padding, 4 * width bytes apart.
    std::uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;

    // The size must be one that gdiCreateDibSection accepts, because the fill loop writes through
    // pixels without looking at it first.
    Surface(int w, int h, std::array<std::uint8_t, 4> fill) : width(w), height(h) {
        dc = gdiCreateMemoryDc();
        bitmap = gdiCreateDibSection(dc, w, h, &pixels);
        gdiSelectBitmap(dc, bitmap);
        for (int i = 0; i < w * h; ++i) {
            std::memcpy(pixels + 4 * i, fill.data(), 4);
        }
    }
    ~Surface() {
        // Letting go of the bitmap first means that the next line deletes an object no device
        // context holds. A font is not covered here: tests that select one deselect it themselves
        // and delete it.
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

// Painted pixels have 0 in their fourth byte, so the 0x44 makes this fill differ from every
// painted pixel, whatever the text colour. That is how the tests tell a painted pixel from an
// untouched one.
constexpr std::array<std::uint8_t, 4> prefill = {0x11, 0x22, 0x33, 0x44};
// The cell background as text drawing leaves it: the fourth byte is 0, not 0xFF.
constexpr std::array<std::uint8_t, 4> white = {0xFF, 0xFF, 0xFF, 0x00};

// The size starts at -1 so that a call which succeeds without writing it cannot pass for an empty
// text. EXPECT is used because a fatal ASSERT needs a function returning void.
TextSize measure(GdiDc* dc, const std::string& text) {
    TextSize size{-1, -1};
    EXPECT_TRUE(gdiGetTextExtent(dc, text.data(), static_cast<int>(text.size()), &size));
    return size;
}

// The device context never gets a bitmap here, which is enough for measuring; tests of this
// fixture that draw make a Surface and select the shared font into it.
class ArialTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dc = gdiCreateMemoryDc();
        font = makeArial(canvasFontHeight);
        // A fatal failure in SetUp skips the test body, so the tests can use both objects without
        // checking them again. TearDown still runs.
        ASSERT_NE(dc, nullptr);
        ASSERT_NE(font, nullptr);
        gdiSelectFont(dc, font);
    }
    void TearDown() override {
        gdiDeleteDc(dc);
        gdiDeleteFont(font);
    }
    GdiDc* dc = nullptr;
    GdiFont* font = nullptr;
};

// ---- bitmaps ----

TEST(DibSection, IsCreatedWithEveryByteZero) {
    GdiDc* dc = gdiCreateMemoryDc();
    std::uint8_t* pixels = nullptr;
    GdiBitmap* bitmap = gdiCreateDibSection(dc, 128, 16, &pixels);
    ASSERT_NE(bitmap, nullptr);
    ASSERT_NE(pixels, nullptr);
    for (int i = 0; i < 128 * 16 * 4; ++i) {
        // ASSERT stops at the first wrong byte; EXPECT could report up to 8192 of them (128 * 16 *
        // 4).
        ASSERT_EQ(pixels[i], 0) << "byte " << i;
    }
    gdiDeleteBitmap(bitmap);
    gdiDeleteDc(dc);
}

TEST(DibSection, RefusesSizesThatAreEmptyOrAbsurd) {
    struct Case {
        int width;
        int height;
    };
    // In 32 bits 65536 x 65536 would wrap to 0 and 2147483647 x 2 to -2, so a limit tested on the
    // wrapped product would miss both. 4097 x 4096 does not wrap: its 16781312 pixels must be
    // refused for their number alone.
    const Case cases[] = {{0, 16},        {16, 0},         {-1, 16},    {16, -16},
                          {65536, 65536}, {2147483647, 2}, {4097, 4096}};
    GdiDc* dc = gdiCreateMemoryDc();
    for (const Case& c : cases) {
        // The address of a local gives the out pointer a value that no bitmap could have, so both
        // a new address and a reset to null would show.
        std::uint8_t sentinel = 0;
        std::uint8_t* pixels = &sentinel;
        EXPECT_EQ(gdiCreateDibSection(dc, c.width, c.height, &pixels), nullptr)
            << c.width << " x " << c.height;
        EXPECT_EQ(pixels, &sentinel) << "pixels must stay untouched on refusal";
    }
    gdiDeleteDc(dc);
}

TEST(DibSection, SelectionReportsThePreviousBitmapAndTheView) {
    GdiDc* dc = gdiCreateMemoryDc();
    std::uint8_t* first = nullptr;
    std::uint8_t* second = nullptr;
    GdiBitmap* a = gdiCreateDibSection(dc, 8, 4, &first);
    // The two bitmaps differ in both width and height, so a view still describing the first one
    // cannot pass for the second.
    GdiBitmap* b = gdiCreateDibSection(dc, 2, 3, &second);
    GdiBitmapView view{};
    EXPECT_FALSE(gdiLinuxSelectedBitmap(dc, &view));
    EXPECT_EQ(gdiSelectBitmap(dc, a), nullptr);
    EXPECT_EQ(gdiSelectBitmap(dc, b), a);
    ASSERT_TRUE(gdiLinuxSelectedBitmap(dc, &view));
    EXPECT_EQ(view.pixels, second);
    EXPECT_EQ(view.width, 2);
    EXPECT_EQ(view.height, 3);
    // Selecting null returns the last bitmap and leaves none selected, so the view is refused
    // again as it was at the start, and both bitmaps are free when they are deleted.
    EXPECT_EQ(gdiSelectBitmap(dc, nullptr), b);
    EXPECT_FALSE(gdiLinuxSelectedBitmap(dc, &view));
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
    // From here on only the device context keeps the bitmap and the font alive. Drawing, reading
    // pixels and measuring below all rely on that hold, which ends with gdiDeleteDc.
    gdiDeleteBitmap(bitmap);
    gdiDeleteFont(font);
    gdiTextOut(dc, 0, 0, "Hi", 2);
    // The first byte in memory belongs to the bottom left pixel, which lies in the 16-row cell but
    // under no ink. A new bitmap is all zero, so 0xFF can only be the painted background.
    EXPECT_EQ(pixels[0], 0xFF) << "the cell is still painted into the deleted bitmap";
    TextSize size{};
    ASSERT_TRUE(gdiGetTextExtent(dc, "Hi", 2, &size));
    EXPECT_GT(size.width, 0);
    gdiDeleteDc(dc);
}

TEST(DeviceCaps, ReportsNinetySixPixelsPerInch) {
    GdiDc* dc = gdiCreateMemoryDc();
    EXPECT_EQ(gdiGetDeviceCaps(dc, LOGPIXELSX), 96);
    EXPECT_EQ(gdiGetDeviceCaps(dc, LOGPIXELSY), 96);
    gdiDeleteDc(dc);
}

// ---- measuring ----

TEST_F(ArialTest, LinesAreOneCellHigh) {
    // Height belongs to the font and not to the letters: descenders, accented capitals and even an
    // empty run leave it at one cell.
    for (const char* text : {"", "a", "Player 1: 0", "gjpqy", "\xC0\xC9\xCE"}) {
        const TextSize size = measure(dc, text);
        EXPECT_EQ(size.height, canvasFontHeight) << '"' << text << '"';
    }
    EXPECT_EQ(measure(dc, "").width, 0);
}

TEST_F(ArialTest, TheGameTextsMeasureAsArialDoes) {
    struct Case {
        const char* text;
        // The range is half open: a width equal to atLeast passes, one equal to below fails.
        int atLeast;
        int below;
    };
    const Case cases[] = {
        {"And the winner is: Player 1. Congratulations!", 256, 300}, // wider than the banner: it breaks
        {"And the winner is: Player 1. ", 150, 255},                 // the part the banner shows
        {"Player 3: 99999", 90, 110},                                // a label of five digits fits 128
        {"Player 1: 0", 50, 80},
    };
    for (const Case& c : cases) {
        const int width = measure(dc, c.text).width;
        EXPECT_GE(width, c.atLeast) << c.text;
        EXPECT_LT(width, c.below) << c.text;
    }
}

TEST_F(ArialTest, WidthNeverDecreasesAsARunGrows) {
    std::string everyByte;
    // Byte 0 is left out because it ends a run, and everything after it would go unmeasured.
    for (int b = 1; b < 256; ++b) {
        everyByte += static_cast<char>(b);
    }
    for (const std::string& text :
         {std::string("And the winner is: Player 2. Congratulations!"), std::string("AVAVA WAWA ToTo ff.,"),
          std::string("  spaces   inside  "), everyByte}) {
        int previous = 0;
        // Length 0 and the full length are both included, so the first step is compared with 0 and
        // the last one covers the whole text.
        for (std::size_t length = 0; length <= text.size(); ++length) {
            const int width = measure(dc, text.substr(0, length)).width;
            ASSERT_GE(width, previous) << '"' << text.substr(0, length) << '"';
            previous = width;
        }
        // Without this a font that measured everything as 0 wide would pass the loop.
        EXPECT_GT(previous, 0);
    }
}

TEST_F(ArialTest, AWordMeasuresAsTheSumOfItsCharacters) {
    const std::string word = "Congratulations!";
    int sum = 0;
    for (char c : word) {
        // Each advance has to be rounded by itself for the sum to match. Three advances of 7.4
        // pixels would make 22 if rounded as a whole, but 21 if each is rounded to 7 first.
        sum += measure(dc, std::string(1, c)).width;
    }
    EXPECT_EQ(measure(dc, word).width, sum) << "no kerning, whole-pixel advances";
}

TEST_F(ArialTest, MeasuringStopsAtTheLengthAndAtTheNul) {
    const TextSize ab = measure(dc, "ab");
    TextSize size{};
    // The length of 5 reaches past the NUL at index 2, so the NUL ends the run. In the next call
    // the length of 2 ends it before any NUL.
    ASSERT_TRUE(gdiGetTextExtent(dc, "ab\0cd", 5, &size));
    EXPECT_EQ(size.width, ab.width);
    ASSERT_TRUE(gdiGetTextExtent(dc, "abcd", 2, &size));
    EXPECT_EQ(size.width, ab.width);
    // A negative length counts as an empty run: the call still succeeds, with width 0 and the
    // usual height.
    ASSERT_TRUE(gdiGetTextExtent(dc, "abcd", -3, &size));
    EXPECT_EQ(size.width, 0);
    EXPECT_EQ(size.height, canvasFontHeight);

    // No terminator and nothing readable after the run: a read past the length trips the sanitizer.
    std::vector<char> exact = {'a', 'b'};
    ASSERT_TRUE(gdiGetTextExtent(dc, exact.data(), 2, &size));
    EXPECT_EQ(size.width, ab.width);
}

// The pixels of one byte drawn on its own.
std::vector<std::uint8_t> drawnByte(GdiFont* font, char byte) {
    // Size, position and fill are the same for each byte, so two results are equal when the same
    // picture was drawn. The pixels are copied out because the bitmap goes with the surface on
    // return.
    Surface surface(24, 16, prefill);
    gdiSelectFont(surface.dc, font);
    gdiTextOut(surface.dc, 2, 0, &byte, 1);
    gdiSelectFont(surface.dc, nullptr);
    return std::vector<std::uint8_t>(surface.pixels, surface.pixels + 24 * 16 * 4);
}

TEST_F(ArialTest, BytesAreReadAsWindows1252) {
    // 0x80 to 0x9F: the five bytes the code page leaves undefined draw the face's missing glyph, like a
    // control character; the other 27 are letters and signs of their own (euro, quotes, dashes, S caron...).
    const std::vector<std::uint8_t> missing = drawnByte(font, '\x81');
    EXPECT_EQ(drawnByte(font, '\x01'), missing);
    for (int b = 0x80; b <= 0x9F; ++b) {
        const bool undefined = b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
        // Compared in both directions: an undefined byte must look like the missing glyph, and a
        // defined one must not.
        EXPECT_EQ(drawnByte(font, static_cast<char>(b)) == missing, undefined) << "byte 0x" << std::hex << b;
    }
    // Above them the bytes are Latin-1: accented letters as wide as their base letters.
    EXPECT_EQ(measure(dc, "\xE9").width, measure(dc, "e").width);
    EXPECT_EQ(measure(dc, "\xC9").width, measure(dc, "E").width);
}

TEST_F(ArialTest, BaselineLiesTheScaledWindowsAscentBelowTheTopOfTheCell) {
    // usWinAscent 1854 of 2048 units at 14 pixels to the em: 12.7, so the baseline is row 13 of the cell
    // and a capital's lowest row is 12; descenders go below it.
    struct Case {
        const char* text;
        int y;
        int lowestInk;
    };
    // The lowest ink is y + 12 in each case, for example 5 + 12 = 17 for the second H. The surface
    // is 32 rows high so that even the cell at y 8, which ends at row 23, is not clipped.
    const Case cases[] = {{"H", 0, 12}, {"H", 5, 17}, {"x", 2, 14}, {"E", 8, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " at y " << c.y);
        Surface surface(16, 32, prefill);
        gdiSelectFont(surface.dc, font);
        gdiTextOut(surface.dc, 0, c.y, c.text, 1);
        int lowest = -1;
        for (int y = 0; y < surface.height; ++y) {
            for (int x = 0; x < surface.width; ++x) {
                // Anything neither untouched nor white counts as ink, faint edge pixels included.
                // Rows are scanned downwards, so the last assignment holds the lowest row.
                if (!surface.is(x, y, prefill) && !surface.is(x, y, white)) {
                    lowest = y;
                }
            }
        }
        EXPECT_EQ(lowest, c.lowestInk);
        gdiSelectFont(surface.dc, nullptr);
    }
    Surface surface(16, 16, prefill);
    gdiSelectFont(surface.dc, font);
    gdiTextOut(surface.dc, 0, 0, "g", 1);
    bool descends = false;
    for (int x = 0; x < surface.width; ++x) {
        // Row 14 lies below baseline row 13 and still inside the 16-row cell, so ink there must
        // come from the descender.
        descends = descends || (!surface.is(x, 14, prefill) && !surface.is(x, 14, white));
    }
    EXPECT_TRUE(descends) << "g reaches below the baseline";
    gdiSelectFont(surface.dc, nullptr);
}

TEST(FontSize, HeightsFollowGdi) {
    GdiDc* dc = gdiCreateMemoryDc();
    GdiFont* cell16 = makeArial(canvasFontHeight);
    GdiFont* em14 = makeArial(-14);
    GdiFont* byDefault = makeArial(0);
    GdiFont* cell32 = makeArial(32);
    const std::string text = "Player 3: 99999";

    gdiSelectFont(dc, cell16);
    const TextSize at16 = measure(dc, text);
    gdiSelectFont(dc, em14);
    const TextSize atEm14 = measure(dc, text);
    gdiSelectFont(dc, byDefault);
    const TextSize atDefault = measure(dc, text);
    gdiSelectFont(dc, cell32);
    const TextSize at32 = measure(dc, text);
    // Selecting null takes the device context back to its default font, which the next measurement
    // then uses. It also leaves all four fonts unheld before they are deleted.
    gdiSelectFont(dc, nullptr);
    const TextSize unselected = measure(dc, text);

    EXPECT_EQ(at16.height, 16);
    EXPECT_EQ(atEm14.width, at16.width) << "a 16-pixel cell is 14 pixels to the em";
    EXPECT_EQ(atEm14.height, 16);
    EXPECT_EQ(atDefault.width, at16.width);
    EXPECT_EQ(atDefault.height, 16);
    EXPECT_LE(at32.height, 32);
    // The cell may come out up to two rows short of the requested 32, but never taller.
    EXPECT_GE(at32.height, 30);
    // Doubling the cell should about double the width. The bound of one and a half, in integer
    // arithmetic (a width of 100 gives 150), leaves room for advances rounded to whole pixels.
    EXPECT_GT(at32.width, at16.width * 3 / 2);
    EXPECT_EQ(unselected.width, at16.width) << "a dc without a font uses Arial at 16";
    EXPECT_EQ(unselected.height, 16);

    gdiDeleteDc(dc);
    for (GdiFont* font : {cell16, em14, byDefault, cell32}) {
        gdiDeleteFont(font);
    }
}

TEST(FontSize, BoldIsWiderThanRegular) {
    GdiDc* dc = gdiCreateMemoryDc();
    GdiFont* regular = makeArial(canvasFontHeight, 400);
    GdiFont* bold = makeArial(canvasFontHeight, 700);
    gdiSelectFont(dc, regular);
    const int regularWidth = measure(dc, "And the winner is").width;
    gdiSelectFont(dc, bold);
    EXPECT_GT(measure(dc, "And the winner is").width, regularWidth);
    // The bold font is still selected, so the device context goes first and lets go of it before
    // it is deleted.
    gdiDeleteDc(dc);
    gdiDeleteFont(regular);
    gdiDeleteFont(bold);
}

TEST(FontFallback, AnUnknownOrMissingFaceNameStillGivesText) {
    // The cast is needed because the loop deduces one element type for the whole list: the
    // literals become const char*, while a bare nullptr would have a type of its own.
    for (const char* face : {"No Such Face At All 1234", "", static_cast<const char*>(nullptr)}) {
        GdiDc* dc = gdiCreateMemoryDc();
        GdiFont* font = makeArial(canvasFontHeight, 0, face);
        gdiSelectFont(dc, font);
        const TextSize size = measure(dc, "Player 1: 0");
        EXPECT_GT(size.width, 20) << (face ? face : "(null)");
        EXPECT_GT(size.height, 10) << (face ? face : "(null)");
        // A substitute face has its own proportions, so the height is only bounded here: never
        // above the requested cell, but not necessarily 16.
        EXPECT_LE(size.height, 16) << (face ? face : "(null)");
        gdiDeleteDc(dc);
        gdiDeleteFont(font);
    }
}

// Fontconfig and a child process: Linux only, not the browser build of these tests.
#if GTEST_HAS_DEATH_TEST
// With no font at all (fontconfig given an empty configuration, in a fresh process) text measures 0 wide,
// still one line high, and drawing it changes nothing. Runs in the child and exits 0 when all holds.
void drawWithoutAnyFace() {
    // An array and not a pointer to a literal, because mkstemp writes the final name over the X
    // characters.
    char path[] = "/tmp/ploven-no-fonts-XXXXXX";
    const int file = mkstemp(path);
    const char config[] = "<?xml version=\"1.0\"?><fontconfig></fontconfig>\n";
    // The - 1 leaves out the literal's terminating NUL, which does not belong in the XML. A failed
    // or short write makes the child report failure.
    const bool written = file >= 0 && write(file, config, sizeof config - 1) == sizeof config - 1;
    // This has to come before the first use of a font, since fontconfig reads its configuration
    // when it is initialised and then keeps it.
    setenv("FONTCONFIG_FILE", path, 1);

    bool holds = written;
    {
        // The inner block ends before std::exit, which does not run the destructors of locals;
        // without the block the surface would never be released.
        Surface surface(32, 16, prefill);
        GdiFont* font = makeArial(canvasFontHeight);
        gdiSelectFont(surface.dc, font);
        TextSize size{-1, -1};
        holds = holds && gdiGetTextExtent(surface.dc, "Player 1: 0", 11, &size);
        holds = holds && size.width == 0 && size.height == canvasFontHeight;
        gdiTextOut(surface.dc, 0, 0, "Player 1: 0", 11);
        gdiSelectFont(surface.dc, nullptr);
        TextSize unselected{-1, -1};
        // The same must hold for the default font of a device context with nothing selected, which
        // finds no face either.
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
    // In this style the child starts the test program afresh. A plain fork would inherit whatever
    // fonts earlier tests had already loaded, and the empty configuration would come too late.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(drawWithoutAnyFace(), ::testing::ExitedWithCode(0), "");
}
#endif

// ---- drawing ----

enum class Kind { Background, Full, Blend, Other };

// Where a pixel lies between the background (white) and the full text colour.
Kind kindOf(const std::uint8_t* pixel, std::array<std::uint8_t, 4> full) {
    if (std::memcmp(pixel, white.data(), 4) == 0) {
        return Kind::Background;
    }
    if (std::memcmp(pixel, full.data(), 4) == 0) {
        return Kind::Full;
    }
    // Blending must leave the fourth byte at 0, just as it is in white and in the full colour.
    if (pixel[3] != 0) {
        return Kind::Other;
    }
    // On the line from white to the colour every channel has moved by the same fraction t.
    double t = -1;
    for (int i = 0; i < 3; ++i) {
        // A channel that is 0xFF in the text colour is the same at both ends of the line, so it
        // must not move at all. Skipping it also avoids a division by zero below.
        if (full[i] == 0xFF) {
            if (pixel[i] != 0xFF) {
                return Kind::Other;
            }
            continue;
        }
        // With red text a pixel of 0x40, 0x40, 0xFF has moved (255 - 64) / 255, about 0.75, in
        // both blue and green, so it is a blend. The tolerance of 0.02 allows for rounding, about
        // 5 of 255 steps.
        const double moved = (255.0 - pixel[i]) / (255.0 - full[i]);
        if (t >= 0 && std::abs(moved - t) > 0.02) {
            return Kind::Other;
        }
        t = moved;
    }
    return t > 0 && t < 1 ? Kind::Blend : Kind::Other;
}

TEST(TextOut, PaintsTheCellWhiteAndTheGlyphsInTheTextColourAsBlueGreenRedZero) {
    struct Case {
        // Red is the lowest byte here, while in memory blue comes first, so full holds the three
        // colour bytes from the highest to the lowest, followed by 0.
        std::uint32_t colorRef;
        std::array<std::uint8_t, 4> full;
    };
    const Case cases[] = {
        {0x0000FF, {0x00, 0x00, 0xFF, 0x00}}, // GDI red: red in byte 2
        {0xFF0000, {0xFF, 0x00, 0x00, 0x00}}, // GDI blue: blue in byte 0
        {0x00FF00, {0x00, 0xFF, 0x00, 0x00}},
        {0x000000, {0x00, 0x00, 0x00, 0x00}}, // black, the fresh default, is set explicitly here
    };
    GdiFont* font = makeArial(canvasFontHeight);
    for (const Case& c : cases) {
        Surface surface(96, 24, prefill);
        gdiSelectFont(surface.dc, font);
        gdiSetTextColor(surface.dc, c.colorRef);
        const std::string text = "Player 1: 0";
        const TextSize size = measure(surface.dc, text);
        // The offsets leave a margin of prefill on every side of the cell, so that painting too
        // far in any direction is caught.
        const int left = 3;
        const int top = 2;
        gdiTextOut(surface.dc, left, top, text.data(), static_cast<int>(text.size()));

        int counts[4] = {};
        for (int y = 0; y < surface.height; ++y) {
            for (int x = 0; x < surface.width; ++x) {
                const bool inCell = x >= left && x < left + size.width && y >= top && y < top + size.height;
                if (!inCell) {
                    ASSERT_TRUE(surface.is(x, y, prefill)) << "outside the cell at " << x << "," << y;
                    continue;
                }
                const Kind kind = kindOf(surface.at(x, y), c.full);
                ASSERT_NE(kind, Kind::Other) << std::hex << c.colorRef << " at " << std::dec << x << "," << y;
                ++counts[static_cast<int>(kind)];
            }
        }
        EXPECT_GT(counts[static_cast<int>(Kind::Background)], size.width * size.height / 2);
        EXPECT_GT(counts[static_cast<int>(Kind::Full)], 20) << std::hex << c.colorRef;
        // Demanding blended pixels as well as full ones shows that the glyph edges are smoothed
        // and not just switched on or off.
        EXPECT_GT(counts[static_cast<int>(Kind::Blend)], 20) << std::hex << c.colorRef;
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
            // Two pictures without any ink would also be equal, so at least one fully black pixel
            // must be found.
            black = black || plain.is(x, y, {0, 0, 0, 0});
        }
    }
    EXPECT_TRUE(black);
    gdiSelectFont(withFont.dc, nullptr);
    gdiDeleteFont(font);
}

// The first row in memory is the bottom row of the image.
TEST(TextOut, RowsAreBottomUpInMemory) {
    struct Case {
        int y;
        int firstChangedRow; // in memory order
        int lastChangedRow;
    };
    // In a bitmap of 32 rows, image row r is memory row 31 - r. A cell at y 8 covers image rows 8
    // to 23, which are memory rows 23 down to 8.
    const Case cases[] = {{0, 16, 31}, {16, 0, 15}, {8, 8, 23}};
    for (const Case& c : cases) {
        Surface surface(32, 32, prefill);
        gdiTextOut(surface.dc, 0, c.y, "H", 1);
        for (int row = 0; row < 32; ++row) {
            // One pixel per row is enough, because the text starts at x 0 and its cell background
            // covers that column.
            const bool changed = std::memcmp(surface.pixels + row * 32 * 4, prefill.data(), 4) != 0;
            EXPECT_EQ(changed, row >= c.firstChangedRow && row <= c.lastChangedRow)
                << "y " << c.y << " memory row " << row;
        }
    }
}

TEST(TextOut, IsClippedToTheBitmap) {
    struct Case {
        int x;
        int y;
    };
    // The cases cut the cell at each edge, miss the bitmap entirely, and place it within 700 of
    // the ends of the int range, where careless sums could wrap round into the picture.
    const Case cases[] = {{-5, 0},          {0, -8},         {20, 0},         {0, 10},
                          {-40, -40},       {100, 100},      {-3, 30},        {2147483000, 0},
                          {-2147483000, 0}, {0, 2147483000}, {0, -2147483000}};
    const std::string text = "Wg|";
    for (const Case& c : cases) {
        Surface surface(24, 16, prefill);
        const TextSize size = measure(surface.dc, text);
        gdiTextOut(surface.dc, c.x, c.y, text.data(), static_cast<int>(text.size()));
        for (int y = 0; y < surface.height; ++y) {
            for (int x = 0; x < surface.width; ++x) {
                const bool inCell =
                    std::int64_t{x} >= c.x && std::int64_t{x} < std::int64_t{c.x} + size.width &&
                    std::int64_t{y} >= c.y && std::int64_t{y} < std::int64_t{c.y} + size.height;
                // Checked both ways: each pixel of the visible part of the cell must change, and
                // none outside it may.
                ASSERT_EQ(!surface.is(x, y, prefill), inCell)
                    << "text at " << c.x << "," << c.y << " pixel " << x << "," << y;
            }
        }
    }
}

// Columns of the top-left cell row that are not prefill: the painted cell width.
int paintedWidth(const Surface& surface, int y) {
    int width = 0;
    for (int x = 0; x < surface.width; ++x) {
        // Counting gives the width because the cell is painted as one unbroken block, white
        // between the letters included.
        width += !surface.is(x, y, prefill);
    }
    return width;
}

// Starts of the runs of columns that hold ink (any pixel that is neither white nor prefill).
std::vector<int> inkRuns(const Surface& surface) {
    // The crossbar joins the two stems of an H, so each H makes one run and "H H H" gives exactly
    // three starts.
    std::vector<int> starts;
    bool inInk = false;
    for (int x = 0; x < surface.width; ++x) {
        bool ink = false;
        for (int y = 0; y < surface.height; ++y) {
            ink = ink || (!surface.is(x, y, prefill) && !surface.is(x, y, white));
        }
        if (ink && !inInk) {
            starts.push_back(x);
        }
        inInk = ink;
    }
    return starts;
}

TEST(TextOut, JustificationSpreadsTheExtraPixelsOverTheSpaces) {
    struct Case {
        int extra;
        int breaks;
        int firstShift; // of the word after the first space
        // Counted from the plain position, so it includes the first shift: 7 extra pixels over 2
        // breaks are split 4 and 3, and the third H moves by 4 + 3 = 7.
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
        // A new surface for each case starts with plain prefill and no justification left over
        // from the case before.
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
    // The second pass draws again without setting anything, so it shows that drawing does not use
    // the justification up. The third comes after the cancelling call.
    const int widths[] = {plainWidth + extra, plainWidth + extra, plainWidth};
    for (int pass = 0; pass < 3; ++pass) {
        if (pass == 2) {
            gdiSetTextJustification(surface.dc, 0, 0);
        }
        // The prefill has to be restored before each pass. Otherwise the wider cell of the second
        // pass would still be there in the third and be counted with it.
        for (int i = 0; i < 96 * 16; ++i) {
            std::memcpy(surface.pixels + 4 * i, prefill.data(), 4);
        }
        gdiTextOut(surface.dc, 0, 0, text.data(), static_cast<int>(text.size()));
        EXPECT_EQ(paintedWidth(surface, 0), widths[pass]) << "pass " << pass;
    }
}

TEST(TextOut, EveryByteValueMeasuresAndDraws) {
    GdiFont* font = makeArial(canvasFontHeight);
    Surface surface(64, 16, prefill);
    gdiSelectFont(surface.dc, font);
    gdiSetTextColor(surface.dc, 0x0000FF);
    for (int b = 0; b < 256; ++b) {
        // Exactly one byte, no terminator behind it.
        std::vector<char> one = {static_cast<char>(b)};
        TextSize size{-1, -1};
        ASSERT_TRUE(gdiGetTextExtent(surface.dc, one.data(), 1, &size)) << b;
        EXPECT_EQ(size.height, canvasFontHeight) << b;
        // Only the NUL has no width, because it ends the run; control characters and undefined
        // bytes take up room too.
        EXPECT_EQ(size.width == 0, b == 0) << "byte " << b;
        gdiTextOut(surface.dc, 2, 0, one.data(), 1);
    }
    std::vector<char> all;
    for (int b = 1; b < 256; ++b) {
        all.push_back(static_cast<char>(b));
    }
    TextSize size{};
    ASSERT_TRUE(gdiGetTextExtent(surface.dc, all.data(), static_cast<int>(all.size()), &size));
    EXPECT_GT(size.width, 255 * 2);
    // The run holds a single space character (0x20) while three breaks are announced. Together
    // with the start at -30 and an end far beyond column 64, this pushes justification and
    // clipping to their limits at once.
    gdiSetTextJustification(surface.dc, 1000, 3);
    gdiTextOut(surface.dc, -30, 0, all.data(), static_cast<int>(all.size()));
    gdiSelectFont(surface.dc, nullptr);
    gdiDeleteFont(font);
}

TEST(TextOut, WithoutABitmapOnlyMeasuresAndWithoutADcIsRefused) {
    GdiDc* dc = gdiCreateMemoryDc();
    // With no bitmap there is nowhere to paint, so the call must simply return and leave the
    // device context usable for the measurements below.
    gdiTextOut(dc, 0, 0, "abc", 3);
    TextSize size{};
    EXPECT_FALSE(gdiGetTextExtent(nullptr, "abc", 3, &size));
    EXPECT_TRUE(gdiGetTextExtent(dc, "abc", 3, &size));
    EXPECT_GT(size.width, 0);
    gdiDeleteDc(dc);
}

} // namespace

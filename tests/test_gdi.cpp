// The text, bitmap and picture services as the presentation relies on them, reached only through
// render/gdi.h and render/picture_decoder.h; the same cases run against every backend: the FreeType layer
// and the BMP and JPEG readers on Linux, real GDI and OLE under Wine.
#include "render/gdi.h"
#include "render/picture_decoder.h"
#include "tests/support/canvas_text.h"
#include "tests/support/picture_files.h"
#include "tests/support/text_pixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

typedef std::array<std::uint8_t, 4> Bytes4;

// Under Wine the services are Windows' own, GDI and OLE, which a few rows that only our own layers are held
// to leave out: what the game never asks for, and GDI and OLE do otherwise.
#ifdef _WIN32
constexpr bool windowsServices = true;
#else
constexpr bool windowsServices = false;
#endif

// A memory device context with a bitmap selected and, unless told otherwise, the canvas font; every pixel
// set to `fill` (as four memory bytes).
struct Surface {
    GdiDc* dc = nullptr;
    GdiBitmap* bitmap = nullptr;
    GdiFont* font = nullptr;
    std::uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;

    Surface(int w, int h, Bytes4 fill, bool withFont = true) : width(w), height(h) {
        dc = gdiCreateMemoryDc();
        bitmap = gdiCreateDibSection(dc, w, h, &pixels);
        gdiSelectBitmap(dc, bitmap);
        if (withFont) {
            font = makeArial(canvasFontHeight);
            gdiSelectFont(dc, font);
        }
        for (int i = 0; i < w * h; ++i) {
            std::memcpy(pixels + 4 * i, fill.data(), 4);
        }
    }
    ~Surface() {
        gdiSelectBitmap(dc, nullptr);
        gdiSelectFont(dc, nullptr);
        gdiDeleteBitmap(bitmap);
        gdiDeleteFont(font);
        gdiDeleteDc(dc);
    }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    void fill(Bytes4 bytes) {
        for (int i = 0; i < width * height; ++i) {
            std::memcpy(pixels + 4 * i, bytes.data(), 4);
        }
    }
    // Pixel (x, y) with y downwards from the top of the image, as text is placed.
    const std::uint8_t* at(int x, int y) const { return pixels + 4 * ((height - 1 - y) * width + x); }
    bool is(int x, int y, Bytes4 bytes) const { return std::memcmp(at(x, y), bytes.data(), 4) == 0; }
    // Neither the fill nor the white of a text cell.
    bool inked(int x, int y, Bytes4 fill) const;
};

constexpr Bytes4 prefill = {0x11, 0x22, 0x33, 0x44};
constexpr Bytes4 whiteCell = {0xFF, 0xFF, 0xFF, 0x00};

bool Surface::inked(int x, int y, Bytes4 background) const {
    return !is(x, y, background) && !is(x, y, whiteCell);
}

TextSize measure(GdiDc* dc, const std::string& text) {
    TextSize size{-1, -1};
    EXPECT_TRUE(gdiGetTextExtent(dc, text.data(), static_cast<int>(text.size()), &size));
    return size;
}

class ArialTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dc = gdiCreateMemoryDc();
        font = makeArial(canvasFontHeight);
        ASSERT_NE(dc, nullptr);
        ASSERT_NE(font, nullptr);
        gdiSelectFont(dc, font);
    }
    void TearDown() override {
        gdiSelectFont(dc, nullptr);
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
    // A negative height would be top-down rows, which the canvases cannot use.
    const Case cases[] = {{0, 16}, {16, 0}, {-1, 16}, {16, -16}, {65536, 65536}, {2147483647, 2}};
    GdiDc* dc = gdiCreateMemoryDc();
    for (const Case& c : cases) {
        std::uint8_t sentinel = 0;
        std::uint8_t* pixels = &sentinel;
        EXPECT_EQ(gdiCreateDibSection(dc, c.width, c.height, &pixels), nullptr)
            << c.width << " x " << c.height;
        EXPECT_EQ(pixels, &sentinel) << "pixels must stay untouched on refusal";
    }
    gdiDeleteDc(dc);
}

TEST(DibSection, SelectionReportsWhatWasSelectedBefore) {
    GdiDc* dc = gdiCreateMemoryDc();
    GdiBitmap* a = gdiCreateDibSection(dc, 8, 4, nullptr);
    GdiBitmap* b = gdiCreateDibSection(dc, 2, 3, nullptr);
    GdiFont* font = makeArial(canvasFontHeight);
    EXPECT_EQ(gdiSelectBitmap(dc, a), nullptr) << "a fresh dc holds its own default";
    EXPECT_EQ(gdiSelectBitmap(dc, b), a);
    EXPECT_EQ(gdiSelectBitmap(dc, nullptr), b);
    EXPECT_EQ(gdiSelectBitmap(dc, nullptr), nullptr);
    EXPECT_EQ(gdiSelectFont(dc, font), nullptr);
    EXPECT_EQ(gdiSelectFont(dc, font), font);
    EXPECT_EQ(gdiSelectFont(dc, nullptr), font);
    EXPECT_EQ(gdiSelectFont(dc, nullptr), nullptr);
    gdiDeleteBitmap(a);
    gdiDeleteBitmap(b);
    gdiDeleteFont(font);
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
    for (const char* text : {"", "a", "Player 1: 0", "gjpqy", "\xC0\xC9\xCE"}) {
        const TextSize size = measure(dc, text);
        EXPECT_EQ(size.height, canvasFontHeight) << '"' << text << '"';
    }
    EXPECT_EQ(measure(dc, "").width, 0);
}

// GDI's Arial and the Linux layer's Liberation Sans (metric-compatible) agree to the pixel on these.
TEST_F(ArialTest, TheGameTextsMeasureAsArialDoes) {
    struct Case {
        const char* text;
        int width;
    };
    const Case cases[] = {
        {"And the winner is: Player 1. Congratulations!", 281}, // wider than the 255 of the banner
        {"And the winner is: Player 1.", 173},                  // what the banner shows
        {"Player 3: 99999", 100},                               // a label of five digits fits 128
        {"Player 1: 0", 68},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(measure(dc, c.text).width, c.width) << c.text;
    }
}

TEST_F(ArialTest, WidthNeverDecreasesAsARunGrows) {
    std::string everyByte;
    for (int b = 1; b < 256; ++b) {
        everyByte += static_cast<char>(b);
    }
    for (const std::string& text :
         {std::string("And the winner is: Player 2. Congratulations!"), std::string("AVAVA WAWA ToTo ff.,"),
          std::string("  spaces   inside  "), everyByte}) {
        int previous = 0;
        for (std::size_t length = 0; length <= text.size(); ++length) {
            const int width = measure(dc, text.substr(0, length)).width;
            ASSERT_GE(width, previous) << '"' << text.substr(0, length) << '"';
            previous = width;
        }
        EXPECT_GT(previous, 0);
    }
}

TEST_F(ArialTest, AWordMeasuresAsTheSumOfItsCharacters) {
    for (const std::string word : {"Congratulations!", "AVAVA", "Player"}) {
        int sum = 0;
        for (char c : word) {
            sum += measure(dc, std::string(1, c)).width;
        }
        EXPECT_EQ(measure(dc, word).width, sum) << word << ": no kerning, whole-pixel advances";
    }
}

TEST_F(ArialTest, MeasuringStopsAtTheLengthAndAtTheNul) {
    const TextSize ab = measure(dc, "ab");
    TextSize size{};
    ASSERT_TRUE(gdiGetTextExtent(dc, "ab\0cd", 5, &size));
    EXPECT_EQ(size.width, ab.width);
    ASSERT_TRUE(gdiGetTextExtent(dc, "abcd", 2, &size));
    EXPECT_EQ(size.width, ab.width);
    ASSERT_TRUE(gdiGetTextExtent(dc, "abcd", -3, &size));
    EXPECT_EQ(size.width, 0);
    EXPECT_EQ(size.height, canvasFontHeight);

    // No terminator and nothing readable after the run: a read past the length trips the sanitizer.
    std::vector<char> exact = {'a', 'b'};
    ASSERT_TRUE(gdiGetTextExtent(dc, exact.data(), 2, &size));
    EXPECT_EQ(size.width, ab.width);
    EXPECT_FALSE(gdiGetTextExtent(nullptr, "ab", 2, &size));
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
    gdiSelectFont(dc, nullptr);

    EXPECT_EQ(at16.height, 16);
    EXPECT_EQ(atEm14.width, at16.width) << "a 16-pixel cell is 14 pixels to the em";
    EXPECT_EQ(atEm14.height, 16);
    EXPECT_EQ(atDefault.width, at16.width);
    EXPECT_EQ(atDefault.height, 16);
    EXPECT_LE(at32.height, 32);
    EXPECT_GE(at32.height, 30);
    EXPECT_GT(at32.width, at16.width * 3 / 2);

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
    gdiSelectFont(dc, nullptr);
    gdiDeleteDc(dc);
    gdiDeleteFont(regular);
    gdiDeleteFont(bold);
}

TEST(FontFallback, AnUnknownOrMissingFaceNameStillGivesText) {
    for (const char* face : {"No Such Face At All 1234", "", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(face ? face : "(null)");
        GdiDc* dc = gdiCreateMemoryDc();
        GdiFont* font = makeArial(canvasFontHeight, 0, face);
        gdiSelectFont(dc, font);
        const TextSize size = measure(dc, "Player 1: 0");
        EXPECT_GT(size.width, 20);
        EXPECT_GT(size.height, 10);
        EXPECT_LE(size.height, 16);
        gdiSelectFont(dc, nullptr);
        gdiDeleteDc(dc);
        gdiDeleteFont(font);
    }
}

// ---- drawing ----

// The pixels of one byte drawn on its own.
std::vector<std::uint8_t> drawnByte(char byte) {
    Surface surface(24, 16, prefill);
    gdiTextOut(surface.dc, 2, 0, &byte, 1);
    return std::vector<std::uint8_t>(surface.pixels, surface.pixels + 24 * 16 * 4);
}

TEST_F(ArialTest, BytesAreReadAsWindows1252) {
    // 0x80 to 0x9F: the five bytes the code page leaves undefined draw the face's missing glyph, like a
    // control character; the other 27 are letters and signs of their own (euro, quotes, dashes, S caron...).
    const std::vector<std::uint8_t> missing = drawnByte('\x81');
    EXPECT_EQ(drawnByte('\x01'), missing);
    for (int b = 0x80; b <= 0x9F; ++b) {
        const bool undefined = b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
        EXPECT_EQ(drawnByte(static_cast<char>(b)) == missing, undefined) << "byte 0x" << std::hex << b;
    }
    // Above them the bytes are Latin-1: accented letters as wide as their base letters.
    EXPECT_EQ(measure(dc, "\xE9").width, measure(dc, "e").width);
    EXPECT_EQ(measure(dc, "\xC9").width, measure(dc, "E").width);
}

TEST(TextOut, BaselineLiesTheScaledWindowsAscentBelowTheTopOfTheCell) {
    // usWinAscent 1854 of 2048 units at 14 pixels to the em: 12.7, so the baseline is row 13 of the cell
    // and a capital's lowest row is 12; descenders go below it.
    struct Case {
        const char* text;
        int y;
        int lowestInk;
    };
    const Case cases[] = {{"H", 0, 12}, {"H", 5, 17}, {"x", 2, 14}, {"E", 8, 20}, {"g", 0, 15}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " at y " << c.y);
        Surface surface(16, 32, prefill);
        gdiTextOut(surface.dc, 0, c.y, c.text, 1);
        int lowest = -1;
        for (int y = 0; y < surface.height; ++y) {
            for (int x = 0; x < surface.width; ++x) {
                if (surface.inked(x, y, prefill)) {
                    lowest = y;
                }
            }
        }
        EXPECT_EQ(lowest, c.lowestInk);
    }
}

// Smoothing is the backend's: GDI under Wine draws whole pixels only, the Linux layer blends the edges.
// Either way every pixel of the cell is white, the text colour or a blend between the two.
TEST(TextOut, PaintsTheCellWhiteAndTheGlyphsInTheTextColourAsBlueGreenRedZero) {
    for (const TextColour& c : textColours) {
        SCOPED_TRACE(testing::Message() << std::hex << c.colorRef);
        Surface surface(96, 24, prefill);
        gdiSetTextColor(surface.dc, c.colorRef);
        const std::string text = "Player 1: 0";
        const TextSize size = measure(surface.dc, text);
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
                ASSERT_NE(kind, Kind::Other) << "at " << x << "," << y;
                ++counts[static_cast<int>(kind)];
            }
        }
        EXPECT_GT(counts[static_cast<int>(Kind::Background)], size.width * size.height / 2);
        EXPECT_GT(counts[static_cast<int>(Kind::Full)], 20);
    }
}

// Whatever font a dc holds before one is selected, it draws black on white.
TEST(TextOut, AFreshDeviceContextDrawsBlack) {
    Surface plain(64, 16, prefill, false);
    gdiTextOut(plain.dc, 0, 0, "Hi", 2);
    int black = 0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 64; ++x) {
            if (plain.is(x, y, prefill)) {
                continue;
            }
            const Kind kind = kindOf(plain.at(x, y), {0, 0, 0, 0});
            ASSERT_NE(kind, Kind::Other) << x << "," << y;
            black += kind == Kind::Full;
        }
    }
    EXPECT_GT(black, 5);
}

// "Player 3: 99999" in the canvas font as GDI under Wine draws it ('#' the text colour, '.' the white cell).
constexpr const char* gdiLabel[16] = {
    "....................................................................................................",
    "....................................................................................................",
    "....................................................................................................",
    ".######...#...................................####.............##......##......##......##......##...",
    ".#.....#..#..................................#....#...........#..#....#..#....#..#....#..#....#..#..",
    ".#.....#..#.......................................#..........#....#..#....#..#....#..#....#..#....#.",
    ".#.....#..#...####..#.....#..####...#.##..........#...#......#....#..#....#..#....#..#....#..#....#.",
    ".######...#..#....#.#.....#.#....#..##..........##............#..##...#..##...#..##...#..##...#..##.",
    ".#........#.......#..#...#..#....#..#.............#............##.#....##.#....##.#....##.#....##.#.",
    ".#........#...#####..#...#..######..#.............#...............#.......#.......#.......#.......#.",
    ".#........#..#....#...#.#...#.......#.............#...............#.......#.......#.......#.......#.",
    ".#........#..#...##...#.#...#....#..#........#....#..........#...#...#...#...#...#...#...#...#...#..",
    ".#........#...###..#...#.....####...#.........####....#.......###.....###.....###.....###.....###...",
    ".......................#............................................................................",
    "......................#.............................................................................",
    "....................##..............................................................................",
};

// How closely a backend's glyphs match GDI's: the cell is the same, every pixel that GDI draws is inked
// here too, and nothing is inked further than `spread` pixels (across, down or diagonally) from a pixel
// that GDI draws. The Linux layer's smoothed edges reach 2 pixels; GDI itself matches with 0.
TEST(TextOut, GlyphsLieWhereGdiDrawsThem) {
    constexpr int spread = 2;
    const std::string text = "Player 3: 99999";
    Surface surface(128, 16, prefill);
    gdiSetTextColor(surface.dc, 0x0000FF);
    gdiTextOut(surface.dc, 0, 0, text.data(), static_cast<int>(text.size()));
    const int cellWidth = static_cast<int>(std::strlen(gdiLabel[0]));
    const auto gdiInk = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < cellWidth && y < 16 && gdiLabel[y][x] == '#';
    };
    int farthest = 0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < surface.width; ++x) {
            ASSERT_EQ(surface.is(x, y, prefill), x >= cellWidth) << x << "," << y;
            if (gdiInk(x, y)) {
                EXPECT_TRUE(surface.inked(x, y, prefill)) << "GDI draws " << x << "," << y;
            }
            if (!surface.inked(x, y, prefill)) {
                continue;
            }
            int nearest = spread + 1;
            for (int dy = -spread; dy <= spread; ++dy) {
                for (int dx = -spread; dx <= spread; ++dx) {
                    if (gdiInk(x + dx, y + dy)) {
                        nearest = std::min(nearest, std::max(std::abs(dx), std::abs(dy)));
                    }
                }
            }
            farthest = std::max(farthest, nearest);
        }
    }
    EXPECT_LE(farthest, spread);
}

// The first row in memory is the bottom row of the image.
TEST(TextOut, RowsAreBottomUpInMemory) {
    struct Case {
        int y;
        int firstChangedRow; // in memory order
        int lastChangedRow;
    };
    const Case cases[] = {{0, 16, 31}, {16, 0, 15}, {8, 8, 23}};
    for (const Case& c : cases) {
        Surface surface(32, 32, prefill);
        gdiTextOut(surface.dc, 0, c.y, "H", 1);
        for (int row = 0; row < 32; ++row) {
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
        // GDI's own coordinates end at 2^27; our layer clips whatever a 32-bit position gives.
        bool ownLayerOnly;
    };
    const Case cases[] = {
        {-5, 0, false},         {0, -8, false},        {20, 0, false},         {0, 10, false},
        {-40, -40, false},      {100, 100, false},     {-3, 30, false},        {2147483000, 0, true},
        {-2147483000, 0, true}, {0, 2147483000, true}, {0, -2147483000, true},
    };
    const std::string text = "Wg|";
    for (const Case& c : cases) {
        if (c.ownLayerOnly && windowsServices) {
            continue;
        }
        Surface surface(24, 16, prefill);
        const TextSize size = measure(surface.dc, text);
        gdiTextOut(surface.dc, c.x, c.y, text.data(), static_cast<int>(text.size()));
        for (int y = 0; y < surface.height; ++y) {
            for (int x = 0; x < surface.width; ++x) {
                const bool inCell =
                    std::int64_t{x} >= c.x && std::int64_t{x} < std::int64_t{c.x} + size.width &&
                    std::int64_t{y} >= c.y && std::int64_t{y} < std::int64_t{c.y} + size.height;
                ASSERT_EQ(!surface.is(x, y, prefill), inCell)
                    << "text at " << c.x << "," << c.y << " pixel " << x << "," << y;
            }
        }
    }
}

TEST(TextOut, EveryByteValueMeasuresAndDraws) {
    Surface surface(64, 16, prefill);
    gdiSetTextColor(surface.dc, 0x0000FF);
    for (int b = 0; b < 256; ++b) {
        // Exactly one byte, no terminator behind it.
        std::vector<char> one = {static_cast<char>(b)};
        TextSize size{-1, -1};
        ASSERT_TRUE(gdiGetTextExtent(surface.dc, one.data(), 1, &size)) << b;
        EXPECT_EQ(size.height, canvasFontHeight) << b;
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
    gdiSetTextJustification(surface.dc, 1000, 3);
    gdiTextOut(surface.dc, -30, 0, all.data(), static_cast<int>(all.size()));
}

// ---- pictures ----

// MulDiv(h, 96, 2540), rounded to the nearest as the canvas loader does.
int pixelsFromHimetric(std::int32_t himetric) {
    return (himetric * 96 + 1270) / 2540;
}

TEST(PictureDecoder, HimetricSizeGivesBackThePixelsAndIsTheNearestValue) {
    for (int width = 1; width <= 2048; width += width < 64 ? 1 : 37) {
        const Bytes file = makeBmp(width, 1, 1, false);
        Picture* picture = pictureLoad(file.data(), file.size());
        ASSERT_NE(picture, nullptr) << width;
        std::int32_t hw = 0, hh = 0;
        pictureGetSize(picture, &hw, &hh);
        pictureRelease(picture);
        ASSERT_EQ(pixelsFromHimetric(hw), width);
        ASSERT_EQ(pixelsFromHimetric(hh), 1);
        ASSERT_LE(std::abs(hw * 96 - width * 2540), 48) << width;
    }
}

TEST(PictureDecoder, BuiltInPicturesReportTheirOwnPixelSizes) {
    struct Case {
        const char* file;
        int width;
        int height;
    };
    const Case cases[] = {{"gameover.bmp", 256, 64}, {"title.bmp", 256, 128}, {"instructions.jpg", 512, 256}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const Bytes file = readFile(std::string(PLOVEN_SOURCE_DIR "/resources/") + c.file);
        ASSERT_FALSE(file.empty());
        Picture* picture = pictureLoad(file.data(), file.size());
        ASSERT_NE(picture, nullptr);
        std::int32_t hw = 0, hh = 0;
        pictureGetSize(picture, &hw, &hh);
        pictureRelease(picture);
        EXPECT_EQ(pixelsFromHimetric(hw), c.width);
        EXPECT_EQ(pixelsFromHimetric(hh), c.height);
    }
}

// The source rectangle is given in halves of the picture's HIMETRIC width and height, y upwards from its
// bottom edge; the canvases ask for one that runs downwards from the top. The expected rows run from the
// top; letters name the picture's colours, '.' is left untouched.
struct RenderCase {
    const char* name;
    int x, y, width, height;
    int sourceX, sourceY, sourceWidth, sourceHeight;
    std::array<const char*, 4> expectedRows;
    // A source that runs upwards or leaves the picture: OLE under Wine draws it otherwise (an upward source
    // one row lower), and the canvases never ask for one.
    bool ownReadersOnly;
};

// The picture is 2 x 2: top row red, green; bottom row blue, white.
TEST(PictureDecoder, RenderScalesTheSourceRectangleIntoTheSelectedBitmap) {
    const Bytes file = makeBmpOf(2, 2, {red, green, blue, white});
    const RenderCase cases[] = {
        {"whole picture doubled", 0, 0, 4, 4, 0, 2, 2, -2, {"RRGG", "RRGG", "BBWW", "BBWW"}, false},
        {"whole picture at its size", 0, 0, 2, 2, 0, 2, 2, -2, {"RG..", "BW..", "....", "...."}, false},
        {"top half stretched", 0, 0, 4, 2, 0, 2, 2, -1, {"RRGG", "RRGG", "....", "...."}, false},
        {"bottom half from the middle", 0, 0, 2, 1, 0, 1, 2, -1, {"BW..", "....", "....", "...."}, false},
        {"right half", 0, 0, 1, 2, 1, 2, 1, -2, {"G...", "W...", "....", "...."}, false},
        {"doubled, hanging over the top left",
         -1,
         -1,
         4,
         4,
         0,
         2,
         2,
         -2,
         {"RGG.", "BWW.", "BWW.", "...."},
         false},
        {"doubled, hanging over the bottom right",
         3,
         3,
         4,
         4,
         0,
         2,
         2,
         -2,
         {"....", "....", "....", "...R"},
         false},
        {"upside down from the bottom edge", 0, 0, 2, 2, 0, 0, 2, 2, {"BW..", "RG..", "....", "...."}, true},
        {"source reaching above the top", 0, 0, 4, 4, 0, 4, 2, -4, {"....", "....", "RRGG", "BBWW"}, true},
        {"source reaching below the bottom", 0, 0, 4, 4, 0, 2, 2, -4, {"RRGG", "BBWW", "....", "...."}, true},
        {"source reaching past the right", 0, 0, 4, 2, 0, 2, 4, -2, {"RG..", "BW..", "....", "...."}, true},
        {"source starting left of the picture",
         0,
         0,
         4,
         2,
         -2,
         2,
         4,
         -2,
         {"..RG", "..BW", "....", "...."},
         true},
        {"far outside", -1000000, 2000000000, 4, 4, 0, 2, 2, -2, {"....", "....", "....", "...."}, true},
    };
    Picture* picture = pictureLoad(file.data(), file.size());
    ASSERT_NE(picture, nullptr);
    std::int32_t hw = 0, hh = 0;
    pictureGetSize(picture, &hw, &hh);
    GdiDc* dc = gdiCreateMemoryDc();
    ASSERT_NE(dc, nullptr);
    for (const RenderCase& c : cases) {
        if (c.ownReadersOnly && windowsServices) {
            continue;
        }
        SCOPED_TRACE(c.name);
        std::uint8_t* bits = nullptr;
        GdiBitmap* bitmap = gdiCreateDibSection(dc, 4, 4, &bits);
        ASSERT_NE(bitmap, nullptr);
        GdiBitmap* previous = gdiSelectBitmap(dc, bitmap);
        EXPECT_TRUE(pictureRender(picture, dc, c.x, c.y, c.width, c.height, c.sourceX * hw / 2,
                                  c.sourceY * hh / 2, c.sourceWidth * hw / 2, c.sourceHeight * hh / 2));
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) {
                const std::uint8_t* p = bits + ((3 - y) * 4 + x) * 4;
                Bytes4 expected{};
                for (const auto& [letter, colour] : {std::pair{'R', red}, std::pair{'G', green},
                                                     std::pair{'B', blue}, std::pair{'W', white}}) {
                    if (c.expectedRows[y][x] == letter) {
                        expected = {colour.b, colour.g, colour.r, 0};
                    }
                }
                EXPECT_EQ((Bytes4{p[0], p[1], p[2], p[3]}), expected)
                    << "x " << x << ", y " << y << " from the top";
            }
        }
        gdiSelectBitmap(dc, previous);
        gdiDeleteBitmap(bitmap);
    }
    // Under GDI a dc always holds a bitmap, its stock one.
    if (!windowsServices) {
        EXPECT_FALSE(pictureRender(picture, dc, 0, 0, 2, 2, 0, hh, hw, -hh)) << "no bitmap selected";
    }
    gdiDeleteDc(dc);
    pictureRelease(picture);
}

TEST(PictureDecoder, RefusesWhatIsNeitherAPictureNorWhole) {
    const Bytes bmp = makeBmp(4, 2, 24, false);
    struct Case {
        const char* name;
        Bytes bytes;
    };
    const Case cases[] = {
        {"empty", {}},
        {"neither BMP nor JPEG", {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0, 0, 13}},
        {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}},
        {"JPEG start marker only", {0xFF, 0xD8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Picture* picture = pictureLoad(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(picture, nullptr);
        pictureRelease(picture);
    }
    EXPECT_EQ(pictureLoad(nullptr, 10), nullptr);
    Picture* whole = pictureLoad(bmp.data(), bmp.size());
    EXPECT_NE(whole, nullptr) << "the unbroken file loads";
    pictureRelease(whole);
}

} // namespace

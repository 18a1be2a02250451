// Picture canvases from the embedded pictures and from BMP and JPEG files made here, decoded in an offscreen
// GL context on the real Linux bitmap layer; malformed files must be refused without a crash.
#include "render/picture.h"
#include "render/picture_decoder.h"
#include "resources/resources.h"
#include "tests/support/gl_context.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

typedef std::vector<std::uint8_t> Bytes;
typedef std::array<std::uint8_t, 4> Pixel;

struct Colour {
    std::uint8_t r, g, b;
    bool operator==(const Colour&) const = default;
};

constexpr Colour red{255, 0, 0};
constexpr Colour green{0, 255, 0};
constexpr Colour blue{0, 0, 255};
constexpr Colour white{255, 255, 255};
constexpr Colour black{0, 0, 0};
constexpr Colour yellow{255, 255, 0};
constexpr Colour teal{0, 128, 128};
constexpr Colour colours[] = {red, green, blue, white, black, yellow, teal};

Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Bytes resourceFile(const char* name) {
    return readFile(std::string(PLOVEN_SOURCE_DIR "/resources/") + name);
}

void put16(Bytes& b, std::size_t at, std::uint32_t v) {
    b[at] = v & 0xFF;
    b[at + 1] = (v >> 8) & 0xFF;
}

void put32(Bytes& b, std::size_t at, std::uint32_t v) {
    put16(b, at, v & 0xFFFF);
    put16(b, at + 2, v >> 16);
}

// The colour of pixel (x, y), y from the top, in the test images: as many colours as the depth can hold.
Colour patternColour(int x, int y, int bits) {
    const int count = bits == 1 ? 2 : bits == 4 ? 5 : 7;
    return colours[(x + 2 * y) % count];
}

// A BITMAPINFOHEADER file of the pattern above; palettised depths carry a full 2^bits palette with the
// colours in the order of `colours`. In 32-bit files the fourth byte is not alpha, so it is filled with junk.
Bytes makeBmp(int width, int height, int bits, bool topDown) {
    const std::size_t stride = (std::size_t(width) * bits + 31) / 32 * 4;
    const std::uint32_t paletteEntries = bits <= 8 ? 1u << bits : 0;
    const std::uint32_t offset = 14 + 40 + 4 * paletteEntries;
    Bytes b(offset + stride * height, 0);
    b[0] = 'B';
    b[1] = 'M';
    put32(b, 2, static_cast<std::uint32_t>(b.size()));
    put32(b, 10, offset);
    put32(b, 14, 40);
    put32(b, 18, width);
    put32(b, 22, topDown ? -height : height);
    put16(b, 26, 1);
    put16(b, 28, bits);
    for (std::uint32_t i = 0; i < paletteEntries && i < std::size(colours); ++i) {
        b[54 + 4 * i] = colours[i].b;
        b[54 + 4 * i + 1] = colours[i].g;
        b[54 + 4 * i + 2] = colours[i].r;
    }
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = b.data() + offset + stride * (topDown ? y : height - 1 - y);
        for (int x = 0; x < width; ++x) {
            const Colour c = patternColour(x, y, bits);
            if (bits >= 24) {
                std::uint8_t* p = row + x * (bits / 8);
                p[0] = c.b;
                p[1] = c.g;
                p[2] = c.r;
                if (bits == 32) {
                    p[3] = 0x5A;
                }
            } else {
                const int index = static_cast<int>(std::find(std::begin(colours), std::end(colours), c) -
                                                   std::begin(colours));
                const int bit = x * bits;
                row[bit / 8] |= index << (8 - bits - bit % 8);
            }
        }
    }
    return b;
}

Pixel canvasPixel(const Canvas& canvas, int memoryRow, int x) {
    const std::uint8_t* p = canvas.pixels + (std::size_t(memoryRow) * canvas.textureWidth + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

Pixel opaque(Colour c) {
    return {c.r, c.g, c.b, 255};
}

bool canvasIsEmpty(const Canvas& c) {
    return c.dc == nullptr && c.bitmap == nullptr && c.pixels == nullptr && c.picture == nullptr &&
           c.font == nullptr && c.textureWidth == 0 && c.textureHeight == 0 && c.sourceWidth == 0 &&
           c.sourceHeight == 0;
}

class PictureTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ASSERT_TRUE(createOffscreenGl(64, 64)); }
    static void TearDownTestSuite() { destroyOffscreenGl(); }
    void TearDown() override { releaseCanvas(canvas); }

    Canvas canvas{};
};

struct EmbeddedCase {
    std::uint16_t id;
    const char* file;
    std::size_t bytes;
    int width;
    int height;
};

TEST_F(PictureTest, EmbeddedPicturesAreTheFilesAndFillTheirCanvasesOpaque) {
    const EmbeddedCase cases[] = {
        {gameOverPictureId, "gameover.bmp", 17462, 256, 64},
        {titlePictureId, "title.bmp", 33846, 256, 128},
        {instructionsPictureId, "instructions.jpg", 34418, 512, 256},
    };
    for (const EmbeddedCase& c : cases) {
        SCOPED_TRACE(c.file);
        const std::uint8_t* bytes = nullptr;
        std::size_t size = 0;
        ASSERT_TRUE(findResource(c.id, "JPG", &bytes, &size));
        EXPECT_EQ(size, c.bytes);
        EXPECT_EQ(Bytes(bytes, bytes + size), resourceFile(c.file));

        ASSERT_TRUE(loadPictureResource(canvas, c.id));
        EXPECT_EQ(canvas.sourceWidth, c.width);
        EXPECT_EQ(canvas.sourceHeight, c.height);
        EXPECT_EQ(canvas.textureWidth, c.width);
        EXPECT_EQ(canvas.textureHeight, c.height);
        EXPECT_NE(canvas.dc, nullptr);
        EXPECT_NE(canvas.bitmap, nullptr);
        EXPECT_NE(canvas.picture, nullptr);
        EXPECT_EQ(canvas.font, nullptr);
        int transparent = 0;
        for (int i = 0; i < c.width * c.height; ++i) {
            transparent += canvas.pixels[i * 4 + 3] != 255;
        }
        EXPECT_EQ(transparent, 0);
        releaseCanvas(canvas);
    }
}

TEST_F(PictureTest, ResourcesAreFoundOnlyUnderTheirNumberAndType) {
    const struct {
        std::uint16_t id;
        const char* type;
        bool found;
    } lookups[] = {{101, "jpg", true},   {103, "Jpg", true}, {104, "JPG", false}, {100, "JPG", false},
                   {101, "JPG ", false}, {101, "JP", false}, {101, "BMP", false}};
    for (const auto& lookup : lookups) {
        SCOPED_TRACE(std::to_string(lookup.id) + " '" + lookup.type + "'");
        const std::uint8_t* bytes = nullptr;
        std::size_t size = 0;
        EXPECT_EQ(findResource(lookup.id, lookup.type, &bytes, &size), lookup.found);
        EXPECT_EQ(bytes != nullptr, lookup.found);
    }
    EXPECT_FALSE(loadPictureResource(canvas, 104));
    EXPECT_TRUE(canvasIsEmpty(canvas));
}

// The title, read here straight from its file, must arrive pixel for pixel in its own colours, bottom row
// first.
TEST_F(PictureTest, TitleArrivesInItsOwnColoursWithItsBrightGreen) {
    const Bytes file = resourceFile("title.bmp");
    ASSERT_EQ(file.size(), 33846u);
    ASSERT_TRUE(loadPictureResource(canvas, titlePictureId));
    const std::size_t pixelOffset = 14 + 40 + 1024;
    int mismatches = 0, brightGreen = 0, whites = 0;
    for (int row = 0; row < 128; ++row) {
        for (int x = 0; x < 256; ++x) {
            const std::uint8_t* entry = file.data() + 54 + 4 * file[pixelOffset + row * 256 + x];
            const Pixel expected{entry[2], entry[1], entry[0], 255};
            const Pixel actual = canvasPixel(canvas, row, x);
            mismatches += actual != expected;
            brightGreen += actual == Pixel{0x00, 0xFF, 0x00, 0xFF};
            whites += actual == Pixel{0xFF, 0xFF, 0xFF, 0xFF};
        }
    }
    EXPECT_EQ(mismatches, 0);
    // The name's letters are solid bright green inside, and they stand in the upper part of the picture.
    EXPECT_GT(brightGreen, 3000);
    EXPECT_GT(whites, 128 * 256 / 2);
    EXPECT_EQ(canvasPixel(canvas, 0, 0), (Pixel{0xFF, 0xFF, 0xFF, 0xFF}));
    int greenInLowestThird = 0;
    for (int row = 0; row < 128 / 3; ++row) {
        for (int x = 0; x < 256; ++x) {
            greenInLowestThird += canvasPixel(canvas, row, x) == Pixel{0x00, 0xFF, 0x00, 0xFF};
        }
    }
    EXPECT_EQ(greenInLowestThird, 0);
}

TEST_F(PictureTest, GameOverIsBlackOnWhiteWithGreyEdges) {
    ASSERT_TRUE(loadPictureResource(canvas, gameOverPictureId));
    int blacks = 0, greys = 0, coloured = 0;
    for (int i = 0; i < 256 * 64; ++i) {
        const std::uint8_t* p = canvas.pixels + i * 4;
        coloured += p[0] != p[1] || p[1] != p[2];
        blacks += p[0] == 0;
        greys += p[0] > 0 && p[0] < 255;
    }
    EXPECT_EQ(coloured, 0);
    EXPECT_GT(blacks, 1000);
    EXPECT_GT(greys, 100);
}

TEST_F(PictureTest, InstructionsHaveAGreenHeadingOverBlackText) {
    ASSERT_TRUE(loadPictureResource(canvas, instructionsPictureId));
    int greenInHeading = 0, greenBelow = 0, darkBelow = 0;
    for (int row = 0; row < 256; ++row) {
        const int fromTop = 255 - row;
        for (int x = 0; x < 512; ++x) {
            const Pixel p = canvasPixel(canvas, row, x);
            const bool isGreen = p[1] > 140 && p[0] < 90 && p[2] < 90;
            const bool isDark = p[0] < 60 && p[1] < 60 && p[2] < 60;
            (fromTop < 45 ? greenInHeading : greenBelow) += isGreen;
            darkBelow += fromTop >= 45 && isDark;
        }
    }
    EXPECT_GT(greenInHeading, 500);
    EXPECT_EQ(greenBelow, 0);
    EXPECT_GT(darkBelow, 5000);
    const Pixel corner = canvasPixel(canvas, 0, 511);
    EXPECT_GT(corner[0], 245);
    EXPECT_GT(corner[1], 245);
    EXPECT_GT(corner[2], 245);
}

TEST_F(PictureTest, RedBmpPixelArrivesRedFirst) {
    const Bytes file = makeBmp(1, 1, 24, false);
    ASSERT_TRUE(loadPictureCanvas(canvas, file.data(), file.size()));
    EXPECT_EQ(canvasPixel(canvas, 0, 0), (Pixel{0xFF, 0x00, 0x00, 0xFF}));
}

struct DepthCase {
    int bits;
    bool topDown;
};

// 9 x 3 pixels cross byte boundaries at every depth and need row padding; the canvas is 16 x 4, and what the
// picture does not cover stays transparent black.
TEST_F(PictureTest, EveryDepthAndRowOrderDecodesToThePattern) {
    const DepthCase cases[] = {{1, false}, {1, true},   {4, false}, {4, true},   {8, false},
                               {8, true},  {24, false}, {24, true}, {32, false}, {32, true}};
    constexpr int width = 9, height = 3;
    for (const DepthCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.bits) + (c.topDown ? " bits, top-down" : " bits, bottom-up"));
        const Bytes file = makeBmp(width, height, c.bits, c.topDown);
        ASSERT_TRUE(loadPictureCanvas(canvas, file.data(), file.size()));
        ASSERT_EQ(canvas.sourceWidth, width);
        ASSERT_EQ(canvas.sourceHeight, height);
        ASSERT_EQ(canvas.textureWidth, 16);
        ASSERT_EQ(canvas.textureHeight, 4);
        for (int row = 0; row < 4; ++row) {
            for (int x = 0; x < 16; ++x) {
                const Pixel expected =
                    row < height && x < width ? opaque(patternColour(x, height - 1 - row, c.bits)) : Pixel{};
                ASSERT_EQ(canvasPixel(canvas, row, x), expected) << "memory row " << row << ", column " << x;
            }
        }
        releaseCanvas(canvas);
    }
}

// MulDiv(h, 96, 2540), rounded to the nearest as the canvas loader does.
int pixelsFromHimetric(std::int32_t himetric) {
    return (himetric * 96 + 1270) / 2540;
}

TEST_F(PictureTest, HimetricSizeGivesBackThePixelsAndIsTheNearestValue) {
    for (int width = 1; width <= 2048; ++width) {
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

// The source rectangle is given in halves of the picture's HIMETRIC width and height, y upwards from its
// bottom edge. The expected rows run from the top; letters name the picture's colours, '.' is left untouched.
struct RenderCase {
    const char* name;
    int x, y, width, height;
    int sourceX, sourceY, sourceWidth, sourceHeight;
    std::array<const char*, 4> expectedRows;
};

// The picture is 2 x 2: top row red, green; bottom row blue, white.
TEST_F(PictureTest, RenderScalesTheSourceRectangleIntoTheSelectedBitmap) {
    Bytes file = makeBmp(2, 2, 24, false);
    const std::uint32_t offset = 54, stride = 8;
    const Colour pixels[2][2] = {{blue, white}, {red, green}}; // bottom row first, as stored
    for (int row = 0; row < 2; ++row) {
        for (int x = 0; x < 2; ++x) {
            file[offset + row * stride + x * 3] = pixels[row][x].b;
            file[offset + row * stride + x * 3 + 1] = pixels[row][x].g;
            file[offset + row * stride + x * 3 + 2] = pixels[row][x].r;
        }
    }
    const RenderCase cases[] = {
        {"whole picture doubled", 0, 0, 4, 4, 0, 2, 2, -2, {"RRGG", "RRGG", "BBWW", "BBWW"}},
        {"whole picture at its size", 0, 0, 2, 2, 0, 2, 2, -2, {"RG..", "BW..", "....", "...."}},
        {"upside down from the bottom edge", 0, 0, 2, 2, 0, 0, 2, 2, {"BW..", "RG..", "....", "...."}},
        {"top half stretched", 0, 0, 4, 2, 0, 2, 2, -1, {"RRGG", "RRGG", "....", "...."}},
        {"bottom half from the middle", 0, 0, 2, 1, 0, 1, 2, -1, {"BW..", "....", "....", "...."}},
        {"right half", 0, 0, 1, 2, 1, 2, 1, -2, {"G...", "W...", "....", "...."}},
        {"source reaching above the top", 0, 0, 4, 4, 0, 4, 2, -4, {"....", "....", "RRGG", "BBWW"}},
        {"source reaching below the bottom", 0, 0, 4, 4, 0, 2, 2, -4, {"RRGG", "BBWW", "....", "...."}},
        {"source reaching past the right", 0, 0, 4, 2, 0, 2, 4, -2, {"RG..", "BW..", "....", "...."}},
        {"source starting left of the picture", 0, 0, 4, 2, -2, 2, 4, -2, {"..RG", "..BW", "....", "...."}},
        {"doubled, hanging over the top left", -1, -1, 4, 4, 0, 2, 2, -2, {"RGG.", "BWW.", "BWW.", "...."}},
        {"doubled, hanging over the bottom right", 3, 3, 4, 4, 0, 2, 2, -2, {"....", "....", "....", "...R"}},
        {"far outside", -1000000, 2000000000, 4, 4, 0, 2, 2, -2, {"....", "....", "....", "...."}},
    };
    Picture* picture = pictureLoad(file.data(), file.size());
    ASSERT_NE(picture, nullptr);
    std::int32_t hw = 0, hh = 0;
    pictureGetSize(picture, &hw, &hh);
    GdiDc* dc = gdiCreateMemoryDc();
    ASSERT_NE(dc, nullptr);
    for (const RenderCase& c : cases) {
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
                std::array<std::uint8_t, 4> expected{};
                switch (c.expectedRows[y][x]) {
                case 'R':
                    expected = {red.b, red.g, red.r, 0};
                    break;
                case 'G':
                    expected = {green.b, green.g, green.r, 0};
                    break;
                case 'B':
                    expected = {blue.b, blue.g, blue.r, 0};
                    break;
                case 'W':
                    expected = {white.b, white.g, white.r, 0};
                    break;
                default:
                    break;
                }
                EXPECT_EQ((std::array<std::uint8_t, 4>{p[0], p[1], p[2], p[3]}), expected)
                    << "x " << x << ", y " << y << " from the top";
            }
        }
        gdiSelectBitmap(dc, previous);
        gdiDeleteBitmap(bitmap);
    }
    EXPECT_FALSE(pictureRender(picture, dc, 0, 0, 2, 2, 0, hh, hw, -hh)) << "no bitmap selected";
    gdiDeleteDc(dc);
    pictureRelease(picture);
}

Bytes base8() {
    return makeBmp(4, 2, 8, false);
}
Bytes base24() {
    return makeBmp(4, 2, 24, false);
}

Bytes jpegPrefix(std::size_t keep) {
    Bytes b = resourceFile("instructions.jpg");
    b.resize(keep);
    return b;
}

// Offset of the first marker `code` in a JPEG file, walking the segments from the start.
std::size_t jpegSegment(const Bytes& b, std::uint8_t code) {
    std::size_t at = 2;
    while (at + 4 <= b.size() && b[at] == 0xFF && b[at + 1] != code) {
        at += 2 + (b[at + 2] << 8 | b[at + 3]);
    }
    return at;
}

struct MalformedCase {
    const char* name;
    Bytes (*make)();
};

TEST_F(PictureTest, MalformedFilesAreRefusedAndLeaveTheCanvasEmpty) {
    const MalformedCase cases[] = {
        {"empty", [] { return Bytes{}; }},
        {"neither BMP nor JPEG", [] { return Bytes{0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0, 0, 13}; }},
        {"wrong magic",
         [] {
             Bytes b = base24();
             b[1] = 'N';
             return b;
         }},
        {"cut inside the header",
         [] {
             Bytes b = base24();
             b.resize(40);
             return b;
         }},
        {"header size below forty",
         [] {
             Bytes b = base24();
             put32(b, 14, 12);
             return b;
         }},
        {"header size past the end",
         [] {
             Bytes b = base24();
             put32(b, 14, 0xFFFFFFF0u);
             return b;
         }},
        {"zero width",
         [] {
             Bytes b = base24();
             put32(b, 18, 0);
             return b;
         }},
        {"negative width",
         [] {
             Bytes b = base24();
             put32(b, 18, static_cast<std::uint32_t>(-4));
             return b;
         }},
        {"zero height",
         [] {
             Bytes b = base24();
             put32(b, 22, 0);
             return b;
         }},
        {"most negative height",
         [] {
             Bytes b = base24();
             put32(b, 22, 0x80000000u);
             return b;
         }},
        {"width past the side limit, data present", [] { return makeBmp(16385, 1, 24, false); }},
        {"height past the side limit",
         [] {
             Bytes b = makeBmp(1, 16385, 8, true);
             return b;
         }},
        {"more pixels than the limit",
         [] {
             Bytes b = base24();
             put32(b, 18, 16384);
             put32(b, 22, 8192);
             return b;
         }},
        {"width near 2^31",
         [] {
             Bytes b = base24();
             put32(b, 18, 0x7FFFFFFF);
             return b;
         }},
        {"two planes",
         [] {
             Bytes b = base24();
             put16(b, 26, 2);
             return b;
         }},
        {"sixteen bits",
         [] {
             Bytes b = base24();
             put16(b, 28, 16);
             return b;
         }},
        {"run-length compression",
         [] {
             Bytes b = base8();
             put32(b, 30, 1);
             return b;
         }},
        {"bit-field compression",
         [] {
             Bytes b = base24();
             put32(b, 30, 3);
             return b;
         }},
        {"palette of 257 entries",
         [] {
             Bytes b = base8();
             put32(b, 46, 257);
             return b;
         }},
        {"palette of 257 entries, all present",
         [] {
             Bytes b = base8();
             b.insert(b.begin() + 1078, 4, 0);
             put32(b, 10, 1082);
             put32(b, 46, 257);
             return b;
         }},
        {"palette of 2^32 - 1 entries",
         [] {
             Bytes b = base8();
             put32(b, 46, 0xFFFFFFFFu);
             return b;
         }},
        {"palette index past the colours used",
         [] {
             Bytes b = base8();
             put32(b, 46, 2);
             return b;
         }},
        {"pixel offset past the end",
         [] {
             Bytes b = base24();
             put32(b, 10, static_cast<std::uint32_t>(b.size() + 1));
             return b;
         }},
        {"pixel offset that wraps",
         [] {
             Bytes b = base24();
             put32(b, 10, 0xFFFFFFFFu);
             return b;
         }},
        {"pixel offset inside the palette",
         [] {
             Bytes b = base8();
             put32(b, 10, 54 + 16);
             return b;
         }},
        {"pixel data one byte short",
         [] {
             Bytes b = base24();
             b.pop_back();
             return b;
         }},
        {"JPEG start marker only",
         [] {
             return Bytes{0xFF, 0xD8};
         }},
        {"JPEG cut before its scan",
         [] {
             Bytes b = resourceFile("instructions.jpg");
             b.resize(jpegSegment(b, 0xDA));
             return b;
         }},
        {"JPEG cut halfway through its scan",
         [] { return jpegPrefix(resourceFile("instructions.jpg").size() / 2); }},
        {"JPEG without its end marker",
         [] {
             Bytes b = resourceFile("instructions.jpg");
             b.resize(b.size() - 2);
             return b;
         }},
        {"JPEG with a marker inside its scan",
         [] {
             Bytes b = resourceFile("instructions.jpg");
             const std::size_t middle = b.size() / 2;
             b[middle] = 0xFF;
             b[middle + 1] = 0xD9;
             return b;
         }},
        {"JPEG with 12-bit samples",
         [] {
             Bytes b = resourceFile("instructions.jpg");
             b[jpegSegment(b, 0xC0) + 4] = 12;
             return b;
         }},
        {"JPEG with no components",
         [] {
             Bytes b = resourceFile("instructions.jpg");
             b[jpegSegment(b, 0xC0) + 9] = 0;
             return b;
         }},
    };
    for (const MalformedCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = c.make();
        Picture* picture = pictureLoad(file.data(), file.size());
        EXPECT_EQ(picture, nullptr);
        pictureRelease(picture);
        EXPECT_FALSE(loadPictureCanvas(canvas, file.data(), file.size()));
        EXPECT_TRUE(canvasIsEmpty(canvas));
    }
    for (const auto& valid : {base8(), base24()}) {
        ASSERT_TRUE(loadPictureCanvas(canvas, valid.data(), valid.size())) << "the unbroken files load";
        releaseCanvas(canvas);
    }
}

std::vector<std::string> entriesOf(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) {
                names.push_back(e->d_name);
            }
        }
        closedir(d);
    }
    return names;
}

constexpr std::uint16_t pictureIds[3] = {gameOverPictureId, titlePictureId, instructionsPictureId};

// Loads the three pictures with the directory as the current one, and goes back.
void loadAllIn(const std::string& dir, bool (&loaded)[3]) {
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0) << dir;
    for (int i = 0; i < 3; ++i) {
        Canvas canvas = {};
        loaded[i] = loadPictureResource(canvas, pictureIds[i]);
        releaseCanvas(canvas);
    }
    ASSERT_EQ(chdir(previous), 0);
}

TEST_F(PictureTest, LoadingWritesNothingIntoTheCurrentDirectory) {
    char dirTemplate[] = "/tmp/ploven-picture-XXXXXX";
    ASSERT_NE(mkdtemp(dirTemplate), nullptr);
    const std::string dir = dirTemplate;
    // A file made and removed again leaves the directory empty but changes its modification time.
    struct stat before {};
    ASSERT_EQ(stat(dir.c_str(), &before), 0);
    bool loaded[3] = {};
    loadAllIn(dir, loaded);
    const std::vector<std::string> left = entriesOf(dir);
    struct stat after {};
    ASSERT_EQ(stat(dir.c_str(), &after), 0);
    for (const std::string& name : left) {
        std::remove((dir + "/" + name).c_str());
    }
    rmdir(dir.c_str());
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(loaded[i]) << pictureIds[i];
    }
    EXPECT_TRUE(left.empty()) << left.front();
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

// A directory's permissions do not hold back root, which CI runs as; no file can be made in /proc by anyone.
TEST_F(PictureTest, LoadingSucceedsWhereNoFileCanBeMade) {
    const std::string dir = "/proc";
    const std::string probe = dir + "/ploven-probe";
    int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd >= 0) {
        close(fd);
        std::remove(probe.c_str());
    }
    ASSERT_LT(fd, 0) << "a file could be made in " << dir;
    bool loaded[3] = {};
    loadAllIn(dir, loaded);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(loaded[i]) << pictureIds[i];
    }
}

} // namespace

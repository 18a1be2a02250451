// Text canvases on the platform's text backend in an offscreen GL context: sizes, clears, coloured text,
// upload.
#include "render/canvas.h"
#include "render/gl.h"
#include "tests/support/gl_context.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The canvases reach the text services through the linker's symbol wrapping (see tests/CMakeLists.txt):
// the tests see the fonts asked for and the device contexts given back, and refuse a device context or
// a bitmap on demand, the n-th one counting from 0; -1 refuses none.
struct FontRequest {
    std::vector<int> arguments; // the thirteen integers, in CreateFontA's order
    std::string face;
};
// These records outlive a single test and keep growing, so a test that reads one clears it just
// before the calls it wants to see.
std::vector<FontRequest> fontRequests;
// A refused request is entered as null, so the length is the number of requests and not the number
// of contexts made.
std::vector<GdiDc*> createdDcs;
std::vector<GdiDc*> deletedDcs;
// Each request lowers its counter by one and is refused when it finds 0. From 0 the next request
// fails and leaves -1; from 1 the one after it fails. Starting at -1 the counter only moves
// further from 0, so requests go through.
int refuseDcAt = -1;
int refuseBitmapAt = -1;

} // namespace

extern "C" {
// With the linker's wrap option, calls to a symbol land in its __wrap_ version, and __real_
// reaches the genuine one. The symbols are the mangled C++ names, which include the parameter
// types, so a changed signature needs new names here. The extern "C" block keeps these names from
// being mangled a second time.
GdiDc* __real__Z17gdiCreateMemoryDcv();
GdiBitmap* __real__Z19gdiCreateDibSectionP5GdiDciiPPh(GdiDc* dc, int width, int height,
                                                      std::uint8_t** pixels);
void __real__Z11gdiDeleteDcP5GdiDc(GdiDc* dc);
GdiFont* __real__Z13gdiCreateFontiiiiiiiiiiiiiPKc(int, int, int, int, int, int, int, int, int, int, int, int,
                                                  int, const char*);

GdiDc* __wrap__Z17gdiCreateMemoryDcv() {
    // A refusal never reaches the real function, so no context exists that would have to be given
    // back later.
    GdiDc* dc = refuseDcAt-- == 0 ? nullptr : __real__Z17gdiCreateMemoryDcv();
    createdDcs.push_back(dc);
    return dc;
}

GdiBitmap* __wrap__Z19gdiCreateDibSectionP5GdiDciiPPh(GdiDc* dc, int width, int height,
                                                      std::uint8_t** pixels) {
    // Both the canvas bitmap and the scratch bitmap of a render are requested through here, so
    // what the counter refuses depends on when a test sets it. On refusal the pixels pointer is
    // left as the caller had it.
    if (refuseBitmapAt-- == 0) {
        return nullptr;
    }
    return __real__Z19gdiCreateDibSectionP5GdiDciiPPh(dc, width, height, pixels);
}

void __wrap__Z11gdiDeleteDcP5GdiDc(GdiDc* dc) {
    // The pointer is noted before the context is destroyed. Afterwards it serves only for
    // comparison with the created ones and must not be used as a context.
    deletedDcs.push_back(dc);
    __real__Z11gdiDeleteDcP5GdiDc(dc);
}

GdiFont* __wrap__Z13gdiCreateFontiiiiiiiiiiiiiPKc(int height, int width, int escapement, int orientation,
                                                  int weight, int italic, int underline, int strikeOut,
                                                  int charSet, int outPrecision, int clipPrecision,
                                                  int quality, int pitchAndFamily, const char* face) {
    // A null face name is replaced by a readable word, because a std::string cannot be built from
    // a null pointer. The real function still receives the pointer unchanged.
    fontRequests.push_back({{height, width, escapement, orientation, weight, italic, underline, strikeOut,
                             charSet, outPrecision, clipPrecision, quality, pitchAndFamily},
                            face != nullptr ? face : "(null)"});
    return __real__Z13gdiCreateFontiiiiiiiiiiiiiPKc(height, width, escapement, orientation, weight, italic,
                                                    underline, strikeOut, charSet, outPrecision,
                                                    clipPrecision, quality, pitchAndFamily, face);
}
}

namespace {

// Four bytes in memory order, with alpha last.
typedef std::array<std::uint8_t, 4> Pixel;

// The alpha byte is 0, so the cleared background is transparent white. Rendered pixels get alpha
// 0xFF, which tells the two apart even where a glyph edge is nearly white.
constexpr Color4 white{{255, 255, 255, 0}};
// A GDI colour keeps red in its lowest byte and blue in its third, so these values look swapped
// beside the usual RRGGBB notation.
constexpr std::uint32_t gdiRed = 0x0000FF;
constexpr std::uint32_t gdiBlue = 0xFF0000;

std::vector<std::uint8_t> snapshot(const Canvas& canvas) {
    // Rows lie back to back at four bytes a pixel, without padding. The canvas must hold pixels
    // when this is called, and the result is a copy that later drawing does not alter.
    const std::size_t size = std::size_t(canvas.textureWidth) * std::size_t(canvas.textureHeight) * 4;
    return std::vector<std::uint8_t>(canvas.pixels, canvas.pixels + size);
}

Pixel pixelAt(const std::vector<std::uint8_t>& bytes, std::size_t index) {
    return {bytes[index * 4], bytes[index * 4 + 1], bytes[index * 4 + 2], bytes[index * 4 + 3]};
}

std::size_t countPixels(const Canvas& canvas, Pixel wanted) {
    const std::vector<std::uint8_t> bytes = snapshot(canvas);
    std::size_t count = 0;
    for (std::size_t i = 0; i < bytes.size() / 4; ++i) {
        // The comparison adds 1 or 0, and it covers alpha too, so opaque white does not count as
        // transparent white.
        count += pixelAt(bytes, i) == wanted;
    }
    return count;
}

// Opaque pixels that are mostly the GDI colour whose byte `fullByte` is 0xFF: glyph cores and dark edges.
std::size_t countStrongHue(const Canvas& canvas, int fullByte) {
    const std::vector<std::uint8_t> bytes = snapshot(canvas);
    std::size_t count = 0;
    for (std::size_t i = 0; i < bytes.size() / 4; ++i) {
        const Pixel p = pixelAt(bytes, i);
        // The argument must be 0 or 2. Subtracting it from 2 picks the outer byte at the other
        // end: for 2 this is byte 0, for 0 it is byte 2.
        const std::uint8_t other = p[2 - fullByte];
        // Against white, partial coverage lifts the two lesser bytes equally. Below 0x80 more than
        // half of the pixel is text colour, so pale edges are left out.
        count += p[3] == 0xFF && p[fullByte] == 0xFF && p[1] == other && other < 0x80;
    }
    return count;
}

// Columns (as GDI draws them, from the left) holding at least one pixel that differs from `background`.
std::vector<int> inkedColumns(const Canvas& canvas, Pixel background) {
    const std::vector<std::uint8_t> bytes = snapshot(canvas);
    std::vector<int> columns;
    for (int x = 0; x < canvas.textureWidth; ++x) {
        for (int row = 0; row < canvas.textureHeight; ++row) {
            if (pixelAt(bytes, std::size_t(row) * canvas.textureWidth + x) != background) {
                // One differing pixel is enough, and the break enters a column only once. The list
                // is ascending, so its front and back are the left and right ends of the ink, and
                // since whole columns are searched the order of the rows does not matter.
                columns.push_back(x);
                break;
            }
        }
    }
    return columns;
}

// One offscreen GL context serves the whole suite, while each test gets its own zeroed canvas. The
// teardown also runs after a failed assertion, so neither a live canvas nor a pending refusal
// reaches the next test.
class CanvasTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ASSERT_TRUE(createOffscreenGl(640, 480)); }
    static void TearDownTestSuite() { destroyOffscreenGl(); }
    void TearDown() override {
        releaseCanvas(canvas);
        refuseDcAt = refuseBitmapAt = -1;
    }

    // A cleared white text canvas with its font, ready for text in `color`.
    void makeTextCanvas(int width, std::uint32_t color) {
        ASSERT_TRUE(createTextCanvas(canvas, width));
        // The clear gives text a known background, because rendering does not clear. Tests that
        // call this helper twice release the canvas in between.
        clearCanvas(canvas, &white);
        createCanvasFont(canvas);
        // The colour belongs to the device context and applies to later renders until it is set
        // again.
        gdiSetTextColor(canvas.dc, color);
    }

    static GLint maxTextureSize() {
        GLint largest = 0;
        // This needs the suite's GL context to be current. Without an answer the 0 stays, and the
        // minimum checked by the caller catches it.
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
        return largest;
    }

    Canvas canvas{};
};

TEST_F(CanvasTest, TextCanvasIsSixteenHighAndTransparent) {
    struct Case {
        int width;
        int textureWidth;
    };
    // The texture is widened to a power of two, 100 to 128 and 3 to 4, while the source width
    // keeps the requested number. A height of 16 already is a power of two.
    for (const Case& c : {Case{128, 128}, Case{100, 128}, Case{256, 256}, Case{1, 1}, Case{3, 4}}) {
        SCOPED_TRACE(c.width);
        ASSERT_TRUE(createTextCanvas(canvas, c.width));
        EXPECT_NE(canvas.dc, nullptr);
        EXPECT_NE(canvas.bitmap, nullptr);
        EXPECT_EQ(canvas.font, nullptr);
        EXPECT_EQ(canvas.picture, nullptr);
        EXPECT_EQ(canvas.textureWidth, c.textureWidth);
        EXPECT_EQ(canvas.textureHeight, 16);
        EXPECT_EQ(canvas.sourceWidth, c.width);
        EXPECT_EQ(canvas.sourceHeight, 16);
        // A new canvas starts with zero bytes over its full texture width, including the columns
        // beyond the requested width.
        EXPECT_EQ(countPixels(canvas, {0, 0, 0, 0}), std::size_t(c.textureWidth) * 16);
        releaseCanvas(canvas);
    }
}

TEST_F(CanvasTest, CanvasFontIsArialInASixteenPixelCellWithCharacterSet119) {
    ASSERT_TRUE(createTextCanvas(canvas, 128));
    fontRequests.clear();
    createCanvasFont(canvas);
    ASSERT_EQ(fontRequests.size(), 1u);
    // The first integer is the height: GDI takes a positive value as the height of the whole cell,
    // not of the characters alone. The 119 at index 8 is the charSet argument.
    EXPECT_EQ(fontRequests[0].arguments, (std::vector<int>{16, 0, 0, 0, 0, 0, 0, 0, 119, 0, 0, 0, 0}));
    EXPECT_EQ(fontRequests[0].face, "Arial");
    ASSERT_NE(canvas.font, nullptr);
    // Selecting returns what was selected before, so a null result means that the context held no
    // font. Passing null also leaves it that way for the steps that follow.
    EXPECT_EQ(gdiSelectFont(canvas.dc, nullptr), nullptr) << "the font is not selected when it is made";

    // Rendering selects it and leaves it selected; the scratch bitmap is gone from the device context.
    clearCanvas(canvas, &white);
    renderTextToCanvas(canvas, "Player 1: 0", TextAlign::Left);
    EXPECT_EQ(gdiSelectFont(canvas.dc, canvas.font), canvas.font);
    EXPECT_EQ(gdiSelectBitmap(canvas.dc, nullptr), nullptr);
}

TEST_F(CanvasTest, CanvasFontMeasuresTheGameTextsAsArialDoes) {
    makeTextCanvas(128, gdiRed);
    // Measuring uses the font selected in the context, and createCanvasFont does not select it.
    // This render does, so it has to come before the measurements.
    renderTextToCanvas(canvas, "Player 1: 0", TextAlign::Left);
    struct Case {
        const char* text;
        int width;
    };
    // Arial (and Liberation Sans, which stands for it) at 14 pixels to the em, the 16-pixel cell.
    const Case cases[] = {
        {"Player 3: 99999", 100},
        {"And the winner is: Player 1. Congratulations!", 281},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TextSize size{0, 0};
        ASSERT_TRUE(gdiGetTextExtent(canvas.dc, c.text, static_cast<int>(std::strlen(c.text)), &size));
        EXPECT_EQ(size.height, 16);
        EXPECT_EQ(size.width, c.width);
    }
}

TEST_F(CanvasTest, FiveDigitLabelFitsItsCanvasWithEveryDigitDrawn) {
    makeTextCanvas(128, gdiRed);
    TextSize fourDigits{0, 0};
    ASSERT_TRUE(gdiGetTextExtent(canvas.dc, "Player 3: 9999", 14, &fourDigits));
    renderTextToCanvas(canvas, "Player 3: 99999", TextAlign::Left);
    const std::vector<int> columns = inkedColumns(canvas, {0xFF, 0xFF, 0xFF, 0x00});
    ASSERT_FALSE(columns.empty());
    // The ink begins within three pixels of the left edge and ends short of column 127, so neither
    // side of the label is cut.
    EXPECT_LT(columns.front(), 3);
    EXPECT_GT(columns.back(), fourDigits.width) << "the fifth digit is on the canvas";
    EXPECT_LT(columns.back(), 127);
}

TEST_F(CanvasTest, BannerBreaksBeforeItsLastWordAndShowsOnlyTheFirstLineCentred) {
    makeTextCanvas(256, gdiBlue);
    renderTextToCanvas(canvas, "And the winner is: Player 1.", TextAlign::Center);
    const std::vector<std::uint8_t> firstLine = snapshot(canvas);
    // Rendering leaves old pixels in place, so without this clear the second snapshot would still
    // contain the first banner.
    clearCanvas(canvas, &white);
    renderTextToCanvas(canvas, "And the winner is: Player 1. Congratulations!", TextAlign::Center);
    // The full text is 281 pixels wide and cannot fit in 256, so its last word moves to a second
    // line below the 16 visible rows. What remains must match the shorter text byte for byte,
    // position included.
    EXPECT_EQ(snapshot(canvas), firstLine);

    // Centred over 255 pixels: as much space on either side, give or take the glyphs' side bearings.
    const std::vector<int> columns = inkedColumns(canvas, {0xFF, 0xFF, 0xFF, 0x00});
    ASSERT_FALSE(columns.empty());
    // The first inked column is the left margin, and 255 minus the last is the right one. With ink
    // from 30 to 226 the margins would be 30 and 29.
    EXPECT_NEAR(columns.front(), 255 - columns.back(), 4);
}

TEST_F(CanvasTest, FitTextureSizeRoundsUpToPowersOfTwoAndClampsToTheLargest) {
    const GLint largest = maxTextureSize();
    // The last check below expects 300 to become 512, which a smaller limit would clamp.
    ASSERT_GE(largest, 512);
    struct Case {
        std::int32_t wanted;
        std::int32_t fitted;
    };
    // Exact powers stay as they are, 129 goes up to 256, and 0 stays 0. Around the limit, half of
    // it plus one rounds up to the limit itself, and anything larger is cut down to it.
    const Case cases[] = {{128, 128},
                          {16, 16},
                          {100, 128},
                          {129, 256},
                          {0, 0},
                          {1, 1},
                          {3, 4},
                          {largest, largest},
                          {largest + 1, largest},
                          {largest * 2, largest},
                          {largest / 2 + 1, largest}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wanted);
        Canvas sizes{};
        sizes.textureWidth = c.wanted;
        sizes.textureHeight = c.wanted;
        // The source sizes are set to values that are not powers of two, so any rounding of them
        // would show. They must pass through unchanged.
        sizes.sourceWidth = 7;
        sizes.sourceHeight = 9;
        fitTextureSize(sizes);
        EXPECT_EQ(sizes.textureWidth, c.fitted);
        EXPECT_EQ(sizes.textureHeight, c.fitted);
        EXPECT_EQ(sizes.sourceWidth, 7);
        EXPECT_EQ(sizes.sourceHeight, 9);
    }
    // Each side by itself.
    Canvas sizes{};
    // Sides that differ show that neither is derived from the other: 300 becomes 512 and 5 becomes
    // 8.
    sizes.textureWidth = 300;
    sizes.textureHeight = 5;
    fitTextureSize(sizes);
    EXPECT_EQ(sizes.textureWidth, 512);
    EXPECT_EQ(sizes.textureHeight, 8);
}

TEST_F(CanvasTest, ClearWritesTheFourBytesOrZeroes) {
    ASSERT_TRUE(createTextCanvas(canvas, 128));
    const std::size_t all = 128 * 16;
    clearCanvas(canvas, &white);
    EXPECT_EQ(countPixels(canvas, {0xFF, 0xFF, 0xFF, 0x00}), all);
    // Four different bytes reveal a swapped order, which white cannot do because its first three
    // bytes are equal.
    const Color4 mixed{{1, 2, 3, 4}};
    clearCanvas(canvas, &mixed);
    EXPECT_EQ(countPixels(canvas, {1, 2, 3, 4}), all);
    // A null colour is a valid argument and means zero in all four bytes, not that the clear is
    // skipped.
    clearCanvas(canvas, nullptr);
    EXPECT_EQ(countPixels(canvas, {0, 0, 0, 0}), all);
}

TEST_F(CanvasTest, TextColoursArriveWithRedAndBlueBytesAsGdiWritesThem) {
    struct Case {
        std::uint32_t color;
        Pixel glyph;
        int fullByte; // the byte that stays 0xFF in glyph edges blended with the white cell
    };
    for (const Case& c :
         {Case{gdiRed, {0x00, 0x00, 0xFF, 0xFF}, 2}, Case{gdiBlue, {0xFF, 0x00, 0x00, 0xFF}, 0}}) {
        SCOPED_TRACE(c.color);
        makeTextCanvas(128, c.color);
        renderTextToCanvas(canvas, "Player 1: 0", TextAlign::Left);
        // Pixels of the pure colour must be present, since the loop below would also pass on a
        // canvas without text.
        EXPECT_GT(countPixels(canvas, c.glyph), 20u);
        const std::vector<std::uint8_t> bytes = snapshot(canvas);
        for (std::size_t i = 0; i < bytes.size() / 4; ++i) {
            const Pixel p = pixelAt(bytes, i);
            if (p == Pixel{0xFF, 0xFF, 0xFF, 0x00}) {
                continue;
            }
            ASSERT_EQ(p[3], 0xFF) << "pixel " << i;
            ASSERT_EQ(p[c.fullByte], 0xFF) << "pixel " << i;
            // An edge pixel half covered by red reads about 0x80, 0x80, 0xFF: the full byte stays
            // put while the other two move together. For blue the equal pair is bytes 1 and 2.
            ASSERT_EQ(p[1], p[2 - c.fullByte]) << "pixel " << i;
        }
        releaseCanvas(canvas);
    }
}

TEST_F(CanvasTest, OnlyPixelsNeitherPureWhiteNorPureBlackAreCopied) {
    const Color4 marker{{10, 20, 30, 40}};
    const Pixel markerPixel{10, 20, 30, 40};
    // The background here is a marker colour instead of white, so a pixel that was not copied can
    // be told from one that was copied as white.
    const auto renderOnMarker = [&](std::uint32_t color) {
        ASSERT_TRUE(createTextCanvas(canvas, 128));
        clearCanvas(canvas, &marker);
        createCanvasFont(canvas);
        gdiSetTextColor(canvas.dc, color);
        renderTextToCanvas(canvas, "WWWW MMMM", TextAlign::Left);
    };

    // White glyphs in a white cell: nothing differs from pure white, so the canvas keeps every byte.
    renderOnMarker(0xFFFFFF);
    // The scratch cell is white and so are the glyphs, which leaves nothing to copy in 128 * 16
    // pixels.
    EXPECT_EQ(countPixels(canvas, markerPixel), 128u * 16u);
    releaseCanvas(canvas);

    // One step off white or off black in any one byte is enough to be copied, opaque.
    struct Case {
        std::uint32_t color; // COLORREF, drawn as the bytes blue, green, red
        Pixel copied;
    };
    // In 0xFFFFFE the red part is one short, so the third canvas byte becomes 0xFE. In 0x010000
    // blue is 1 and the first byte becomes 0x01. Both tests, for white and for black, therefore
    // look at the colour bytes exactly and without tolerance.
    const Case cases[] = {
        {0xFFFFFE, {0xFF, 0xFF, 0xFE, 0xFF}}, {0xFFFEFF, {0xFF, 0xFE, 0xFF, 0xFF}},
        {0xFEFFFF, {0xFE, 0xFF, 0xFF, 0xFF}}, {0x000001, {0x00, 0x00, 0x01, 0xFF}},
        {0x000100, {0x00, 0x01, 0x00, 0xFF}}, {0x010000, {0x01, 0x00, 0x00, 0xFF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.color);
        renderOnMarker(c.color);
        EXPECT_GT(countPixels(canvas, c.copied), 20u);
        releaseCanvas(canvas);
    }

    // Fully black glyph pixels never arrive; at most the grey blends of their edges do.
    renderOnMarker(0x000000);
    const std::vector<std::uint8_t> bytes = snapshot(canvas);
    for (std::size_t i = 0; i < bytes.size() / 4; ++i) {
        const Pixel p = pixelAt(bytes, i);
        if (p == markerPixel) {
            continue;
        }
        ASSERT_EQ(p[3], 0xFF) << "pixel " << i;
        // Black on white blends to equal bytes strictly between 0x00 and 0xFF. Either end value
        // would mean that pure black or pure white had been copied.
        ASSERT_TRUE(p[0] == p[1] && p[1] == p[2] && p[0] != 0x00 && p[0] != 0xFF) << "pixel " << i;
    }
}

TEST_F(CanvasTest, SixteenPixelCanvasShowsOnlyTheFirstLine) {
    makeTextCanvas(128, gdiRed);
    renderTextToCanvas(canvas, "first line", TextAlign::Left);
    const std::vector<std::uint8_t> firstLineOnly = snapshot(canvas);
    clearCanvas(canvas, &white);
    // The second line would hold the long word, cut; it never shows.
    renderTextToCanvas(canvas, "first line WWWWWWWWWWWWWWWWWWWWWWWW", TextAlign::Left);
    // The second line starts at row 16, just below the canvas, so the long word must leave no
    // trace and must not shift the first line either.
    EXPECT_EQ(snapshot(canvas), firstLineOnly);
}

TEST_F(CanvasTest, SecondRenderLeavesTheFirstTextUnderIt) {
    makeTextCanvas(128, gdiBlue);
    renderTextToCanvas(canvas, "WW", TextAlign::Left);
    // The second text is first drawn alone on white, which shows exactly which pixels it writes
    // and with what values.
    const std::vector<std::uint8_t> secondAlone = snapshot(canvas);
    releaseCanvas(canvas);

    makeTextCanvas(128, gdiRed);
    renderTextToCanvas(canvas, "ab", TextAlign::Left);
    const std::vector<std::uint8_t> firstAlone = snapshot(canvas);
    // Only the colour changes; the canvas is not cleared, so this render falls on top of the first
    // text.
    gdiSetTextColor(canvas.dc, gdiBlue);
    renderTextToCanvas(canvas, "WW", TextAlign::Left);

    // The second text's white cell covers the first text, yet only its glyph pixels replace anything.
    std::vector<std::uint8_t> expected = firstAlone;
    for (std::size_t i = 0; i < expected.size() / 4; ++i) {
        if (pixelAt(secondAlone, i) != Pixel{0xFF, 0xFF, 0xFF, 0x00}) {
            // Where the second text wrote a pixel, that pixel wins whole. Its edges were blended
            // with the white scratch cell, not with the first text, so the bytes can be taken over
            // as they are.
            std::copy_n(secondAlone.begin() + i * 4, 4, expected.begin() + i * 4);
        }
    }
    EXPECT_EQ(snapshot(canvas), expected);
    // Both colours must still be visible, otherwise the comparison above could hold with one text
    // hiding the other completely.
    EXPECT_GT(countStrongHue(canvas, 2), 10u);
    EXPECT_GT(countStrongHue(canvas, 0), 10u);
}

TEST_F(CanvasTest, EmptyTextChangesNothing) {
    makeTextCanvas(128, gdiRed);
    renderTextToCanvas(canvas, "Player 2: 15", TextAlign::Left);
    const std::vector<std::uint8_t> before = snapshot(canvas);
    // Neither an empty string nor plain spaces produce ink, so the white cell they are laid out in
    // must not wipe the label below.
    for (const char* text : {"", "     "}) {
        SCOPED_TRACE(text);
        renderTextToCanvas(canvas, text, TextAlign::Center);
        EXPECT_EQ(snapshot(canvas), before);
    }
}

// Each line is empty there, so the layout moves on by the height of an empty run: one that measured 0 high
// (as Wine's GDI measures it) would never end.
TEST_F(CanvasTest, CanvasNarrowerThanAnyCharacterEndsItsLayoutWithNothingDrawn) {
    // Both widths are powers of two already, so the texture is no wider than the request and the
    // layout has just one or two pixels to work with.
    for (const int width : {1, 2}) {
        SCOPED_TRACE(width);
        makeTextCanvas(width, gdiRed);
        const std::vector<std::uint8_t> before = snapshot(canvas);
        renderTextToCanvas(canvas, "Player 1: 0", TextAlign::Left);
        EXPECT_EQ(snapshot(canvas), before);
        releaseCanvas(canvas);
    }
}

TEST_F(CanvasTest, NarrowCanvasLaysOutOverItsWholeTextureWidth) {
    makeTextCanvas(100, gdiRed);
    ASSERT_EQ(canvas.textureWidth, 128);
    renderTextToCanvas(canvas, "ab", TextAlign::Right);
    const std::vector<int> columns = inkedColumns(canvas, {0xFF, 0xFF, 0xFF, 0x00});
    ASSERT_FALSE(columns.empty());
    // Right-aligned ink reaches column 115 or beyond, past the requested width of 100, so the line
    // was laid out over the 128 texture columns.
    EXPECT_GE(columns.back(), 115);
    EXPECT_LT(columns.back(), 127);
}

TEST_F(CanvasTest, UploadMakesALinearTextureOfTheCanvasBytes) {
    makeTextCanvas(100, gdiBlue);
    renderTextToCanvas(canvas, "Player 3: 42", TextAlign::Left);
    std::uint32_t texture = 0;
    uploadCanvasTexture(canvas, texture);
    ASSERT_NE(texture, 0u);

    GLint bound = 0, width = 0, height = 0, minFilter = 0, magFilter = 0;
    // The upload leaves its texture bound, and the level and parameter queries below read
    // whichever texture is bound at this point.
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(GLuint(bound), texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
    EXPECT_EQ(width, 128);
    EXPECT_EQ(height, 16);
    // The GL default for minification expects mipmaps, and a texture with only level 0 would be
    // incomplete under it, so the filter has to be set explicitly.
    EXPECT_EQ(minFilter, GL_LINEAR);
    EXPECT_EQ(magFilter, GL_LINEAR);

    std::vector<std::uint8_t> image(128 * 16 * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // GL writes 128 * 16 * 4 = 8192 bytes, so the vector must already have that size. Comparing
    // them with the canvas shows that byte order, row order and alpha are passed on unchanged.
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, image.data());
    EXPECT_EQ(image, snapshot(canvas));

    std::uint32_t second = 0;
    // Uploading the same canvas again makes another texture instead of refilling the first, so
    // each upload gives the caller a name to delete.
    uploadCanvasTexture(canvas, second);
    EXPECT_NE(second, texture);
    glDeleteTextures(1, &texture);
    glDeleteTextures(1, &second);
}

TEST_F(CanvasTest, CreateTextCanvasFailsWithoutADeviceContextOrABitmap) {
    struct Case {
        const char* what;
        int refuseDc;
        int refuseBitmap;
        int width;
        bool dcGivenBack;
    };
    // Each row fails at a different step. Without a context there is nothing to give back; in the
    // other two the context exists before the bitmap fails, once by refusal and once because the
    // real function cannot make a bitmap of width 0.
    const Case cases[] = {
        {"no device context", 0, -1, 128, false},
        {"no bitmap", -1, 0, 128, true},
        {"a width that fits no bitmap", -1, -1, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        createdDcs.clear();
        deletedDcs.clear();
        refuseDcAt = c.refuseDc;
        refuseBitmapAt = c.refuseBitmap;
        EXPECT_FALSE(createTextCanvas(canvas, c.width));
        // The counters are reset right after the call, before an assertion can leave the loop.
        refuseDcAt = refuseBitmapAt = -1;
        ASSERT_EQ(createdDcs.size(), 1u);
        if (c.dcGivenBack) {
            // This is checked before releaseCanvas runs, so the context must have been given back
            // by the failed creation itself.
            EXPECT_EQ(deletedDcs, createdDcs) << "the device context is given back";
        } else {
            EXPECT_TRUE(deletedDcs.empty());
        }
        releaseCanvas(canvas);
    }
}

TEST_F(CanvasTest, RenderWithoutAScratchBitmapLeavesTheCanvasUnchanged) {
    makeTextCanvas(128, gdiRed);
    renderTextToCanvas(canvas, "Player 1: 5", TextAlign::Left);
    const std::vector<std::uint8_t> before = snapshot(canvas);
    // The canvas bitmap already exists, so the next request, the one refused, is the scratch
    // bitmap of the coming render.
    refuseBitmapAt = 0;
    renderTextToCanvas(canvas, "Player 1: 10", TextAlign::Right);
    // The value -1 means exactly one request was made: it would still be 0 after none and -2 after
    // two.
    EXPECT_EQ(refuseBitmapAt, -1) << "the scratch bitmap was asked for";
    EXPECT_EQ(snapshot(canvas), before);
}

TEST_F(CanvasTest, ReleaseGivesEverythingBackAndZeroesTheRecord) {
    makeTextCanvas(128, gdiRed);
    // The render leaves the font selected in the device context, so the release has to cope with a
    // font that is in use.
    renderTextToCanvas(canvas, "abc", TextAlign::Left);
    releaseCanvas(canvas);
    const Canvas zero{};
    // The comparison covers the whole record byte by byte, so a pointer or size left behind in any
    // member makes it fail.
    EXPECT_EQ(std::memcmp(&canvas, &zero, sizeof canvas), 0);
    // A zeroed record is safe to release again.
    releaseCanvas(canvas);
    EXPECT_EQ(std::memcmp(&canvas, &zero, sizeof canvas), 0);
}

} // namespace

// Picture canvases from the embedded pictures and from BMP and JPEG files made here, decoded in an offscreen
// GL context on the platform's own bitmap and picture services; malformed files must be refused cleanly.
#include "render/picture.h"
#include "render/picture_decoder.h"
#include "resources/resources.h"
#include "tests/support/gl_context.h"
#include "tests/support/picture_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <random>
#include <string>
#include <system_error>
#include <vector>

namespace {

// Red, green, blue and alpha, in the order the canvas stores them. Pixel{} is four zeros, which is
// transparent black.
typedef std::array<std::uint8_t, 4> Pixel;

// Reads from the source tree, so the result does not depend on the current directory. The macro
// must expand to a string literal, as it is joined to the one beside it.
Bytes resourceFile(const char* name) {
    return readFile(std::string(PLOVEN_SOURCE_DIR "/resources/") + name);
}

// Rows count in memory order, so row 0 is the bottom of the picture. The stride is the texture's
// width, not the picture's: on a canvas 16 wide, row 1, column 2 starts at byte (16 + 2) * 4 = 72.
Pixel canvasPixel(const Canvas& canvas, int memoryRow, int x) {
    const std::uint8_t* p = canvas.pixels + (std::size_t(memoryRow) * canvas.textureWidth + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

Pixel opaque(Colour c) {
    return {c.r, c.g, c.b, 255};
}

// Tests handles, pixels and sizes alike, so a load that fails halfway and leaves just one of them
// behind is noticed.
bool canvasIsEmpty(const Canvas& c) {
    return c.dc == nullptr && c.bitmap == nullptr && c.pixels == nullptr && c.picture == nullptr &&
           c.font == nullptr && c.textureWidth == 0 && c.textureHeight == 0 && c.sourceWidth == 0 &&
           c.sourceHeight == 0;
}

// One GL context serves the whole suite, while each test has its own canvas. Tests that release
// the canvas themselves have it released again in TearDown, so releaseCanvas must accept an empty
// one.
class PictureTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ASSERT_TRUE(createOffscreenGl(64, 64)); }
    static void TearDownTestSuite() { destroyOffscreenGl(); }
    // This runs even when an ASSERT leaves a test early, so a canvas still loaded at that point is
    // given back.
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
    // The sizes of the two bitmaps follow from 8-bit pixels behind 54 bytes of headers and a
    // 1024-byte palette: 1078 + 256 * 64 = 17462 and 1078 + 256 * 128 = 33846. All the dimensions
    // are powers of two, so texture and picture sizes agree.
    const EmbeddedCase cases[] = {
        {gameOverPictureId, "gameover.bmp", 17462, 256, 64},
        {titlePictureId, "title.bmp", 33846, 256, 128},
        {instructionsPictureId, "instructions.jpg", 34418, 512, 256},
    };
    for (const EmbeddedCase& c : cases) {
        SCOPED_TRACE(c.file);
        const std::uint8_t* bytes = nullptr;
        std::size_t size = 0;
        // The bitmaps are stored under the type "JPG" as well, so the type does not tell the
        // format of the bytes.
        ASSERT_TRUE(findResource(c.id, "JPG", &bytes, &size));
        EXPECT_EQ(size, c.bytes);
        // The embedded bytes must equal the file in the source tree, so a changed picture also
        // needs a rebuilt program.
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
            // Alpha is the fourth byte of each pixel. The walk can ignore rows because these
            // pictures fill their textures without a margin.
            transparent += canvas.pixels[i * 4 + 3] != 255;
        }
        EXPECT_EQ(transparent, 0);
        // The same canvas serves each case, so it is given back before the next load.
        releaseCanvas(canvas);
    }
}

TEST_F(PictureTest, ResourcesAreFoundOnlyUnderTheirNumberAndType) {
    // The type is compared without regard to case but in full: "jpg" finds 101, while "JP" and
    // "JPG " do not. Numbers 100 and 104 lie just outside the embedded ones.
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
        // The pointer starts null and must stay null when nothing is found.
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
    // The file header takes 14 bytes, the info header 40 and the palette 256 entries of 4 bytes,
    // so the pixels start at 1078.
    const std::size_t pixelOffset = 14 + 40 + 1024;
    int mismatches = 0, brightGreen = 0, whites = 0;
    for (int row = 0; row < 128; ++row) {
        for (int x = 0; x < 256; ++x) {
            // Each pixel byte is an index into the palette at offset 54, whose entries hold blue,
            // green and red in that order, hence the reversal below. Rows of 256 bytes need no
            // padding, and the file is bottom-up like the canvas, so the same row number serves
            // both.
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
    // More than half of the picture, 16384 pixels, must be white background.
    EXPECT_GT(whites, 128 * 256 / 2);
    EXPECT_EQ(canvasPixel(canvas, 0, 0), (Pixel{0xFF, 0xFF, 0xFF, 0xFF}));
    int greenInLowestThird = 0;
    // 128 / 3 is 42 in whole numbers, so this covers memory rows 0 to 41, the bottom of the
    // picture.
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
        // Counts a pixel whose channels differ. As that count must be 0, the red channel alone is
        // enough to tell black from grey below.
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
        // Memory runs from the bottom up, so row 255 is the top line. The heading's 45 lines are
        // memory rows 211 to 255.
        const int fromTop = 255 - row;
        for (int x = 0; x < 512; ++x) {
            const Pixel p = canvasPixel(canvas, row, x);
            // JPEG is lossy, so green and dark are ranges here rather than exact values.
            const bool isGreen = p[1] > 140 && p[0] < 90 && p[2] < 90;
            const bool isDark = p[0] < 60 && p[1] < 60 && p[2] < 60;
            (fromTop < 45 ? greenInHeading : greenBelow) += isGreen;
            darkBelow += fromTop >= 45 && isDark;
        }
    }
    EXPECT_GT(greenInHeading, 500);
    EXPECT_EQ(greenBelow, 0);
    EXPECT_GT(darkBelow, 5000);
    // The bottom right corner, which must be nearly white; again the limits leave room for JPEG's
    // losses.
    const Pixel corner = canvasPixel(canvas, 0, 511);
    EXPECT_GT(corner[0], 245);
    EXPECT_GT(corner[1], 245);
    EXPECT_GT(corner[2], 245);
}

TEST_F(PictureTest, RedBmpPixelArrivesRedFirst) {
    // A 24-bit BMP stores blue first. Without the swap to red first this pixel would arrive as
    // blue.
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
    // Both row orders must give the same canvas. At 1 bit a row of 9 pixels takes 2 bytes and is
    // padded to 4; at 24 bits it takes 27 and is padded to 28.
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
                // The pattern counts rows from the top, the canvas from the bottom: memory row 0
                // expects pattern row 2, and row 2 expects row 0. Row 3 and columns 9 to 15 lie
                // outside the picture.
                const Pixel expected =
                    row < height && x < width ? opaque(patternColour(x, height - 1 - row, c.bits)) : Pixel{};
                ASSERT_EQ(canvasPixel(canvas, row, x), expected) << "memory row " << row << ", column " << x;
            }
        }
        releaseCanvas(canvas);
    }
}

// Files our own readers refuse (test_gdi_freetype.cpp). OLE takes many of them all the same; either way a
// load is all or nothing: a refused one leaves the canvas empty, an accepted one leaves it whole.
TEST_F(PictureTest, MalformedFilesLeaveTheCanvasEmptyOrWhole) {
    for (const MalformedPicture& c : malformedPictures(resourceFile("instructions.jpg"))) {
        SCOPED_TRACE(c.name);
        // Whether a file is accepted is left open; only the state of the canvas after each answer
        // is checked.
        if (!loadPictureCanvas(canvas, c.bytes.data(), c.bytes.size())) {
            EXPECT_TRUE(canvasIsEmpty(canvas));
            continue;
        }
        EXPECT_NE(canvas.dc, nullptr);
        EXPECT_NE(canvas.bitmap, nullptr);
        EXPECT_NE(canvas.picture, nullptr);
        ASSERT_NE(canvas.pixels, nullptr);
        ASSERT_GT(canvas.sourceWidth, 0);
        ASSERT_GT(canvas.sourceHeight, 0);
        // The smaller of the two sizes keeps the walk inside both the picture and the pixel
        // memory, whichever is larger.
        const int rows = std::min(canvas.sourceHeight, canvas.textureHeight);
        const int columns = std::min(canvas.sourceWidth, canvas.textureWidth);
        for (int row = 0; row < rows; ++row) {
            for (int x = 0; x < columns; ++x) {
                ASSERT_EQ(canvasPixel(canvas, row, x)[3], 255) << "memory row " << row << ", column " << x;
            }
        }
        releaseCanvas(canvas);
    }
    // Sound files from the same builder must load, or a loader that refused everything would pass
    // the loop above.
    for (const auto& valid : {makeBmp(4, 2, 8, false), makeBmp(4, 2, 24, false)}) {
        ASSERT_TRUE(loadPictureCanvas(canvas, valid.data(), valid.size())) << "the unbroken files load";
        releaseCanvas(canvas);
    }
}

// A fresh directory of its own under the system's temporary folder.
std::filesystem::path makeScratchDirectory() {
    std::random_device random;
    // A name may already be taken, so another random one is tried, up to 100 times.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path dir =
            std::filesystem::temp_directory_path() / ("ploven-picture-" + std::to_string(random()));
        std::error_code error;
        // create_directory returns true only if it made the directory, so one that already existed
        // is never handed out, nor later removed with its contents.
        if (std::filesystem::create_directory(dir, error)) {
            return dir;
        }
    }
    // An empty path stands for failure, which the caller must check before using it.
    return {};
}

// The order gives the index into the loaded array that loadAllIn fills.
constexpr std::uint16_t pictureIds[3] = {gameOverPictureId, titlePictureId, instructionsPictureId};

// Loads the three pictures with the directory as the current one, and goes back.
void loadAllIn(const std::filesystem::path& dir, bool (&loaded)[3]) {
    // The current directory belongs to the whole process, so it is put back before returning. The
    // results go out through the array, and the callers check them only after that.
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    for (int i = 0; i < 3; ++i) {
        Canvas canvas = {};
        loaded[i] = loadPictureResource(canvas, pictureIds[i]);
        releaseCanvas(canvas);
    }
    std::filesystem::current_path(previous);
}

TEST_F(PictureTest, LoadingWritesNothingIntoTheCurrentDirectory) {
    namespace fs = std::filesystem;
    const fs::path dir = makeScratchDirectory();
    ASSERT_FALSE(dir.empty());
    // A file made and removed again leaves the directory empty but changes its modification time.
    const fs::file_time_type before = fs::last_write_time(dir);
    bool loaded[3] = {};
    loadAllIn(dir, loaded);
    std::vector<std::string> left;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
        left.push_back(entry.path().filename().string());
    }
    // Read before the directory is removed, as there is no time to ask for afterwards.
    const fs::file_time_type after = fs::last_write_time(dir);
    std::error_code error;
    // Cleaning up comes before the expectations, so the directory goes whether they hold or not.
    fs::remove_all(dir, error);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(loaded[i]) << pictureIds[i];
    }
    // The message is built only on failure, when the list has at least one entry, so front() is
    // valid there.
    EXPECT_TRUE(left.empty()) << left.front();
    EXPECT_TRUE(after == before);
}

#ifdef __linux__
// A directory's permissions do not hold back root, which CI runs as; no file can be made in /proc by anyone.
TEST_F(PictureTest, LoadingSucceedsWhereNoFileCanBeMade) {
    const std::filesystem::path dir = "/proc";
    const std::filesystem::path probe = dir / "ploven-probe";
    // The "x" makes fopen fail if the file exists, so the probe can never overwrite one.
    std::FILE* made = std::fopen(probe.c_str(), "wx");
    const bool refused = made == nullptr;
    // If the probe was made after all, it is closed and removed before the assertion below ends
    // the test.
    if (!refused) {
        std::fclose(made);
        std::remove(probe.c_str());
    }
    // Without this condition the loads would succeed without showing anything about a directory
    // that takes no files.
    ASSERT_TRUE(refused) << "a file could be made in " << dir;
    bool loaded[3] = {};
    loadAllIn(dir, loaded);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(loaded[i]) << pictureIds[i];
    }
}
#endif

} // namespace

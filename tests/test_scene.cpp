// Scene drawing checked pixel by pixel in an offscreen software GL context.
#include "core/match.h"
#include "render/gl.h"
#include "render/scene.h"
#include "tests/support/gl_context.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

constexpr int screenWidth = 640;
constexpr int screenHeight = 480;

constexpr Rgb white{255, 255, 255};
constexpr Rgb black{0, 0, 0};
constexpr Rgb playerColors[4] = {white, {255, 0, 0}, {0, 204, 0}, {0, 0, 153}};

// Colours no game element has, one per texture, so each rectangle can be told apart.
constexpr Rgb labelColors[3] = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}};
constexpr Rgb gameOverColor{100, 110, 120};
constexpr Rgb bannerColor{130, 140, 150};
constexpr Rgb titleColor{160, 170, 180};
constexpr Rgb instructionsColor{190, 200, 210};

struct Rect {
    int x0, y0, x1, y1; // pixels x0..x1-1, y0..y1-1
    bool contains(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

constexpr Rect titleRect{192, 176, 448, 304};
constexpr Rect instructionsRect{64, 112, 576, 368};
constexpr Rect gameOverRect{192, 208, 448, 272};
constexpr Rect bannerRect{192, 192, 448, 208};

// Middle of the block square in row r, column c; far from every grid line.
int cellCentreX(int c) {
    return 140 + 40 * c;
}
int cellCentreY(int r) {
    return 420 - 40 * r;
}

class SceneTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { contextReady = createOffscreenGl(screenWidth, screenHeight); }
    static void TearDownTestSuite() { destroyOffscreenGl(); }

    void SetUp() override {
        ASSERT_TRUE(contextReady) << "no offscreen OpenGL context: nothing about the drawing can be checked";
        match = Match{};
        sceneTextures = SceneTextures{};
        sceneOptions = SceneOptions{};
        bannerText = BannerText{};
        prepareScene();
    }

    void TearDown() override {
        if (!textures.empty()) {
            glDeleteTextures(static_cast<GLsizei>(textures.size()), textures.data());
        }
    }

    // A texture whose texels are given bottom row first; by default sampled without blending neighbours.
    GLuint makeTexture(int width, int height, const std::vector<Rgb>& texels, GLint filter = GL_NEAREST) {
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, width, height, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
        textures.push_back(name);
        return name;
    }

    GLuint makeSolidTexture(int width, int height, Rgb color) {
        return makeTexture(width, height, std::vector<Rgb>(static_cast<std::size_t>(width) * height, color));
    }

    void makeAllTextures() {
        for (int j = 0; j < 3; ++j) {
            sceneTextures.labelTexture[j] = makeSolidTexture(128, 16, labelColors[j]);
        }
        sceneTextures.gameOverTexture = makeSolidTexture(256, 64, gameOverColor);
        sceneTextures.bannerTexture = makeSolidTexture(256, 16, bannerColor);
        sceneTextures.titleTexture = makeSolidTexture(256, 128, titleColor);
        sceneTextures.instructionsTexture = makeSolidTexture(512, 256, instructionsColor);
    }

    // Player (r + c) % 3 + 1 in every cell.
    static void fillBoard() {
        for (int r = 0; r < boardRows; ++r) {
            for (int c = 0; c < boardColumns; ++c) {
                match.board[r][c] = (r + c) % 3 + 1;
            }
        }
    }

    static void startPlaying(ScreenState state = ScreenState::Playing) {
        match.state = state;
        match.currentPlayer = 1;
        match.playerCount = 3;
    }

    static inline bool contextReady = false;
    std::vector<GLuint> textures;
};

TEST_F(SceneTest, TitleAndInstructionsShowOnlyTheirCard) {
    struct Case {
        ScreenState state;
        Rect card;
        Rgb color;
    };
    const Case cases[] = {
        {ScreenState::Title, titleRect, titleColor},
        {ScreenState::Instructions, instructionsRect, instructionsColor},
    };
    makeAllTextures();
    for (const Case& test : cases) {
        SCOPED_TRACE(static_cast<int>(test.state));
        // Everything the board view could show, and a frame of it already in the buffer.
        startPlaying(ScreenState::GameOver);
        fillBoard();
        match.cursorColumn = 4;
        match.clearing = true;
        match.marks[3][3] = 1;
        drawFrame(0.0f);

        match.state = test.state;
        drawFrame(0.0f);
        const Frame frame = readFrame();
        int wrong = 0;
        for (int y = 0; y < screenHeight; ++y) {
            for (int x = 0; x < screenWidth; ++x) {
                const Rgb expected = test.card.contains(x, y) ? test.color : white;
                if (!(frame.at(x, y) == expected) && ++wrong <= 5) {
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ")";
                }
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(SceneTest, BoardViewElementsByState) {
    struct Case {
        ScreenState state;
        bool overlays;
    };
    const Case cases[] = {{ScreenState::Playing, false}, {ScreenState::GameOver, true}};
    makeAllTextures();
    for (const Case& test : cases) {
        SCOPED_TRACE(static_cast<int>(test.state));
        startPlaying(test.state);
        drawFrame(0.0f);
        // An empty board: grid, arrow and labels; no block anywhere.
        EXPECT_EQ(readPixel(119, 60), black);
        EXPECT_EQ(readPixel(139, 465), playerColors[1]);
        for (int j = 0; j < 3; ++j) {
            EXPECT_EQ(readPixel(184 + 128 * j, 8), labelColors[j]);
        }
        for (int r = 0; r < boardRows; ++r) {
            for (int c = 0; c < boardColumns; ++c) {
                if (!(test.overlays && gameOverRect.contains(cellCentreX(c), cellCentreY(r)))) {
                    EXPECT_EQ(readPixel(cellCentreX(c), cellCentreY(r)), white) << r << ", " << c;
                }
            }
        }
        EXPECT_EQ(readPixel(330, 250), test.overlays ? gameOverColor : white);
        EXPECT_EQ(readPixel(330, 195), test.overlays ? bannerColor : white);
    }
}

TEST_F(SceneTest, GridLinesLightThePixelsBelowAndLeftOfTheirCoordinate) {
    startPlaying();
    drawFrame(0.0f);
    for (int k = 0; k <= 10; ++k) {
        SCOPED_TRACE(k);
        const int line = 120 + 40 * k;
        const int across = 40 + 40 * k;
        for (int along : {45, 250, 435}) {
            // Vertical line x = line from y = 40 to 440, and a cell interior 3 units beside it.
            EXPECT_EQ(readPixel(line - 1, along), black);
            EXPECT_EQ(readPixel(line - 1 + (k < 10 ? 4 : -4), along), white);
            // Horizontal line y = across from x = 120 to 520.
            const int x = along + 80;
            EXPECT_EQ(readPixel(x, across - 1), black);
            EXPECT_EQ(readPixel(x, across - 1 + (k < 10 ? 4 : -4)), white);
        }
    }
    // The grid ends where its lines end.
    EXPECT_EQ(readPixel(116, 240), white);
    EXPECT_EQ(readPixel(524, 240), white);
    EXPECT_EQ(readPixel(319, 36), white);
    EXPECT_EQ(readPixel(319, 444), white);
}

TEST_F(SceneTest, ArrowStandsOverTheCursorColumnInTheCurrentPlayersColour) {
    struct Case {
        int column;
        int player;
        int x; // screen x of the arrow's shaft
    };
    const Case cases[] = {{0, 1, 140}, {9, 2, 500}, {4, 3, 300}, {0, 3, 140}, {9, 1, 500}};
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::Message() << "column " << test.column << ", player " << test.player);
        startPlaying();
        match.cursorColumn = test.column;
        match.currentPlayer = test.player;
        drawFrame(0.0f);
        const Rgb color = playerColors[test.player];
        // The shaft runs from y = 470 down to the tip at 450.
        EXPECT_EQ(readPixel(test.x - 1, 469), color);
        EXPECT_EQ(readPixel(test.x - 1, 465), color);
        EXPECT_EQ(readPixel(test.x - 1, 451), color);
        EXPECT_EQ(readPixel(test.x - 1, 471), white);
        EXPECT_EQ(readPixel(test.x - 1, 447), white);
        EXPECT_EQ(readPixel(test.x - 4, 465), white);
        EXPECT_EQ(readPixel(test.x + 3, 465), white);
        // Barbs rise from the tip to five units either side at y = 460, and no higher.
        EXPECT_EQ(readPixel(test.x - 4, 456), color);
        EXPECT_EQ(readPixel(test.x + 3, 456), color);
        EXPECT_EQ(readPixel(test.x - 5, 459), color);
        EXPECT_EQ(readPixel(test.x + 4, 459), color);
        EXPECT_EQ(readPixel(test.x - 5, 461), white);
        EXPECT_EQ(readPixel(test.x + 4, 461), white);
        EXPECT_EQ(readPixel(test.x - 1, 474), white);
        // No arrow over any other column, and the grid stays black.
        const int other = test.x == 140 ? 180 : 140;
        EXPECT_EQ(readPixel(other - 1, 465), white);
        EXPECT_EQ(readPixel(119, 240), black);
    }
}

TEST_F(SceneTest, BlocksFillTheirCellsInsetByOneUnit) {
    startPlaying();
    fillBoard();
    match.board[0][9] = 0;
    match.board[9][0] = 0;
    match.board[5][4] = 0;
    drawFrame(0.0f);
    for (int r = 0; r < boardRows; ++r) {
        for (int c = 0; c < boardColumns; ++c) {
            SCOPED_TRACE(testing::Message() << "row " << r << ", column " << c);
            const Rgb expected = playerColors[match.board[r][c]];
            const int x0 = 121 + 40 * c;
            const int y0 = 401 - 40 * r;
            EXPECT_EQ(readPixel(cellCentreX(c), cellCentreY(r)), expected);
            // The corners of the 38 x 38 square: pixels x0..x0+37, y0..y0+37.
            EXPECT_EQ(readPixel(x0, y0), expected);
            EXPECT_EQ(readPixel(x0 + 37, y0), expected);
            EXPECT_EQ(readPixel(x0, y0 + 37), expected);
            EXPECT_EQ(readPixel(x0 + 37, y0 + 37), expected);
        }
    }
    // Grid lines stay visible between neighbouring blocks.
    EXPECT_EQ(readPixel(159, 220), black);
    EXPECT_EQ(readPixel(140, 399), black);
}

struct MarkProbe {
    // From the pixel just above and right of the mark's centre.
    int dx;
    int dy;
    // What players 1, 2 and 3 show there; white stands for what lies under the mark.
    Rgb shows[3];
};

// Each player's block carries its own shape in a shade that stands out on its colour: a white dot on red, a
// black cross on green, a white ring on blue. Turned off again, the marks leave the board as it was.
TEST_F(SceneTest, MarksTellEachPlayersBlocksApartByShape) {
    startPlaying();
    match.board[9][0] = 1;
    match.board[9][1] = 2;
    match.board[9][2] = 3;
    drawFrame(0.0f);
    const Frame unmarked = readFrame();
    sceneOptions.marks = true;
    drawFrame(0.0f);
    const Rgb red = playerColors[1], green = playerColors[2], blue = playerColors[3];
    const MarkProbe probes[] = {
        {0, 0, {white, black, blue}},  // the dot, the crossing, the ring's hole
        {9, 0, {red, green, white}},   // along an axis, past the dot: the ring
        {-10, 0, {red, green, white}}, // the same on the other side
        {6, 6, {red, black, white}},   // on a diagonal: the cross's arm, the ring
        {-7, -7, {red, black, white}}, // the other arm
        {0, -13, {red, green, blue}},  // beyond every mark
        {-17, 0, {red, green, blue}},  // the block's edge
    };
    for (int player = 1; player <= 3; ++player) {
        const int centreX = 121 + 40 * (player - 1) + 19;
        const int centreY = 401 - 40 * 9 + 19;
        for (const MarkProbe& probe : probes) {
            EXPECT_EQ(readPixel(centreX + probe.dx, centreY + probe.dy), probe.shows[player - 1])
                << "player " << player << " at " << probe.dx << ", " << probe.dy;
        }
    }
    sceneOptions.marks = false;
    drawFrame(0.0f);
    EXPECT_EQ(readFrame().pixels, unmarked.pixels);
}

// The same shapes, small and in the players' own colours: before each label, which moves over for it,
// beside the arrow in the colour of the player whose turn it is, and just before the banner's text.
TEST_F(SceneTest, MarksStandBeforeTheLabelsBesideTheArrowAndBeforeTheBannersText) {
    makeAllTextures();
    startPlaying(ScreenState::GameOver);
    match.currentPlayer = 2;
    match.cursorColumn = 3;
    bannerText = BannerText{3, 40};
    sceneOptions.marks = true;
    drawFrame(0.0f);
    for (int j = 0; j < 3; ++j) {
        SCOPED_TRACE(j);
        EXPECT_EQ(readPixel(136 + 128 * j, 0), labelColors[j]) << "the label's first column, moved over";
        EXPECT_EQ(readPixel(263 + 128 * j, 15), labelColors[j]) << "its last";
        EXPECT_EQ(readPixel(135 + 128 * j, 0), j == 0 ? white : labelColors[j - 1]) << "its slot's corner";
    }
    struct Slot {
        const char* what;
        int player;
        int x;
        int y;
        Rgb under;
    };
    const Slot slots[] = {
        {"label 1", 1, 120, 0, white},
        {"label 2", 2, 248, 0, labelColors[0]},
        {"label 3", 3, 376, 0, labelColors[1]},
        {"arrow", 2, 140 + 40 * 3 + 6, 452, white},
        {"banner", 3, 192 + 40 - 16, 192, bannerColor},
    };
    for (const Slot& slot : slots) {
        const Rgb own = playerColors[slot.player];
        const MarkProbe probes[] = {
            {0, 0, {own, own, slot.under}},
            {4, 0, {slot.under, slot.under, own}},
            {2, 2, {own, own, own}},
            {-7, 0, {slot.under, slot.under, slot.under}},
        };
        for (const MarkProbe& probe : probes) {
            EXPECT_EQ(readPixel(slot.x + 8 + probe.dx, slot.y + 8 + probe.dy), probe.shows[slot.player - 1])
                << slot.what << " at " << probe.dx << ", " << probe.dy;
        }
    }
}

TEST_F(SceneTest, LabelsOnlyForPlayersInTheMatch) {
    makeAllTextures();
    for (int count = 0; count <= 3; ++count) {
        SCOPED_TRACE(count);
        startPlaying();
        match.playerCount = count;
        drawFrame(0.0f);
        for (int j = 0; j < 3; ++j) {
            const Rect label{120 + 128 * j, 0, 248 + 128 * j, 16};
            const Rgb expected = j < count ? labelColors[j] : white;
            EXPECT_EQ(readPixel(label.x0, label.y0), expected) << "label " << j;
            EXPECT_EQ(readPixel(label.x1 - 1, label.y1 - 1), expected) << "label " << j;
            EXPECT_EQ(readPixel(label.x0 + 64, label.y0 + 8), expected) << "label " << j;
            EXPECT_EQ(readPixel(label.x0 + 64, label.y1), white) << "label " << j;
        }
        EXPECT_EQ(readPixel(119, 8), white);
        EXPECT_EQ(readPixel(504, 8), white);
    }
}

TEST_F(SceneTest, LabelTexelsLandOneToOneOnPixelsUnderLinearFiltering) {
    // Stripes one texel wide: a rectangle off by any fraction of a pixel would blend neighbours.
    constexpr int width = 128;
    constexpr int height = 16;
    const Rgb even{200, 0, 0}, odd{0, 0, 200};
    std::vector<Rgb> texels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            texels.push_back((x + y) % 2 == 0 ? even : odd);
        }
    }
    startPlaying();
    sceneTextures.labelTexture[1] = makeTexture(width, height, texels, GL_LINEAR);
    match.playerCount = 2;
    drawFrame(0.0f);
    const Frame frame = readFrame();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            ASSERT_EQ(frame.at(248 + x, y), (x + y) % 2 == 0 ? even : odd)
                << "texel (" << x << ", " << y << ")";
        }
    }
}

TEST(BlinkVisible, HidesOnEvenHundredsOfTwoHundredMilliseconds) {
    struct Case {
        float now;
        float deadline;
        bool shown;
    };
    // e = now - deadline + 1000, t = e truncated, p = t / 200 truncated; shown for odd p.
    const Case cases[] = {
        {0.0f, 1000.0f, false},          // e = 0
        {199.9f, 1000.0f, false},        // e = 199.9, t = 199, p = 0
        {200.0f, 1000.0f, true},         // p = 1
        {399.0f, 1000.0f, true},         // p = 1
        {400.0f, 1000.0f, false},        // p = 2
        {600.0f, 1000.0f, true},         // p = 3
        {800.0f, 1000.0f, false},        // p = 4
        {999.0f, 1000.0f, false},        // p = 4
        {1000.0f, 1000.0f, true},        // e = 1000, p = 5
        {-200.0f, 1000.0f, true},        // e = -200, p = -1
        {-199.9f, 1000.0f, false},       // e = -199.9, t = -199, p = 0
        {-401.0f, 1000.0f, false},       // e = -401, p = -2
        {-600.0f, 1000.0f, true},        // e = -600, p = -3
        {1000.0f, 11000.0f, true},       // game over ended at 1000: e = -9000, p = -45
        {9900.0f, 11000.0f, false},      // 8.9 s after the end: e = -100
        {9799.0f, 11000.0f, true},       // e = -201, p = -1
        {5000199.5f, 5001000.0f, false}, // late in a run, half-millisecond steps: e = 199.5
        {5000200.0f, 5001000.0f, true},  // e = 200
        // A game-over screen left for weeks: e beyond the int range saturates.
        {4.0e9f, 1000.0f, false}, // t = 2147483647, p = 10737418
        {1000.0f, 4.0e9f, false}, // t = -2147483648, p = -10737418
    };
    for (const Case& test : cases) {
        EXPECT_EQ(blinkVisible(test.now, test.deadline), test.shown)
            << "now " << test.now << ", deadline " << test.deadline;
    }
}

TEST_F(SceneTest, MarkedBlocksBlinkOnlyWhileClearing) {
    struct Case {
        const char* what;
        ScreenState state;
        bool clearing;
        bool blockMarked;
        bool blockPresent;
        float now; // deadline is 1000: now 100 is a hidden phase, now 300 a shown one
        bool shown;
    };
    const Case cases[] = {
        {"marked, hidden phase", ScreenState::Playing, true, true, true, 100.0f, false},
        {"marked, shown phase", ScreenState::Playing, true, true, true, 300.0f, true},
        {"marked, not clearing", ScreenState::Playing, false, true, true, 100.0f, true},
        {"unmarked, clearing", ScreenState::Playing, true, false, true, 100.0f, true},
        {"mark on empty cell", ScreenState::Playing, true, true, false, 300.0f, false},
        {"game over, hidden phase", ScreenState::GameOver, true, true, true, 100.0f, false},
        {"game over, shown phase", ScreenState::GameOver, true, true, true, 1000.0f, true},
    };
    const int row = 9;
    const int column = 2;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        match = Match{};
        startPlaying(test.state);
        match.board[row][column] = test.blockPresent ? 3 : 0;
        match.board[row][column + 1] = 2; // never marked: must always show
        match.marks[row][column] = test.blockMarked ? 1 : 0;
        match.clearing = test.clearing;
        match.deadline = 1000.0f;
        drawFrame(test.now);
        EXPECT_EQ(readPixel(cellCentreX(column), cellCentreY(row)), test.shown ? playerColors[3] : white);
        EXPECT_EQ(readPixel(cellCentreX(column + 1), cellCentreY(row)), playerColors[2]);
    }
}

TEST_F(SceneTest, TextureNameZeroDrawsPlainWhite) {
    // Every name still 0: the overlays blank out the blocks they cover, and the board view is complete.
    startPlaying(ScreenState::GameOver);
    fillBoard();
    drawFrame(0.0f);
    const Frame frame = readFrame();
    for (const Rect& rect : {gameOverRect, bannerRect}) {
        for (int y = rect.y0; y < rect.y1; ++y) {
            for (int x = rect.x0; x < rect.x1; ++x) {
                ASSERT_EQ(frame.at(x, y), white) << "(" << x << ", " << y << ")";
            }
        }
    }
    EXPECT_EQ(frame.at(cellCentreX(0), cellCentreY(0)), playerColors[1]);
    EXPECT_EQ(frame.at(cellCentreX(4), 189), playerColors[match.board[6][4]]);
    EXPECT_EQ(frame.at(119, 60), black);
    EXPECT_EQ(frame.at(139, 465), playerColors[1]);
    EXPECT_EQ(frame.at(184, 8), white);
}

TEST_F(SceneTest, TexturedQuadPutsTheFirstTexelRowAtTheBottom) {
    // 2 x 2 texels, bottom row first: red, green / blue, yellow.
    const Rgb red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255}, yellow{255, 255, 0};
    const GLuint texture = makeTexture(2, 2, {red, green, blue, yellow});
    glClear(GL_COLOR_BUFFER_BIT);
    drawTexturedQuad(texture, 300.0f, 200.0f, 364.0f, 264.0f);
    EXPECT_EQ(readPixel(316, 216), red);
    EXPECT_EQ(readPixel(348, 216), green);
    EXPECT_EQ(readPixel(316, 248), blue);
    EXPECT_EQ(readPixel(348, 248), yellow);
    EXPECT_EQ(readPixel(300, 200), red);
    EXPECT_EQ(readPixel(363, 263), yellow);
    EXPECT_EQ(readPixel(299, 216), white);
    EXPECT_EQ(readPixel(364, 248), white);
    EXPECT_EQ(readPixel(316, 264), white);
}

TEST_F(SceneTest, DrawingLeavesNoStateBehindForTheNextFrame) {
    // A frame that ends with textured quads, then one with only a block: texturing, were it left on,
    // would tint the block with the banner texture.
    makeAllTextures();
    startPlaying(ScreenState::GameOver);
    drawFrame(0.0f);
    match.state = ScreenState::Playing;
    match.board[9][0] = 1;
    drawFrame(0.0f);
    EXPECT_EQ(readPixel(cellCentreX(0), cellCentreY(9)), playerColors[1]);
    EXPECT_EQ(readPixel(330, 195), white);

    struct Capability {
        GLenum name;
        bool enabled;
    };
    const Capability capabilities[] = {
        {GL_LINE_SMOOTH, true}, {GL_POINT_SMOOTH, true}, {GL_TEXTURE_2D, false}, {GL_BLEND, false},
        {GL_DEPTH_TEST, false}, {GL_CULL_FACE, false},   {GL_LIGHTING, false},
    };
    for (const Capability& capability : capabilities) {
        EXPECT_EQ(glIsEnabled(capability.name) == GL_TRUE, capability.enabled) << std::hex << capability.name;
    }
}

TEST_F(SceneTest, PrepareSceneSetsTheStateTheDrawingReliesOn) {
    // Leave behind what a previous user of the context might have: another clear colour, a dirty
    // buffer, the modelview matrix selected.
    glClearColor(0.2f, 0.4f, 0.6f, 0.0f);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glClearDepth(0.25);
    glHint(GL_POINT_SMOOTH_HINT, GL_FASTEST);
    glHint(GL_LINE_SMOOTH_HINT, GL_FASTEST);
    glMatrixMode(GL_MODELVIEW);
    prepareScene();

    EXPECT_EQ(readPixel(5, 5), white) << "the buffer is cleared";
    float depth = 0.0f;
    glReadPixels(5, 5, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    EXPECT_NEAR(depth, 0.25f, 0.001f) << "the depth buffer is cleared too";

    struct Setting {
        GLenum name;
        GLint value;
    };
    const Setting settings[] = {
        {GL_POINT_SMOOTH_HINT, GL_NICEST},
        {GL_LINE_SMOOTH_HINT, GL_NICEST},
        {GL_MATRIX_MODE, GL_PROJECTION},
    };
    for (const Setting& setting : settings) {
        GLint value = 0;
        glGetIntegerv(setting.name, &value);
        EXPECT_EQ(value, setting.value) << std::hex << setting.name;
    }
    for (GLenum capability : {GL_POINT_SMOOTH, GL_LINE_SMOOTH}) {
        EXPECT_TRUE(glIsEnabled(capability)) << std::hex << capability;
    }
    float clear[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(clear[i], 1.0f) << "component " << i;
    }
    // gluOrtho2D(0, 640, 0, 480): x and y scaled to [-1, 1], z negated, origin at the bottom-left corner.
    const float ortho[16] = {2.0f / 640, 0, 0, 0, 0, 2.0f / 480, 0, 0, 0, 0, -1, 0, -1, -1, 0, 1};
    float projection[16] = {};
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    for (int i = 0; i < 16; ++i) {
        EXPECT_FLOAT_EQ(projection[i], ortho[i]) << "element " << i;
    }
    glClearDepth(1.0);
}

TEST_F(SceneTest, EveryFrameClearsColourAndDepthInEveryState) {
    makeAllTextures();
    for (ScreenState state :
         {ScreenState::Title, ScreenState::Instructions, ScreenState::Playing, ScreenState::GameOver}) {
        SCOPED_TRACE(static_cast<int>(state));
        startPlaying(state);
        glClearDepth(1.0);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
        glClearDepth(0.5);
        drawFrame(0.0f);
        EXPECT_EQ(readPixel(5, 470), white);
        float depth = 0.0f;
        glReadPixels(5, 470, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
        EXPECT_NEAR(depth, 0.5f, 0.001f);
    }
    glClearDepth(1.0);
}

TEST_F(SceneTest, SetPlayerColorIgnoresOtherValues) {
    struct Case {
        int player;
        float expected[3];
    };
    const Case cases[] = {
        {1, {1.0f, 0.0f, 0.0f}}, {2, {0.0f, 0.8f, 0.0f}}, {3, {0.0f, 0.0f, 0.6f}},
        {0, {0.3f, 0.4f, 0.5f}}, {4, {0.3f, 0.4f, 0.5f}}, {-1, {0.3f, 0.4f, 0.5f}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.player);
        glColor3f(0.3f, 0.4f, 0.5f);
        setPlayerColor(test.player);
        float current[4] = {};
        glGetFloatv(GL_CURRENT_COLOR, current);
        for (int i = 0; i < 3; ++i) {
            EXPECT_FLOAT_EQ(current[i], test.expected[i]);
        }
    }
}

} // namespace

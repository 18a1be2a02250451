// The game set-up in an offscreen context with the real text backend and pictures: textures, label and
// banner texts in their players' hues and for the computer's seats, a second set-up over the first, and the
// page's set-up in two steps.
#include "core/seats.h"
#include "render/gl.h"
#include "render/scene.h"
#include "render/setup.h"
#include "tests/support/gl_context.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <set>
#include <string>
#include <vector>

// The link routes the presentation's calls for device contexts and bitmaps through these, so a test can
// refuse the n-th one (counting from 0); -1 refuses none.
int refuseDcAt = -1;
int refuseBitmapAt = -1;

extern "C" GdiDc* __real__Z17gdiCreateMemoryDcv();
extern "C" GdiBitmap* __real__Z19gdiCreateDibSectionP5GdiDciiPPh(GdiDc*, int, int, std::uint8_t**);

extern "C" GdiDc* __wrap__Z17gdiCreateMemoryDcv() {
    if (refuseDcAt-- == 0) {
        return nullptr;
    }
    return __real__Z17gdiCreateMemoryDcv();
}

extern "C" GdiBitmap* __wrap__Z19gdiCreateDibSectionP5GdiDciiPPh(GdiDc* dc, int width, int height,
                                                                 std::uint8_t** pixels) {
    if (refuseBitmapAt-- == 0) {
        return nullptr;
    }
    return __real__Z19gdiCreateDibSectionP5GdiDciiPPh(dc, width, height, pixels);
}

namespace {

typedef std::vector<std::uint8_t> Bytes;

constexpr Color4 white{{255, 255, 255, 0}};
constexpr std::uint32_t textColor[3] = {0xFF0000, 0x00FF00, 0x0000FF};

Bytes readTexture(std::uint32_t texture) {
    GLint width = 0, height = 0;
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    Bytes image(std::size_t(width) * std::size_t(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, image.data());
    return image;
}

// The bytes of a text canvas painted on its own, as the set-up paints its labels and banner.
Bytes renderAlone(int width, std::uint32_t color, const std::string& text, TextAlign align) {
    Canvas canvas{};
    EXPECT_TRUE(createTextCanvas(canvas, width));
    clearCanvas(canvas, &white);
    createCanvasFont(canvas);
    gdiSetTextColor(canvas.dc, color);
    renderTextToCanvas(canvas, text.c_str(), align);
    Bytes bytes(canvas.pixels, canvas.pixels + std::size_t(canvas.textureWidth) * canvas.textureHeight * 4);
    releaseCanvas(canvas);
    return bytes;
}

std::string labelText(int player, int score) {
    return "Player " + std::to_string(player) + ": " + std::to_string(score);
}

// Every pixel is the clear white or a blend of white and the pure hue in RGBA channel `channel`, and the
// text has enough pixels at or near full strength to be seen in that hue.
void expectTextInHue(const Bytes& image, int channel) {
    std::size_t strong = 0;
    for (std::size_t i = 0; i < image.size(); i += 4) {
        const std::uint8_t* p = &image[i];
        if (p[0] == 0xFF && p[1] == 0xFF && p[2] == 0xFF && p[3] == 0x00) {
            continue;
        }
        const std::uint8_t other = p[(channel + 1) % 3];
        ASSERT_EQ(p[3], 0xFF) << "pixel " << i / 4;
        ASSERT_EQ(p[channel], 0xFF) << "pixel " << i / 4;
        ASSERT_EQ(p[(channel + 2) % 3], other) << "pixel " << i / 4;
        strong += other < 0x40;
    }
    EXPECT_GT(strong, 20u);
}

class SetUpTest : public ::testing::Test {
  protected:
    // A new window's context for every set-up, as the shell gives one.
    void SetUp() override {
        ASSERT_TRUE(createOffscreenGl(640, 480));
        match.state = ScreenState::Playing;
        match.playerCount = 0;
        ASSERT_TRUE(setUpGame(keys));
    }
    void TearDown() override {
        destroyOffscreenGl();
        seatSettings = SeatSettings{};
    }

    std::vector<std::uint32_t> allTextures() const {
        const SceneTextures& t = sceneTextures;
        return {t.labelTexture[0], t.labelTexture[1], t.labelTexture[2],    t.gameOverTexture,
                t.bannerTexture,   t.titleTexture,    t.instructionsTexture};
    }

    KeyTable keys{};
};

TEST_F(SetUpTest, MakesSevenTexturesOfTheirSizesAndPutsTheMatchOnTitle) {
    const std::vector<std::uint32_t> textures = allTextures();
    EXPECT_EQ(std::set<std::uint32_t>(textures.begin(), textures.end()).size(), 7u);
    struct Size {
        GLint width;
        GLint height;
    };
    const Size sizes[] = {{128, 16}, {128, 16}, {128, 16}, {256, 64}, {256, 16}, {256, 128}, {512, 256}};
    for (std::size_t i = 0; i < textures.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(glIsTexture(textures[i]));
        GLint width = 0, height = 0;
        glBindTexture(GL_TEXTURE_2D, textures[i]);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
        EXPECT_EQ(width, sizes[i].width);
        EXPECT_EQ(height, sizes[i].height);
    }
    // A fresh context hands out names in increasing order, so the names tell the order of the uploads:
    // the labels, the banner, then the pictures.
    const SceneTextures& t = sceneTextures;
    const std::uint32_t inUploadOrder[] = {t.labelTexture[0],    t.labelTexture[1], t.labelTexture[2],
                                           t.bannerTexture,      t.gameOverTexture, t.titleTexture,
                                           t.instructionsTexture};
    EXPECT_TRUE(std::is_sorted(std::begin(inUploadOrder), std::end(inUploadOrder)));
    // The text canvases carry their font from the set-up on; the pictures have none.
    for (const Canvas* text : {&sceneCanvases.labelCanvas[0], &sceneCanvases.labelCanvas[1],
                               &sceneCanvases.labelCanvas[2], &sceneCanvases.bannerCanvas}) {
        EXPECT_NE(text->font, nullptr);
        EXPECT_EQ(text->picture, nullptr);
    }
    for (const Canvas* picture :
         {&sceneCanvases.gameOverCanvas, &sceneCanvases.titleCanvas, &sceneCanvases.instructionsCanvas}) {
        EXPECT_EQ(picture->font, nullptr);
        EXPECT_NE(picture->picture, nullptr);
    }
    EXPECT_EQ(match.state, ScreenState::Title);
    EXPECT_EQ(match.keys, &keys);
    EXPECT_EQ(onScoresChanged, &refreshScoreLabels);
    EXPECT_EQ(onMatchEnded, &showWinnerBanner);
}

TEST_F(SetUpTest, LabelsReadTheirStartTextInTheirPlayersHues) {
    for (int j = 0; j < 3; ++j) {
        SCOPED_TRACE(j);
        const Bytes image = readTexture(sceneTextures.labelTexture[j]);
        EXPECT_EQ(image, renderAlone(128, textColor[j], labelText(j + 1, 0), TextAlign::Left));
        expectTextInHue(image, j);
    }
    // Drawn on the board view, each label strip shows its hue and none of the others.
    startNewMatch();
    drawFrame(0.0f);
    const Frame frame = readFrame();
    for (int j = 0; j < 3; ++j) {
        SCOPED_TRACE(j);
        int inHue = 0, otherHue = 0;
        for (int y = 0; y < 16; ++y) {
            for (int x = 120 + 128 * j; x < 248 + 128 * j; ++x) {
                const Rgb p = frame.at(x, y);
                const std::uint8_t channel[3] = {p.r, p.g, p.b};
                for (int c = 0; c < 3; ++c) {
                    const bool pure =
                        channel[c] > 0xC0 && channel[(c + 1) % 3] < 0x40 && channel[(c + 2) % 3] < 0x40;
                    (c == j ? inHue : otherHue) += pure;
                }
            }
        }
        EXPECT_GT(inHue, 20);
        EXPECT_EQ(otherHue, 0);
    }
}

TEST_F(SetUpTest, BannerShowsTheWinnerInHueWithoutItsLastWord) {
    struct Case {
        std::int32_t scores[3];
        int winner;
    };
    // All scores 0 announce player 1.
    for (const Case& c :
         {Case{{0, 0, 0}, 0}, Case{{9, 4, 0}, 0}, Case{{0, 10, 4}, 1}, Case{{4, 10, 28}, 2}}) {
        SCOPED_TRACE(c.winner);
        startNewMatch();
        for (int j = 0; j < 3; ++j) {
            match.scores[j] = c.scores[j];
        }
        endMatch(5000.0f);
        EXPECT_EQ(match.state, ScreenState::GameOver);
        const Bytes image = readTexture(sceneTextures.bannerTexture);
        expectTextInHue(image, c.winner);
        // The sentence is wider than the banner: it breaks before "Congratulations!", and the second line
        // does not fit the one-line canvas. What shows is the first line alone, centred.
        const std::string firstLine = "And the winner is: Player " + std::to_string(c.winner + 1) + ".";
        EXPECT_EQ(image, renderAlone(256, textColor[c.winner], firstLine, TextAlign::Center));
    }
}

TEST_F(SetUpTest, RefreshRedrawsTheLabelsBelowThePlayerCount) {
    struct Case {
        int playerCount;
        std::int32_t scores[3];
    };
    for (const Case& c : {Case{0, {5, 6, 7}}, Case{1, {12, 3, 4}}, Case{3, {0, 870, 99999}}}) {
        SCOPED_TRACE(c.playerCount);
        std::vector<Bytes> before;
        for (int j = 0; j < 3; ++j) {
            before.push_back(readTexture(sceneTextures.labelTexture[j]));
        }
        match.playerCount = c.playerCount;
        for (int j = 0; j < 3; ++j) {
            match.scores[j] = c.scores[j];
        }
        refreshScoreLabels();
        for (int j = 0; j < 3; ++j) {
            SCOPED_TRACE(j);
            const Bytes image = readTexture(sceneTextures.labelTexture[j]);
            if (j < c.playerCount) {
                EXPECT_EQ(image,
                          renderAlone(128, textColor[j], labelText(j + 1, c.scores[j]), TextAlign::Left));
            } else {
                EXPECT_EQ(image, before[j]);
            }
        }
    }
}

// The seats the computer plays read "CPU" in their labels and in the winner's banner, from the set-up on and
// once they change hands between matches; a person's read as they always have.
TEST_F(SetUpTest, ComputerSeatsReadCpuInTheirLabelsAndTheBanner) {
    auto expectLabels = [&](const char* const names[3], const std::int32_t scores[3]) {
        for (int j = 0; j < 3; ++j) {
            SCOPED_TRACE(j);
            const std::string text =
                names[j] + (" " + std::to_string(j + 1)) + ": " + std::to_string(scores[j]);
            EXPECT_EQ(readTexture(sceneTextures.labelTexture[j]),
                      renderAlone(128, textColor[j], text, TextAlign::Left));
        }
    };
    seatSettings = SeatSettings{};
    seatSettings.computer[1] = true;
    destroyOffscreenGl();
    ASSERT_TRUE(createOffscreenGl(640, 480));
    ASSERT_TRUE(setUpGame(keys));
    const char* const atSetUp[3] = {"Player", "CPU", "Player"};
    const std::int32_t noScores[3] = {0, 0, 0};
    expectLabels(atSetUp, noScores);

    seatSettings.computer[1] = false;
    seatSettings.computer[2] = true;
    const std::int32_t scores[3] = {4, 10, 28};
    std::copy(std::begin(scores), std::end(scores), match.scores);
    relabelSeats();
    const char* const changed[3] = {"Player", "Player", "CPU"};
    expectLabels(changed, scores);

    showWinnerBanner(2);
    const Bytes banner = readTexture(sceneTextures.bannerTexture);
    EXPECT_EQ(banner, renderAlone(256, textColor[2], "And the winner is: CPU 3.", TextAlign::Center));
    // Where the text's ink begins, for the mark before it.
    EXPECT_EQ(bannerText.player, 3);
    auto inked = [&](int x) {
        for (int y = 0; y < 16; ++y) {
            if (banner[(y * 256 + x) * 4 + 3] != 0) {
                return true;
            }
        }
        return false;
    };
    ASSERT_GT(bannerText.inkLeft, 16);
    EXPECT_TRUE(inked(bannerText.inkLeft));
    for (int x = 0; x < bannerText.inkLeft; ++x) {
        EXPECT_FALSE(inked(x)) << x;
    }
}

TEST_F(SetUpTest, SecondSetUpStartsAfreshInTheNewContext) {
    match.playerCount = 3;
    match.scores[2] = 40;
    refreshScoreLabels();
    showWinnerBanner(2);

    destroyOffscreenGl();
    ASSERT_TRUE(createOffscreenGl(640, 480));
    ASSERT_TRUE(setUpGame(keys));
    const std::vector<std::uint32_t> textures = allTextures();
    EXPECT_EQ(std::set<std::uint32_t>(textures.begin(), textures.end()).size(), 7u);
    for (std::uint32_t texture : textures) {
        EXPECT_TRUE(glIsTexture(texture));
    }
    for (int j = 0; j < 3; ++j) {
        EXPECT_EQ(readTexture(sceneTextures.labelTexture[j]),
                  renderAlone(128, textColor[j], labelText(j + 1, 0), TextAlign::Left));
    }
    const Bytes banner = readTexture(sceneTextures.bannerTexture);
    for (std::size_t i = 0; i < banner.size(); i += 4) {
        ASSERT_EQ(Bytes(banner.begin() + i, banner.begin() + i + 4), Bytes({0xFF, 0xFF, 0xFF, 0x00}));
    }
    EXPECT_EQ(match.state, ScreenState::Title);
}

void scoresChangedElsewhere() {}
void matchEndedElsewhere(int) {}

// Canvases in the order the set-up builds them.
std::vector<const Canvas*> canvasesInBuildOrder() {
    const SceneCanvases& c = sceneCanvases;
    return {&c.labelCanvas[0], &c.labelCanvas[1], &c.labelCanvas[2],    &c.gameOverCanvas,
            &c.bannerCanvas,   &c.titleCanvas,    &c.instructionsCanvas};
}

TEST(SetUpFailure, FirstRefusedCanvasEndsTheSetUpBeforeAnyTextOrTexture) {
    struct Case {
        int refuseDc;
        int refuseBitmap;
        std::size_t canvasesBuilt;
    };
    // Text canvases take one bitmap each; pictures take a staging bitmap and a canvas bitmap.
    const Case cases[] = {{0, -1, 0}, {1, -1, 1}, {2, -1, 2}, {3, -1, 3}, {4, -1, 4}, {5, -1, 5},
                          {6, -1, 6}, {-1, 0, 0}, {-1, 3, 3}, {-1, 4, 3}, {-1, 5, 4}, {-1, 9, 6}};
    KeyTable keys{};
    for (const Case& c : cases) {
        SCOPED_TRACE("refused device context " + std::to_string(c.refuseDc) + ", bitmap " +
                     std::to_string(c.refuseBitmap));
        ASSERT_TRUE(createOffscreenGl(640, 480));
        match.state = ScreenState::Playing;
        onScoresChanged = scoresChangedElsewhere;
        onMatchEnded = matchEndedElsewhere;
        sceneTextures = SceneTextures{};
        refuseDcAt = c.refuseDc;
        refuseBitmapAt = c.refuseBitmap;
        EXPECT_FALSE(setUpGame(keys));
        refuseDcAt = refuseBitmapAt = -1;

        std::size_t built = 0;
        for (const Canvas* canvas : canvasesInBuildOrder()) {
            built += canvas->dc != nullptr;
        }
        EXPECT_EQ(built, c.canvasesBuilt);
        for (std::size_t i = 0; i < 3 && i < built; ++i) {
            // Built but never cleared or painted: still fully transparent black.
            EXPECT_EQ(sceneCanvases.labelCanvas[i].pixels[3], 0);
            EXPECT_EQ(sceneCanvases.labelCanvas[i].pixels[0], 0);
        }
        const SceneTextures none{};
        EXPECT_EQ(std::memcmp(&sceneTextures, &none, sizeof none), 0);
        for (GLuint name = 1; name < 16; ++name) {
            EXPECT_FALSE(glIsTexture(name));
        }
        EXPECT_EQ(match.state, ScreenState::Playing);
        EXPECT_EQ(onScoresChanged, &scoresChangedElsewhere);
        EXPECT_EQ(onMatchEnded, &matchEndedElsewhere);

        // The next set-up gives back what the failed one left and builds everything.
        ASSERT_TRUE(setUpGame(keys));
        EXPECT_EQ(match.state, ScreenState::Title);
        destroyOffscreenGl();
    }
}

// The page's start: the title screen alone before its first frame, the rest before its second. Each step
// makes what the whole set-up makes; a refusal in either ends it with no texture beyond the steps before.
TEST(SetUpInTwoSteps, TitleScreenThenTheRestMakeTheWholeSetUpsTextures) {
    KeyTable keys{};
    ASSERT_TRUE(createOffscreenGl(640, 480));
    ASSERT_TRUE(setUpGame(keys));
    const SceneTextures& t = sceneTextures;
    const auto allTextures = [&t] {
        return std::vector<std::uint32_t>{t.labelTexture[0], t.labelTexture[1], t.labelTexture[2],
                                          t.gameOverTexture, t.bannerTexture,   t.instructionsTexture,
                                          t.titleTexture};
    };
    std::vector<Bytes> whole;
    for (std::uint32_t texture : allTextures()) {
        whole.push_back(readTexture(texture));
    }
    destroyOffscreenGl();

    // As a new page has them: no texture yet.
    sceneTextures = SceneTextures{};
    ASSERT_TRUE(createOffscreenGl(640, 480));
    match.state = ScreenState::Playing;
    ASSERT_TRUE(setUpTitleScreen(keys));
    EXPECT_EQ(match.state, ScreenState::Title);
    EXPECT_EQ(match.keys, &keys);
    std::vector<std::uint32_t> textures = allTextures();
    EXPECT_EQ(readTexture(textures.back()), whole.back());
    for (std::size_t i = 0; i + 1 < textures.size(); ++i) {
        EXPECT_EQ(textures[i], 0u) << "texture " << i;
    }

    ASSERT_TRUE(setUpBeyondTitle());
    textures = allTextures();
    EXPECT_EQ(std::set<std::uint32_t>(textures.begin(), textures.end()).size(), 7u);
    for (std::size_t i = 0; i < textures.size(); ++i) {
        EXPECT_EQ(readTexture(textures[i]), whole[i]) << "texture " << i;
    }
    EXPECT_EQ(match.state, ScreenState::Title);
    EXPECT_EQ(onScoresChanged, &refreshScoreLabels);
    EXPECT_EQ(onMatchEnded, &showWinnerBanner);
    destroyOffscreenGl();

    struct Case {
        const char* what;
        int refuseBitmap;
        bool titleScreenMade;
        GLuint texturesLeft;
    };
    // The title takes a staging bitmap and its own; the rest begins with the first label's.
    const Case cases[] = {{"the title's bitmap", 0, false, 0}, {"the first label's bitmap", 2, true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(createOffscreenGl(640, 480));
        match.state = ScreenState::Playing;
        sceneTextures = SceneTextures{};
        refuseBitmapAt = c.refuseBitmap;
        EXPECT_EQ(setUpTitleScreen(keys), c.titleScreenMade);
        if (c.titleScreenMade) {
            EXPECT_FALSE(setUpBeyondTitle());
        }
        refuseBitmapAt = -1;
        EXPECT_EQ(match.state, c.titleScreenMade ? ScreenState::Title : ScreenState::Playing);
        for (GLuint name = 1; name < 16; ++name) {
            EXPECT_EQ(glIsTexture(name), name <= c.texturesLeft) << "texture name " << name;
        }
        destroyOffscreenGl();
    }
}

} // namespace

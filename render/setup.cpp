// Game set-up per window, score labels and winner banner; the shell and the core's hooks call it.
#include "setup.h"

#include "core/seats.h"
#include "picture.h"
#include "render/gl.h"
#include "scene.h"

#include <cstdio>

SceneCanvases sceneCanvases;

namespace {

constexpr int labelCount = 3;
constexpr int labelWidth = 128;
constexpr int bannerWidth = 256;
constexpr Color4 clearWhite{{255, 255, 255, 0}};
// COLORREFs that GDI writes with red and blue exchanged, so that each shows in its player's hue.
constexpr std::uint32_t playerTextColor[labelCount] = {0xFF0000, 0x00FF00, 0x0000FF};

// Longer than any label or banner text: "Player 3: " and ten digits, or the banner sentence.
constexpr int textCapacity = 64;

// A person's seat is "Player 2", the computer's "CPU 2", which is narrower, so that every score fits.
const char* seatName(int player) {
    return isComputerSeat(player) ? "CPU" : "Player";
}

void renderLabel(int j, int score) {
    char text[textCapacity];
    std::snprintf(text, sizeof text, "%s %c: %d", seatName(j + 1), static_cast<char>('1' + j), score);
    Canvas& label = sceneCanvases.labelCanvas[j];
    clearCanvas(label, &clearWhite);
    renderTextToCanvas(label, text, TextAlign::Left);
}

// The first column with a pixel that the text drew, which the clear leaves transparent; the width when none.
int inkLeft(const Canvas& canvas) {
    constexpr int bytesPerPixel = 4;
    constexpr int alphaByte = 3;
    int left = canvas.textureWidth;
    for (int y = 0; y < canvas.textureHeight; ++y) {
        for (int x = 0; x < left; ++x) {
            if (canvas.pixels[(y * canvas.textureWidth + x) * bytesPerPixel + alphaByte] != 0) {
                left = x;
            }
        }
    }
    return left;
}

void releaseSceneCanvases() {
    for (Canvas& label : sceneCanvases.labelCanvas) {
        releaseCanvas(label);
    }
    releaseCanvas(sceneCanvases.gameOverCanvas);
    releaseCanvas(sceneCanvases.bannerCanvas);
    releaseCanvas(sceneCanvases.titleCanvas);
    releaseCanvas(sceneCanvases.instructionsCanvas);
}

// The canvases that the whole set-up builds before the title card, in its order; the page's start builds them
// after its first frame, with the instructions card.
bool buildCanvasesBeforeTitle() {
    for (Canvas& label : sceneCanvases.labelCanvas) {
        if (!createTextCanvas(label, labelWidth)) {
            return false;
        }
    }
    return loadPictureResource(sceneCanvases.gameOverCanvas, gameOverPictureId) &&
           createTextCanvas(sceneCanvases.bannerCanvas, bannerWidth);
}

bool buildTitleCanvas() {
    return loadPictureResource(sceneCanvases.titleCanvas, titlePictureId);
}

bool buildInstructionsCanvas() {
    return loadPictureResource(sceneCanvases.instructionsCanvas, instructionsPictureId);
}

void paintAndUploadTextCanvases() {
    for (int j = 0; j < labelCount; ++j) {
        Canvas& label = sceneCanvases.labelCanvas[j];
        createCanvasFont(label);
        gdiSetTextColor(label.dc, playerTextColor[j]);
        renderLabel(j, 0);
        uploadCanvasTexture(label, sceneTextures.labelTexture[j]);
    }

    clearCanvas(sceneCanvases.bannerCanvas, &clearWhite);
    createCanvasFont(sceneCanvases.bannerCanvas);
    uploadCanvasTexture(sceneCanvases.bannerCanvas, sceneTextures.bannerTexture);
    bannerText = BannerText{};
}

void setMatchHooks() {
    onScoresChanged = refreshScoreLabels;
    onMatchEnded = showWinnerBanner;
}

// What every set-up does first: the scene's state, and the previous window's canvases given back, whose
// textures died with its context.
void startSetUp() {
    prepareScene();
    releaseSceneCanvases();
}

} // namespace

bool setUpGame(KeyTable& keys) {
    startSetUp();
    if (!buildCanvasesBeforeTitle() || !buildTitleCanvas() || !buildInstructionsCanvas()) {
        return false;
    }
    paintAndUploadTextCanvases();
    uploadCanvasTexture(sceneCanvases.gameOverCanvas, sceneTextures.gameOverTexture);
    uploadCanvasTexture(sceneCanvases.titleCanvas, sceneTextures.titleTexture);
    uploadCanvasTexture(sceneCanvases.instructionsCanvas, sceneTextures.instructionsTexture);
    setMatchHooks();
    enterTitle(keys);
    return true;
}

bool setUpTitleScreen(KeyTable& keys) {
    startSetUp();
    if (!buildTitleCanvas()) {
        return false;
    }
    uploadCanvasTexture(sceneCanvases.titleCanvas, sceneTextures.titleTexture);
    enterTitle(keys);
    return true;
}

bool setUpBeyondTitle() {
    if (!buildCanvasesBeforeTitle() || !buildInstructionsCanvas()) {
        return false;
    }
    paintAndUploadTextCanvases();
    uploadCanvasTexture(sceneCanvases.gameOverCanvas, sceneTextures.gameOverTexture);
    uploadCanvasTexture(sceneCanvases.instructionsCanvas, sceneTextures.instructionsTexture);
    setMatchHooks();
    return true;
}

void releaseSceneTextures() {
    glDeleteTextures(labelCount, sceneTextures.labelTexture);
    glDeleteTextures(1, &sceneTextures.gameOverTexture);
    glDeleteTextures(1, &sceneTextures.bannerTexture);
    glDeleteTextures(1, &sceneTextures.titleTexture);
    glDeleteTextures(1, &sceneTextures.instructionsTexture);
    sceneTextures = SceneTextures{};
}

void restoreSceneTextures() {
    const auto restore = [](const Canvas& canvas, std::uint32_t& texture) {
        texture = 0;
        if (canvas.pixels != nullptr) {
            uploadCanvasTexture(canvas, texture);
        }
    };
    for (int j = 0; j < labelCount; ++j) {
        restore(sceneCanvases.labelCanvas[j], sceneTextures.labelTexture[j]);
    }
    restore(sceneCanvases.gameOverCanvas, sceneTextures.gameOverTexture);
    restore(sceneCanvases.bannerCanvas, sceneTextures.bannerTexture);
    restore(sceneCanvases.titleCanvas, sceneTextures.titleTexture);
    restore(sceneCanvases.instructionsCanvas, sceneTextures.instructionsTexture);
}

void refreshScoreLabels() {
    for (int j = 0; j < match.playerCount && j < labelCount; ++j) {
        renderLabel(j, match.scores[j]);
        reuploadCanvasTexture(sceneCanvases.labelCanvas[j], sceneTextures.labelTexture[j]);
    }
}

void relabelSeats() {
    for (int j = 0; j < labelCount; ++j) {
        renderLabel(j, match.scores[j]);
        reuploadCanvasTexture(sceneCanvases.labelCanvas[j], sceneTextures.labelTexture[j]);
    }
}

void showWinnerBanner(int winner) {
    Canvas& banner = sceneCanvases.bannerCanvas;
    gdiSetTextColor(banner.dc, playerTextColor[winner]);
    char text[textCapacity];
    std::snprintf(text, sizeof text, "And the winner is: %s %c. Congratulations!", seatName(winner + 1),
                  static_cast<char>('1' + winner));
    clearCanvas(banner, &clearWhite);
    renderTextToCanvas(banner, text, TextAlign::Center);
    reuploadCanvasTexture(banner, sceneTextures.bannerTexture);
    bannerText = BannerText{winner + 1, inkLeft(banner)};
}

void reuploadCanvasTexture(const Canvas& canvas, std::uint32_t texture) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, canvas.textureWidth, canvas.textureHeight, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, canvas.pixels);
}

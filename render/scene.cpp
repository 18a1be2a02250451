// Scene drawing: the board view, the cards and the blink rule in immediate mode; the shell calls drawFrame.
#include "scene.h"

#include "core/match.h"
#include "render/gl.h"
#include "render/line_color.h"
#include "render/marks.h"

#include <cstdint>
#include <limits>

SceneTextures sceneTextures;
SceneOptions sceneOptions;
BannerText bannerText;

namespace {

constexpr int gridLeft = 120;
constexpr int gridBottom = 40;
constexpr int gridRight = 520;
constexpr int gridTop = 440;
constexpr int cellSize = 40;
constexpr int gridLines = 11;

constexpr int arrowFirstX = 140;
constexpr int arrowTopY = 470;
constexpr int arrowTipY = 450;
constexpr int arrowBarbY = 460;
constexpr int arrowBarbSpread = 5;

constexpr int blockLeft = 121;
constexpr int blockBottomOfTopRow = 401;
constexpr int blockSize = 38;

constexpr int labelLeft = 120;
constexpr int labelWidth = 128;
constexpr int labelHeight = 16;
constexpr int labelSlots = 3;

// The marks: in the middle of each block; in a slot of a label's height before each label, which moves
// over by the slot, just before the banner's text and beside the arrow.
constexpr int blockMarkInset = (blockSize - markBlockSide) / 2;
constexpr int markSlot = 16;
constexpr int textMarkInset = (markSlot - markTextSide) / 2;
constexpr int bannerLeft = 192;
constexpr int bannerBottom = 192;
constexpr int arrowMarkOffset = 6;
constexpr int arrowMarkBottom = 452;

constexpr double blinkLeadMs = 1000.0;
constexpr int blinkStepMs = 200;

void drawMark(int player, MarkSize size, int x0, int y0) {
    MarkRect rects[markRectCapacity];
    const int count = markRects(player, size, rects);
    if (count == 0) {
        return;
    }
    // One primitive for all of a mark's rectangles.
    glBegin(GL_QUADS);
    for (int i = 0; i < count; ++i) {
        const MarkRect& r = rects[i];
        glVertex2i(x0 + r.x0, y0 + r.y1);
        glVertex2i(x0 + r.x1, y0 + r.y1);
        glVertex2i(x0 + r.x1, y0 + r.y0);
        glVertex2i(x0 + r.x0, y0 + r.y0);
    }
    glEnd();
}

// A shade that stands out on the player's colour: white on the red and the dark blue, black on the green.
void setMarkShade(int player) {
    const float shade = player == 2 ? 0.0f : 1.0f;
    glColor3f(shade, shade, shade);
}

// A text mark in the player's own colour, on the white around the board, in a slot whose corner this is.
void drawTextMark(int player, int slotX, int slotY) {
    setPlayerColor(player);
    drawMark(player, MarkSize::Text, slotX + textMarkInset, slotY + textMarkInset);
}

void drawGridAndArrow() {
    glColor3f(0.0f, 0.0f, 0.0f);
    glBegin(GL_LINES);
    for (int k = 0; k < gridLines; ++k) {
        const int x = gridLeft + cellSize * k;
        const int y = gridBottom + cellSize * k;
        glVertex2i(x, gridBottom);
        glVertex2i(x, gridTop);
        glVertex2i(gridLeft, y);
        glVertex2i(gridRight, y);
    }
    changeLineColor(match.currentPlayer);
    const int x = arrowFirstX + cellSize * match.cursorColumn;
    glVertex2i(x, arrowTopY);
    glVertex2i(x, arrowTipY);
    glVertex2i(x, arrowTipY);
    glVertex2i(x - arrowBarbSpread, arrowBarbY);
    glVertex2i(x, arrowTipY);
    glVertex2i(x + arrowBarbSpread, arrowBarbY);
    glEnd();
}

void drawBlocks(float now) {
    for (int r = 0; r < boardRows; ++r) {
        for (int c = 0; c < boardColumns; ++c) {
            const int v = match.board[r][c];
            if (v == 0) {
                continue;
            }
            if (match.clearing && match.marks[r][c] != 0 && !blinkVisible(now, match.deadline)) {
                continue;
            }
            setPlayerColor(v);
            const int x0 = blockLeft + cellSize * c;
            const int y0 = blockBottomOfTopRow - cellSize * r;
            glBegin(GL_QUADS);
            glVertex2i(x0, y0 + blockSize);
            glVertex2i(x0 + blockSize, y0 + blockSize);
            glVertex2i(x0 + blockSize, y0);
            glVertex2i(x0, y0);
            glEnd();
            if (sceneOptions.marks) {
                setMarkShade(v);
                drawMark(v, MarkSize::Block, x0 + blockMarkInset, y0 + blockMarkInset);
            }
        }
    }
}

// With the marks, each label moves over by a slot for its mark, into the right end of the label's canvas
// beside it, which the text never reaches.
void drawLabels() {
    const int shift = sceneOptions.marks ? markSlot : 0;
    for (int j = 0; j < match.playerCount && j < labelSlots; ++j) {
        const float x0 = static_cast<float>(labelLeft + labelWidth * j + shift);
        drawTexturedQuad(sceneTextures.labelTexture[j], x0, 0.0f, x0 + labelWidth, labelHeight);
    }
    if (!sceneOptions.marks) {
        return;
    }
    for (int j = 0; j < match.playerCount && j < labelSlots; ++j) {
        drawTextMark(j + 1, labelLeft + labelWidth * j, 0);
    }
}

} // namespace

void prepareScene() {
    glEnable(GL_POINT_SMOOTH);
    glHint(GL_POINT_SMOOTH_HINT, GL_NICEST);
    glEnable(GL_LINE_SMOOTH);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    loadScreenProjection();
}

void loadScreenProjection() {
    gluOrtho2D(0.0, screenSpaceWidth, 0.0, screenSpaceHeight);
}

void drawFrame(float now) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    switch (match.state) {
    case ScreenState::Title:
        drawTexturedQuad(sceneTextures.titleTexture, 192.0f, 176.0f, 448.0f, 304.0f);
        return;
    case ScreenState::Instructions:
        drawTexturedQuad(sceneTextures.instructionsTexture, 64.0f, 112.0f, 576.0f, 368.0f);
        return;
    case ScreenState::Playing:
    case ScreenState::GameOver:
        break;
    }
    drawGridAndArrow();
    if (sceneOptions.marks) {
        drawTextMark(match.currentPlayer, arrowFirstX + cellSize * match.cursorColumn + arrowMarkOffset,
                     arrowMarkBottom);
    }
    drawBlocks(now);
    drawLabels();
    if (match.state == ScreenState::GameOver) {
        drawTexturedQuad(sceneTextures.gameOverTexture, 192.0f, 208.0f, 448.0f, 272.0f);
        drawTexturedQuad(sceneTextures.bannerTexture, 192.0f, 192.0f, 448.0f, 208.0f);
        if (sceneOptions.marks) {
            drawTextMark(bannerText.player, bannerLeft + bannerText.inkLeft - markSlot, bannerBottom);
        }
    }
}

void setPlayerColor(int player) {
    switch (player) {
    case 1:
        glColor3f(1.0f, 0.0f, 0.0f);
        break;
    case 2:
        glColor3f(0.0f, 0.8f, 0.0f);
        break;
    case 3:
        glColor3f(0.0f, 0.0f, 0.6f);
        break;
    default:
        break;
    }
}

void drawTexturedQuad(std::uint32_t texture, float x0, float y0, float x1, float y1) {
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glColor3f(1.0f, 1.0f, 1.0f);
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(x0, y0);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(x1, y0);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(x1, y1);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(x0, y1);
    glEnd();
    glDisable(GL_TEXTURE_2D);
}

bool blinkVisible(float now, float deadline) {
    const double e = static_cast<double>(now) - static_cast<double>(deadline) + blinkLeadMs;
    // A game-over screen left standing for weeks drives e past the int range; saturate rather than
    // convert out of range.
    constexpr double lowest = std::numeric_limits<std::int32_t>::min();
    constexpr double highest = std::numeric_limits<std::int32_t>::max();
    const double bounded = e < lowest ? lowest : (e > highest ? highest : e);
    const std::int32_t t = static_cast<std::int32_t>(bounded);
    const std::int32_t p = t / blinkStepMs;
    return p % 2 != 0;
}

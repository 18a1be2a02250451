// Scene drawing: the board view, the cards and the blink rule, recorded into a draw list that the platform's
// GL plays back; the shell calls drawFrame.
#include "scene.h"

#include "core/match.h"
#include "render/draw_list.h"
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

// Every drawing of the scene, one after another.
DrawList sceneList;

void addPlayerColor(DrawList& list, int player) {
    switch (player) {
    case 1:
        addColor(list, 1.0f, 0.0f, 0.0f);
        break;
    case 2:
        addColor(list, 0.0f, 0.8f, 0.0f);
        break;
    case 3:
        addColor(list, 0.0f, 0.0f, 0.6f);
        break;
    default:
        break;
    }
}

void addMark(DrawList& list, int player, MarkSize size, int x0, int y0) {
    MarkRect rects[markRectCapacity];
    const int count = markRects(player, size, rects);
    for (int i = 0; i < count; ++i) {
        const MarkRect& r = rects[i];
        addQuad(list, x0 + r.x0, y0 + r.y0, x0 + r.x1, y0 + r.y1);
    }
}

// A shade that stands out on the player's colour: white on the red and the dark blue, black on the green.
void addMarkShade(DrawList& list, int player) {
    const float shade = player == 2 ? 0.0f : 1.0f;
    addColor(list, shade, shade, shade);
}

// A text mark in the player's own colour, on the white around the board, in a slot whose corner this is.
void addTextMark(DrawList& list, int player, int slotX, int slotY) {
    addPlayerColor(list, player);
    addMark(list, player, MarkSize::Text, slotX + textMarkInset, slotY + textMarkInset);
}

// The grid and the arrow are one run of lines, the arrow in the current player's colour.
void addGridAndArrow(DrawList& list) {
    addColor(list, 0.0f, 0.0f, 0.0f);
    for (int k = 0; k < gridLines; ++k) {
        const int x = gridLeft + cellSize * k;
        const int y = gridBottom + cellSize * k;
        addLine(list, x, gridBottom, x, gridTop);
        addLine(list, gridLeft, y, gridRight, y);
    }
    addPlayerColor(list, match.currentPlayer);
    const int x = arrowFirstX + cellSize * match.cursorColumn;
    addLine(list, x, arrowTopY, x, arrowTipY);
    addLine(list, x, arrowTipY, x - arrowBarbSpread, arrowBarbY);
    addLine(list, x, arrowTipY, x + arrowBarbSpread, arrowBarbY);
}

void addBlocks(DrawList& list, float now) {
    for (int r = 0; r < boardRows; ++r) {
        for (int c = 0; c < boardColumns; ++c) {
            const int v = match.board[r][c];
            if (v == 0) {
                continue;
            }
            if (match.clearing && match.marks[r][c] != 0 && !blinkVisible(now, match.deadline)) {
                continue;
            }
            addPlayerColor(list, v);
            const int x0 = blockLeft + cellSize * c;
            const int y0 = blockBottomOfTopRow - cellSize * r;
            addQuad(list, x0, y0, x0 + blockSize, y0 + blockSize);
            if (sceneOptions.marks) {
                addMarkShade(list, v);
                addMark(list, v, MarkSize::Block, x0 + blockMarkInset, y0 + blockMarkInset);
            }
        }
    }
}

// With the marks, each label moves over by a slot for its mark, into the right end of the label's canvas
// beside it, which the text never reaches.
void addLabels(DrawList& list) {
    const int shift = sceneOptions.marks ? markSlot : 0;
    for (int j = 0; j < match.playerCount && j < labelSlots; ++j) {
        const float x0 = static_cast<float>(labelLeft + labelWidth * j + shift);
        addTexturedQuad(list, sceneTextures.labelTexture[j], x0, 0.0f, x0 + labelWidth, labelHeight);
    }
    if (!sceneOptions.marks) {
        return;
    }
    for (int j = 0; j < match.playerCount && j < labelSlots; ++j) {
        addTextMark(list, j + 1, labelLeft + labelWidth * j, 0);
    }
}

void addFrame(DrawList& list, float now) {
    addClear(list);
    switch (match.state) {
    case ScreenState::Title:
        addTexturedQuad(list, sceneTextures.titleTexture, 192.0f, 176.0f, 448.0f, 304.0f);
        return;
    case ScreenState::Instructions:
        addTexturedQuad(list, sceneTextures.instructionsTexture, 64.0f, 112.0f, 576.0f, 368.0f);
        return;
    case ScreenState::Playing:
    case ScreenState::GameOver:
        break;
    }
    addGridAndArrow(list);
    if (sceneOptions.marks) {
        addTextMark(list, match.currentPlayer, arrowFirstX + cellSize * match.cursorColumn + arrowMarkOffset,
                    arrowMarkBottom);
    }
    addBlocks(list, now);
    addLabels(list);
    if (match.state == ScreenState::GameOver) {
        addTexturedQuad(list, sceneTextures.gameOverTexture, 192.0f, 208.0f, 448.0f, 272.0f);
        addTexturedQuad(list, sceneTextures.bannerTexture, 192.0f, 192.0f, 448.0f, 208.0f);
        if (sceneOptions.marks) {
            addTextMark(list, bannerText.player, bannerLeft + bannerText.inkLeft - markSlot, bannerBottom);
        }
    }
}

} // namespace

void prepareScene() {
    clearDrawList(sceneList);
    addSmoothing(sceneList);
    addClearColor(sceneList, 1.0f, 1.0f, 1.0f, 1.0f);
    addClear(sceneList);
    addScreenProjection(sceneList);
    playDrawList(sceneList);
}

void drawFrame(float now) {
    clearDrawList(sceneList);
    addFrame(sceneList, now);
    playDrawList(sceneList);
}

void setPlayerColor(int player) {
    clearDrawList(sceneList);
    addPlayerColor(sceneList, player);
    playDrawList(sceneList);
}

void drawTexturedQuad(std::uint32_t texture, float x0, float y0, float x1, float y1) {
    clearDrawList(sceneList);
    addTexturedQuad(sceneList, texture, x0, y0, x1, y1);
    playDrawList(sceneList);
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

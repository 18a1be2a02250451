// Game set-up for a new window: seven canvases and textures, the hooks, the title screen. The shell calls it.
#pragma once

#include "canvas.h"
#include "core/match.h"

struct SceneCanvases {
    Canvas labelCanvas[3];
    Canvas gameOverCanvas;
    Canvas bannerCanvas;
    Canvas titleCanvas;
    Canvas instructionsCanvas;
};

extern SceneCanvases sceneCanvases;

bool setUpGame(KeyTable& keys);
// Deletes the textures of the last set-up in the current context, for a context that outlives the set-up;
// a context that ends takes its textures with it.
void releaseSceneTextures();
void refreshScoreLabels();
void showWinnerBanner(int winner);
void reuploadCanvasTexture(const Canvas& canvas, std::uint32_t texture);

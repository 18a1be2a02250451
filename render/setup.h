// Game set-up for a new window: seven canvases and textures, the hooks, the title screen. The shells call it.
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
// The same set-up in two steps, for a start whose first frame waits only for the title card: the title screen
// (its canvas and texture, the match on the title), then the other six canvases and the hooks, which must be
// in place before the next frame's update. The title screen cannot be left in the frame that shows it first,
// since Space and Escape act on their release.
bool setUpTitleScreen(KeyTable& keys);
bool setUpBeyondTitle();
// Deletes the textures of the last set-up in the current context, for a context that outlives the set-up;
// a context that ends takes its textures with it.
void releaseSceneTextures();
// Uploads every canvas built so far into a new texture, for a context that lost its textures and came back;
// the names that the lost context made are let go with it.
void restoreSceneTextures();
void refreshScoreLabels();
// Draws the three labels again for seats that changed hands between matches: a computer's seat reads "CPU".
void relabelSeats();
void showWinnerBanner(int winner);
void reuploadCanvasTexture(const Canvas& canvas, std::uint32_t texture);

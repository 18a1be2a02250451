// Scene drawing: turns the match into one OpenGL frame; the shell calls drawFrame after updateFrame.
#pragma once

#include <cstdint>

// Texture names in the current context; 0 until the game set-up fills them.
struct SceneTextures {
    std::uint32_t labelTexture[3];
    std::uint32_t gameOverTexture;
    std::uint32_t bannerTexture;
    std::uint32_t titleTexture;
    std::uint32_t instructionsTexture;
};

extern SceneTextures sceneTextures;

// How the scene is drawn beyond the game's own look; all off, every screen is the game's as it always was.
struct SceneOptions {
    // A mark on each player's blocks beside the colour, for eyes that do not tell the colours apart.
    bool marks;
};

extern SceneOptions sceneOptions;
// The winner banner as its mark needs it: the player it names, 1 to 3, or 0 while it is blank; and the first
// column of its canvas that the text inks.
struct BannerText {
    int player;
    int inkLeft;
};

extern BannerText bannerText;

// The screen space every drawing uses, origin at the bottom left, whatever the window's client size.
constexpr double screenSpaceWidth = 640.0;
constexpr double screenSpaceHeight = 480.0;

void prepareScene();
// Loads the screen space into the current matrix.
void loadScreenProjection();
void drawFrame(float now);
void setPlayerColor(int player);
void drawTexturedQuad(std::uint32_t texture, float x0, float y0, float x1, float y1);
bool blinkVisible(float now, float deadline);

// Scene drawing: turns the match into one frame, recorded into a draw list and played back by the platform's
// GL; the shell calls drawFrame after updateFrame.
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

void prepareScene();
void drawFrame(float now);
// Each draws at once, as a list of its own.
void setPlayerColor(int player);
void drawTexturedQuad(std::uint32_t texture, float x0, float y0, float x1, float y1);
bool blinkVisible(float now, float deadline);

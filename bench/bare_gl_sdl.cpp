// The floor for the game's start-up and resident size: a bare SDL + GL program that opens the same
// full-screen 640 x 480 window with the same pixel format and context, then clears and swaps until it is
// closed. With the argument "textured" each frame also draws one textured quad, the least that shows a
// picture: the software renderer then compiles a shader for it, as it does for the game's first frame.
// The start-up benchmark runs it beside the game.
#include <SDL.h>
#include <SDL_opengl.h>

#include <cstring>
#include <vector>

namespace {

constexpr int width = 640;
constexpr int height = 480;

} // namespace

int main(int argc, char** argv) {
    bool textured = argc > 1 && std::strcmp(argv[1], "textured") == 0;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_DisplayMode wanted = {};
    wanted.w = width;
    wanted.h = height;
    SDL_DisplayMode mode = {};
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    bool fullScreen =
        SDL_GetClosestDisplayMode(0, &wanted, &mode) != nullptr && mode.w == width && mode.h == height;
    if (fullScreen) {
        flags |= SDL_WINDOW_FULLSCREEN;
    }
    SDL_Window* window = SDL_CreateWindow("bare", 0, 0, width, height, flags);
    if (window == nullptr || (fullScreen && SDL_SetWindowDisplayMode(window, &mode) != 0)) {
        return 1;
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (context == nullptr || SDL_GL_MakeCurrent(window, context) != 0) {
        return 1;
    }
    SDL_GL_SetSwapInterval(0);
    SDL_ShowWindow(window);
    glViewport(0, 0, width, height);
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    constexpr int textureSize = 256;
    GLuint texture = 0;
    if (textured) {
        std::vector<unsigned char> pixels(textureSize * textureSize * 4, 128);
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, textureSize, textureSize, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     pixels.data());
        glEnable(GL_TEXTURE_2D);
    }
    for (;;) {
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) {
            if (event.type == SDL_QUIT) {
                SDL_GL_DeleteContext(context);
                SDL_DestroyWindow(window);
                SDL_Quit();
                return 0;
            }
        }
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (textured) {
            glBegin(GL_QUADS);
            glTexCoord2f(0.0f, 0.0f);
            glVertex2f(-0.5f, -0.5f);
            glTexCoord2f(1.0f, 0.0f);
            glVertex2f(0.5f, -0.5f);
            glTexCoord2f(1.0f, 1.0f);
            glVertex2f(0.5f, 0.5f);
            glTexCoord2f(0.0f, 1.0f);
            glVertex2f(-0.5f, 0.5f);
            glEnd();
        }
        SDL_GL_SwapWindow(window);
    }
}

// The drawing as a list of plain items: the scene and the viewport record what they draw into one, and the
// platform's GL plays it back (draw_list_opengl.cpp: OpenGL 1.1 on the desktops).
#pragma once

#include <cstdint>
#include <vector>

// The screen space every drawing uses, origin at the bottom left, whatever the drawing buffer's size.
constexpr double screenSpaceWidth = 640.0;
constexpr double screenSpaceHeight = 480.0;

enum class DrawItemKind : std::uint8_t {
    // Points and lines smoothed, at the best quality.
    Smoothing,
    ClearColor,
    // The colour and depth buffers.
    Clear,
    // The drawing buffer's size, over which the screen space stretches, nothing moved or scaled within it.
    Viewport,
    // The screen space loaded as the projection.
    ScreenProjection,
    // The colour of the lines and quads that follow; a textured quad leaves it white.
    Color,
    Line,
    Quad,
    // A rectangle covered by the whole of a texture, its first row at the bottom, in white.
    TexturedQuad,
};

struct DrawItem {
    DrawItemKind kind;
    // x0, y0, x1, y1: a line's ends; a quad's lower-left and upper-right corners; 0, 0 and the viewport's
    // width and height.
    std::int32_t corners[4];
    // x0, y0, x1, y1 of a textured quad, which may lie between whole units.
    float area[4];
    // Red, green, blue and alpha of a colour or of the clear colour.
    float color[4];
    std::uint32_t texture;
};

// Reused from one drawing to the next, it allocates nothing once the largest has sized it.
struct DrawList {
    std::vector<DrawItem> items;
};

void clearDrawList(DrawList& list);
void addSmoothing(DrawList& list);
void addClearColor(DrawList& list, float red, float green, float blue, float alpha);
void addClear(DrawList& list);
void addViewport(DrawList& list, std::int32_t width, std::int32_t height);
void addScreenProjection(DrawList& list);
void addColor(DrawList& list, float red, float green, float blue);
void addLine(DrawList& list, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1);
void addQuad(DrawList& list, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1);
void addTexturedQuad(DrawList& list, std::uint32_t texture, float x0, float y0, float x1, float y1);

// Draws the list in the current GL context, in its order: later items cover earlier ones. The platform's
// backend defines it.
void playDrawList(const DrawList& list);

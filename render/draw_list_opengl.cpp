// Plays the draw list back as OpenGL 1.1 immediate mode, the calls that the scene's drawing is made of: one
// glBegin/glEnd pair for a run of lines, one for each quad.
#include "render/draw_list.h"

#include "render/gl.h"
#include "render/line_color.h"

namespace {

// Plays the items in a single pass, turning each into immediate-mode calls. The one state kept
// between items is drawingLines, true while a GL_LINES primitive is open; it must be closed before
// anything but a line or a colour between lines, since OpenGL rejects most calls between glBegin
// and glEnd. Loading the projection leaves GL_PROJECTION as the current matrix mode.
void loadScreenProjection() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(0.0, screenSpaceWidth, 0.0, screenSpaceHeight);
}

void drawTexturedQuad(const DrawItem& item) {
    const float x0 = item.area[0];
    const float y0 = item.area[1];
    const float x1 = item.area[2];
    const float y1 = item.area[3];
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, item.texture);
    // Under the default texture environment the current colour tints the texture, so white shows
    // it unchanged.
    glColor3f(1.0f, 1.0f, 1.0f);
    glBegin(GL_QUADS);
    // A texture coordinate applies to the vertices after it, so each comes before its corner.
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(x0, y0);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(x1, y0);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(x1, y1);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(x0, y1);
    glEnd();
    // Left enabled, texturing would also affect the plain lines and quads that follow.
    glDisable(GL_TEXTURE_2D);
}

// A colour change between two lines stays inside their primitive.
bool continuesLines(const DrawList& list, std::size_t i) {
    const DrawItemKind kind = list.items[i].kind;
    // Looks just one item ahead: line, colour, line stays one run, but line, colour, quad ends it
    // before the colour, as do two colours in a row.
    const bool lineNext = i + 1 < list.items.size() && list.items[i + 1].kind == DrawItemKind::Line;
    return kind == DrawItemKind::Line || (kind == DrawItemKind::Color && lineNext);
}

} // namespace

void playDrawList(const DrawList& list) {
    bool drawingLines = false;
    for (std::size_t i = 0; i < list.items.size(); ++i) {
        const DrawItem& item = list.items[i];
        // Runs before the switch, so that calls such as glClear never fall inside an open
        // primitive.
        if (drawingLines && !continuesLines(list, i)) {
            glEnd();
            drawingLines = false;
        }
        const std::int32_t* corners = item.corners;
        const float* color = item.color;
        switch (item.kind) {
        case DrawItemKind::Smoothing:
            glEnable(GL_POINT_SMOOTH);
            glHint(GL_POINT_SMOOTH_HINT, GL_NICEST);
            glEnable(GL_LINE_SMOOTH);
            glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
            break;
        case DrawItemKind::ClearColor:
            glClearColor(color[0], color[1], color[2], color[3]);
            break;
        case DrawItemKind::Clear:
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        case DrawItemKind::Viewport:
            glViewport(corners[0], corners[1], corners[2], corners[3]);
            loadScreenProjection();
            // Returns to the modelview matrix and resets it, so vertices are read directly in
            // screen space.
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
            break;
        case DrawItemKind::ScreenProjection:
            loadScreenProjection();
            break;
        case DrawItemKind::Color:
            if (drawingLines) {
                changeLineColor(color[0], color[1], color[2]);
            } else {
                glColor3f(color[0], color[1], color[2]);
            }
            break;
        case DrawItemKind::Line:
            if (!drawingLines) {
                // GL_LINES takes vertices in pairs, so lines sharing a run are not joined.
                glBegin(GL_LINES);
                drawingLines = true;
            }
            glVertex2i(corners[0], corners[1]);
            glVertex2i(corners[2], corners[3]);
            break;
        case DrawItemKind::Quad:
            glBegin(GL_QUADS);
            // The corners run clockwise from the top left, while the textured quad runs
            // counter-clockwise; the difference would show only with face culling on.
            glVertex2i(corners[0], corners[3]);
            glVertex2i(corners[2], corners[3]);
            glVertex2i(corners[2], corners[1]);
            glVertex2i(corners[0], corners[1]);
            glEnd();
            break;
        case DrawItemKind::TexturedQuad:
            drawTexturedQuad(item);
            break;
        }
    }
    // A run that reaches the end of the list has no later item to close it.
    if (drawingLines) {
        glEnd();
    }
}

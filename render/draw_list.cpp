// Recording into a draw list; the scene and the shell's viewport call these, the platform's backend plays it.
#include "render/draw_list.h"

namespace {

// Appends one item per call and fills in just the fields its kind uses, leaving the rest zero;
// nothing is drawn until the list is played. The reference that add returns holds only until the
// next add, which may move the items, so each function finishes its item before another is begun.
DrawItem& add(DrawList& list, DrawItemKind kind) {
    DrawItem& item = list.items.emplace_back();
    item.kind = kind;
    return item;
}

void setCorners(DrawItem& item, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
    item.corners[0] = x0;
    item.corners[1] = y0;
    item.corners[2] = x1;
    item.corners[3] = y1;
}

void setColor(float* color, float red, float green, float blue, float alpha) {
    color[0] = red;
    color[1] = green;
    color[2] = blue;
    color[3] = alpha;
}

} // namespace

void clearDrawList(DrawList& list) {
    // Clearing a vector keeps its capacity, so the next drawing reuses the memory.
    list.items.clear();
}

void addSmoothing(DrawList& list) {
    add(list, DrawItemKind::Smoothing);
}

void addClearColor(DrawList& list, float red, float green, float blue, float alpha) {
    setColor(add(list, DrawItemKind::ClearColor).color, red, green, blue, alpha);
}

void addClear(DrawList& list) {
    add(list, DrawItemKind::Clear);
}

void addViewport(DrawList& list, std::int32_t width, std::int32_t height) {
    // The origin fills the first two corners, so a 640 by 480 buffer is recorded as 0, 0, 640,
    // 480.
    setCorners(add(list, DrawItemKind::Viewport), 0, 0, width, height);
}

void addScreenProjection(DrawList& list) {
    add(list, DrawItemKind::ScreenProjection);
}

void addColor(DrawList& list, float red, float green, float blue) {
    setColor(add(list, DrawItemKind::Color).color, red, green, blue, 1.0f);
}

void addLine(DrawList& list, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
    setCorners(add(list, DrawItemKind::Line), x0, y0, x1, y1);
}

void addQuad(DrawList& list, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
    setCorners(add(list, DrawItemKind::Quad), x0, y0, x1, y1);
}

void addTexturedQuad(DrawList& list, std::uint32_t texture, float x0, float y0, float x1, float y1) {
    // Positions go into the float area rather than the integer corners, which stay zero for this
    // kind.
    DrawItem& item = add(list, DrawItemKind::TexturedQuad);
    item.texture = texture;
    item.area[0] = x0;
    item.area[1] = y0;
    item.area[2] = x1;
    item.area[3] = y1;
}

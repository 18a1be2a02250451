// What the Windows text and bitmap services owe GDI itself: every device context, bitmap and font they
// make goes back to it, which GDI checks for us through GetObjectType on the old handles.
#include "render/canvas.h"
#include "render/gdi.h"
#include "render/setup.h"
#include "tests/support/gl_context.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

bool alive(const void* handle) {
    return GetObjectType(reinterpret_cast<HGDIOBJ>(const_cast<void*>(handle))) != 0;
}

// Taking null back gives the dc its own objects again, so that neither of ours stays selected and both
// really go when deleted (GDI only marks a selected object for deletion).
TEST(GdiObjects, SelectingNullLetsGoOfTheBitmapAndTheFont) {
    GdiDc* dc = gdiCreateMemoryDc();
    ASSERT_TRUE(alive(dc));
    GdiBitmap* bitmap = gdiCreateDibSection(dc, 8, 8, nullptr);
    GdiFont* font = gdiCreateFont(16, 0, 0, 0, 0, 0, 0, 0, 119, 0, 0, 0, 0, "Arial");
    gdiSelectBitmap(dc, bitmap);
    gdiSelectFont(dc, font);
    gdiTextOut(dc, 0, 0, "Hi", 2);
    gdiSelectBitmap(dc, nullptr);
    gdiSelectFont(dc, nullptr);
    gdiDeleteBitmap(bitmap);
    gdiDeleteFont(font);
    EXPECT_FALSE(alive(bitmap));
    EXPECT_FALSE(alive(font));
    gdiDeleteDc(dc);
    EXPECT_FALSE(alive(dc));
}

// The handles a canvas holds.
std::vector<const void*> handlesOf(const Canvas& canvas) {
    std::vector<const void*> handles = {canvas.dc, canvas.bitmap};
    if (canvas.font != nullptr) {
        handles.push_back(canvas.font);
    }
    return handles;
}

class GdiObjectsInGl : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(createOffscreenGl(640, 480)); }
    void TearDown() override { destroyOffscreenGl(); }
};

TEST_F(GdiObjectsInGl, ReleasedTextCanvasGivesBackItsDcBitmapAndFont) {
    Canvas canvas{};
    ASSERT_TRUE(createTextCanvas(canvas, 128));
    createCanvasFont(canvas);
    gdiSetTextColor(canvas.dc, 0x0000FF);
    renderTextToCanvas(canvas, "Player 1: 0", TextAlign::Left);
    const std::vector<const void*> handles = handlesOf(canvas);
    ASSERT_EQ(handles.size(), 3u);
    for (const void* handle : handles) {
        EXPECT_TRUE(alive(handle));
    }
    releaseCanvas(canvas);
    for (const void* handle : handles) {
        EXPECT_FALSE(alive(handle));
    }
}

TEST_F(GdiObjectsInGl, SecondSetUpGivesBackEveryObjectOfTheFirst) {
    KeyTable keys{};
    ASSERT_TRUE(setUpGame(keys));
    std::vector<const void*> first;
    const SceneCanvases& c = sceneCanvases;
    for (const Canvas* canvas : {&c.labelCanvas[0], &c.labelCanvas[1], &c.labelCanvas[2], &c.gameOverCanvas,
                                 &c.bannerCanvas, &c.titleCanvas, &c.instructionsCanvas}) {
        for (const void* handle : handlesOf(*canvas)) {
            first.push_back(handle);
        }
    }
    ASSERT_EQ(first.size(), 7u * 2 + 4);
    ASSERT_TRUE(setUpGame(keys));
    for (const void* handle : first) {
        EXPECT_FALSE(alive(handle)) << handle;
    }
}

} // namespace

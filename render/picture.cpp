// Picture canvases decoded in memory from the built-in resources; the game set-up calls it.
#include "picture.h"

#include "resources/resources.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr const char* pictureResourceType = "JPG";
constexpr int himetricPerInch = 2540;

// MulDiv: number * numerator / denominator with a 64-bit intermediate, rounded half away from zero;
// -1 when the denominator is 0 or the result does not fit.
std::int32_t mulDiv(std::int32_t number, std::int32_t numerator, std::int32_t denominator) {
    if (denominator == 0) {
        return -1;
    }
    std::int64_t product = static_cast<std::int64_t>(number) * numerator;
    std::int64_t divisor = denominator;
    if (divisor < 0) {
        product = -product;
        divisor = -divisor;
    }
    const std::int64_t half = divisor / 2;
    const std::int64_t result = product >= 0 ? (product + half) / divisor : -((half - product) / divisor);
    if (result > INT32_MAX || result < INT32_MIN) {
        return -1;
    }
    return static_cast<std::int32_t>(result);
}

} // namespace

bool loadPictureResource(Canvas& canvas, std::uint16_t id) {
    const std::uint8_t* bytes = nullptr;
    std::size_t size = 0;
    if (!findResource(id, pictureResourceType, &bytes, &size)) {
        return false;
    }
    return loadPictureCanvas(canvas, bytes, size);
}

// Everything is built in a local record and handed to the canvas only on success, so that a failed load
// leaves the canvas as it was, with nothing of this load in it.
bool loadPictureCanvas(Canvas& canvas, const std::uint8_t* bytes, std::size_t size) {
    Canvas loaded{};
    loaded.picture = pictureLoad(bytes, size);
    if (loaded.picture == nullptr) {
        return false;
    }
    loaded.dc = gdiCreateMemoryDc();
    if (loaded.dc == nullptr) {
        pictureRelease(loaded.picture);
        return false;
    }

    std::int32_t himetricWidth = 0, himetricHeight = 0;
    pictureGetSize(loaded.picture, &himetricWidth, &himetricHeight);
    loaded.sourceWidth = mulDiv(himetricWidth, gdiGetDeviceCaps(loaded.dc, LOGPIXELSX), himetricPerInch);
    loaded.sourceHeight = mulDiv(himetricHeight, gdiGetDeviceCaps(loaded.dc, LOGPIXELSY), himetricPerInch);
    loaded.textureWidth = loaded.sourceWidth;
    loaded.textureHeight = loaded.sourceHeight;
    fitTextureSize(loaded);

    std::uint8_t* staging = nullptr;
    GdiBitmap* stagingBitmap =
        gdiCreateDibSection(loaded.dc, loaded.sourceWidth, loaded.sourceHeight, &staging);
    if (stagingBitmap == nullptr) {
        gdiDeleteDc(loaded.dc);
        pictureRelease(loaded.picture);
        return false;
    }
    // The staging bitmap only serves the copy below; it is deselected and deleted as soon as that is done.
    GdiBitmap* previous = gdiSelectBitmap(loaded.dc, stagingBitmap);
    pictureRender(loaded.picture, loaded.dc, 0, 0, loaded.sourceWidth, loaded.sourceHeight, 0, himetricHeight,
                  himetricWidth, -himetricHeight);

    loaded.bitmap = gdiCreateDibSection(loaded.dc, loaded.textureWidth, loaded.textureHeight, &loaded.pixels);
    if (loaded.bitmap == nullptr) {
        gdiSelectBitmap(loaded.dc, previous);
        gdiDeleteBitmap(stagingBitmap);
        gdiDeleteDc(loaded.dc);
        pictureRelease(loaded.picture);
        return false;
    }
    // A picture larger than the largest texture keeps only what fits, from the bottom-left corner; what the
    // picture leaves uncovered has alpha 0. One pass over the texture: it runs at every start.
    const int rows = std::min(loaded.sourceHeight, loaded.textureHeight);
    const int columns = std::min(loaded.sourceWidth, loaded.textureWidth);
    for (int r = 0; r < loaded.textureHeight; ++r) {
        const std::uint8_t* from = staging + static_cast<std::size_t>(r) * loaded.sourceWidth * 4;
        std::uint8_t* to = loaded.pixels + static_cast<std::size_t>(r) * loaded.textureWidth * 4;
        const int copied = r < rows ? columns : 0;
        for (int x = 0; x < copied; ++x, from += 4, to += 4) {
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
            to[3] = 255;
        }
        for (int x = copied; x < loaded.textureWidth; ++x, to += 4) {
            to[3] = 0;
        }
    }
    gdiSelectBitmap(loaded.dc, previous);
    gdiDeleteBitmap(stagingBitmap);

    canvas = loaded;
    return true;
}

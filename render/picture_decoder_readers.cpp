// IPicture on our own BMP reader and libjpeg-turbo, on Linux and in the browser: BMP or JPEG from memory,
// drawn into a device context's bitmap; picture.cpp calls it.
#include "picture_decoder.h"

#include "gdi_freetype.h"
#include "image_readers.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

struct Picture {
    DecodedImage image;
    std::int32_t himetricWidth;
    std::int32_t himetricHeight;
};

namespace {

constexpr std::int64_t himetricPerInch = 2540;
constexpr std::int64_t pixelsPerInch = 96;

// Rounded to the nearest, so that MulDiv(himetric, 96, 2540) gives back the pixels.
std::int32_t pixelsToHimetric(int pixels) {
    return static_cast<std::int32_t>((pixels * himetricPerInch + pixelsPerInch / 2) / pixelsPerInch);
}

} // namespace

Picture* pictureLoad(const std::uint8_t* bytes, std::size_t size) {
    if (bytes == nullptr) {
        return nullptr;
    }
    Picture* picture = new (std::nothrow) Picture{};
    if (picture == nullptr) {
        return nullptr;
    }
    const bool isBmp = size >= 2 && bytes[0] == 'B' && bytes[1] == 'M';
    const bool isJpeg = size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8;
    const bool decoded =
        (isBmp && readBmp(bytes, size, picture->image)) || (isJpeg && readJpeg(bytes, size, picture->image));
    if (!decoded) {
        delete picture;
        return nullptr;
    }
    picture->himetricWidth = pixelsToHimetric(picture->image.width);
    picture->himetricHeight = pixelsToHimetric(picture->image.height);
    return picture;
}

void pictureGetSize(const Picture* picture, std::int32_t* himetricWidth, std::int32_t* himetricHeight) {
    *himetricWidth = picture->himetricWidth;
    *himetricHeight = picture->himetricHeight;
}

bool pictureRender(const Picture* picture, GdiDc* dc, int x, int y, int width, int height,
                   std::int32_t sourceX, std::int32_t sourceY, std::int32_t sourceWidth,
                   std::int32_t sourceHeight) {
    GdiBitmapView target;
    if (picture == nullptr || width <= 0 || height <= 0 || sourceWidth == 0 || sourceHeight == 0 ||
        !gdiSelectedBitmapView(dc, &target)) {
        return false;
    }
    const DecodedImage& image = picture->image;
    // Each destination pixel takes the picture pixel under its centre. HIMETRIC y runs upwards from the
    // picture's bottom edge, destination y downwards from the bitmap's top edge.
    const double columnsPerHimetric = static_cast<double>(image.width) / picture->himetricWidth;
    const double rowsPerHimetric = static_cast<double>(image.height) / picture->himetricHeight;
    // Only the part of the destination that lies inside the bitmap is visited.
    const int firstRow = static_cast<int>(std::max<std::int64_t>(0, -std::int64_t{y}));
    const int endRow = static_cast<int>(std::min<std::int64_t>(height, std::int64_t{target.height} - y));
    const int firstColumn = static_cast<int>(std::max<std::int64_t>(0, -std::int64_t{x}));
    const int endColumn = static_cast<int>(std::min<std::int64_t>(width, std::int64_t{target.width} - x));
    // The picture column under each destination column is the same on every row: worked out once.
    std::vector<long> sourceColumns;
    for (int column = firstColumn; column < endColumn; ++column) {
        const double himetricX = sourceX + (column + 0.5) * sourceWidth / width;
        sourceColumns.push_back(std::lround(std::floor(himetricX * columnsPerHimetric)));
    }
    for (int row = firstRow; row < endRow; ++row) {
        const double himetricY = sourceY + (row + 0.5) * sourceHeight / height;
        const long rowFromBottom = std::lround(std::floor(himetricY * rowsPerHimetric));
        if (rowFromBottom < 0 || rowFromBottom >= image.height) {
            continue;
        }
        const std::uint8_t* sourceRow =
            image.rgb.data() + (image.height - 1 - rowFromBottom) * image.width * 3;
        std::uint8_t* targetRow =
            target.pixels + static_cast<std::size_t>(target.height - 1 - (y + row)) * target.width * 4;
        for (int column = firstColumn; column < endColumn; ++column) {
            const long sourceColumn = sourceColumns[column - firstColumn];
            if (sourceColumn < 0 || sourceColumn >= image.width) {
                continue;
            }
            const std::uint8_t* rgb = sourceRow + sourceColumn * 3;
            std::uint8_t* bgrx = targetRow + static_cast<std::size_t>(x + column) * 4;
            bgrx[0] = rgb[2];
            bgrx[1] = rgb[1];
            bgrx[2] = rgb[0];
            bgrx[3] = 0;
        }
    }
    return true;
}

void pictureRelease(Picture* picture) {
    delete picture;
}

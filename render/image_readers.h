// The picture decoders behind picture_decoder_readers.cpp, and the fuzz targets: BMP and JPEG into RGB
// pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Larger pictures are refused before anything is allocated for them.
constexpr int maxPictureSide = 16384;
constexpr std::int64_t maxPicturePixels = 64 * 1024 * 1024;

struct DecodedImage {
    int width;
    int height;
    std::vector<std::uint8_t> rgb; // top row first, three bytes per pixel: red, green, blue
};

// Windows BMP: 1, 4 or 8 bits with a palette, or 24 or 32 bits, uncompressed, either row order.
// False for anything else, for sizes out of range and for data that ends too early.
bool readBmp(const std::uint8_t* bytes, std::size_t size, DecodedImage& image);
// JPEG with one or three components; false for corrupt or truncated data.
bool readJpeg(const std::uint8_t* bytes, std::size_t size, DecodedImage& image);

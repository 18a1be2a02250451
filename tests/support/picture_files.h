// Picture files made in memory for the picture tests: BMP patterns of known colours at every depth, and
// broken BMP and JPEG files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

typedef std::vector<std::uint8_t> Bytes;

struct Colour {
    std::uint8_t r, g, b;
    bool operator==(const Colour&) const = default;
};

constexpr Colour red{255, 0, 0};
constexpr Colour green{0, 255, 0};
constexpr Colour blue{0, 0, 255};
constexpr Colour white{255, 255, 255};
constexpr Colour black{0, 0, 0};
constexpr Colour yellow{255, 255, 0};
constexpr Colour teal{0, 128, 128};
constexpr Colour colours[] = {red, green, blue, white, black, yellow, teal};

// The whole file, or nothing when it cannot be read.
Bytes readFile(const std::string& path);

void put16(Bytes& b, std::size_t at, std::uint32_t v);
void put32(Bytes& b, std::size_t at, std::uint32_t v);

// The colour of pixel (x, y), y from the top, in the test images: as many colours as the depth can hold.
Colour patternColour(int x, int y, int bits);

// A BITMAPINFOHEADER file of the pattern above; palettised depths carry a full 2^bits palette with the
// colours in the order of `colours`. In 32-bit files the fourth byte is not alpha, so it is filled with junk.
Bytes makeBmp(int width, int height, int bits, bool topDown);

// A 24-bit file whose pixels, top row first, are the given colours.
Bytes makeBmpOf(int width, int height, const std::vector<Colour>& topRowFirst);

struct MalformedPicture {
    const char* name;
    Bytes bytes;
};

// BMP files that break their format in every field a reader looks at, and `jpeg` (a whole baseline JPEG
// file) cut short or broken in its segments.
std::vector<MalformedPicture> malformedPictures(const Bytes& jpeg);

// Windows BMP files made in memory for the picture tests.
#include "bmp_file.h"

#include <algorithm>
#include <fstream>
#include <iterator>

// A file that cannot be opened gives empty Bytes, the same as an empty file.
Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Low byte first: 0x1234 is stored as 34 12. The buffer must already reach past `at + 1`, as
// nothing here grows it.
void put16(Bytes& b, std::size_t at, std::uint32_t v) {
    b[at] = v & 0xFF;
    b[at + 1] = (v >> 8) & 0xFF;
}

void put32(Bytes& b, std::size_t at, std::uint32_t v) {
    put16(b, at, v & 0xFFFF);
    put16(b, at + 2, v >> 16);
}

// The count keeps the index within what the depth can store: 0 or 1 at one bit, 0 to 4 at four.
Colour patternColour(int x, int y, int bits) {
    const int count = bits == 1 ? 2 : bits == 4 ? 5 : 7;
    return colours[(x + 2 * y) % count];
}

Bytes makeBmp(int width, int height, int bits, bool topDown) {
    // Rows are padded to whole four-byte units: 5 pixels at 24 bits take 15 bytes, so the stride
    // is 16.
    const std::size_t stride = (std::size_t(width) * bits + 31) / 32 * 4;
    const std::uint32_t paletteEntries = bits <= 8 ? 1u << bits : 0;
    const std::uint32_t offset = 14 + 40 + 4 * paletteEntries;
    Bytes b(offset + stride * height, 0);
    b[0] = 'B';
    b[1] = 'M';
    put32(b, 2, static_cast<std::uint32_t>(b.size()));
    put32(b, 10, offset);
    put32(b, 14, 40);
    put32(b, 18, width);
    // A negative height marks rows stored from the top; it wraps to two's complement in put32.
    put32(b, 22, topDown ? -height : height);
    put16(b, 26, 1);
    put16(b, 28, bits);
    for (std::uint32_t i = 0; i < paletteEntries && i < std::size(colours); ++i) {
        b[54 + 4 * i] = colours[i].b;
        b[54 + 4 * i + 1] = colours[i].g;
        b[54 + 4 * i + 2] = colours[i].r;
    }
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = b.data() + offset + stride * (topDown ? y : height - 1 - y);
        for (int x = 0; x < width; ++x) {
            const Colour c = patternColour(x, y, bits);
            if (bits >= 24) {
                std::uint8_t* p = row + x * (bits / 8);
                p[0] = c.b;
                p[1] = c.g;
                p[2] = c.r;
                if (bits == 32) {
                    p[3] = 0x5A;
                }
            } else {
                // The search always succeeds, since patternColour picks from this same table.
                const int index = static_cast<int>(std::find(std::begin(colours), std::end(colours), c) -
                                                   std::begin(colours));
                const int bit = x * bits;
                // The leftmost pixel takes the highest bits: at 4 bits, x = 0 shifts by 4 and x =
                // 1 by 0. The OR relies on the buffer starting zeroed.
                row[bit / 8] |= index << (8 - bits - bit % 8);
            }
        }
    }
    return b;
}

// Takes the header from makeBmp and overwrites every pattern pixel; `topRowFirst` must hold width
// * height colours.
Bytes makeBmpOf(int width, int height, const std::vector<Colour>& topRowFirst) {
    Bytes b = makeBmp(width, height, 24, false);
    const std::size_t stride = (std::size_t(width) * 24 + 31) / 32 * 4;
    for (int y = 0; y < height; ++y) {
        // No palette at 24 bits, so pixels start at 54, bottom row first.
        std::uint8_t* row = b.data() + 54 + stride * (height - 1 - y);
        for (int x = 0; x < width; ++x) {
            const Colour c = topRowFirst[std::size_t(y) * width + x];
            row[x * 3] = c.b;
            row[x * 3 + 1] = c.g;
            row[x * 3 + 2] = c.r;
        }
    }
    return b;
}

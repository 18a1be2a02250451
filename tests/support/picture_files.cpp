// Picture files made in memory for the picture tests.
#include "picture_files.h"

#include <algorithm>
#include <fstream>
#include <iterator>

// Builds BMP files byte by byte, and derives malformed ones from them and from a given JPEG by
// changing fields or cutting bytes. makeBmp lays out a 14-byte file header, a 40-byte information
// header, a palette for up to 8 bits, and the rows; makeBmpOf reuses that file and replaces its
// pixels. The fixed offsets in malformedPictures refer to this layout. Pixels follow
// patternColour, so the expected colour at a position can be worked out without decoding.
Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A path that cannot be opened yields no characters, so the result is empty.
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Low byte first, as BMP stores its fields: 0x1234 becomes 0x34, 0x12. The bytes must already
// exist, as nothing is grown or checked.
void put16(Bytes& b, std::size_t at, std::uint32_t v) {
    b[at] = v & 0xFF;
    b[at + 1] = (v >> 8) & 0xFF;
}

void put32(Bytes& b, std::size_t at, std::uint32_t v) {
    put16(b, at, v & 0xFFFF);
    put16(b, at + 2, v >> 16);
}

Colour patternColour(int x, int y, int bits) {
    // Keeps the index within the palette. With five or seven colours each row starts two colours
    // further on; with two, the 2 * y term drops out and all rows are alike.
    const int count = bits == 1 ? 2 : bits == 4 ? 5 : 7;
    return colours[(x + 2 * y) % count];
}

Bytes makeBmp(int width, int height, int bits, bool topDown) {
    // Rows are padded to a multiple of four bytes: 3 pixels of 24 bits are 72 bits, and (72 + 31)
    // / 32 * 4 gives 12.
    const std::size_t stride = (std::size_t(width) * bits + 31) / 32 * 4;
    const std::uint32_t paletteEntries = bits <= 8 ? 1u << bits : 0;
    // At 8 bits the 256 palette entries put the pixels at 1078; at 24 and 32 bits there is no
    // palette and they start at 54.
    const std::uint32_t offset = 14 + 40 + 4 * paletteEntries;
    // Fields not written below stay zero, among them the compression at 30 and the number of
    // colours used at 46, which then means the full palette.
    Bytes b(offset + stride * height, 0);
    b[0] = 'B';
    b[1] = 'M';
    put32(b, 2, static_cast<std::uint32_t>(b.size()));
    put32(b, 10, offset);
    put32(b, 14, 40);
    put32(b, 18, width);
    // A negative height marks rows stored from the top down; -2 is written as 0xFFFFFFFE.
    put32(b, 22, topDown ? -height : height);
    put16(b, 26, 1);
    put16(b, 28, bits);
    // A 1-bit palette has room for two colours only, and entries past the end of colours stay
    // black.
    for (std::uint32_t i = 0; i < paletteEntries && i < std::size(colours); ++i) {
        b[54 + 4 * i] = colours[i].b;
        b[54 + 4 * i + 1] = colours[i].g;
        b[54 + 4 * i + 2] = colours[i].r;
    }
    for (int y = 0; y < height; ++y) {
        // y counts from the top of the picture, while a bottom-up file stores the last row first:
        // with height 2, y 0 goes to stored row 1.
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
                // The palette was filled in the order of colours, so a position there is also the
                // palette index.
                const int index = static_cast<int>(std::find(std::begin(colours), std::end(colours), c) -
                                                   std::begin(colours));
                const int bit = x * bits;
                // Pixels fill a byte from its high bits down: at 4 bits, x 1 has bit 4 and shift
                // 0, the low half. The OR relies on the buffer starting zeroed.
                row[bit / 8] |= index << (8 - bits - bit % 8);
            }
        }
    }
    return b;
}

Bytes makeBmpOf(int width, int height, const std::vector<Colour>& topRowFirst) {
    // Supplies the headers and the zero padding; every pattern pixel is overwritten below.
    // topRowFirst must hold width * height colours.
    Bytes b = makeBmp(width, height, 24, false);
    const std::size_t stride = (std::size_t(width) * 24 + 31) / 32 * 4;
    for (int y = 0; y < height; ++y) {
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

namespace {

Bytes base8() {
    return makeBmp(4, 2, 8, false);
}

Bytes base24() {
    return makeBmp(4, 2, 24, false);
}

// Offset of the first marker `code` in a JPEG file, walking the segments from the start.
std::size_t jpegSegment(const Bytes& b, std::uint8_t code) {
    // Starts after the two-byte start marker. A segment's length counts its own two bytes but not
    // the marker, hence the 2 added for each step.
    std::size_t at = 2;
    while (at + 4 <= b.size() && b[at] == 0xFF && b[at + 1] != code) {
        at += 2 + (b[at + 2] << 8 | b[at + 3]);
    }
    // Without the marker this is just where the walk stopped, so callers need a JPEG that has it.
    return at;
}

} // namespace

std::vector<MalformedPicture> malformedPictures(const Bytes& jpeg) {
    // Each lambda is called on the spot and changes its own copy, so the cases do not affect one
    // another.
    return {
        {"empty", [&] { return Bytes{}; }()},
        {"neither BMP nor JPEG", [&] { return Bytes{0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0, 0, 13}; }()},
        {"wrong magic",
         [&] {
             Bytes b = base24();
             b[1] = 'N';
             return b;
         }()},
        {"cut inside the header",
         [&] {
             Bytes b = base24();
             b.resize(40);
             return b;
         }()},
        {"header size below forty",
         [&] {
             Bytes b = base24();
             put32(b, 14, 12);
             return b;
         }()},
        {"header size past the end",
         [&] {
             Bytes b = base24();
             put32(b, 14, 0xFFFFFFF0u);
             return b;
         }()},
        {"zero width",
         [&] {
             Bytes b = base24();
             put32(b, 18, 0);
             return b;
         }()},
        {"negative width",
         [&] {
             Bytes b = base24();
             put32(b, 18, static_cast<std::uint32_t>(-4));
             return b;
         }()},
        {"zero height",
         [&] {
             Bytes b = base24();
             put32(b, 22, 0);
             return b;
         }()},
        {"most negative height",
         [&] {
             Bytes b = base24();
             // As a signed number this is -2^31, whose negation does not fit in 32 bits.
             put32(b, 22, 0x80000000u);
             return b;
         }()},
        {"width past the side limit, data present", [&] { return makeBmp(16385, 1, 24, false); }()},
        {"height past the side limit",
         [&] {
             Bytes b = makeBmp(1, 16385, 8, true);
             return b;
         }()},
        {"more pixels than the limit",
         [&] {
             Bytes b = base24();
             // Each side is below the 16385 used above, so it is the product, 2^27 pixels, that is
             // too large.
             put32(b, 18, 16384);
             put32(b, 22, 8192);
             return b;
         }()},
        {"width near 2^31",
         [&] {
             Bytes b = base24();
             put32(b, 18, 0x7FFFFFFF);
             return b;
         }()},
        {"two planes",
         [&] {
             Bytes b = base24();
             put16(b, 26, 2);
             return b;
         }()},
        {"sixteen bits",
         [&] {
             Bytes b = base24();
             put16(b, 28, 16);
             return b;
         }()},
        {"run-length compression",
         [&] {
             Bytes b = base8();
             put32(b, 30, 1);
             return b;
         }()},
        {"bit-field compression",
         [&] {
             Bytes b = base24();
             put32(b, 30, 3);
             return b;
         }()},
        {"palette of 257 entries",
         [&] {
             Bytes b = base8();
             put32(b, 46, 257);
             return b;
         }()},
        {"palette of 257 entries, all present",
         [&] {
             Bytes b = base8();
             // Goes in right after the 256 entries, so the extra one is really present and the
             // pixels move from 1078 to 1082.
             b.insert(b.begin() + 1078, 4, 0);
             put32(b, 10, 1082);
             put32(b, 46, 257);
             return b;
         }()},
        {"palette of 2^32 - 1 entries",
         [&] {
             Bytes b = base8();
             put32(b, 46, 0xFFFFFFFFu);
             return b;
         }()},
        {"palette index past the colours used",
         [&] {
             Bytes b = base8();
             // The 4 by 2 pattern uses indices 0 to 5, so those from 2 up lie outside the two
             // colours declared.
             put32(b, 46, 2);
             return b;
         }()},
        {"pixel offset past the end",
         [&] {
             Bytes b = base24();
             put32(b, 10, static_cast<std::uint32_t>(b.size() + 1));
             return b;
         }()},
        {"pixel offset that wraps",
         [&] {
             Bytes b = base24();
             put32(b, 10, 0xFFFFFFFFu);
             return b;
         }()},
        {"pixel offset inside the palette",
         [&] {
             Bytes b = base8();
             put32(b, 10, 54 + 16);
             return b;
         }()},
        {"pixel data one byte short",
         [&] {
             Bytes b = base24();
             b.pop_back();
             return b;
         }()},
        {"JPEG start marker only",
         [&] {
             return Bytes{0xFF, 0xD8};
         }()},
        {"JPEG cut before its scan",
         [&] {
             Bytes b = jpeg;
             // 0xDA is the start of the scan; everything from that marker on is dropped and the
             // header segments stay.
             b.resize(jpegSegment(b, 0xDA));
             return b;
         }()},
        {"JPEG cut halfway through its scan",
         [&] { return Bytes(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(jpeg.size() / 2)); }()},
        {"JPEG without its end marker",
         [&] {
             Bytes b = jpeg;
             b.resize(b.size() - 2);
             return b;
         }()},
        {"JPEG with a marker inside its scan",
         [&] {
             Bytes b = jpeg;
             const std::size_t middle = b.size() / 2;
             // Plants an end-of-image marker among the data while the file keeps its length.
             b[middle] = 0xFF;
             b[middle + 1] = 0xD9;
             return b;
         }()},
        {"JPEG with 12-bit samples",
         [&] {
             Bytes b = jpeg;
             // After two marker bytes and two length bytes comes the frame header's sample
             // precision.
             b[jpegSegment(b, 0xC0) + 4] = 12;
             return b;
         }()},
        {"JPEG with no components",
         [&] {
             Bytes b = jpeg;
             // The component count follows the precision byte and two bytes each of height and
             // width, so it is at 9.
             b[jpegSegment(b, 0xC0) + 9] = 0;
             return b;
         }()},
    };
}

// Our Windows BMP reader, checking every size and offset; the picture decoder and its fuzz target call it.
#include "image_readers.h"

namespace {

// Decodes an uncompressed BMP from memory into rows of RGB bytes, top row first. readBmp checks
// the headers, the picture's sides, the palette and the pixel range against the buffer size before
// it allocates, so inside the copying loops only palette indices still need a test.
constexpr std::size_t fileHeaderSize = 14;
constexpr std::uint32_t infoHeaderSize = 40; // BITMAPINFOHEADER; the later versions only add fields after it
constexpr std::uint32_t largestHeaderSize = 124; // BITMAPV5HEADER
constexpr std::uint32_t compressionNone = 0;     // BI_RGB
constexpr std::uint32_t maxPaletteEntries = 256;

std::uint32_t read16(const std::uint8_t* p) {
    return p[0] | p[1] << 8;
}

std::uint32_t read32(const std::uint8_t* p) {
    // Each byte is widened before its shift: a top byte of 0x80 or more shifted by 24 would not
    // fit a signed int.
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

bool supportedBitCount(std::uint32_t bits) {
    return bits == 1 || bits == 4 || bits == 8 || bits == 24 || bits == 32;
}

} // namespace

bool readBmp(const std::uint8_t* bytes, std::size_t size, DecodedImage& image) {
    if (size < fileHeaderSize + infoHeaderSize || bytes[0] != 'B' || bytes[1] != 'M') {
        return false;
    }
    const std::uint64_t pixelOffset = read32(bytes + 10);
    const std::uint8_t* info = bytes + fileHeaderSize;
    const std::uint32_t headerSize = read32(info);
    // The header size is bounded before it is added, so the sum stays small.
    if (headerSize < infoHeaderSize || headerSize > largestHeaderSize || fileHeaderSize + headerSize > size) {
        return false;
    }
    const std::int32_t width = static_cast<std::int32_t>(read32(info + 4));
    const std::int32_t signedHeight = static_cast<std::int32_t>(read32(info + 8));
    const std::uint32_t planes = read16(info + 12);
    const std::uint32_t bits = read16(info + 14);
    const std::uint32_t compression = read32(info + 16);
    const std::uint32_t colorsUsed = read32(info + 32);
    if (planes != 1 || !supportedBitCount(bits) || compression != compressionNone) {
        return false;
    }
    // A negative height means the rows run from the top; the most negative value has no positive twin.
    const bool topDown = signedHeight < 0;
    const std::int64_t height = topDown ? -static_cast<std::int64_t>(signedHeight) : signedHeight;
    if (width <= 0 || height <= 0 || width > maxPictureSide || height > maxPictureSide ||
        width * height > maxPicturePixels) {
        return false;
    }

    std::uint32_t paletteEntries = 0;
    if (bits <= 8) {
        // Zero colours used means a full palette, 16 entries at 4 bits. At 24 and 32 bits the
        // count stays 0 and no palette space is required.
        paletteEntries = colorsUsed == 0 ? 1u << bits : colorsUsed;
    }
    if (colorsUsed > maxPaletteEntries) {
        return false;
    }
    const std::uint64_t paletteOffset = fileHeaderSize + headerSize;
    const std::uint64_t paletteEnd = paletteOffset + 4ull * paletteEntries;
    // Rows are padded to whole 4-byte units: 5 pixels at 24 bits are 120 bits, (120 + 31) / 32 = 4
    // units, so 16 bytes for 15 of data.
    const std::uint64_t stride = (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4;
    // The offset is compared with size before the subtraction, which is unsigned and would
    // otherwise wrap.
    if (paletteEnd > pixelOffset || pixelOffset > size || stride * height > size - pixelOffset) {
        return false;
    }

    image.width = width;
    image.height = static_cast<int>(height);
    image.rgb.assign(static_cast<std::size_t>(width) * height * 3, 0);
    const std::uint8_t* palette = bytes + paletteOffset;
    for (std::int64_t row = 0; row < height; ++row) {
        // Files usually store the bottom row first: with a height of 3, output row 0 reads file
        // row 2.
        const std::int64_t fileRow = topDown ? row : height - 1 - row;
        const std::uint8_t* source = bytes + pixelOffset + fileRow * stride;
        std::uint8_t* target = image.rgb.data() + row * width * 3;
        for (std::int32_t x = 0; x < width; ++x, target += 3) {
            const std::uint8_t* bgr;
            if (bits == 24 || bits == 32) {
                bgr = source + x * (bits / 8);
            } else {
                const std::uint32_t bitPosition = x * bits;
                // The leftmost pixel sits in the highest bits. At 4 bits, x = 0 shifts by 4 and x
                // = 1 by 0.
                const std::uint32_t shift = 8 - bits - bitPosition % 8;
                const std::uint32_t index = (source[bitPosition / 8] >> shift) & ((1u << bits) - 1);
                // A short palette can be overrun by an index. By now the image is sized and partly
                // filled, so its contents mean nothing when the result is false.
                if (index >= paletteEntries) {
                    return false;
                }
                bgr = palette + 4 * index;
            }
            // Pixels and palette entries are both stored blue first; a fourth byte, where there is
            // one, is ignored.
            target[0] = bgr[2];
            target[1] = bgr[1];
            target[2] = bgr[0];
        }
    }
    return true;
}

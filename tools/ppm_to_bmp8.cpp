// Turns a binary PPM (P6, maxval 255) into an 8-bit palettised, uncompressed, bottom-up BMP; make-pictures
// runs it. The palette is fixed: a grey ramp from black to white and a ramp from white to pure green (0, 255,
// 0), which holds every colour that black or green text smoothed onto white can take.
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

// greyEntries and the green ramp share these 256 slots, so each index fits the single byte a pixel
// gets.
constexpr int paletteSize = 256;
constexpr int greyEntries = 128;
constexpr int fileHeaderSize = 14;
constexpr int infoHeaderSize = 40;

struct Rgb {
    int r, g, b;
};

std::vector<Rgb> makePalette() {
    std::vector<Rgb> palette;
    for (int i = 0; i < greyEntries; ++i) {
        // Adding half the divisor rounds to nearest: i = 1 gives 318 / 127 = 2, and i = 127 gives
        // exactly 255, so the ramp ends on white.
        const int v = (i * 255 + (greyEntries - 1) / 2) / (greyEntries - 1);
        palette.push_back({v, v, v});
    }
    const int greenEntries = paletteSize - greyEntries;
    // Starts at 1 because white is already entry 127. The first green entry is (253, 255, 253),
    // and j = 128 brings v to 0 for pure green at index 255.
    for (int j = 1; j <= greenEntries; ++j) {
        const int v = 255 - (j * 255 + greenEntries / 2) / greenEntries;
        palette.push_back({v, 255, v});
    }
    return palette;
}

int nearestEntry(const std::vector<Rgb>& palette, Rgb c) {
    int best = 0;
    // Negative means nothing has been compared yet, so entry 0 is always taken first.
    long bestDistance = -1;
    for (int i = 0; i < paletteSize; ++i) {
        const long dr = c.r - palette[i].r, dg = c.g - palette[i].g, db = c.b - palette[i].b;
        const long d = dr * dr + dg * dg + db * db;
        // Strict comparison leaves a tie with the lower index: (1, 1, 1) is equally far from
        // entries 0 and 1 and gets 0.
        if (bestDistance < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

// Low byte first, the order BMP needs whatever the host's own. put32 builds on it, so 1078 (0x436)
// comes out as 36 04 00 00.
void put16(std::vector<std::uint8_t>& out, unsigned v) {
    out.push_back(v & 0xFF);
    out.push_back((v >> 8) & 0xFF);
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

bool readPpm(FILE* in, int& width, int& height, std::vector<Rgb>& pixels) {
    int maxval = 0;
    // The fgetc takes the one whitespace byte after maxval; left unread, it would become the first
    // red sample and shift all the others. A header with a # comment fails the match and is
    // refused.
    if (std::fscanf(in, "P6 %d %d %d", &width, &height, &maxval) != 3 || maxval != 255 || width <= 0 ||
        height <= 0 || std::fgetc(in) == EOF) {
        return false;
    }
    pixels.resize(static_cast<std::size_t>(width) * height);
    for (Rgb& p : pixels) {
        const int r = std::fgetc(in), g = std::fgetc(in), b = std::fgetc(in);
        // Blue is read last, so a file that ends anywhere within the pixel shows up here.
        if (b == EOF) {
            return false;
        }
        p = {r, g, b};
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s input.ppm output.bmp\n", argv[0]);
        return 2;
    }
    FILE* in = std::fopen(argv[1], "rb");
    int width = 0, height = 0;
    std::vector<Rgb> pixels;
    const bool read = in && readPpm(in, width, height, pixels);
    if (in) {
        std::fclose(in);
    }
    if (!read) {
        std::fprintf(stderr, "%s: not a binary PPM with maxval 255\n", argv[1]);
        return 1;
    }

    const std::vector<Rgb> palette = makePalette();
    // BMP rows are padded to a multiple of 4 bytes: width 5 gives 8, width 4 stays 4.
    const int stride = (width + 3) / 4 * 4;
    const std::uint32_t offset = fileHeaderSize + infoHeaderSize + 4 * paletteSize;
    const std::uint32_t fileSize = offset + static_cast<std::uint32_t>(stride) * height;

    std::vector<std::uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    put32(out, fileSize);
    put32(out, 0);
    put32(out, offset);
    put32(out, infoHeaderSize);
    put32(out, width);
    // A positive height declares the rows bottom-up, which the pixel loop must match by starting
    // at the last row.
    put32(out, height);
    put16(out, 1);
    put16(out, 8);
    put32(out, 0);
    put32(out, static_cast<std::uint32_t>(stride) * height);
    put32(out, 3780); // 96 dpi in pixels per metre
    put32(out, 3780);
    put32(out, paletteSize);
    put32(out, 0);
    for (const Rgb& c : palette) {
        // Palette entries are stored blue, green, red, then a reserved zero.
        out.push_back(c.b);
        out.push_back(c.g);
        out.push_back(c.r);
        out.push_back(0);
    }
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < stride; ++x) {
            out.push_back(x < width ? nearestEntry(palette, pixels[static_cast<std::size_t>(y) * width + x])
                                    : 0);
        }
    }

    FILE* file = std::fopen(argv[2], "wb");
    // fclose flushes what is still buffered, so a full disk may only show in its result.
    if (!file || std::fwrite(out.data(), 1, out.size(), file) != out.size() || std::fclose(file) != 0) {
        std::fprintf(stderr, "%s: cannot write\n", argv[2]);
        return 1;
    }
    return 0;
}

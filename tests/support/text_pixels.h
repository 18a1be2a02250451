// Where a pixel of drawn text lies between the white cell and the full text colour; the text services
// suites of every backend read glyph edges with it.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

enum class Kind { Background, Full, Blend, Other };

inline Kind kindOf(const std::uint8_t* pixel, std::array<std::uint8_t, 4> full) {
    constexpr std::array<std::uint8_t, 4> white = {0xFF, 0xFF, 0xFF, 0x00};
    if (std::memcmp(pixel, white.data(), 4) == 0) {
        return Kind::Background;
    }
    if (std::memcmp(pixel, full.data(), 4) == 0) {
        return Kind::Full;
    }
    if (pixel[3] != 0) {
        return Kind::Other;
    }
    // On the line from white to the colour every channel has moved by the same fraction t.
    double t = -1;
    for (int i = 0; i < 3; ++i) {
        if (full[i] == 0xFF) {
            if (pixel[i] != 0xFF) {
                return Kind::Other;
            }
            continue;
        }
        const double moved = (255.0 - pixel[i]) / (255.0 - full[i]);
        if (t >= 0 && std::abs(moved - t) > 0.02) {
            return Kind::Other;
        }
        t = moved;
    }
    return t > 0 && t < 1 ? Kind::Blend : Kind::Other;
}

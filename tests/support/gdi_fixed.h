// A fixed-metric stand-in for the text and bitmap services, linked into the layout tests instead of a
// real backend: every character is 10 pixels wide, every line 16 high (or as high as the selected font),
// and text calls are recorded.
#pragma once

#include "render/gdi.h"

#include <string>
#include <vector>

constexpr int fixedCharWidth = 10;
constexpr int fixedLineHeight = 16;

enum class FixedCallKind { TextOut, Justification };

struct FixedCall {
    FixedCallKind kind;
    int x;            // TextOut
    int y;            // TextOut
    std::string text; // TextOut: exactly the bytes drawn
    int width;        // TextOut: the drawn run's width, justification included
    int extra;        // Justification
    int breaks;       // Justification
};

// Every text and justification call since the last fixedGdiReset, in order.
extern std::vector<FixedCall> fixedGdiCalls;

void fixedGdiReset();
// Only the TextOut calls, in order.
std::vector<FixedCall> fixedGdiTextOuts();

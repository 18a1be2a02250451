// Greedy line breaking: measures candidate runs in the device context's font and draws each line in place.
// Called by renderTextToCanvas for the score labels and the winner banner.
#include "layout.h"

namespace {

TextSize measure(GdiDc* dc, const char* run, int length) {
    TextSize size{0, 0};
    gdiGetTextExtent(dc, run, length, &size);
    return size;
}

// The longest prefix of the run at `start` that stays narrower than `width`; it may be empty.
const char* cutWord(GdiDc* dc, const char* start, int width) {
    int kept = 0;
    while (start[kept] != '\0' && measure(dc, start, kept + 1).width < width) {
        ++kept;
    }
    return start + kept;
}

// Where the line that begins at `start` ends (one past its last drawn character).
const char* findLineEnd(GdiDc* dc, const char* start, int width) {
    const char* stepBegin = start;
    bool ended = false;
    for (;;) {
        const char* space = stepBegin;
        while (*space != '\0' && *space != ' ') {
            ++space;
        }
        if (*space == '\0') {
            ended = true; // the text ends inside its last word
            break;
        }
        const char* stepEnd = space + 1;
        const int runWidth = measure(dc, start, static_cast<int>(stepEnd - start)).width;
        if (*stepEnd == '\0') {
            ended = true;
            break;
        }
        if (runWidth >= width) {
            break;
        }
        stepBegin = stepEnd;
    }

    const char* trimmed = stepBegin;
    while (trimmed > start && trimmed[-1] == ' ') {
        --trimmed;
    }

    if (!ended) {
        return trimmed > start ? trimmed : cutWord(dc, start, width);
    }
    const char* textEnd = stepBegin;
    while (*textEnd != '\0') {
        ++textEnd;
    }
    if (textEnd == start) {
        return start;
    }
    // The final character may overhang the rectangle: only the rest of the remainder has to fit.
    if (measure(dc, start, static_cast<int>(textEnd - start) - 1).width < width) {
        return textEnd;
    }
    return trimmed > start ? trimmed : cutWord(dc, start, width);
}

int countSpaces(const char* start, const char* end) {
    int spaces = 0;
    for (const char* c = start; c < end; ++c) {
        spaces += *c == ' ';
    }
    return spaces;
}

} // namespace

void layoutText(const char* text, GdiDc* dc, const TextRect& rect, TextAlign align) {
    const int width = rect.right - rect.left;
    int y = rect.top;
    const char* position = text;
    for (;;) {
        while (*position == ' ') {
            ++position;
        }
        const char* start = position;
        const char* end = findLineEnd(dc, start, width);
        const int length = static_cast<int>(end - start);
        const TextSize size = measure(dc, start, length);

        int x = rect.left;
        switch (align) {
        case TextAlign::Left:
            break;
        case TextAlign::Right:
            x = rect.right - size.width;
            break;
        case TextAlign::Center:
            x = (rect.right - size.width + rect.left) / 2;
            break;
        case TextAlign::Justify:
            if (*end != '\0') {
                const int spaces = countSpaces(start, end);
                if (spaces > 0) {
                    gdiSetTextJustification(dc, width - size.width, spaces);
                }
            }
            break;
        }
        gdiTextOut(dc, x, y, start, length);
        gdiSetTextJustification(dc, 0, 0);

        y += size.height;
        if (*end == '\0' || y >= rect.bottom - size.height) {
            return;
        }
        position = end;
    }
}

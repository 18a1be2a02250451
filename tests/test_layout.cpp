// Line breaking and placement of layoutText on the fixed-metric device (10 pixels a character, 16 a line).
#include "render/layout.h"
#include "tests/support/gdi_fixed.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

// The text's NUL is the last readable byte: the page after it is inaccessible, so a read past the end
// of the text crashes the test instead of going unnoticed.
class GuardedText {
  public:
    // The text is copied against the end of the first page. With 4096-byte pages "abcde" starts at
    // offset 4096 - 6 = 4090 and its NUL lands on 4095. The text with its NUL must fit in one
    // page, since a longer one would put chars before base.
    explicit GuardedText(const std::string& text) {
        // mapTwoPages also sets pageSize, so it has to run before the next line computes with it.
        base = mapTwoPages();
        chars = base + pageSize - (text.size() + 1);
        std::memcpy(chars, text.c_str(), text.size() + 1);
    }
    ~GuardedText() { unmapTwoPages(); }
    // A copy would hold the same base, and both destructors would then release the one mapping.
    GuardedText(const GuardedText&) = delete;
    GuardedText& operator=(const GuardedText&) = delete;
    const char* c_str() const { return chars; }

  private:
    std::size_t pageSize;
    // Kept apart from chars because the mapping can only be released from its start, while the
    // text begins somewhere inside the first page.
    char* base;
    char* chars;

#ifdef _WIN32
    char* mapTwoPages() {
        SYSTEM_INFO system;
        GetSystemInfo(&system);
        pageSize = system.dwPageSize;
        void* mapped = VirtualAlloc(nullptr, 2 * pageSize, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
        // An EXPECT rather than an ASSERT, because gtest's ASSERT macros return without a value
        // and this function has to return a pointer.
        EXPECT_NE(mapped, nullptr);
        DWORD previous = 0;
        EXPECT_TRUE(
            VirtualProtect(static_cast<char*>(mapped) + pageSize, pageSize, PAGE_NOACCESS, &previous));
        return static_cast<char*>(mapped);
    }
    void unmapTwoPages() {
        // MEM_RELEASE gives back the whole reservation and requires a size of 0 together with the
        // address VirtualAlloc returned.
        VirtualFree(base, 0, MEM_RELEASE);
    }
#else
    char* mapTwoPages() {
        pageSize = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        void* mapped =
            mmap(nullptr, 2 * pageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        EXPECT_NE(mapped, MAP_FAILED);
        // Protection works on whole pages, which is why the text is pushed up to the page boundary
        // instead of the boundary being moved to the text.
        EXPECT_EQ(mprotect(static_cast<char*>(mapped) + pageSize, pageSize, PROT_NONE), 0);
        return static_cast<char*>(mapped);
    }
    void unmapTwoPages() {
        munmap(base, 2 * pageSize);
    }
#endif
};

struct Line {
    std::string text;
    int x;
    int y;
};

// Lays the text out on a fresh device and returns what was drawn.
std::vector<FixedCall> layOut(const std::string& text, TextRect rect, TextAlign align) {
    // Has to outlive the layoutText call, which reads the text through a plain pointer into the
    // mapping.
    GuardedText guarded(text);
    GdiDc* dc = gdiCreateMemoryDc();
    fixedGdiReset();
    layoutText(guarded.c_str(), dc, rect, align);
    gdiDeleteDc(dc);
    // Returned by value, so a later layout, which starts with a reset, leaves the caller's calls
    // as they were.
    return fixedGdiCalls;
}

// Keeps the text-out calls in drawing order and drops the justification calls, so index i is the
// i-th line drawn.
std::vector<Line> drawnLines(const std::vector<FixedCall>& calls) {
    std::vector<Line> lines;
    for (const FixedCall& call : calls) {
        if (call.kind == FixedCallKind::TextOut) {
            lines.push_back({call.text, call.x, call.y});
        }
    }
    return lines;
}

void expectLines(const std::vector<Line>& actual, const std::vector<Line>& expected) {
    // A different count returns from this helper before the loop could index past the shorter
    // vector. Only the helper ends, and the calling test goes on.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("line " + std::to_string(i));
        EXPECT_EQ(actual[i].text, expected[i].text);
        EXPECT_EQ(actual[i].x, expected[i].x);
        EXPECT_EQ(actual[i].y, expected[i].y);
    }
}

// Every drawn line is followed at once by a cancelled justification, and nothing else is called.
void expectPlainLines(const std::vector<FixedCall>& calls) {
    // An even count also makes the access to calls[i + 1] below valid for the last pair.
    ASSERT_EQ(calls.size() % 2, 0u);
    for (std::size_t i = 0; i < calls.size(); i += 2) {
        EXPECT_EQ(calls[i].kind, FixedCallKind::TextOut);
        EXPECT_EQ(calls[i + 1].kind, FixedCallKind::Justification);
        EXPECT_EQ(calls[i + 1].extra, 0);
        EXPECT_EQ(calls[i + 1].breaks, 0);
    }
}

// Ten characters wide. At 16 pixels a line it takes three lines, at y 0, 16 and 32.
constexpr TextRect exampleRect{0, 0, 100, 64};

struct ExampleLine {
    std::string text;
    int y;
    // The expected x for each alignment. "jk" is 20 pixels wide in a width of 100, so it starts at
    // 0, at 100 - 20 = 80, or at 80 / 2 = 40.
    int left, right, center;
};

struct Example {
    std::string text;
    std::vector<ExampleLine> lines;
};

// An inner line stays short of the full width, while the last one may fill it: "abcdefghijk" is
// cut after nine characters, yet "abcdefghij" stands whole. "a b c d" ends at 70 pixels because
// "e" with the space after it would reach 100. In that same text "m n" is not drawn, as it would
// need a fourth line.
const std::vector<Example> examples = {
    {"abcde", {{"abcde", 0, 0, 50, 25}}},
    {"abcdefghij", {{"abcdefghij", 0, 0, 0, 0}}},
    {"abcdefghijk", {{"abcdefghi", 0, 0, 10, 5}, {"jk", 16, 0, 80, 40}}},
    {"abcdefghijklmno", {{"abcdefghi", 0, 0, 10, 5}, {"jklmno", 16, 0, 40, 20}}},
    {"abcdefghij xyz", {{"abcdefghi", 0, 0, 10, 5}, {"j xyz", 16, 0, 50, 25}}},
    {"abcdefghi xyz", {{"abcdefghi", 0, 0, 10, 5}, {"xyz", 16, 0, 70, 35}}},
    {"ab cd", {{"ab cd", 0, 0, 50, 25}}},
    {"abcd efghi", {{"abcd efghi", 0, 0, 0, 0}}},
    {"abcd efghij", {{"abcd", 0, 0, 60, 30}, {"efghij", 16, 0, 40, 20}}},
    {"abc defg hij", {{"abc defg", 0, 0, 20, 10}, {"hij", 16, 0, 70, 35}}},
    {"ab cd  ", {{"ab cd  ", 0, 0, 30, 15}}},
    {"abcdefgh   ", {{"abcdefgh", 0, 0, 20, 10}, {"", 16, 0, 100, 50}}},
    {"a b c d e f g h i j k l m n",
     {{"a b c d", 0, 0, 30, 15}, {"e f g h", 16, 0, 30, 15}, {"i j k l", 32, 0, 30, 15}}},
    // Edge cases beyond the worked table.
    {"  ab", {{"ab", 0, 0, 80, 40}}},
    {"abcdefgh     ij", {{"abcdefgh", 0, 0, 20, 10}, {"ij", 16, 0, 80, 40}}},
    {"x abcdefghijklmnopqrstu v",
     {{"x", 0, 0, 90, 45}, {"abcdefghi", 16, 0, 10, 5}, {"jklmnopqr", 32, 0, 10, 5}}},
    // The text ends right after a space: the last word, measured with it, breaks the line before it.
    {"abcd efghij ", {{"abcd", 0, 0, 60, 30}, {"efghij ", 16, 0, 30, 15}}},
    // A tab is a word character like any other.
    {"abcd\tefghij", {{"abcd\tefgh", 0, 0, 10, 5}, {"ij", 16, 0, 80, 40}}},
    {"", {{"", 0, 0, 100, 50}}},
    {"    ", {{"", 0, 0, 100, 50}}},
};

TEST(LayoutText, WorkedExamplesForLeftRightAndCenter) {
    for (const Example& example : examples) {
        for (TextAlign align : {TextAlign::Left, TextAlign::Right, TextAlign::Center}) {
            SCOPED_TRACE("'" + example.text + "' align " + std::to_string(static_cast<int>(align)));
            std::vector<Line> expected;
            for (const ExampleLine& line : example.lines) {
                const int x = align == TextAlign::Left    ? line.left
                              : align == TextAlign::Right ? line.right
                                                          : line.center;
                expected.push_back({line.text, x, line.y});
            }
            const std::vector<FixedCall> calls = layOut(example.text, exampleRect, align);
            expectLines(drawnLines(calls), expected);
            // These three alignments only move x, so no call may set a spread.
            expectPlainLines(calls);
        }
    }
}

TEST(LayoutText, RectangleOffsetsPlaceLinesFromLeftAndTop) {
    // Again 100 wide and 64 high, so the breaks match the table and only the origin differs.
    // Right-aligned, "abcd" starts at 20 + 100 - 40 = 80, and centered at 20 + 60 / 2 = 50.
    const TextRect rect{20, 8, 120, 72};
    struct Case {
        TextAlign align;
        std::vector<Line> lines;
    };
    const std::vector<Case> cases = {
        {TextAlign::Left, {{"abcd", 20, 8}, {"efghij", 20, 24}}},
        {TextAlign::Right, {{"abcd", 80, 8}, {"efghij", 60, 24}}},
        {TextAlign::Center, {{"abcd", 50, 8}, {"efghij", 40, 24}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.align));
        expectLines(drawnLines(layOut("abcd efghij", rect, c.align)), c.lines);
    }
}

TEST(LayoutText, LastWordMayOverhangByLessThanItsFinalCharacter) {
    // Nine characters take 90 of the 95 pixels, so the tenth begins inside the rectangle and ends
    // 5 pixels beyond it. That puts the right-aligned line at 95 - 100 = -5.
    const TextRect rect{0, 0, 95, 64};
    struct Case {
        TextAlign align;
        int x;
    };
    // Center: (95 - 100 + 0) / 2 truncates toward zero to -2, not -3.
    for (const Case& c :
         {Case{TextAlign::Left, 0}, Case{TextAlign::Right, -5}, Case{TextAlign::Center, -2}}) {
        SCOPED_TRACE(static_cast<int>(c.align));
        const std::vector<FixedCall> calls = layOut("abcdefghij", rect, c.align);
        expectLines(drawnLines(calls), {{"abcdefghij", c.x, 0}});
        // The full 100 pixels show that the line was drawn whole and not trimmed to the 95
        // available. Without justification the first call is the text itself.
        EXPECT_EQ(calls[0].width, 100);
    }
}

TEST(LayoutText, StopRuleDrawsOnlyLinesEndingAboveBottom) {
    struct Case {
        int bottom;
        std::size_t lines;
    };
    // After a line at y the next one is drawn only when y + 16 < bottom - 16 + 16.
    for (const Case& c : {Case{15, 1}, Case{0, 1}, Case{48, 2}, Case{49, 3}, Case{64, 3}, Case{65, 4}}) {
        SCOPED_TRACE(c.bottom);
        const TextRect rect{0, 0, 100, c.bottom};
        // Sixteen letters at four a line make exactly four lines, so the text does not run out
        // before the largest case is met.
        EXPECT_EQ(drawnLines(layOut("a b c d e f g h i j k l m n o p", rect, TextAlign::Left)).size(),
                  c.lines);
    }
}

TEST(LayoutText, LinesAdvanceByTheHeightOfTheSelectedFont) {
    struct Case {
        int fontHeight;
        int bottom;
        std::vector<int> ys;
    };
    // The next line is drawn only while y < bottom - h.
    const std::vector<Case> cases = {
        {20, 64, {0, 20, 40}},
        {20, 61, {0, 20, 40}},
        {20, 60, {0, 20}},
        {10, 64, {0, 10, 20, 30, 40, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "font " << c.fontHeight << ", bottom " << c.bottom);
        // Twenty-six letters at four a line fill seven lines, more than any case draws, so the
        // stop rule and not the end of the text decides the count.
        GuardedText text("a b c d e f g h i j k l m n o p q r s t u v w x y z");
        GdiDc* dc = gdiCreateMemoryDc();
        GdiFont* font = gdiCreateFont(c.fontHeight, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
        // The font must be selected before the layout runs, which is why this test sets up its own
        // device instead of calling layOut.
        gdiSelectFont(dc, font);
        fixedGdiReset();
        layoutText(text.c_str(), dc, TextRect{0, 0, 100, c.bottom}, TextAlign::Left);
        // The device goes first, so that the font is no longer selected anywhere when it is
        // deleted.
        gdiDeleteDc(dc);
        gdiDeleteFont(font);
        std::vector<int> ys;
        for (const Line& line : drawnLines(fixedGdiCalls)) {
            ys.push_back(line.y);
        }
        EXPECT_EQ(ys, c.ys);
    }
}

TEST(LayoutText, RectangleNarrowerThanOneCharacterGivesEmptyLinesUntilTheStop) {
    const TextRect rect{0, 0, 5, 64};
    const std::vector<FixedCall> calls = layOut("ab", rect, TextAlign::Left);
    // No character fits in 5 pixels, so none is ever drawn. The lines still advance by 16, and
    // that is what brings the layout to its stop: after y 32 the next would be 48, which is not
    // above 64 - 16.
    expectLines(drawnLines(calls), {{"", 0, 0}, {"", 0, 16}, {"", 0, 32}});
    expectPlainLines(calls);
}

TEST(LayoutText, JustifySpreadsInnerLinesOverTheirSpaces) {
    struct Case {
        std::string text;
        TextRect rect;
        std::vector<FixedCall> calls;
    };
    // Builds an expected text-out call, where width is the drawn width with the spread included.
    // The x comes last because only the shifted rectangle needs one.
    const auto out = [](const std::string& text, int y, int width, int x = 0) {
        return FixedCall{FixedCallKind::TextOut, x, y, text, width, 0, 0};
    };
    const auto justify = [](int extra, int breaks) {
        return FixedCall{FixedCallKind::Justification, 0, 0, "", 0, extra, breaks};
    };
    // A spread line takes three calls: set the spread, draw, cancel. "abc defg" is 80 wide with
    // one space, hence 20 extra over 1 break. "a b c d" is 70 wide with three, hence 30 over 3. In
    // the second case "i j k l" is spread although it is drawn last, because more text follows it.
    const std::vector<Case> cases = {
        {"abc defg hij",
         exampleRect,
         {justify(20, 1), out("abc defg", 0, 100), justify(0, 0), out("hij", 16, 30), justify(0, 0)}},
        {"a b c d e f g h i j k l m n",
         exampleRect,
         {justify(30, 3), out("a b c d", 0, 100), justify(0, 0), justify(30, 3), out("e f g h", 16, 100),
          justify(0, 0), justify(30, 3), out("i j k l", 32, 100), justify(0, 0)}},
        // The extra pixels fill the usable width, not the distance from x = 0 to the right edge.
        {"abc defg hij",
         TextRect{20, 8, 120, 72},
         {justify(20, 1), out("abc defg", 8, 100, 20), justify(0, 0), out("hij", 24, 30, 20), justify(0, 0)}},
        // The last line of the text stays unspread, spaces and all.
        {"ab cd  ", exampleRect, {out("ab cd  ", 0, 70), justify(0, 0)}},
        // A line without spaces, then the empty last line.
        {"abcdefgh   ", exampleRect, {out("abcdefgh", 0, 80), justify(0, 0), out("", 16, 0), justify(0, 0)}},
        // Cut lines hold no space.
        {"abcdefghijklmno",
         exampleRect,
         {out("abcdefghi", 0, 90), justify(0, 0), out("jklmno", 16, 60), justify(0, 0)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::vector<FixedCall> calls = layOut(c.text, c.rect, TextAlign::Justify);
        // Stops here on a different number of calls, since the loop indexes both lists by the same
        // i.
        ASSERT_EQ(calls.size(), c.calls.size());
        for (std::size_t i = 0; i < calls.size(); ++i) {
            SCOPED_TRACE("call " + std::to_string(i));
            EXPECT_EQ(calls[i].kind, c.calls[i].kind);
            EXPECT_EQ(calls[i].text, c.calls[i].text);
            EXPECT_EQ(calls[i].x, c.calls[i].x);
            EXPECT_EQ(calls[i].y, c.calls[i].y);
            EXPECT_EQ(calls[i].width, c.calls[i].width);
            EXPECT_EQ(calls[i].extra, c.calls[i].extra);
            EXPECT_EQ(calls[i].breaks, c.calls[i].breaks);
        }
    }
}

} // namespace

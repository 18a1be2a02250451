// The draw list's OpenGL 1.1 playback, call for call, taken down by the recording stand-in: every screen
// against the game's calls in tests/support/gl_streams/, and the runs of lines that no screen shows. With
// PLOVEN_RECORD_GL_STREAMS set to a folder, the screens' streams are written there instead of compared.
#include "core/match.h"
#include "render/draw_list.h"
#include "render/scene.h"
#include "shell/frame.h"
#include "tests/support/gl_recorder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

// The frame step's clock, which nothing here runs.
std::uint32_t tickCount() {
    // Time reaches the scenes below as the argument of drawFrame instead, so each stream depends
    // on fixed numbers.
    return 0;
}

namespace {

// Texture names that show in the stream which card or label each bind is for.
void nameTextures() {
    // The values need only differ from one another. They are part of the recorded streams, so
    // changing one means recording again.
    sceneTextures.labelTexture[0] = 11;
    sceneTextures.labelTexture[1] = 12;
    sceneTextures.labelTexture[2] = 13;
    sceneTextures.gameOverTexture = 21;
    sceneTextures.bannerTexture = 22;
    sceneTextures.titleTexture = 31;
    sceneTextures.instructionsTexture = 32;
}

void showScreen(ScreenState state) {
    // A fresh Match wipes what the scene before left in the global, so callers set their own
    // fields after this call, not before it.
    match = Match{};
    match.state = state;
    match.currentPlayer = 1;
    match.playerCount = 3;
}

// Every cell filled with no group of four but player 2's across the bottom row, marked and blinking until
// 1000 ms; the arrow over the last column in player 3's colour.
void showBlinkingGroup() {
    showScreen(ScreenState::Playing);
    for (int r = 0; r < boardRows; ++r) {
        for (int c = 0; c < boardColumns; ++c) {
            // Each colour runs three columns and the next row shifts by one colour: row 0 is
            // 1112223331 and row 1 is 2223331112, so vertical neighbours always differ.
            match.board[r][c] = (c / 3 + r) % 3 + 1;
        }
    }
    for (int c = 0; c < 4; ++c) {
        match.board[9][c] = 2;
        match.marks[9][c] = 1;
    }
    match.clearing = true;
    match.deadline = 1000.0f;
    match.currentPlayer = 3;
    match.cursorColumn = 9;
}

// The name serves both as the trace label and as the stream's file name, so renaming a scene means
// renaming its file.
struct Scene {
    const char* name;
    std::function<void()> draw;
};

// The test runs these in order, so set_up and viewport come before any frame is drawn. A new entry
// needs a recorded stream of its own, because the test fails on an empty one.
const Scene scenes[] = {
    {"set_up", [] { prepareScene(); }},
    {"viewport", [] { reshapeViewport(1280, 960); }},
    {"title",
     [] {
         showScreen(ScreenState::Title);
         drawFrame(0.0f);
     }},
    {"instructions",
     [] {
         showScreen(ScreenState::Instructions);
         drawFrame(0.0f);
     }},
    {"empty_board",
     [] {
         showScreen(ScreenState::Playing);
         match.cursorColumn = 4;
         drawFrame(0.0f);
     }},
    {"blinking_group_hidden",
     [] {
         showBlinkingGroup();
         drawFrame(100.0f);
     }},
    {"blinking_group_shown",
     [] {
         showBlinkingGroup();
         // The match is the same as in the scene before and both times lie ahead of the 1000 ms
         // deadline, so the two streams can differ only through the time.
         drawFrame(300.0f);
     }},
    {"banner",
     [] {
         showScreen(ScreenState::GameOver);
         match.currentPlayer = 2;
         // One block of each player: two on the bottom row and player 2's on top of the first.
         match.board[9][0] = 1;
         match.board[9][1] = 3;
         match.board[8][0] = 2;
         drawFrame(5000.0f);
     }},
    {"first_match_labels",
     [] {
         showScreen(ScreenState::Playing);
         // Overrides the 3 that showScreen has just set.
         match.playerCount = 0;
         drawFrame(0.0f);
     }},
};

std::string streamPath(const std::string& folder, const char* name) {
    return folder + "/" + name + ".txt";
}

std::vector<std::string> readStream(const std::string& path) {
    std::vector<std::string> lines;
    // A file that cannot be opened gives no lines, and the empty result is what the caller reports
    // as a missing stream.
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);) {
        lines.push_back(line);
    }
    return lines;
}

TEST(DrawList, EveryScreenPlaysBackAsTheGamesOpenGlCalls) {
    const char* recordTo = std::getenv("PLOVEN_RECORD_GL_STREAMS");
    nameTextures();
    for (const Scene& scene : scenes) {
        SCOPED_TRACE(scene.name);
        // The recorder's list is shared by every scene; without this, a stream would begin with
        // the calls of the scenes before it.
        recordedGlCalls().clear();
        scene.draw();
        const std::vector<std::string>& calls = recordedGlCalls();
        if (recordTo != nullptr) {
            std::ofstream file(streamPath(recordTo, scene.name));
            for (const std::string& call : calls) {
                file << call << "\n";
            }
            // An ofstream creates no folders, so a missing one shows up here.
            ASSERT_TRUE(file.good()) << streamPath(recordTo, scene.name);
            continue;
        }
        const std::vector<std::string> expected = readStream(streamPath(PLOVEN_GL_STREAMS, scene.name));
        ASSERT_FALSE(expected.empty()) << "no stream at " << streamPath(PLOVEN_GL_STREAMS, scene.name);
        // The shared stretch is compared first, so that a failure names the first call that
        // differs, counted from 1; a mere difference in length is reported after it.
        const std::size_t common = std::min(calls.size(), expected.size());
        for (std::size_t i = 0; i < common; ++i) {
            ASSERT_EQ(calls[i], expected[i]) << "call " << i + 1;
        }
        EXPECT_EQ(calls.size(), expected.size())
            << "the stream is " << (calls.size() < expected.size() ? "short of" : "longer than")
            << " the game's";
    }
}

// What the screens do not show of the playback: lines after other items, as marks drawn over blocks would be.
TEST(DrawList, LinesInARowAreOnePrimitiveUntilAnythingButAColourChangeBeforeALineComes) {
    struct Case {
        const char* what;
        std::function<void(DrawList&)> record;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"a colour between lines",
         [](DrawList& list) {
             addLine(list, 1, 2, 3, 4);
             // OpenGL allows a colour change between glBegin and glEnd, so both lines stay in one
             // primitive.
             addColor(list, 0.5f, 0.25f, 1.0f);
             addLine(list, 5, 6, 7, 8);
         },
         {"glBegin(GL_LINES)", "glVertex2i(1, 2)", "glVertex2i(3, 4)", "glColor3f(0.5, 0.25, 1)",
          "glVertex2i(5, 6)", "glVertex2i(7, 8)", "glEnd()"}},
        {"a colour before a quad",
         [](DrawList& list) {
             addLine(list, 1, 2, 3, 4);
             // What follows the colour decides: a quad comes next, so the lines must end before
             // the colour is issued, not after it.
             addColor(list, 1.0f, 0.0f, 0.0f);
             addQuad(list, 10, 20, 30, 40);
         },
         {"glBegin(GL_LINES)", "glVertex2i(1, 2)", "glVertex2i(3, 4)", "glEnd()", "glColor3f(1, 0, 0)",
          "glBegin(GL_QUADS)", "glVertex2i(10, 40)", "glVertex2i(30, 40)", "glVertex2i(30, 20)",
          "glVertex2i(10, 20)", "glEnd()"}},
        {"lines on both sides of a textured quad",
         [](DrawList& list) {
             addLine(list, 1, 2, 3, 4);
             // Binding a texture is not allowed inside a primitive, so the lines close first and a
             // second GL_LINES opens afterwards. No colour is restored, so the last line is drawn
             // in the white that the quad set.
             addTexturedQuad(list, 5, 0.5f, 1.0f, 2.0f, 3.0f);
             addLine(list, 5, 6, 7, 8);
         },
         {"glBegin(GL_LINES)",
          "glVertex2i(1, 2)",
          "glVertex2i(3, 4)",
          "glEnd()",
          "glEnable(GL_TEXTURE_2D)",
          "glBindTexture(GL_TEXTURE_2D, 5)",
          "glColor3f(1, 1, 1)",
          "glBegin(GL_QUADS)",
          "glTexCoord2f(0, 0)",
          "glVertex2f(0.5, 1)",
          "glTexCoord2f(1, 0)",
          "glVertex2f(2, 1)",
          "glTexCoord2f(1, 1)",
          "glVertex2f(2, 3)",
          "glTexCoord2f(0, 1)",
          "glVertex2f(0.5, 3)",
          "glEnd()",
          "glDisable(GL_TEXTURE_2D)",
          "glBegin(GL_LINES)",
          "glVertex2i(5, 6)",
          "glVertex2i(7, 8)",
          "glEnd()"}},
        {"a colour after the last line",
         [](DrawList& list) {
             addLine(list, 1, 2, 3, 4);
             // With no line left to follow it, the colour comes after glEnd, as it does before a
             // quad.
             addColor(list, 0.0f, 1.0f, 0.0f);
         },
         {"glBegin(GL_LINES)", "glVertex2i(1, 2)", "glVertex2i(3, 4)", "glEnd()", "glColor3f(0, 1, 0)"}},
    };
    // One list serves all the cases, so each must clear it before recording.
    DrawList list;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        clearDrawList(list);
        test.record(list);
        // Emptied right before playback, so that the comparison covers only what playDrawList
        // issues.
        recordedGlCalls().clear();
        playDrawList(list);
        EXPECT_EQ(recordedGlCalls(), test.calls);
    }
}

} // namespace

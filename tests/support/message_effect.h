// What a message did to the game beyond its result, as the window procedure tests of every desktop platform
// check it: the key states asked about, the window's visibility, the viewport, a posted quit and the loop's
// flags.
#pragma once

#include "render/gl.h"
#include "shell/shell.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

struct MessageEffect {
    std::vector<std::pair<int, std::int32_t>> keys;
    bool visible;
    std::vector<GLint> viewport;
    bool quitPosted;
    bool keepRunning;
    bool fullScreenRequest;
};

inline std::vector<GLint> currentViewport() {
    GLint box[4] = {};
    glGetIntegerv(GL_VIEWPORT, box);
    return std::vector<GLint>(box, box + 4);
}

inline void expectEffect(const MessageEffect& expected, const WindowRecord& window, bool quitPosted) {
    for (const auto& [code, state] : expected.keys) {
        EXPECT_EQ((*window.keys)[code], state) << "key " << code;
    }
    EXPECT_EQ(window.visible, expected.visible);
    EXPECT_EQ(currentViewport(), expected.viewport);
    EXPECT_EQ(quitPosted, expected.quitPosted);
    EXPECT_EQ(shellLoop.keepRunning, expected.keepRunning);
    EXPECT_EQ(shellLoop.fullScreenRequest, expected.fullScreenRequest);
}

// The pieces every platform's shell shares: the game window's starting description and the frame clock.
#include "shell/frame.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

struct ClockCase {
    const char* name;
    std::uint32_t start;
    std::uint32_t ticks;
    float now;
};

TEST(MillisecondsSince, CountsFromTheStartEvenAcrossTheCounterWrap) {
    const ClockCase cases[] = {
        {"at the start", 5000, 5000, 0.0f},
        {"a second in", 5000, 6000, 1000.0f},
        {"start after boot at 2^31 and more", 0x80000000u, 0x80000000u + 250, 250.0f},
        {"the counter wraps between start and frame", 0xFFFFFF00u, 0x00000100u, 512.0f},
        {"every millisecond held for the first 2^24", 1, (1u << 24) + 1, 16777216.0f},
        {"a run of the full 49.7 days", 7, 6, 4294967296.0f},
    };
    for (const ClockCase& c : cases) {
        EXPECT_EQ(millisecondsSince(c.start, c.ticks), c.now) << c.name;
    }
}

struct FakeApp {
    int unused;
};

struct FakeWindow {
    KeyTable* keys;
    void* windowHandle;
    FakeApp* app;
    const char* title;
    std::int32_t width;
    std::int32_t height;
    std::int32_t colorBits;
    std::int32_t fullScreen;
    std::int32_t visible;
};

TEST(DescribeGameWindow, StartsEveryWindowFromTheSameDescription) {
    KeyTable keys{};
    FakeApp app{};
    int handle = 0;
    FakeWindow window = {nullptr, &handle, nullptr, "old", 1, 2, 3, 0, 1};
    describeGameWindow(window, app, keys);
    EXPECT_EQ(window.keys, &keys);
    EXPECT_EQ(window.windowHandle, nullptr) << "handles from an earlier use are zeroed";
    EXPECT_EQ(window.app, &app);
    EXPECT_STREQ(window.title, "Ploven - A Game by Varlo (Quorvel)");
    EXPECT_EQ(window.width, 640);
    EXPECT_EQ(window.height, 480);
    EXPECT_EQ(window.colorBits, 32);
    EXPECT_EQ(window.fullScreen, 1);
    EXPECT_EQ(window.visible, 0);
}

} // namespace

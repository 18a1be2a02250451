// The key table's side of every shell: what is stored and what is refused, the system's keys and the
// game's keys.
#include "shell/keys.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// The table with guards on both sides, so that a write outside its entries shows.
struct GuardedKeys {
    // The guards lie on either side of the table in memory, so an index slightly below or above
    // its range lands in one of them and not in unrelated memory.
    std::int32_t before[16];
    KeyTable keys;
    std::int32_t after[16];
};

// Neither held nor released, so that any write shows.
constexpr std::int32_t untouched = 7;

struct StoreCase {
    const char* name;
    // Wider than 32 bits, which lets the cases hold codes that would turn into valid entries if
    // they were cut short before the range check.
    KeyCode code;
    bool down;
    // Both the expected return value of setKey and whether the table may change.
    bool stored;
};

TEST(SetKey, StoresWithinTheTableAndLeavesEverythingElseAlone) {
    // The refused codes are chosen for what narrowing would make of them: cut to a byte, 256 and
    // 0x1000 become entry 0 and the largest code becomes entry 255.
    const StoreCase cases[] = {
        {"the first entry", 0, true, true},
        {"Space held", keySpace, true, true},
        {"Space released", keySpace, false, true},
        {"the last entry", 255, true, true},
        {"just past the table", 256, true, false},
        {"far past it", 0x1000, false, false},
        {"a code that 32 bits would cut to Space", (KeyCode{1} << 32) + keySpace, true, false},
        {"the largest code", ~KeyCode{0}, true, false},
    };
    for (const StoreCase& c : cases) {
        SCOPED_TRACE(c.name);
        GuardedKeys guarded;
        for (std::int32_t& entry : guarded.before) {
            entry = untouched;
        }
        for (std::int32_t& entry : guarded.keys) {
            entry = untouched;
        }
        for (std::int32_t& entry : guarded.after) {
            entry = untouched;
        }
        EXPECT_EQ(setKey(guarded.keys, c.code, c.down), c.stored);
        for (KeyCode code = 0; code < 256; ++code) {
            const bool written = c.stored && code == c.code;
            // A stored key is exactly 1 or 0, and each other entry must still hold 7. For a
            // refused code written is false throughout, so the whole table must be unchanged.
            EXPECT_EQ(guarded.keys[code], written ? (c.down ? 1 : 0) : untouched) << "entry " << code;
        }
        for (int i = 0; i < 16; ++i) {
            EXPECT_EQ(guarded.before[i], untouched);
            EXPECT_EQ(guarded.after[i], untouched);
        }
    }
}

constexpr KeyCode keyAlt = 18;
constexpr KeyCode keyUp = 38;
constexpr KeyCode keyF9 = 120;
constexpr KeyCode keyF10 = 121;

struct SystemKeyCase {
    const char* name;
    KeyCode code;
    bool alt;
    bool ctrl;
    bool system;
};

TEST(IsSystemKey, F10AndKeysUnderAltWithoutCtrl) {
    // AltGr shows up as Alt and Ctrl together, so Ctrl takes a key out of the system's hands
    // again. F10 belongs to the system with or without a modifier.
    const SystemKeyCase cases[] = {
        {"F10", keyF10, false, false, true},
        {"F10 under Ctrl", keyF10, false, true, true},
        {"Space under Alt", keySpace, true, false, true},
        {"Left under Alt", keyLeft, true, false, true},
        {"Alt itself, held", keyAlt, true, false, true},
        {"Space under AltGr", keySpace, true, true, false},
        {"Space", keySpace, false, false, false},
        {"Escape under Ctrl", keyEscape, false, true, false},
        {"F9", keyF9, false, false, false},
        {"Alt itself, before the modifier shows", keyAlt, false, false, false},
    };
    for (const SystemKeyCase& c : cases) {
        EXPECT_EQ(isSystemKey(c.code, c.alt, c.ctrl), c.system) << c.name;
    }
}

struct GameKeyCase {
    KeyCode code;
    bool game;
};

TEST(IsGameKey, OnlyTheFourKeysTheGameReads) {
    // The code keySpace + 256 would look like Space if only its low byte were compared, so the
    // whole code has to match.
    const GameKeyCase cases[] = {
        {keyEscape, true}, {keySpace, true}, {keyLeft, true},         {keyRight, true}, {keyUp, false},
        {13, false},       {0, false},       {keySpace + 256, false}, {keyF10, false},
    };
    for (const GameKeyCase& c : cases) {
        EXPECT_EQ(isGameKey(c.code), c.game) << c.code;
    }
}

} // namespace

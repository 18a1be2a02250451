// Key translation of the Linux shell: SDL keys to the virtual-key codes that the game reads.
#include "shell/keymap_sdl.h"

#include <gtest/gtest.h>

namespace {

struct KeyCase {
    SDL_Keycode keycode;
    int virtualKey;
};

TEST(VirtualKeyFromKeycode, GivesWindowsCodes) {
    // Several keys may share a code: both Shifts give 16, and Return and keypad Enter give 13.
    // Digits do not: 0 is 48 in the top row and 96 on the keypad.
    const KeyCase cases[] = {
        {SDLK_ESCAPE, 27},   {SDLK_SPACE, 32},  {SDLK_LEFT, 37},     {SDLK_UP, 38},     {SDLK_RIGHT, 39},
        {SDLK_DOWN, 40},     {SDLK_0, 48},      {SDLK_9, 57},        {SDLK_a, 65},      {SDLK_z, 90},
        {SDLK_F1, 112},      {SDLK_F12, 123},   {SDLK_BACKSPACE, 8}, {SDLK_TAB, 9},     {SDLK_RETURN, 13},
        {SDLK_KP_ENTER, 13}, {SDLK_LSHIFT, 16}, {SDLK_RSHIFT, 16},   {SDLK_LCTRL, 17},  {SDLK_RALT, 18},
        {SDLK_KP_0, 96},     {SDLK_KP_1, 97},   {SDLK_KP_9, 105},    {SDLK_DELETE, 46}, {SDLK_QUOTE, 222},
    };
    for (const KeyCase& c : cases) {
        EXPECT_EQ(virtualKeyFromKeycode(c.keycode), c.virtualKey) << SDL_GetKeyName(c.keycode);
    }
}

TEST(VirtualKeyFromKeycode, KeysWithoutACodeGiveZero) {
    // SDL names letter keys by their lower-case character, so 'A' is no key of its own and must
    // not slip through as 65, the code that SDLK_a gives.
    const SDL_Keycode keys[] = {SDLK_UNKNOWN,       SDLK_F13, SDLK_AUDIOPLAY, SDLK_MODE,
                                0x40000000 | 0x1FF, 'A',      0x00E9};
    for (SDL_Keycode key : keys) {
        EXPECT_EQ(virtualKeyFromKeycode(key), 0) << key;
    }
}

} // namespace

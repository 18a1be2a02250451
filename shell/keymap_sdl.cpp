// SDL keys as the Windows virtual-key codes that index the key table.
#include "keymap_sdl.h"

namespace {

// Translates an SDL keycode by arithmetic where both numberings run in step (digits, letters,
// function keys, keypad digits), and otherwise by a linear search of a table of pairs. It keeps no
// state, so a press and a release of one key give the same code.
struct KeyCodePair {
    SDL_Keycode keycode;
    int virtualKey;
};

// Keys whose SDL code is not their virtual-key code, or not a simple range of them.
constexpr KeyCodePair namedKeys[] = {
    {SDLK_BACKSPACE, 8},      {SDLK_TAB, 9},           {SDLK_RETURN, 13},
    {SDLK_KP_ENTER, 13},      {SDLK_LSHIFT, 16},       {SDLK_RSHIFT, 16},
    {SDLK_LCTRL, 17},         {SDLK_RCTRL, 17},        {SDLK_LALT, 18},
    {SDLK_RALT, 18},          {SDLK_PAUSE, 19},        {SDLK_CAPSLOCK, 20},
    {SDLK_ESCAPE, 27},        {SDLK_SPACE, 32},        {SDLK_PAGEUP, 33},
    {SDLK_PAGEDOWN, 34},      {SDLK_END, 35},          {SDLK_HOME, 36},
    {SDLK_LEFT, 37},          {SDLK_UP, 38},           {SDLK_RIGHT, 39},
    {SDLK_DOWN, 40},          {SDLK_PRINTSCREEN, 44},  {SDLK_INSERT, 45},
    {SDLK_DELETE, 46},        {SDLK_LGUI, 91},         {SDLK_RGUI, 92},
    {SDLK_APPLICATION, 93},   {SDLK_KP_MULTIPLY, 106}, {SDLK_KP_PLUS, 107},
    {SDLK_KP_MINUS, 109},     {SDLK_KP_PERIOD, 110},   {SDLK_KP_DIVIDE, 111},
    {SDLK_NUMLOCKCLEAR, 144}, {SDLK_SCROLLLOCK, 145},  {SDLK_SEMICOLON, 186},
    {SDLK_EQUALS, 187},       {SDLK_COMMA, 188},       {SDLK_MINUS, 189},
    {SDLK_PERIOD, 190},       {SDLK_SLASH, 191},       {SDLK_BACKQUOTE, 192},
    {SDLK_LEFTBRACKET, 219},  {SDLK_BACKSLASH, 220},   {SDLK_RIGHTBRACKET, 221},
    {SDLK_QUOTE, 222},
};

constexpr int virtualKeyDigit0 = 48;
constexpr int virtualKeyLetterA = 65;
constexpr int virtualKeyNumpad0 = 96;
constexpr int virtualKeyF1 = 112;

} // namespace

int virtualKeyFromKeycode(SDL_Keycode keycode) {
    if (keycode >= SDLK_0 && keycode <= SDLK_9) {
        return virtualKeyDigit0 + (keycode - SDLK_0);
    }
    // SDL letter keycodes are lowercase ASCII, virtual-key codes uppercase: SDLK_c gives 65 + 2 =
    // 67.
    if (keycode >= SDLK_a && keycode <= SDLK_z) {
        return virtualKeyLetterA + (keycode - SDLK_a);
    }
    // F10 gives 112 + 9 = 121, the code that isSystemKey tests for.
    if (keycode >= SDLK_F1 && keycode <= SDLK_F12) {
        return virtualKeyF1 + (keycode - SDLK_F1);
    }
    // SDL orders the keypad as 1 to 9, then 0.
    if (keycode >= SDLK_KP_1 && keycode <= SDLK_KP_9) {
        return virtualKeyNumpad0 + 1 + (keycode - SDLK_KP_1);
    }
    // Needs its own case: SDLK_KP_0 follows SDLK_KP_9, so the offset above would give 106, keypad
    // multiply.
    if (keycode == SDLK_KP_0) {
        return virtualKeyNumpad0;
    }
    // Keycodes are unique here but results are not: both Shift keys give 16, so the side is lost.
    for (const KeyCodePair& pair : namedKeys) {
        if (pair.keycode == keycode) {
            return pair.virtualKey;
        }
    }
    // No mapped key yields 0, so it is unambiguous; F13 ends here, for instance.
    return 0;
}

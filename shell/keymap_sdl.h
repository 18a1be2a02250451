// Translates SDL keys into the Windows virtual-key codes that index the key table; the window procedure calls
// it.
#pragma once

#include <SDL.h>

// The virtual-key code of the key, or 0 for a key that has none.
int virtualKeyFromKeycode(SDL_Keycode keycode);

// Keys that Win32 reports as system keys (F10, and any key while Alt alone is held); they leave the key table
// alone.
bool isSystemKey(SDL_Keycode keycode, Uint16 modifiers);

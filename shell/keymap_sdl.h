// SDL keys as the Windows virtual-key codes that index the key table.
#pragma once

#include <SDL.h>

// The virtual-key code of the key, or 0 for a key that has none.
int virtualKeyFromKeycode(SDL_Keycode keycode);

// The key table's side of every shell, the page's too: storing a key within the table's bounds, the keys
// that the system keeps for itself, and the keys that the game reads.
#pragma once

#include "core/match.h"

#include <cstdint>

// Wide enough for every platform's key code, so that none is cut into the table's range.
typedef std::uint64_t KeyCode;

// False for a code beyond the table, which is left alone.
bool setKey(KeyTable& keys, KeyCode code, bool down);

// What Windows sends as system keys, which never reach the table: F10, and any key under Alt without Ctrl
// (Ctrl with Alt is AltGr, which types ordinary keys).
bool isSystemKey(KeyCode code, bool alt, bool ctrl);

// Escape, Space, Left and Right.
bool isGameKey(KeyCode code);

// Storing a key, the system's keys and the game's keys, alike on every platform.
#include "shell/keys.h"

#include <type_traits>

namespace {

constexpr KeyCode keyTableSize = std::extent_v<KeyTable>;
constexpr KeyCode keyF10 = 121;
constexpr int gameKeys[] = {keyEscape, keySpace, keyLeft, keyRight};

} // namespace

bool setKey(KeyTable& keys, KeyCode code, bool down) {
    if (code >= keyTableSize) {
        return false;
    }
    keys[code] = down ? 1 : 0;
    return true;
}

bool isSystemKey(KeyCode code, bool alt, bool ctrl) {
    return code == keyF10 || (alt && !ctrl);
}

bool isGameKey(KeyCode code) {
    for (int key : gameKeys) {
        if (code == static_cast<KeyCode>(key)) {
            return true;
        }
    }
    return false;
}

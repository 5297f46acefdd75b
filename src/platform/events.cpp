// Names of the platform's keys.
#include "platform/events.h"

namespace player {

const char* keyName(Key key) {
    // Names in the order of Key, so that a Key's value is its index. The static_assert stops the
    // build when a key is added without a name.
    static constexpr const char* kNames[] = {
        "Unknown",
        "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
        "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z",
        "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
        "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
        "Left", "Right", "Up", "Down",
        "PageUp", "PageDown", "Home", "End", "Insert", "Delete",
        "Tab", "Space", "Escape", "Enter", "Backspace",
        "Plus", "Minus", "Equals",
    };
    static_assert(sizeof kNames / sizeof kNames[0] == kKeyCount);
    const auto index = static_cast<size_t>(key);
    // A value outside the enum gives "Unknown".
    return index < sizeof kNames / sizeof kNames[0] ? kNames[index] : "Unknown";
}

}  // namespace player

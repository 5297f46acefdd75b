/*
 * Turns the key names browsers report into the player's Key, trying three forms in order: a single
 * character, an F followed by one or two digits, then a table of named keys. Anything else gives
 * Key::Unknown.
 */
#include "platform/web/web_keys.h"

#include <array>
#include <utility>

namespace player {

Key webKey(std::string_view key) {
    // Four symbols map here; every other single character, including a lone "F", goes to
    // keyForCharacter.
    if (key.size() == 1) {
        const char c = key[0];
        if (c == ' ') return Key::Space;
        if (c == '+') return Key::Plus;
        if (c == '-') return Key::Minus;
        if (c == '=') return Key::Equals;
        return keyForCharacter(c);
    }
    // "F12" reads 1, then 1*10+2 = 12 for functionKey. "Fn" gives Unknown here and never reaches
    // the named table.
    if (key.size() >= 2 && key.size() <= 3 && key[0] == 'F') {
        int number = 0;
        for (char c : key.substr(1)) {
            if (c < '0' || c > '9') return Key::Unknown;
            number = number * 10 + (c - '0');
        }
        return functionKey(number);
    }
    // Both " " and "Spacebar" give Key::Space.
    static constexpr std::array<std::pair<std::string_view, Key>, 15> kNamed = {{
        {"ArrowLeft", Key::Left}, {"ArrowRight", Key::Right}, {"ArrowUp", Key::Up}, {"ArrowDown", Key::Down},
        {"PageUp", Key::PageUp}, {"PageDown", Key::PageDown}, {"Home", Key::Home}, {"End", Key::End},
        {"Insert", Key::Insert}, {"Delete", Key::Delete}, {"Tab", Key::Tab}, {"Escape", Key::Escape},
        {"Enter", Key::Enter}, {"Backspace", Key::Backspace}, {"Spacebar", Key::Space},
    }};
    for (const auto& [name, value] : kNamed)
        if (name == key) return value;
    return Key::Unknown;
}

}  // namespace player

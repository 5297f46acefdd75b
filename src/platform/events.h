// The input a window delivers, as this program's own types: keys, the mouse, the wheel, a file
// dropped on the window, the window resized or closed. Every platform (the desktop over SDL, a
// browser) translates its own events into these, so no code above the platform sees its library.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace player {

// A key, named for what is printed on it in the user's keyboard layout (the key that types
// "f" is Key::F on a QWERTY and on an AZERTY keyboard alike). Keys the program has no use for
// arrive as Unknown. The keypad's Enter, plus and minus are the same keys as the main ones.
enum class Key : uint8_t {
    Unknown,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Left, Right, Up, Down,
    PageUp, PageDown, Home, End, Insert, Delete,
    Tab, Space, Escape, Enter, Backspace,
    Plus,    // "+" on the main keys (where the layout has a key of its own for it) or the keypad
    Minus,   // "-" on the main keys or the keypad
    Equals,  // "=", which holds "+" with Shift on US keyboards
};

// Keys there are, Unknown included: Key values run from 0 to kKeyCount - 1.
constexpr int kKeyCount = static_cast<int>(Key::Equals) + 1;

// The letter key for 'a'..'z' (either case), the digit key for '0'..'9', Unknown otherwise.
constexpr Key keyForCharacter(char c) {
    if (c >= 'a' && c <= 'z') return static_cast<Key>(static_cast<int>(Key::A) + (c - 'a'));
    if (c >= 'A' && c <= 'Z') return static_cast<Key>(static_cast<int>(Key::A) + (c - 'A'));
    if (c >= '0' && c <= '9') return static_cast<Key>(static_cast<int>(Key::Digit0) + (c - '0'));
    return Key::Unknown;
}

// F1..F12 for 1..12, Unknown otherwise.
constexpr Key functionKey(int number) {
    return number >= 1 && number <= 12 ? static_cast<Key>(static_cast<int>(Key::F1) + number - 1) : Key::Unknown;
}

// The modifier keys held with a key or mouse event; left and right count alike.
struct KeyModifiers {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool operator==(const KeyModifiers&) const = default;
};

// A key pressed or released. `repeat` marks the presses a held key repeats by itself.
struct KeyEvent {
    Key key = Key::Unknown;
    KeyModifiers modifiers{};
    bool down = true;
    bool repeat = false;
};

enum class MouseButton : uint8_t { Left, Middle, Right };

// The mouse buttons held during a motion.
struct MouseButtons {
    bool left = false;
    bool middle = false;
    bool right = false;
    bool operator==(const MouseButtons&) const = default;
};

// Mouse positions are in the window's own coordinates (points, which are fewer than the
// drawable's pixels on a HiDPI screen), x to the right and y down from the top-left corner.

// A mouse button pressed or released at (x, y).
struct MouseButtonEvent {
    MouseButton button = MouseButton::Left;
    bool down = true;
    int x = 0;
    int y = 0;
};

// The mouse moved to (x, y), by (dx, dy) since the last motion, with `held` buttons down.
struct MouseMotionEvent {
    int x = 0;
    int y = 0;
    int dx = 0;
    int dy = 0;
    MouseButtons held{};
};

// The wheel turned, in notches: dy above zero away from the user (scroll up), dx above zero to
// the right, as the system reports them (a system set to "natural" scrolling reverses them).
struct WheelEvent {
    float dx = 0.0f;
    float dy = 0.0f;
};

// A file was dropped on the window.
struct FileDroppedEvent {
    std::string path;
};

// The window's drawable now has this size in pixels; the viewport already follows it.
struct WindowResizedEvent {
    int width = 0;
    int height = 0;
};

// The user closed the window (or the system asked the program to quit).
struct WindowClosedEvent {};

using Event = std::variant<KeyEvent, MouseButtonEvent, MouseMotionEvent, WheelEvent, FileDroppedEvent,
                           WindowResizedEvent, WindowClosedEvent>;

// "Space", "F12", "PageUp", "A", "7", ... for messages and tests; "Unknown" for Unknown.
const char* keyName(Key key);

}  // namespace player

// SDL's input events translated into the platform's own types.
#include "platform/desktop/sdl_events.h"

#include <SDL.h>

#include <iterator>

namespace player::sdl_events {

namespace {

// One row of the table that maps SDL key codes to the platform's keys in both directions.
struct KeyPair {
    SDL_Keycode sdl;
    Key key;
};

// The main key code of each platform key comes first; the keypad's follow.
constexpr KeyPair kKeys[] = {
    {SDLK_a, Key::A}, {SDLK_b, Key::B}, {SDLK_c, Key::C}, {SDLK_d, Key::D}, {SDLK_e, Key::E}, {SDLK_f, Key::F},
    {SDLK_g, Key::G}, {SDLK_h, Key::H}, {SDLK_i, Key::I}, {SDLK_j, Key::J}, {SDLK_k, Key::K}, {SDLK_l, Key::L},
    {SDLK_m, Key::M}, {SDLK_n, Key::N}, {SDLK_o, Key::O}, {SDLK_p, Key::P}, {SDLK_q, Key::Q}, {SDLK_r, Key::R},
    {SDLK_s, Key::S}, {SDLK_t, Key::T}, {SDLK_u, Key::U}, {SDLK_v, Key::V}, {SDLK_w, Key::W}, {SDLK_x, Key::X},
    {SDLK_y, Key::Y}, {SDLK_z, Key::Z},
    {SDLK_0, Key::Digit0}, {SDLK_1, Key::Digit1}, {SDLK_2, Key::Digit2}, {SDLK_3, Key::Digit3},
    {SDLK_4, Key::Digit4}, {SDLK_5, Key::Digit5}, {SDLK_6, Key::Digit6}, {SDLK_7, Key::Digit7},
    {SDLK_8, Key::Digit8}, {SDLK_9, Key::Digit9},
    {SDLK_F1, Key::F1}, {SDLK_F2, Key::F2}, {SDLK_F3, Key::F3}, {SDLK_F4, Key::F4}, {SDLK_F5, Key::F5},
    {SDLK_F6, Key::F6}, {SDLK_F7, Key::F7}, {SDLK_F8, Key::F8}, {SDLK_F9, Key::F9}, {SDLK_F10, Key::F10},
    {SDLK_F11, Key::F11}, {SDLK_F12, Key::F12},
    {SDLK_LEFT, Key::Left}, {SDLK_RIGHT, Key::Right}, {SDLK_UP, Key::Up}, {SDLK_DOWN, Key::Down},
    {SDLK_PAGEUP, Key::PageUp}, {SDLK_PAGEDOWN, Key::PageDown}, {SDLK_HOME, Key::Home}, {SDLK_END, Key::End},
    {SDLK_INSERT, Key::Insert}, {SDLK_DELETE, Key::Delete},
    {SDLK_TAB, Key::Tab}, {SDLK_SPACE, Key::Space}, {SDLK_ESCAPE, Key::Escape}, {SDLK_RETURN, Key::Enter},
    {SDLK_BACKSPACE, Key::Backspace}, {SDLK_PLUS, Key::Plus}, {SDLK_MINUS, Key::Minus}, {SDLK_EQUALS, Key::Equals},
    {SDLK_KP_ENTER, Key::Enter}, {SDLK_KP_PLUS, Key::Plus}, {SDLK_KP_MINUS, Key::Minus},
};

}  // namespace

// A linear scan where the first match wins, so SDLK_KP_ENTER and SDLK_RETURN both become
// Key::Enter. Any key code missing from the table becomes Key::Unknown.
Key keyFromSdl(int32_t keycode) {
    for (const KeyPair& pair : kKeys)
        if (pair.sdl == keycode) return pair.key;
    return Key::Unknown;
}

// The first match also wins in this direction, so Key::Enter becomes SDLK_RETURN and never
// SDLK_KP_ENTER, because the main codes come first. A key missing from the table, such as
// Key::Unknown, gives SDLK_UNKNOWN.
int32_t sdlFromKey(Key key) {
    for (const KeyPair& pair : kKeys)
        if (pair.key == key) return pair.sdl;
    return SDLK_UNKNOWN;
}

KeyModifiers modifiersFromSdl(uint16_t modifiers) {
    // KMOD_SHIFT, KMOD_CTRL and KMOD_ALT each cover the left and right keys, so either side sets
    // the flag. Other modifier bits, such as caps lock, are dropped.
    return {(modifiers & KMOD_SHIFT) != 0, (modifiers & KMOD_CTRL) != 0, (modifiers & KMOD_ALT) != 0};
}

uint16_t sdlFromModifiers(KeyModifiers modifiers) {
    // Only the left-side bits are produced. A right shift therefore comes back as KMOD_LSHIFT
    // after a round trip, and modifiersFromSdl still reads it as shift.
    return static_cast<uint16_t>((modifiers.shift ? KMOD_LSHIFT : 0) | (modifiers.ctrl ? KMOD_LCTRL : 0) |
                                 (modifiers.alt ? KMOD_LALT : 0));
}

namespace {

// Any button other than left, middle or right has no platform value.
std::optional<MouseButton> buttonFromSdl(uint8_t button) {
    switch (button) {
        case SDL_BUTTON_LEFT: return MouseButton::Left;
        case SDL_BUTTON_MIDDLE: return MouseButton::Middle;
        case SDL_BUTTON_RIGHT: return MouseButton::Right;
        default: return std::nullopt;
    }
}

}  // namespace

// Event types not listed here give nullopt, and so does any case that cannot be mapped.
std::optional<Event> translateInput(const SDL_Event& event) {
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // A key missing from the table still produces an event, with Key::Unknown, rather than
            // being dropped. Auto-repeated presses are flagged from event.key.repeat.
            return KeyEvent{keyFromSdl(event.key.keysym.sym), modifiersFromSdl(event.key.keysym.mod),
                            event.type == SDL_KEYDOWN, event.key.repeat != 0};
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const std::optional<MouseButton> button = buttonFromSdl(event.button.button);
            if (!button) return std::nullopt;  // the side buttons
            return MouseButtonEvent{*button, event.type == SDL_MOUSEBUTTONDOWN, event.button.x, event.button.y};
        }
        case SDL_MOUSEMOTION:
            // Each held button is read from its own bit of the motion state.
            return MouseMotionEvent{event.motion.x, event.motion.y, event.motion.xrel, event.motion.yrel,
                                    MouseButtons{(event.motion.state & SDL_BUTTON_LMASK) != 0,
                                                 (event.motion.state & SDL_BUTTON_MMASK) != 0,
                                                 (event.motion.state & SDL_BUTTON_RMASK) != 0}};
        case SDL_MOUSEWHEEL:
            // SDL's whole-step wheel counts are widened to float.
            return WheelEvent{static_cast<float>(event.wheel.x), static_cast<float>(event.wheel.y)};
        case SDL_DROPFILE:
            // A drop event that carries no file name gives nullopt.
            if (event.drop.file == nullptr) return std::nullopt;
            return FileDroppedEvent{event.drop.file};
        default: return std::nullopt;
    }
}

}  // namespace player::sdl_events

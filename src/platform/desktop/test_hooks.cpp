// Synthetic events on SDL's queue and SDL's own view of a window, for the desktop window's tests.
#include "platform/desktop/test_hooks.h"

#include <SDL.h>

#include <cstring>

#include "platform/desktop/sdl_events.h"

namespace player::desktop_hooks {

namespace {

// SDL_PushEvent returns 1 when the event was queued; 0 (a filter dropped it) and a negative value
// (an error) both come back as false.
bool push(SDL_Event& event) { return SDL_PushEvent(&event) == 1; }

// Maps each WindowChange to SDL's window-event id. The fallback is reached only for a value
// outside the enum, and the window's handler passes SDL_WINDOWEVENT_NONE by as no change.
Uint8 sdlWindowEvent(WindowChange change) {
    switch (change) {
        case WindowChange::Shown: return SDL_WINDOWEVENT_SHOWN;
        case WindowChange::Exposed: return SDL_WINDOWEVENT_EXPOSED;
        case WindowChange::FocusGained: return SDL_WINDOWEVENT_FOCUS_GAINED;
        case WindowChange::FocusLost: return SDL_WINDOWEVENT_FOCUS_LOST;
        case WindowChange::Minimised: return SDL_WINDOWEVENT_MINIMIZED;
        case WindowChange::Maximised: return SDL_WINDOWEVENT_MAXIMIZED;
        case WindowChange::Restored: return SDL_WINDOWEVENT_RESTORED;
        case WindowChange::SizeChanged: return SDL_WINDOWEVENT_SIZE_CHANGED;
        case WindowChange::Close: return SDL_WINDOWEVENT_CLOSE;
    }
    return SDL_WINDOWEVENT_NONE;
}

// A value outside the enum falls back to the left button.
Uint8 sdlButton(MouseButton button) {
    switch (button) {
        case MouseButton::Left: return SDL_BUTTON_LEFT;
        case MouseButton::Middle: return SDL_BUTTON_MIDDLE;
        case MouseButton::Right: return SDL_BUTTON_RIGHT;
    }
    return SDL_BUTTON_LEFT;
}

}  // namespace

// width and height go into data1 and data2, which the window reads only for SizeChanged, as the
// new drawable size; for other changes they stay at their default 0 and are ignored.
bool pushWindowChange(uint32_t windowId, WindowChange change, int width, int height) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = sdlWindowEvent(change);
    event.window.windowID = windowId;
    event.window.data1 = width;
    event.window.data2 = height;
    return push(event);
}

// Key and modifiers are turned into SDL's codes by sdl_events, the reverse of the translation
// applied to real input, so the event takes the same path as a user's; Unknown becomes key code 0,
// and the scancode stays 0 from the value-initialised event.
bool pushKey(uint32_t windowId, Key key, KeyModifiers modifiers, bool down, bool repeat) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.windowID = windowId;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat ? 1 : 0;
    event.key.keysym.sym = sdl_events::sdlFromKey(key);
    event.key.keysym.mod = sdl_events::sdlFromModifiers(modifiers);
    return push(event);
}

bool pushMouseButton(uint32_t windowId, MouseButton button, bool down, int x, int y) {
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.windowID = windowId;
    event.button.button = sdlButton(button);
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    // Every pushed press counts as a single click.
    event.button.clicks = 1;
    event.button.x = x;
    event.button.y = y;
    return push(event);
}

bool pushMouseMotion(uint32_t windowId, int x, int y, int dx, int dy, MouseButtons held) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = windowId;
    // The held buttons are folded into SDL's button bitmask: left and right held gives
    // SDL_BUTTON_LMASK | SDL_BUTTON_RMASK, no button gives 0.
    event.motion.state = (held.left ? SDL_BUTTON_LMASK : 0) | (held.middle ? SDL_BUTTON_MMASK : 0) |
                         (held.right ? SDL_BUTTON_RMASK : 0);
    event.motion.x = x;
    event.motion.y = y;
    event.motion.xrel = dx;
    event.motion.yrel = dy;
    return push(event);
}

bool pushWheel(uint32_t windowId, int dx, int dy) {
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.windowID = windowId;
    event.wheel.x = dx;
    event.wheel.y = dy;
    // NORMAL direction: the values are taken as given, not reversed as for natural scrolling; only
    // whole notches can be pushed.
    event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    return push(event);
}

bool pushFileDrop(uint32_t windowId, const std::string& path) {
    // The window frees the name once it has passed the event on, as it does SDL's own.
    char* file = static_cast<char*>(SDL_malloc(path.size() + 1));
    // Allocation failure: nothing is pushed and nothing is left to free.
    if (file == nullptr) return false;
    std::memcpy(file, path.c_str(), path.size() + 1);
    SDL_Event event{};
    event.type = SDL_DROPFILE;
    event.drop.windowID = windowId;
    event.drop.file = file;
    if (push(event)) return true;
    // A refused event never reaches the window, which would free the name, so it is freed here.
    SDL_free(file);
    return false;
}

bool pushQuit() {
    SDL_Event event{};
    event.type = SDL_QUIT;
    return push(event);
}

// The range covers every event type, so the queue is left empty.
void discardEvents() { SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT); }

void resizeWindow(uint32_t windowId, int width, int height) {
    // An id with no window behind it does nothing.
    if (SDL_Window* window = SDL_GetWindowFromID(windowId)) SDL_SetWindowSize(window, width, height);
}

bool windowFullscreen(uint32_t windowId) {
    SDL_Window* window = SDL_GetWindowFromID(windowId);
    // In SDL2 the SDL_WINDOW_FULLSCREEN bit is also set for FULLSCREEN_DESKTOP, so both kinds of
    // full screen count; a closed or unknown window gives false.
    return window != nullptr && (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
}

// SDL_QUERY reads the cursor state without changing it.
bool cursorShown() { return SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE; }

void* currentGlContext() { return SDL_GL_GetCurrentContext(); }

}  // namespace player::desktop_hooks

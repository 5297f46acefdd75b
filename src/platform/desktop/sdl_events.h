// SDL's input events in the platform's own types, and back (for putting synthetic events on
// SDL's queue). Used inside src/platform/desktop only.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/events.h"

union SDL_Event;

namespace player::sdl_events {

// The platform key of an SDL key code (SDL_Keycode); Unknown for keys the program has no use for.
Key keyFromSdl(int32_t keycode);
// The SDL key code of a platform key (the main one where several give the same key: Return for
// Enter); 0 for Unknown.
int32_t sdlFromKey(Key key);
// Shift, Ctrl and Alt from SDL's modifier state (SDL_Keymod).
KeyModifiers modifiersFromSdl(uint16_t modifiers);
uint16_t sdlFromModifiers(KeyModifiers modifiers);

// The key, mouse, wheel or file-drop event in `event`; nothing for every other kind (window
// events are the window's own). A dropped file's name is copied: the caller still frees SDL's.
std::optional<Event> translateInput(const SDL_Event& event);

}  // namespace player::sdl_events

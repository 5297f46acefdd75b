// The browser's keys as this program's own: KeyboardEvent.key values ("ArrowLeft", " ", "c",
// "F12", ...) to Key, as the desktop platform turns SDL's key codes into them.
#pragma once

#include <string_view>

#include "platform/events.h"

namespace player {

// The key a KeyboardEvent.key value names; Unknown for keys the program has no use for.
Key webKey(std::string_view key);

}  // namespace player

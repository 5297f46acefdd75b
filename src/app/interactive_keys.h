// The keys of --interactive, following media-player habits, and where a seek key goes.
#pragma once

#include <optional>

#include "platform/events.h"

namespace player {

enum class InteractiveCommand {
    TogglePause,       // Space
    PreviousOrder,     // Left
    NextOrder,         // Right
    PreviousPart,      // Page Up
    NextPart,          // Page Down
    FirstOrder,        // Home
    ToggleFullscreen,  // f, Alt+Enter
    Screenshot,        // s, F12
    ToggleOverlay,     // Tab, F1
    Reload,            // r
};

// The command of a key press; `repeat` for the presses a held key repeats, which only the
// order and part keys follow. Nothing for other keys (Escape is the window's own).
std::optional<InteractiveCommand> commandForKey(Key key, KeyModifiers modifiers, bool repeat);

// The order a seek command goes to from `order` in a module of `orderCount` orders: one order
// back or on, the start of the timeline part before or after the current one, or order 0.
// Nothing when the command is no seek or has nowhere to go (past the last order or part).
std::optional<int> seekTarget(InteractiveCommand command, int order, int orderCount);

}  // namespace player

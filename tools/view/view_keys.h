// The viewer's keys: one table says which key does what, and the help overlay, the key table
// of docs/3ds-view.md and the key handling all read it.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/events.h"

namespace player {

enum class ViewAction : uint8_t {
    PlayPause,
    StepForward,
    StepBack,
    FirstFrame,
    NextCamera,
    TogglePose,
    CycleUp,
    ResetView,
    Brighter,
    Darker,
    ToggleLight,
    ToggleOutline,
    ToggleMaps,
    ToggleGrid,
    ToggleAxes,
    NextFile,
    PreviousFile,
    ToggleFullscreen,
    ToggleHelp,
    ToggleInfo,
    SaveGltf,
    Quit,
};

struct KeyBinding {
    Key key;
    ViewAction action;
};

// What a key or the mouse does, as the help overlay lists it.
struct HelpLine {
    const char* keys;
    const char* does;
};

// Every key the window reacts to.
std::span<const KeyBinding> viewKeyBindings();
// The action of `key`, none for a key without one.
std::optional<ViewAction> actionForKey(Key key);
// The help overlay's lines: each action's keys and what it does, then the mouse.
std::span<const HelpLine> viewHelp();
// "Space      pause and play", the keys padded to one column.
std::vector<std::string> helpLines();

}  // namespace player

/*
 * Maps key presses to interactive commands and works out where a seek command lands among the
 * orders. commandForKey lets a held key's repeats through only for the order and part keys.
 * seekTarget first clamps the current order into range, then walks order by order through the
 * timeline's part of each order to find where parts start and end.
 */
#include "app/interactive_keys.h"

#include "show/timeline.h"

namespace player {

std::optional<InteractiveCommand> commandForKey(Key key, KeyModifiers modifiers, bool repeat) {
    switch (key) {
        case Key::Left: return InteractiveCommand::PreviousOrder;
        case Key::Right: return InteractiveCommand::NextOrder;
        case Key::PageUp: return InteractiveCommand::PreviousPart;
        case Key::PageDown: return InteractiveCommand::NextPart;
        default: break;
    }
    // From here on every key is a one-shot toggle or action, so the repeats of a held key are
    // dropped.
    if (repeat) return std::nullopt;
    switch (key) {
        case Key::Space: return InteractiveCommand::TogglePause;
        case Key::Home: return InteractiveCommand::FirstOrder;
        case Key::F: return InteractiveCommand::ToggleFullscreen;
        case Key::Enter:  // the keypad's too
            if (modifiers.alt) return InteractiveCommand::ToggleFullscreen;
            return std::nullopt;
        case Key::S:
        case Key::F12: return InteractiveCommand::Screenshot;
        case Key::Tab:
        case Key::F1: return InteractiveCommand::ToggleOverlay;
        case Key::R: return InteractiveCommand::Reload;
        default: return std::nullopt;
    }
}

namespace {

// The first order of the timeline part that holds `order`.
int partStart(int order) {
    const DemoPartId part = timelinePart(order);
    while (order > 0 && timelinePart(order - 1) == part) --order;
    return order;
}

}  // namespace

std::optional<int> seekTarget(InteractiveCommand command, int order, int orderCount) {
    if (orderCount <= 0) return std::nullopt;
    const int last = orderCount - 1;
    // A stale order outside 0..last is clamped first, so every target stays in range.
    if (order < 0) order = 0;
    if (order > last) order = last;
    switch (command) {
        case InteractiveCommand::PreviousOrder: return order > 0 ? order - 1 : 0;
        case InteractiveCommand::NextOrder:
            if (order >= last) return std::nullopt;
            return order + 1;
        case InteractiveCommand::FirstOrder: return 0;
        case InteractiveCommand::PreviousPart: {
            const int start = partStart(order);
            // From inside a part this goes to the start of the part before it, not back to the
            // current part's start; inside the first part it gives 0.
            return start > 0 ? partStart(start - 1) : 0;
        }
        case InteractiveCommand::NextPart: {
            int next = order;
            const DemoPartId part = timelinePart(order);
            while (next <= last && timelinePart(next) == part) ++next;
            if (next > last) return std::nullopt;
            return next;
        }
        default: return std::nullopt;
    }
}

}  // namespace player

#include "app/interactive_keys.h"

#include <SDL.h>

#include "show/timeline.h"

namespace player {

std::optional<InteractiveCommand> commandForKey(int32_t keycode, uint16_t modifiers, bool repeat) {
    switch (keycode) {
        case SDLK_LEFT: return InteractiveCommand::PreviousOrder;
        case SDLK_RIGHT: return InteractiveCommand::NextOrder;
        case SDLK_PAGEUP: return InteractiveCommand::PreviousPart;
        case SDLK_PAGEDOWN: return InteractiveCommand::NextPart;
        default: break;
    }
    if (repeat) return std::nullopt;
    switch (keycode) {
        case SDLK_SPACE: return InteractiveCommand::TogglePause;
        case SDLK_HOME: return InteractiveCommand::FirstOrder;
        case SDLK_f: return InteractiveCommand::ToggleFullscreen;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            if ((modifiers & KMOD_ALT) != 0) return InteractiveCommand::ToggleFullscreen;
            return std::nullopt;
        case SDLK_s:
        case SDLK_F12: return InteractiveCommand::Screenshot;
        case SDLK_TAB:
        case SDLK_F1: return InteractiveCommand::ToggleOverlay;
        case SDLK_r: return InteractiveCommand::Reload;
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

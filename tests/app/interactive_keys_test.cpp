// The keys of --interactive and where the seek keys go on the show's timeline.
#include <SDL.h>
#include <gtest/gtest.h>

#include <optional>

#include "app/interactive_keys.h"

namespace player {
namespace {

using Command = InteractiveCommand;

TEST(InteractiveKeysTest, KeysFollowMediaPlayerHabits) {
    struct Case {
        int32_t key;
        uint16_t modifiers;
        bool repeat;
        std::optional<Command> expected;
    };
    const Case cases[] = {
        {SDLK_SPACE, 0, false, Command::TogglePause},
        {SDLK_SPACE, 0, true, std::nullopt},  // a held Space does not flicker the pause
        {SDLK_LEFT, 0, false, Command::PreviousOrder},
        {SDLK_RIGHT, 0, true, Command::NextOrder},  // held, it keeps going
        {SDLK_PAGEUP, 0, false, Command::PreviousPart},
        {SDLK_PAGEDOWN, 0, false, Command::NextPart},
        {SDLK_HOME, 0, false, Command::FirstOrder},
        {SDLK_f, 0, false, Command::ToggleFullscreen},
        {SDLK_RETURN, KMOD_LALT, false, Command::ToggleFullscreen},
        {SDLK_RETURN, 0, false, std::nullopt},
        {SDLK_s, 0, false, Command::Screenshot},
        {SDLK_F12, 0, false, Command::Screenshot},
        {SDLK_TAB, 0, false, Command::ToggleOverlay},
        {SDLK_F1, 0, false, Command::ToggleOverlay},
        {SDLK_r, 0, false, Command::Reload},
        {SDLK_ESCAPE, 0, false, std::nullopt},  // the window's own
        {SDLK_q, 0, false, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(commandForKey(c.key, c.modifiers, c.repeat), c.expected) << SDL_GetKeyName(c.key);
}

TEST(InteractiveKeysTest, SeekKeysGoByOrderAndByTimelinePart) {
    struct Case {
        Command command;
        int order;
        std::optional<int> expected;
    };
    // The default timeline: parts start at 0, 10, 14, 18, 22, 26, 34 and 38; 44 orders.
    const Case cases[] = {
        {Command::NextOrder, 5, 6},
        {Command::NextOrder, 43, std::nullopt},
        {Command::PreviousOrder, 5, 4},
        {Command::PreviousOrder, 0, 0},  // at the start: the start again
        {Command::FirstOrder, 30, 0},
        {Command::NextPart, 0, 10},
        {Command::NextPart, 12, 14},
        {Command::NextPart, 37, 38},
        {Command::NextPart, 40, std::nullopt},  // the closing titles are the last part
        {Command::PreviousPart, 12, 0},
        {Command::PreviousPart, 10, 0},
        {Command::PreviousPart, 30, 22},
        {Command::PreviousPart, 5, 0},
        {Command::TogglePause, 5, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(seekTarget(c.command, c.order, 44), c.expected) << static_cast<int>(c.command) << " from " << c.order;
    EXPECT_EQ(seekTarget(Command::NextOrder, 2, 3), std::nullopt) << "a module of three orders ends at 2";
    EXPECT_EQ(seekTarget(Command::NextPart, 2, 0), std::nullopt);
}

}  // namespace
}  // namespace player

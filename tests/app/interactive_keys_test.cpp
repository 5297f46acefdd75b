// The keys of --interactive and where the seek keys go on the show's timeline.
#include <gtest/gtest.h>

#include <optional>

#include "app/interactive_keys.h"

namespace player {
namespace {

using Command = InteractiveCommand;

TEST(InteractiveKeysTest, KeysFollowMediaPlayerHabits) {
    struct Case {
        Key key;
        KeyModifiers modifiers;
        bool repeat;
        std::optional<Command> expected;
    };
    const Case cases[] = {
        {Key::Space, {}, false, Command::TogglePause},
        {Key::Space, {}, true, std::nullopt},  // a held Space does not flicker the pause
        {Key::Left, {}, false, Command::PreviousOrder},
        {Key::Right, {}, true, Command::NextOrder},  // held, it keeps going
        {Key::PageUp, {}, false, Command::PreviousPart},
        {Key::PageDown, {}, false, Command::NextPart},
        {Key::Home, {}, false, Command::FirstOrder},
        {Key::F, {}, false, Command::ToggleFullscreen},
        {Key::Enter, {.alt = true}, false, Command::ToggleFullscreen},
        {Key::Enter, {}, false, std::nullopt},
        {Key::S, {}, false, Command::Screenshot},
        {Key::F12, {}, false, Command::Screenshot},
        {Key::Tab, {}, false, Command::ToggleOverlay},
        {Key::F1, {}, false, Command::ToggleOverlay},
        {Key::R, {}, false, Command::Reload},
        {Key::Escape, {}, false, std::nullopt},  // the window's own
        {Key::Q, {}, false, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(commandForKey(c.key, c.modifiers, c.repeat), c.expected) << keyName(c.key);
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

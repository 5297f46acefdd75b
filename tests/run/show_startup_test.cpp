// The one start-up: each step's failure gives its exit code and reason, and nothing after the
// failing step runs (no display opens for a show that is refused).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "run/show_startup.h"
#include "show/show_files.h"
#include "show/show_state.h"
#include "support/gl_fixture.h"
#include "support/test_files.h"

namespace player {
namespace {

namespace fs = std::filesystem;

class ShowStartupTest : public test::GlTest {};

TEST_F(ShowStartupTest, EachFailingStepEndsTheStartUpWithItsCode) {
    test::TempDir broken;
    for (const auto& entry : fs::directory_iterator(PLAYER_BINARY_DIR "/show"))
        fs::copy(entry.path(), broken.path() / entry.path().filename());
    test::writeFile(broken / "tarcssa.3ds", std::vector<uint8_t>{1, 2, 3});

    struct Case {
        const char* name;
        fs::path dataDir;
        int startOrder;
        ModuleOpening module;
        int exitCode;
        const char* reason;  // in StartedShow::error; nullptr: the error stays empty
        bool driverRefuses;  // the driver's own check after the module says no (exit code 66)
        bool moduleChecked;  // the driver's check ran
        bool displayOpened;
    };
    const fs::path good = PLAYER_BINARY_DIR "/show";
    const Case cases[] = {
        {"start order beyond the module", good, 7, {5, false, "start order 7 is outside 0..4"}, ExitCode::BadInput,
         "has orders 0 to 4, not 7", false, false, false},
        {"a module that cannot be played", good, 0, {0, false, "not a module"}, ExitCode::Failure, "not a module",
         false, false, false},
        // Read, but with an empty order list: no start order is in it, as the command line has always said.
        {"a module without orders", good, 0, {0, false, "start order 0 is outside 0..-1", true}, ExitCode::BadInput,
         "has no orders, not 0", false, false, false},
        {"the driver's own refusal", broken.path(), 0, {44, true, ""}, 66, nullptr, true, true, false},
        {"a scene the show cannot run on", broken.path(), 0, {44, true, ""}, ExitCode::BadInput, "tarcssa.3ds", false,
         true, false},
        // The display step says why on stderr itself: nothing is added to the error.
        {"no display", good, 0, {44, true, ""}, 77, nullptr, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool displayOpened = false;
        bool moduleChecked = false;
        ShowStartup startup;
        startup.dataDir = c.dataDir;
        startup.startOrder = c.startOrder;
        startup.openModule = [&c](const fs::path& path, int) {
            EXPECT_EQ(path.filename(), kMusicFile);
            return c.module;
        };
        // Before the scenes: a refusal here wins over the broken scene.
        startup.checkModule = [&c, &moduleChecked](const ModuleOpening& module) -> std::optional<int> {
            EXPECT_EQ(module.orderCount, c.module.orderCount);
            moduleChecked = true;
            return c.driverRefuses ? std::optional<int>(66) : std::nullopt;
        };
        startup.openDisplay = [&displayOpened](ShowState&) -> std::optional<int> {
            displayOpened = true;
            return 77;
        };
        const StartedShow started = startShow(startup);
        EXPECT_EQ(started.show, nullptr);
        EXPECT_EQ(started.exitCode, c.exitCode);
        if (c.reason != nullptr)
            EXPECT_NE(started.error.find(c.reason), std::string::npos) << started.error;
        else
            EXPECT_EQ(started.error, "");
        EXPECT_EQ(moduleChecked, c.moduleChecked);
        EXPECT_EQ(displayOpened, c.displayOpened);
    }
}

TEST_F(ShowStartupTest, AStartedShowHasItsAssetsAndHasPresentedOneFrame) {
    int presented = 0;
    ShowStartup startup;
    startup.dataDir = PLAYER_BINARY_DIR "/show";
    startup.openModule = [](const fs::path&, int) { return ModuleOpening{44, true, ""}; };
    startup.openDisplay = [&presented](ShowState&) -> std::optional<int> {
        EXPECT_EQ(presented, 0);
        return std::nullopt;
    };
    startup.present = [&presented] { ++presented; };
    const StartedShow started = startShow(startup);
    ASSERT_NE(started.show, nullptr) << started.error;
    EXPECT_EQ(presented, 1);
    EXPECT_EQ(started.show->parts.spriteField.size(), 10000u);
    EXPECT_NE(started.show->csapScene, nullptr);
}

}  // namespace
}  // namespace player

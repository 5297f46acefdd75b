// The viewer's watch looks at the shown file and the maps its scene names, and at nothing else
// of the folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "view/view_watch.h"

namespace player {
namespace {

TEST(ViewWatchTest, LeavesOutAllButTheFileAndItsMaps) {
    const DirectoryWatch::Ignore ignore =
        ignoreAllBut("show/Fold.3ds", {"LAVA.JPG", "C:\\MAPS\\Wood.jpg", "textures/sky.png"});
    struct Case {
        const char* name;
        bool ignored;
    };
    const Case cases[] = {
        {"Fold.3ds", false},   // the file itself
        {"FOLD.3DS", false},   // in another letter case
        {"lava.jpg", false},   // a map the scene names in upper case
        {"wood.jpg", false},   // a map named with a Windows path
        {"sky.png", false},    // and with a Unix one
        {"notes.txt", true},   // a file the scene does not use
        {"fold.3ds.bak", true},
        {"Fold.prj", true},
        {"MAPS", true},
        {"textures", true},
    };
    for (const Case& c : cases) EXPECT_EQ(ignore(c.name), c.ignored) << c.name;
}

TEST(ViewWatchTest, AFileWithoutMapsIsWatchedAlone) {
    const DirectoryWatch::Ignore ignore = ignoreAllBut("box.3ds", {});
    EXPECT_FALSE(ignore("box.3ds"));
    EXPECT_TRUE(ignore("lava.jpg"));
    EXPECT_TRUE(ignore(""));
}

}  // namespace
}  // namespace player

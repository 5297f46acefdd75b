// The watch reports a change of the directory's files once, after it has settled, and nothing
// while nothing changes.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "io/directory_watch.h"
#include "support/test_files.h"

namespace player {
namespace {

using namespace std::chrono_literals;

// The watch looks every 20 ms here. Everything is counted in its looks, not in time: a change
// is reported by the third look after it at the latest (one under way when it happened, one that
// sees it, one that finds it settled), however long a loaded machine makes the looks take. The
// deadline only keeps a watch that stopped looking from hanging the test.
constexpr int kLooksToReport = 3;
constexpr auto kStalled = 60s;

// Lets the watch look `count` more times.
void letLook(DirectoryWatch& watch, int count) {
    const int until = watch.looks() + count;
    const auto deadline = std::chrono::steady_clock::now() + kStalled;
    while (watch.looks() < until) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the watch stopped looking";
        std::this_thread::sleep_for(5ms);
    }
}

// True when a change is reported within the looks that must report it.
bool changeWithin(DirectoryWatch& watch, std::string* name) {
    const int until = watch.looks() + kLooksToReport;
    const auto deadline = std::chrono::steady_clock::now() + kStalled;
    while (std::chrono::steady_clock::now() < deadline) {
        const bool looked = watch.looks() >= until;  // read first: a report of these looks is in
        if (watch.takeChange(name)) return true;
        if (looked) return false;
        std::this_thread::sleep_for(5ms);
    }
    ADD_FAILURE() << "the watch stopped looking";
    return false;
}

TEST(DirectoryWatchTest, ReportsEachKindOfChangeOnce) {
    test::TempDir dir;
    test::writeFile(dir / "scene.3ds", std::vector<uint8_t>{1, 2, 3});
    std::filesystem::create_directory(dir / "maps");
    DirectoryWatch watch(dir.path(), [](const std::string& name) { return name == "ignored.png"; }, 20ms);
    letLook(watch, kLooksToReport);
    std::string name;
    EXPECT_FALSE(watch.takeChange(&name)) << "nothing changed, yet " << name;

    test::writeFile(dir / "scene.3ds", std::vector<uint8_t>{1, 2, 3, 4});  // rewritten
    ASSERT_TRUE(changeWithin(watch, &name));
    EXPECT_EQ(name, "scene.3ds");
    letLook(watch, kLooksToReport);
    EXPECT_FALSE(watch.takeChange()) << "one change is reported once";

    test::writeFile(dir / "maps" / "wood.jpg", std::vector<uint8_t>{9});  // new, in a sub-directory
    ASSERT_TRUE(changeWithin(watch, &name));
    EXPECT_EQ(name, (std::filesystem::path("maps") / "wood.jpg").string());

    test::writeFile(dir / "ignored.png", std::vector<uint8_t>{7});  // left out by the caller
    letLook(watch, kLooksToReport);
    EXPECT_FALSE(watch.takeChange(&name)) << name;

    std::filesystem::remove(dir / "scene.3ds");  // gone
    ASSERT_TRUE(changeWithin(watch, &name));
    EXPECT_EQ(name, "scene.3ds");
}

// Watching only the directory's own files: a sub-directory's change goes unreported, a file of
// its own is reported.
TEST(DirectoryWatchTest, TopOnlyLeavesSubdirectoriesOut) {
    test::TempDir dir;
    std::filesystem::create_directory(dir / "maps");
    DirectoryWatch watch(dir.path(), {}, 20ms, DirectoryWatch::Depth::TopOnly);
    letLook(watch, kLooksToReport);
    test::writeFile(dir / "maps" / "wood.jpg", std::vector<uint8_t>{9});
    std::string name;
    // The looks that would have reported it, had the watch gone below: none does.
    EXPECT_FALSE(changeWithin(watch, &name)) << name;
    test::writeFile(dir / "wood.jpg", std::vector<uint8_t>{9});
    ASSERT_TRUE(changeWithin(watch, &name));
    EXPECT_EQ(name, "wood.jpg");
}

TEST(DirectoryWatchTest, AMissingDirectoryIsWatchedUntilItAppears) {
    test::TempDir dir;
    DirectoryWatch watch(dir / "later", {}, 20ms);
    letLook(watch, kLooksToReport);
    EXPECT_FALSE(watch.takeChange());
    std::filesystem::create_directory(dir / "later");
    test::writeFile(dir / "later" / "m3_2.xm", std::vector<uint8_t>{0});
    EXPECT_TRUE(changeWithin(watch, nullptr));
}

}  // namespace
}  // namespace player

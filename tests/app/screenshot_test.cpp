// Screenshots are named by order and row and never replace a file.
#include <gtest/gtest.h>

#include <filesystem>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include "app/screenshot.h"
#include "support/test_files.h"

namespace player {
namespace {

// Names follow shot-OO-RR.png with the order and the row padded to two digits. When a name is
// taken, -2, -3 and so on are added. A reserved name counts as taken even before anything is
// written to it, so the third call gets -3. The earlier file is left byte for byte.
TEST(ScreenshotTest, NamesCountUpInsteadOfOverwriting) {
    test::TempDir dir;
    test::writeFile(dir / "shot-03-07.png", std::vector<uint8_t>{1, 2, 3});
    std::string error;
    const auto second = reserveScreenshot(dir.path(), 3, 7, error);
    const auto third = reserveScreenshot(dir.path(), 3, 7, error);
    const auto other = reserveScreenshot(dir.path(), 12, 0, error);
    ASSERT_TRUE(second && third && other) << error;
    EXPECT_EQ(second->filename(), "shot-03-07-2.png");
    EXPECT_EQ(third->filename(), "shot-03-07-3.png");
    EXPECT_EQ(other->filename(), "shot-12-00.png");
    EXPECT_EQ(test::readFileBytes(dir / "shot-03-07.png"), (std::vector<uint8_t>{1, 2, 3}));

    // Only the exact pattern with a .png extension counts; an optional counter is allowed.
    for (const char* name : {"shot-03-07.png", "shot-03-07-2.png", "shot-12-00.png"}) EXPECT_TRUE(isScreenshotName(name)) << name;
    for (const char* name : {"shot-03.png", "shot-03-07.png.bak", "shots-03-07.png", "fold.3ds", "shot-03-07-2.jpg"})
        EXPECT_FALSE(isScreenshotName(name)) << name;

    // A directory that does not exist gives no path, and the error names it.
    EXPECT_FALSE(reserveScreenshot(dir / "missing", 0, 0, error));
    EXPECT_NE(error.find("missing"), std::string::npos) << error;
}

TEST(ScreenshotTest, WritesTheFrameTopRowFirst) {
    test::TempDir dir;
    // Two rows as GL reads them: the bottom one (red) first.
    const std::vector<uint8_t> rgba = {255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255};
    std::string error;
    const auto path = reserveScreenshot(dir.path(), 0, 0, error);
    ASSERT_TRUE(path) << error;
    ASSERT_EQ(writeScreenshot(*path, rgba, 2, 2), "");
    int width = 0, height = 0, channels = 0;
    stbi_uc* pixels = stbi_load(path->c_str(), &width, &height, &channels, 3);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(width, 2);
    EXPECT_EQ(height, 2);
    EXPECT_EQ(pixels[2], 255) << "the top row is blue";
    EXPECT_EQ(pixels[6], 255) << "the bottom row is red";
    stbi_image_free(pixels);
    // An empty pixel buffer makes writeScreenshot return a non-empty error string.
    EXPECT_NE(writeScreenshot(*path, {}, 2, 2), "");
}

}  // namespace
}  // namespace player

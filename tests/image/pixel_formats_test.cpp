// Pixel layout conversions: RGBA read back from a framebuffer, RGB for the writers.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "image/pixel_formats.h"

namespace player {
namespace {

TEST(PixelFormatsTest, RgbFromRgbaDropsAlphaAndKeepsTheOrder) {
    const std::vector<uint8_t> rgba = {1, 2, 3, 255, 4, 5, 6, 0, 7, 8, 9, 128};
    std::vector<uint8_t> rgb;
    rgbFromRgba(rgba, rgb);
    EXPECT_EQ(rgb, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}));

    // A buffer of the right size is written in place, one of another size is resized.
    const uint8_t* kept = rgb.data();
    rgbFromRgba({10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120}, rgb);
    EXPECT_EQ(rgb.data(), kept);
    EXPECT_EQ(rgb, (std::vector<uint8_t>{10, 20, 30, 50, 60, 70, 90, 100, 110}));
    rgbFromRgba({}, rgb);
    EXPECT_TRUE(rgb.empty());
}

TEST(PixelFormatsTest, FlipRowsTurnsTheRowsUpsideDown) {
    struct Case {
        std::vector<uint8_t> pixels;
        size_t rowBytes;
        int height;
        std::vector<uint8_t> expected;
    };
    const Case cases[] = {
        {{1, 2, 3, 4, 5, 6}, 2, 3, {5, 6, 3, 4, 1, 2}},     // odd: the middle row stays
        {{1, 2, 3, 4}, 2, 2, {3, 4, 1, 2}},
        {{1, 2, 3, 4, 9}, 2, 2, {3, 4, 1, 2, 9}},           // bytes past the rows stay
        {{1, 2}, 2, 1, {1, 2}},
        {{1, 2, 3}, 2, 2, {1, 2, 3}},                       // too short for the rows: untouched
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> pixels = c.pixels;
        flipRows(pixels, c.rowBytes, c.height);
        EXPECT_EQ(pixels, c.expected) << c.height << " rows of " << c.rowBytes;
    }
}

}  // namespace
}  // namespace player

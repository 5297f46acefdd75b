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

}  // namespace
}  // namespace player

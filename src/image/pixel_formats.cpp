// Pixel layout conversions.
#include "image/pixel_formats.h"

#include <algorithm>

#include <cstddef>

namespace player {

void rgbFromRgba(const std::vector<uint8_t>& rgba, std::vector<uint8_t>& rgb) {
    // A trailing partial pixel is dropped: 10 bytes give 2 pixels, 6 bytes of RGB.
    const std::size_t pixels = rgba.size() / 4;
    rgb.resize(pixels * 3);
    for (std::size_t i = 0; i < pixels; ++i) {
        rgb[3 * i] = rgba[4 * i];
        rgb[3 * i + 1] = rgba[4 * i + 1];
        rgb[3 * i + 2] = rgba[4 * i + 2];
    }
}

void flipRows(std::vector<uint8_t>& pixels, size_t rowBytes, int height) {
    // Fewer than two rows need no swap, and a buffer shorter than `height` rows is left untouched
    // rather than partly flipped.
    if (height < 2 || pixels.size() < rowBytes * static_cast<size_t>(height)) return;
    // Pairs rows from both ends toward the middle; with height 5, rows 0 and 4 and rows 1 and 3
    // swap, and row 2 stays.
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        std::swap_ranges(pixels.begin() + static_cast<std::ptrdiff_t>(top * rowBytes),
                         pixels.begin() + static_cast<std::ptrdiff_t>((top + 1) * rowBytes),
                         pixels.begin() + static_cast<std::ptrdiff_t>(bottom * rowBytes));
    }
}

}  // namespace player

// Pixel layout conversions.
#include "image/pixel_formats.h"

#include <cstddef>

namespace player {

void rgbFromRgba(const std::vector<uint8_t>& rgba, std::vector<uint8_t>& rgb) {
    const std::size_t pixels = rgba.size() / 4;
    rgb.resize(pixels * 3);
    for (std::size_t i = 0; i < pixels; ++i) {
        rgb[3 * i] = rgba[4 * i];
        rgb[3 * i + 1] = rgba[4 * i + 1];
        rgb[3 * i + 2] = rgba[4 * i + 2];
    }
}

}  // namespace player

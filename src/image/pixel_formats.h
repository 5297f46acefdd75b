// Conversions between the pixel layouts the programs hand around: RGBA8 as a framebuffer is
// read back, RGB8 as the frame writers and video encoders take it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace player {

// `rgb` becomes the pixels of `rgba` (R, G, B, A each) without their alpha, in the same order.
// Allocates nothing when `rgb` already holds as many pixels.
void rgbFromRgba(const std::vector<uint8_t>& rgba, std::vector<uint8_t>& rgb);

// Turns the first `height` rows of `rowBytes` bytes upside down, in place: OpenGL reads the
// bottom row first, pictures are written top row first.
void flipRows(std::vector<uint8_t>& pixels, size_t rowBytes, int height);

}  // namespace player

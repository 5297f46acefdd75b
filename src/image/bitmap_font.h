// A 5 x 7 bitmap font: digits, capital letters and common signs, for text drawn pixel by pixel
// (labels on the contact sheet, the interactive overlay).
#pragma once

#include <array>
#include <cstdint>

namespace player {

constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;

// Rows top to bottom; bit 4 is the leftmost pixel.
using GlyphRows = std::array<uint8_t, kGlyphHeight>;

// The glyph of `c`, or null when the font has none (a space has none: nothing to draw).
const GlyphRows* fontGlyph(char c);

}  // namespace player

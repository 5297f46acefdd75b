// A 5 x 7 bitmap font: digits, capital letters and common signs, for text drawn pixel by pixel
// (labels on the contact sheet, the interactive overlay, the generated show's titles).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace player {

constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;

// Rows top to bottom; bit 4 is the leftmost pixel.
using GlyphRows = std::array<uint8_t, kGlyphHeight>;

// Three glyphs are drawn two ways, both in use: the contact sheet's and the overlay's plain
// forms, and the forms the show generator sets its titles in (the default show's pictures are
// painted with them).
enum class GlyphForm : uint8_t {
    Plain,  // '3' with a flat top, 'D' with cut corners, 'Y' forking at mid-height
    Title,  // a round '3', a square 'D', a 'Y' forking one row higher
};

// The glyph of `c` (a lower-case letter gives its capital), or null when the font has none (a
// space has none: nothing to draw).
const GlyphRows* fontGlyph(char c, GlyphForm form = GlyphForm::Plain);

// Whether the pixel `column` from the left, `row` from the top of a glyph is set; false outside
// the glyph's 5 x 7 cell.
constexpr bool glyphPixel(const GlyphRows& rows, int column, int row) {
    if (column < 0 || column >= kGlyphWidth || row < 0 || row >= kGlyphHeight) return false;
    return (rows[static_cast<size_t>(row)] >> (kGlyphWidth - 1 - column) & 1) != 0;
}

}  // namespace player

// Lettering for the titles and captions that the generator paints into its pictures: the 5 x 7
// bitmap font (capitals, digits and some punctuation) drawn with soft rounded pixels.
#pragma once

#include <string_view>

namespace player::showgen {

class Raster;

struct TextStyle {
    float cell = 4.0f;       // size of one font pixel in picture pixels
    float tracking = 1.0f;   // empty font pixels between letters
    float roundness = 0.35f; // 0 = square font pixels, 0.5 = round dots
    float slant = 0.0f;      // horizontal shift per font pixel of height (italics)
};

// Width and height in picture pixels of `text` set in `style` (one line).
float textWidth(std::string_view text, const TextStyle& style);
float textHeight(const TextStyle& style);

// Adds the coverage of `text` to `mask` (one channel), its top-left corner at (x, y). Letters
// missing from the font are drawn as blanks. Lower-case letters are set as capitals.
void drawText(Raster& mask, std::string_view text, float x, float y, const TextStyle& style);

// The same, centred horizontally on `centreX`.
void drawTextCentred(Raster& mask, std::string_view text, float centreX, float y, const TextStyle& style);

}  // namespace player::showgen

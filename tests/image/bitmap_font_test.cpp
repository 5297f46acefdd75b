// The 5 x 7 bitmap font: lookups (case, characters it lacks), the two glyph forms, and the
// pixels of a glyph.
#include <gtest/gtest.h>

#include <string>

#include "image/bitmap_font.h"

namespace player {
namespace {

TEST(BitmapFontTest, LookupsAndTheGlyphsItLacks) {
    for (char c : std::string("AZ09-+.:/()&?!#")) EXPECT_NE(fontGlyph(c), nullptr) << c;
    for (char c : std::string(" ~\t\x7f\x80")) EXPECT_EQ(fontGlyph(c), nullptr) << int(c);
    for (char c = 'a'; c <= 'z'; ++c) {
        EXPECT_EQ(fontGlyph(c), fontGlyph(static_cast<char>(c - 'a' + 'A'))) << c;
        EXPECT_EQ(fontGlyph(c, GlyphForm::Title), fontGlyph(static_cast<char>(c - 'a' + 'A'), GlyphForm::Title)) << c;
    }
}

TEST(BitmapFontTest, TheFormsDifferInThreeGlyphsOnly) {
    std::string differing;
    for (int code = 0; code < 128; ++code) {
        const char c = static_cast<char>(code);
        if (c >= 'a' && c <= 'z') continue;  // their capitals
        const GlyphRows* plain = fontGlyph(c, GlyphForm::Plain);
        const GlyphRows* title = fontGlyph(c, GlyphForm::Title);
        ASSERT_EQ(plain == nullptr, title == nullptr) << c;
        if (plain == nullptr) continue;
        for (uint8_t row : *plain) EXPECT_LT(row, 1u << kGlyphWidth) << c;  // five pixels a row
        if (*plain != *title) differing += c;
    }
    EXPECT_EQ(differing, "3DY");
    // The title '3' is round at the top, the plain one flat.
    EXPECT_EQ((*fontGlyph('3', GlyphForm::Title))[0], 0b01110);
    EXPECT_EQ((*fontGlyph('3', GlyphForm::Plain))[0], 0b11111);
}

TEST(BitmapFontTest, GlyphPixelsFromTheTopLeft) {
    const GlyphRows& l = *fontGlyph('L');
    int set = 0;
    for (int row = -1; row <= kGlyphHeight; ++row) {
        for (int column = -1; column <= kGlyphWidth; ++column) {
            const bool inside = row >= 0 && row < kGlyphHeight && column >= 0 && column < kGlyphWidth;
            const bool stroke = column == 0 || row == kGlyphHeight - 1;
            EXPECT_EQ(glyphPixel(l, column, row), inside && stroke) << column << "," << row;
            set += glyphPixel(l, column, row);
        }
    }
    EXPECT_EQ(set, kGlyphHeight + kGlyphWidth - 1);
}

}  // namespace
}  // namespace player

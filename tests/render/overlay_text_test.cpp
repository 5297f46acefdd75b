// The overlay's text over a frame: lit where the font has pixels, a dark box behind it, nothing
// drawn outside the box, and every GL state as it was.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include "image/bitmap_font.h"
#include "render/gl_state_record.h"
#include "render/overlay_text.h"
#include "support/gl_fixture.h"

namespace player {
namespace {

class OverlayTextTest : public test::GlTest {};

TEST_F(OverlayTextTest, DrawsTheGlyphsOnADarkBoxInTheTopLeftCorner) {
    clearTo({200, 200, 200});
    drawOverlayText({"1", "WATCH"}, kWidth, kHeight);
    const int scale = overlayTextScale(kHeight);
    ASSERT_EQ(scale, 2);
    const int margin = 3 * scale;
    // The glyph "1": its top row has only the middle pixel lit (00100).
    const GlyphRows& one = *fontGlyph('1');
    for (int x = 0; x < kGlyphWidth; ++x) {
        const bool lit = glyphPixel(one, x, 0);
        const test::Rgb colour = pixel(margin + x * scale, margin);
        EXPECT_EQ(colour.r > 200, lit) << "column " << x << ": " << colour;
    }
    // Between glyph pixels: the box darkens the grey.
    EXPECT_TRUE(pixelNear(1, 1, {70, 70, 70}, 4));
    // Outside the box: untouched.
    EXPECT_TRUE(regionNear(200, 100, kWidth, kHeight, {200, 200, 200}, 0));
}

TEST_F(OverlayTextTest, BreaksALineTooLongForTheAreaAtABlank) {
    clearTo({200, 200, 200});
    // 100 pixels wide at scale 1: (100 - 6) / 6 = 15 columns, so "AAAA BBBB CCCC DDDD" breaks
    // after "CCCC" and "DDDD" starts the second line, 10 pixels lower.
    // The area is the bottom-left 100 x 120 of the frame; pixel() counts rows from the top.
    drawOverlayText({"AAAA BBBB CCCC DDDD"}, 100, 120);
    ASSERT_EQ(overlayTextScale(120), 1);
    const int top = kHeight - 120;
    EXPECT_LT(pixel(3, top + 3).r, 100) << "the A's top row (01110): column 0 dark";
    EXPECT_GT(pixel(4, top + 3).r, 200) << "and column 1 lit";
    EXPECT_GT(pixel(3, top + 13).r, 200) << "the D's top row (11100) starts the second line";
    EXPECT_TRUE(regionNear(6 + 14 * 6, top, 100, top + 30, {200, 200, 200}, 0))
        << "the box ends with the longest line, \"AAAA BBBB CCCC\"";
    EXPECT_TRUE(regionNear(100, 0, kWidth, kHeight, {200, 200, 200}, 0)) << "nothing outside the area";
}

TEST_F(OverlayTextTest, LeavesEveryGlStateAsItWas) {
    glEnable(GL_FOG);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glBlendFunc(GL_ONE, GL_ONE);
    glViewport(10, 20, 300, 200);
    glMatrixMode(GL_PROJECTION);
    glTranslatef(1.0f, 2.0f, 3.0f);
    glEnableClientState(GL_VERTEX_ARRAY);
    const GlStateRecord before = GlStateRecord::read();
    drawOverlayText({"ORDER 12 ROW 34", "PAUSED"}, kWidth, kHeight);
    const GlStateRecord after = GlStateRecord::read();
    EXPECT_TRUE(after == before);
    EXPECT_EQ(after.matrixMode, GL_PROJECTION);
    glDisableClientState(GL_VERTEX_ARRAY);
}

}  // namespace
}  // namespace player

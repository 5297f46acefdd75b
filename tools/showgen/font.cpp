// The generator's lettering: the 5 x 7 bitmap font's glyphs drawn as soft rounded squares.
#include "font.h"

#include <algorithm>
#include <cmath>

#include "image/bitmap_font.h"
#include "raster.h"

namespace player::showgen {

namespace {

// A rounded rectangle of the glyph (centre, half sizes), or with `diagonal` set a stroke of
// half width `hx` from (cx, cy) to (cx + hy, cy + cell): the join of two diagonal neighbours.
struct Block {
    float cx, cy, hx, hy;
    bool diagonal = false;
    bool bridge = false;  // sharp corners: they lie on the rounded squares it joins
};

// Signed distance (negative inside) from (px, py) to a block whose corners are rounded by `radius`.
float blockDistance(float px, float py, const Block& b, float radius, float cell) {
    if (b.diagonal) {
        const float vx = b.hy, vy = cell, wx = px - b.cx, wy = py - b.cy;
        const float t = std::clamp((wx * vx + wy * vy) / (vx * vx + vy * vy), 0.0f, 1.0f);
        const float dx = wx - vx * t, dy = wy - vy * t;
        return std::sqrt(dx * dx + dy * dy) - b.hx;
    }
    if (b.bridge) radius = 0.0f;
    const float dx = std::fabs(px - b.cx) - (b.hx - radius), dy = std::fabs(py - b.cy) - (b.hy - radius);
    const float ox = std::max(dx, 0.0f), oy = std::max(dy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(dx, dy), 0.0f) - radius;
}

void drawGlyph(Raster& mask, const GlyphRows& g, float x, float y, const TextStyle& style) {
    const float cell = style.cell, half = cell * 0.5f;
    const float radius = std::clamp(style.roundness, 0.0f, 0.5f) * cell;
    // Every lit font pixel is a rounded square; lit neighbours are joined by a bridge between
    // their centres, so strokes stay straight and only their outer corners are rounded.
    Block blocks[kGlyphWidth * kGlyphHeight * 5];
    int count = 0;
    for (int row = 0; row < kGlyphHeight; ++row) {
        for (int col = 0; col < kGlyphWidth; ++col) {
            if (!glyphPixel(g, col, row)) continue;
            const float shift = style.slant * static_cast<float>(kGlyphHeight - 1 - row) * cell;
            const float cx = x + shift + (static_cast<float>(col) + 0.5f) * cell;
            const float cy = y + (static_cast<float>(row) + 0.5f) * cell;
            blocks[count++] = {cx, cy, half, half};
            if (glyphPixel(g, col + 1, row)) blocks[count++] = {cx + half, cy, half, half, false, true};
            if (glyphPixel(g, col, row + 1)) {
                const float shiftBelow = style.slant * static_cast<float>(kGlyphHeight - 2 - row) * cell;
                blocks[count++] = {cx + (shiftBelow - shift) * 0.5f, cy + half, half + std::fabs(shiftBelow - shift) * 0.5f, half, false, true};
            }
            // Diagonal steps with no corner pixel between them become one slanted stroke.
            const float step = style.slant * -cell;
            const float strokeHalf = half * 0.78f;
            if (glyphPixel(g, col + 1, row + 1) && !glyphPixel(g, col + 1, row) && !glyphPixel(g, col, row + 1))
                blocks[count++] = {cx, cy, strokeHalf, cell + step, true};
            if (glyphPixel(g, col - 1, row + 1) && !glyphPixel(g, col - 1, row) && !glyphPixel(g, col, row + 1))
                blocks[count++] = {cx, cy, strokeHalf, -cell + step, true};
        }
    }
    if (count == 0) return;
    const float slantWidth = std::fabs(style.slant) * kGlyphHeight * cell;
    const int x0 = std::max(0, static_cast<int>(std::floor(x - slantWidth)) - 2);
    const int x1 = std::min(mask.width() - 1, static_cast<int>(std::ceil(x + kGlyphWidth * cell + slantWidth)) + 2);
    const int y0 = std::max(0, static_cast<int>(std::floor(y)) - 2);
    const int y1 = std::min(mask.height() - 1, static_cast<int>(std::ceil(y + kGlyphHeight * cell)) + 2);
    for (int py = y0; py <= y1; ++py) {
        for (int px = x0; px <= x1; ++px) {
            const float fx = static_cast<float>(px) + 0.5f, fy = static_cast<float>(py) + 0.5f;
            float d = 1e9f;
            for (int i = 0; i < count; ++i) d = std::min(d, blockDistance(fx, fy, blocks[i], radius, cell));
            const float c = coverage(d);
            if (c > 0.0f) mask.setValue(px, py, std::max(mask.value(px, py), c));
        }
    }
}

}  // namespace

float textWidth(std::string_view text, const TextStyle& style) {
    if (text.empty()) return 0.0f;
    const float advance = (kGlyphWidth + style.tracking) * style.cell;
    return advance * static_cast<float>(text.size()) - style.tracking * style.cell;
}

float textHeight(const TextStyle& style) { return kGlyphHeight * style.cell; }

void drawText(Raster& mask, std::string_view text, float x, float y, const TextStyle& style) {
    const float advance = (kGlyphWidth + style.tracking) * style.cell;
    for (size_t i = 0; i < text.size(); ++i) {
        // The titles keep the glyph forms they were first painted with.
        const GlyphRows* g = fontGlyph(text[i], GlyphForm::Title);
        if (g != nullptr) drawGlyph(mask, *g, x + advance * static_cast<float>(i), y, style);
    }
}

void drawTextCentred(Raster& mask, std::string_view text, float centreX, float y, const TextStyle& style) {
    drawText(mask, text, centreX - textWidth(text, style) * 0.5f, y, style);
}

}  // namespace player::showgen

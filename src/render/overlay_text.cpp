/*
 * drawOverlayText wraps the lines to the columns that fit the width and sizes a box to the longest
 * wrapped line. It then draws the translucent box and every lit font pixel, as a scale by scale
 * square, in a single GL_QUADS batch. Before drawing it pushes the attributes, the client
 * attributes and the texture, projection and modelview matrices. It sets a y-down orthographic
 * projection in pixels, and pops everything in reverse order at the end.
 */
#include "render/overlay_text.h"

#include <GL/gl.h>

#include <algorithm>

#include "image/bitmap_font.h"

namespace player {

namespace {

// `lines` with every line longer than `columns` broken at blanks (or, without one, at the edge).
std::vector<std::string> wrapped(const std::vector<std::string>& lines, size_t columns) {
    // With columns 5, "ab cdefgh" becomes "ab", "cdefg" and "h": the blank at index 2 ends the
    // first line, and the second line has no blank after its start, so it breaks at the edge. An
    // empty line still yields one empty line.
    std::vector<std::string> out;
    for (const std::string& text : lines) {
        size_t at = 0;
        do {
            size_t end = std::min(text.size(), at + columns);
            if (end < text.size()) {
                const size_t blank = text.rfind(' ', end);
                if (blank != std::string::npos && blank > at) end = blank;
            }
            out.push_back(text.substr(at, end - at));
            at = end;
            while (at < text.size() && text[at] == ' ') ++at;
        } while (at < text.size());
    }
    return out;
}

}  // namespace

// A height of 480 gives scale 2. Anything under 480, including heights under 240, gives 1.
int overlayTextScale(int height) { return std::max(1, height / 240); }

void drawOverlayText(const std::vector<std::string>& text, int width, int height) {
    if (text.empty() || width <= 0 || height <= 0) return;
    const int scale = overlayTextScale(height);
    const int advance = (kGlyphWidth + 1) * scale;
    const int lineHeight = (kGlyphHeight + 3) * scale;
    const int margin = 3 * scale;
    // At least one column, so a very narrow area still lets each pass of wrapping move forward.
    const std::vector<std::string> lines = wrapped(text, static_cast<size_t>(std::max(1, (width - 2 * margin) / advance)));
    size_t longest = 0;
    for (const std::string& line : lines) longest = std::max(longest, line.size());
    const int boxWidth = std::min(width, 2 * margin + static_cast<int>(longest) * advance);
    // The last line does not need the 3-pixel gap below it, so that gap is taken off once.
    const int boxHeight = std::min(height, 2 * margin + static_cast<int>(lines.size()) * lineHeight - 3 * scale);

    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0.0, width, height, 0.0, -1.0, 1.0);  // y down, in pixels
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();

    glViewport(0, 0, width, height);
    for (GLenum off : {GL_DEPTH_TEST, GL_TEXTURE_2D, GL_FOG, GL_LIGHTING, GL_CULL_FACE, GL_ALPHA_TEST,
                       GL_CLIP_PLANE0, GL_CLIP_PLANE1, GL_COLOR_MATERIAL, GL_SCISSOR_TEST})
        glDisable(off);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    // The box comes first in the batch, so the glyph squares that follow are blended over it.
    glBegin(GL_QUADS);
    glColor4f(0.0f, 0.0f, 0.0f, 0.65f);
    glVertex2i(0, 0);
    glVertex2i(boxWidth, 0);
    glVertex2i(boxWidth, boxHeight);
    glVertex2i(0, boxHeight);

    glColor4f(1.0f, 1.0f, 0.85f, 1.0f);
    for (size_t l = 0; l < lines.size(); ++l) {
        const int top = margin + static_cast<int>(l) * lineHeight;
        for (size_t c = 0; c < lines[l].size(); ++c) {
            // A character with no glyph leaves its cell empty but still takes up its advance.
            const GlyphRows* glyph = fontGlyph(lines[l][c]);
            if (glyph == nullptr) continue;
            const int left = margin + static_cast<int>(c) * advance;
            for (int y = 0; y < kGlyphHeight; ++y) {
                for (int x = 0; x < kGlyphWidth; ++x) {
                    if (!glyphPixel(*glyph, x, y)) continue;
                    const int px = left + x * scale, py = top + y * scale;
                    glVertex2i(px, py);
                    glVertex2i(px + scale, py);
                    glVertex2i(px + scale, py + scale);
                    glVertex2i(px, py + scale);
                }
            }
        }
    }
    glEnd();

    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
    glPopClientAttrib();
    glPopAttrib();  // the matrix mode and the viewport come back with it
}

}  // namespace player

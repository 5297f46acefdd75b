// Mipmapped texture upload through GLU, with the picture rescaled to power-of-two sides first.
#include "render/mipmap_upload.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

namespace player {

namespace {

// Any channel count other than 1, 2 or 4 (3, for instance) is uploaded as RGB.
GLenum formatFor(int channels) {
    switch (channels) {
        case 1: return GL_LUMINANCE;
        case 2: return GL_LUMINANCE_ALPHA;
        case 4: return GL_RGBA;
        default: return GL_RGB;
    }
}

// The part of source cell [i, i + 1) inside [from, to).
double overlap(int i, double from, double to) { return std::max(0.0, std::min(to, i + 1.0) - std::max(from, double(i))); }

}  // namespace

// Each output pixel covers a stepX by stepY rectangle of the source. Its value is the
// overlap-weighted sum divided by that area. For example, width 3 to outWidth 4 gives stepX 0.75,
// so output pixel 1 covers [0.75, 1.5): a quarter of source pixel 0 and half of pixel 1.
void resampleBox(const uint8_t* source, int width, int height, int channels, uint8_t* target, int outWidth,
                 int outHeight) {
    const double stepX = double(width) / outWidth;
    const double stepY = double(height) / outHeight;
    const double area = stepX * stepY;
    double sum[4];
    for (int oy = 0; oy < outHeight; ++oy) {
        const double y0 = oy * stepY, y1 = y0 + stepY;
        // The upper bound is clamped to height so that ceil of a sum rounded upward cannot reach a
        // row past the end.
        const int iy0 = int(y0), iy1 = std::min(height, int(std::ceil(y1)));
        for (int ox = 0; ox < outWidth; ++ox) {
            const double x0 = ox * stepX, x1 = x0 + stepX;
            const int ix0 = int(x0), ix1 = std::min(width, int(std::ceil(x1)));
            std::fill(sum, sum + channels, 0.0);
            for (int iy = iy0; iy < iy1; ++iy) {
                const double wy = overlap(iy, y0, y1);
                const uint8_t* row = source + size_t(iy) * size_t(width) * size_t(channels);
                for (int ix = ix0; ix < ix1; ++ix) {
                    const double weight = wy * overlap(ix, x0, x1);
                    for (int c = 0; c < channels; ++c) sum[c] += weight * row[size_t(ix) * channels + c];
                }
            }
            uint8_t* out = target + (size_t(oy) * size_t(outWidth) + size_t(ox)) * size_t(channels);
            for (int c = 0; c < channels; ++c) {
                // Rounding is clamped to 0..255, so a sum that drifts just past 255 cannot wrap
                // round.
                out[c] = static_cast<uint8_t>(std::clamp(std::lround(sum[c] / area), 0L, 255L));
            }
        }
    }
}

int uploadMipmaps(int channels, int width, int height, const uint8_t* pixels, std::span<uint8_t> scratch) {
    GLint unpackAlignment = 4;
    // The caller's alignment is saved so it can be put back after the upload.
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpackAlignment);
    // Rows are tightly packed: GL's default alignment of 4 would shear RGB pictures whose rows
    // are not a multiple of 4 bytes long.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);

    const int w = mipmapSide(width);
    const int h = mipmapSide(height);
    const uint8_t* source = pixels;
    // When the scratch is too small, the picture goes to GLU at its own sides and GLU rescales it.
    if ((w != width || h != height) && size_t(w) * size_t(h) * size_t(channels) <= scratch.size()) {
        resampleBox(pixels, width, height, channels, scratch.data(), w, h);
        source = scratch.data();
        width = w;
        height = h;
    }
    const int result =
        gluBuild2DMipmaps(GL_TEXTURE_2D, channels, width, height, formatFor(channels), GL_UNSIGNED_BYTE, source);

    // The alignment is restored whether or not GLU succeeded.
    glPixelStorei(GL_UNPACK_ALIGNMENT, unpackAlignment);
    return result;
}

}  // namespace player

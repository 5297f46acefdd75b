// The browser's GL layer: GLU as GLU makes it. gluBuild2DMipmaps with GLU's box filter (the
// emulation has none); gluPerspective and gluLookAt multiplying the matrix (the emulation's
// replace it, and its gluLookAt passes its arguments wrongly).
#include "platform/web/gl_web_layer.h"

#include "image/mipmap_side.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

using namespace player::gl_layer;

// --- Mipmaps ------------------------------------------------------------------------------------

namespace {

// Zero and negatives are false; 8 & 7 is 0 so 8 passes, 6 & 5 is 4 so 6 fails.
bool powerOfTwo(GLsizei v) { return v > 0 && (v & (v - 1)) == 0; }

// GLU's box filter for the next level: 2 x 2 texels with rounding, or 2 with truncation where
// one side is already 1.
void halve(const std::vector<uint8_t>& in, int width, int height, int channels, std::vector<uint8_t>& out) {
    // Only power-of-two sides reach here, so 2x+1 and 2y+1 stay inside the level; 4x4 goes to 2x2,
    // and texels 1, 2, 3, 4 become (10 + 2) / 4 = 3.
    const int w = std::max(1, width / 2), h = std::max(1, height / 2);
    out.resize(size_t(w) * size_t(h) * size_t(channels));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            for (int c = 0; c < channels; ++c) {
                auto at = [&](int px, int py) {
                    return int(in[(size_t(py) * size_t(width) + size_t(px)) * size_t(channels) + size_t(c)]);
                };
                int v;
                if (width > 1 && height > 1) {
                    v = (at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) + at(2 * x + 1, 2 * y + 1) + 2) / 4;
                } else if (width > 1) {
                    v = (at(2 * x, 0) + at(2 * x + 1, 0)) / 2;
                } else {
                    v = (at(0, 2 * y) + at(0, 2 * y + 1)) / 2;
                }
                out[(size_t(y) * size_t(w) + size_t(x)) * size_t(channels) + size_t(c)] = static_cast<uint8_t>(v);
            }
        }
    }
}

}  // namespace

GLint playerGluBuild2DMipmaps(GLenum target, GLint internalFormat, GLsizei width, GLsizei height, GLenum format,
                              GLenum type, const void* data) {
    // Only unsigned bytes are handled; anything else returns GLU_INVALID_VALUE before GL is
    // touched.
    if (width <= 0 || height <= 0 || type != GL_UNSIGNED_BYTE || data == nullptr) return GLU_INVALID_VALUE;
    const int channels = channelsOf(format);
    const size_t rowBytes = size_t(width) * size_t(channels);
    const size_t alignment = size_t(std::max(1, client.unpackAlignment));
    // Source rows are padded to the program's unpack alignment: 3 RGB texels are 9 bytes, padded
    // to 12 under alignment 4, then copied tightly into level; max(1, …) keeps an alignment of 0
    // from dividing by zero.
    const size_t stride = (rowBytes + alignment - 1) / alignment * alignment;
    std::vector<uint8_t> level(rowBytes * size_t(height));
    for (GLsizei y = 0; y < height; ++y)
        std::memcpy(level.data() + size_t(y) * rowBytes, static_cast<const uint8_t*>(data) + size_t(y) * stride, rowBytes);
    // Nearest-texel scaling: target texel (x, y) takes source texel (x * width / w, y * height /
    // h).
    if (!powerOfTwo(width) || !powerOfTwo(height)) {
        // Nearest texels to GLU's sides (the program rescales to them itself before it calls).
        const GLsizei w = player::mipmapSide(width), h = player::mipmapSide(height);
        std::vector<uint8_t> scaled(size_t(w) * size_t(h) * size_t(channels));
        for (GLsizei y = 0; y < h; ++y)
            for (GLsizei x = 0; x < w; ++x)
                std::memcpy(&scaled[(size_t(y) * size_t(w) + size_t(x)) * size_t(channels)],
                            &level[(size_t(y * height / h) * size_t(width) + size_t(x * width / w)) * size_t(channels)],
                            size_t(channels));
        level.swap(scaled);
        width = w;
        height = h;
    }
    // One enum serves as both internal format and format, as WebGL requires them to match.
    const GLenum own = formatOfInternal(internalFormat, format);
    // Every level is tightly packed, so alignment 1; the program's shadowed alignment is put back
    // after the last level.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    std::vector<uint8_t> next;
    if (target == GL_TEXTURE_2D) noteTextureUpload(0, width, height);
    // Levels are uploaded down to 1x1: 8x2 gives 8x2, 4x1, 2x1 and 1x1, four levels.
    for (GLint l = 0;; ++l) {
        glTexImage2D(target, l, static_cast<GLint>(own), width, height, 0, own, GL_UNSIGNED_BYTE, level.data());
        if (width == 1 && height == 1) break;
        halve(level, width, height, channels, next);
        level.swap(next);
        // Sides stop at 1, matching the sizes halve produces.
        width = std::max(1, width / 2);
        height = std::max(1, height / 2);
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, client.unpackAlignment);
    return 0;
}

// --- GLU's matrices -------------------------------------------------------------------------------

void playerGluPerspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar) {
    const double radians = fovy / 2.0 * 3.14159265358979323846 / 180.0;
    const double deltaZ = zFar - zNear;
    const double sine = std::sin(radians);
    // A degenerate projection (near equal to far, a field of view of 0 or 360, aspect 0) leaves
    // the matrix unchanged.
    if (deltaZ == 0.0 || sine == 0.0 || aspect == 0.0) return;
    const double cotangent = std::cos(radians) / sine;
    // Column-major: m[11] puts -z into w, and m[14] is the z translation; a 90 degree fovy with
    // aspect 2 gives m[0] = 0.5 and m[5] = 1.
    GLfloat m[16] = {};
    m[0] = static_cast<GLfloat>(cotangent / aspect);
    m[5] = static_cast<GLfloat>(cotangent);
    m[10] = static_cast<GLfloat>(-(zFar + zNear) / deltaZ);
    m[11] = -1.0f;
    m[14] = static_cast<GLfloat>(-2.0 * zNear * zFar / deltaZ);
    glMultMatrixf(m);
}

void playerGluLookAt(GLdouble eyeX, GLdouble eyeY, GLdouble eyeZ, GLdouble centerX, GLdouble centerY, GLdouble centerZ,
                     GLdouble upX, GLdouble upY, GLdouble upZ) {
    auto normalise = [](double v[3]) {
        const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        // A zero-length vector is left as it is rather than divided by zero.
        if (length == 0.0) return;
        for (int i = 0; i < 3; ++i) v[i] /= length;
    };
    auto cross = [](const double a[3], const double b[3], double out[3]) {
        out[0] = a[1] * b[2] - a[2] * b[1];
        out[1] = a[2] * b[0] - a[0] * b[2];
        out[2] = a[0] * b[1] - a[1] * b[0];
    };
    double forward[3] = {centerX - eyeX, centerY - eyeY, centerZ - eyeZ};
    double up[3] = {upX, upY, upZ};
    normalise(forward);
    double side[3];
    cross(forward, up, side);
    normalise(side);
    // Up is rebuilt from side and forward so the three axes are perpendicular; being the cross
    // product of two perpendicular unit vectors, it is already unit length.
    cross(side, forward, up);
    GLfloat m[16] = {};
    // Column i of the column-major array receives component i of each axis, so the rows of the
    // rotation are side, up and -forward.
    for (int i = 0; i < 3; ++i) {
        m[4 * i + 0] = static_cast<GLfloat>(side[i]);
        m[4 * i + 1] = static_cast<GLfloat>(up[i]);
        m[4 * i + 2] = static_cast<GLfloat>(-forward[i]);
    }
    m[15] = 1.0f;
    glMultMatrixf(m);
    // The translation is multiplied after the rotation, so vertices are first moved by minus the
    // eye, which puts the eye at the origin.
    glTranslatef(static_cast<GLfloat>(-eyeX), static_cast<GLfloat>(-eyeY), static_cast<GLfloat>(-eyeZ));
}

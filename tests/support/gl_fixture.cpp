// GlTest: shared offscreen context, GL state reset and pixel probes.
#include "support/gl_fixture.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdlib>

namespace player::test {

// Holds one offscreen context per test program, which GlTest::SetUp makes current and resets to a
// known GL state, and TearDown checks for a pending GL error. The probes read pixels back with y
// counted from the top and compare them channel by channel with nearlyEqual, so a test draws after
// SetUp and probes before TearDown.
Rgb Rgb::fromFloat(float r, float g, float b) {
    // Clamps to 0..1, scales to 255 and rounds: 0.5 gives 127.5, rounded to 128; 1.2 gives 255.
    auto step = [](float v) { return static_cast<int>(std::lround(std::fmin(std::fmax(v, 0.0f), 1.0f) * 255.0f)); };
    return {step(r), step(g), step(b)};
}

std::ostream& operator<<(std::ostream& out, Rgb colour) {
    return out << "(" << colour.r << ", " << colour.g << ", " << colour.b << ")";
}

bool nearlyEqual(Rgb a, Rgb b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

OffscreenContext& GlTest::context() {
    // Opened once per test program and kept to its end: a context takes a while to create.
    static OffscreenContext shared;
    // When opening fails, the context stays closed and the next call tries again; SetUp then fails
    // the test.
    if (!shared.isOpen()) shared.open(kWidth, kHeight);
    return shared;
}

void GlTest::SetUp() {
    OffscreenContext& ctx = context();
    ASSERT_TRUE(ctx.isOpen()) << "no offscreen OpenGL context: " << ctx.error();
    ASSERT_TRUE(ctx.makeCurrent()) << "cannot make the offscreen context current";
    // Drains errors left by earlier tests so that TearDown reports only this test's errors.
    while (glGetError() != GL_NO_ERROR) {
    }

    glViewport(0, 0, kWidth, kHeight);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Modelview is selected last so it is the current matrix mode after the reset.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ZERO);
    glDisable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glDisable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    glDisable(GL_ALPHA_TEST);
    glShadeModel(GL_SMOOTH);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glPointSize(1.0f);
    glLineWidth(1.0f);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void GlTest::TearDown() {
    // When SetUp found no context, there is nothing current to ask for errors.
    if (!context().isOpen()) return;
    const GLenum error = glGetError();
    EXPECT_EQ(error, static_cast<GLenum>(GL_NO_ERROR)) << "GL error 0x" << std::hex << error;
}

Rgb GlTest::pixel(int x, int y) const {
    GLint packAlignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    // Alignment 1 keeps the single-pixel read unpadded; the earlier value is put back so reads
    // done elsewhere keep theirs.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    uint8_t rgba[4] = {};
    // GL counts rows from the bottom, so y = 0 reads row 479.
    glReadPixels(x, kHeight - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    return {rgba[0], rgba[1], rgba[2]};
}

const std::vector<uint8_t>& GlTest::readFrame() {
    context().readPixels(frame_);
    return frame_;
}

::testing::AssertionResult GlTest::pixelNear(int x, int y, Rgb expected, int tolerance) const {
    const Rgb actual = pixel(x, y);
    if (nearlyEqual(actual, expected, tolerance)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << " from the top) is " << actual
                                         << ", expected " << expected << " within " << tolerance;
}

::testing::AssertionResult GlTest::regionNear(int x0, int y0, int x1, int y1, Rgb expected, int tolerance) {
    const std::vector<uint8_t>& frame = readFrame();
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            // Four bytes per pixel, rows of 640: pixel (2, 1) starts at (1 * 640 + 2) * 4 = 2568.
            const uint8_t* p = &frame[(size_t(y) * kWidth + size_t(x)) * 4];
            const Rgb actual{p[0], p[1], p[2]};
            if (!nearlyEqual(actual, expected, tolerance)) {
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << " from the top) is " << actual
                                                     << ", expected " << expected << " within " << tolerance;
            }
        }
    }
    return ::testing::AssertionSuccess();
}

void GlTest::clearTo(Rgb colour) {
    glClearColor(colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Back to black, the clear colour SetUp leaves, so later clears in the test match it.
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
}

}  // namespace player::test

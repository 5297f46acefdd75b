// GlTest: the fixture of every rendering test. One offscreen OpenGL context (640 x 480 with a
// depth buffer) per test program, its state reset before each test, and pixel probes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "platform/offscreen_context.h"

namespace player::test {

// An 8-bit colour read back from the frame.
struct Rgb {
    int r = 0, g = 0, b = 0;

    constexpr bool operator==(const Rgb&) const = default;
    // A colour given as GL floats (0..1), rounded to the nearest 8-bit step.
    static Rgb fromFloat(float r, float g, float b);
};

std::ostream& operator<<(std::ostream& out, Rgb colour);

// Every channel within `tolerance` steps.
bool nearlyEqual(Rgb a, Rgb b, int tolerance);

class GlTest : public ::testing::Test {
public:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 480;

    // The shared context; opened on first use.
    static OffscreenContext& context();

protected:
    // Makes the context current and resets: viewport 640 x 480; projection, modelview and
    // texture matrices identity, matrix mode GL_MODELVIEW; clear colour black, clear depth 1;
    // depth test on with GL_LESS and depth writes on (as the player sets it up); blending,
    // texturing, face culling, lighting and fog off; blend function (GL_ONE, GL_ZERO); texture
    // environment GL_MODULATE; colour white; no texture bound; both buffers cleared.
    void SetUp() override;
    // Fails the test when GL reports an error.
    void TearDown() override;

    // The colour at (x, y), with y counted from the TOP row (0) down, read from the buffer drawing
    // goes to (drawn, not swapped).
    Rgb pixel(int x, int y) const;
    // The whole frame, RGBA8, row 0 at the top.
    const std::vector<uint8_t>& readFrame();

    // Probes for EXPECT_TRUE / ASSERT_TRUE, naming the pixel and both colours on failure.
    ::testing::AssertionResult pixelNear(int x, int y, Rgb expected, int tolerance = 2) const;
    // Every pixel of the rectangle [x0, x1) x [y0, y1) (y from the top) near `expected`;
    // reports the first one that is not.
    ::testing::AssertionResult regionNear(int x0, int y0, int x1, int y1, Rgb expected, int tolerance = 2);
    // The whole frame.
    ::testing::AssertionResult frameNear(Rgb expected, int tolerance = 2) {
        return regionNear(0, 0, kWidth, kHeight, expected, tolerance);
    }

    // Fills the frame with one colour (and the depth buffer with 1).
    void clearTo(Rgb colour);

private:
    std::vector<uint8_t> frame_;
};

}  // namespace player::test

// The slide part on small scenes: the sliding viewport, the scene's pace, the chain part's
// pre-roll in the second half of order 17 and the two fades.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <array>
#include <cmath>
#include <vector>

#include "part_scenes.h"
#include "parts/slide_part.h"
#include "show/show_state.h"
#include "support/gl_fixture.h"

namespace player {
namespace {

using test::Rgb;

// The slide part's clock origin: frame() sets the show's tick to kStart plus the elapsed time, so
// each test's times are offsets into the part, and the pre-roll test's expected angle is built
// from kStart + 2000.
constexpr uint32_t kStart = 40000;

// Each test gets a white, unlit square of half-size 30 facing the camera, plus the chain scene and
// the start-up overlays. The square's four faces are its two triangles in both windings, so it is
// filled from either side.
class SlidePartTest : public test::GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        part_test::SceneLayout layout;
        part_test::SceneMesh wall;
        wall.name = "Wall";
        wall.vertices = part_test::facingSquare(30.0f);
        wall.faces = {{0, 1, 2, 0}, {0, 2, 3, 0}, {0, 2, 1, 0}, {0, 3, 2, 0}};
        wall.white = true;
        layout.meshes = {wall};
        // preparedScene records a failure and returns null when the file is refused; the assertion
        // then ends SetUp, so no test runs on a missing scene.
        show.sceneirScene = part_test::preparedScene(layout, PrepareFlags::Unlit);
        ASSERT_NE(show.sceneirScene, nullptr);
        // The slide part pre-rolls the chain in order 17. setUpChain gives it one emitter and one
        // history entry per chain vertex: 8 + 6 = 14.
        ASSERT_TRUE(part_test::setUpChain(show, part_test::chainLayout()));
        part_test::setUpOverlays(show);
        // Only the slide clock is started here. The chain's clock stays unset, which the pre-roll
        // test relies on.
        show.parts.slide.clock = PartClock(kStart);
    }

    // Order 14, the default, lies outside order 17's pre-roll and fade, so only the viewport, the
    // pace and the fade-in act.
    void frame(uint32_t elapsedMs, int order = 14, int row = 0) {
        show.now = kStart + elapsedMs;
        show.musicOrder = order;
        show.musicRow = row;
        slidePart(show);
    }

    static std::array<GLint, 4> viewport() {
        std::array<GLint, 4> v{};
        glGetIntegerv(GL_VIEWPORT, v.data());
        return v;
    }

    // Reads whether the chain's sparks have been advanced. Right after setUpChain's init, the
    // row-32 case expects none alive.
    bool anyChainParticleAlive() const {
        for (const ParticleSystem& e : show.parts.chainEmitters)
            for (const Particle& p : e.particles)
                if (p.life > 0.0f) return true;
        return false;
    }

    ShowState show;
    const Rgb white{255, 255, 255};
    const Rgb black{0, 0, 0};
};

// From 14 s the offset follows -width·sin over a four-second cycle, and the last two seconds of
// each cycle stay at 0. For example, 14.5 s gives -sin(π/4)·640, 15 s gives -640, and 16 s is back
// at 0. At 23 s, nine seconds in, the picture is out again.
TEST(SlideViewportTest, SlidesOutAndBackEveryFourSecondsFrom14s) {
    struct Case {
        int32_t elapsedMs;
        int32_t x;
    };
    const Case cases[] = {
        {0, 0},          {14000, 0},      {14500, -static_cast<int32_t>(std::sin(3.14159265358979 / 4.0) * 640.0)},
        {15000, -640},   {16000, 0},      {17000, 0},
        {18000, 0},      {19000, -640},   {20000, 0},
        {23000, -640},
    };
    for (const Case& c : cases) EXPECT_EQ(slideViewportX(c.elapsedMs, 640), c.x) << "t = " << c.elapsedMs;
    // -sin(π/4)·640 = -452.5, and the cast truncates toward zero to -452.
    EXPECT_EQ(slideViewportX(14500, 640), -452);
}

TEST_F(SlidePartTest, ViewportSlidesTheWholePictureOutToTheLeftAndBack) {
    struct Case {
        uint32_t elapsedMs;
        GLint x;
        bool wallShows;
    };
    // 15 s and 19 s are the fully-out moments of the table above, where x equals minus the window
    // width.
    const Case cases[] = {{1000, 0, true}, {15000, -kWidth, false}, {16000, 0, true}, {17000, 0, true}, {19000, -kWidth, false}};
    for (const Case& c : cases) {
        frame(c.elapsedMs);
        const std::array<GLint, 4> v = viewport();
        EXPECT_EQ(v[0], c.x) << "t = " << c.elapsedMs;
        EXPECT_EQ(v[1], 0);
        EXPECT_EQ(v[2], kWidth) << "the width stays the window's while the picture is out";
        EXPECT_EQ(v[3], kHeight);
        if (c.wallShows) {
            EXPECT_TRUE(pixelNear(kWidth / 2, kHeight / 2, white)) << "t = " << c.elapsedMs;
        } else {
            EXPECT_TRUE(frameNear(black, 0)) << "t = " << c.elapsedMs << ": the picture is wholly out of view";
        }
    }
}

// At 14.1 s the offset is 100 pixels, so the wall's centre moves to 100 pixels left of the
// window's centre.
TEST_F(SlidePartTest, PartlyOutTheSceneMovesLeftWithTheViewport) {
    frame(14100);  // sin(0.1 pi / 2) = 0.156: 100 pixels out
    EXPECT_EQ(viewport()[0], -100);
    const int left = kWidth / 2 - 100;
    EXPECT_TRUE(pixelNear(left, kHeight / 2, white)) << "the wall's centre moved 100 pixels left";
    // That pixel lies 110 pixels right of the moved centre, past the wall's right edge.
    EXPECT_TRUE(pixelNear(kWidth / 2 + 10, kHeight / 2, black, 0)) << "beyond the wall's moved right edge";
}

TEST_F(SlidePartTest, SceneRunsAt125FramesPerSecond) {
    frame(1000);
    EXPECT_FLOAT_EQ(show.sceneirScene->currentFrame, 25.0f) << "125 frames, wrapped into the segment 0..100";
    // 1.2 s gives 150 frames, which wraps to 50.
    frame(1200);
    EXPECT_FLOAT_EQ(show.sceneirScene->currentFrame, 50.0f);
}

// The fade-in is linear from the part's start: black at 0 ms, half grey at 250 ms, full white at
// 500 ms.
TEST_F(SlidePartTest, FadesInOverHalfASecond) {
    frame(0);
    EXPECT_TRUE(frameNear(black, 0));
    frame(250);
    EXPECT_TRUE(pixelNear(kWidth / 2, kHeight / 2, Rgb::fromFloat(0.5f, 0.5f, 0.5f)));
    frame(500);
    EXPECT_TRUE(pixelNear(kWidth / 2, kHeight / 2, white));
}

TEST_F(SlidePartTest, OrderSeventeenPreRollsTheChainFromRow33WithoutDrawingIt) {
    frame(2000, 17, 32);
    EXPECT_FALSE(anyChainParticleAlive()) << "row 32: no pre-roll yet";
    EXPECT_FLOAT_EQ(show.parts.angleHistory[0], 0.0f);
    // The next frame has the same time, so the slide picture is identical; any change in the
    // pixels would come from drawing the chain.
    const std::vector<uint8_t> before = readFrame();

    frame(2000, 17, 33);
    EXPECT_TRUE(anyChainParticleAlive()) << "row 33 advances the chain's sparks";
    EXPECT_FALSE(show.parts.chain.clock.started()) << "only the chain's first drawn frame starts its clock";
    // The pre-roll's time is the tick count plus one (the unset start tick subtracted).
    EXPECT_FLOAT_EQ(show.parts.angleHistory[0], static_cast<float>(kStart + 2000 + 1) / 500.0f);
    EXPECT_EQ(readFrame(), before) << "the sparks and lines are not drawn";
    // The pre-roll leaves the viewport alone; at 2 s it is at 0 anyway.
    EXPECT_EQ(viewport()[0], 0);
}

// Row 48 does not start the fade. The first row-49 frame stamps its start tick and still shows
// full white. The fade then reaches half grey 250 ms later and black at 500 ms; the later rows
// only keep the show inside order 17.
TEST_F(SlidePartTest, FadesToBlackWithinHalfASecondFromOrderSeventeenRow49) {
    frame(3000, 17, 48);
    EXPECT_FALSE(show.parts.slide.fade.started());
    frame(3000, 17, 49);
    EXPECT_EQ(show.parts.slide.fade.startTick(), kStart + 3000);
    EXPECT_TRUE(pixelNear(kWidth / 2, kHeight / 2, white));
    frame(3250, 17, 55);
    EXPECT_TRUE(pixelNear(kWidth / 2, kHeight / 2, Rgb::fromFloat(0.5f, 0.5f, 0.5f)));
    frame(3500, 17, 63);
    EXPECT_TRUE(frameNear(black, 0));
}

}  // namespace
}  // namespace player

// The sprites part on the fixture show: the real-time frame step, the respawn rule, the trails
// fading out beneath, the fixed view, the two sprite textures and the pictures at fixed moments.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <array>
#include <cmath>
#include <vector>

#include "parts/sprites_part.h"
#include "show/show_state.h"
#include "support/fixture_show.h"
#include "support/gl_fixture.h"
#include "support/test_files.h"

namespace player {
namespace {

using test::Rgb;

// The sprites part's clock origin; frame() times are offsets from this tick.
constexpr uint32_t kStart = 70000;

// Each test runs on the whole fixture show built in a temporary directory. The trails part's
// lastElapsed is set to 4000, so the trails scene beneath continues from 4 s, which the trails
// test's (4000 + 500) / 65 relies on.
class SpritesPartTest : public test::GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        show = test::startFixtureShow(dir.path());
        ASSERT_NE(show, nullptr);
        show->parts.trails.lastElapsed = 4000;
    }

    // Order 26 row 0 lies before both the respawn cut-off and the picture moments of orders 29 and
    // 30.
    void frame(uint32_t elapsedMs, int order = 26, int row = 0) {
        show->now = kStart + elapsedMs;
        show->musicOrder = order;
        show->musicRow = row;
        spritesPart(*show);
    }

    // Starts the part's clock at kStart and runs its first frame `elapsedMs` later (frame step 0).
    void firstFrameAt(uint32_t elapsedMs, int order = 26, int row = 0) {
        // The clock is set here; frame() alone leaves it to the part, whose first frame starts it
        // at the current tick.
        show->parts.sprites.clock = PartClock(kStart);
        frame(elapsedMs, order, row);
    }

    Sprite sprite(Vector position, Vector velocity, int group) {
        Sprite s;
        s.position = position;
        s.velocity = velocity;
        s.group = group;
        return s;
    }

    // The field made of just these sprites.
    void useSprites(std::initializer_list<Sprite> sprites) {
        // Replaces the whole field, so only these sprites are moved and drawn.
        show->parts.spriteField.assign(sprites);
    }

    test::TempDir dir;
    std::unique_ptr<ShowState> show;
};

// The step is the real time since the previous frame divided by 20 ms, and each sprite moves by
// its velocity times the step. In the second frame, sprite 1 moves from x = 30 to 30 + 5·2 = 40
// and from z = 600 to 600 - 20 = 580.
TEST_F(SpritesPartTest, FrameStepFollowsRealTimeBetweenFrames) {
    useSprites({sprite({0.0f, 0.0f, 500.0f}, {0.0f, 0.0f, -10.0f}, 0), sprite({30.0f, 0.0f, 600.0f}, {5.0f, 0.0f, -10.0f}, 1)});
    // No clock is set beforehand, so this frame starts it at kStart.
    frame(0);
    EXPECT_EQ(show->parts.sprites.clock.startTick(), kStart);
    EXPECT_FLOAT_EQ(show->parts.sprites.frameStep, 0.0f) << "the first frame has no step";
    EXPECT_EQ(show->parts.spriteField[0].position.z, 500.0f);

    frame(40);
    EXPECT_FLOAT_EQ(show->parts.sprites.frameStep, 2.0f);
    EXPECT_FLOAT_EQ(show->parts.spriteField[0].position.z, 480.0f) << "-10 per step unit, two units";
    EXPECT_FLOAT_EQ(show->parts.spriteField[1].position.x, 40.0f);
    EXPECT_FLOAT_EQ(show->parts.spriteField[1].position.z, 580.0f);

    // 10 ms gives a step of 0.5, and z goes from 480 to 480 - 10·0.5 = 475.
    frame(50);
    EXPECT_FLOAT_EQ(show->parts.sprites.frameStep, 0.5f);
    EXPECT_FLOAT_EQ(show->parts.spriteField[0].position.z, 475.0f);

    frame(30);  // the clock stepped back 20 ms
    EXPECT_FLOAT_EQ(show->parts.sprites.frameStep, 0.0f) << "no step backwards";
    EXPECT_FLOAT_EQ(show->parts.spriteField[0].position.z, 475.0f);
    // The step is measured from the 30 ms frame: 16 / 20 = 0.8.
    frame(46);
    EXPECT_FLOAT_EQ(show->parts.sprites.frameStep, 0.8f) << "from the time of the frame before";
}

// A sprite that has passed the viewer is sent back to z = 1000. Its new x and y come from (next()
// - 16384) / 30, its group from the low bit of a third draw, and its x drift from 20·sin of the
// elapsed milliseconds. Orders before 33, and order 33 up to row 16, send it back; from row 17 on,
// it stays where it is.
TEST_F(SpritesPartTest, PassedSpritesAreSentBackUntilOrder33Row17) {
    struct Case {
        int order, row;
        bool sentBack;
    };
    const Case cases[] = {{26, 0, true}, {32, 63, true}, {33, 16, true}, {33, 17, false}, {33, 63, false}};
    for (const Case& c : cases) {
        useSprites({sprite({5.0f, 6.0f, 500.0f}, {1.0f, 0.0f, -10.0f}, 0), sprite({0.0f, 0.0f, 300.0f}, {0.0f, 0.0f, -10.0f}, 0)});
        show->parts.sprites = SpritesPartState{};
        show->parts.sprites.clock = PartClock(kStart);
        frame(1000, c.order, c.row);  // the first frame: step 0, nothing moves
        show->parts.spriteField[0].position = Vector(5.0f, 6.0f, 0.5f);  // just past the viewer

        // A copy of the generator replays the draws the part should make. When no sprite is sent
        // back, comparing the next values of both shows that nothing was drawn.
        ShowRandom expected = show->parts.random;
        const int32_t t = 1040;
        frame(t, c.order, c.row);  // step 2
        const Sprite& s = show->parts.spriteField[0];
        if (!c.sentBack) {
            EXPECT_EQ(s.position, Vector(5.0f, 6.0f, 0.5f)) << "order " << c.order << " row " << c.row;
            EXPECT_EQ(s.group, 0);
            EXPECT_EQ(expected.next(), show->parts.random.next()) << "no random number drawn";
            continue;
        }
        const float x = (static_cast<float>(expected.next()) - 16384.0f) / 30.0f;
        const float y = (static_cast<float>(expected.next()) - 16384.0f) / 30.0f;
        const int group = expected.next() & 1;
        // The drift uses the part's elapsed time of 1040 as radians, not the show's tick.
        const float drift = 20.0f * static_cast<float>(std::sin(static_cast<double>(t)));
        EXPECT_FLOAT_EQ(s.velocity.x, drift);
        EXPECT_FLOAT_EQ(s.velocity.z, -10.0f);
        EXPECT_EQ(s.group, group);
        if (group == 1) {
            // Sent back in the group-0 pass into group 1: met again in that pass, drawn and moved.
            EXPECT_FLOAT_EQ(s.position.z, 1000.0f - 20.0f) << "order " << c.order << " row " << c.row;
            EXPECT_FLOAT_EQ(s.position.x, x + 2.0f * drift);
        } else {
            EXPECT_FLOAT_EQ(s.position.z, 1000.0f) << "not drawn or moved in the step that sends it back";
            EXPECT_FLOAT_EQ(s.position.x, x);
        }
        EXPECT_FLOAT_EQ(s.position.y, y);
        // The sprite at z = 300 moves on by -10 · 2.
        EXPECT_FLOAT_EQ(show->parts.spriteField[1].position.z, 300.0f - 20.0f) << "the other sprite flies on";
    }
}

// Over the first second, the fade overlay above the trails scene goes from 1 to 0. The scene's
// frame is 200 + elapsed / 65, counted from the trails part's 4000 ms and wrapped into 0..100.
TEST_F(SpritesPartTest, TrailsSceneGoesOnBeneathDuringTheFirstSecondOnly) {
    useSprites({});
    frame(0);
    EXPECT_FLOAT_EQ(show->fadeOverlay.opacity, 1.0f);
    frame(500);
    // 4500 / 65 = 69.23, plus 200 gives 269.23, which wraps to 69.23.
    const float expected = std::fmod(200.0f + (4000.0f + 500.0f) / 65.0f, 100.0f);
    EXPECT_FLOAT_EQ(show->foldScene->currentFrame, expected) << "continues from where the trails part stopped";
    EXPECT_FLOAT_EQ(show->fadeOverlay.opacity, 0.5f);
    EXPECT_FLOAT_EQ(show->foldScene->activeCamera->fieldOfView, 90.0f);
    frame(1000);
    // From one second on, the scene is no longer updated, so its frame stays at the 500 ms value.
    EXPECT_FLOAT_EQ(show->foldScene->currentFrame, expected) << "from one second on the scene is not drawn";
    EXPECT_TRUE(frameNear(Rgb{0, 0, 0}, 0)) << "no sprites, no trails: black";
}

// A 90° vertical view gives a y scale of 1, and the 4:3 aspect gives an x scale of 1 / (4/3) =
// 0.75. Near 1 and far 1000 give -(1000 + 1) / (1000 - 1). Fog is used for drawing (see the fog
// test) but is checked to be off once the frame returns.
TEST_F(SpritesPartTest, FixedViewLooksAlongZWithTheViewportsAspect) {
    useSprites({});
    firstFrameAt(2000);
    std::array<GLfloat, 16> projection{};
    glGetFloatv(GL_PROJECTION_MATRIX, projection.data());
    EXPECT_NEAR(projection[0], 0.75f, 1e-5f) << "90 degrees high at 4:3";
    EXPECT_NEAR(projection[5], 1.0f, 1e-5f);
    EXPECT_NEAR(projection[10], -1001.0f / 999.0f, 1e-5f) << "near 1, far 1000";
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_FOG));

    // A capture at another size keeps the sprites square.
    glViewport(0, 0, 480, 480);
    frame(2016);
    glGetFloatv(GL_PROJECTION_MATRIX, projection.data());
    EXPECT_NEAR(projection[0], 1.0f, 1e-5f);
    glViewport(0, 0, kWidth, kHeight);
}

// Group 0 uses galPicture's texture, here a solid red one. gal2Picture has no texture, so group 1
// draws as plain white squares.
TEST_F(SpritesPartTest, EachGroupDrawsWithItsOwnTextureAndAnUntexturedGroupAsPlainSquares) {
    test::TempDir pictures;
    test::writeFile(pictures / "gal.jpg", test::encodeJpeg(test::solidRgb(16, 16, 255, 0, 0), 16, 16, 3));
    PictureLoader loader(pictures.path());
    ASSERT_EQ(show->galPicture.load(loader, "gal.jpg"), 0);
    ASSERT_FALSE(show->gal2Picture.hasTexture);

    // 100 units ahead, 50 to either side: squares of 48 pixels, the viewer's +x to the left.
    useSprites({sprite({50.0f, 0.0f, 100.0f}, {0.0f, 0.0f, -10.0f}, 0), sprite({-50.0f, 0.0f, 100.0f}, {0.0f, 0.0f, -10.0f}, 1)});
    firstFrameAt(2000);
    // x = +50 at depth 100 lands 0.75 · 0.5 · 320 = 120 pixels left of the centre, at 2.4 pixels
    // per unit. The 24-pixel half-width is therefore 10 units.
    EXPECT_TRUE(pixelNear(kWidth / 2 - 120, kHeight / 2, Rgb{255, 0, 0}, 3)) << "group 0 under its texture";
    EXPECT_TRUE(pixelNear(kWidth / 2 + 120, kHeight / 2, Rgb{255, 255, 255}, 0))
        << "group 1 has no texture: plain white, not the other group's texture";
    EXPECT_TRUE(pixelNear(kWidth / 2, kHeight / 2, Rgb{0, 0, 0}, 0));
    // 20 pixels out from the sprite's centre is still inside its 24-pixel half-width; 28 pixels is
    // past its edge.
    EXPECT_TRUE(pixelNear(kWidth / 2 - 120 - 20, kHeight / 2, Rgb{255, 0, 0}, 3)) << "24 pixels half-width";
    EXPECT_TRUE(pixelNear(kWidth / 2 - 120 - 28, kHeight / 2, Rgb{0, 0, 0}, 0));
}

TEST_F(SpritesPartTest, SpritesReachingIntoTheViewFromItsEdgesAreDrawn) {
    // At depth 100 the view spans |x| <= 133.3 and |y| <= 100. Each square reaches one unit
    // (2.4 pixels) into it across an edge: the left (the viewer's +x), the right, the top.
    useSprites({sprite({142.33f, 0.0f, 100.0f}, {0.0f, 0.0f, 0.0f}, 1), sprite({-142.33f, 0.0f, 100.0f}, {0.0f, 0.0f, 0.0f}, 1),
                sprite({0.0f, 109.0f, 100.0f}, {0.0f, 0.0f, 0.0f}, 1), sprite({0.0f, 0.0f, 1001.0f}, {0.0f, 0.0f, 0.0f}, 1)});
    firstFrameAt(2000);
    // The square's inner edge lies at 142.33 - 10 = 132.33, one unit inside the 133.33 limit. This
    // gives about 2.4 lit pixels at the window's edge, so pixel 4 is already black. The top sprite
    // works the same way: 109 - 10 = 99 against the limit of 100.
    EXPECT_TRUE(pixelNear(0, kHeight / 2, Rgb{255, 255, 255}, 0));
    EXPECT_TRUE(pixelNear(4, kHeight / 2, Rgb{0, 0, 0}, 0));
    EXPECT_TRUE(pixelNear(kWidth - 1, kHeight / 2, Rgb{255, 255, 255}, 0));
    EXPECT_TRUE(pixelNear(kWidth / 2, 0, Rgb{255, 255, 255}, 0));
    // The sprite at z = 1001 lies past the far plane at 1000.
    EXPECT_TRUE(pixelNear(kWidth / 2, kHeight / 2, Rgb{0, 0, 0}, 0)) << "beyond the far plane nothing shows";
}

TEST_F(SpritesPartTest, DistantSpritesFadeIntoTheFog) {
    useSprites({sprite({0.0f, 0.0f, 750.0f}, {0.0f, 0.0f, 0.0f}, 1), sprite({-400.0f, 0.0f, 400.0f}, {0.0f, 0.0f, 0.0f}, 1)});
    firstFrameAt(2000);
    // Fog from 500 to 1000: at 750 half the white is left.
    EXPECT_TRUE(pixelNear(kWidth / 2, kHeight / 2, Rgb::fromFloat(0.5f, 0.5f, 0.5f), 3));
    // x = -400 at depth 400 lands 0.75 · 1 · 320 = 240 pixels right of the centre.
    EXPECT_TRUE(pixelNear(kWidth / 2 + 240, kHeight / 2, Rgb{255, 255, 255}, 0)) << "nearer than 500: no fog";
}

// Row 48 does not start the fade. The first row-49 frame stamps the start, and the opacity then
// rises over 700 ms: 350 ms in it is 0.5, and from 700 ms on it is 1.
TEST_F(SpritesPartTest, MuthaFadesInAtTheEndOfOrder29) {
    useSprites({});
    firstFrameAt(2000, 29, 48);
    EXPECT_FALSE(show->parts.sprites.mutha.started());
    EXPECT_TRUE(frameNear(Rgb{0, 0, 0}, 0));

    struct Case {
        uint32_t elapsedMs;
        float opacity;
    };
    const Case cases[] = {{2100, 0.0f}, {2450, 0.5f}, {2800, 1.0f}, {4000, 1.0f}};
    // Rows rise from 49 with each frame, so every frame stays at or past the start row.
    int row = 49;
    for (const Case& c : cases) {
        frame(c.elapsedMs, 29, row++);
        EXPECT_FLOAT_EQ(show->muthaPicture.opacity, c.opacity) << "at " << c.elapsedMs;
        EXPECT_TRUE(pixelNear(kWidth / 2, kHeight / 2, Rgb::fromFloat(c.opacity, c.opacity, c.opacity)));
    }
    // Later frames do not restamp the start tick; it remains that of the first row-49 frame.
    EXPECT_EQ(show->parts.sprites.mutha.startTick(), kStart + 2100);
    frame(4100, 30, 40);
    EXPECT_TRUE(frameNear(Rgb{0, 0, 0}, 0)) << "order 30 no longer shows it";
}

// Row 0 of order 30 stamps the start. Over 1000 ms the picture fades from 1 to 0, while the flash
// above it fades from 1 to 0 over 300 ms. At 150 ms this gives 0.85 and 0.5.
TEST_F(SpritesPartTest, Picture13FadesOutBehindAWhiteFlashAtTheStartOfOrder30) {
    useSprites({});
    firstFrameAt(2000, 30, 0);
    EXPECT_EQ(show->parts.sprites.picture13.startTick(), kStart + 2000);
    EXPECT_FLOAT_EQ(show->picture13.opacity, 1.0f);
    EXPECT_FLOAT_EQ(show->flashOverlay.opacity, 1.0f);
    EXPECT_TRUE(frameNear(Rgb{255, 255, 255}, 0));

    frame(2150, 30, 5);
    EXPECT_FLOAT_EQ(show->picture13.opacity, 0.85f);
    EXPECT_FLOAT_EQ(show->flashOverlay.opacity, 0.5f);
    frame(2300, 30, 10);
    EXPECT_FLOAT_EQ(show->flashOverlay.opacity, 0.0f) << "the flash is gone after 300 ms";
    // At 300 ms only the picture is left, at 1 - 0.3 = 0.7.
    EXPECT_TRUE(pixelNear(kWidth / 2, kHeight / 2, Rgb::fromFloat(0.7f, 0.7f, 0.7f)));
    frame(3000, 30, 31);
    EXPECT_FLOAT_EQ(show->picture13.opacity, 0.0f);
    EXPECT_TRUE(frameNear(Rgb{0, 0, 0}, 0));
    frame(3100, 30, 32);
    EXPECT_TRUE(frameNear(Rgb{0, 0, 0}, 0)) << "rows from 32 on draw neither";
}

}  // namespace
}  // namespace player

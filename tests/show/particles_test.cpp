// Spark emitters, sprites, the star field and the trail store: the simulation on the CPU, and
// what an emitter puts on screen.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <vector>

#include "show/particles.h"
#include "show/show_random.h"
#include "support/gl_fixture.h"

namespace player {
namespace {

// Other tests here derive their expected directions, lives and positions from these first four
// values. reset must return to the start of this same sequence.
TEST(ShowRandomTest, StartsWithTheClassicSequenceAndStaysInRange) {
    ShowRandom random;
    EXPECT_EQ(random.next(), 41);
    EXPECT_EQ(random.next(), 18467);
    EXPECT_EQ(random.next(), 6334);
    EXPECT_EQ(random.next(), 26500);
    for (int i = 0; i < 100000; ++i) {
        const int r = random.next();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, 32767);
    }
    random.reset();
    EXPECT_EQ(random.next(), 41);
}

// init leaves every particle dead. Each update respawns dead particles at the emitter, with a
// direction scaled to the first argument (0.2) and a life in (0,1). It moves live particles by
// their velocity and takes the second argument (0.01) off their life.
TEST(ParticleSystemTest, FirstUpdateRespawnsEveryParticleAtTheEmitterAndTheSecondMovesThem) {
    ParticleSystem system;
    const Vector emitter(3.0f, -2.0f, 7.5f);
    system.init(100, emitter, Fcol(1.0f, 1.0f, 0.0f));
    ASSERT_EQ(system.capacity, 100);
    ASSERT_EQ(system.particles.size(), 100u);
    for (const Particle& p : system.particles) EXPECT_LE(p.life, 0.0f) << "a new particle is dead";

    ShowRandom random;
    system.update(0.2f, 0.01f, random);
    for (const Particle& p : system.particles) {
        EXPECT_EQ(p.position, emitter) << "a reborn particle does not move in its first step";
        EXPECT_GT(p.life, 0.0f);
        EXPECT_LT(p.life, 1.0f);
        EXPECT_NEAR(p.velocity.length(), 0.2f, 1e-5f);
        EXPECT_EQ(p.color, Fcol(1.0f, 1.0f, 0.0f));
    }

    // This copy lets the second step be checked against each particle's state at birth.
    const std::vector<Particle> born = system.particles;
    system.update(0.2f, 0.01f, random);
    for (size_t i = 0; i < born.size(); ++i) {
        const Particle& p = system.particles[i];
        EXPECT_TRUE(nearlyEqual(p.position, emitter + born[i].velocity, 1e-6f));
        EXPECT_FLOAT_EQ(p.life, born[i].life - 0.01f);
    }
}

// With one particle the draws come in order: three direction components, each (r - 16384) / 32768,
// are normalised and scaled by speed 1, then life is r / 32768. For x that is (41 - 16384) / 32768
// = -16343 / 32768.
TEST(ParticleSystemTest, RespawnDrawsDirectionThenLifeInOrder) {
    ParticleSystem system;
    system.init(1, Vector(0.0f, 0.0f, 0.0f), Fcol(1.0f, 1.0f, 1.0f));
    ShowRandom random;
    system.update(1.0f, 0.02f, random);

    Vector expected((41 - 16384) / 32768.0f, (18467 - 16384) / 32768.0f, (6334 - 16384) / 32768.0f);
    expected.normalise();
    EXPECT_TRUE(nearlyEqual(system.particles[0].velocity, expected, 1e-6f));
    EXPECT_FLOAT_EQ(system.particles[0].life, 26500 / 32768.0f);
}

// Life 0.015 less 0.02 leaves -0.005, yet the particle still moves from x 10 to 11 in that step.
// Only the next update sees the non-positive life and respawns it at the emitter.
TEST(ParticleSystemTest, ShortLifeLivesOneStepThenIsReborn) {
    ParticleSystem system;
    system.init(1, Vector(0.0f, 0.0f, 0.0f), Fcol(1.0f, 1.0f, 1.0f));
    Particle& p = system.particles[0];
    p.position = Vector(10.0f, 0.0f, 0.0f);
    p.velocity = Vector(1.0f, 0.0f, 0.0f);
    p.life = 0.015f;

    ShowRandom random;
    system.update(0.5f, 0.02f, random);
    EXPECT_EQ(p.position, Vector(11.0f, 0.0f, 0.0f));
    EXPECT_NEAR(p.life, -0.005f, 1e-7f);

    system.update(0.5f, 0.02f, random);
    EXPECT_EQ(p.position, Vector(0.0f, 0.0f, 0.0f)) << "dead, so reborn at the emitter";
    EXPECT_GT(p.life, 0.0f);
}

// Points drawn in pixel coordinates: an orthographic projection whose units are pixels.
class ParticleDrawTest : public test::GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        glMatrixMode(GL_PROJECTION);
        // Top 0 and bottom kHeight put y = 0 on the top row, so a point at 100.5, 200.5 lands on
        // the centre of pixel (100, 200).
        glOrtho(0.0, kWidth, kHeight, 0.0, -1.0, 1.0);
        glMatrixMode(GL_MODELVIEW);
    }
};

// Colours add to the background of 10. Life 1 gives red 10 + 255, clamped to 255, and green 10 +
// 127.5, read as 138. Life 0.5 gives 10 + 127.5 and 10 + 63.75, read as 138 and 74.
TEST_F(ParticleDrawTest, LiveParticlesAddTheirColourScaledByLifeAtTheirPositions) {
    ParticleSystem system;
    system.init(3, Vector(0.0f, 0.0f, 0.0f), Fcol(1.0f, 0.5f, 0.0f));
    const float lives[] = {1.0f, 0.5f, -0.005f};
    for (int i = 0; i < 3; ++i) {
        Particle& p = system.particles[i];
        p.position = Vector(100.5f + 100.0f * static_cast<float>(i), 200.5f, 0.0f);
        p.color = Fcol(1.0f, 0.5f, 0.0f);
        p.life = lives[i];
    }
    clearTo(test::Rgb{10, 10, 10});
    system.draw();

    EXPECT_TRUE(pixelNear(100, 200, test::Rgb{255, 138, 10}));
    EXPECT_TRUE(pixelNear(200, 200, test::Rgb{138, 74, 10}));
    EXPECT_TRUE(pixelNear(300, 200, test::Rgb{10, 10, 10})) << "a dead particle is not drawn";
    EXPECT_TRUE(pixelNear(101, 200, test::Rgb{10, 10, 10})) << "points are one pixel";

    // Blending stays enabled after draw, so whatever is drawn next inherits it.
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    GLboolean depthWrites = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    EXPECT_TRUE(depthWrites) << "depth writes are on again after drawing";
}

TEST_F(ParticleDrawTest, AfterTheFirstUpdateEveryParticleShowsAtTheEmitter) {
    ParticleSystem system;
    system.init(100, Vector(320.5f, 240.5f, 0.0f), Fcol(0.01f, 0.01f, 0.01f));
    ShowRandom random;
    system.update(1.0f, 0.01f, random);
    clearTo(test::Rgb{0, 0, 0});
    system.draw();
    float lifeSum = 0.0f;
    for (const Particle& p : system.particles) lifeSum += p.life;
    // All 100 points land on one pixel and add up there.
    const float expected = std::fmin(1.0f, 0.01f * lifeSum);
    // Each point adds 0.01 times its life at the same pixel, and the framebuffer clamps the sum at
    // 1.
    EXPECT_TRUE(pixelNear(320, 240, test::Rgb::fromFloat(expected, expected, expected), 3));
    EXPECT_TRUE(pixelNear(330, 240, test::Rgb{0, 0, 0}));
}

// Each star takes three centred draws for its direction, scaled to radius 1000, then a fourth draw
// over 32768 as a grey level set equally on r, g and b.
TEST(StarFieldTest, EveryStarLiesOnTheSphereWithAGreyLevel) {
    std::vector<Vector> positions;
    std::vector<Fcol> colors;
    ShowRandom random;
    fillStarField(positions, colors, random);
    // 50000 stars, as the show's rules count them (not the constant the code fills them with).
    ASSERT_EQ(positions.size(), 50000u);
    ASSERT_EQ(colors.size(), 50000u);
    for (size_t i = 0; i < positions.size(); ++i) {
        ASSERT_NEAR(positions[i].length(), 1000.0f, 0.01f) << "star " << i;
        ASSERT_EQ(colors[i].r, colors[i].g);
        ASSERT_EQ(colors[i].g, colors[i].b);
        ASSERT_GE(colors[i].r, 0.0f);
        ASSERT_LT(colors[i].r, 1.0f);
    }
    // Packed triples, as glVertexPointer and glColorPointer read them with stride 0.
    EXPECT_EQ(reinterpret_cast<const float*>(positions.data())[3], positions[1].x);
    // First star: three direction draws, then the grey level.
    Vector first(41 - 16384.0f, 18467 - 16384.0f, 6334 - 16384.0f);
    // The 1/32768 scale is left out here because normalising removes it.
    first.normalise();
    EXPECT_TRUE(nearlyEqual(positions[0], first * 1000.0f, 1e-3f));
    EXPECT_FLOAT_EQ(colors[0].r, 26500 / 32768.0f);
}

// Sprite 0's z is 41 mod 1000 plus 1000, and its y and x are centred draws divided by 30, which
// keeps every x within -16384/30 and 16383/30. Its group is the fourth draw's low bit.
TEST(SpriteFieldTest, StraightSpritesThenDriftingOnes) {
    std::vector<Sprite> field;
    ShowRandom random;
    fillSpriteField(field, random);
    ASSERT_EQ(field.size(), 10000u);  // the rules' count, not the code's constant

    // Sprite 0 from the first draws: a = 41 mod 1000, b = 18467 - 16384, c = 6334 - 16384.
    EXPECT_FLOAT_EQ(field[0].position.z, 41.0f + 1000.0f);
    EXPECT_FLOAT_EQ(field[0].position.y, (18467 - 16384) / 30.0f);
    EXPECT_FLOAT_EQ(field[0].position.x, (6334 - 16384) / 30.0f);
    EXPECT_EQ(field[0].group, 26500 & 1);

    // Index 311 is the last sprite expected to start in 1000..2000 and fly straight along -z at
    // 10.
    const Sprite& last = field[311];
    EXPECT_GE(last.position.z, 1000.0f);
    EXPECT_LT(last.position.z, 2000.0f);
    EXPECT_EQ(last.velocity, Vector(0.0f, 0.0f, -10.0f));

    // From index 312 sprites start in 2000..3000 and drift in x by at most 20, keeping the same z
    // speed.
    const Sprite& drifting = field[312];
    EXPECT_GE(drifting.position.z, 2000.0f);
    EXPECT_LT(drifting.position.z, 3000.0f);
    EXPECT_NE(drifting.velocity.x, 0.0f);
    EXPECT_LE(std::fabs(drifting.velocity.x), 20.0f);
    EXPECT_EQ(drifting.velocity.y, 0.0f);
    EXPECT_EQ(drifting.velocity.z, -10.0f);

    for (const Sprite& s : field) {
        ASSERT_TRUE(s.group == 0 || s.group == 1);
        ASSERT_GE(s.position.x, -16384 / 30.0f);
        ASSERT_LE(s.position.x, 16383 / 30.0f);
    }
}

// The store holds kTrailCount trails of kTrailLength points back to back, so trail 3 starts at 3 *
// kTrailLength.
TEST(TrailStoreTest, PushShiftsOneTrailAndDropsItsOldestPoint) {
    std::vector<Vector> points;
    resetTrailStore(points);
    ASSERT_EQ(points.size(), static_cast<size_t>(kTrailCount * kTrailLength));
    for (int k = 1; k <= 150; ++k) pushTrailPoint(points, 3, Vector(static_cast<float>(k), 0.0f, 0.0f));

    // After 150 pushes, slot j holds the point pushed j pushes ago, so its x is 150 - j.
    for (int j = 0; j < kTrailLength; ++j) {
        EXPECT_EQ(points[3 * kTrailLength + j].x, static_cast<float>(150 - j)) << "point " << j;
    }
    // Trails 2 and 4 stay zero, so a push touches only its own trail's slots.
    for (int j = 0; j < kTrailLength; ++j) {
        EXPECT_EQ(points[2 * kTrailLength + j], Vector(0.0f, 0.0f, 0.0f));
        EXPECT_EQ(points[4 * kTrailLength + j], Vector(0.0f, 0.0f, 0.0f));
    }
}

}  // namespace
}  // namespace player

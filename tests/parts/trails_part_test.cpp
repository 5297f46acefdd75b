// The trails part on the fixture show: the start-up pre-roll fills the trails two frames apart
// without drawing, and the part zooms and flashes over its first second.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>

#include "parts/trails_part.h"
#include "show/show_state.h"
#include "support/fixture_show.h"
#include "support/gl_fixture.h"
#include "support/test_files.h"

namespace player {
namespace {

using test::Rgb;

class TrailsPartTest : public test::GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        show = test::startFixtureShow(dir.path());
        ASSERT_NE(show, nullptr);
    }

    // Runs one frame of the part `elapsedMs` after its first one.
    void partFrame(uint32_t elapsedMs) {
        show->now = 10000 + elapsedMs;
        trailsPart(*show);
    }

    test::TempDir dir;
    std::unique_ptr<ShowState> show;
};

TEST(TrailsFieldOfViewTest, ZoomsFrom170To90OverTheFirstSecond) {
    EXPECT_FLOAT_EQ(trailsFieldOfView(0), 170.0f);
    EXPECT_NEAR(trailsFieldOfView(500), 170.0f - 80.0f * std::sin(3.14159265f / 4.0f), 1e-4f);
    EXPECT_NEAR(trailsFieldOfView(500), 113.43f, 0.01f);
    EXPECT_GT(trailsFieldOfView(999), 90.0f);
    EXPECT_FLOAT_EQ(trailsFieldOfView(1000), 90.0f);
    EXPECT_FLOAT_EQ(trailsFieldOfView(60000), 90.0f);
}

TEST_F(TrailsPartTest, PreRollFillsEveryTrailTwoFramesApart) {
    Scene& fold = *show->foldScene;
    const int trails = static_cast<int>(fold.objectNodes.size());
    ASSERT_EQ(trails, 3);
    // Point j was pushed by the pre-roll step at time 198 - 2j; the fixture scene's segment
    // ends at frame 100, so that time wraps to frame (198 - 2j) mod 100.
    for (int j = 0; j < kTrailLength; j += 7) {
        fold.update(static_cast<float>(std::fmod(198.0 - 2.0 * j, 100.0)));
        for (int i = 0; i < trails; ++i) {
            const Matrix& world = fold.objectNodes[i]->matrix;
            const Vector expected(world[12], world[13], world[14]);
            EXPECT_TRUE(nearlyEqual(show->parts.trailPoints[static_cast<size_t>(i) * kTrailLength + j], expected, 1e-3f))
                << "trail " << i << " point " << j;
        }
    }
    // Trails of nodes the scene does not have stay at the origin.
    EXPECT_EQ(show->parts.trailPoints[3 * kTrailLength], Vector(0.0f, 0.0f, 0.0f));
    // Positions really differ along a trail: the objects move.
    EXPECT_NE(show->parts.trailPoints[0], show->parts.trailPoints[10]);
}

TEST_F(TrailsPartTest, UndrawnStepMovesTrailsButDrawsNothingAndKeepsGlState) {
    clearTo(Rgb{10, 20, 30});
    glDisable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    const Vector head = show->parts.trailPoints[0];

    trailsFrame(*show, 150.0f, false, 90.0f);

    EXPECT_TRUE(frameNear(Rgb{10, 20, 30}, 0));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    GLboolean depthWrites = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    EXPECT_TRUE(depthWrites);
    EXPECT_EQ(show->parts.trailPoints[1], head) << "the old head moved one place down";
    glDisable(GL_TEXTURE_2D);
}

TEST_F(TrailsPartTest, FirstSecondZoomsTheCameraAndOpensWithAFadingFlash) {
    partFrame(0);
    EXPECT_EQ(show->parts.trails.clock.startTick(), 10000u);
    EXPECT_EQ(show->parts.trails.lastElapsed, 0);
    EXPECT_FLOAT_EQ(show->foldScene->activeCamera->fieldOfView, 170.0f);
    EXPECT_TRUE(frameNear(Rgb{255, 255, 255}, 0)) << "full white flash on the first frame";

    partFrame(500);
    EXPECT_EQ(show->parts.trails.lastElapsed, 500);
    EXPECT_NEAR(show->foldScene->activeCamera->fieldOfView, 113.43f, 0.01f);

    partFrame(1000);
    EXPECT_FLOAT_EQ(show->foldScene->activeCamera->fieldOfView, 90.0f);
    EXPECT_FLOAT_EQ(show->foldScene->currentFrame, std::fmod(200.0f + 1000.0f / 65.0f, 100.0f));

    // Past the flash the background is black apart from the scene, trails, stars and sparks.
    const std::vector<uint8_t>& frame = readFrame();
    int lit = 0;
    int black = 0;
    for (size_t p = 0; p < frame.size(); p += 4) {
        if (frame[p] == 0 && frame[p + 1] == 0 && frame[p + 2] == 0) ++black;
        else ++lit;
    }
    EXPECT_GT(black, kWidth * kHeight / 2);
    EXPECT_GT(lit, 1000) << "stars, trails and the scene show";
}

TEST_F(TrailsPartTest, SunSparksStreamFromTheScaledSunVertices) {
    ASSERT_EQ(show->parts.sunEmitters.size(), 3u);
    partFrame(0);
    const Mesh& sun = *show->foldScene->meshes[findMeshByName(*show->foldScene, "Sun")];
    for (size_t k = 0; k < show->parts.sunEmitters.size(); ++k) {
        const ParticleSystem& emitter = show->parts.sunEmitters[k];
        EXPECT_TRUE(nearlyEqual(emitter.position, sun.vertices[k] * 3.3f, 1e-4f));
        EXPECT_EQ(emitter.capacity, 50);
        for (const Particle& p : emitter.particles) ASSERT_EQ(p.position, emitter.position) << "born this frame";
    }
    partFrame(16);
    for (const Particle& p : show->parts.sunEmitters[0].particles) {
        EXPECT_NEAR((p.position - show->parts.sunEmitters[0].position).length(), 0.2f, 1e-4f);
    }
}

}  // namespace
}  // namespace player

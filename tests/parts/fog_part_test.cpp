// The fog part on a small scene: the frozen frame with its fade, the fog itself, the eased
// animation frames, the opening flash and the ten shots through the first position keys.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <vector>

#include "part_scenes.h"
#include "parts/fog_part.h"
#include "show/show_state.h"
#include "support/gl_fixture.h"

namespace player {
namespace {

using test::Rgb;

// Nodes 0..9 are small black triangles far off to the sides (the shots); node 10 is a white
// square facing the camera 1250 units away, half way into the fog (500 to 2000).
part_test::SceneLayout fogSceneLayout() {
    part_test::SceneLayout layout;
    // The wall at the origin is 1250 units from this camera. Linear fog from 500 to 2000 leaves
    // (2000 - 1250) / 1500 = 0.5 of its white.
    layout.cameraPosition = Vector(0.0f, -1250.0f, 0.0f);
    for (int i = 0; i < kFogShotNodes; ++i) {
        part_test::SceneMesh shot;
        shot.name = "Shot" + std::to_string(i);
        shot.vertices = {Vector(-2.0f, 0.0f, -2.0f), Vector(2.0f, 0.0f, -2.0f), Vector(0.0f, 0.0f, 2.0f)};
        // Shot i sits at x 600 + 10i, clear of the centre probe. Only the z of its first position
        // key is changed by the part.
        shot.position = Vector(600.0f + 10.0f * static_cast<float>(i), 0.0f, 300.0f);
        layout.meshes.push_back(shot);
    }
    part_test::SceneMesh wall;
    wall.name = "Wall";
    wall.vertices = part_test::facingSquare(200.0f);
    wall.faces = {{0, 1, 2, 0}, {0, 2, 3, 0}, {0, 2, 1, 0}, {0, 3, 2, 0}};  // seen from either side
    wall.white = true;
    layout.meshes.push_back(wall);
    return layout;
}

class FogPartTest : public test::GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        // Unlit keeps the wall's white exact before fog, so the centre pixel depends only on fog
        // distance.
        show.tarcssaScene = part_test::preparedScene(fogSceneLayout(), PrepareFlags::Unlit, 2000.0f);
        ASSERT_NE(show.tarcssaScene, nullptr);
        part_test::setUpOverlays(show);
    }

    // It takes the absolute tick rather than an elapsed time, because the part starts its
    // freezeFade, animation and shot clocks on whichever frame first needs them.
    void frame(uint32_t now, int order, int row) {
        show.now = now;
        show.musicOrder = order;
        show.musicRow = row;
        fogPart(show);
    }

    // It reads the value the shot writes: the z of the node's first position key.
    float shotZ(int node) const { return show.tarcssaScene->nodes[static_cast<size_t>(node)]->positionTrack.keys[0].value.z; }

    ShowState show;
    static constexpr int kCentreX = kWidth / 2, kCentreY = kHeight / 2;
    const Rgb fogged = Rgb::fromFloat(0.5f, 0.5f, 0.5f);  // white at 1250: (2000 - 1250) / 1500
};

// The frame is elapsed / 15 times an ease factor. At 5000 the factor is sin(pi/4), giving 235.7.
// From 10000 on it is 1. The result is never wrapped to the scene's length, and negative times
// hold frame 0.
TEST(FogAnimationFrameTest, EasesInOverTenSecondsAndIsNeverWrapped) {
    struct Case {
        int32_t elapsedMs;
        float frame;
    };
    const Case cases[] = {
        {0, 0.0f},
        {5000, 5000.0f / 15.0f * std::sin(3.14159265f / 4.0f)},  // 235.7
        {10000, 10000.0f / 15.0f},                              // 666.67: full speed from here on
        {20000, 20000.0f / 15.0f},
        {3600000, 240000.0f},  // an hour: still unwrapped, still exact enough
        {-500, 0.0f},          // a clock stepping back holds the first frame
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(fogAnimationFrame(c.elapsedMs), c.frame, c.frame * 1e-6f + 1e-4f) << "t = " << c.elapsedMs;
    }
    EXPECT_NEAR(fogAnimationFrame(5000), 235.7f, 0.05f);
    EXPECT_NEAR(fogAnimationFrame(10000), 666.67f, 0.01f);
}

// The second argument is a shot's place in the volley, k. With u = t/20 - 7k the depth is u
// squared, so shot k starts 140k ms in: (140, 0) gives 49, (141, 1) gives 0.0025 and (1000, 7)
// gives 1. When u is zero or below the depth is negative. (1000, 8) has u = -6.
TEST(FogShotDepthTest, NodesStartEvery140MillisecondsAndGrowWithTheSquare) {
    EXPECT_FLOAT_EQ(fogShotDepth(140, 0), 49.0f);
    EXPECT_LT(fogShotDepth(140, 1), 0.0f) << "u = 0: not yet";
    EXPECT_NEAR(fogShotDepth(141, 1), 0.0025f, 1e-7f);
    EXPECT_FLOAT_EQ(fogShotDepth(1000, 0), 2500.0f);
    EXPECT_FLOAT_EQ(fogShotDepth(1000, 7), 1.0f);
    EXPECT_LT(fogShotDepth(1000, 8), 0.0f);
    EXPECT_FLOAT_EQ(fogShotDepth(1260 + 1000, 9), 2500.0f) << "node 0 a second after its start";
}

TEST_F(FogPartTest, OrdersTenAndElevenShowOneFrozenFoggedFrame) {
    // Order 10 shows animation frame 0, fogged, with no clock started. Order 11 up to row 48 must
    // match it byte for byte.
    frame(1000, 10, 0);
    EXPECT_FLOAT_EQ(show.tarcssaScene->currentFrame, 0.0f);
    EXPECT_TRUE(pixelNear(kCentreX, kCentreY, fogged, 3)) << "the white wall half way into black fog";
    EXPECT_TRUE(pixelNear(5, 5, Rgb{0, 0, 0}, 0));
    EXPECT_FALSE(glIsEnabled(GL_FOG)) << "the part turns its fog off again";
    const std::vector<uint8_t> first = readFrame();

    frame(7000, 11, 48);
    EXPECT_FLOAT_EQ(show.tarcssaScene->currentFrame, 0.0f);
    EXPECT_EQ(readFrame(), first);
    EXPECT_FALSE(show.parts.fog.freezeFade.started()) << "row 48 draws no fade";
    EXPECT_FALSE(show.parts.fog.animation.started());
}

// The fade starts on the first frame at order 11, row 49 or later, and darkens linearly: 500 ms
// later the 0.5 wall is 0.25, and at 1000 ms all is black.
TEST_F(FogPartTest, FrozenFrameFadesToBlackWithinASecondFromOrderElevenRow49) {
    frame(3000, 11, 49);
    EXPECT_EQ(show.parts.fog.freezeFade.startTick(), 3000u);
    EXPECT_TRUE(pixelNear(kCentreX, kCentreY, fogged, 3));
    frame(3500, 11, 60);
    EXPECT_TRUE(pixelNear(kCentreX, kCentreY, Rgb::fromFloat(0.25f, 0.25f, 0.25f), 3));
    frame(4000, 11, 63);
    EXPECT_TRUE(frameNear(Rgb{0, 0, 0}, 0));
}

// A white flash is added on top at order 12's first frame and falls to nothing over 100 ms: 50 ms
// adds 0.5.
TEST_F(FogPartTest, AnimationStartsAtRestBehindAWhiteFlashAndEasesToFullSpeed) {
    frame(50000, 12, 0);
    EXPECT_EQ(show.parts.fog.animation.startTick(), 50000u);
    EXPECT_FLOAT_EQ(show.tarcssaScene->currentFrame, 0.0f);
    EXPECT_TRUE(frameNear(Rgb{255, 255, 255}, 0)) << "full flash on the first frame of order 12";

    frame(50050, 12, 1);
    EXPECT_TRUE(pixelNear(5, 5, Rgb::fromFloat(0.5f, 0.5f, 0.5f))) << "half the flash over black";
    EXPECT_TRUE(pixelNear(kCentreX, kCentreY, Rgb{255, 255, 255}, 2)) << "over the fogged wall it saturates";

    frame(50100, 12, 2);
    EXPECT_TRUE(pixelNear(5, 5, Rgb{0, 0, 0}, 0)) << "the flash lasts 100 ms";

    frame(55000, 12, 40);
    EXPECT_NEAR(show.tarcssaScene->currentFrame, 235.7f, 0.05f);
    frame(60000, 13, 0);
    EXPECT_NEAR(show.tarcssaScene->currentFrame, 666.67f, 0.01f);
    frame(80000, 13, 10);
    // 30000 ms / 15 = 2000.
    EXPECT_NEAR(show.tarcssaScene->currentFrame, 2000.0f, 0.01f) << "30 s in: past the last key, unwrapped";
    EXPECT_FALSE(show.parts.fog.shot.started()) << "rows up to 16 shoot nothing";
}

TEST_F(FogPartTest, ShotsPushNodesNineDownToZeroAwayThroughTheirFirstPositionKeys) {
    frame(10000, 12, 0);
    std::vector<float> before;
    for (int i = 0; i < kFogShotNodes; ++i) before.push_back(shotZ(i));

    // The shot clock starts on the first frame of order 13 past row 16. t2 is now minus that tick.
    frame(20000, 13, 17);
    EXPECT_EQ(show.parts.fog.shot.startTick(), 20000u);
    for (int i = 0; i < kFogShotNodes; ++i) EXPECT_FLOAT_EQ(shotZ(i), before[static_cast<size_t>(i)]) << "u = 0 moves nothing";

    // Node 9 is shot k = 0 and node 8 is k = 1, so fogShotDepth(t2, 9 - node) gives each node's
    // depth.
    frame(20140, 13, 24);  // t2 = 140
    EXPECT_FLOAT_EQ(shotZ(9), 49.0f);
    EXPECT_FLOAT_EQ(shotZ(8), before[8]) << "node 8 starts at 140 ms exactly, so not yet";
    // With one key, the key is the node's position at every frame.
    EXPECT_FLOAT_EQ(show.tarcssaScene->nodes[9]->matrix[14], 49.0f);

    frame(21000, 13, 40);  // t2 = 1000
    EXPECT_FLOAT_EQ(shotZ(9), 2500.0f);
    // Node 8 is k = 1: u = 50 - 7 = 43.
    EXPECT_FLOAT_EQ(shotZ(8), (1000.0f / 20.0f - 7.0f) * (1000.0f / 20.0f - 7.0f));
    EXPECT_FLOAT_EQ(shotZ(2), 1.0f);
    EXPECT_FLOAT_EQ(shotZ(1), before[1]);
    EXPECT_FLOAT_EQ(shotZ(0), before[0]);
    // Element 14 of the node matrix is its z translation, which matches the single key once the
    // frame is drawn.
    EXPECT_FLOAT_EQ(show.tarcssaScene->nodes[2]->matrix[14], 1.0f);
    EXPECT_FLOAT_EQ(show.tarcssaScene->nodes[10]->positionTrack.keys[0].value.z, 0.0f) << "node 10 is no shot";

    frame(22260, 13, 63);  // node 0 one second after its start
    EXPECT_FLOAT_EQ(shotZ(0), 2500.0f);
}

}  // namespace
}  // namespace player

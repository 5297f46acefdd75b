// The chain part on a scene of two rows of vertices: the slide-in and fade-in, the sparks on
// every vertex, the lines between the rows, the delay lines feeding the rotation keys, the
// picture's texel tinting sparks and lines, and the undrawn pre-roll.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <array>
#include <cmath>
#include <vector>

#include "math/quat.h"
#include "part_scenes.h"
#include "parts/chain_part.h"
#include "show/show_checks.h"
#include "show/show_state.h"
#include "support/gl_fixture.h"
#include "support/test_files.h"

namespace player {
namespace {

using test::Rgb;

constexpr uint32_t kStart = 90000;

class ChainPartTest : public test::GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        ASSERT_TRUE(part_test::setUpChain(show, part_test::chainLayout()));
        part_test::setUpOverlays(show);
        // Untextured and black: the background adds nothing to the sparks and lines.
        show.xPicture.place(0.0f, 0.0f, 1.0f, 1.0f);
        show.xPicture.opacity = 0.0f;
    }

    void frame(uint32_t now, bool drawing = true) {
        show.now = now;
        chainPart(show, drawing);
    }

    static std::array<GLint, 4> viewport() {
        std::array<GLint, 4> v{};
        glGetIntegerv(GL_VIEWPORT, v.data());
        return v;
    }

    // Runs of pixels along row y whose blue is at least `minBlue` and clearly above red.
    int blueRunsAlongRow(int y, int minBlue) {
        const std::vector<uint8_t>& f = readFrame();
        int runs = 0;
        bool inside = false;
        for (int x = 0; x < kWidth; ++x) {
            const uint8_t* p = &f[(static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 4];
            const bool blue = p[2] >= minBlue && p[2] > p[0] + 60;
            if (blue && !inside) ++runs;
            inside = blue;
        }
        return runs;
    }

    ShowState show;
};

TEST(ChainViewportTest, SlidesInFromTheRightWithinOneSecond) {
    EXPECT_EQ(chainViewportX(0, 640), 640);
    EXPECT_EQ(chainViewportX(500, 640), static_cast<int32_t>(640.0 * (1.0 - std::sin(3.14159265358979 / 4.0))));
    EXPECT_EQ(chainViewportX(500, 640), 187);  // 0.29 W
    EXPECT_EQ(chainViewportX(999, 640), 0);
    EXPECT_EQ(chainViewportX(1000, 640), 0);
    EXPECT_EQ(chainViewportX(60000, 640), 0);
}

TEST_F(ChainPartTest, FirstSecondSlidesInFromTheRightAndFadesInFromBlack) {
    frame(kStart);
    EXPECT_EQ(show.parts.chain.clock.startTick(), kStart);
    EXPECT_EQ(viewport()[0], kWidth) << "the image starts wholly right of the window";
    EXPECT_EQ(viewport()[2], kWidth);
    EXPECT_TRUE(frameNear(Rgb{0, 0, 0}, 0));

    frame(kStart + 500);
    EXPECT_EQ(viewport()[0], 187);
    EXPECT_FLOAT_EQ(show.fadeOverlay.opacity, 0.5f);

    frame(kStart + 1000);
    EXPECT_EQ(viewport()[0], 0);
    EXPECT_FALSE(glIsEnabled(GL_FOG)) << "the fog is the part's own";
    GLfloat width = 0.0f;
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_FLOAT_EQ(width, 4.0f) << "the line width stays set after the part";
}

TEST_F(ChainPartTest, LinesJoinCorrespondingVerticesOfConsecutiveMeshes) {
    frame(kStart);
    frame(kStart + 1000);  // no fade, no slide; the rotations written at t = 0 are still none
    // The rows lie 40 units above and below the middle: a row of the frame half way between
    // them meets only the lines, one per vertex that both meshes have.
    EXPECT_EQ(blueRunsAlongRow(kHeight / 2, 100), 6) << "meshes of 8 and 6 vertices give 6 lines";
    // Line colour (0.2, 0.2, 0.7), added over black.
    int x = 0;
    const std::vector<uint8_t>& f = readFrame();
    const size_t row = static_cast<size_t>(kHeight / 2) * kWidth;
    while (x < kWidth && f[(row + static_cast<size_t>(x)) * 4 + 2] < 150) ++x;
    ASSERT_LT(x, kWidth);
    EXPECT_TRUE(pixelNear(x + 1, kHeight / 2, Rgb::fromFloat(0.2f, 0.2f, 0.7f), 3));
}

TEST_F(ChainPartTest, EverySparkEmitterSitsOnItsVertexInWorldSpace) {
    frame(kStart);
    frame(kStart + 1000);
    const Scene& scene = *show.csapScene;
    size_t e = 0;
    for (size_t i = 0; i < scene.meshes.size(); ++i) {
        const Mesh& mesh = *scene.meshes[i];
        for (int j = 0; j < mesh.vertexCount; ++j, ++e) {
            const ParticleSystem& emitter = show.parts.chainEmitters[e];
            EXPECT_TRUE(nearlyEqual(emitter.position, scene.nodes[i]->matrix.transformPoint(mesh.vertices[static_cast<size_t>(j)]), 1e-4f))
                << "mesh " << i << " vertex " << j;
            EXPECT_EQ(emitter.color, Fcol(1.0f, 1.0f, 1.0f));
        }
    }
    EXPECT_EQ(e, show.parts.chainEmitters.size());
    // Sparks show as points around the vertices: the upper row is 40 units above the middle.
    int lit = 0;
    const std::vector<uint8_t>& f = readFrame();
    for (size_t p = 0; p < f.size(); p += 4) lit += (f[p] > 100 && f[p + 1] > 100) ? 1 : 0;
    EXPECT_GT(lit, 20) << "white sparks are drawn";
}

TEST_F(ChainPartTest, DelayLinesPassEachRotationOnToTheNextMeshOneFrameLater) {
    frame(kStart);
    frame(kStart + 100);
    frame(kStart + 200);
    EXPECT_FLOAT_EQ(show.parts.angleHistory[0], 0.4f);
    EXPECT_FLOAT_EQ(show.parts.angleHistory[1], 0.2f);
    EXPECT_FLOAT_EQ(show.parts.angleHistory[2], 0.0f);
    EXPECT_FLOAT_EQ(show.parts.axisHistory[0], 0.05f);
    EXPECT_FLOAT_EQ(show.parts.axisHistory[1], 0.025f);
    EXPECT_EQ(show.parts.angleHistory.size(), 14u) << "all N entries shift, though only M are read";

    const auto expected = [](float angle, float axis) {
        Quat q;
        q.fromAngleAxis(angle, Vector(std::sin(axis), std::cos(axis), 0.0f));
        return q;
    };
    const Scene& scene = *show.csapScene;
    EXPECT_TRUE(nearlyEqual(scene.nodes[0]->rotationTrack.keys[0].rotation, expected(0.4f, 0.05f), 1e-6f));
    EXPECT_TRUE(nearlyEqual(scene.nodes[1]->rotationTrack.keys[0].rotation, expected(0.2f, 0.025f), 1e-6f));

    // The next update places each node with the rotation written in the call before.
    frame(kStart + 300);
    const Matrix r = expected(0.4f, 0.05f).toMatrix();
    for (int k = 0; k < 11; ++k) {
        if (k % 4 == 3) continue;
        EXPECT_NEAR(scene.nodes[0]->matrix[k], r[k], 1e-5f) << "element " << k;
    }
}

TEST_F(ChainPartTest, PreRollAdvancesTheChainButDrawsAndMovesNothing) {
    clearTo(Rgb{10, 20, 30});
    glViewport(-100, 0, kWidth, kHeight);  // as the slide part may leave it
    frame(5000, false);
    frame(5016, false);

    EXPECT_EQ(viewport()[0], -100) << "the viewport is not touched";
    glViewport(0, 0, kWidth, kHeight);
    EXPECT_TRUE(frameNear(Rgb{10, 20, 30}, 0)) << "the framebuffer is unchanged";
    EXPECT_FALSE(show.parts.chain.clock.started());
    EXPECT_FLOAT_EQ(show.parts.angleHistory[0], 5017.0f / 500.0f) << "t is the tick count plus one";
    EXPECT_FLOAT_EQ(show.parts.angleHistory[1], 5001.0f / 500.0f);
    EXPECT_EQ(show.csapScene->framesDrawn, 2) << "the camera is set up each call";
    int alive = 0;
    for (const Particle& p : show.parts.chainEmitters[0].particles) alive += p.life > 0.0f ? 1 : 0;
    EXPECT_GT(alive, 90) << "born in the first call, a few already spent";

    // The first drawing call starts the part's clock from 0.
    frame(9000);
    EXPECT_EQ(show.parts.chain.clock.startTick(), 9000u);
    EXPECT_FLOAT_EQ(show.parts.angleHistory[0], 0.0f);
    EXPECT_FLOAT_EQ(show.parts.angleHistory[1], 5017.0f / 500.0f);
}

TEST_F(ChainPartTest, SparksAndLinesAreTintedByThePicturesTexel) {
    test::TempDir dir;
    // Red 0: drawn under this texture the sparks and lines can add no red.
    const std::vector<uint8_t> jpeg = test::encodeJpeg(test::solidRgb(16, 16, 0, 128, 255), 16, 16, 3);
    ASSERT_FALSE(jpeg.empty());
    test::writeFile(dir / "x.jpg", jpeg);
    PictureLoader loader(dir.path());
    ASSERT_EQ(show.xPicture.load(loader, "x.jpg"), 0);
    show.xPicture.place(0.0f, 0.0f, 1.0f, 1.0f);

    frame(kStart);
    frame(kStart + 1000);
    const std::vector<uint8_t>& f = readFrame();
    int brighter = 0;
    for (size_t p = 0; p < f.size(); p += 4) {
        EXPECT_LE(f[p], 2) << "no red anywhere: the texel has none";
        if (f[p] > 2) break;
        if (f[p + 1] > 140) ++brighter;  // 128 of the picture plus some spark or line
    }
    EXPECT_GT(brighter, 100) << "the sparks and lines show over the picture";
}

TEST(ChainSceneCheckTest, RefusesFewerVerticesThanMeshes) {
    Scene scene;
    // Three mesh nodes in mesh order with rotation keys, but two vertices in all.
    part_test::SceneLayout layout;
    for (int i = 0; i < 3; ++i) {
        part_test::SceneMesh m;
        m.name = "Link" + std::to_string(i);
        m.vertices = {Vector(0.0f, 0.0f, 0.0f), Vector(1.0f, 0.0f, 0.0f), Vector(0.0f, 0.0f, 1.0f)};
        layout.meshes.push_back(m);
    }
    const std::vector<uint8_t> bytes = part_test::sceneBytes(layout);
    ASSERT_EQ(scene.loadFromMemory(bytes, "csap.3ds"), 0);
    EXPECT_FALSE(checkChainScene(scene).has_value());
    scene.meshes[1]->vertexCount = 0;
    scene.meshes[2]->vertexCount = 0;
    scene.meshes[0]->vertexCount = 2;
    const auto problem = checkChainScene(scene);
    ASSERT_TRUE(problem.has_value());
    EXPECT_NE(problem->text().find("2 vertices in 3 meshes"), std::string::npos) << problem->text();
}

}  // namespace
}  // namespace player

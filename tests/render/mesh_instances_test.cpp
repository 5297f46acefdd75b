// A mesh named by two key-frame nodes, drawn: each node shows its own copy where it places it.
#include <GL/gl.h>

#include <array>
#include <cstdint>
#include <vector>

#include "io/error_code.h"
#include "render/scene_preparation.h"
#include "render/scene_renderer.h"
#include "scene/scene.h"
#include "support/gl_fixture.h"
#include "support/test_files.h"
#include "writers/chunk_writer.h"

namespace player {
namespace {

using test::Rgb;

// A red square of side 10 in the file's x-z plane, stored at (-20, 0, 0) with its mesh matrix's
// origin there, faces both ways; a camera 100 in front of the origin; nodes moving the square to
// x = -20 and x = +20.
std::vector<uint8_t> twoPlacedSquares() {
    ChunkWriter w;
    w.chunk(ChunkId::Main, [](ChunkWriter& m) {
        m.chunk(ChunkId::EditorData, [](ChunkWriter& e) {
            MaterialDesc red;
            red.name = "Red";
            red.ambient = Fcol(1, 1, 1);
            red.diffuse = Fcol(1, 0, 0);
            e.material(red);
            e.namedCamera("Camera01", {0, -100, 0}, {0, 0, 0}, 0.0f, 50.0f);
            MeshDesc square;
            square.name = "Square";
            square.vertices = {{-25, 0, -5}, {-15, 0, -5}, {-15, 0, 5}, {-25, 0, 5}};
            square.faces = {{0, 1, 2, 0}, {0, 2, 3, 0}, {0, 2, 1, 0}, {0, 3, 2, 0}};
            square.groups = {{"Red", {0, 1, 2, 3}}};
            square.meshMatrix = std::array<float, 12>{1, 0, 0, 0, 1, 0, 0, 0, 1, -20, 0, 0};
            e.namedMesh(square);
        });
        m.chunk(ChunkId::KeyFramer, [](ChunkWriter& k) {
            const float places[] = {-20.0f, 20.0f};
            for (uint16_t i = 0; i < 2; ++i) {
                k.node({.id = i, .name = "Square"}, [&](ChunkWriter& n) {
                    const VectorKeyDesc key[] = {{0, {places[i], 0, 0}, {}}};
                    n.vectorTrack(ChunkId::PositionTrack, key);
                });
            }
        });
    });
    return w.bytes();
}

class MeshInstancesDrawn : public test::GlTest {
protected:
    test::TempDir dir;
};

// Lens 50 mm: x = +-20 at a depth of 100 lands about 150 pixels either side of the centre.
TEST_F(MeshInstancesDrawn, BothNodesShowTheSquareWhereTheyPlaceIt) {
    Scene scene;
    ASSERT_EQ(scene.loadFromMemory(twoPlacedSquares(), "instances.3ds"), ErrorCode::Ok)
        << scene.loadDiagnostic.text();
    ASSERT_EQ(prepareScene(scene, PrepareFlags::Unlit, dir.path()), ErrorCode::Ok);
    scene.update(0.0f);
    drawScene(scene, true);
    glFinish();
    const Rgb red{255, 0, 0}, black{0, 0, 0};
    EXPECT_TRUE(pixelNear(171, 240, red));
    EXPECT_TRUE(pixelNear(469, 240, red));
    EXPECT_TRUE(pixelNear(320, 240, black)) << "nothing between them";
    EXPECT_TRUE(pixelNear(600, 240, black)) << "nothing beyond them";
}

}  // namespace
}  // namespace player

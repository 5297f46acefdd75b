// Scene preparation: far distance, flags, two-sidedness, bounds, normals, per-node storage,
// tracks, dummies and the OpenGL state it leaves.
#include <GL/gl.h>

#include <cmath>

#include "render/scene_preparation.h"
#include "render_scenes.h"
#include "support/gl_fixture.h"
#include "support/test_files.h"

namespace player::render_test {
namespace {

// Each test gets the GL context of GlTest and a temporary directory holding default.jpg, an 8 x 8
// grey JPEG; every prepareScene call below is handed this directory.
class ScenePreparationTest : public test::GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        // The base SetUp runs first, and the file exists before any test body calls prepareScene.
        test::writeFile(dir / "default.jpg", test::encodeJpeg(test::solidRgb(8, 8, 128, 128, 128), 8, 8, 3));
    }
    test::TempDir dir;
};

// A zero-area triangle lying on the x axis: it adds only the x range from `from` to `to` to the
// scene's extent, so two of them span x = -10 to 10.
Geometry segment(float from, float to) {
    Geometry g;
    g.vertices = {{from, 0, 0}, {to, 0, 0}, {0, 0, 0}};
    g.faces = {{0, 1, 2}};
    return g;
}

// Without FarFromExtent the preset far distance passes through unchanged, whether 10000 or 500;
// with it the scene's far distance is replaced by one computed from the objects, 30 here. In every
// case both cameras take the scene's near and far distances, and the first camera added becomes
// the active one.
TEST_F(ScenePreparationTest, FarDistanceFromTheExtentOnlyWithItsFlag) {
    struct Case {
        uint32_t flags;
        float presetFar;
        float expectedFar;
    } cases[] = {{0, 10000.0f, 10000.0f}, {0, 500.0f, 500.0f}, {PrepareFlags::FarFromExtent, 500.0f, 30.0f}};
    for (const Case& c : cases) {
        MemoryScene ms;
        Camera& first = ms.camera({0, 0, 50}, {0, 0, 0});
        Camera& second = ms.camera({0, 5, 50}, {0, 0, 0});
        ms.object(segment(-10.0f, 0.0f));
        ms.object(segment(0.0f, 10.0f));
        ms.scene.nearDistance = 5.0f;
        ms.scene.farDistance = c.presetFar;
        ASSERT_EQ(prepareScene(ms.scene, c.flags, dir.path()), 0);
        EXPECT_FLOAT_EQ(ms.scene.farDistance, c.expectedFar);
        EXPECT_EQ(ms.scene.activeCamera, &first);
        for (const Camera* camera : {&first, &second}) {
            EXPECT_EQ(camera->nearDistance, 5.0f);
            EXPECT_FLOAT_EQ(camera->farDistance, c.expectedFar);
        }
    }
}

// Only the Unlit flag is passed, yet a transparency of 25 still sets twoSided to 1, while 0 leaves
// it 0.
TEST_F(ScenePreparationTest, TransparencyMakesAMeshTwoSidedWhateverTheFlags) {
    for (const float transparency : {0.0f, 25.0f}) {
        MemoryScene ms;
        ms.camera({0, 0, 10}, {0, 0, 0});
        Material& material = ms.material({1, 1, 1}, {1, 1, 1}, transparency);
        SceneObject& node = ms.object(square(1.0f), &material);
        ASSERT_EQ(prepareScene(ms.scene, PrepareFlags::Unlit, dir.path()), 0);
        EXPECT_EQ(MemoryScene::meshOf(node).twoSided, transparency != 0.0f ? 1 : 0) << transparency;
    }
}

TEST_F(ScenePreparationTest, NormalsPlanesAndBounds) {
    MemoryScene ms;
    ms.camera({0, 0, 10}, {0, 0, 0});
    Geometry g;
    // Two faces at right angles sharing the edge from vertex 0 to vertex 1 along y: one in the
    // plane z = 0 looking along +z, one in the plane x = 0 looking along +x; vertex 5 lies in
    // no face, and vertex 6 only in a face without area.
    g.vertices = {{0, 0, 0}, {0, 2, 0}, {-2, 0, 0}, {0, 0, -2}, {0, 2, -2}, {9, 9, 9}, {-1, -3, 4}};
    g.faces = {{0, 2, 1}, {0, 1, 3}, {6, 6, 6}};
    SceneObject& node = ms.object(g);
    ASSERT_EQ(prepareScene(ms.scene, 0, dir.path()), 0);
    const Mesh& mesh = MemoryScene::meshOf(node);

    // Face 0 runs (0,0,0), (-2,0,0), (0,2,0), giving +z; face 1 runs (0,0,0), (0,2,0), (0,0,-2),
    // giving +x; face 2 repeats vertex 6 and so has no area, and its normal stays zero rather than
    // NaN.
    EXPECT_TRUE(nearlyEqual(mesh.faces[0].normal, Vector(0, 0, 1), 1e-6f));
    EXPECT_TRUE(nearlyEqual(mesh.faces[1].normal, Vector(1, 0, 0), 1e-6f));
    EXPECT_TRUE(nearlyEqual(mesh.faces[2].normal, Vector(0, 0, 0), 0.0f));
    EXPECT_FLOAT_EQ(mesh.faces[1].planeDistance, 0.0f);
    // h is about 0.7071: vertex 0 lies in both faces, so its normal is the normalised sum of
    // (0,0,1) and (1,0,0).
    const float h = std::sqrt(0.5f);
    EXPECT_TRUE(nearlyEqual(mesh.normals[0], Vector(h, 0, h), 1e-6f));  // 45 degrees to both faces
    EXPECT_TRUE(nearlyEqual(mesh.normals[2], Vector(0, 0, 1), 1e-6f));
    EXPECT_FALSE(std::isfinite(mesh.normals[5].x));  // in no face: never drawn
    for (const Face& face : mesh.faces) EXPECT_EQ(face.drawFlags, 0);

    // Corners: every combination of the minimum and maximum per axis, x varying fastest.
    EXPECT_EQ(mesh.boxCorners[0], Vector(-2, -3, -2));
    // Corner index bits select x, y, z in turn: 7 (111) is all maxima, 5 (101) is max x, min y,
    // max z. The box counts vertices 5 and 6 too, although neither lies in a face with area: 9
    // comes from vertex 5, and y = -3 from vertex 6.
    EXPECT_EQ(mesh.boxCorners[7], Vector(9, 9, 9));
    EXPECT_EQ(mesh.boxCorners[5], Vector(9, -3, 9));

    // Plane distance: the normal . vertex A, with the face's own normal.
    MemoryScene shifted;
    // The square at z = 3 faces +z, so its plane distance is (0,0,1) · (-1,-1,3) = 3.
    shifted.camera({0, 0, 10}, {0, 0, 0});
    SceneObject& raised = shifted.object(square(1.0f, 3.0f));
    ASSERT_EQ(prepareScene(shifted.scene, 0, dir.path()), 0);
    EXPECT_FLOAT_EQ(MemoryScene::meshOf(raised).faces[0].planeDistance, 3.0f);
}

// With Outlined | Unlit every mesh node is outlined and unlit. Each mesh ends up with a material
// that carries the scene's one default texture, and with one texture coordinate per vertex. A mesh
// with no material gets a new one with a black diffuse colour, and none of these entries is added
// to the texture table.
TEST_F(ScenePreparationTest, FlagsSetNodeModesAndOutlineMaterials) {
    MemoryScene ms;
    ms.camera({0, 0, 10}, {0, 0, 0});
    Material& plain = ms.material({0.5f, 0.5f, 0.5f}, {1, 1, 1});
    Geometry noTex = square(1.0f);
    noTex.texCoords.clear();
    SceneObject& bare = ms.object(noTex);
    SceneObject& painted = ms.object(noTex, &plain);
    SceneObject& dummy = ms.dummy({1, 2, 3});

    ASSERT_EQ(prepareScene(ms.scene, PrepareFlags::Outlined | PrepareFlags::Unlit, dir.path()), 0);
    for (SceneObject* node : {&bare, &painted}) {
        const Mesh& mesh = MemoryScene::meshOf(*node);
        EXPECT_EQ(node->outlined, 1);
        EXPECT_EQ(node->lit, 0);
        ASSERT_NE(mesh.material, nullptr);
        ASSERT_NE(mesh.material->textureMap, nullptr);
        EXPECT_NE(mesh.material->textureMap->textureName, 0u);  // the default texture
        EXPECT_TRUE(mesh.material->textureMap->fileName.empty());
        EXPECT_EQ(mesh.texCoordCount, mesh.vertexCount);
        EXPECT_EQ(mesh.texCoords.size(), mesh.vertices.size());
        // Outlined drawing takes 6 indices per face plus 1 per vertex: 6 * 2 + 4 = 16 for the
        // square.
        EXPECT_EQ(node->drawIndices.size(), 6 * mesh.faces.size() + mesh.vertices.size());
    }
    EXPECT_EQ(MemoryScene::meshOf(painted).material, &plain);
    EXPECT_EQ(MemoryScene::meshOf(bare).material->diffuseColor, Fcol(0, 0, 0));
    EXPECT_TRUE(ms.scene.textures.empty());  // outline entries are not in the table
    // Both entries carry the one default texture of the scene.
    EXPECT_EQ(MemoryScene::meshOf(bare).material->textureMap->textureName,
              MemoryScene::meshOf(painted).material->textureMap->textureName);
    // A dummy's matrix moves to its node's pivot.
    EXPECT_EQ(recordAs<Dummy>(dummy.record)->matrix.row[3], Wector(1, 2, 3, 1));
    EXPECT_EQ(dummy.outlined, 0);

    // Without flags, a material with a reflection map gets texture-coordinate room for every
    // vertex, while a plain one gets none. missing.jpg is never written to the directory, and
    // prepareScene still returns 0.
    MemoryScene normal;
    normal.camera({0, 0, 10}, {0, 0, 0});
    Material& chrome = normal.material({1, 1, 1}, {1, 1, 1});
    chrome.reflectionMap = &normal.texture("missing.jpg");
    SceneObject& shiny = normal.object(noTex, &chrome);
    SceneObject& matte = normal.object(noTex, &normal.material({1, 1, 1}, {1, 1, 1}));
    ASSERT_EQ(prepareScene(normal.scene, 0, dir.path()), 0);
    EXPECT_EQ(shiny.lit, 1);
    EXPECT_EQ(shiny.outlined, 0);
    EXPECT_EQ(MemoryScene::meshOf(shiny).texCoordCount, 4);  // room for the environment mapping
    EXPECT_EQ(MemoryScene::meshOf(matte).texCoordCount, 0);
    // Not outlined: 3 indices per face plus 1 per vertex, 10 instead of 16.
    EXPECT_EQ(shiny.drawIndices.size(), 3 * 2 + 4u);
}

// Preparation turns relative rotation keys into absolute ones and resets the node matrix to
// identity. A second call must not compound the keys again; a track with no keys keeps lastKey at
// -1, and a one-key track gets lastKey 0.
TEST_F(ScenePreparationTest, TracksArePreparedOnceAndNodeMatricesReset) {
    MemoryScene ms;
    ms.camera({0, 0, 10}, {0, 0, 0});
    SceneObject& node = ms.object(square(1.0f));
    node.matrix.translation({5, 5, 5});
    // Two relative rotations of 90 degrees about z: prepared, the second key holds 180.
    node.rotationTrack.keyCount = 2;
    node.rotationTrack.keys.resize(2);
    node.rotationTrack.keys[0].frame = 0;
    // The half angle 0.7853982 (pi/4) about z gives a rotation of 90 degrees, so key 1 holds 90 +
    // 90 = 180 after preparation.
    node.rotationTrack.keys[0].rotation = Quat(0, 0, std::sin(0.7853982f), std::cos(0.7853982f));
    node.rotationTrack.keys[1].frame = 10;
    node.rotationTrack.keys[1].rotation = Quat(0, 0, std::sin(0.7853982f), std::cos(0.7853982f));
    node.positionTrack.keyCount = 1;
    node.positionTrack.keys.resize(1);

    ASSERT_EQ(prepareScene(ms.scene, 0, dir.path()), 0);
    EXPECT_EQ(node.matrix, identityMatrix());
    const Quat once = node.rotationTrack.keys[1].rotation;
    EXPECT_EQ(node.positionTrack.lastKey, 0);
    // Preparing the same scene again must leave key 1 exactly as the first call left it.
    ASSERT_EQ(prepareScene(ms.scene, 0, dir.path()), 0);
    EXPECT_EQ(node.rotationTrack.keys[1].rotation.x, once.x);
    EXPECT_EQ(node.rotationTrack.keys[1].rotation.z, once.z);
    EXPECT_EQ(node.rotationTrack.keys[1].rotation.w, once.w);
    EXPECT_EQ(node.hideTrack.lastKey, -1);  // no keys: left alone
}

// Depth testing and colour material are switched off first, so the checks below show that
// prepareScene itself turns them on and sets both hints to GL_NICEST.
TEST_F(ScenePreparationTest, LeavesTheStateSceneDrawingAssumes) {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_COLOR_MATERIAL);
    MemoryScene ms;
    ms.camera({0, 0, 10}, {0, 0, 0});
    ms.object(square(1.0f));
    ASSERT_EQ(prepareScene(ms.scene, 0, dir.path()), 0);
    EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST), GL_TRUE);
    EXPECT_EQ(glIsEnabled(GL_COLOR_MATERIAL), GL_TRUE);
    GLint hint = 0;
    glGetIntegerv(GL_PERSPECTIVE_CORRECTION_HINT, &hint);
    EXPECT_EQ(hint, GL_NICEST);
    glGetIntegerv(GL_POLYGON_SMOOTH_HINT, &hint);
    EXPECT_EQ(hint, GL_NICEST);
    glDisable(GL_COLOR_MATERIAL);
}

}  // namespace
}  // namespace player::render_test

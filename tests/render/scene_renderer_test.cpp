// The scene renderer, checked on real frames: lighting, the unlit path, texture modulation,
// face and box culling, the additive pass, outline mode, the camera, and the batched triangle
// path against the vertex-by-vertex one.
#include <GL/gl.h>

#include <cmath>
#include <vector>

#include "render/scene_preparation.h"
#include "render/scene_renderer.h"
#include "render_scenes.h"
#include "support/gl_fixture.h"
#include "support/test_files.h"

namespace player::render_test {
namespace {

using test::Rgb;

Rgb rgbOf(Fcol c) { return Rgb::fromFloat(c.r, c.g, c.b); }

class SceneRendererTest : public test::GlTest {
protected:
    // Prepares with the map files of `dir` and draws one frame on the cleared buffers.
    void prepareAndDraw(MemoryScene& ms, uint32_t flags = 0) {
        ASSERT_EQ(prepareScene(ms.scene, flags, dir.path()), 0);
        draw(ms);
    }
    void draw(MemoryScene& ms) {
        drawScene(ms.scene, true);
        glFinish();
    }
    void writePicture(const std::string& name, uint8_t r, uint8_t g, uint8_t b, int width = 16, int height = 16) {
        test::writeFile(dir / name, test::encodeJpeg(test::solidRgb(width, height, r, g, b), width, height, 3));
    }

    test::TempDir dir;
};

// ---- Lighting -----------------------------------------------------------------------------

struct LightingCase {
    const char* name;
    bool lit;
    Fcol sceneAmbient;
    std::vector<std::pair<Vector, Fcol>> lights;
    Fcol materialAmbient;
    Fcol diffuse;
};

void PrintTo(const LightingCase& c, std::ostream* out) { *out << c.name; }

// clamp(a0 . ambient + sum of light x max(0, L . n)) . diffuse at a corner of the square, the
// same at all four corners because the lights sit on the square's axis.
Fcol expectedColour(const LightingCase& c, Vector corner) {
    const Vector normal(0.0f, 0.0f, 1.0f);
    Fcol sum = (c.lit ? c.sceneAmbient : Fcol(1, 1, 1)).modulate(c.materialAmbient);
    if (c.lit) {
        for (const auto& [position, colour] : c.lights) {
            const float k = dot(normalised(position - corner), normal);
            if (k > 0.0f) sum += colour * k;
        }
    }
    sum.clamp();
    return sum.modulate(c.diffuse);
}

class LightingTest : public SceneRendererTest, public ::testing::WithParamInterface<LightingCase> {};

TEST_P(LightingTest, SquareTakesTheVertexColourOfTheFormula) {
    const LightingCase& c = GetParam();
    MemoryScene ms;
    ms.camera({0, 0, 10}, {0, 0, 0});
    ms.scene.ambient->color = c.sceneAmbient;
    for (const auto& [position, colour] : c.lights) ms.light(position, colour);
    Material& material = ms.material(c.materialAmbient, c.diffuse);
    SceneObject& node = ms.object(square(4.0f), &material);
    ASSERT_EQ(prepareScene(ms.scene, 0, dir.path()), 0);
    node.lit = c.lit ? 1 : 0;
    draw(ms);

    const Rgb expected = rgbOf(expectedColour(c, {4, 4, 0}));
    EXPECT_TRUE(pixelNear(320, 240, expected));
    EXPECT_TRUE(pixelNear(290, 215, expected));
    EXPECT_TRUE(pixelNear(0, 0, Rgb{0, 0, 0}));  // outside the square
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LightingTest,
    ::testing::Values(
        LightingCase{"OneLightInFront", true, {0.2f, 0.2f, 0.2f}, {{{0, 0, 5}, {0.5f, 0.4f, 0.3f}}}, {0.5f, 0.4f, 0.3f}, {0.8f, 0.6f, 1.0f}},
        LightingCase{"TwoLightsAddUp", true, {0.1f, 0.0f, 0.0f}, {{{0, 0, 5}, {0.3f, 0.2f, 0.1f}}, {{0, 0, 20}, {0.2f, 0.2f, 0.6f}}}, {1.0f, 1.0f, 1.0f}, {1.0f, 0.5f, 0.8f}},
        LightingCase{"LightBehindAddsNothing", true, {0.3f, 0.3f, 0.3f}, {{{0, 0, -5}, {1, 1, 1}}}, {1.0f, 1.0f, 1.0f}, {0.9f, 0.9f, 0.9f}},
        LightingCase{"SumIsClampedBeforeDiffuse", true, {0.0f, 0.0f, 0.0f}, {{{0, 0, 5}, {3.0f, 3.0f, 0.5f}}}, {0.0f, 0.0f, 0.0f}, {0.5f, 0.25f, 1.0f}},
        LightingCase{"NoLightsBlackAmbientIsBlack", true, {0.0f, 0.0f, 0.0f}, {}, {1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f}},
        LightingCase{"UnlitIsClampedAmbientTimesDiffuse", false, {0.0f, 0.0f, 0.0f}, {{{0, 0, 5}, {1, 1, 1}}}, {1.5f, 0.5f, 0.2f}, {0.6f, 0.8f, 1.0f}}),
    [](const ::testing::TestParamInfo<LightingCase>& info) { return std::string(info.param.name); });

TEST_F(SceneRendererTest, SpotlightSettingsDoNotChangeItsContribution) {
    MemoryScene ms;
    ms.camera({0, 0, 10}, {0, 0, 0});
    Light& light = ms.light({0, 0, 5}, {0.6f, 0.6f, 0.6f});
    light.spotTarget = {100, 0, 0};  // aimed away from the square
    light.hotspot = 1.0f;
    light.falloff = 2.0f;
    Material& material = ms.material({0, 0, 0}, {1, 1, 1});
    ms.object(square(4.0f), &material);
    prepareAndDraw(ms);
    const float k = dot(normalised(Vector(0, 0, 5) - Vector(4, 4, 0)), Vector(0, 0, 1));
    EXPECT_TRUE(pixelNear(320, 240, rgbOf(Fcol(0.6f, 0.6f, 0.6f) * k)));
}

TEST_F(SceneRendererTest, MeshWithoutMaterialIsBlack) {
    MemoryScene ms;
    ms.camera({0, 0, 10}, {0, 0, 0});
    ms.scene.ambient->color = {1, 1, 1};
    ms.light({0, 0, 5}, {1, 1, 1});
    ms.object(square(4.0f));
    clearTo(Rgb{0, 0, 255});
    ASSERT_EQ(prepareScene(ms.scene, 0, dir.path()), 0);
    draw(ms);
    EXPECT_TRUE(pixelNear(320, 240, Rgb{0, 0, 0}));
    EXPECT_TRUE(pixelNear(5, 5, Rgb{0, 0, 255}));
}

// ---- Textures -----------------------------------------------------------------------------

TEST_F(SceneRendererTest, TextureIsModulatedByTheVertexColour) {
    writePicture("wall.jpg", 200, 100, 50);
    struct Case {
        Fcol ambient;
        float scale;  // the vertex colour: clamp(ambient), no lights
    } cases[] = {{{0.5f, 0.5f, 0.5f}, 0.5f}, {{2.0f, 2.0f, 2.0f}, 1.0f}, {{0.0f, 0.0f, 0.0f}, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        MemoryScene ms;
        ms.camera({0, 0, 10}, {0, 0, 0});
        ms.scene.ambient->color = c.ambient;
        // The material's own colours do not count for a textured mesh.
        Material& material = ms.material({0.1f, 0.9f, 0.3f}, {0.2f, 0.2f, 0.2f});
        material.textureMap = &ms.texture("wall.jpg");
        ms.object(square(4.0f), &material);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        prepareAndDraw(ms);
        EXPECT_TRUE(pixelNear(320, 240, Rgb::fromFloat(200 / 255.0f * c.scale, 100 / 255.0f * c.scale, 50 / 255.0f * c.scale), 3));
    }
}

// ---- Face and box culling -----------------------------------------------------------------

TEST_F(SceneRendererTest, FaceTurnedAwayIsDrawnOnlyWhenTwoSided) {
    for (const bool twoSided : {false, true}) {
        SCOPED_TRACE(twoSided);
        MemoryScene ms;
        ms.camera({0, 0, 10}, {0, 0, 0});
        Material& material = ms.material({1, 1, 1}, {0, 1, 0});
        SceneObject& node = ms.object(backwardSquare(4.0f), &material);
        ASSERT_EQ(prepareScene(ms.scene, PrepareFlags::Unlit, dir.path()), 0);
        MemoryScene::meshOf(node).twoSided = twoSided ? 1 : 0;
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        draw(ms);
        EXPECT_TRUE(pixelNear(320, 240, twoSided ? Rgb{0, 255, 0} : Rgb{0, 0, 0}));
        for (const Face& face : MemoryScene::meshOf(node).faces)
            EXPECT_EQ(face.drawFlags & kFaceVisible, twoSided ? kFaceVisible : 0);
    }
}

TEST_F(SceneRendererTest, FaceSeenEdgeOnIsNotVisibleUnlessTwoSided) {
    for (const bool twoSided : {false, true}) {
        MemoryScene ms;
        // Exactly in the square's plane: normal . eye equals the plane distance.
        ms.camera({10, 0, 0}, {0, 0, 0});
        Material& material = ms.material({1, 1, 1}, {1, 1, 1});
        SceneObject& node = ms.object(square(4.0f), &material);
        ASSERT_EQ(prepareScene(ms.scene, 0, dir.path()), 0);
        MemoryScene::meshOf(node).twoSided = twoSided ? 1 : 0;
        draw(ms);
        for (const Face& face : MemoryScene::meshOf(node).faces)
            EXPECT_EQ(face.drawFlags & kFaceVisible, twoSided ? kFaceVisible : 0) << "two-sided " << twoSided;
    }
}

// A node scaled unevenly and then turned: face culling brings the camera into the node's
// coordinates with the rigid inverse (the transposed block, each row divided by its squared
// length), which the rules prescribe for every node and which is exact only for a uniform
// scale. Here it is not: with the camera at (0, 3, 10) the square faces the camera, yet the
// rigid inverse puts the camera behind it and the face is culled. The renderer must follow the
// rule; the exact inverse is computed beside it to show that the case tells them apart.
TEST_F(SceneRendererTest, UnevenlyScaledNodeIsCulledWithTheRigidInverse) {
    struct Case {
        Vector camera;
        bool exactSeesTheFront;  // with the exact inverse: (camera x M^-1) . n > 0
        bool drawn;              // with the rigid inverse, as the renderer culls
    };
    const Case cases[] = {
        {{0.0f, -3.0f, 10.0f}, true, true},  // the two agree
        {{0.0f, 10.0f, 0.0f}, false, false},  // from behind: both cull
        {{0.0f, 3.0f, 10.0f}, true, false},  // the rigid inverse culls a face that faces the camera
    };
    // Scale z by 4, then turn 30 degrees about x (rows: the images of the axes).
    const float c = std::cos(30.0f * 3.14159265f / 180.0f), s = std::sin(30.0f * 3.14159265f / 180.0f);
    Matrix m;
    m.identity();
    m.row[1] = Wector(0.0f, c, s, 0.0f);
    m.row[2] = Wector(0.0f, -4.0f * s, 4.0f * c, 0.0f);
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "camera " << k.camera.x << " " << k.camera.y << " " << k.camera.z);
        MemoryScene ms;
        ms.camera(k.camera, {0, 0, 0});
        Material& material = ms.material({1, 1, 1}, {0, 1, 0});
        SceneObject& node = ms.object(square(1.0f), &material);
        ASSERT_EQ(prepareScene(ms.scene, PrepareFlags::Unlit, dir.path()), 0);
        node.matrix = m;
        const Vector front = m.inverse().transformPoint(k.camera);
        EXPECT_EQ(front.z > 0.0f, k.exactSeesTheFront) << "the square's normal is +z, its plane z = 0";
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        draw(ms);
        for (const Face& face : MemoryScene::meshOf(node).faces)
            EXPECT_EQ(face.drawFlags & kFaceVisible, k.drawn ? kFaceVisible : 0);
        EXPECT_TRUE(pixelNear(320, 240, k.drawn ? Rgb{0, 255, 0} : Rgb{0, 0, 0}));
    }
}

TEST_F(SceneRendererTest, NodeOutsideTheViewIsCulledAndKeepsItsMarks) {
    MemoryScene ms;
    ms.camera({0, 0, 10}, {0, 0, 0});
    Material& material = ms.material({1, 1, 1}, {1, 1, 1});
    SceneObject& outside = ms.object(square(1.0f), &material);
    SceneObject& straddling = ms.object(square(1.0f), &material);
    ASSERT_EQ(prepareScene(ms.scene, PrepareFlags::Unlit, dir.path()), 0);
    outside.matrix.translation({-1000, 0, 0});
    straddling.matrix.translation({-4.9f, 0, 0});  // partly beyond the edge of the view: drawn
    for (Face& face : MemoryScene::meshOf(outside).faces) face.drawFlags = 0x41;
    for (VertexState& v : outside.vertexStates) v.frameStamp = 77;

    draw(ms);
    for (const Face& face : MemoryScene::meshOf(outside).faces) EXPECT_EQ(face.drawFlags, 0x41);
    for (const VertexState& v : outside.vertexStates) EXPECT_EQ(v.frameStamp, 77);
    EXPECT_EQ(outside.frameStamp, ms.scene.framesDrawn);  // matrices still computed
    for (const Face& face : MemoryScene::meshOf(straddling).faces) EXPECT_EQ(face.drawFlags, kFaceVisible);
}

TEST_F(SceneRendererTest, HiddenNodeIsNotVisited) {
    MemoryScene ms;
    ms.camera({0, 0, 10}, {0, 0, 0});
    Material& material = ms.material({1, 1, 1}, {1, 1, 1});
    SceneObject& node = ms.object(square(4.0f), &material);
    ASSERT_EQ(prepareScene(ms.scene, PrepareFlags::Unlit, dir.path()), 0);
    node.hidden = 1;
    draw(ms);
    EXPECT_TRUE(frameNear(Rgb{0, 0, 0}, 0));
    EXPECT_EQ(node.frameStamp, 0);
    node.hidden = 0;
    draw(ms);
    EXPECT_TRUE(pixelNear(320, 240, Rgb{255, 255, 255}));
    EXPECT_EQ(node.frameStamp, ms.scene.framesDrawn);
}

// ---- Passes --------------------------------------------------------------------------------

TEST_F(SceneRendererTest, TransparentMaterialIsAddedWithoutDepthWrites) {
    // Two squares of one mesh overlapping in the middle of the frame.
    Geometry g = square(3.0f);
    for (Vector& v : g.vertices) v.x -= 1.5f;
    Geometry right = square(3.0f);
    for (Vector& v : right.vertices) {
        v.x += 1.5f;
        g.vertices.push_back(v);
    }
    for (auto f : right.faces) g.faces.push_back({f[0] + 4, f[1] + 4, f[2] + 4});
    g.texCoords.clear();

    struct Case {
        float transparency;
        float single, overlap;
        float depthAtCentre;  // 1 = untouched by the drawing
    } cases[] = {{50.0f, 0.3f, 0.6f, 1.0f}, {0.0f, 0.3f, 0.3f, -1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.transparency);
        MemoryScene ms;
        ms.camera({0, 0, 10}, {0, 0, 0});
        Material& material = ms.material({0.3f, 0.3f, 0.3f}, {1, 1, 1}, c.transparency);
        ms.object(g, &material);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        prepareAndDraw(ms, PrepareFlags::Unlit);

        const ScreenPoint left = screenOf(*ms.scene.activeCamera, {-3.5f, 0, 0});
        const ScreenPoint rightSide = screenOf(*ms.scene.activeCamera, {3.5f, 0, 0});
        EXPECT_TRUE(pixelNear(320, 240, Rgb::fromFloat(c.overlap, c.overlap, c.overlap)));
        EXPECT_TRUE(pixelNear(left.x, left.y, Rgb::fromFloat(c.single, c.single, c.single)));
        EXPECT_TRUE(pixelNear(rightSide.x, rightSide.y, Rgb::fromFloat(c.single, c.single, c.single)));
        float depth = 0.0f;
        glReadPixels(320, 240, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
        if (c.depthAtCentre > 0.0f)
            EXPECT_EQ(depth, 1.0f);
        else
            EXPECT_LT(depth, 1.0f);
        GLboolean depthWrites = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
        EXPECT_EQ(depthWrites, GL_TRUE);  // back on after the additive pass
    }
}

TEST_F(SceneRendererTest, OpaqueMeshHidesTransparentOneBehindIt) {
    MemoryScene ms;
    ms.camera({0, 0, 10}, {0, 0, 0});
    Material& glass = ms.material({0.5f, 0.5f, 0.5f}, {1, 0, 0}, 30.0f);
    Material& wall = ms.material({1, 1, 1}, {0, 0, 1});
    ms.object(square(4.0f, -2.0f), &glass);  // listed first, drawn in the second pass
    ms.object(square(2.0f, 0.0f), &wall);
    prepareAndDraw(ms, PrepareFlags::Unlit);
    EXPECT_TRUE(pixelNear(320, 240, Rgb{0, 0, 255}));
    const ScreenPoint edge = screenOf(*ms.scene.activeCamera, {3.5f, 0, -2.0f});
    EXPECT_TRUE(pixelNear(edge.x, edge.y, Rgb{128, 0, 0}));
}

// ---- Outline mode --------------------------------------------------------------------------

TEST_F(SceneRendererTest, OutlinedCubeHasBlackSilhouetteAndCleanFront) {
    writePicture("default.jpg", 180, 180, 180);
    MemoryScene ms;
    ms.camera({0, 0, 10}, {0, 0, 0});
    ms.object(cube(2.0f));  // no material: outline mode gives it one with the default picture
    clearTo(Rgb{0, 0, 255});
    prepareAndDraw(ms, PrepareFlags::Outlined | PrepareFlags::Unlit);

    const Camera& camera = *ms.scene.activeCamera;
    const ScreenPoint topLeft = screenOf(camera, {2, 2, 2});  // x mirrored: +x is on the left
    const ScreenPoint bottomRight = screenOf(camera, {-2, -2, 2});
    const Rgb face{180, 180, 180};
    // Front face, its diagonal included (both triangles visible: no line between them).
    EXPECT_TRUE(pixelNear(320, 240, face, 3));
    EXPECT_TRUE(pixelNear((topLeft.x + 320) / 2, (topLeft.y + 240) / 2, face, 3));
    EXPECT_TRUE(pixelNear((bottomRight.x + 320) / 2, (bottomRight.y + 240) / 2, face, 3));
    // The silhouette: lines 10 pixels wide centred on the front face's edges.
    for (const int offset : {2, 4}) {
        EXPECT_TRUE(pixelNear(topLeft.x - offset, 240, Rgb{0, 0, 0}));
        EXPECT_TRUE(pixelNear(bottomRight.x + offset, 240, Rgb{0, 0, 0}));
        EXPECT_TRUE(pixelNear(320, topLeft.y - offset, Rgb{0, 0, 0}));
        EXPECT_TRUE(pixelNear(320, bottomRight.y + offset, Rgb{0, 0, 0}));
    }
    EXPECT_TRUE(pixelNear(topLeft.x - 8, 240, Rgb{0, 0, 255}));
    GLfloat width = 0.0f;
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(width, 10.0f);
}

// ---- Camera --------------------------------------------------------------------------------

// The view looks down -z with the x axis turned to the left (the reader's swap of y and z
// turns it back for scene files), and the projection divides by 1 - z in eye space: a point
// at distance D appears at c x / (D + 1), c the cotangent of half the horizontal field.
TEST_F(SceneRendererTest, ProjectionPlacesGeometryWhereTheViewVolumeSays) {
    MemoryScene ms;
    ms.camera({0, 0, 10}, {0, 0, 0}, 90.0f);  // c = 1
    Material& material = ms.material({1, 1, 1}, {1, 1, 1});
    Geometry g = square(2.0f);
    for (Vector& v : g.vertices) v.x += 2.0f;  // x from 0 to 4, y from -2 to 2
    ms.object(g, &material);
    prepareAndDraw(ms, PrepareFlags::Unlit);

    const float w = 10.0f + 1.0f;
    const float leftEdge = 320.0f * (1.0f - 4.0f / w);                  // world x = 4
    const float topEdge = 240.0f * (1.0f - (640.0f / 480.0f) * 2.0f / w);  // world y = 2
    const Rgb white{255, 255, 255}, black{0, 0, 0};
    EXPECT_TRUE(pixelNear(static_cast<int>(leftEdge) + 3, 240, white));
    EXPECT_TRUE(pixelNear(static_cast<int>(leftEdge) - 3, 240, black));
    EXPECT_TRUE(pixelNear(316, 240, white));
    EXPECT_TRUE(pixelNear(324, 240, black));  // world x < 0 is on the right
    EXPECT_TRUE(pixelNear(300, static_cast<int>(topEdge) + 3, white));
    EXPECT_TRUE(pixelNear(300, static_cast<int>(topEdge) - 3, black));
}

TEST_F(SceneRendererTest, CameraStraightAboveItsTargetStillSeesTheFloor) {
    MemoryScene ms;
    Camera& camera = ms.camera({0, 10, 0}, {0, 0, 0});
    Material& material = ms.material({1, 1, 1}, {1, 0.5f, 0});
    ms.object(floorSquare(4.0f), &material);
    prepareAndDraw(ms, PrepareFlags::Unlit);
    EXPECT_FLOAT_EQ(camera.direction.z, 0.00001f);
    for (int i = 0; i < 16; ++i) ASSERT_TRUE(std::isfinite(camera.viewProjection[i])) << i;
    EXPECT_TRUE(pixelNear(320, 240, Rgb{255, 128, 0}));
}

TEST_F(SceneRendererTest, WithoutObjectsOnlyTheCameraIsSetUp) {
    MemoryScene ms;
    ms.camera({3, 4, 10}, {0, 1, 0}, 70.0f);
    Material& material = ms.material({1, 1, 1}, {1, 1, 1});
    SceneObject& node = ms.object(square(4.0f), &material);
    ASSERT_EQ(prepareScene(ms.scene, PrepareFlags::Unlit, dir.path()), 0);
    glViewport(0, 0, 320, 200);
    const int32_t before = ms.scene.framesDrawn;

    drawScene(ms.scene, false);
    glFinish();
    EXPECT_EQ(ms.scene.framesDrawn, before + 1);
    EXPECT_EQ(ms.scene.viewportWidth, 320);
    EXPECT_EQ(ms.scene.viewportHeight, 200);
    EXPECT_TRUE(frameNear(Rgb{0, 0, 0}, 0));
    EXPECT_EQ(node.frameStamp, 0);  // no node was visited

    Matrix projection, modelView;
    glGetFloatv(GL_PROJECTION_MATRIX, projection.data());
    glGetFloatv(GL_MODELVIEW_MATRIX, modelView.data());
    EXPECT_EQ(projection, ms.scene.activeCamera->projection);
    EXPECT_EQ(modelView, ms.scene.activeCamera->viewMatrix);
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    // The aspect ratio follows the viewport.
    EXPECT_FLOAT_EQ(ms.scene.activeCamera->projection[5], ms.scene.activeCamera->projection[0] * 320.0f / 200.0f);
}

TEST_F(SceneRendererTest, ViewportSizeIsTheCurrentOneBeforeTheFirstDrawThenTheLastDrawnOne) {
    MemoryScene ms;
    ms.camera({0, 0, 10}, {0, 0, 0}, 70.0f);
    ASSERT_EQ(prepareScene(ms.scene, PrepareFlags::Unlit, dir.path()), 0);
    glViewport(0, 0, 320, 200);
    ViewportSize size = sceneViewportSize(ms.scene);
    EXPECT_EQ(size.width, 320);
    EXPECT_EQ(size.height, 200);

    drawScene(ms.scene, false);
    glViewport(-150, 0, 400, 300);  // moved and resized after the draw
    size = sceneViewportSize(ms.scene);
    EXPECT_EQ(size.width, 320) << "the size the scene was drawn at, not the moved viewport's";
    EXPECT_EQ(size.height, 200);
}

// ---- Batched triangles against vertex-by-vertex drawing ------------------------------------

// The same frame drawn from the node's index scratch and, with the scratch taken away,
// vertex by vertex: every pixel, and the current colour and texture coordinate left behind,
// must agree.
TEST_F(SceneRendererTest, BatchedTrianglesMatchVertexByVertexDrawing) {
    writePicture("default.jpg", 90, 160, 220);
    writePicture("skin.jpg", 230, 180, 120);
    for (const uint32_t flags : {0u, PrepareFlags::Outlined | PrepareFlags::Unlit}) {
        SCOPED_TRACE(flags);
        MemoryScene ms;
        ms.camera({3, 2, 12}, {0, 0, 0}, 70.0f);
        ms.scene.ambient->color = {0.1f, 0.1f, 0.15f};
        ms.light({5, 5, 5}, {0.8f, 0.7f, 0.6f});
        ms.light({-6, 1, 3}, {0.2f, 0.3f, 0.9f});
        Material& skin = ms.material({1, 1, 1}, {1, 1, 1});
        skin.textureMap = &ms.texture("skin.jpg");
        Material& paint = ms.material({0.4f, 0.2f, 0.2f}, {0.9f, 0.5f, 0.3f});
        Material& chrome = ms.material({0.2f, 0.2f, 0.2f}, {1, 1, 1});
        chrome.reflectionMap = &ms.texture("skin.jpg");
        Material& glass = ms.material({0.2f, 0.3f, 0.4f}, {1, 1, 1}, 40.0f);
        ms.object(sphere(2.0f, 12, 16, {-2.5f, 0, 0}), &skin);
        ms.object(sphere(1.5f, 10, 12, {2.5f, 0, 0}), &paint);
        ms.object(sphere(1.2f, 8, 10, {0, 2.5f, -1}), &chrome);
        ms.object(sphere(3.0f, 8, 10, {0, -1, -2}), &glass);
        ASSERT_EQ(prepareScene(ms.scene, flags, dir.path()), 0);

        auto frameAndState = [&](std::vector<uint8_t>& pixels, GLfloat colour[4], GLfloat texCoord[4]) {
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            drawScene(ms.scene, true);
            glFinish();
            pixels = readFrame();
            glGetFloatv(GL_CURRENT_COLOR, colour);
            glGetFloatv(GL_CURRENT_TEXTURE_COORDS, texCoord);
        };
        std::vector<uint8_t> batched, reference;
        GLfloat batchedColour[4], referenceColour[4], batchedTex[4], referenceTex[4];
        frameAndState(batched, batchedColour, batchedTex);
        for (SceneObject* node : ms.scene.nodes) node->drawIndices.clear();
        frameAndState(reference, referenceColour, referenceTex);

        ASSERT_EQ(batched.size(), reference.size());
        size_t differing = 0;
        for (size_t i = 0; i < batched.size(); ++i) differing += batched[i] != reference[i];
        EXPECT_EQ(differing, 0u);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(batchedColour[i], referenceColour[i]) << i;
            EXPECT_EQ(batchedTex[i], referenceTex[i]) << i;
        }
        // Something was drawn.
        size_t lit = 0;
        for (size_t i = 0; i < reference.size(); i += 4) lit += reference[i] + reference[i + 1] + reference[i + 2] > 0;
        EXPECT_GT(lit, 10000u);
    }
}

}  // namespace
}  // namespace player::render_test

// Per-frame scene update: object poses from tracks (S x R x T, frame offset, hide), the node
// hierarchy, and cameras and lights carried into world space.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "scene/scene.h"
#include "scene_files.h"

namespace player {
namespace {

using testing::sceneFile;
using testing::SceneParts;

constexpr float kEps = 1e-4f;

Vector translationOf(const Matrix& m) { return {m[12], m[13], m[14]}; }

// Loads the standard scene plus the key-frame section and prepares its tracks.
void loadPrepared(Scene& scene, ChunkWriter::Body keyframer, ChunkWriter::Body editor = {}) {
    SceneParts parts;
    parts.keyframer = std::move(keyframer);
    parts.editor = std::move(editor);
    ASSERT_EQ(scene.loadFromMemory(sceneFile(parts)), ErrorCode::Ok) << scene.loadDiagnostic.text();
    testing::prepareTracks(scene);
}

// Position keys are written in the file's frame (x, y, z) = Y-up (x, z, y).
void positions(ChunkWriter& n, std::initializer_list<VectorKeyDesc> keys) {
    n.vectorTrack(ChunkId::PositionTrack, std::vector<VectorKeyDesc>(keys));
}

TEST(SceneUpdate, FrameOffsetShiftsAnObjectNodesOwnTime) {
    Scene scene;
    loadPrepared(scene, [](ChunkWriter& k) {
        k.node({.id = 0, .name = "Tri"}, [](ChunkWriter& n) { positions(n, {{0, {0, 0, 0}, {}}, {100, {100, 0, 0}, {}}}); });
    });
    SceneObject& node = *scene.nodes[0];
    node.frameOffset = 30.0f;
    scene.update(40.0f);
    EXPECT_TRUE(nearlyEqual(translationOf(node.matrix), Vector(10, 0, 0), kEps));
    EXPECT_EQ(scene.currentFrame, 40.0f);
    node.frameOffset = 40.0f;  // restarted at the scene's current frame: its first key's pose
    scene.update(40.0f);
    EXPECT_TRUE(nearlyEqual(translationOf(node.matrix), Vector(0, 0, 0), kEps));
}

TEST(SceneUpdate, LocalMatrixScalesThenRotatesThenMoves) {
    Scene scene;
    loadPrepared(scene, [](ChunkWriter& k) {
        k.node({.id = 0, .name = "Tri"}, [](ChunkWriter& n) {
            positions(n, {{0, {1, 0, 0}, {}}});
            // A quarter turn about the program's z axis (the file's y axis): x goes to y.
            const RotationKeyDesc rot[] = {{0, std::numbers::pi_v<float> / 2, {0, 1, 0}, {}}};
            n.rotationTrack(rot);
            const VectorKeyDesc scale[] = {{0, {2, 1, 1}, {}}};  // x doubled, in either frame
            n.vectorTrack(ChunkId::ScaleTrack, scale);
        });
    });
    scene.update(0.0f);
    // (1, 1, 1) scaled (2, 1, 1), turned (-1, 2, 1), moved (0, 2, 1). Turned first it would
    // end at (-1, 1, 1); moved before the turn, at (-1, 3, 1).
    const Vector p = scene.nodes[0]->matrix.transformPoint({1, 1, 1});
    EXPECT_TRUE(nearlyEqual(p, Vector(0, 2, 1), kEps)) << p.x << ", " << p.y << ", " << p.z;
}

TEST(SceneUpdate, ChildTakesItsParentsWorldMatrix) {
    for (float angle : {0.0f, std::numbers::pi_v<float> / 2}) {
        Scene scene;
        loadPrepared(scene, [angle](ChunkWriter& k) {
            k.node({.id = 0, .name = "Tri"}, [angle](ChunkWriter& n) {
                positions(n, {{0, {10, 0, 0}, {}}});
                // About the program's z axis, which is the file's y axis.
                const RotationKeyDesc rot[] = {{0, angle, {0, 1, 0}, {}}};
                n.rotationTrack(rot);
            });
            k.node({.id = 1, .name = "Tri", .parent = 0}, [](ChunkWriter& n) { positions(n, {{0, {0, 0, 5}, {}}}); });
        });
        scene.update(0.0f);
        const Vector expected = angle == 0.0f ? Vector(10, 5, 0) : Vector(5, 0, 0);
        EXPECT_TRUE(nearlyEqual(translationOf(scene.nodes[1]->matrix), expected, kEps))
            << "parent angle " << angle;
    }
}

TEST(SceneUpdate, CameraPositionIsCarriedByItsParent) {
    Scene scene;
    loadPrepared(scene, [](ChunkWriter& k) {
        k.node({.id = 0, .name = "$$$DUMMY", .instanceName = "Rig"}, [](ChunkWriter& n) {
            positions(n, {{0, {0, 100, 0}, {}}});  // (0, 0, 100) in the program's frame
        });
        k.node({.tag = ChunkId::CameraNode, .id = 1, .name = "Camera01", .parent = 0}, [](ChunkWriter& n) {
            positions(n, {{0, {1, 2, 3}, {}}});
            const ScalarKeyDesc roll[] = {{0, 15.0f, {}}};
            n.scalarTrack(ChunkId::RollTrack, roll);
            const ScalarKeyDesc fov[] = {{0, 70.0f, {}}};
            n.scalarTrack(ChunkId::FovTrack, fov);
        });
        k.node({.tag = ChunkId::TargetNode, .id = 2, .name = "Camera01"},
               [](ChunkWriter& n) { positions(n, {{0, {4, 5, 6}, {}}}); });
    });
    for (int i = 0; i < 3; ++i) scene.update(0.0f);  // nothing accumulates from call to call
    const Camera& cam = *scene.cameras[0];
    EXPECT_TRUE(nearlyEqual(cam.position, Vector(1, 3, 102), kEps));
    EXPECT_TRUE(nearlyEqual(cam.target, Vector(4, 6, 5), kEps));  // top-level: its track position
    EXPECT_EQ(cam.roll, 15.0f);
    EXPECT_EQ(cam.fieldOfView, 70.0f);
}

TEST(SceneUpdate, CameraWhoseTracksHaveNoKeysKeepsTheFileValues) {
    Scene scene;
    loadPrepared(scene, [](ChunkWriter& k) {
        k.node({.id = 0, .name = "$$$DUMMY", .instanceName = "Rig"},
               [](ChunkWriter& n) { positions(n, {{0, {0, 100, 0}, {}}}); });
        k.node({.tag = ChunkId::CameraNode, .id = 1, .name = "Camera01", .parent = 0});
        k.node({.tag = ChunkId::TargetNode, .id = 2, .name = "Camera01"});
    });
    for (int i = 0; i < 3; ++i) scene.update(static_cast<float>(i));
    const Camera& cam = *scene.cameras[0];
    // File position (0, -100, 0) is (0, 0, -100); the parent moves it by (0, 0, 100) once.
    EXPECT_TRUE(nearlyEqual(cam.position, Vector(0, 0, 0), kEps));
    EXPECT_TRUE(nearlyEqual(cam.target, Vector(0, 0, 0), kEps));
    EXPECT_FLOAT_EQ(cam.fieldOfView, 46.0f);  // the 50 mm lens
}

TEST(SceneUpdate, LightAndAmbientNodesTakeTheirTracks) {
    Scene scene;
    loadPrepared(
        scene,
        [](ChunkWriter& k) {
            k.node({.tag = ChunkId::AmbientNode, .id = 0, .name = "$AMBIENT$"}, [](ChunkWriter& n) {
                const ColorKeyDesc c[] = {{0, {0.2f, 0.3f, 0.4f}, {}}};
                n.colorTrack(c);
            });
            k.node({.tag = ChunkId::LightNode, .id = 1, .name = "Lamp"}, [](ChunkWriter& n) {
                positions(n, {{0, {1, 2, 3}, {}}});
                const ColorKeyDesc c[] = {{0, {1.0f, 0.5f, 0.25f}, {}}};
                n.colorTrack(c);
            });
            k.node({.tag = ChunkId::SpotlightNode, .id = 2, .name = "Spot"}, [](ChunkWriter& n) {
                positions(n, {{0, {9, 9, 9}, {}}});
            });
        },
        [](ChunkWriter& e) {
            e.ambientLight({0, 0, 0});
            e.namedLight("Lamp", {0, 0, 0}, {0, 0, 0});
            e.namedLight("Spot", {7, 8, 9}, {1, 1, 1});
        });
    scene.update(0.0f);
    const AmbientLight* ambientRecord = recordAs<AmbientLight>(scene.nodes[0]->record);
    ASSERT_NE(ambientRecord, nullptr);
    EXPECT_EQ(ambientRecord->color, Fcol(0.2f, 0.3f, 0.4f));
    EXPECT_EQ(scene.ambient->color, Fcol(0.4f, 0.4f, 0.4f));  // the renderer's ambient is the chunk's grey
    EXPECT_TRUE(nearlyEqual(scene.lights[0]->position, Vector(1, 3, 2), kEps));
    EXPECT_EQ(scene.lights[0]->color, Fcol(1.0f, 0.5f, 0.25f));
    EXPECT_EQ(scene.lights[1]->position, Vector(7, 9, 8));  // spotlights are not animated
}

TEST(SceneUpdate, HideKeyAtZeroHidesFromFrameZeroOn) {
    Scene scene;
    loadPrepared(scene, [](ChunkWriter& k) {
        k.node({.id = 0, .name = "Tri"}, [](ChunkWriter& n) {
            positions(n, {{0, {3, 0, 0}, {}}});
            const uint32_t hide[] = {0};
            n.hideTrack(hide);
        });
    });
    for (float f : {0.0f, 0.5f, 100.0f, 5000.0f}) {
        scene.update(f);
        EXPECT_EQ(scene.nodes[0]->hidden, 1) << "frame " << f;
        EXPECT_TRUE(nearlyEqual(translationOf(scene.nodes[0]->matrix), Vector(3, 0, 0), kEps));
    }
    scene.update(-1.0f);
    EXPECT_EQ(scene.nodes[0]->hidden, 0);
}

TEST(SceneUpdate, UpdatingTwiceWithOneFrameEqualsUpdatingOnce) {
    Scene scene;
    loadPrepared(scene, [](ChunkWriter& k) {
        k.node({.id = 0, .name = "Tri"}, [](ChunkWriter& n) {
            positions(n, {{0, {0, 0, 0}, {}}, {20, {4, 5, 6}, {}}, {40, {-3, 0, 1}, {}}});
            const RotationKeyDesc rot[] = {{0, 0.0f, {0, 0, 1}, {}}, {40, 1.0f, {1, 0, 0}, {}}};
            n.rotationTrack(rot);
        });
        k.node({.id = 1, .name = "Tri", .parent = 0}, [](ChunkWriter& n) { positions(n, {{0, {1, 1, 1}, {}}}); });
        k.node({.tag = ChunkId::CameraNode, .id = 2, .name = "Camera01", .parent = 1},
               [](ChunkWriter& n) { positions(n, {{0, {0, -10, 0}, {}}, {40, {0, -20, 0}, {}}}); });
    });
    scene.update(13.5f);
    const Matrix child = scene.nodes[1]->matrix;
    const Vector camera = scene.cameras[0]->position;
    scene.update(13.5f);
    EXPECT_EQ(scene.nodes[1]->matrix, child);
    EXPECT_EQ(scene.cameras[0]->position, camera);
}

TEST(SceneUpdate, NodesThatNothingAnimatesPassTheirParentsMatrixOn) {
    // A node without a record and an object node named after a light sit between a moving
    // parent and a mesh: they add nothing, and nothing builds up over frames.
    Scene scene;
    loadPrepared(
        scene,
        [](ChunkWriter& k) {
            k.node({.id = 0, .name = "Tri"}, [](ChunkWriter& n) { positions(n, {{0, {10, 0, 0}, {}}}); });
            k.node({.id = 1, .name = "NoSuchRecord", .parent = 0});
            k.node({.id = 2, .name = "Lamp", .parent = 1});
            k.node({.id = 3, .name = "Tri", .parent = 2}, [](ChunkWriter& n) { positions(n, {{0, {0, 0, 1}, {}}}); });
        },
        [](ChunkWriter& e) { e.namedLight("Lamp", {0, 0, 0}, {1, 1, 1}); });
    ASSERT_EQ(scene.nodes[1]->record, nullptr);
    for (int i = 0; i < 4; ++i) scene.update(static_cast<float>(i));
    EXPECT_TRUE(nearlyEqual(translationOf(scene.nodes[3]->matrix), Vector(10, 1, 0), kEps));
}

}  // namespace
}  // namespace player

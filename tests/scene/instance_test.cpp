// Meshes named by several key-frame nodes (a wheel, a sail): each node shows the mesh where it
// places it, with its own pivot, exactly as if it were the only node naming the mesh.
#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "scene/scene.h"
#include "scene/track_preparation.h"
#include "scene_files.h"

namespace player {
namespace {

using testing::sceneFile;
using testing::SceneParts;

constexpr float kEps = 1e-4f;

// One placing node of the mesh "Wheel": its pivot and its one position key, in the file's frame.
struct Placement {
    Vector pivot;
    Vector position;
};

// The standard scene plus "Wheel" (a triangle near its mesh matrix's origin) and one object
// node per placement, all naming it.
std::vector<uint8_t> wheelFile(const std::array<float, 12>& meshMatrix, const std::vector<Placement>& placements) {
    MeshDesc wheel = testing::triangleMesh("Wheel");
    const Vector origin(meshMatrix[9], meshMatrix[10], meshMatrix[11]);
    wheel.vertices = {origin, origin + Vector(2, 0, 0), origin + Vector(0, 0, 3)};
    wheel.meshMatrix = meshMatrix;
    SceneParts parts;
    parts.editor = [wheel](ChunkWriter& e) { e.namedMesh(wheel); };
    parts.keyframer = [placements](ChunkWriter& k) {
        for (size_t i = 0; i < placements.size(); ++i) {
            const Placement& p = placements[i];
            k.node({.id = static_cast<uint16_t>(i), .name = "Wheel", .pivot = p.pivot}, [p](ChunkWriter& n) {
                const VectorKeyDesc key[] = {{0, p.position, {}}};
                n.vectorTrack(ChunkId::PositionTrack, key);
            });
        }
    };
    return sceneFile(parts);
}

// Where each node shows each vertex of its mesh at frame 0.
std::vector<std::vector<Vector>> shownVertices(Scene& scene) {
    prepareTracks(scene);
    scene.update(0.0f);
    std::vector<std::vector<Vector>> shown;
    for (const SceneObject* node : scene.nodes) {
        const Mesh* mesh = recordAs<Mesh>(node->record);
        if (mesh == nullptr) continue;
        std::vector<Vector>& points = shown.emplace_back();
        for (const Vector& v : mesh->vertices) points.push_back(node->matrix.transformPoint(v));
    }
    return shown;
}

// Three nodes, one mesh: the mesh sits at its mesh matrix's origin (10, 0, 0) in the file; each
// node moves it to its position key, less its pivot. Literal world positions in the Y-up frame.
TEST(MeshInstances, EachNodeShowsTheMeshWhereItPlacesIt) {
    const std::vector<Placement> placements = {
        {{0, 0, 0}, {0, 0, 0}},
        {{1, 0, 0}, {100, 0, 0}},
        {{0, 0, 0}, {0, 50, 0}},
    };
    Scene scene;
    ASSERT_EQ(scene.loadFromMemory(wheelFile({1, 0, 0, 0, 1, 0, 0, 0, 1, 10, 0, 0}, placements)), ErrorCode::Ok)
        << scene.loadDiagnostic.text();
    const std::vector<std::vector<Vector>> shown = shownVertices(scene);
    ASSERT_EQ(shown.size(), 3u);
    // Local vertices (0, 0, 0), (2, 0, 0), (0, 3, 0) in the Y-up frame; file y goes to z.
    const std::vector<std::vector<Vector>> expected = {
        {{0, 0, 0}, {2, 0, 0}, {0, 3, 0}},
        {{99, 0, 0}, {101, 0, 0}, {99, 3, 0}},
        {{0, 0, 50}, {2, 0, 50}, {0, 3, 50}},
    };
    for (size_t n = 0; n < expected.size(); ++n)
        for (size_t v = 0; v < 3; ++v)
            EXPECT_TRUE(nearlyEqual(shown[n][v], expected[n][v], kEps))
                << "node " << n << " vertex " << v << ": " << shown[n][v].x << ", " << shown[n][v].y << ", "
                << shown[n][v].z;

    // The first node keeps the file's mesh; the others each have an instance of their own.
    const int32_t wheel = findMeshByName(scene, "Wheel");
    ASSERT_GE(wheel, 0);
    EXPECT_EQ(scene.nodes[0]->record, scene.meshes[wheel]);
    ASSERT_EQ(scene.meshInstances.size(), 2u);
    EXPECT_EQ(scene.nodes[1]->record, scene.meshInstances[0]);
    EXPECT_EQ(scene.nodes[2]->record, scene.meshInstances[1]);
    for (const Mesh* instance : scene.meshInstances) {
        EXPECT_EQ(instance->name, "Wheel");
        EXPECT_EQ(instance->faceCount, scene.meshes[wheel]->faceCount);
        EXPECT_EQ(instance->vertexCount, scene.meshes[wheel]->vertexCount);
    }
    EXPECT_EQ(scene.meshes.size(), 2u) << "the standard triangle and the wheel; instances are not meshes";
}

struct InstanceCase {
    const char* what;
    std::array<float, 12> meshMatrix;  // file rows X, Y, Z, origin
    friend void PrintTo(const InstanceCase& c, std::ostream* os) { *os << c.what; }
};

class MeshInstanceAlone : public ::testing::TestWithParam<InstanceCase> {};

// Whatever the mesh matrix (moved, rotated, mirrored), every node's mesh, vertices and pivot
// are bit for bit what a file with that node alone naming the mesh gives.
TEST_P(MeshInstanceAlone, EveryNodeGetsWhatItWouldAlone) {
    const InstanceCase& c = GetParam();
    const std::vector<Placement> placements = {
        {{0.5f, 0, 0}, {0, 0, 0}},
        {{1, 2, 3}, {100, 0, 0}},
        {{-4, 0, 1}, {0, 50, 0}},
    };
    Scene together;
    ASSERT_EQ(together.loadFromMemory(wheelFile(c.meshMatrix, placements)), ErrorCode::Ok)
        << together.loadDiagnostic.text();
    for (size_t n = 0; n < placements.size(); ++n) {
        SCOPED_TRACE("node " + std::to_string(n));
        Scene alone;
        ASSERT_EQ(alone.loadFromMemory(wheelFile(c.meshMatrix, {placements[n]})), ErrorCode::Ok);
        const Mesh* mine = recordAs<Mesh>(together.nodes[n]->record);
        const Mesh* its = recordAs<Mesh>(alone.nodes[0]->record);
        ASSERT_NE(mine, nullptr);
        ASSERT_NE(its, nullptr);
        EXPECT_EQ(mine->vertices, its->vertices);
        EXPECT_EQ(together.nodes[n]->pivot, alone.nodes[0]->pivot);
        EXPECT_EQ(together.nodes[n]->vertexStates.size(), its->vertices.size());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Matrices, MeshInstanceAlone,
    ::testing::Values(InstanceCase{"moved", {1, 0, 0, 0, 1, 0, 0, 0, 1, 10, 20, 30}},
                      InstanceCase{"rotated", {0, 1, 0, -1, 0, 0, 0, 0, 1, 5, 0, 0}},
                      InstanceCase{"mirrored", {-1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 7, 0}}),
    [](const auto& info) { return std::string(info.param.what); });

// A node that names no mesh between two that do changes nothing; a mesh named once is not copied.
TEST(MeshInstances, MeshesNamedOnceAreNotCopied) {
    SceneParts parts;
    parts.keyframer = [](ChunkWriter& k) {
        k.node({.id = 0, .name = "Tri"});
        k.node({.id = 1, .name = "$$$DUMMY", .instanceName = "Rig"});
    };
    Scene scene;
    ASSERT_EQ(scene.loadFromMemory(sceneFile(parts)), ErrorCode::Ok);
    EXPECT_TRUE(scene.meshInstances.empty());
    EXPECT_EQ(scene.nodes[0]->record, scene.meshes[0]);
}

}  // namespace
}  // namespace player

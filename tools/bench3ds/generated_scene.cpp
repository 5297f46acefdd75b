// The generated benchmark scene, written with the chunk writer.
#include "generated_scene.h"

#include <cmath>
#include <string>

#include "writers/chunk_writer.h"

namespace player {

namespace {

// Vertex indices reach 49 * 50 + 49 = 2,499, inside the 16-bit range the faces use; faces are 2 *
// 49 * 49.
constexpr int kGridSide = 50;  // 2,500 vertices and 4,802 faces per mesh
constexpr int kKeys = 30;
// Keys are spread over frames 0 to 300 by integer division: key 1 lands on 300 / 29 = 10, key 29
// on 300.
constexpr uint32_t kLastFrame = 300;

// Meshes are laid out ten to a row, 60 units apart: index 23 sits at (180, 120). A grid spans 49
// units, leaving an 11-unit gap. Heights follow a sine of amplitude 3 whose phase shifts with the
// index, so no two meshes are the same.
MeshDesc gridMesh(int index) {
    MeshDesc m;
    m.name = "Grid" + std::to_string(index);
    const float ox = static_cast<float>(index % 10) * 60.0f;
    const float oy = static_cast<float>(index / 10) * 60.0f;
    for (int y = 0; y < kGridSide; ++y) {
        for (int x = 0; x < kGridSide; ++x) {
            const float fx = static_cast<float>(x), fy = static_cast<float>(y);
            m.vertices.emplace_back(ox + fx, oy + fy, 3.0f * std::sin(0.3f * fx + 0.2f * fy + static_cast<float>(index)));
            // Texture coordinates run from 0 to 1 across the grid: x = 49 gives u = 1.
            m.texCoords.emplace_back(fx / (kGridSide - 1), fy / (kGridSide - 1));
        }
    }
    // Each cell becomes two triangles, flagged 7, sharing its diagonal; cell (1, 0) has v = 1 and
    // gives {1, 2, 51} and {2, 52, 51}.
    for (int y = 0; y + 1 < kGridSide; ++y) {
        for (int x = 0; x + 1 < kGridSide; ++x) {
            const auto v = static_cast<uint16_t>(y * kGridSide + x);
            m.faces.push_back({v, static_cast<uint16_t>(v + 1), static_cast<uint16_t>(v + kGridSide), 7});
            m.faces.push_back({static_cast<uint16_t>(v + 1), static_cast<uint16_t>(v + kGridSide + 1),
                               static_cast<uint16_t>(v + kGridSide), 7});
        }
    }
    // Every face is put in smoothing group 1, and all faces go to one material, alternating Matte
    // and Shiny by index parity.
    m.smoothing.assign(m.faces.size(), 1u);
    MaterialGroupDesc group{index % 2 == 0 ? "Matte" : "Shiny", {}};
    for (size_t f = 0; f < m.faces.size(); ++f) group.faces.push_back(static_cast<uint16_t>(f));
    m.groups.push_back(std::move(group));
    // The mesh's frame has its origin at the grid's corner offset (ox, oy, 0).
    m.meshMatrix = std::array<float, 12>{1, 0, 0, 0, 1, 0, 0, 0, 1, ox, oy, 0};
    return m;
}

}  // namespace

std::vector<uint8_t> generateLargeScene(int32_t vertexTotal) {
    const int perMesh = kGridSide * kGridSide;
    // The mesh count is rounded up: 6,000 vertices give (6,000 + 2,499) / 2,500 = 3 meshes, 7,500
    // vertices; zero or less still gives one mesh.
    const int meshCount = vertexTotal <= 0 ? 1 : (vertexTotal + perMesh - 1) / perMesh;

    ChunkWriter w;
    w.chunk(ChunkId::Main, [&](ChunkWriter& main) {
        main.chunk(ChunkId::EditorData, [&](ChunkWriter& e) {
            MaterialDesc matte{"Matte", Fcol(0.2f, 0.2f, 0.2f), Fcol(0.6f, 0.5f, 0.4f), Fcol(0.1f, 0.1f, 0.1f), {},
                               "GRID.JPG", {}};
            MaterialDesc shiny{"Shiny", Fcol(0.1f, 0.1f, 0.1f), Fcol(0.3f, 0.4f, 0.6f), Fcol(1, 1, 1), 20,
                               "GRID.JPG", "SKY.JPG"};
            e.material(matte);
            e.material(shiny);
            e.ambientLight(Fcol(0.3f, 0.3f, 0.3f));
            // The camera stands south of the first row and looks at (300, 300, 0), near the middle
            // of a ten-mesh row.
            e.namedCamera("Camera01", {300, -400, 200}, {300, 300, 0}, 0.0f, 35.0f);
            e.namedLight("Light01", {300, 300, 500}, Fcol(1, 1, 1));
            for (int i = 0; i < meshCount; ++i) e.namedMesh(gridMesh(i));
        });
        main.chunk(ChunkId::KeyFramer, [&](ChunkWriter& k) {
            k.keyFrameSegment(0, kLastFrame);
            std::vector<VectorKeyDesc> path, scale;
            std::vector<RotationKeyDesc> turn;
            // Every node shares these tracks: the path circles with radius 10 while rising 1 per
            // key, the turn adds 0.2 about z per key, and the x scale grows by 1% per key.
            for (int key = 0; key < kKeys; ++key) {
                const auto frame = static_cast<uint32_t>(key * kLastFrame / (kKeys - 1));
                const float t = static_cast<float>(key);
                path.push_back({frame, {10.0f * std::cos(t), 10.0f * std::sin(t), t}, {0x01, 0.2f}});
                turn.push_back({frame, 0.2f, {0, 0, 1}, {}});
                scale.push_back({frame, {1.0f + 0.01f * t, 1.0f, 1.0f}, {}});
            }
            // Meshes 0, 7, 14 and so on get a hide track with keys at frames 100 and 120.
            const uint32_t hide[] = {100, 120};
            for (int i = 0; i < meshCount; ++i) {
                NodeDesc node;
                node.id = static_cast<uint16_t>(i);
                node.name = "Grid" + std::to_string(i);
                // The first node of each ten has parent 0xFFFF, as the camera, target and light
                // nodes do; each other node names the previous index, so node 13 hangs from 12,
                // which hangs from 11, down to 10.
                node.parent = i % 10 == 0 ? 0xFFFF : static_cast<uint16_t>(i - 1);
                node.pivot = Vector(25.0f, 25.0f, 0.0f);
                k.node(node, [&](ChunkWriter& n) {
                    n.vectorTrack(ChunkId::PositionTrack, path);
                    n.rotationTrack(turn);
                    n.vectorTrack(ChunkId::ScaleTrack, scale);
                    if (i % 7 == 0) n.hideTrack(hide);
                });
            }
            // The camera, target and light take the ids after the meshes: base, base + 1, base +
            // 2, all cut to 16 bits.
            const auto base = static_cast<uint16_t>(meshCount);
            k.node({ChunkId::CameraNode, base, "Camera01", 0xFFFF}, [&](ChunkWriter& n) {
                n.vectorTrack(ChunkId::PositionTrack, path);
                // The field of view goes from 60 at frame 0 to 45 at the last frame; the same keys
                // also fill the roll track.
                const ScalarKeyDesc fov[] = {{0, 60.0f}, {kLastFrame, 45.0f}};
                n.scalarTrack(ChunkId::FovTrack, fov);
                n.scalarTrack(ChunkId::RollTrack, fov);
            });
            // The target node shares the camera's name and differs only in its tag.
            k.node({ChunkId::TargetNode, static_cast<uint16_t>(base + 1), "Camera01", 0xFFFF},
                   [&](ChunkWriter& n) { n.vectorTrack(ChunkId::PositionTrack, path); });
            k.node({ChunkId::LightNode, static_cast<uint16_t>(base + 2), "Light01", 0xFFFF},
                   [&](ChunkWriter& n) { n.vectorTrack(ChunkId::PositionTrack, path); });
        });
    });
    return w.bytes();
}

// Object and key counts are raised to at least 1, with one material per ten objects, at least one.
// Keys fall every 5 frames while the segment ends at keys * 5: four keys sit at 0, 5, 10 and 15 in
// a segment ending at 20.
std::vector<uint8_t> generateKeyFrameScene(int32_t objects, int32_t keysPerTrack) {
    const int count = objects < 1 ? 1 : objects;
    const int keys = keysPerTrack < 1 ? 1 : keysPerTrack;
    const int materials = count / 10 < 1 ? 1 : count / 10;
    const auto lastFrame = static_cast<uint32_t>(keys * 5);
    auto objectName = [](int i) { return "Object" + std::to_string(i); };

    ChunkWriter w;
    w.chunk(ChunkId::Main, [&](ChunkWriter& main) {
        main.chunk(ChunkId::EditorData, [&](ChunkWriter& e) {
            for (int m = 0; m < materials; ++m) {
                MaterialDesc material{"Material" + std::to_string(m), Fcol(0.2f, 0.2f, 0.2f), Fcol(0.6f, 0.5f, 0.4f),
                                      Fcol(0.1f, 0.1f, 0.1f), {}, {}, {}};
                e.material(material);
            }
            e.namedCamera("Camera01", {0, -400, 200}, {0, 0, 0}, 0.0f, 35.0f);
            for (int i = 0; i < count; ++i) {
                MeshDesc m;
                m.name = objectName(i);
                // Objects are placed 100 to a row, 3 units apart: object 250 sits at (150, 6).
                const float x = static_cast<float>(i % 100) * 3.0f, y = static_cast<float>(i / 100) * 3.0f;
                // Each object is a unit quad of two triangles whose fourth corner is raised to z =
                // 1.
                m.vertices = {{x, y, 0}, {x + 1, y, 0}, {x, y + 1, 0}, {x + 1, y + 1, 1}};
                m.faces = {{0, 1, 2, 7}, {1, 3, 2, 7}};
                // Materials are picked by (i * 7) % materials: with 30 objects there are 3
                // materials, and object 2 takes Material2 (14 % 3).
                m.groups.push_back({"Material" + std::to_string((i * 7) % materials), {0, 1}});
                m.meshMatrix = std::array<float, 12>{1, 0, 0, 0, 1, 0, 0, 0, 1, x, y, 0};
                e.namedMesh(m);
            }
        });
        main.chunk(ChunkId::KeyFramer, [&](ChunkWriter& k) {
            k.keyFrameSegment(0, lastFrame);
            std::vector<VectorKeyDesc> path, scale;
            std::vector<RotationKeyDesc> turn;
            for (int key = 0; key < keys; ++key) {
                const auto frame = static_cast<uint32_t>(key * 5);
                const float t = static_cast<float>(key);
                path.push_back({frame, {10.0f * std::cos(t), 10.0f * std::sin(t), t}, {0x01, 0.2f}});
                // The turn per key is 0.05 here, smaller than the large scene's 0.2.
                turn.push_back({frame, 0.05f, {0, 0, 1}, {}});
                scale.push_back({frame, {1.0f + 0.01f * t, 1.0f, 1.0f}, {}});
            }
            for (int i = 0; i < count; ++i) {
                NodeDesc node;
                node.id = static_cast<uint16_t>(i);
                node.name = objectName(i);
                node.parent = i % 10 == 0 ? 0xFFFF : static_cast<uint16_t>(i - 1);
                node.pivot = Vector(0.5f, 0.5f, 0.0f);
                k.node(node, [&](ChunkWriter& n) {
                    n.vectorTrack(ChunkId::PositionTrack, path);
                    n.rotationTrack(turn);
                    n.vectorTrack(ChunkId::ScaleTrack, scale);
                });
            }
            const auto base = static_cast<uint16_t>(count);
            k.node({ChunkId::CameraNode, base, "Camera01", 0xFFFF},
                   [&](ChunkWriter& n) { n.vectorTrack(ChunkId::PositionTrack, path); });
            k.node({ChunkId::TargetNode, static_cast<uint16_t>(base + 1), "Camera01", 0xFFFF},
                   [&](ChunkWriter& n) { n.vectorTrack(ChunkId::PositionTrack, path); });
        });
    });
    return w.bytes();
}

}  // namespace player

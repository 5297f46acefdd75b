// Key-frame nodes and their keys, allocated in blocks sized by the counting pass: every node and
// every track keeps its own keys however many are read after it, through a move of the scene and
// a second load, and keys the counting pass never saw still load.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "scene/scene.h"
#include "scene_files.h"

namespace player {
namespace {

using testing::sceneFile;
using testing::SceneParts;

// Position key k of node i, in the file's frame, and the angle of its rotation key k: distinct
// for every node and key, so a key read into the wrong place shows.
Vector filePosition(int i, int k) { return Vector(static_cast<float>(i), static_cast<float>(k), 0.5f); }
float angle(int i, int k) { return 0.001f * static_cast<float>(i) + 0.01f * static_cast<float>(k); }

// `nodes` object nodes, each with `keys` position and rotation keys and two hide frames.
std::vector<uint8_t> animatedNodes(int nodes, int keys) {
    SceneParts parts;
    parts.keyframer = [&](ChunkWriter& kf) {
        for (int i = 0; i < nodes; ++i) {
            kf.node({.id = static_cast<uint16_t>(i), .name = "Node" + std::to_string(i)}, [&](ChunkWriter& n) {
                std::vector<VectorKeyDesc> path;
                std::vector<RotationKeyDesc> turn;
                for (int k = 0; k < keys; ++k) {
                    path.push_back({static_cast<uint32_t>(k), filePosition(i, k), {}});
                    turn.push_back({static_cast<uint32_t>(k), angle(i, k), {0, 0, 1}, {}});
                }
                n.vectorTrack(ChunkId::PositionTrack, path);
                n.rotationTrack(turn);
                const uint32_t hide[] = {static_cast<uint32_t>(i), static_cast<uint32_t>(i + 1)};
                n.hideTrack(hide);
            });
        }
    };
    return sceneFile(parts);
}

// Every node holds its own keys: the values read for it, in memory no other track shares.
void expectEveryNodeHoldsItsOwnKeys(const Scene& scene, int nodes, int keys) {
    ASSERT_EQ(scene.nodes.size(), static_cast<size_t>(nodes));
    std::vector<std::pair<const void*, const void*>> spans;
    for (int i = 0; i < nodes; ++i) {
        const SceneObject& node = *scene.nodes[static_cast<size_t>(i)];
        ASSERT_EQ(node.name, "Node" + std::to_string(i));
        ASSERT_EQ(node.positionTrack.keys.size(), static_cast<size_t>(keys));
        ASSERT_EQ(node.rotationTrack.keys.size(), static_cast<size_t>(keys));
        for (int k = 0; k < keys; k += std::max(1, keys / 7)) {
            const Vector p = filePosition(i, k);
            EXPECT_EQ(node.positionTrack.keys[static_cast<size_t>(k)].value, Vector(p.x, p.z, p.y)) << i << " " << k;
            EXPECT_EQ(node.rotationTrack.keys[static_cast<size_t>(k)].angle, angle(i, k)) << i << " " << k;
        }
        ASSERT_EQ(node.hideTrack.frames.size(), 2u);
        EXPECT_EQ(node.hideTrack.frames[0], i);
        EXPECT_EQ(node.hideTrack.frames[1], i + 1);
        const auto& pk = node.positionTrack.keys;
        const auto& rk = node.rotationTrack.keys;
        const auto& hf = node.hideTrack.frames;
        spans.emplace_back(pk.data(), pk.data() + pk.size());
        spans.emplace_back(rk.data(), rk.data() + rk.size());
        spans.emplace_back(hf.data(), hf.data() + hf.size());
    }
    std::sort(spans.begin(), spans.end());
    for (size_t s = 1; s < spans.size(); ++s)
        EXPECT_LE(spans[s - 1].second, spans[s].first) << "two tracks share key memory";
}

// 300 nodes x 50 keys: past 2 MB of keys, so the key block is one huge-page-backed buffer where
// the system offers them.
TEST(NodeBlock, EveryNodeKeepsItsKeysAsMoreAreRead) {
    constexpr int kNodes = 300, kKeys = 50;
    Scene scene;
    ASSERT_EQ(scene.loadFromMemory(animatedNodes(kNodes, kKeys)), ErrorCode::Ok);
    expectEveryNodeHoldsItsOwnKeys(scene, kNodes, kKeys);
    // Each kind's list points to the same nodes as the table of all nodes.
    ASSERT_EQ(scene.objectNodes.size(), static_cast<size_t>(kNodes));
    for (size_t i = 0; i < scene.objectNodes.size(); ++i) EXPECT_EQ(scene.objectNodes[i], scene.nodes[i]);
}

TEST(NodeBlock, NodesAndKeysStayPutWhenTheSceneMovesAndGoWithASecondLoad) {
    Scene first;
    ASSERT_EQ(first.loadFromMemory(animatedNodes(40, 12)), ErrorCode::Ok);
    const std::vector<SceneObject*> before = first.nodes;
    const RotationKey* firstKey = first.nodes[5]->rotationTrack.keys.data();

    Scene moved = std::move(first);
    EXPECT_EQ(moved.nodes, before);
    EXPECT_EQ(moved.nodes[5]->rotationTrack.keys.data(), firstKey);
    EXPECT_EQ(moved.root.firstChild, moved.nodes[0]);
    expectEveryNodeHoldsItsOwnKeys(moved, 40, 12);

    // A second load starts from a fresh scene: the first file's nodes and keys go, the second's
    // are whole.
    ASSERT_EQ(moved.loadFromMemory(animatedNodes(7, 90)), ErrorCode::Ok);
    expectEveryNodeHoldsItsOwnKeys(moved, 7, 90);
}

// A track inside a light inside a named object inside a node: the counting pass counts the
// object and the light without entering the light, the filling pass reads the track into the
// node. Its keys find no room in the key block and come from the heap, read as any others.
TEST(NodeBlock, KeysTheCountingPassDidNotSeeStillLoad) {
    constexpr int kHidden = 40;
    SceneParts parts;
    parts.keyframer = [&](ChunkWriter& kf) {
        kf.node({.id = 0, .name = "Tri"}, [&](ChunkWriter& n) {
            const RotationKeyDesc turn[] = {{0, 0.5f, {0, 0, 1}, {}}, {10, 0.25f, {0, 0, 1}, {}}};
            n.rotationTrack(turn);
            n.namedLight("Lamp", {0, 0, 0}, {1, 1, 1}, [&](ChunkWriter& light) {
                std::vector<VectorKeyDesc> path;
                for (int k = 0; k < kHidden; ++k) path.push_back({static_cast<uint32_t>(k), {float(k), 0, 0}, {}});
                light.vectorTrack(ChunkId::PositionTrack, path);
            });
        });
        kf.node({.id = 1, .name = "Tri", .parent = 0}, [](ChunkWriter& n) {
            const VectorKeyDesc scale[] = {{0, {2, 2, 2}, {}}};
            n.vectorTrack(ChunkId::ScaleTrack, scale);
        });
    };
    Scene scene;
    ASSERT_EQ(scene.loadFromMemory(sceneFile(parts)), ErrorCode::Ok) << scene.loadDiagnostic.text();
    ASSERT_EQ(scene.nodes.size(), 2u);
    const SceneObject& node = *scene.nodes[0];
    ASSERT_EQ(node.positionTrack.keyCount, kHidden);
    for (int k = 0; k < kHidden; ++k) EXPECT_EQ(node.positionTrack.keys[static_cast<size_t>(k)].value.x, float(k));
    ASSERT_EQ(node.rotationTrack.keyCount, 2);
    EXPECT_EQ(node.rotationTrack.keys[1].angle, 0.25f);
    EXPECT_EQ(scene.nodes[1]->scaleTrack.keys[0].value, Vector(2, 2, 2));
    ASSERT_EQ(scene.lights.size(), 1u);
    EXPECT_EQ(scene.lights[0]->name, "Lamp");
}

}  // namespace
}  // namespace player

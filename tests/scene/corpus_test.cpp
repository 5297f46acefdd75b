// Real 3DS files from other people's projects: each one loads or is refused with a reason,
// and what the reader makes of it (with a camera added, since most have none) agrees with
// lib3ds on meshes, materials, nodes, parent links and key counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "scene/scene.h"
#include "scene/chunk_id.h"
#include "support/corpus.h"
#include "writers/camera_copy.h"
#include "writers/chunk_writer.h"

#if PLAYER_HAVE_LIB3DS
#include <lib3ds/file.h>
#include <lib3ds/material.h>
#include <lib3ds/mesh.h>
#include <lib3ds/node.h>
#endif

namespace player {
namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

constexpr const char* kAddedCamera = "CorpusTestCamera";

class SceneCorpus : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::is_directory(test::corpusDir("3ds")))
            GTEST_SKIP() << "no scene corpus at " << test::corpusDir("3ds") << " (a clone outside the workplace)";
    }
};

// Refused files say why: no camera, no mesh, or a diagnostic that is more than the catch-all.
TEST_F(SceneCorpus, EveryFileLoadsOrIsRefusedWithAReason) {
    int loaded = 0;
    const std::vector<fs::path> files = test::corpusSceneFiles();
    ASSERT_FALSE(files.empty());
    for (const fs::path& path : files) {
        SCOPED_TRACE(path.filename().string());
        Scene scene;
        const int32_t result = scene.load(path.string());
        if (result == ErrorCode::Ok) {
            ++loaded;
            EXPECT_FALSE(scene.cameras.empty());
            EXPECT_FALSE(scene.meshes.empty());
            EXPECT_TRUE(scene.loadDiagnostic.empty()) << scene.loadDiagnostic.text();
            continue;
        }
        EXPECT_TRUE(result == ErrorCode::NoCameras || result == ErrorCode::NoObjects ||
                    result == ErrorCode::Malformed)
            << "result " << result;
        if (result == ErrorCode::Malformed) {
            EXPECT_NE(scene.loadDiagnostic.message, errorMessage(result));
            EXPECT_FALSE(scene.loadDiagnostic.empty());
        }
    }
    EXPECT_GT(loaded, 0) << "some real files come with a camera";
}

#if PLAYER_HAVE_LIB3DS

// What lib3ds saw, in a form to compare with the scene.
struct Lib3dsView {
    std::multimap<std::string, std::vector<uint32_t>> meshes;  // name -> points, faces, texels
    std::map<std::string, std::vector<std::string>> faceMaterials;  // mesh name -> per-face material name
    std::vector<std::string> materials;                              // sorted
    struct Node {
        std::string name;  // the instance name where there is one, as the scene names nodes
        int type;
        int id, parentId;
        int treeParentId;  // id of the node it hangs under; -1 for the top level
        std::vector<int> keys;
    };
    std::multimap<int, Node> nodes;  // by id
};

template <class Key>
int countKeys(const Key* k) {
    int n = 0;
    for (; k != nullptr; k = k->next) ++n;
    return n;
}

// Key counts in a fixed order per node kind: object: position, rotation, scale, hide; camera:
// position, fov, roll; target and spotlight: position; light: position, colour; ambient: colour.
void collectNodes(Lib3dsNode* node, Lib3dsView& view) {
    for (; node != nullptr; node = node->next) {
        Lib3dsView::Node n;
        n.name = node->name;
        n.type = node->type;
        n.id = node->node_id;
        n.parentId = node->parent_id;
        n.treeParentId = node->parent != nullptr ? node->parent->node_id : -1;
        switch (node->type) {
            case LIB3DS_OBJECT_NODE: {
                const Lib3dsObjectData& d = node->data.object;
                if (d.instance[0] != 0) n.name = d.instance;
                n.keys = {countKeys(d.pos_track.keyL), countKeys(d.rot_track.keyL), countKeys(d.scl_track.keyL),
                          countKeys(d.hide_track.keyL)};
                break;
            }
            case LIB3DS_CAMERA_NODE: {
                const Lib3dsCameraData& d = node->data.camera;
                n.keys = {countKeys(d.pos_track.keyL), countKeys(d.fov_track.keyL), countKeys(d.roll_track.keyL)};
                break;
            }
            case LIB3DS_TARGET_NODE: n.keys = {countKeys(node->data.target.pos_track.keyL)}; break;
            case LIB3DS_LIGHT_NODE:
                n.keys = {countKeys(node->data.light.pos_track.keyL), countKeys(node->data.light.col_track.keyL)};
                break;
            case LIB3DS_SPOT_NODE: n.keys = {countKeys(node->data.spot.pos_track.keyL)}; break;
            case LIB3DS_AMBIENT_NODE: n.keys = {countKeys(node->data.ambient.col_track.keyL)}; break;
            default: break;
        }
        view.nodes.emplace(n.id, n);
        collectNodes(node->childs, view);
    }
}

std::optional<Lib3dsView> readWithLib3ds(const fs::path& path) {
    Lib3dsFile* file = lib3ds_file_load(path.c_str());
    if (file == nullptr) return std::nullopt;
    Lib3dsView view;
    for (Lib3dsMesh* m = file->meshes; m != nullptr; m = m->next) {
        view.meshes.emplace(m->name, std::vector<uint32_t>{m->points, m->faces, m->texels});
        std::vector<std::string>& names = view.faceMaterials[m->name];
        for (uint32_t i = 0; i < m->faces; ++i) names.push_back(m->faceL[i].material);
    }
    for (Lib3dsMaterial* m = file->materials; m != nullptr; m = m->next) view.materials.push_back(m->name);
    std::sort(view.materials.begin(), view.materials.end());
    collectNodes(file->nodes, view);
    lib3ds_file_free(file);
    return view;
}

// lib3ds node type of each NodeKind (it reads light-target nodes as targets... or not at all:
// absent kinds map to -1 and are compared by presence only).
int lib3dsType(NodeKind kind) {
    switch (kind) {
        case NodeKind::Object: return LIB3DS_OBJECT_NODE;
        case NodeKind::Camera: return LIB3DS_CAMERA_NODE;
        case NodeKind::Target: return LIB3DS_TARGET_NODE;
        case NodeKind::Light: return LIB3DS_LIGHT_NODE;
        case NodeKind::Spotlight: return LIB3DS_LIGHT_NODE;
        case NodeKind::LightTarget: return LIB3DS_SPOT_NODE;
        case NodeKind::Ambient: return LIB3DS_AMBIENT_NODE;
    }
    return -1;
}

std::vector<int> ourKeys(const SceneObject& n) {
    switch (n.kind) {
        case NodeKind::Object:
            return {n.positionTrack.keyCount, n.rotationTrack.keyCount, n.scaleTrack.keyCount, n.hideTrack.keyCount};
        case NodeKind::Camera: return {n.positionTrack.keyCount, n.fovTrack.keyCount, n.rollTrack.keyCount};
        case NodeKind::Target:
        case NodeKind::LightTarget: return {n.positionTrack.keyCount};
        case NodeKind::Light:
        case NodeKind::Spotlight: return {n.positionTrack.keyCount, n.colorTrack.keyCount};
        case NodeKind::Ambient: return {n.colorTrack.keyCount};
    }
    return {};
}

// The node each node hangs under in the scene's tree (root = nullptr); absent when unlinked.
std::unordered_map<const SceneObject*, const SceneObject*> treeParents(const Scene& scene) {
    std::unordered_map<const SceneObject*, const SceneObject*> parents;
    auto adopt = [&](const SceneObject& parent, const SceneObject* as) {
        for (const SceneObject* c = parent.firstChild; c != nullptr; c = c->nextSibling) parents[c] = as;
    };
    adopt(scene.root, nullptr);
    for (const SceneObject* n : scene.nodes) adopt(*n, n);
    return parents;
}

void compareWithLib3ds(const Scene& scene, const Lib3dsView& lib) {
    // Meshes: every named mesh with its counts, the added camera aside.
    std::multimap<std::string, std::vector<uint32_t>> ours;
    for (const Mesh* m : scene.meshes)
        ours.emplace(m->name, std::vector<uint32_t>{static_cast<uint32_t>(m->vertexCount),
                                                    static_cast<uint32_t>(m->faceCount),
                                                    static_cast<uint32_t>(m->texCoordCount)});
    EXPECT_EQ(ours, lib.meshes) << "mesh name -> vertices, faces, texture coordinates";

    // Each face's material, where the file's material group names a material of the file.
    for (const Mesh* m : scene.meshes) {
        const auto it = lib.faceMaterials.find(m->name);
        if (it == lib.faceMaterials.end() || it->second.size() != m->faces.size()) continue;
        for (size_t i = 0; i < m->faces.size(); ++i) {
            const std::string& theirs = it->second[i];
            const bool known = std::binary_search(lib.materials.begin(), lib.materials.end(), theirs);
            const std::string mine = m->faces[i].material != nullptr ? m->faces[i].material->name : "";
            if (known) {
                EXPECT_EQ(mine, theirs) << "mesh " << m->name << " face " << i;
            } else {
                EXPECT_EQ(mine, "") << "mesh " << m->name << " face " << i;
            }
        }
    }

    std::vector<std::string> materials;
    for (const Material* m : scene.materials) materials.push_back(m->name);
    std::sort(materials.begin(), materials.end());
    EXPECT_EQ(materials, lib.materials);

    // Nodes: matched by id (both give a node without an id chunk its place among the nodes),
    // and among nodes whose file gives them the root's id by name.
    EXPECT_EQ(scene.nodes.size(), lib.nodes.size()) << "nodes";
    const auto parents = treeParents(scene);
    for (size_t i = 0; i < scene.nodes.size(); ++i) {
        const SceneObject& n = *scene.nodes[i];
        const auto [first, last] = lib.nodes.equal_range(n.id);
        const auto it = std::find_if(first, last, [&](const auto& entry) {
            return n.id != kNoNodeId || entry.second.name == n.name;
        });
        if (it == last) {
            ADD_FAILURE() << "node " << i << " \"" << n.name << "\" (id " << n.id << ") unknown to lib3ds";
            continue;
        }
        const Lib3dsView::Node& theirs = it->second;
        SCOPED_TRACE("node " + std::to_string(i) + " \"" + n.name + "\"");
        EXPECT_EQ(n.name, theirs.name);
        EXPECT_EQ(lib3dsType(n.kind), theirs.type);
        EXPECT_EQ(n.parentId, theirs.parentId);
        EXPECT_EQ(ourKeys(n), theirs.keys) << "key counts";
        // Parent links: where the file gives ids, the scene's tree is lib3ds' tree.
        if (n.id != kNoNodeId && static_cast<int>(n.kind) <= 4) {
            const auto p = parents.find(&n);
            ASSERT_NE(p, parents.end()) << "not linked into the tree";
            const int parentId = p->second != nullptr ? p->second->id : -1;
            EXPECT_EQ(parentId, theirs.treeParentId) << "tree parent";
        }
    }
}

// Each file that lib3ds reads and that, with a camera added, the scene loads: both agree.
TEST_F(SceneCorpus, FilesWithACameraAddedAgreeWithLib3ds) {
    int compared = 0;
    for (const fs::path& path : test::corpusSceneFiles()) {
        SCOPED_TRACE(path.filename().string());
        const std::optional<Lib3dsView> lib = readWithLib3ds(path);
        const std::optional<std::vector<uint8_t>> copy = withAddedCamera(readBytes(path), kAddedCamera);
        if (!lib || !copy) continue;  // not a scene file (empty, text)
        Scene scene;
        const int32_t result = scene.loadFromMemory(*copy, path.string());
        if (result != ErrorCode::Ok) {
            // Refused with a reason: the first test holds the reader to that.
            EXPECT_FALSE(scene.loadDiagnostic.empty());
            std::printf("  %s: refused with a camera added: %s\n", path.filename().c_str(),
                        scene.loadDiagnostic.text().c_str());
            continue;
        }
        ++compared;
        // The added camera is the last record of the editor data. lib3ds read the file without
        // it; an instance name chunk of a node that is not a dummy renames the last record read,
        // which is now that camera, so its name is not compared.
        ASSERT_FALSE(scene.cameras.empty());
        const auto dummies = static_cast<size_t>(std::count_if(
            scene.records.begin(), scene.records.end(), [](const SceneRecord* r) { return r->kind == RecordKind::Dummy; }));
        EXPECT_EQ(static_cast<const SceneRecord*>(scene.cameras.back()), scene.records[scene.records.size() - 1 - dummies]);
        compareWithLib3ds(scene, *lib);
    }
    EXPECT_GE(compared, 15) << "most of the corpus compares";
    std::printf("  %d files compared with lib3ds\n", compared);
}

#else

// Without lib3ds the comparison is reported as skipped, not left out unseen.
TEST_F(SceneCorpus, FilesWithACameraAddedAgreeWithLib3ds) {
    GTEST_SKIP() << "lib3ds 1.3 (lib3ds-dev) is not installed: the reader is not compared with it";
}

#endif  // PLAYER_HAVE_LIB3DS

// The file with every node id chunk (0xB030) taken out and the lengths around them shortened,
// as files written without ids have it.
std::vector<uint8_t> withoutNodeIds(const std::vector<uint8_t>& file, size_t begin, size_t end) {
    std::vector<uint8_t> out;
    for (size_t at = begin; at + 6 <= end;) {
        const uint16_t id = static_cast<uint16_t>(file[at] | (file[at + 1] << 8));
        const uint32_t length = file[at + 2] | (file[at + 3] << 8) | (file[at + 4] << 16) |
                                (static_cast<uint32_t>(file[at + 5]) << 24);
        if (length < 6 || at + length > end) {
            out.insert(out.end(), file.begin() + static_cast<std::ptrdiff_t>(at), file.begin() + static_cast<std::ptrdiff_t>(end));
            break;
        }
        const bool holdsNodes = id == static_cast<uint16_t>(ChunkId::Main) ||
                                id == static_cast<uint16_t>(ChunkId::KeyFramer) ||
                                (id >= static_cast<uint16_t>(ChunkId::AmbientNode) &&
                                 id <= static_cast<uint16_t>(ChunkId::SpotlightNode));
        if (holdsNodes) {
            const std::vector<uint8_t> body = withoutNodeIds(file, at + 6, at + length);
            const uint32_t shorter = static_cast<uint32_t>(body.size() + 6);
            out.insert(out.end(), {static_cast<uint8_t>(id), static_cast<uint8_t>(id >> 8)});
            for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(shorter >> (8 * i)));
            out.insert(out.end(), body.begin(), body.end());
        } else if (id != static_cast<uint16_t>(ChunkId::NodeId)) {
            out.insert(out.end(), file.begin() + static_cast<std::ptrdiff_t>(at),
                       file.begin() + static_cast<std::ptrdiff_t>(at + length));
        }
        at += length;
    }
    return out;
}

// Each node's parent in the scene's tree, by name ("" for the root, "-" when unlinked).
std::vector<std::string> treeParentNames(const Scene& scene) {
    std::vector<std::string> names;
    for (const SceneObject* n : scene.nodes) {
        const SceneObject* parent = nullptr;
        bool linked = false;
        for (const SceneObject* c = scene.root.firstChild; c != nullptr && !linked; c = c->nextSibling) linked = c == n;
        for (const SceneObject* p : scene.nodes)
            for (const SceneObject* c = p->firstChild; c != nullptr && !linked; c = c->nextSibling)
                if (c == n) {
                    linked = true;
                    parent = p;
                }
        names.push_back(!linked ? "-" : parent != nullptr ? parent->name : "");
    }
    return names;
}

// A real skeleton whose file numbers its nodes in file order: without its node id chunks, as
// older exporters wrote it, it keeps the same hierarchy.
TEST_F(SceneCorpus, SkeletonWithoutNodeIdsKeepsItsHierarchy) {
    const fs::path path = test::corpusDir("3ds") / "bb_SKELETON.3DS";
    if (!fs::exists(path)) GTEST_SKIP() << "no " << path;
    const std::vector<uint8_t> original = readBytes(path);
    const std::vector<uint8_t> stripped = withoutNodeIds(original, 0, original.size());
    ASSERT_LT(stripped.size(), original.size());
    Scene withIds, withoutIds;
    ASSERT_EQ(withIds.loadFromMemory(*withAddedCamera(original, kAddedCamera)), ErrorCode::Ok);
    ASSERT_EQ(withoutIds.loadFromMemory(*withAddedCamera(stripped, kAddedCamera)), ErrorCode::Ok)
        << withoutIds.loadDiagnostic.text();
    ASSERT_EQ(withIds.nodes.size(), withoutIds.nodes.size());
    const std::vector<std::string> parents = treeParentNames(withIds);
    EXPECT_EQ(treeParentNames(withoutIds), parents);
    for (size_t i = 0; i < parents.size(); ++i) {
        if (static_cast<int>(withIds.nodes[i]->kind) <= 4) {
            EXPECT_NE(parents[i], "-") << "node " << i << " is in the tree";
        }
    }
    EXPECT_GT(std::count_if(parents.begin(), parents.end(), [](const std::string& p) { return !p.empty() && p != "-"; }), 20)
        << "a deep skeleton, not a flat list";
}

}  // namespace
}  // namespace player

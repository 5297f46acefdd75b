// Small scene files for the viewer's tests.
#include "view_scenes.h"

#include <array>

namespace player::test {

// Vertex i takes its offset from its bits: bit 0 adds size.x, bit 1 size.y, bit 2 size.z, so
// vertex 5 (binary 101) is low + (size.x, 0, size.z). Texture coordinates use only bits 0 and 1,
// so vertices 3 and 7 share (1, 1). With an empty material name no group is added.
MeshDesc boxMesh(const std::string& name, Vector low, Vector size, const std::string& material) {
    MeshDesc m;
    m.name = name;
    for (int i = 0; i < 8; ++i)
        m.vertices.push_back(low + Vector((i & 1) ? size.x : 0.0f, (i & 2) ? size.y : 0.0f, (i & 4) ? size.z : 0.0f));
    // Faces come in pairs by side: 0–1 bottom (bit 2 clear), 2–3 top, 4–5 front (bit 1 clear, -Y),
    // 6–7 back, 8–9 left (bit 0 clear, -X), 10–11 right.
    const uint16_t faces[12][3] = {{0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6}, {0, 1, 5}, {0, 5, 4},
                                   {2, 6, 7}, {2, 7, 3}, {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}};
    for (const auto& f : faces) m.faces.push_back({f[0], f[1], f[2], 0});
    for (int i = 0; i < 8; ++i) m.texCoords.emplace_back((i & 1) ? 1.0f : 0.0f, (i & 2) ? 1.0f : 0.0f);
    if (!material.empty()) {
        MaterialGroupDesc group{material, {}};
        for (uint16_t f = 0; f < 12; ++f) group.faces.push_back(f);
        m.groups.push_back(group);
    }
    return m;
}

std::vector<uint8_t> sidedBoxFile(Vector size, bool oneMesh) {
    ChunkWriter w;
    w.chunk(ChunkId::Main, [&](ChunkWriter& m) {
        m.chunk(ChunkId::EditorData, [&](ChunkWriter& e) {
            const auto plain = [](const char* name, Fcol c) { return MaterialDesc{.name = name, .ambient = c, .diffuse = c}; };
            e.material(plain("Front", Fcol(0.9f, 0.1f, 0.1f)));
            e.material(plain("Back", Fcol(0.1f, 0.2f, 0.9f)));
            e.material(plain("Top", Fcol(0.1f, 0.8f, 0.2f)));
            e.material(plain("Side", Fcol(0.6f, 0.6f, 0.6f)));
            // One mesh per material: the renderer draws a mesh in one material.
            const MeshDesc box = boxMesh("Box", size * -0.5f, size, "");
            // These indices follow boxMesh's face order: Top takes faces 2–3, Front 4–5, Back 6–7,
            // and Side the bottom and both x sides. The box's low corner is size * -0.5, so it is
            // centred on the origin.
            const std::pair<const char*, std::vector<size_t>> sides[] = {
                {"Top", {2, 3}}, {"Front", {4, 5}}, {"Back", {6, 7}}, {"Side", {0, 1, 8, 9, 10, 11}}};
            // One mesh keeps all twelve faces in their original order, so each group can name the
            // box's own face indices; the return skips the per-material split below.
            if (oneMesh) {
                MeshDesc whole = box;
                for (const auto& [material, faces] : sides) {
                    MaterialGroupDesc& group = whole.groups.emplace_back(MaterialGroupDesc{material, {}});
                    for (size_t f : faces) group.faces.push_back(static_cast<uint16_t>(f));
                }
                e.namedMesh(whole);
                return;
            }
            // Each side mesh keeps all eight vertices but only its own faces, renumbered from 0,
            // so the group counts positions in side.faces: Back's faces 6 and 7 become 0 and 1.
            for (const auto& [material, faces] : sides) {
                MeshDesc side = box;
                side.name = material;
                side.faces.clear();
                MaterialGroupDesc group{material, {}};
                for (size_t f : faces) {
                    group.faces.push_back(static_cast<uint16_t>(side.faces.size()));
                    side.faces.push_back(box.faces[f]);
                }
                side.groups = {group};
                e.namedMesh(side);
            }
        });
    });
    return w.bytes();
}

// boxMesh from (x, -1, -1) with size 2 puts Left at x -3 to -1 and Right at 1 to 3. Each mesh's
// own frame sits at x + 1, that is -2 and 2, while the single position keys are -2 and 2 + flight,
// so only Right moves, by flight.
std::vector<uint8_t> scatteredPairFile(float flight) {
    ChunkWriter w;
    w.chunk(ChunkId::Main, [&](ChunkWriter& m) {
        m.chunk(ChunkId::EditorData, [](ChunkWriter& e) {
            e.material(MaterialDesc{.name = "Grey", .ambient = Fcol(0.7f, 0.7f, 0.7f), .diffuse = Fcol(0.7f, 0.7f, 0.7f)});
            for (const auto& [name, x] : {std::pair{"Left", -3.0f}, std::pair{"Right", 1.0f}}) {
                MeshDesc box = boxMesh(name, Vector(x, -1.0f, -1.0f), 2.0f, "Grey");
                // The mesh's own frame sits at its middle, as exporters write it.
                box.meshMatrix = std::array<float, 12>{1, 0, 0, 0, 1, 0, 0, 0, 1, x + 1.0f, 0, 0};
                e.namedMesh(box);
            }
        });
        m.chunk(ChunkId::KeyFramer, [&](ChunkWriter& k) {
            k.keyFrameSegment(0, 10);
            k.node(NodeDesc{.tag = ChunkId::ObjectNode, .id = 0, .name = "Left"}, [](ChunkWriter& n) {
                const VectorKeyDesc keys[] = {{0, {-2, 0, 0}}};
                n.vectorTrack(ChunkId::PositionTrack, keys);
            });
            k.node(NodeDesc{.tag = ChunkId::ObjectNode, .id = 1, .name = "Right"}, [&](ChunkWriter& n) {
                const VectorKeyDesc keys[] = {{0, {2 + flight, 0, 0}}};
                n.vectorTrack(ChunkId::PositionTrack, keys);
            });
        });
    });
    return w.bytes();
}

}  // namespace player::test

// Writes the fuzzer's seed scenes into a folder: small files that together hold every chunk
// the reader handles, so that mutations start from the reader's deeper paths.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "writers/chunk_writer.h"

namespace player {
namespace {

// A one-triangle mesh under the given name: three vertices and a single face over vertices 0, 1
// and 2. minimal, keyFrames and oddHierarchy all reuse it, so their meshes differ only in name.
MeshDesc triangle(const char* name) {
    MeshDesc m;
    m.name = name;
    m.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    m.faces = {{0, 1, 2, 7}};
    return m;
}

// Nests the editor body in an EditorData chunk inside a Main chunk. A KeyFramer chunk follows only
// when the key-frame body is set, so callers that pass {} get a file with no key-frame section at
// all, not an empty one.
std::vector<uint8_t> scene(const ChunkWriter::Body& editor, const ChunkWriter::Body& keyframer) {
    ChunkWriter w;
    w.chunk(ChunkId::Main, [&](ChunkWriter& m) {
        m.chunk(ChunkId::EditorData, editor);
        if (keyframer) m.chunk(ChunkId::KeyFramer, keyframer);
    });
    // The finished file's bytes, which save() writes out unchanged.
    return w.bytes();
}

// The smallest seed: one camera and one triangle mesh and no key frames, so the reader's plain
// path is covered without any tracks.
std::vector<uint8_t> minimal() {
    return scene(
        [](ChunkWriter& e) {
            e.namedCamera("Camera01", {0, -100, 0}, {0, 0, 0}, 0, 50);
            e.namedMesh(triangle("Tri"));
        },
        {});
}

// Materials with every colour and percentage chunk and shared maps, an ambient light, a
// spotlight with ranges, a camera with a range chunk, and a mirrored mesh with everything.
std::vector<uint8_t> editorData() {
    return scene(
        [](ChunkWriter& e) {
            MaterialDesc a;
            a.name = "Stone";
            a.ambient = Fcol(0.1f, 0.1f, 0.1f);
            a.diffuse = Fcol(0.5f, 0.4f, 0.3f);
            a.specular = Fcol(1, 1, 1);
            a.transparency = 30;
            a.textureMap = "STONE.JPG";
            a.reflectionMap = "SKY.JPG";
            // Written by the material helper from the description. The Glass block below is built
            // chunk by chunk instead, so that it carries a 24-bit colour and a float percentage.
            e.material(a);
            e.chunk(ChunkId::MaterialBlock, [](ChunkWriter& b) {
                b.chunk(ChunkId::MaterialName, [](ChunkWriter& n) { n.name("Glass"); });
                b.chunk(ChunkId::MaterialDiffuse, [](ChunkWriter& c) { c.color24(255, 128, 0); });
                b.chunk(ChunkId::MaterialTransparency, [](ChunkWriter& c) { c.percentF32(62.5f); });
                // A texture map holding only a file name, the same STONE.JPG as Stone's texture,
                // so two materials point at one picture.
                b.chunk(ChunkId::TextureMap, [](ChunkWriter& m) {
                    m.chunk(ChunkId::MapFileName, [](ChunkWriter& f) { f.name("STONE.JPG"); });
                });
            });
            e.ambientLight(Fcol(0.2f, 0.2f, 0.2f));
            // A spotlight whose Spotlight chunk holds a target point and two floats, followed by
            // inner and outer range chunks. Omni01 after it has no body, so the reader sees one
            // light with sub-chunks and one without.
            e.namedLight("Spot01", {10, 20, 30}, Fcol(1, 0.5f, 0.25f), [](ChunkWriter& l) {
                l.chunk(ChunkId::Spotlight, [](ChunkWriter& s) { s.point({0, 0, 0}).f32(30).f32(45); });
                l.chunk(ChunkId::LightInnerRange, [](ChunkWriter& r) { r.f32(10); });
                l.chunk(ChunkId::LightOuterRange, [](ChunkWriter& r) { r.f32(100); });
            });
            e.namedLight("Omni01", {-10, 0, 5}, Fcol(1, 1, 1));
            // The extra chunk is written by its raw id and holds two floats, 1 and 1000.
            e.namedCamera("Camera01", {0, -100, 20}, {0, 0, 0}, 10, 35, [](ChunkWriter& c) {
                c.chunk(0x4720, [](ChunkWriter& r) { r.f32(1).f32(1000); });
            });
            MeshDesc box;
            box.name = "Box";
            // Six vertices, each used by at least one of the four faces. texCoords below gives one
            // pair per vertex and smoothing one entry per face, so all the counts agree.
            box.vertices = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}, {-1, -1, 1}, {1, -1, 1}};
            box.faces = {{0, 1, 2, 3}, {0, 2, 3, 3}, {4, 5, 1, 3}, {4, 1, 0, 3}};
            // Face groups name the two materials defined above: Stone for faces 0 and 1, Glass for
            // faces 2 and 3.
            box.groups = {{"Stone", {0, 1}}, {"Glass", {2, 3}}};
            box.smoothing = {1, 1, 2, 2};
            box.texCoords = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0.5f}, {1, 0.5f}};
            // The leading nine values are diagonal with -1, 1, 1, so they have a negative
            // determinant whichever way the layout runs; the last three values are 5, 6, 7.
            box.meshMatrix = std::array<float, 12>{-1, 0, 0, 0, 1, 0, 0, 0, 1, 5, 6, 7};  // mirrored
            e.namedMesh(box);
            // A named object built by hand instead of through namedMesh, so that it can carry the
            // 0x4111 chunk and a procedure name.
            e.chunk(ChunkId::NamedObject, [](ChunkWriter& o) {
                o.name("Proc");
                o.chunk(ChunkId::TriangleMesh, [](ChunkWriter& m) {
                    const Vector v[] = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}};
                    m.vertexList(v);
                    // A count of 3 followed by three zero words, one per vertex of the list above.
                    m.chunk(0x4111, [](ChunkWriter& f) { f.u16(3).u16(0).u16(0).u16(0); });  // vertex flags
                    const FaceDesc f[] = {{0, 1, 2, 0}};
                    m.faceList(f);
                    m.chunk(ChunkId::ProcedureName, [](ChunkWriter& p) { p.name("twist"); });
                });
            });
        },
        {});
}

// Every node kind, a dummy with an instance name, pivots, a three-level hierarchy and every
// track, with spline parameters and loop modes.
std::vector<uint8_t> keyFrames() {
    return scene(
        [](ChunkWriter& e) {
            e.ambientLight(Fcol(0, 0, 0));
            e.namedLight("Light01", {0, 0, 50}, Fcol(1, 1, 1));
            e.namedLight("Spot01", {0, 50, 50}, Fcol(1, 1, 1), [](ChunkWriter& l) {
                l.chunk(ChunkId::Spotlight, [](ChunkWriter& s) { s.point({0, 0, 0}).f32(20).f32(40); });
            });
            e.namedCamera("Camera01", {0, -100, 0}, {0, 0, 0}, 0, 50);
            e.namedMesh(triangle("Body"));
            e.namedMesh(triangle("Arm"));
        },
        [](ChunkWriter& k) {
            // The segment runs from frame 0 to 60, matching the first and last keys of path, turn
            // and the other full-length tracks; roll ends earlier, at 30.
            k.keyFrameSegment(0, 60);
            // One key header with a flag word and spline values, shared by path's middle key and
            // fov's last key, so spline parameters reach both a vector track and a scalar track.
            const KeySpline tcb{0x1F, 0.5f, -0.5f, 0.25f, 0.5f, 0.5f};
            const VectorKeyDesc path[] = {{0, {0, 0, 0}}, {30, {10, 0, 5}, tcb}, {60, {0, 10, 0}}};
            // Angles of 0, 1.5 and 3 radians about z, z and then x. The middle key has a spline
            // header of its own, with a different flag word.
            const RotationKeyDesc turn[] = {{0, 0.0f, {0, 0, 1}}, {20, 1.5f, {0, 0, 1}, {0x05, 0.3f, 0, 0.2f}},
                                            {60, 3.0f, {1, 0, 0}}};
            const VectorKeyDesc grow[] = {{0, {1, 1, 1}}, {60, {2, 2, 2}}};
            // The node is hidden while an odd number of these frames lie at or before the current
            // one. At frame 15 one key has passed (hidden), at 25 two have passed (shown), and
            // from 40 on three have passed (hidden).
            const uint32_t hide[] = {10, 20, 40};
            // The dummy node, with instance name Root and pivot (1, 2, 3). Its parent, 0xFFFF,
            // matches no node id in this file; Body (parent 0) and Arm (parent 1) hang below it,
            // giving the three levels.
            k.node({ChunkId::ObjectNode, 0, "$$$DUMMY", 0xFFFF, "Root", Vector(1, 2, 3)}, [&](ChunkWriter& n) {
                // The trailing numbers on tracks, 1, 2 and 3, match the LoopMode values Repeat,
                // Loop and Closed.
                n.vectorTrack(ChunkId::PositionTrack, path, 2);
                n.rotationTrack(turn, 3);
            });
            // Body carries position, rotation, scale and hide tracks at once, and a pivot but no
            // instance name (std::nullopt).
            k.node({ChunkId::ObjectNode, 1, "Body", 0, std::nullopt, Vector(0, 0, 1)}, [&](ChunkWriter& n) {
                n.vectorTrack(ChunkId::PositionTrack, path);
                n.rotationTrack(turn);
                n.vectorTrack(ChunkId::ScaleTrack, grow, 1);
                n.hideTrack(hide);
            });
            k.node({ChunkId::ObjectNode, 2, "Arm", 1}, [&](ChunkWriter& n) { n.rotationTrack(turn, 2); });
            const ScalarKeyDesc fov[] = {{0, 45}, {60, 30, tcb}};
            const ScalarKeyDesc roll[] = {{0, 0}, {30, 90}};
            // A camera node with its own position, field-of-view and roll tracks; its target
            // follows as a separate TargetNode under the same name.
            k.node({ChunkId::CameraNode, 3, "Camera01", 0}, [&](ChunkWriter& n) {
                n.vectorTrack(ChunkId::PositionTrack, path);
                n.scalarTrack(ChunkId::FovTrack, fov);
                n.scalarTrack(ChunkId::RollTrack, roll, 3);
            });
            // Its parent field is 2, Arm's id.
            k.node({ChunkId::TargetNode, 4, "Camera01", 2}, [&](ChunkWriter& n) {
                n.vectorTrack(ChunkId::PositionTrack, path);
            });
            const ColorKeyDesc colors[] = {{0, {1, 0, 0}}, {60, {0, 0, 1}}};
            // Each light kind gets a node: the omni light with a colour track, the spotlight with
            // hotspot and falloff tracks, the spotlight's target, and the ambient node, all with
            // parent 0xFFFF.
            k.node({ChunkId::LightNode, 5, "Light01", 0xFFFF}, [&](ChunkWriter& n) {
                n.vectorTrack(ChunkId::PositionTrack, path);
                n.colorTrack(colors);
            });
            k.node({ChunkId::SpotlightNode, 6, "Spot01", 0xFFFF}, [&](ChunkWriter& n) {
                n.vectorTrack(ChunkId::PositionTrack, path);
                const ScalarKeyDesc spot[] = {{0, 20}, {60, 25}};
                n.scalarTrack(ChunkId::HotspotTrack, spot);
                n.scalarTrack(ChunkId::FalloffTrack, spot);
            });
            k.node({ChunkId::LightTargetNode, 7, "Spot01", 0xFFFF}, [&](ChunkWriter& n) {
                n.vectorTrack(ChunkId::PositionTrack, path);
            });
            k.node({ChunkId::AmbientNode, 8, "$AMBIENT$", 0xFFFF}, [&](ChunkWriter& n) { n.colorTrack(colors); });
        });
}

// Nodes without id chunks (every node keeps the root's id) and a node whose parent is itself.
std::vector<uint8_t> oddHierarchy() {
    return scene(
        [](ChunkWriter& e) {
            e.namedCamera("Camera01", {0, -100, 0}, {0, 0, 0}, 0, 50);
            e.namedMesh(triangle("A"));
            e.namedMesh(triangle("B"));
        },
        [](ChunkWriter& k) {
            // These two have no id chunk, so, as the comment above says, they keep the root's id.
            // Both are top-level.
            k.node({ChunkId::ObjectNode, std::nullopt, "A", 0xFFFF});
            k.node({ChunkId::ObjectNode, std::nullopt, "B", 0xFFFF});
            // Id 7 with parent 7: the node is its own parent.
            k.node({ChunkId::ObjectNode, 7, "A", 7});
            // A node whose name matches no mesh in the editor data, placed under node 7.
            k.node({ChunkId::ObjectNode, 8, "Nothing", 7});
        });
}

// Writes the bytes to dir/name. A file that cannot be opened is skipped with no message, and the
// write's result is not checked.
void save(const std::filesystem::path& dir, const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::filesystem::path path = dir / name;
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

}  // namespace
}  // namespace player

int main(int argc, char** argv) {
    using namespace player;
    // Takes exactly one argument, the output folder; anything else prints the usage and exits with
    // 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    // This overload throws std::filesystem::filesystem_error when the folder cannot be made; a
    // folder that already exists is accepted.
    std::filesystem::create_directories(dir);
    save(dir, "minimal.3ds", minimal());
    save(dir, "editor.3ds", editorData());
    save(dir, "keyframes.3ds", keyFrames());
    save(dir, "hierarchy.3ds", oddHierarchy());
    // Cut short in the middle of the key-frame section.
    std::vector<uint8_t> cut = keyFrames();
    // Multiplying before dividing keeps small sizes from collapsing to zero. For example, 1000
    // bytes keep 750, and 3 bytes keep 2, where 3 / 4 * 3 would give 0.
    cut.resize(cut.size() * 3 / 4);
    save(dir, "cut.3ds", cut);
    return 0;
}

// Files cut short: every load says where the file ends; a partial read keeps what lies wholly
// before the cut and refuses only a file with nothing to draw before it; damage in the middle
// of a file is refused as before.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "scene/scene.h"
#include "scene_files.h"

namespace player {
namespace {

// A small house: camera, material, "Walls" (two faces), "Roof" (one face), and a node for each
// with a few position keys. The offsets of the pieces are noted while it is written.
struct House {
    std::vector<uint8_t> bytes;
    size_t wallsStart = 0, roofStart = 0, roofFaces = 0, editorEnd = 0, roofNode = 0;
};

House house() {
    House h;
    ChunkWriter w;
    w.chunk(ChunkId::Main, [&](ChunkWriter& m) {
        m.chunk(ChunkId::EditorData, [&](ChunkWriter& e) {
            testing::standardCamera(e);
            MaterialDesc brick;
            brick.name = "Brick";
            brick.diffuse = Fcol(0.8f, 0.3f, 0.2f);
            e.material(brick);
            MeshDesc walls = testing::triangleMesh("Walls");
            walls.vertices = {{0, 0, 0}, {4, 0, 0}, {4, 0, 3}, {0, 0, 3}};
            walls.faces = {{0, 1, 2, 0}, {0, 2, 3, 0}};
            walls.groups = {{"Brick", {0, 1}}};
            h.wallsStart = e.size();
            e.namedMesh(walls);
            MeshDesc roof = testing::triangleMesh("Roof");
            roof.vertices = {{0, 0, 3}, {4, 0, 3}, {2, 0, 5}};
            h.roofStart = e.size();
            // Named object header, name, mesh header, vertex list: then the face list.
            h.roofFaces = h.roofStart + 6 + 5 + 6 + (6 + 2 + 3 * 12);
            e.namedMesh(roof);
        });
        h.editorEnd = m.size();
        m.chunk(ChunkId::KeyFramer, [&](ChunkWriter& k) {
            k.keyFrameSegment(0, 30);
            for (uint16_t i = 0; i < 2; ++i) {
                if (i == 1) h.roofNode = k.size();
                k.node({.id = i, .name = i == 0 ? "Walls" : "Roof"}, [](ChunkWriter& n) {
                    const VectorKeyDesc keys[] = {{0, {0, 0, 0}, {}}, {15, {1, 0, 0}, {}}, {30, {0, 0, 0}, {}}};
                    n.vectorTrack(ChunkId::PositionTrack, keys);
                });
            }
        });
    });
    h.bytes = w.bytes();
    return h;
}

std::vector<uint8_t> cutAt(const std::vector<uint8_t>& bytes, size_t length) {
    return {bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length)};
}

std::vector<std::string> meshNames(const Scene& scene) {
    std::vector<std::string> names;
    for (const Mesh* m : scene.meshes) names.push_back(m->name);
    return names;
}

std::vector<std::string> nodeNames(const Scene& scene) {
    std::vector<std::string> names;
    for (const SceneObject* n : scene.nodes) names.push_back(n->name);
    return names;
}

constexpr ReadOptions kPartial{.partial = true};

struct CutCase {
    const char* what;
    size_t length;  // bytes kept
    std::vector<std::string> meshes, nodes;  // what the partial read keeps
    uint16_t innermost;                       // the chunk the cut runs through, deepest first
    const char* leftOut;                      // part of what the partial read says it left out ("" none)
};

// Where the cut falls decides what is kept: only whole objects and nodes.
TEST(PartialRead, KeepsWhatLiesWhollyBeforeTheCut) {
    const House h = house();
    const CutCase cases[] = {
        {"inside_the_roofs_faces", h.roofFaces + 10, {"Walls"}, {}, 0x4120, "face list cut short"},
        // Its faces whole, the roof is kept without what follows them.
        {"inside_the_roofs_mesh_matrix", h.roofFaces + 16 + 20, {"Walls", "Roof"}, {}, 0x4160,
         "\"Roof\", whose vertices and faces are kept (mesh matrix"},
        {"between_the_objects", h.roofStart, {"Walls"}, {}, 0x3D3D, ""},
        {"after_the_editor_data", h.editorEnd, {"Walls", "Roof"}, {}, 0x4D4D, ""},
        // Node chunk, id, header, then the position track's header and part of its keys.
        {"inside_the_second_node", h.roofNode + 6 + 8 + 17 + 6 + 20, {"Walls", "Roof"}, {"Walls"}, 0xB020,
         "keys announced"},
    };
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> bytes = cutAt(h.bytes, c.length);
        Scene scene;
        ASSERT_EQ(scene.loadFromMemory(bytes, "house.3ds", kPartial), ErrorCode::Ok) << scene.loadDiagnostic.text();
        EXPECT_EQ(meshNames(scene), c.meshes);
        EXPECT_EQ(nodeNames(scene), c.nodes);
        ASSERT_TRUE(scene.cut.has_value());
        EXPECT_EQ(scene.cut->fileBytes, c.length);
        EXPECT_EQ(scene.cut->chunkId, c.innermost);
        EXPECT_GT(scene.cut->chunkEnd, c.length);
        EXPECT_NE(scene.cut->text().find("cut short at byte " + std::to_string(c.length)), std::string::npos)
            << scene.cut->text();
        if (c.leftOut[0] != 0)
            EXPECT_NE(scene.cut->leftOut.find(c.leftOut), std::string::npos) << scene.cut->leftOut;
        else
            EXPECT_TRUE(scene.cut->leftOut.empty()) << scene.cut->leftOut;
        EXPECT_TRUE(scene.loadDiagnostic.empty()) << scene.loadDiagnostic.text();
    }
}

// Every length of the file: a partial read never keeps a piece of a mesh's geometry. Each mesh
// it keeps has the whole file's vertices and faces, and it keeps more as the cut moves on.
TEST(PartialRead, EveryKeptMeshIsWholeAtEveryLength) {
    const House h = house();
    Scene whole;
    ASSERT_EQ(whole.loadFromMemory(h.bytes, "house.3ds"), ErrorCode::Ok);
    EXPECT_FALSE(whole.cut.has_value());
    std::map<std::string, const Mesh*> wholeMeshes;
    for (const Mesh* m : whole.meshes) wholeMeshes[m->name] = m;

    size_t kept = 0;
    int loaded = 0;
    for (size_t length = 0; length < h.bytes.size(); ++length) {
        SCOPED_TRACE("length " + std::to_string(length));
        Scene scene;
        const int32_t result = scene.loadFromMemory(cutAt(h.bytes, length), "house.3ds", kPartial);
        if (result != ErrorCode::Ok) {
            EXPECT_TRUE(result == ErrorCode::NoCameras || result == ErrorCode::NoObjects) << result;
            EXPECT_FALSE(scene.loadDiagnostic.empty());
            continue;
        }
        ++loaded;
        ASSERT_TRUE(scene.cut.has_value());
        EXPECT_EQ(scene.cut->fileBytes, length);
        for (const Mesh* m : scene.meshes) {
            const Mesh* w = wholeMeshes.at(m->name);
            EXPECT_EQ(m->vertices, w->vertices) << m->name;
            ASSERT_EQ(m->faces.size(), w->faces.size()) << m->name;
            for (size_t f = 0; f < m->faces.size(); ++f) {
                EXPECT_EQ(m->faces[f].vertexA, w->faces[f].vertexA);
                EXPECT_EQ(m->faces[f].vertexB, w->faces[f].vertexB);
                EXPECT_EQ(m->faces[f].vertexC, w->faces[f].vertexC);
            }
        }
        EXPECT_GE(scene.meshes.size(), kept);
        kept = scene.meshes.size();
    }
    EXPECT_GT(loaded, 0);
}

// The player's read of the same cut files is what it was: the whole objects before the cut
// where the cut falls between chunks, a refusal naming the chunk where it falls inside one. Both
// name the cut.
TEST(PartialRead, DefaultReadKeepsItsRules) {
    const House h = house();
    Scene between;
    ASSERT_EQ(between.loadFromMemory(cutAt(h.bytes, h.roofStart)), ErrorCode::Ok);
    EXPECT_EQ(meshNames(between), (std::vector<std::string>{"Walls"}));
    ASSERT_TRUE(between.cut.has_value());
    EXPECT_EQ(between.cut->fileBytes, h.roofStart);

    Scene inside;
    EXPECT_EQ(inside.loadFromMemory(cutAt(h.bytes, h.roofFaces + 10)), ErrorCode::Malformed);
    EXPECT_EQ(inside.loadDiagnostic.chunkId, 0x4120) << inside.loadDiagnostic.text();
    EXPECT_TRUE(inside.meshes.empty());
    ASSERT_TRUE(inside.cut.has_value()) << "a refused file still says where it is cut";
    EXPECT_EQ(inside.cut->fileBytes, h.roofFaces + 10);
}

// Nothing to draw before the cut: refused with the code of a file without meshes, and the
// diagnostic says where the file ends.
TEST(PartialRead, RefusesAFileWithNothingToDrawBeforeTheCut) {
    ChunkWriter w;
    w.chunk(ChunkId::Main, [](ChunkWriter& m) {
        m.chunk(ChunkId::EditorData, [](ChunkWriter& e) {
            testing::standardCamera(e);
            MeshDesc big = testing::triangleMesh("Big");
            e.namedMesh(big);
        });
    });
    // Inside Big's faces: its face list (16 bytes) and mesh matrix (54) end the file.
    const std::vector<uint8_t> bytes = cutAt(w.bytes(), w.size() - 54 - 4);
    Scene scene;
    EXPECT_EQ(scene.loadFromMemory(bytes, "big.3ds", kPartial), ErrorCode::NoObjects);
    EXPECT_NE(scene.loadDiagnostic.text().find("cut short at byte " + std::to_string(bytes.size())), std::string::npos)
        << scene.loadDiagnostic.text();
    EXPECT_TRUE(scene.meshes.empty());
}

// Damage in the middle of a whole file is no cut: a partial read refuses it with its diagnostic,
// as the default read does.
TEST(PartialRead, DamagedFilesAreStillRefused) {
    const House h = house();
    // The second face of the walls names vertex 9 of 4.
    std::vector<uint8_t> badFace = h.bytes;
    const size_t wallsFaces = h.wallsStart + 6 + 6 + 6 + (6 + 2 + 4 * 12) + 6 + 2;
    ASSERT_EQ(badFace[wallsFaces + 8], 0);
    badFace[wallsFaces + 8] = 9;
    // The roof's named object claims more bytes than the editor data holds.
    std::vector<uint8_t> longObject = h.bytes;
    longObject[h.roofStart + 2 + 2] = 0x7F;
    for (const auto& [what, bytes] : {std::pair{"bad_face", badFace}, std::pair{"long_object", longObject}}) {
        SCOPED_TRACE(what);
        Scene strict, partial;
        const int32_t expected = strict.loadFromMemory(bytes, "house.3ds");
        EXPECT_EQ(partial.loadFromMemory(bytes, "house.3ds", kPartial), expected);
        EXPECT_EQ(partial.loadDiagnostic.text(), strict.loadDiagnostic.text());
        EXPECT_FALSE(partial.cut.has_value());
    }
    Scene scene;
    EXPECT_EQ(scene.loadFromMemory(badFace, "house.3ds", kPartial), ErrorCode::Malformed);
    EXPECT_NE(scene.loadDiagnostic.text().find("names vertex 9"), std::string::npos) << scene.loadDiagnostic.text();
}

// A whole file reads the same with either option.
TEST(PartialRead, WholeFileReadsAsByDefault) {
    const House h = house();
    Scene strict, partial;
    ASSERT_EQ(strict.loadFromMemory(h.bytes, "house.3ds"), ErrorCode::Ok);
    ASSERT_EQ(partial.loadFromMemory(h.bytes, "house.3ds", kPartial), ErrorCode::Ok);
    EXPECT_EQ(meshNames(partial), meshNames(strict));
    EXPECT_EQ(nodeNames(partial), nodeNames(strict));
    for (size_t i = 0; i < strict.meshes.size(); ++i) EXPECT_EQ(partial.meshes[i]->vertices, strict.meshes[i]->vertices);
    EXPECT_FALSE(partial.cut.has_value());
}

// Without a camera: refused by default, loaded with no camera when the caller brings its own.
TEST(PartialRead, WithoutCameraLoadsAFileThatHasNone) {
    testing::SceneParts parts;
    parts.camera = false;
    const std::vector<uint8_t> bytes = testing::sceneFile(parts);
    Scene refused, loaded;
    EXPECT_EQ(refused.loadFromMemory(bytes), ErrorCode::NoCameras);
    ASSERT_EQ(loaded.loadFromMemory(bytes, "", ReadOptions{.withoutCamera = true}), ErrorCode::Ok);
    EXPECT_TRUE(loaded.cameras.empty());
    EXPECT_EQ(loaded.meshes.size(), 1u);
}

struct FailureTextCase {
    const char* what;
    int32_t code;
    LoadDiagnostic diagnostic;
    const char* expected;
};

// What is wrong with the file comes first, the code after it; -1 is not called an internal error.
TEST(LoadFailureText, LeadsWithWhatIsWrongWithTheFile) {
    const FailureTextCase cases[] = {
        {"bad face", ErrorCode::Malformed, {"face 3 names vertex 9 of a mesh with 8 vertices", 0x4120, 1234},
         "face list (0x4120) at offset 1234: face 3 names vertex 9 of a mesh with 8 vertices (code -1)"},
        {"no camera", ErrorCode::NoCameras, {errorMessage(ErrorCode::NoCameras), 0, 0},
         "the file has no camera (QX3DS No Cameras defined!, code 0x0202)"},
        {"cut before the camera", ErrorCode::NoCameras, {"the file is cut short: at offset 0 main chunk", 0, 0},
         "the file is cut short: at offset 0 main chunk (QX3DS No Cameras defined!, code 0x0202)"},
        {"no mesh", ErrorCode::NoObjects, {}, "the file has no triangle mesh (QX3DS No Object defined!, code 0x0203)"},
    };
    for (const FailureTextCase& c : cases) EXPECT_EQ(loadFailureText(c.code, c.diagnostic), c.expected) << c.what;
}

}  // namespace
}  // namespace player

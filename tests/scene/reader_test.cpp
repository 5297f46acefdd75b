// 3DS reader: result codes, chunk walk, conversions and the handlers' edge cases, on files
// written chunk by chunk.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>
#include <ostream>
#include <string>

#include "scene/camera_lens.h"
#include "scene/scene.h"
#include "scene_files.h"

namespace player {
namespace {

using testing::sceneFile;
using testing::SceneParts;
using testing::triangleMesh;

// Every load here passes the name "fixture", so the outcome rests on the bytes alone; the value
// returned is the reader's result code, which the tests compare with ErrorCode values.
int32_t load(Scene& scene, const std::vector<uint8_t>& bytes) { return scene.loadFromMemory(bytes, "fixture"); }

// Builds a whole scene file from the parts with sceneFile and loads it through the overload above;
// parts left at their defaults still give the camera and triangle records that later tests count
// on.
int32_t load(Scene& scene, const SceneParts& parts) { return load(scene, sceneFile(parts)); }

// --- Result codes -------------------------------------------------------------------------

TEST(SceneLoad, MissingFileIsFileNotFound) {
    Scene scene;
    // The directory does not exist, so the file cannot be opened: the load returns FileNotFound
    // before any chunk is read, and the scene keeps no meshes.
    EXPECT_EQ(scene.load("/nonexistent/dir/none.3ds"), ErrorCode::FileNotFound);
    EXPECT_TRUE(scene.meshes.empty());
}

// One row of the code table: which of the camera and the triangle the scene file holds, and the
// code the load must return for that mix.
struct CodeCase {
    const char* what;
    bool camera, triangle;
    int32_t expected;
    // Lets GoogleTest print a failing case by its name rather than as raw bytes.
    friend void PrintTo(const CodeCase& c, std::ostream* os) { *os << c.what; }
};

class SceneLoadCode : public ::testing::TestWithParam<CodeCase> {};

TEST_P(SceneLoadCode, ReturnsTheCodeAndLeavesAnEmptyScene) {
    const CodeCase& c = GetParam();
    SceneParts parts;
    parts.camera = c.camera;
    parts.triangle = c.triangle;
    Scene scene;
    EXPECT_EQ(load(scene, parts), c.expected);
    // Only cases expecting a code other than 0 check for emptiness, and each of them must also
    // leave a diagnostic behind.
    if (c.expected != 0) {
        // Callers that ignore the result go on to prepare and draw: nothing must be there.
        EXPECT_TRUE(scene.cameras.empty());
        EXPECT_TRUE(scene.meshes.empty());
        EXPECT_TRUE(scene.records.empty());
        EXPECT_FALSE(scene.loadDiagnostic.empty());
    }
}

// The neither row shows the order of the checks: with no camera and no mesh the result is
// NoCameras, not NoObjects. The last argument names each instance after its what field.
INSTANTIATE_TEST_SUITE_P(Codes, SceneLoadCode,
                         ::testing::Values(CodeCase{"valid", true, true, ErrorCode::Ok},
                                           CodeCase{"no_camera", false, true, ErrorCode::NoCameras},
                                           CodeCase{"no_mesh", true, false, ErrorCode::NoObjects},
                                           CodeCase{"neither", false, false, ErrorCode::NoCameras}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(SceneLoad, EmptyBufferHasNoCamera) {
    Scene scene;
    // An empty buffer gets no code of its own: with nothing read there is no camera, so it is
    // refused as a file without one.
    EXPECT_EQ(scene.loadFromMemory({}), ErrorCode::NoCameras);
}

TEST(SceneLoad, LoadsFromAFileOnDisk) {
    // The file goes into the directory named by PLAYER_BINARY_DIR, so the test writes its own
    // input and needs no stored file.
    const std::string path = std::string(PLAYER_BINARY_DIR) + "/scene_reader_test.3ds";
    ChunkWriter w;
    w.chunk(ChunkId::Main, [](ChunkWriter& m) {
        m.chunk(ChunkId::EditorData, [](ChunkWriter& e) {
            testing::standardCamera(e);
            e.namedMesh(triangleMesh());
        });
    });
    ASSERT_TRUE(w.writeFile(path));
    Scene scene;
    EXPECT_EQ(scene.load(path), ErrorCode::Ok);
    // A load from disk records the path exactly as it was given.
    EXPECT_EQ(scene.fileName, path);
    EXPECT_EQ(scene.meshes.size(), 1u);
}

// --- Geometry and conversions --------------------------------------------------------------

TEST(SceneLoad, SwapsYAndZAndNegatesV) {
    MeshDesc m = triangleMesh("Quad");
    // File coordinates (x, y, z) come back as (x, z, y): (1, 2, 3) becomes (1, 3, 2), and the same
    // holds for the other two points.
    m.vertices = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    // Only v is negated: u 0.25 stays 0.25, while v 0.75 becomes -0.75.
    m.texCoords = {{0.25f, 0.75f}, {0, 0}, {1, 1}};
    SceneParts parts;
    parts.editor = [&](ChunkWriter& e) { e.namedMesh(m); };
    parts.keyframer = [](ChunkWriter& k) { k.node({.name = "Quad"}); };
    Scene scene;
    ASSERT_EQ(load(scene, parts), ErrorCode::Ok);
    // findMeshByName returns an index into scene.meshes, which is dereferenced here to reach the
    // mesh itself.
    const Mesh& mesh = *scene.meshes[findMeshByName(scene, "Quad")];
    // Identity mesh matrix and zero pivot: the node-space move keeps the vertices.
    EXPECT_EQ(mesh.vertices[0], Vector(1, 3, 2));
    EXPECT_EQ(mesh.vertices[1], Vector(4, 6, 5));
    EXPECT_EQ(mesh.vertices[2], Vector(7, 9, 8));
    ASSERT_EQ(mesh.texCoordCount, 3);
    EXPECT_EQ(mesh.texCoords[0].u, 0.25f);
    EXPECT_EQ(mesh.texCoords[0].v, -0.75f);
}

TEST(SceneLoad, MeshMatrixIsStoredWithYAndZSwappedInRowsAndColumns) {
    MeshDesc m = triangleMesh("M");
    // Twelve floats in file order: the X, Y and Z axis rows, then the origin.
    m.meshMatrix = std::array<float, 12>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    SceneParts parts;
    parts.editor = [&](ChunkWriter& e) { e.namedMesh(m); };
    Scene scene;
    ASSERT_EQ(load(scene, parts), ErrorCode::Ok);
    // Index 1: the scene file's own triangle is read first, and the mesh from parts.editor after
    // it.
    const Matrix& mm = scene.meshes[1]->meshMatrix;
    // Each row has its y and z swapped, and the Y and Z rows trade places: file row Z (7, 8, 9)
    // becomes the second row (7, 9, 8, 0), file row Y (4, 5, 6) the third, and the origin (10, 11,
    // 12) the last row (10, 12, 11, 1).
    const float expected[16] = {1, 3, 2, 0, 7, 9, 8, 0, 4, 6, 5, 0, 10, 12, 11, 1};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(mm[i], expected[i]) << "element " << i;
}

struct NodeSpaceCase {
    const char* what;
    std::array<float, 12> meshMatrix;  // file rows X, Y, Z, origin
    // The pivot as written in the node, in file axes.
    Vector filePivot;
    Vector fileVertex;
    // The vertex after the load, in Y-up axes and after the move into node space.
    Vector expectedVertex;
    // The node's pivot after the load, also in Y-up axes.
    Vector expectedPivot;
    friend void PrintTo(const NodeSpaceCase& c, std::ostream* os) { *os << c.what; }
};

class MeshIntoNodeSpace : public ::testing::TestWithParam<NodeSpaceCase> {};

TEST_P(MeshIntoNodeSpace, MovesVerticesByTheInverseMeshMatrixAndPivot) {
    const NodeSpaceCase& c = GetParam();
    MeshDesc m = triangleMesh("Body");
    m.vertices[0] = c.fileVertex;
    m.meshMatrix = c.meshMatrix;
    SceneParts parts;
    parts.editor = [&](ChunkWriter& e) { e.namedMesh(m); };
    // The node names the mesh, so both its pivot and the mesh matrix act on the vertex.
    parts.keyframer = [&](ChunkWriter& k) { k.node({.id = 0, .name = "Body", .pivot = c.filePivot}); };
    Scene scene;
    ASSERT_EQ(load(scene, parts), ErrorCode::Ok);
    // Compared within a tolerance because the inverse matrix is computed in floating point.
    EXPECT_TRUE(nearlyEqual(scene.meshes[1]->vertices[0], c.expectedVertex, 1e-5f));
    EXPECT_TRUE(nearlyEqual(scene.nodes[0]->pivot, c.expectedPivot, 1e-6f));
}

// In the rotated case the axes are orthonormal, so the inverse is the transpose, and the file
// vertex (0, 1, 0) becomes its dot products with the three axis rows, (1, 0, 0), which the y and z
// swap leaves as it is.
INSTANTIATE_TEST_SUITE_P(
    Cases, MeshIntoNodeSpace,
    ::testing::Values(
        NodeSpaceCase{"identity_keeps_vertices", {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, {0, 0, 0},
                      {1, 2, 3}, {1, 3, 2}, {0, 0, 0}},
        // (v - T) R^-1 - pivot in Y-up terms: (11, 33, 22) - (10, 30, 20) - (0.5, 0, 0).
        NodeSpaceCase{"translated_with_pivot", {1, 0, 0, 0, 1, 0, 0, 0, 1, 10, 20, 30}, {0.5f, 0, 0},
                      {11, 22, 33}, {0.5f, 3, 2}, {0.5f, 0, 0}},
        // X axis reversed: the determinant is negative. Pivot x negated to -0.5; the vertex
        // becomes (-1, 3, 2) - (-0.5, 0, 0) = (-0.5, 3, 2) and then has its x negated.
        NodeSpaceCase{"mirrored", {-1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, {0.5f, 0, 0}, {1, 2, 3},
                      {0.5f, 3, 2}, {-0.5f, 0, 0}},
        // 90 degrees about the file's z axis: X axis (0, 1, 0), Y axis (-1, 0, 0).
        NodeSpaceCase{"rotated", {0, 1, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0}, {0, 0, 0}, {0, 1, 0},
                      {1, 0, 0}, {0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(SceneLoad, MeshWithoutMeshMatrixKeepsFiniteVertices) {
    MeshDesc m = triangleMesh("NoMatrix");
    // No mesh matrix chunk is written at all; the node below still names the mesh, and the
    // vertices it ends up with must be finite.
    m.meshMatrix.reset();
    m.vertices[1] = {4, 5, 6};
    SceneParts parts;
    parts.editor = [&](ChunkWriter& e) { e.namedMesh(m); };
    parts.keyframer = [](ChunkWriter& k) { k.node({.name = "NoMatrix"}); };
    Scene scene;
    ASSERT_EQ(load(scene, parts), ErrorCode::Ok);
    // (4, 5, 6) comes back as (4, 6, 5), just as it would with an identity matrix.
    EXPECT_EQ(scene.meshes[1]->vertices[1], Vector(4, 6, 5));
}

TEST(SceneLoad, UnknownChunkBetweenVertexAndFaceListIsSkipped) {
    ChunkWriter w;
    w.chunk(ChunkId::Main, [](ChunkWriter& m) {
        m.chunk(ChunkId::EditorData, [](ChunkWriter& e) {
            testing::standardCamera(e);
            e.chunk(ChunkId::NamedObject, [](ChunkWriter& o) {
                o.name("Flagged");
                o.chunk(ChunkId::TriangleMesh, [](ChunkWriter& t) {
                    const Vector v[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
                    t.vertexList(v);
                    // A chunk with an id the test treats as unknown, holding a count and four zero
                    // words; the face list after it must still be found, so the walk has to step
                    // over the chunk's whole body.
                    t.chunk(0x4111, [](ChunkWriter& f) { f.u16(4).u16(0).u16(0).u16(0).u16(0); });
                    const FaceDesc faces[] = {{0, 1, 2, 7}, {1, 3, 2, 0}};
                    t.faceList(faces);
                });
            });
        });
    });
    Scene scene;
    ASSERT_EQ(load(scene, w.bytes()), ErrorCode::Ok);
    const Mesh& mesh = *scene.meshes[0];
    ASSERT_EQ(mesh.faceCount, 2);
    EXPECT_EQ(mesh.faces[1].vertexA, 1);
    EXPECT_EQ(mesh.faces[1].vertexB, 3);
    EXPECT_EQ(mesh.faces[1].vertexC, 2);
    // The fourth value of each face desc is its flags word, kept exactly as written: 7 on the
    // first face.
    EXPECT_EQ(mesh.faces[0].faceFlags, 7);
}

TEST(SceneLoad, CameraRangeSubChunksAreSkipped) {
    ChunkWriter w;
    w.chunk(ChunkId::Main, [](ChunkWriter& m) {
        m.chunk(ChunkId::EditorData, [](ChunkWriter& e) {
            e.namedCamera("Cam", {1, 2, 3}, {4, 5, 6}, 7.5f, 40.0f,
                          [](ChunkWriter& c) { c.chunk(0x4720, [](ChunkWriter& r) { r.f32(1).f32(1000); }); });
            e.namedMesh(triangleMesh("After"));
        });
    });
    Scene scene;
    ASSERT_EQ(load(scene, w.bytes()), ErrorCode::Ok);
    const Camera& cam = *scene.cameras[0];
    EXPECT_EQ(cam.name, "Cam");
    // Position and target are swapped like vertices, while roll and lens are kept as written.
    EXPECT_EQ(cam.position, Vector(1, 3, 2));
    EXPECT_EQ(cam.target, Vector(4, 6, 5));
    EXPECT_EQ(cam.roll, 7.5f);
    EXPECT_EQ(cam.lens, 40.0f);
    EXPECT_EQ(scene.meshes[0]->name, "After");
}

TEST(SceneLoad, NameOf79CharactersNeedsNoTerminator) {
    const std::string longName(79, 'N');
    ChunkWriter w;
    w.chunk(ChunkId::Main, [&](ChunkWriter& m) {
        m.chunk(ChunkId::EditorData, [&](ChunkWriter& e) {
            testing::standardCamera(e);
            e.chunk(ChunkId::NamedObject, [&](ChunkWriter& o) {
                o.text(longName);  // no zero byte: the mesh chunk follows at once
                o.chunk(ChunkId::TriangleMesh, [](ChunkWriter& t) {
                    const Vector v[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
                    t.vertexList(v);
                });
            });
        });
    });
    Scene scene;
    ASSERT_EQ(load(scene, w.bytes()), ErrorCode::Ok);
    EXPECT_EQ(scene.meshes[0]->name, longName);
    // Three vertices read show that the mesh chunk right after the unterminated name was found,
    // not swallowed into the name.
    EXPECT_EQ(scene.meshes[0]->vertexCount, 3);
}

TEST(SceneLoad, SecondVertexListReplacesTheFirst) {
    ChunkWriter w;
    w.chunk(ChunkId::Main, [](ChunkWriter& m) {
        m.chunk(ChunkId::EditorData, [](ChunkWriter& e) {
            testing::standardCamera(e);
            e.chunk(ChunkId::NamedObject, [](ChunkWriter& o) {
                o.name("Twice");
                o.chunk(ChunkId::TriangleMesh, [](ChunkWriter& t) {
                    const Vector a[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
                    const Vector b[] = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {2, 2, 0}};
                    t.vertexList(a);
                    // The second list, of four points, replaces the first; the face below uses
                    // index 3, which only the second list has.
                    t.vertexList(b);
                    const FaceDesc faces[] = {{1, 3, 2, 0}};
                    t.faceList(faces);
                });
            });
        });
    });
    Scene scene;
    ASSERT_EQ(load(scene, w.bytes()), ErrorCode::Ok);
    EXPECT_EQ(scene.meshes[0]->vertexCount, 4);
    // Normals are sized from the list that is kept: four, not three.
    EXPECT_EQ(scene.meshes[0]->normals.size(), 4u);
    // The second list's fourth point, (2, 2, 0), with y and z swapped.
    EXPECT_EQ(scene.meshes[0]->vertices[3], Vector(2, 0, 2));
}

// --- Walk ----------------------------------------------------------------------------------

TEST(SceneWalk, ZeroLengthChunkEndsItsLevel) {
    ChunkWriter w;
    w.chunk(ChunkId::Main, [](ChunkWriter& m) {
        m.chunk(ChunkId::EditorData, [](ChunkWriter& e) {
            testing::standardCamera(e);
            e.namedMesh(triangleMesh("Seen"));
            // A chunk header whose length is 0: the editor level stops there, so the mesh written
            // after it is never read.
            e.beginWithLength(0x4000, 0).end();
            e.namedMesh(triangleMesh("Unseen"));
        });
        m.chunk(ChunkId::KeyFramer, [](ChunkWriter& k) { k.keyFrameSegment(0, 90); });
    });
    Scene scene;
    ASSERT_EQ(load(scene, w.bytes()), ErrorCode::Ok);
    EXPECT_EQ(scene.meshes.size(), 1u);
    EXPECT_EQ(scene.meshes[0]->name, "Seen");
    EXPECT_EQ(scene.lastFrame, 90);  // the main level went on after the editor data
}

TEST(SceneWalk, TreeCutShortAtTheEndOfTheFileEndsTheWalk) {
    ChunkWriter w;
    w.chunk(ChunkId::Main, [](ChunkWriter& m) {
        m.chunk(ChunkId::EditorData, [](ChunkWriter& e) {
            testing::standardCamera(e);
            e.namedMesh(triangleMesh());
            e.chunk(0x0100, [](ChunkWriter& s) { s.f32(1); });  // master scale, unknown here
        });
    });
    // The master scale chunk is 6 header bytes plus a 4-byte float, so cutting 7 leaves only 3
    // bytes of its header.
    const size_t full = w.size();
    w.truncate(full - 7);  // inside the last chunk's header: lengths above now run past the file
    Scene scene;
    // The walk stops where the header runs out, and the load still succeeds with the mesh that was
    // read before the cut.
    EXPECT_EQ(load(scene, w.bytes()), ErrorCode::Ok);
    EXPECT_EQ(scene.meshes.size(), 1u);
}

TEST(SceneWalk, ChunkRunningPastItsParentIsHandledAndEndsTheParent) {
    // The mesh's named object claims 4 bytes beyond the editor data, which ends with it: the
    // object is still read, and the main level goes on at the editor data's end.
    ChunkWriter w;
    w.chunk(ChunkId::Main, [](ChunkWriter& m) {
        m.chunk(ChunkId::EditorData, [](ChunkWriter& e) {
            testing::standardCamera(e);
            ChunkWriter inner;
            // The mesh is written into a separate writer so that its bytes can be edited before
            // they go into the editor data.
            inner.namedMesh(triangleMesh("Long"));
            std::vector<uint8_t> b = inner.bytes();
            const uint32_t longer = static_cast<uint32_t>(b.size()) + 4;
            // Chunk lengths follow the 2-byte id and are little-endian, so bytes 2 to 5 take the
            // new length, low byte first.
            for (int i = 0; i < 4; ++i) b[2 + i] = static_cast<uint8_t>(longer >> (8 * i));
            // raw places the edited bytes exactly as they are, last in the editor data.
            e.raw(b);
        });
        m.chunk(ChunkId::KeyFramer, [](ChunkWriter& k) { k.keyFrameSegment(5, 25); });
    });
    Scene scene;
    ASSERT_EQ(load(scene, w.bytes()), ErrorCode::Ok);
    EXPECT_EQ(scene.meshes[0]->name, "Long");
    // Frames 5 and 25 show that the key-framer chunk after the editor data was still read.
    EXPECT_EQ(scene.firstFrame, 5);
    EXPECT_EQ(scene.lastFrame, 25);
}

struct ChunkLengthCase {
    uint32_t length;
    bool mainChunk;      // the length is the main chunk's; else that of a named object in the editor data
    int32_t expected;    // the load's result
    int32_t meshes;      // meshes read when it loads
    int32_t lastFrame;   // from the segment after the editor data, when it loads
};

class ChunkLength : public ::testing::TestWithParam<ChunkLengthCase> {};

// Lengths below the header's 6 bytes and lengths negative as signed 32-bit numbers end their
// level; a length running past the end of the file is read up to the file's end.
TEST_P(ChunkLength, EndsItsLevelOrRunsToTheFilesEnd) {
    const ChunkLengthCase& c = GetParam();
    ChunkWriter w;
    // In the main case the main chunk's header carries the case's length; in the nested case the
    // main chunk begins normally, and the length goes into the second mesh's named object instead.
    if (c.mainChunk)
        w.beginWithLength(static_cast<uint16_t>(ChunkId::Main), c.length);
    else
        w.begin(ChunkId::Main);
    w.chunk(ChunkId::EditorData, [&](ChunkWriter& e) {
        testing::standardCamera(e);
        e.namedMesh(triangleMesh("First"));
        // The main case writes the second mesh unchanged, since the odd length already sits in the
        // main header.
        if (c.mainChunk) {
            e.namedMesh(triangleMesh("Second"));
            return;
        }
        ChunkWriter odd;
        odd.namedMesh(triangleMesh("Second"));
        std::vector<uint8_t> b = odd.bytes();
        // Writes the case's length over bytes 2 to 5, after the 2-byte id, low byte first.
        for (int i = 0; i < 4; ++i) b[2 + i] = static_cast<uint8_t>(c.length >> (8 * i));
        e.raw(b);
    });
    w.chunk(ChunkId::KeyFramer, [](ChunkWriter& k) { k.keyFrameSegment(0, 77); });
    w.end();
    Scene scene;
    ASSERT_EQ(load(scene, w.bytes()), c.expected) << scene.loadDiagnostic.text();
    // A refused load has nothing further to compare.
    if (c.expected != ErrorCode::Ok) return;
    EXPECT_EQ(scene.meshes.size(), static_cast<size_t>(c.meshes));
    EXPECT_EQ(scene.lastFrame, c.lastFrame);
}

std::vector<ChunkLengthCase> chunkLengthCases() {
    std::vector<ChunkLengthCase> cases;
    // Nine cases for each level, eighteen in all; the ninth uses 0x7FFFFFFF, which is positive as
    // a signed 32-bit number yet far beyond the file, so it takes the read-to-the-end path.
    for (const bool mainChunk : {true, false}) {
        // Nested: the level of the editor data ends after the first mesh; the main level goes on.
        const ChunkLengthCase ends = mainChunk ? ChunkLengthCase{0, true, ErrorCode::NoCameras, 0, 0}
                                               : ChunkLengthCase{0, false, ErrorCode::Ok, 1, 77};
        // Each of these eight lengths shares the outcome in ends, with only the length field
        // changed.
        for (uint32_t length : {0u, 1u, 2u, 3u, 4u, 5u, 0x80000000u, 0xFFFFFFFFu}) {
            ChunkLengthCase c = ends;
            c.length = length;
            cases.push_back(c);
        }
        // Past the end of the file: read to the file's end, the segment seen once either way.
        cases.push_back({0x7FFFFFFFu, mainChunk, ErrorCode::Ok, 2, 77});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Lengths, ChunkLength, ::testing::ValuesIn(chunkLengthCases()), [](const auto& info) {
    // Forty bytes is ample: the longest name, nested_0xFFFFFFFF, has 17 characters.
    char name[40];
    std::snprintf(name, sizeof name, "%s_0x%X", info.param.mainChunk ? "main" : "nested", info.param.length);
    return std::string(name);
});

// A file that ends before its camera says so, with the code of a file without one.
TEST(SceneWalk, FileCutShortSaysSoWithTheNoCameraCode) {
    ChunkWriter w;
    w.chunk(ChunkId::Main, [](ChunkWriter& m) {
        m.chunk(ChunkId::EditorData, [](ChunkWriter& e) {
            e.namedMesh(triangleMesh());
            // The camera is written after the mesh, so bytes cut from the end come out of the
            // camera first.
            testing::standardCamera(e);
        });
    });
    const std::vector<uint8_t> whole = w.bytes();
    // Each case pairs its bytes with a phrase the diagnostic must contain; the header case keeps 3
    // bytes, half of a 6-byte chunk header.
    const struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* says;
    } cases[] = {
        {"empty", {}, "the file is empty"},
        {"inside the main header", {whole.begin(), whole.begin() + 3}, "the file is cut short: at offset 0 a chunk header"},
        {"before the camera", {whole.begin(), whole.end() - 40}, "the file is cut short: at offset 0 main chunk"},
        {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}, "not a 3DS file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene scene;
        // Every case returns the no-camera code, and only the diagnostic tells them apart.
        EXPECT_EQ(load(scene, c.bytes), ErrorCode::NoCameras);
        EXPECT_NE(scene.loadDiagnostic.text().find(c.says), std::string::npos) << scene.loadDiagnostic.text();
    }
    // A whole file without a camera keeps the plain message, also when a map's file name, whose
    // bytes the counting pass walks as chunks, reads as a chunk claiming more than the file holds
    // ("Pl" then "atin": 0x6C50 claiming 1852404833 bytes).
    for (const char* map : {"", "Plating.bmp"}) {
        SCOPED_TRACE(map);
        ChunkWriter noCamera;
        noCamera.chunk(ChunkId::Main, [map](ChunkWriter& m) {
            m.chunk(ChunkId::EditorData, [map](ChunkWriter& e) {
                // With an empty map name no material is written at all, so that run checks the
                // plain file.
                if (*map != '\0') e.material({.name = "Hull", .diffuse = Fcol(1, 1, 1), .textureMap = map});
                e.namedMesh(triangleMesh());
            });
        });
        Scene scene;
        EXPECT_EQ(load(scene, noCamera.bytes()), ErrorCode::NoCameras);
        // The text must be exactly the stock no-camera message, with nothing in it about a cut.
        EXPECT_EQ(scene.loadDiagnostic.text(), errorMessage(ErrorCode::NoCameras));
    }
}

// --- Materials -----------------------------------------------------------------------------

struct MaterialValueCase {
    const char* what;
    ChunkWriter::Body block;  // the chunks after the material name
    Fcol diffuse;
    float transparency;
    friend void PrintTo(const MaterialValueCase& c, std::ostream* os) { *os << c.what; }
};

class MaterialValues : public ::testing::TestWithParam<MaterialValueCase> {};

TEST_P(MaterialValues, ConvertColoursAndPercentages) {
    const MaterialValueCase& c = GetParam();
    SceneParts parts;
    // editorFirst places the material block in the editor data; it is the only material, so it
    // sits at index 0.
    parts.editorFirst = [&](ChunkWriter& e) {
        e.chunk(ChunkId::MaterialBlock, [&](ChunkWriter& b) {
            b.chunk(ChunkId::MaterialName, [](ChunkWriter& n) { n.name("Paint"); });
            // The case's chunks follow the name inside the same material block.
            c.block(b);
        });
    };
    Scene scene;
    ASSERT_EQ(load(scene, parts), ErrorCode::Ok);
    ASSERT_EQ(scene.materials.size(), 1u);
    // The expected values are ones the conversions reach exactly, so they are compared without a
    // tolerance.
    EXPECT_EQ(scene.materials[0]->diffuseColor, c.diffuse);
    EXPECT_EQ(scene.materials[0]->transparency, c.transparency);
}

// Worked values: 255 / 256 is 0.99609375 and 128 / 256 is 0.5; the percentage 0x01C8 has the low
// byte 0xC8, 200, which read as signed is -56; float colours and percentages pass through even
// outside 0 to 1 or 0 to 100.
INSTANTIATE_TEST_SUITE_P(
    Cases, MaterialValues,
    ::testing::Values(
        MaterialValueCase{"color24_divides_by_256",
                          [](ChunkWriter& b) { b.chunk(ChunkId::MaterialDiffuse, [](ChunkWriter& c) { c.color24(255, 128, 0); }); },
                          {0.99609375f, 0.5f, 0.0f}, 0.0f},
        MaterialValueCase{"color_f32_as_read",
                          [](ChunkWriter& b) { b.chunk(ChunkId::MaterialDiffuse, [](ChunkWriter& c) { c.colorF32({0.1f, 2.5f, -1.0f}); }); },
                          {0.1f, 2.5f, -1.0f}, 0.0f},
        MaterialValueCase{"percent_int_100",
                          [](ChunkWriter& b) { b.chunk(ChunkId::MaterialTransparency, [](ChunkWriter& c) { c.percentInt(100); }); },
                          {0, 0, 0}, 100.0f},
        MaterialValueCase{"percent_int_reads_the_low_byte_signed",
                          [](ChunkWriter& b) { b.chunk(ChunkId::MaterialTransparency, [](ChunkWriter& c) { c.percentInt(0x01C8); }); },
                          {0, 0, 0}, -56.0f},
        MaterialValueCase{"percent_f32_as_read",
                          [](ChunkWriter& b) { b.chunk(ChunkId::MaterialTransparency, [](ChunkWriter& c) { c.percentF32(37.25f); }); },
                          {0, 0, 0}, 37.25f},
        // A colour chunk without a recognised sub-chunk copies the colour read before it.
        MaterialValueCase{"colour_without_sub_chunk_keeps_scratch",
                          [](ChunkWriter& b) {
                              // The ambient colour 0, 64, 128 is read first: divided by 256, it
                              // gives (0, 0.25, 0.5).
                              b.chunk(ChunkId::MaterialAmbient, [](ChunkWriter& c) { c.color24(0, 64, 128); });
                              // The diffuse chunk holds only a sub-chunk that is not read as a
                              // colour, so diffuse ends up with the ambient values read just
                              // before it.
                              b.chunk(ChunkId::MaterialDiffuse, [](ChunkWriter& c) { c.chunk(0x0012, [](ChunkWriter& g) { g.u8(1).u8(2).u8(3); }); });
                          },
                          {0.0f, 0.25f, 0.5f}, 0.0f}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(SceneLoad, EqualMapNamesShareOneTextureEntry) {
    SceneParts parts;
    parts.editorFirst = [](ChunkWriter& e) {
        e.material({.name = "A", .textureMap = "BRICK.JPG"});
        // Material B repeats A's map name and adds a reflection map, which gets the next entry,
        // index 1.
        e.material({.name = "B", .textureMap = "BRICK.JPG", .reflectionMap = "SKY.JPG"});
        e.material({.name = "C", .textureMap = "brick.jpg"});  // another case: another file
    };
    Scene scene;
    ASSERT_EQ(load(scene, parts), ErrorCode::Ok);
    // Three entries: BRICK.JPG, SKY.JPG and brick.jpg, in the order they are first named.
    ASSERT_EQ(scene.textures.size(), 3u);
    ASSERT_EQ(scene.textures.size(), 3u);
    const Material& a = *scene.materials[0];
    const Material& b = *scene.materials[1];
    const Material& c = *scene.materials[2];
    // A and B point to one shared texture entry, not to two equal ones.
    EXPECT_EQ(a.textureMap, b.textureMap);
    EXPECT_EQ(a.textureMap->index, 0);
    EXPECT_EQ(a.textureMap->fileName, "BRICK.JPG");
    EXPECT_EQ(b.reflectionMap->index, 1);
    EXPECT_EQ(c.textureMap->index, 2);
    EXPECT_EQ(c.textureMap->fileName, "brick.jpg");
    EXPECT_EQ(c.reflectionMap, nullptr);
    for (int i = 0; i < 3; ++i) {
        // Each entry's index is its place in scene.textures, and textureName is still 0 after a
        // load.
        EXPECT_EQ(scene.textures[i]->index, i);
        EXPECT_EQ(scene.textures[i]->textureName, 0u);
    }
}

TEST(SceneLoad, MapWithoutFileNameLeavesTheMapUnset) {
    SceneParts parts;
    parts.editorFirst = [](ChunkWriter& e) {
        e.chunk(ChunkId::MaterialBlock, [](ChunkWriter& b) {
            b.chunk(ChunkId::MaterialName, [](ChunkWriter& n) { n.name("Bare"); });
            // The map chunk holds only a percentage and no file name sub-chunk.
            b.chunk(ChunkId::TextureMap, [](ChunkWriter& m) { m.percentInt(100); });
        });
    };
    Scene scene;
    ASSERT_EQ(load(scene, parts), ErrorCode::Ok);
    EXPECT_EQ(scene.materials[0]->textureMap, nullptr);
    // With no name, no entry is added to textures either.
    EXPECT_TRUE(scene.textures.empty());
}

TEST(SceneLoad, MaterialGroupsGiveEachFaceItsMaterial) {
    MeshDesc m = triangleMesh("Two");
    m.vertices.push_back({1, 1, 0});
    m.faces.push_back({1, 3, 2, 0});
    m.faces.push_back({0, 3, 2, 0});
    // Three faces, each in one group; Missing names no material in the file.
    m.groups = {{"Red", {0}}, {"Blue", {1}}, {"Missing", {2}}};
    // One smoothing word per face; the top bit set on the third face must survive in the full 32
    // bits.
    m.smoothing = {1, 2, 0x80000000u};
    SceneParts parts;
    parts.editorFirst = [](ChunkWriter& e) {
        e.material({.name = "Red"});
        e.material({.name = "Blue"});
    };
    parts.editor = [&](ChunkWriter& e) { e.namedMesh(m); };
    Scene scene;
    ASSERT_EQ(load(scene, parts), ErrorCode::Ok);
    // This mesh comes after the scene file's own triangle.
    const Mesh& mesh = *scene.meshes[1];
    EXPECT_EQ(mesh.faces[0].material, scene.materials[0]);
    EXPECT_EQ(mesh.faces[1].material, scene.materials[1]);
    EXPECT_EQ(mesh.faces[2].material, nullptr);  // a name matching no material sets nothing
    EXPECT_EQ(mesh.material, scene.materials[1]);  // the last group that matched
    EXPECT_EQ(mesh.faces[2].smoothingGroup, 0x80000000u);
}

TEST(SceneLoad, AmbientChunkGivesAFixedGrey) {
    for (bool withAmbient : {false, true}) {
        SceneParts parts;
        // The chunk's colour (1, 0, 0.5) does not reach the scene, which gets a fixed 0.4 grey
        // instead.
        if (withAmbient) parts.editorFirst = [](ChunkWriter& e) { e.ambientLight({1.0f, 0.0f, 0.5f}); };
        Scene scene;
        ASSERT_EQ(load(scene, parts), ErrorCode::Ok);
        // Without the chunk the ambient colour is black, yet scene.ambient still exists to be
        // compared.
        const Fcol expected = withAmbient ? Fcol(0.4f, 0.4f, 0.4f) : Fcol(0, 0, 0);
        EXPECT_EQ(scene.ambient->color, expected) << "with ambient chunk: " << withAmbient;
        // The camera and the triangle are two records; the ambient chunk adds a third, and since
        // editorFirst writes it, it comes first.
        EXPECT_EQ(scene.records.size(), withAmbient ? 3u : 2u);
        if (withAmbient) {
            EXPECT_EQ(scene.records[0]->kind, RecordKind::AmbientLight);
        }
    }
}

TEST(SceneLoad, LightTakesItsFirstSubChunkAsColour) {
    SceneParts parts;
    parts.editor = [](ChunkWriter& e) {
        // The colour is the light's first sub-chunk, and the spotlight and range chunks follow it.
        e.namedLight("Lamp", {1, 2, 3}, {0.5f, 0.25f, 1.0f}, [](ChunkWriter& l) {
            // The spotlight's target point, then hotspot 30 and falloff 45.
            l.chunk(ChunkId::Spotlight, [](ChunkWriter& s) { s.point({4, 5, 6}).f32(30).f32(45); });
            l.chunk(ChunkId::LightOuterRange, [](ChunkWriter& r) { r.f32(900); });
        });
    };
    Scene scene;
    ASSERT_EQ(load(scene, parts), ErrorCode::Ok);
    const Light& light = *scene.lights[0];
    EXPECT_EQ(light.name, "Lamp");
    EXPECT_EQ(light.position, Vector(1, 3, 2));
    EXPECT_EQ(light.color, Fcol(0.5f, 0.25f, 1.0f));
    // The spot target is swapped like the position: (4, 5, 6) becomes (4, 6, 5).
    EXPECT_EQ(light.spotTarget, Vector(4, 6, 5));
    EXPECT_EQ(light.hotspot, 30.0f);
    EXPECT_EQ(light.falloff, 45.0f);
    EXPECT_EQ(light.outerRange, 900.0f);
}

// --- Cameras -------------------------------------------------------------------------------

TEST(CameraLens, StockLensesUseTheTableOthersTheFormula) {
    const struct {
        float lens, fov;
    } cases[] = {{15, 115}, {20, 94.28571f}, {24, 84}, {28, 76.36364f}, {35, 63}, {50, 46},
                 {85, 28}, {135, 18}, {200, 12}, {40, 60}, {100, 24}};
    // Checked within 4 ulps. 40 and 100 give 60 and 24, both 2400 divided by the lens, while 50
    // gives 46 rather than 48, and 15 gives 115 rather than 160.
    for (const auto& c : cases) EXPECT_FLOAT_EQ(lensToFieldOfView(c.lens), c.fov) << "lens " << c.lens;
}

TEST(SceneLoad, CameraFieldOfViewComesFromItsLens) {
    for (float lens : {50.0f, 40.0f}) {
        ChunkWriter w;
        w.chunk(ChunkId::Main, [&](ChunkWriter& m) {
            m.chunk(ChunkId::EditorData, [&](ChunkWriter& e) {
                e.namedCamera("Cam", {0, 0, 0}, {0, 1, 0}, 0, lens);
                e.namedMesh(triangleMesh());
            });
        });
        Scene scene;
        ASSERT_EQ(load(scene, w.bytes()), ErrorCode::Ok);
        // The loader fills fieldOfView from the lens, so the two lenses give 46 and 60, the same
        // as in the lens test.
        EXPECT_FLOAT_EQ(scene.cameras[0]->fieldOfView, lens == 50.0f ? 46.0f : 60.0f);
    }
}

// --- Key-frame data ------------------------------------------------------------------------

TEST(SceneKeyFrames, NodeNamingAMeshGetsPerVertexArrays) {
    MeshDesc m = triangleMesh("Body");
    // A fourth vertex, so the per-vertex arrays must follow the mesh's count of 4.
    m.vertices.push_back({5, 5, 5});
    SceneParts parts;
    parts.editor = [&](ChunkWriter& e) { e.namedMesh(m); };
    parts.keyframer = [](ChunkWriter& k) {
        k.keyFrameSegment(0, 100);
        k.node({.id = 0, .name = "Body"});
        // The camera node and the target node both name Camera01, and both resolve to the scene
        // file's camera below.
        k.node({.tag = ChunkId::CameraNode, .id = 1, .name = "Camera01"});
        k.node({.tag = ChunkId::TargetNode, .id = 2, .name = "Camera01"});
    };
    Scene scene;
    ASSERT_EQ(load(scene, parts), ErrorCode::Ok);
    EXPECT_EQ(scene.firstFrame, 0);
    EXPECT_EQ(scene.lastFrame, 100);
    ASSERT_EQ(scene.nodes.size(), 3u);
    const SceneObject& body = *scene.nodes[0];
    EXPECT_EQ(body.record, scene.meshes[1]);
    EXPECT_EQ(body.kind, NodeKind::Object);
    EXPECT_EQ(body.vertexStates.size(), 4u);
    EXPECT_EQ(body.eyeNormals.size(), 4u);
    // The first vertex state starts with frameStamp 0.
    EXPECT_EQ(body.vertexStates[0].frameStamp, 0);
    // A camera node and its target node point to the same Camera.
    EXPECT_EQ(scene.nodes[1]->record, scene.cameras[0]);
    EXPECT_EQ(scene.nodes[2]->record, scene.cameras[0]);
    EXPECT_EQ(scene.cameraNodes[0], scene.nodes[1]);
    EXPECT_EQ(scene.targetNodes[0], scene.nodes[2]);
    // Only an object node naming a mesh gets vertex states; the camera node has none.
    EXPECT_TRUE(scene.nodes[1]->vertexStates.empty());
}

TEST(SceneKeyFrames, TopLevelNodeBecomesAChildOfRoot) {
    SceneParts parts;
    parts.keyframer = [](ChunkWriter& k) {
        k.node({.id = 0, .name = "Tri"});
        // parent = 0 refers to the node whose id is 0.
        k.node({.id = 1, .name = "Tri", .parent = 0});
    };
    Scene scene;
    ASSERT_EQ(load(scene, parts), ErrorCode::Ok);
    // A node written without a parent gets 0xFFFF as its parent id and hangs under scene.root.
    EXPECT_EQ(scene.nodes[0]->parentId, 0xFFFF);
    EXPECT_EQ(scene.root.firstChild, scene.nodes[0]);
    EXPECT_EQ(scene.nodes[0]->firstChild, scene.nodes[1]);
    // It is root's only child, so it has no next sibling.
    EXPECT_EQ(scene.nodes[0]->nextSibling, nullptr);
}

TEST(SceneKeyFrames, DummyTakesItsInstanceName) {
    SceneParts parts;
    parts.keyframer = [](ChunkWriter& k) {
        // A node named $$$DUMMY gets a Dummy record, which is named after its instance name.
        k.node({.id = 0, .name = "$$$DUMMY", .instanceName = "Hinge", .pivot = Vector(1, 2, 3)});
    };
    Scene scene;
    ASSERT_EQ(load(scene, parts), ErrorCode::Ok);
    ASSERT_EQ(scene.records.size(), 3u);  // camera, triangle, and the dummy counted by the first pass
    // recordAs returns null when the record is not a Dummy, so the ASSERT below guards the
    // dereferences that follow.
    const Dummy* dummy = recordAs<Dummy>(scene.records[2]);
    ASSERT_NE(dummy, nullptr);
    EXPECT_EQ(dummy->name, "Hinge");
    // The dummy carries the identity matrix.
    EXPECT_EQ(dummy->matrix, identityMatrix());
    EXPECT_EQ(scene.nodes[0]->record, dummy);
    EXPECT_EQ(scene.nodes[0]->name, "Hinge");
    EXPECT_EQ(findNodeByName(scene, "Hinge"), 0);
    // The pivot is swapped like a vertex: (1, 2, 3) becomes (1, 3, 2).
    EXPECT_EQ(scene.nodes[0]->pivot, Vector(1, 3, 2));
}

TEST(SceneKeyFrames, InstanceNameRenamesTheLastRecordNotTheNodesOwn) {
    SceneParts parts;
    // The light is read after the scene file's triangle, so it is the last record read.
    parts.editor = [](ChunkWriter& e) { e.namedLight("Lamp", {0, 0, 0}, {1, 1, 1}); };
    parts.keyframer = [](ChunkWriter& k) { k.node({.id = 0, .name = "Tri", .instanceName = "Copy"}); };
    Scene scene;
    ASSERT_EQ(load(scene, parts), ErrorCode::Ok);
    // The node takes the instance name and still points to the triangle named Tri, yet the rename
    // lands on the light.
    EXPECT_EQ(scene.nodes[0]->name, "Copy");
    EXPECT_EQ(scene.nodes[0]->record, scene.meshes[0]);
    EXPECT_EQ(scene.meshes[0]->name, "Tri");
    EXPECT_EQ(scene.lights[0]->name, "Copy");
}

// Two nodes name the triangle (the record read last), each with an instance name. The
// player's read renames the triangle at the first, so the second finds nothing; a read whose
// instance names name their nodes places the triangle at both, and a dummy still takes its name.
TEST(SceneKeyFrames, InstanceNamesNamingTheirNodesLeaveEveryRecordNamed) {
    SceneParts parts;
    parts.keyframer = [](ChunkWriter& k) {
        k.node({.id = 0, .name = "Tri", .instanceName = "Left"});
        k.node({.id = 1, .name = "Tri", .instanceName = "Right"});
        k.node({.id = 2, .name = "$$$DUMMY", .instanceName = "Hinge"});
        k.node({.id = 3, .name = "Hinge"});
    };
    const std::vector<uint8_t> bytes = sceneFile(parts);

    Scene player;
    ASSERT_EQ(load(player, bytes), ErrorCode::Ok);
    // Trace: node 0 finds Tri and renames the last record, the triangle, to Left; node 1 then
    // finds no Tri and points nowhere, but it still renames the triangle, now to Right.
    EXPECT_EQ(player.meshes[0]->name, "Right");
    EXPECT_EQ(player.nodes[0]->record, player.meshes[0]);
    EXPECT_EQ(player.nodes[1]->record, nullptr);

    Scene scene;
    // With instanceNamesNameNodes the names go to the nodes and the triangle stays Tri; the second
    // node then gets a mesh instance of its own.
    ASSERT_EQ(scene.loadFromMemory(bytes, "fixture", ReadOptions{.instanceNamesNameNodes = true}), ErrorCode::Ok)
        << scene.loadDiagnostic.text();
    EXPECT_EQ(scene.meshes[0]->name, "Tri");
    // The camera's name is the same under both reads.
    EXPECT_EQ(scene.cameras[0]->name, player.cameras[0]->name);
    EXPECT_EQ(scene.nodes[0]->name, "Left");
    EXPECT_EQ(scene.nodes[1]->name, "Right");
    EXPECT_EQ(scene.nodes[0]->record, scene.meshes[0]);
    ASSERT_EQ(scene.meshInstances.size(), 1u);
    EXPECT_EQ(scene.nodes[1]->record, scene.meshInstances[0]);
    // The dummy is still named Hinge, so node 3, which names Hinge, finds it.
    const Dummy* dummy = recordAs<Dummy>(scene.nodes[2]->record);
    ASSERT_NE(dummy, nullptr);
    EXPECT_EQ(dummy->name, "Hinge");
    EXPECT_EQ(scene.nodes[3]->record, dummy);
}

TEST(SceneKeyFrames, NodeWhoseNameMatchesNoRecordLoadsWithoutOne) {
    SceneParts parts;
    parts.keyframer = [](ChunkWriter& k) {
        // A light target node that names nothing in the file.
        k.node({.tag = ChunkId::LightTargetNode, .id = 0, .name = "Nowhere"});
        k.node({.id = 1, .name = "Ghost"});
    };
    Scene scene;
    ASSERT_EQ(load(scene, parts), ErrorCode::Ok);
    EXPECT_EQ(scene.nodes[0]->record, nullptr);
    EXPECT_EQ(scene.nodes[1]->record, nullptr);
    // Without a mesh there is no vertex count, so no vertex states are made.
    EXPECT_TRUE(scene.nodes[1]->vertexStates.empty());
}

TEST(SceneKeyFrames, KeysAreReadWithTheirSplineParametersAndSwappedValues) {
    SceneParts parts;
    parts.keyframer = [](ChunkWriter& k) {
        k.node({.id = 0, .name = "Tri"}, [](ChunkWriter& n) {
            // Flags 0x0005 carry only tension and bias, so the other three parameters read as 0;
            // 0x001F carries all five.
            const VectorKeyDesc pos[] = {
                {0, {1, 2, 3}, {}},
                {10, {4, 5, 6}, {.flags = 0x0005, .tension = 0.25f, .bias = 0.75f}},
                {20, {7, 8, 9}, {.flags = 0x001F, .tension = 1, .continuity = 2, .bias = 3, .easeTo = 4, .easeFrom = 5}},
            };
            // The third argument is the track's flags word, which is read back as 3.
            n.vectorTrack(ChunkId::PositionTrack, pos, 3);
            const ColorKeyDesc col[] = {{5, {0.5f, 0.25f, 1.0f}, {}}};
            n.colorTrack(col);
            const RotationKeyDesc rot[] = {{0, 1.5f, {0, 0, 1}, {}}};
            n.rotationTrack(rot);
            // A scale track with no keys at all.
            n.vectorTrack(ChunkId::ScaleTrack, {});
            // 70000 does not fit in 16 bits, so the load keeps 70000 - 65536 = 4464.
            const uint32_t hide[] = {3, 70000};
            n.hideTrack(hide);
        });
    };
    Scene scene;
    ASSERT_EQ(load(scene, parts), ErrorCode::Ok);
    const SceneObject& node = *scene.nodes[0];
    const VectorTrack& p = node.positionTrack;
    ASSERT_EQ(p.keyCount, 3);
    EXPECT_EQ(p.flags, 3u);
    EXPECT_EQ(p.keys[0].value, Vector(1, 3, 2));
    EXPECT_EQ(p.keys[1].frame, 10);
    EXPECT_EQ(p.keys[1].flags, 5u);
    EXPECT_EQ(p.keys[1].tension, 0.25f);
    EXPECT_EQ(p.keys[1].bias, 0.75f);
    EXPECT_EQ(p.keys[1].continuity, 0.0f);
    EXPECT_EQ(p.keys[1].easeTo, 0.0f);
    EXPECT_EQ(p.keys[1].easeFrom, 0.0f);
    EXPECT_EQ(p.keys[1].value, Vector(4, 6, 5));
    EXPECT_EQ(p.keys[2].tension, 1.0f);
    EXPECT_EQ(p.keys[2].continuity, 2.0f);
    EXPECT_EQ(p.keys[2].bias, 3.0f);
    EXPECT_EQ(p.keys[2].easeTo, 4.0f);
    EXPECT_EQ(p.keys[2].easeFrom, 5.0f);
    EXPECT_EQ(p.keys[2].value, Vector(7, 9, 8));
    EXPECT_EQ(node.colorTrack.keys[0].value, Fcol(0.5f, 0.25f, 1.0f));
    const RotationKey& r = node.rotationTrack.keys[0];
    EXPECT_EQ(r.angle, 1.5f);
    // The file axis (0, 0, 1) is swapped to (0, 1, 0).
    EXPECT_EQ(r.axis, Vector(0, 1, 0));
    // An angle of 1.5 about (0, 1, 0): half the angle, 0.75, puts its sine in y and its cosine in
    // w.
    EXPECT_TRUE(nearlyEqual(r.rotation, Quat(0, std::sin(0.75f), 0, std::cos(0.75f)), 1e-6f));
    // A track with zero keys keeps keyCount 0 and no keys; unit scale is what it yields.
    EXPECT_EQ(node.scaleTrack.keyCount, 0);
    EXPECT_TRUE(node.scaleTrack.keys.empty());
    // Hide frames are the low 16 bits of the file's frame numbers.
    ASSERT_EQ(node.hideTrack.keyCount, 2);
    EXPECT_EQ(node.hideTrack.frames[0], 3);
    EXPECT_EQ(node.hideTrack.frames[1], 70000 & 0xFFFF);
}

struct NodeIdCase {
    const char* what;
    std::vector<NodeDesc> nodes;
    std::vector<const char*> treeParents;  // per node: its parent's name, "" for the root, "-" unlinked
};

class NodeIds : public ::testing::TestWithParam<NodeIdCase> {};

// Nodes without an id chunk take their place among the key-frame nodes as their id, as parent
// ids in files written without ids count them; nodes with an id keep it.
TEST_P(NodeIds, NodesWithoutIdChunksAreNumberedInFileOrder) {
    const NodeIdCase& c = GetParam();
    SceneParts parts;
    parts.keyframer = [&](ChunkWriter& k) {
        for (const NodeDesc& n : c.nodes) k.node(n);
    };
    Scene scene;
    ASSERT_EQ(load(scene, parts), ErrorCode::Ok) << scene.loadDiagnostic.text();
    ASSERT_EQ(scene.nodes.size(), c.treeParents.size());
    // Every node starts out unlinked; adopt overwrites the entry of each node it finds in some
    // child list.
    std::vector<std::string> parents(scene.nodes.size(), "-");
    // Walks the parent's child list by nextSibling and marks each child with the parent's name, or
    // "" for root.
    auto adopt = [&](const SceneObject& parent, const std::string& name) {
        for (const SceneObject* child = parent.firstChild; child != nullptr; child = child->nextSibling)
            for (size_t i = 0; i < scene.nodes.size(); ++i)
                if (scene.nodes[i] == child) parents[i] = name;
    };
    adopt(scene.root, "");
    for (const SceneObject* n : scene.nodes) adopt(*n, n->name);
    for (size_t i = 0; i < scene.nodes.size(); ++i) {
        EXPECT_EQ(parents[i], c.treeParents[i]) << "node " << i << " \"" << scene.nodes[i]->name << "\"";
        // A node without an id chunk expects its index in scene.nodes as its id.
        const int32_t expectedId = c.nodes[i].id ? *c.nodes[i].id : static_cast<int32_t>(i);
        EXPECT_EQ(scene.nodes[i]->id, expectedId) << "node " << i;
    }
}

// In mixed, Hand's parent 1 is Arm, numbered 1 by its place, while Arm and Leg reach Body through
// its written id 10; in all_ids, Hand's parent 0 is Arm's written id, not the first node.
INSTANTIATE_TEST_SUITE_P(
    Files, NodeIds,
    ::testing::Values(
        NodeIdCase{"no_ids",
                   {{.name = "Body"}, {.name = "Arm", .parent = 0}, {.name = "Hand", .parent = 1},
                    {.name = "Leg", .parent = 0}, {.name = "Lamp"}},
                   {"", "Body", "Arm", "Body", ""}},
        // An ambient node counts too, though it takes no part in the hierarchy.
        NodeIdCase{"ambient_first",
                   {{.tag = ChunkId::AmbientNode, .name = "$AMBIENT$"}, {.name = "Body"}, {.name = "Arm", .parent = 1}},
                   {"-", "", "Body"}},
        NodeIdCase{"mixed",
                   {{.id = 10, .name = "Body"}, {.name = "Arm", .parent = 10}, {.name = "Hand", .parent = 1},
                    {.id = 20, .name = "Leg", .parent = 10}},
                   {"", "Body", "Arm", "Body"}},
        NodeIdCase{"all_ids",
                   {{.id = 5, .name = "Body"}, {.id = 0, .name = "Arm", .parent = 5}, {.id = 1, .name = "Hand", .parent = 0}},
                   {"", "Body", "Arm"}}),
    [](const auto& info) { return std::string(info.param.what); });

// Lookups by name compare byte for byte and take the first match: records for nodes (an
// instance name counts from the moment it renames), materials for face groups, map names.
TEST(SceneKeyFrames, NamesFindTheFirstRecordOrMaterialByteForByte) {
    SceneParts parts;
    parts.editorFirst = [](ChunkWriter& e) {
        // Two materials share the name Paint, and a third differs only in case; the face group
        // below takes the first of them.
        e.material({.name = "Paint", .diffuse = Fcol(1, 0, 0), .textureMap = "A.JPG"});
        e.material({.name = "Paint", .diffuse = Fcol(0, 1, 0), .textureMap = "a.jpg"});
        e.material({.name = "paint", .diffuse = Fcol(0, 0, 1), .textureMap = "A.JPG"});
    };
    parts.editor = [](ChunkWriter& e) {
        MeshDesc box = triangleMesh("Box");
        box.groups = {{"Paint", {0}}};
        e.namedMesh(box);
        // A second mesh, also named Box, told apart by its fourth vertex.
        MeshDesc again = triangleMesh("Box");
        again.vertices.push_back({9, 9, 9});
        e.namedMesh(again);
        e.namedLight("Lamp", {0, 0, 0}, {1, 1, 1});
    };
    parts.keyframer = [](ChunkWriter& k) {
        // Finds the first Box, meshes[1]; box in lower case finds nothing.
        k.node({.id = 0, .name = "Box"});
        k.node({.id = 1, .name = "box"});
        k.node({.id = 2, .name = "Tri", .instanceName = "Box"});  // renames the light "Box"
        k.node({.id = 3, .name = "Lamp"});                         // the light is no longer "Lamp"
        k.node({.id = 4, .name = "$$$DUMMY", .instanceName = "Hinge"});
        k.node({.id = 5, .name = "Hinge"});
    };
    Scene scene;
    ASSERT_EQ(load(scene, parts), ErrorCode::Ok) << scene.loadDiagnostic.text();
    const Mesh* first = scene.meshes[1];
    EXPECT_EQ(first->faces[0].material, scene.materials[0]);
    EXPECT_EQ(scene.nodes[0]->record, first);
    EXPECT_EQ(scene.nodes[1]->record, nullptr);
    // Node 2 names Tri, so it points to the triangle at index 0, even as its instance name renames
    // the light.
    EXPECT_EQ(scene.nodes[2]->record, scene.meshes[0]);
    EXPECT_EQ(scene.nodes[3]->record, nullptr);
    ASSERT_NE(recordAs<Dummy>(scene.nodes[4]->record), nullptr);
    EXPECT_EQ(scene.nodes[5]->record, scene.nodes[4]->record);
    // A.JPG and a.jpg make two entries; the third material's A.JPG reuses the first one.
    ASSERT_EQ(scene.textures.size(), 2u);
    EXPECT_EQ(scene.materials[0]->textureMap, scene.materials[2]->textureMap);
    EXPECT_NE(scene.materials[0]->textureMap, scene.materials[1]->textureMap);
}

}  // namespace
}  // namespace player

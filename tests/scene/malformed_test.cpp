// Malformed scene files: each is refused with ErrorCode::Malformed and a diagnostic that names
// the chunk at fault, never read or written out of bounds.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "scene/scene.h"
#include "scene_files.h"

namespace player {
namespace {

using testing::sceneFile;
using testing::SceneParts;
using testing::triangleMesh;

// A named object holding a mesh whose sub-chunks the case writes.
ChunkWriter::Body meshWith(ChunkWriter::Body body) {
    // The returned body holds its own copy of `body`, so it stays valid after this call; the inner
    // `[&]` lambdas refer to that copy, which lives as long as the returned function. The case's
    // sub-chunks end up inside a TriangleMesh chunk, which sits inside a NamedObject called "Bad".
    return [body](ChunkWriter& e) {
        e.chunk(ChunkId::NamedObject, [&](ChunkWriter& o) {
            o.name("Bad");
            o.chunk(ChunkId::TriangleMesh, body);
        });
    };
}

// An object node naming the standard triangle, with the tracks the case writes.
ChunkWriter::Body nodeWith(ChunkWriter::Body tracks) {
    // Captures `tracks` by value so the body can run after this call. The node always has id 0 and
    // no parent set here, so the case's tracks are the only thing that varies.
    return [tracks](ChunkWriter& k) { k.node({.id = 0, .name = "Tri"}, tracks); };
}

// Three vertices, so the valid indices are 0 to 2: a face naming 3 is one past the end, and two
// texture coordinates are one short.
const Vector kThree[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};

// One refused file and what the diagnostic must hold; `what` also becomes the test's name.
struct MalformedCase {
    const char* what;
    SceneParts parts;
    uint16_t chunk;        // the chunk the diagnostic names
    const char* mentions;  // a word the message holds
    // Makes gtest print a failing case by its name rather than as raw bytes.
    friend void PrintTo(const MalformedCase& c, std::ostream* os) { *os << c.what; }
};

std::vector<MalformedCase> malformedCases() {
    std::vector<MalformedCase> cases;
    // Each helper fills one of the three SceneParts slots and leaves the other two
    // default-constructed, so a case writes chunks into exactly one section of the file.
    auto editor = [](ChunkWriter::Body b) {
        SceneParts p;
        p.editor = std::move(b);
        return p;
    };
    auto editorFirst = [](ChunkWriter::Body b) {
        SceneParts p;
        p.editorFirst = std::move(b);
        return p;
    };
    auto keyframer = [](ChunkWriter::Body b) {
        SceneParts p;
        p.keyframer = std::move(b);
        return p;
    };

    // Face {0, 1, 3} reaches past the three-vertex list. The diagnostic names the enclosing mesh
    // chunk rather than the face list.
    cases.push_back({"face_vertex_beyond_vertex_count", editor(meshWith([](ChunkWriter& t) {
                         t.vertexList(kThree);
                         const FaceDesc f[] = {{0, 1, 3, 0}};
                         t.faceList(f);
                     })),
                     0x4100, "vertex 3"});
    // The faces come before the vertices. The face names vertex 2, and only a two-vertex list
    // follows, so the bound must be checked after both sub-chunks have been read, whatever their
    // order.
    cases.push_back({"faces_before_a_shorter_vertex_list", editor(meshWith([](ChunkWriter& t) {
                         const FaceDesc f[] = {{0, 1, 2, 0}};
                         t.faceList(f);
                         const Vector two[] = {{0, 0, 0}, {1, 0, 0}};
                         t.vertexList(two);
                     })),
                     0x4100, "face list"});
    // There is one face, so only face 0 exists. The material group lists faces 0 and 1, and 1 is
    // out of range.
    cases.push_back({"group_face_beyond_face_count", editor(meshWith([](ChunkWriter& t) {
                         t.vertexList(kThree);
                         const FaceDesc f[] = {{0, 1, 2, 0}};
                         t.faceList(f, [](ChunkWriter& l) {
                             const uint16_t faces[] = {0, 1};
                             l.materialGroup("Any", faces);
                         });
                     })),
                     0x4130, "face 1"});
    // Two faces but only one smoothing-group value, so the list holds fewer entries than the face
    // count.
    cases.push_back({"smoothing_groups_cut_short", editor(meshWith([](ChunkWriter& t) {
                         t.vertexList(kThree);
                         const FaceDesc f[] = {{0, 1, 2, 0}, {2, 1, 0, 0}};
                         t.faceList(f, [](ChunkWriter& l) {
                             const uint32_t groups[] = {1};
                             l.smoothingGroups(groups);
                         });
                     })),
                     0x4150, "cut short"});
    // The count claims 3 points, but only two follow. The reader must stop at the chunk's end
    // rather than read a third.
    cases.push_back({"vertex_list_cut_short", editor(meshWith([](ChunkWriter& t) {
                         t.chunk(ChunkId::VertexList, [](ChunkWriter& v) { v.u16(3).point({0, 0, 0}).point({1, 0, 0}); });
                     })),
                     0x4110, "3 vertices"});
    // Count 2, then only four u16 values, which is one FaceDesc's worth, so the second face would
    // lie past the chunk.
    cases.push_back({"face_list_cut_short", editor(meshWith([](ChunkWriter& t) {
                         t.vertexList(kThree);
                         t.chunk(ChunkId::FaceList, [](ChunkWriter& f) { f.u16(2).u16(0).u16(1).u16(2).u16(0); });
                     })),
                     0x4120, "2 faces"});
    // Two coordinate pairs for three vertices. The mismatch is reported on the mesh chunk, not on
    // the coordinate chunk.
    cases.push_back({"tex_coords_fewer_than_vertices", editor(meshWith([](ChunkWriter& t) {
                         t.vertexList(kThree);
                         const std::pair<float, float> uv[] = {{0, 0}, {1, 1}};
                         t.texCoords(uv);
                     })),
                     0x4100, "texture coordinates"});
    // Only three floats stand where a whole matrix is expected.
    cases.push_back({"mesh_matrix_cut_short", editor(meshWith([](ChunkWriter& t) {
                         t.vertexList(kThree);
                         t.chunk(ChunkId::MeshMatrix, [](ChunkWriter& m) { m.f32(1).f32(0).f32(0); });
                     })),
                     0x4160, "cut short"});
    // A vertex list written directly in the editor section, with no mesh around it to receive it.
    cases.push_back({"vertex_list_outside_a_mesh", editor([](ChunkWriter& e) { e.vertexList(kThree); }), 0x4110,
                     "outside"});
    // The object has a name but no record chunk after it. The diagnostic quotes the object's name,
    // "Empty".
    cases.push_back({"named_object_without_record", editor([](ChunkWriter& e) {
                         e.chunk(ChunkId::NamedObject, [](ChunkWriter& o) { o.name("Empty"); });
                     }),
                     0x4000, "Empty"});
    // A second mesh chunk inside the first; nesting is refused rather than read as another mesh.
    cases.push_back({"mesh_inside_a_mesh", editor(meshWith([](ChunkWriter& t) {
                         t.vertexList(kThree);
                         t.chunk(ChunkId::TriangleMesh, [](ChunkWriter& inner) { inner.vertexList(kThree); });
                     })),
                     0x4100, "inside another mesh"});
    // A camera body with one point and one float, shorter than a camera record.
    cases.push_back({"camera_cut_short", editor([](ChunkWriter& e) {
                         e.chunk(ChunkId::NamedObject, [](ChunkWriter& o) {
                             o.name("Short");
                             o.chunk(ChunkId::Camera, [](ChunkWriter& c) { c.point({0, 0, 0}).f32(1); });
                         });
                     }),
                     0x4700, "cut short"});
    // Uses the editorFirst slot so the material block is written ahead of the other editor data.
    // The colour arrives while the block has no name yet.
    cases.push_back({"material_colour_before_the_name", editorFirst([](ChunkWriter& e) {
                         e.chunk(ChunkId::MaterialBlock, [](ChunkWriter& b) {
                             b.chunk(ChunkId::MaterialDiffuse, [](ChunkWriter& c) { c.color24(1, 2, 3); });
                             b.chunk(ChunkId::MaterialName, [](ChunkWriter& n) { n.name("Late"); });
                         });
                     }),
                     0xA020, "material"});
    // Same ordering fault as above, with a texture map standing in for the colour.
    cases.push_back({"map_before_the_name", editorFirst([](ChunkWriter& e) {
                         e.chunk(ChunkId::MaterialBlock, [](ChunkWriter& b) {
                             b.chunk(ChunkId::TextureMap, [](ChunkWriter& m) {
                                 m.chunk(ChunkId::MapFileName, [](ChunkWriter& f) { f.name("A.JPG"); });
                             });
                             b.chunk(ChunkId::MaterialName, [](ChunkWriter& n) { n.name("Late"); });
                         });
                     }),
                     0xA200, "material"});
    // The block has an empty transparency chunk and no name at all. The diagnostic names the
    // transparency chunk.
    cases.push_back({"material_block_without_name", editorFirst([](ChunkWriter& e) {
                         e.chunk(ChunkId::MaterialBlock, [](ChunkWriter& b) {
                             b.chunk(ChunkId::MaterialTransparency, [](ChunkWriter&) {});
                         });
                     }),
                     0xA050, "material"});
    // The keys are assembled in a separate writer so their exact bytes follow a key count of 2.
    // "key 1" in the message is the zero-based index of the second key.
    cases.push_back({"track_keys_past_the_chunk", keyframer(nodeWith([](ChunkWriter& n) {
                         // Two keys announced, the second's spline flags ask for a float that is not there.
                         ChunkWriter keys;
                         keys.u32(0).u16(0).point({1, 2, 3}).u32(5).u16(1).point({1, 2, 3});
                         n.trackWithKeyCount(ChunkId::PositionTrack, 2, keys.bytes());
                     })),
                     0xB020, "key 1"});
    // No key bytes follow a count of 0xFFFFFFFF. The message prints the count in decimal,
    // 4294967295, so a count this large is caught before anything is sized from it.
    cases.push_back({"absurd_key_count", keyframer(nodeWith([](ChunkWriter& n) {
                         n.trackWithKeyCount(ChunkId::RotationTrack, 0xFFFFFFFFu);
                     })),
                     0xB021, "4294967295 keys"});
    // The track chunk holds a u16 and a u32 only, too few bytes for its header.
    cases.push_back({"track_header_cut_short", keyframer(nodeWith([](ChunkWriter& n) {
                         n.chunk(ChunkId::ScaleTrack, [](ChunkWriter& t) { t.u16(0).u32(0); });
                     })),
                     0xB022, "header"});
    // The written fields announce 40000 hide keys, but only a u16 follows them, so the count must
    // be checked against the bytes left.
    cases.push_back({"hide_keys_past_the_chunk", keyframer(nodeWith([](ChunkWriter& n) {
                         n.chunk(ChunkId::HideTrack, [](ChunkWriter& t) {
                             t.u16(0).u32(0).u32(0).u32(40000).u32(1).u16(0);
                         });
                     })),
                     0xB029, "40000 hide keys"});
    // The header holds a name and one u16, short of a full node header. The diagnostic names the
    // header sub-chunk.
    cases.push_back({"node_header_cut_short", keyframer([](ChunkWriter& k) {
                         k.chunk(ChunkId::ObjectNode, [](ChunkWriter& n) {
                             n.chunk(ChunkId::NodeHeader, [](ChunkWriter& h) { h.name("Tri").u16(0); });
                         });
                     }),
                     0xB010, "cut short"});
    // A track written straight into the key-frame section, with no node to own it.
    cases.push_back({"track_outside_a_node", keyframer([](ChunkWriter& k) {
                         const ScalarKeyDesc keys[] = {{0, 45.0f, {}}};
                         k.scalarTrack(ChunkId::FovTrack, keys);
                     }),
                     0xB023, "outside a node"});
    cases.push_back({"node_inside_a_node", keyframer([](ChunkWriter& k) {
                         // Node 1 is written as a track body of node 0, so its chunk lies inside
                         // the first node's chunk.
                         k.node({.id = 0, .name = "Tri"}, [](ChunkWriter& n) { n.node({.id = 1, .name = "Tri"}); });
                     }),
                     0xB002, "inside another node"});
    // The material block itself is valid. The fault lies deeper, so the diagnostic must name the
    // innermost chunk.
    cases.push_back({"percentage_cut_short", editorFirst([](ChunkWriter& e) {
                         e.chunk(ChunkId::MaterialBlock, [](ChunkWriter& b) {
                             b.chunk(ChunkId::MaterialName, [](ChunkWriter& n) { n.name("M"); });
                             b.chunk(ChunkId::MaterialTransparency, [](ChunkWriter& t) {
                                 // The percentage sub-chunk holds only a u16.
                                 t.chunk(ChunkId::PercentF32, [](ChunkWriter& p) { p.u16(0); });
                             });
                         });
                     }),
                     0x0031, "cut short"});
    return cases;
}

class MalformedScene : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedScene, IsRefusedWithADiagnosticNamingTheChunk) {
    const MalformedCase& c = GetParam();
    Scene scene;
    // Each case is loaded from memory under a file name, so no file is read from disk.
    EXPECT_EQ(scene.loadFromMemory(sceneFile(c.parts), "bad.3ds"), ErrorCode::Malformed);
    EXPECT_EQ(scene.loadDiagnostic.chunkId, c.chunk) << scene.loadDiagnostic.text();
    EXPECT_NE(scene.loadDiagnostic.message.find(c.mentions), std::string::npos) << scene.loadDiagnostic.text();
    // "0x" plus four digits plus the terminator takes 7 bytes; for example 0xA020 prints as
    // "0xA020". Uppercase %X matches the form the diagnostic text is checked for.
    char id[8];
    std::snprintf(id, sizeof id, "0x%04X", c.chunk);
    EXPECT_NE(scene.loadDiagnostic.text().find(id), std::string::npos) << scene.loadDiagnostic.text();
    // The refused scene is left empty, so preparing or updating it finds nothing.
    EXPECT_TRUE(scene.nodes.empty());
    EXPECT_TRUE(scene.meshes.empty());
    EXPECT_TRUE(scene.nodes.empty());
    scene.update(10.0f);
}

// Test names come from `what`, so each case's `what` must be unique and hold only letters, digits
// and underscores, as gtest requires.
INSTANTIATE_TEST_SUITE_P(Cases, MalformedScene, ::testing::ValuesIn(malformedCases()),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(MalformedScene, ChunksNestedTooDeepAreRefused) {
    ChunkWriter w;
    // A std::function lets the lambda call itself. Each level wraps the next one in a Main chunk,
    // and depth 0 writes nothing.
    std::function<void(ChunkWriter&, int)> nest = [&](ChunkWriter& c, int depth) {
        if (depth == 0) return;
        c.chunk(ChunkId::Main, [&](ChunkWriter& inner) { nest(inner, depth - 1); });
    };
    w.chunk(ChunkId::Main, [](ChunkWriter& m) {
        m.chunk(ChunkId::EditorData, [](ChunkWriter& e) {
            testing::standardCamera(e);
            e.namedMesh(triangleMesh());
        });
    });
    // Adds 200 chunks, each nested inside the last, after a well-formed scene, so the refusal can
    // come only from the depth.
    nest(w, 200);
    Scene scene;
    EXPECT_EQ(scene.loadFromMemory(w.bytes()), ErrorCode::Malformed);
    EXPECT_EQ(scene.loadDiagnostic.chunkId, 0x4D4D);
    EXPECT_NE(scene.loadDiagnostic.message.find("nested deeper"), std::string::npos);
}

TEST(MalformedScene, HierarchyDeeperThanTheLimitIsRefused) {
    SceneParts parts;
    parts.keyframer = [](ChunkWriter& k) {
        // Builds a single chain: node 0 hangs under the root's id 0xFFFF, and each later node
        // under the one before it. The chain ends ten levels past kMaxHierarchyDepth.
        for (int i = 0; i < Scene::kMaxHierarchyDepth + 10; ++i)
            k.node({.id = static_cast<uint16_t>(i), .name = "Tri",
                    .parent = static_cast<uint16_t>(i == 0 ? 0xFFFF : i - 1)});
    };
    Scene scene;
    EXPECT_EQ(scene.loadFromMemory(sceneFile(parts)), ErrorCode::Malformed);
    EXPECT_NE(scene.loadDiagnostic.message.find("hierarchy"), std::string::npos);
}

TEST(MalformedScene, CountsThatDisagreeAreRefused) {
    // A map file name chunk is counted by walking its name bytes as chunks: a name that reads
    // as a camera chunk header makes the first pass count a camera the second never creates.
    SceneParts parts;
    parts.editorFirst = [](ChunkWriter& e) {
        e.chunk(ChunkId::MaterialBlock, [](ChunkWriter& b) {
            b.chunk(ChunkId::MaterialName, [](ChunkWriter& n) { n.name("M"); });
            b.chunk(ChunkId::TextureMap, [](ChunkWriter& m) {
                m.chunk(ChunkId::MapFileName, [](ChunkWriter& f) {
                    // Only the first byte ends the name; the other five are left for the counting
                    // pass to read as a chunk header.
                    f.raw({0x00, 0x47, 0x06, 0x00, 0x00, 0x00});  // empty name, then what reads as 0x4700
                });
            });
        });
    };
    Scene scene;
    EXPECT_EQ(scene.loadFromMemory(sceneFile(parts)), ErrorCode::Malformed);
    // The message gives both passes' totals, so a disagreement is reported rather than letting the
    // filling pass write past the space that was counted.
    EXPECT_NE(scene.loadDiagnostic.message.find("cameras: 2 counted, 1 filled"), std::string::npos)
        << scene.loadDiagnostic.text();
}

// Every prefix and a spread of single-byte changes of a scene with every kind of chunk:
// each load ends with a result code, and a scene that loads can be updated.
TEST(MalformedScene, TruncatedAndCorruptedFilesNeverFault) {
    // Materials, ambient light, a mesh with groups, smoothing and texture coordinates, a light,
    // and nodes of each kind with every track type. A change to any byte therefore lands in some
    // parser.
    SceneParts parts;
    parts.editorFirst = [](ChunkWriter& e) {
        e.material({.name = "Red", .diffuse = Fcol(1, 0, 0), .transparency = 50, .textureMap = "R.JPG"});
        e.ambientLight({0.1f, 0.1f, 0.1f});
    };
    parts.editor = [](ChunkWriter& e) {
        MeshDesc m = triangleMesh("Body");
        m.groups = {{"Red", {0}}};
        m.smoothing = {1};
        m.texCoords = {{0, 0}, {1, 0}, {0, 1}};
        e.namedMesh(m);
        e.namedLight("Lamp", {1, 2, 3}, {1, 1, 1});
    };
    parts.keyframer = [](ChunkWriter& k) {
        k.keyFrameSegment(0, 50);
        k.node({.id = 0, .name = "Body", .pivot = Vector(1, 1, 1)}, [](ChunkWriter& n) {
            // The second key carries spline flags and a tension, so the spline fields are also
            // exercised by truncation.
            const VectorKeyDesc pos[] = {{0, {0, 0, 0}, {}}, {50, {10, 0, 0}, {.flags = 1, .tension = 0.5f}}};
            n.vectorTrack(ChunkId::PositionTrack, pos);
            const RotationKeyDesc rot[] = {{0, 0.5f, {0, 0, 1}, {}}};
            n.rotationTrack(rot);
            const uint32_t hide[] = {10, 20};
            n.hideTrack(hide);
        });
        // A dummy node with an instance name, placed under node 0. The camera node below sits
        // under it, giving a three-level chain.
        k.node({.id = 1, .name = "$$$DUMMY", .parent = 0, .instanceName = "Hinge"});
        k.node({.tag = ChunkId::CameraNode, .id = 2, .name = "Camera01", .parent = 1});
        k.node({.tag = ChunkId::LightNode, .id = 3, .name = "Lamp"});
    };
    const std::vector<uint8_t> good = sceneFile(parts);
    {
        Scene scene;
        // Proves that the unchanged file loads, so every failure below comes from a cut or a
        // changed byte.
        ASSERT_EQ(scene.loadFromMemory(good), ErrorCode::Ok) << scene.loadDiagnostic.text();
    }
    // Any of the four codes is accepted. A scene that loads is then prepared and updated at frames
    // 0 and 25.5, inside the 0 to 50 segment, and a refusal must come with a diagnostic.
    auto tryLoad = [](const std::vector<uint8_t>& bytes) {
        Scene scene;
        const int32_t r = scene.loadFromMemory(bytes);
        EXPECT_TRUE(r == ErrorCode::Ok || r == ErrorCode::NoCameras || r == ErrorCode::NoObjects ||
                    r == ErrorCode::Malformed);
        if (r == ErrorCode::Ok) {
            testing::prepareTracks(scene);
            scene.update(0.0f);
            scene.update(25.5f);
        } else if (r == ErrorCode::Malformed) {
            EXPECT_FALSE(scene.loadDiagnostic.empty());
        }
    };
    // Tries every prefix length from 0, the empty file, up to one byte short of the whole file.
    for (size_t n = 0; n < good.size(); ++n) tryLoad(std::vector<uint8_t>(good.begin(), good.begin() + n));
    // A fixed seed makes every run change the same bytes, so a failure can be reproduced.
    uint32_t seed = 12345;
    for (int i = 0; i < 4000; ++i) {
        std::vector<uint8_t> bad = good;
        // A linear congruential step; uint32_t arithmetic wraps, so it works modulo 2^32.
        seed = seed * 1664525u + 1013904223u;
        // The position comes from the bits above the low eight, and the new value from the top
        // byte. A step can write back the byte already there, in which case that load gets the
        // unchanged file.
        const size_t at = (seed >> 8) % bad.size();
        seed = seed * 1664525u + 1013904223u;
        bad[at] = static_cast<uint8_t>(seed >> 24);
        tryLoad(bad);
    }
}

}  // namespace
}  // namespace player

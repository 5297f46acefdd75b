// The viewer's guess of a file's up axis and pose, on generated files (a model converted from a
// Y-up program standing on its floor, the same model Z-up, a model whose only keys scatter it,
// an instanced model that needs its keys, a file with its own camera), and what it gives on
// every corpus file (printed: the rule's measure for each).
#include <gtest/gtest.h>

#include <cstdio>

#include "support/corpus.h"
#include "support/test_files.h"
#include "view/scene_view.h"
#include "view_scenes.h"
#include "writers/chunk_writer.h"

namespace player {
namespace {

namespace fs = std::filesystem;

// A table on a floor: a wide thin floor slab and a box standing on it; `yUp` stores it with the
// file's Y as up (as converters from Y-up programs write it).
std::vector<uint8_t> tableOnFloor(bool yUp) {
    const auto axis = [yUp](Vector v) { return yUp ? Vector(v.x, v.z, -v.y) : v; };
    const auto box = [&](const char* name, Vector low, Vector size) {
        MeshDesc mesh = test::boxMesh(name, low, size, "Grey");
        for (Vector& v : mesh.vertices) v = axis(v);
        // Y-up storage turns the box; the winding stays outward (a rotation keeps it).
        return mesh;
    };
    ChunkWriter w;
    w.chunk(ChunkId::Main, [&](ChunkWriter& m) {
        m.chunk(ChunkId::EditorData, [&](ChunkWriter& e) {
            e.material(MaterialDesc{.name = "Grey", .diffuse = Fcol(0.7f, 0.7f, 0.7f)});
            e.namedMesh(box("Floor", Vector(-10, -10, -0.2f), Vector(20, 20, 0.2f)));
            e.namedMesh(box("Table", Vector(-2, -1, 0), Vector(4, 2, 3)));
        });
    });
    return w.bytes();
}

// Four unit cubes, one mesh named by four nodes (instances) at the corners of a 20-unit square,
// still: the key frames place them, the stored mesh is one cube.
std::vector<uint8_t> instancedCubes() {
    ChunkWriter w;
    w.chunk(ChunkId::Main, [](ChunkWriter& m) {
        m.chunk(ChunkId::EditorData, [](ChunkWriter& e) {
            e.material(MaterialDesc{.name = "Grey", .diffuse = Fcol(0.7f, 0.7f, 0.7f)});
            MeshDesc cube = test::boxMesh("Cube", Vector(-0.5f, -0.5f, -0.5f), 1.0f, "Grey");
            cube.meshMatrix = std::array<float, 12>{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
            e.namedMesh(cube);
        });
        m.chunk(ChunkId::KeyFramer, [](ChunkWriter& k) {
            k.keyFrameSegment(0, 10);
            const char* names[] = {"A", "B", "C", "D"};
            for (uint16_t i = 0; i < 4; ++i)
                k.node(NodeDesc{.tag = ChunkId::ObjectNode, .id = i, .name = "Cube", .instanceName = std::string(names[i])},
                       [i](ChunkWriter& n) {
                           const VectorKeyDesc at[] = {{0, {(i & 1) ? 10.0f : -10.0f, (i & 2) ? 10.0f : -10.0f, 0}}};
                           n.vectorTrack(ChunkId::PositionTrack, at);
                       });
        });
    });
    return w.bytes();
}

// The scattered pair with a camera of its own.
std::vector<uint8_t> withCamera(bool yUp) {
    std::vector<uint8_t> bytes = tableOnFloor(yUp);
    ChunkWriter w;
    w.chunk(ChunkId::Main, [&](ChunkWriter& m) {
        m.chunk(ChunkId::EditorData, [&](ChunkWriter& e) {
            e.material(MaterialDesc{.name = "Grey", .diffuse = Fcol(0.7f, 0.7f, 0.7f)});
            MeshDesc floor = test::boxMesh("Floor", Vector(-10, -10, -0.2f), Vector(20, 20, 0.2f), "Grey");
            for (Vector& v : floor.vertices) v = Vector(v.x, v.z, -v.y);
            e.namedMesh(floor);
            e.namedCamera("Camera", Vector(0, -30, 10), Vector(0, 0, 0), 0.0f, 35.0f);
        });
    });
    return w.bytes();
}

TEST(ViewGuess, UpAxisAndPoseFromTheModel) {
    test::TempDir dir;
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        UpAxis up;
        Pose pose;
    };
    const Case cases[] = {
        {"Y-up table on its floor", tableOnFloor(true), UpAxis::Y, Pose::Keyframes},
        {"Z-up table on its floor", tableOnFloor(false), UpAxis::Z, Pose::Keyframes},
        {"a plain box", test::sidedBoxFile(), UpAxis::Z, Pose::Keyframes},
        {"keys that scatter a still pair", test::scatteredPairFile(60.0f), UpAxis::Z, Pose::Modelled},
        {"keys that move a pair a little", test::scatteredPairFile(1.0f), UpAxis::Z, Pose::Keyframes},
        {"instances placed by their keys", instancedCubes(), UpAxis::Z, Pose::Keyframes},
        {"a Y-up floor seen by the file's camera", withCamera(true), UpAxis::Z, Pose::Keyframes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir.path() / "scene.3ds";
        test::writeFile(file, c.bytes);
        SceneView view;
        ASSERT_EQ(view.load(file), 0) << view.loadMessage();
        EXPECT_EQ(view.guessedUp(), c.up) << view.guessNote();
        EXPECT_EQ(view.guessedPose(), c.pose) << view.guessNote();
        // The settings take the guess only when they leave it to the view.
        ViewSettings settings;
        settings.up = UpAxis::X;
        view.setSettings(settings);
        EXPECT_EQ(view.upAxis(), UpAxis::X);
        EXPECT_FALSE(view.upIsGuessed());
        settings.guessUp = settings.guessPose = true;
        view.setSettings(settings);
        EXPECT_EQ(view.upAxis(), c.up);
        EXPECT_EQ(view.pose(), c.pose);
        EXPECT_TRUE(view.upIsGuessed());
        // A key ends the guess.
        view.cycleUpAxis();
        EXPECT_FALSE(view.upIsGuessed());
    }
}

TEST(ViewGuess, CorpusFiles) {
    const std::vector<fs::path> files = test::corpusSceneFiles();
    if (files.empty()) GTEST_SKIP() << "no corpus at " << test::corpusDir("3ds");
    int loaded = 0;
    for (const fs::path& file : files) {
        SceneView view;
        if (view.load(file) != 0) continue;
        ++loaded;
        std::printf("%-40s up %s, %s: %s\n", file.filename().string().c_str(), upAxisName(view.guessedUp()),
                    poseName(view.guessedPose()), view.guessNote().empty() ? "(its own camera)" : view.guessNote().c_str());
    }
    EXPECT_GT(loaded, 20);
}

}  // namespace
}  // namespace player

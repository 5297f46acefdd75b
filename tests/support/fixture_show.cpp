// The fixture show: scene files from the chunk writer and a module from the XM writer.
#include "support/fixture_show.h"

#include <gtest/gtest.h>

#include <fstream>
#include <system_error>

#include "run/show_assets.h"
#include "show/show_state.h"
#include "writers/chunk_writer.h"
#include "writers/xm_writer.h"

namespace player::test {

const char* const kShowSceneFiles[7] = {"fold.3ds",    "test.3ds",    "csajmasik.3ds", "sceneir.3ds",
                                        "astro0.3ds",  "tarcssa.3ds", "csap.3ds"};

std::vector<uint8_t> fixtureSceneBytes(const FixtureScene& scene) {
    ChunkWriter w;
    w.begin(ChunkId::Main);
    w.begin(ChunkId::EditorData);
    for (const FixtureObject& object : scene.objects) {
        MeshDesc mesh;
        mesh.name = object.name;
        const Vector c = object.centre;
        mesh.vertices = {c + Vector(-5.0f, 0.0f, -5.0f), c + Vector(5.0f, 0.0f, -5.0f), c + Vector(0.0f, 0.0f, 5.0f)};
        mesh.faces = {{0, 1, 2, 0}};
        w.namedMesh(mesh);
    }
    w.namedCamera("Camera01", Vector(0.0f, -200.0f, 50.0f), Vector(0.0f, 0.0f, 0.0f), 0.0f, 35.0f);
    w.end();

    w.begin(ChunkId::KeyFramer);
    w.keyFrameSegment(0, static_cast<uint32_t>(scene.lastFrame));
    uint16_t id = 0;
    const size_t count = scene.objects.size();
    for (size_t n = 0; n < count; ++n) {
        const FixtureObject& object = scene.objects[scene.nodeOrder.empty() ? n : static_cast<size_t>(scene.nodeOrder[n])];
        NodeDesc desc;
        desc.tag = ChunkId::ObjectNode;
        desc.id = id++;
        desc.name = object.name;
        desc.pivot = Vector(0.0f, 0.0f, 0.0f);
        w.node(desc, [&](ChunkWriter& t) {
            if (object.positionKey) {
                const VectorKeyDesc keys[] = {{0, object.centre, {}},
                                              {static_cast<uint32_t>(scene.lastFrame), object.centre + Vector(20.0f, 0.0f, 0.0f), {}}};
                t.vectorTrack(ChunkId::PositionTrack, keys);
            }
            if (object.rotationKey) {
                const RotationKeyDesc keys[] = {{0, 0.0f, Vector(0.0f, 0.0f, 1.0f), {}}};
                t.rotationTrack(keys);
            }
            const VectorKeyDesc scale[] = {{0, Vector(1.0f, 1.0f, 1.0f), {}}};
            t.vectorTrack(ChunkId::ScaleTrack, scale);
        });
    }
    NodeDesc camera;
    camera.tag = ChunkId::CameraNode;
    camera.id = id++;
    camera.name = "Camera01";
    w.node(camera, [](ChunkWriter& t) {
        const VectorKeyDesc position[] = {{0, Vector(0.0f, -200.0f, 50.0f), {}}};
        t.vectorTrack(ChunkId::PositionTrack, position);
        const ScalarKeyDesc fov[] = {{0, 60.0f, {}}};
        t.scalarTrack(ChunkId::FovTrack, fov);
    });
    NodeDesc target;
    target.tag = ChunkId::TargetNode;
    target.id = id++;
    target.name = "Camera01";
    w.node(target, [](ChunkWriter& t) {
        const VectorKeyDesc position[] = {{0, Vector(0.0f, 0.0f, 0.0f), {}}};
        t.vectorTrack(ChunkId::PositionTrack, position);
    });
    w.end();
    w.end();
    return w.bytes();
}

FixtureScene fixtureSceneFor(std::string_view file) {
    FixtureScene scene;
    if (file == "fold.3ds") {
        scene.objects = {{"Planet", Vector(-40.0f, 0.0f, 0.0f)}, {"Sun", Vector(0.0f, 0.0f, 0.0f)},
                         {"Moon", Vector(40.0f, 0.0f, 10.0f)}};
    } else if (file == "test.3ds" || file == "csajmasik.3ds") {
        scene.objects = {{"TORZS"}, {"ALKAR", Vector(10.0f, 0.0f, 0.0f)}, {"KEZFEJ", Vector(20.0f, 0.0f, 0.0f)},
                         {"LABFEJ", Vector(0.0f, 0.0f, -20.0f)}};
    } else if (file == "tarcssa.3ds") {
        for (int i = 0; i < 10; ++i) {
            scene.objects.push_back({"Shot" + std::to_string(i), Vector(10.0f * static_cast<float>(i - 5), 0.0f, 0.0f)});
        }
    } else if (file == "csap.3ds") {
        for (int i = 0; i < 3; ++i) {
            scene.objects.push_back({"Link" + std::to_string(i), Vector(0.0f, 0.0f, 15.0f * static_cast<float>(i))});
        }
    } else {
        scene.objects = {{"Body"}};
    }
    return scene;
}

std::vector<uint8_t> fixtureModuleBytes(int orders) {
    XmModule module;
    module.name = "fixture";
    module.channels = 2;
    module.speed = 1;
    module.tempo = 125;
    const int pattern = module.addPattern(64);
    module.instruments.resize(47);
    XmSample sample;
    sample.name = "tick";
    for (int i = 0; i < 64; ++i) sample.pcm8.push_back(static_cast<int8_t>(i % 8 < 4 ? 40 : -40));
    module.instruments[46].name = "sync";
    module.instruments[46].samples.push_back(sample);
    for (int row = 0; row < 64; row += 16) {
        XmCell& cell = module.patterns[static_cast<size_t>(pattern)].at(row, 0);
        cell.note = xmNote(4, 0);
        cell.instrument = 47;
    }
    module.orders.assign(static_cast<size_t>(orders), static_cast<uint8_t>(pattern));
    return writeXm(module);
}

namespace {
bool writeBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}
}  // namespace

bool writeFixtureShow(const std::filesystem::path& dir, int orders) {
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (error) return false;
    for (const char* file : kShowSceneFiles) {
        if (!writeBytes(dir / file, fixtureSceneBytes(fixtureSceneFor(file)))) return false;
    }
    const std::vector<uint8_t> module = fixtureModuleBytes(orders);
    return !module.empty() && writeBytes(dir / "m3_2.xm", module);
}

std::filesystem::path showForPlayerTests(const std::filesystem::path& builtShow, const std::filesystem::path& scratch) {
    if (std::filesystem::exists(builtShow / "m3_2.xm")) return builtShow;
    return writeFixtureShow(scratch) ? scratch : std::filesystem::path();
}

std::unique_ptr<ShowState> startFixtureShow(const std::filesystem::path& dir) {
    if (!writeFixtureShow(dir)) {
        ADD_FAILURE() << "cannot write the fixture show into " << dir;
        return nullptr;
    }
    auto show = std::make_unique<ShowState>();
    show->dataDir = dir;
    show->present = [] {};
    if (auto problem = loadShowScenes(*show)) {
        ADD_FAILURE() << "the fixture show is refused: " << problem->text();
        return nullptr;
    }
    createShowAssets(*show);
    return show;
}

}  // namespace player::test

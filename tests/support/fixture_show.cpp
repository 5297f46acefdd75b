// The fixture show: scene files from the chunk writer and a module from the XM writer.
#include "support/fixture_show.h"

#include <gtest/gtest.h>

#include <fstream>
#include <system_error>

#include "run/show_assets.h"
#include "show/show_state.h"
#include "support/scene_layout.h"
#include "writers/xm_writer.h"

namespace player::test {

// Builds the fixture show in memory and on disk: fixtureSceneFor picks each show file's objects,
// fixtureSceneBytes turns them into a SceneLayout for sceneBytes, and fixtureModuleBytes writes an
// XM module. writeFixtureShow writes the seven scenes and "m3_2.xm" into a folder.
// showForPlayerTests uses that folder only when the built show lacks the module, and
// startFixtureShow writes, loads the scenes and creates the assets, in that order.
const char* const kShowSceneFiles[7] = {"fold.3ds",    "test.3ds",    "csajmasik.3ds", "sceneir.3ds",
                                        "astro0.3ds",  "tarcssa.3ds", "csap.3ds"};

std::vector<uint8_t> fixtureSceneBytes(const FixtureScene& scene) {
    SceneLayout layout;
    for (const FixtureObject& object : scene.objects) {
        SceneMesh mesh;
        mesh.name = object.name;
        mesh.vertices = triangleAround(object.centre);
        mesh.position = object.centre;
        // The node moves 20 units along x over the segment: "Moon" goes from (40, 0, 10) at frame
        // 0 to (60, 0, 10) at the last frame.
        mesh.endPosition = object.centre + Vector(20.0f, 0.0f, 0.0f);
        mesh.positionKey = object.positionKey;
        mesh.rotationKey = object.rotationKey;
        layout.meshes.push_back(mesh);
    }
    layout.nodeOrder = scene.nodeOrder;
    layout.lastFrame = scene.lastFrame;
    layout.cameraPosition = Vector(0.0f, -200.0f, 50.0f);
    return sceneBytes(layout);
}

FixtureScene fixtureSceneFor(std::string_view file) {
    FixtureScene scene;
    if (file == "fold.3ds") {
        scene.objects = {{"Planet", Vector(-40.0f, 0.0f, 0.0f)}, {"Sun", Vector(0.0f, 0.0f, 0.0f)},
                         {"Moon", Vector(40.0f, 0.0f, 10.0f)}};
    } else if (file == "test.3ds" || file == "csajmasik.3ds") {
        // "TORZS" takes the default centre, the origin.
        scene.objects = {{"TORZS"}, {"ALKAR", Vector(10.0f, 0.0f, 0.0f)}, {"KEZFEJ", Vector(20.0f, 0.0f, 0.0f)},
                         {"LABFEJ", Vector(0.0f, 0.0f, -20.0f)}};
    } else if (file == "tarcssa.3ds") {
        for (int i = 0; i < 10; ++i) {
            // x runs from 10 * (0 - 5) = -50 for "Shot0" to 40 for "Shot9".
            scene.objects.push_back({"Shot" + std::to_string(i), Vector(10.0f * static_cast<float>(i - 5), 0.0f, 0.0f)});
        }
    } else if (file == "csap.3ds") {
        for (int i = 0; i < 3; ++i) {
            scene.objects.push_back({"Link" + std::to_string(i), Vector(0.0f, 0.0f, 15.0f * static_cast<float>(i))});
        }
    } else {
        // "sceneir.3ds", "astro0.3ds" and any other name get one object at the origin.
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
    // Cells number instruments from 1, so instrument 47 in the pattern names instruments[46], the
    // only one with a sample.
    module.instruments.resize(47);
    XmSample sample;
    sample.name = "tick";
    // A square wave: four samples at 40, then four at -40, repeating.
    for (int i = 0; i < 64; ++i) sample.pcm8.push_back(static_cast<int8_t>(i % 8 < 4 ? 40 : -40));
    module.instruments[46].name = "sync";
    module.instruments[46].samples.push_back(sample);
    // Notes fall on rows 0, 16, 32 and 48 of channel 0.
    for (int row = 0; row < 64; row += 16) {
        XmCell& cell = module.patterns[static_cast<size_t>(pattern)].at(row, 0);
        cell.note = xmNote(4, 0);
        cell.instrument = 47;
    }
    // Every order plays the same pattern; the default 43 gives 43 entries.
    module.orders.assign(static_cast<size_t>(orders), static_cast<uint8_t>(pattern));
    return writeXm(module);
}

namespace {
bool writeBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // The stream's state is false if the file could not be opened or the write failed.
    return static_cast<bool>(out);
}
}  // namespace

bool writeFixtureShow(const std::filesystem::path& dir, int orders) {
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (error) return false;
    for (const char* file : kShowSceneFiles) {
        // Stops at the first file that cannot be written; files already written stay.
        if (!writeBytes(dir / file, fixtureSceneBytes(fixtureSceneFor(file)))) return false;
    }
    const std::vector<uint8_t> module = fixtureModuleBytes(orders);
    return !module.empty() && writeBytes(dir / "m3_2.xm", module);
}

std::filesystem::path showForPlayerTests(const std::filesystem::path& builtShow, const std::filesystem::path& scratch) {
    // The module file is what marks the generated show as present.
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
    if (auto problem = loadShowScenes(*show)) {
        ADD_FAILURE() << "the fixture show is refused: " << problem->text();
        return nullptr;
    }
    // Assets are created only after the scenes load without a problem.
    createShowAssets(*show);
    return show;
}

}  // namespace player::test

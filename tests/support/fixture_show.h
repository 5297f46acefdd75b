// A small complete show made in code: the seven scene files with the nodes and meshes the show
// relies on, and a short module. For tests that run the start-up or the whole player when the
// generated default show is not there.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "math/vector.h"

namespace player {
struct ShowState;
}

namespace player::test {

// A mesh (a small triangle around `centre`) and the object node that moves it from `centre`
// at frame 0 to 20 units along x at the last frame.
struct FixtureObject {
    std::string name;
    Vector centre{0.0f, 0.0f, 0.0f};
    bool positionKey = true;
    bool rotationKey = true;
};

struct FixtureScene {
    std::vector<FixtureObject> objects;  // meshes in this order
    // The order of the object nodes, as indices into `objects`; empty: the same order. The
    // camera's nodes always come after them.
    std::vector<int> nodeOrder;
    int lastFrame = 100;
};

// The scene's file bytes as sceneBytes (support/scene_layout.h) writes them, the camera looking
// at the origin from (0, -200, 50) (file axes).
std::vector<uint8_t> fixtureSceneBytes(const FixtureScene& scene);

// The smallest scene each show file can be: "fold.3ds" with "Sun", "test.3ds" and
// "csajmasik.3ds" with "ALKAR", "KEZFEJ" and "LABFEJ", "tarcssa.3ds" with ten keyed nodes,
// "csap.3ds" with three keyed meshes; the other two with one object.
FixtureScene fixtureSceneFor(std::string_view file);

// `orders` orders of one 64-row pattern at speed 1 (50 rows a second), with notes of a short
// sample on instrument 47 every 16 rows.
std::vector<uint8_t> fixtureModuleBytes(int orders);

// Writes the seven scene files and "m3_2.xm" into `dir` (created when missing). No pictures:
// they fall back to untextured quads. False when a file cannot be written.
bool writeFixtureShow(const std::filesystem::path& dir, int orders = 43);

// The show for tests of the built player: `builtShow` when the generated default show is there,
// otherwise the fixture show written into `scratch`. Empty when that cannot be written.
std::filesystem::path showForPlayerTests(const std::filesystem::path& builtShow, const std::filesystem::path& scratch);

// Writes the fixture show into `dir` and runs the whole asset start-up on it in the current GL
// context. Null (with a test failure) when a step fails.
std::unique_ptr<ShowState> startFixtureShow(const std::filesystem::path& dir);

// The show files, in start-up order.
extern const char* const kShowSceneFiles[7];

}  // namespace player::test

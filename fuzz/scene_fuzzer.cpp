// libFuzzer target for the 3DS reader: arbitrary bytes are loaded as the player reads them and
// as the viewer does (partial, without a camera); a scene that loads is prepared for animation,
// updated at ordinary and extreme frames and searched by name, as the show does with its own
// scenes.
#include <cstddef>
#include <cstdint>
#include <span>

#include "scene/scene.h"
#include "scene/track_preparation.h"

namespace {

void exercise(player::Scene& scene) {
    using namespace player;
    prepareTracks(scene);
    const float frames[] = {0.0f, 1.5f, static_cast<float>(scene.lastFrame), -3.0f, 1e9f};
    for (float frame : frames) scene.update(frame);

    findMeshByName(scene, "Sun");
    findNodeByName(scene, "");
    if (!scene.nodes.empty()) findNodeByName(scene, scene.nodes.back()->name);
    if (!scene.meshes.empty()) findMeshByName(scene, scene.meshes.back()->name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace player;
    // The player's read, then the viewer's: what precedes a cut, with or without a camera.
    for (const ReadOptions& options : {ReadOptions{}, ReadOptions{.partial = true, .withoutCamera = true}}) {
        Scene scene;
        if (scene.loadFromMemory(std::span<const uint8_t>(data, size), "fuzz", options) == ErrorCode::Ok)
            exercise(scene);
    }
    return 0;
}

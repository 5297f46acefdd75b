// The show's assets: the seven scenes, twelve pictures, three overlays and the particle data,
// created once at start-up into the show state and kept until the program ends.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "show/show_checks.h"
#include "show/show_state.h"

namespace player {

// One of the show's scenes: its file, where the show state keeps it, the camera range it is
// given (0: the scene keeps its own) and the flags it is prepared with.
struct ShowSceneFile {
    const char* file;
    std::unique_ptr<Scene> ShowState::*scene;
    float nearDistance;
    float farDistance;
    uint32_t prepareFlags;
};

// The seven scenes in start-up order: the one list the start-up loads and prepares and the
// snapshot copies.
std::span<const ShowSceneFile> showSceneFiles();

// Loads the seven scene files from show.dataDir, gives each its near and far distances and
// checks them against what the parts rely on. Needs no GL context, so a broken show is refused
// before any window opens. The first problem found is returned; nothing has been drawn then.
std::optional<ShowDataProblem> loadShowScenes(ShowState& show);

// Everything that needs the GL context, in the order that fixes the show's random sequence:
// pictures, sprite field, the trails scene with its sun emitters and pre-roll, the star field,
// the other scenes (prepared with their flags), the overlays and the chain emitters. The scenes
// must have been loaded by loadShowScenes, and the context must be current.
void createShowAssets(ShowState& show);

}  // namespace player

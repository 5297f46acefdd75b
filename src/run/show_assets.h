// The show's assets: the seven scenes, twelve pictures, three overlays and the particle data,
// created once at start-up into the show state and kept until the program ends.
#pragma once

#include <optional>

#include "show/show_checks.h"

namespace player {

struct ShowState;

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

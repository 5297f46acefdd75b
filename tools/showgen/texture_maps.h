// Names of the texture and reflection maps that the generated scenes' materials use. The scene
// writers name them exactly as given here; the files are written under the lower-case names, so
// a scene naming "MARBLE.JPG" relies on the player's case-insensitive asset lookup.
#pragma once

#include "math/fcol.h"

namespace player::showgen {

inline constexpr const char* kMarbleMapName = "MARBLE.JPG";  // on disk: marble.jpg
inline constexpr const char* kMarbleMapFile = "marble.jpg";
inline constexpr const char* kMetalMap = "metal.jpg";        // brushed metal, tiles
inline constexpr const char* kChromeMap = "chrome.jpg";      // sky-and-ground reflection
inline constexpr const char* kTilesMap = "tiles.jpg";        // floor tiles
inline constexpr const char* kLavaMap = "lava.jpg";          // the sun's surface
inline constexpr const char* kPlanetMap = "planet.jpg";      // planet surface, 2:1 wrap
inline constexpr const char* kCircuitMap = "circuit.jpg";    // bright circuit pattern
inline constexpr const char* kStageMap = "stage.jpg";        // the opening dancer under stage lights
inline constexpr const char* kDancerMap = "dancer.jpg";      // the credits dancer's rose sheen
// Plain colours of the dancers' stage pools: the opening's five moves, then the credits' two.
inline constexpr const char* kPoolMaps[] = {"pool0.jpg", "pool1.jpg", "pool2.jpg", "pool3.jpg",
                                            "pool4.jpg", "pool5.jpg", "pool6.jpg"};
// The colour of pool map i (0..6), for lights that match it.
Fcol poolColour(int i);

}  // namespace player::showgen

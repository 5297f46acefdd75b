// A large scene file made from code, for timing the reader on more than real files hold.
#pragma once

#include <cstdint>
#include <vector>

namespace player {

// At least `vertexTotal` vertices, as grid meshes of at most 2,500 vertices each with faces,
// texture coordinates, smoothing groups, a material group and a mesh matrix; two materials, a
// camera and a light; a key-frame section with a node per mesh (in chains of ten) moved by
// position, rotation and scale tracks of 30 keys, and animated camera and target nodes.
std::vector<uint8_t> generateLargeScene(int32_t vertexTotal);

// A key-frame-heavy scene: `objects` named four-vertex meshes (each naming one of objects / 10
// materials in a material group), a camera, and one object node per mesh (in chains of ten, at
// most 65,533 so that ids fit) moved by position, rotation and scale tracks of `keysPerTrack`
// keys each, plus camera and target nodes.
std::vector<uint8_t> generateKeyFrameScene(int32_t objects, int32_t keysPerTrack);

}  // namespace player

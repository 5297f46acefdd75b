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

}  // namespace player

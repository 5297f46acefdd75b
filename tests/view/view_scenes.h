// Small scene files for the viewer's tests, written with the chunk writer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "math/vector.h"
#include "writers/chunk_writer.h"

namespace player::test {

// A box from `low` to `low + size` in file coordinates (Z up), its faces wound as 3D Studio
// winds them (bottom, top, front -Y, back +Y, left -X, right +X: two faces each), texture
// coordinates from x and y, every face in `material` when it is named.
MeshDesc boxMesh(const std::string& name, Vector low, Vector size, const std::string& material);
inline MeshDesc boxMesh(const std::string& name, Vector low, float size, const std::string& material) {
    return boxMesh(name, low, Vector(size, size, size), material);
}

// A camera-less, light-less file of one box of `size` centred on the origin whose sides show
// which way it is seen: the front (-Y) red, the back (+Y) blue, the top (+Z) green, the others
// grey. The box is four meshes, one per material, or with `oneMesh` one mesh whose faces name
// the four materials (as most exporters write a model).
std::vector<uint8_t> sidedBoxFile(Vector size = Vector(2.0f, 2.0f, 2.0f), bool oneMesh = false);

// Two unit boxes stored side by side ("Left" from x -3 to -1, "Right" from 1 to 3), whose
// key-frame nodes place Right `flight` units further along x at every key frame (0 to 10): a
// model whose key frames disagree with its geometry.
std::vector<uint8_t> scatteredPairFile(float flight);

}  // namespace player::test

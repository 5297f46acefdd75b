// Scene preparation: readies a freshly loaded scene for animation and drawing, once.
#pragma once

#include <cstdint>
#include <filesystem>

namespace player {

class Scene;

// The bits of prepareScene's flags word.
namespace PrepareFlags {
constexpr uint32_t FarFromExtent = 0x001;  // far distance = 1.5 x the diagonal of all mesh vertices
constexpr uint32_t Unlit = 0x002;          // every mesh node lit with white ambient only
constexpr uint32_t Outlined = 0x400;       // every mesh node drawn white, environment-mapped, with black silhouette lines
}  // namespace PrepareFlags

// Picks the first camera as the active one, applies `flags`, prepares every track that has keys
// (each at most once, so a second call does not accumulate rotations again), sets node and dummy
// matrices, mesh bounds, face normals and planes, vertex normals and the renderer's per-node
// storage, gives every camera the scene's near and far distances, sets the OpenGL state scene
// drawing assumes (perspective and polygon hints, depth test, GL_COLOR_MATERIAL), and finally
// creates the scene's textures from the map files in `dataDir`.
//
// Returns 0, or the ErrorCode of the first texture that could not be decoded; everything else is
// prepared either way, so the scene can still be drawn. The scene's load must have returned 0
// and the OpenGL context must be current. All allocation of drawing happens here.
int32_t prepareScene(Scene& scene, uint32_t flags, const std::filesystem::path& dataDir);

}  // namespace player

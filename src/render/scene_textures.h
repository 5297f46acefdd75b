// Scene textures: the default picture and one mipmapped OpenGL texture object per entry of a
// scene's texture table, decoded from the map files beside the scene.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

namespace player {

class Scene;

// Uploads "default.jpg" into `defaultTextureName` (a name the caller reserved), then gives every
// entry of scene.textures a texture object holding its map file, looked up in `dataDir` through
// resolveAsset (last path component, case-insensitive fallback, "default.jpg" for a file that
// cannot be read). Textures repeat and modulate the vertex colour.
//
// Returns 0, or the ErrorCode of the first entry that could not be decoded (0x0801, 0x0803,
// 0x0804, 0x0805). Then the earlier entries keep their textures, the failing one has a name
// without image, the later ones keep texture name 0, and the table is detached from the scene
// (textures empty); materials keep pointing at their entries, which the scene
// still owns. A failure to decode the default picture is not reported.
// The OpenGL context must be current. Allocates, for the call, one 3 MB decode buffer shared by
// every picture and one buffer for rescaling sides that are not powers of two.
int32_t createSceneTextures(Scene& scene, uint32_t defaultTextureName, const std::filesystem::path& dataDir);

// Gives texture object `textureName` a decoded map as createSceneTextures gives its entries one:
// `pixels` (height rows of width pixels, `channels` bytes each, top row first) with every mipmap
// level, repeating, modulating the vertex colour. `scratch` needs kMipmapScratchBytes for a
// picture up to 1024 x 1024. The OpenGL context must be current.
void uploadMapTexture(uint32_t textureName, int channels, int width, int height, const uint8_t* pixels,
                      std::span<uint8_t> scratch);

}  // namespace player

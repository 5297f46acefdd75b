// The .glb of the file a view shows, as the window's key and the viewer page's button save it:
// the file read again (the shown view's meshes are split for drawing), in the view's up axis and
// pose, at 30 key frames per second.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace player {

class SceneView;
struct GltfAsset;

// The asset of `shown`'s file; `error` says why not when the file no longer loads.
bool shownAsset(const SceneView& shown, GltfAsset& asset, std::string& error);

// The name the saved file takes: the scene's name with .glb ("jeep1.3ds" -> "jeep1.glb").
std::filesystem::path savedGlbName(const std::filesystem::path& scene);

}  // namespace player

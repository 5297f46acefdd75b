// The glTF 2.0 export: a loaded scene as the viewer shows it, converted to a glTF asset (the node
// hierarchy, meshes, materials and maps, cameras, lights and the key-frame animation) and
// written as a .glb, or as a .gltf with its .bin and maps beside it (OUT.gltf, OUT.bin,
// OUT_MAPNAME.jpg or .png).
//
// Space: glTF is right-handed with +Y up; the program's frame is the file's with Y and Z
// swapped (left-handed). A point p of the program's world becomes (p x upAxisTurn(up)) with z
// negated, times `scale`.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "view/view_settings.h"

namespace tinygltf {
class Model;
}

namespace player {

class Scene;
struct SceneObject;

struct GltfOptions {
    UpAxis up = UpAxis::Z;
    Pose pose = Pose::Keyframes;
    int fps = 30;                     // key frames per second
    std::optional<int32_t> from, to;  // the animation's key frames; the file's segment by default
    float scale = 1.0f;               // glTF metres per file unit
    // The viewer's key, fill and back light for a file without lights of its own.
    bool addedLights = false;
};

// The converted asset. `notes` says what did not carry over (maps not found, features glTF
// cannot hold), one line each.
struct GltfAsset {
    GltfAsset();
    ~GltfAsset();
    GltfAsset(GltfAsset&&) noexcept;
    GltfAsset& operator=(GltfAsset&&) noexcept;

    // Everything but the maps' pictures, which the writer places (in the .glb's buffer, or in
    // files beside a .gltf): texture i shows images[i].
    std::unique_ptr<tinygltf::Model> model;
    struct Image {
        std::string fileName;  // as written beside a .gltf: the map's name, .png for a converted one
        std::string mimeType;  // image/jpeg or image/png
        std::vector<uint8_t> bytes;
    };
    std::vector<Image> images;
    std::vector<std::string> notes;
    int32_t firstFrame = 0, lastFrame = 0;  // the range animated
    // For each key-frame node with a mesh, the glTF node that holds the mesh.
    std::vector<std::pair<const SceneObject*, int>> meshNodes;
};

// Converts a scene whose load returned 0 and whose tracks are prepared (prepareTracks), with
// the viewer's leniency applied (SceneView::prepareContent). Maps are looked for in `mapDir`;
// `sceneBytes` is the file itself, for the material settings the reader does not keep (two
// sides, map tiling). Updates the scene (its nodes are left at the last frame sampled).
GltfAsset convertToGltf(Scene& scene, const std::filesystem::path& mapDir, std::span<const uint8_t> sceneBytes,
                        const GltfOptions& options);

// Writes the asset to `path`: .glb (maps and data inside), or .gltf (with NAME.bin and the maps
// beside it). Every file is written under a temporary name beside it and renamed, so no file
// is left half written. Returns an empty text, or what failed (nothing is left behind then).
std::string writeGltf(const GltfAsset& asset, const std::filesystem::path& path);
// The .glb's bytes, the same for the same asset.
std::vector<uint8_t> glbBytes(const GltfAsset& asset);

}  // namespace player

// 3ds-view --export: the file as glTF 2.0, converted without drawing anything.
#include <cstdio>

#include "io/whole_file.h"
#include "view/gltf_export.h"
#include "view/scene_view.h"
#include "view/view_run.h"

namespace player {

namespace {

// The scene file is read again for the material settings the reader leaves aside; a file of
// the reader's size limit at most.
constexpr uint64_t kMaxSceneBytes = uint64_t{1} << 30;

GltfOptions gltfOptionsOf(const ViewOptions& options, const ViewSettings& settings) {
    GltfOptions g;
    g.up = settings.up;
    g.pose = settings.pose;
    g.fps = options.fps;
    g.from = options.from;
    g.to = options.to;
    g.scale = options.scale;
    g.addedLights = options.addedLights;
    return g;
}

}  // namespace

int runGltfExport(const ViewOptions& options) {
    SceneView view;
    if (auto failed = loadView(view, options)) return *failed;
    view.setSettings(options.settings);
    if ((view.upIsGuessed() && view.upAxis() != UpAxis::Z) || (view.poseIsGuessed() && view.pose() != Pose::Keyframes))
        std::fprintf(stderr, "3ds-view: note: guessed %s\n", view.guessNote().c_str());
    std::string error;
    const std::optional<FileBytes> bytes = readWholeFile(options.file(), kMaxSceneBytes, "a scene file", error);
    const std::span<const uint8_t> sceneBytes = bytes ? bytes->bytes() : std::span<const uint8_t>{};
    const GltfAsset asset = convertToGltf(view.scene(), options.file().parent_path(), sceneBytes,
                                          gltfOptionsOf(options, view.settings()));
    for (const std::string& note : asset.notes) std::fprintf(stderr, "3ds-view: note: %s\n", note.c_str());
    if (const std::string failed = writeGltf(asset, options.output); !failed.empty()) {
        std::fprintf(stderr, "3ds-view: %s\n", failed.c_str());
        return 1;
    }
    return 0;
}

}  // namespace player

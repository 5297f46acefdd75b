// The .glb of the file a view shows.
#include "view/shown_glb.h"

#include "io/whole_file.h"
#include "view/gltf_export.h"
#include "view/scene_view.h"

namespace player {

namespace {

// Largest scene file read for the export: 1 << 30 bytes, 1 GiB.
constexpr uint64_t kMaxSceneBytes = uint64_t{1} << 30;

}  // namespace

// Loads the shown file again into a fresh view and gives it the shown view's settings, including
// whether its up axis and pose were guessed, so the fresh view settles on the same axis and pose.
// If the raw bytes cannot be read, an empty span is passed to the conversion, `error` is cleared
// and the call still returns true.
bool shownAsset(const SceneView& shown, GltfAsset& asset, std::string& error) {
    SceneView fresh;
    if (fresh.load(shown.file()) != 0) {
        error = fresh.loadMessage();
        return false;
    }
    ViewSettings settings = shown.settings();
    settings.guessUp = shown.upIsGuessed();
    settings.guessPose = shown.poseIsGuessed();
    fresh.setSettings(settings);
    const std::optional<FileBytes> bytes = readWholeFile(shown.file(), kMaxSceneBytes, "a scene file", error);
    GltfOptions options;
    options.up = fresh.upAxis();
    options.pose = fresh.pose();
    asset = convertToGltf(fresh.scene(), shown.file().parent_path(),
                          bytes ? bytes->bytes() : std::span<const uint8_t>{}, options);
    error.clear();
    return true;
}

// Keeps only the file name, dropping the directory; replace_extension adds .glb when the name has
// no extension.
std::filesystem::path savedGlbName(const std::filesystem::path& scene) {
    std::filesystem::path name = scene.filename();
    name.replace_extension(".glb");
    return name;
}

}  // namespace player

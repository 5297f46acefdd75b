// The glTF export's files: the asset through tinygltf's writer (its JSON by nlohmann's), as one
// .glb with the maps in its buffer, or as a .gltf beside its .bin and its maps. Each file goes
// to a temporary name beside its place first and is renamed when all are written.
#define TINYGLTF_IMPLEMENTATION
#include "view/gltf_builder.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>

namespace player {

namespace {

// tinygltf writes no picture itself: every map is in the buffer, or a file written here.
bool keepImageUri(const std::string*, const std::string*, const tinygltf::Image*, bool, std::string*, void*) {
    return false;
}

std::string serialise(const tinygltf::Model& model, bool binary) {
    tinygltf::TinyGLTF writer;
    writer.SetImageWriter(keepImageUri, nullptr);
    std::ostringstream out;
    writer.WriteGltfSceneToStream(&model, out, !binary, binary);
    return out.str();
}

// The model with the maps in its buffer (for a .glb).
tinygltf::Model withEmbeddedImages(const GltfAsset& asset) {
    tinygltf::Model model = *asset.model;
    if (asset.images.empty()) return model;
    if (model.buffers.empty()) model.buffers.emplace_back();
    std::vector<unsigned char>& data = model.buffers[0].data;
    for (const GltfAsset::Image& image : asset.images) {
        while (data.size() % 4 != 0) data.push_back(0);
        tinygltf::BufferView view;
        view.buffer = 0;
        view.byteOffset = data.size();
        view.byteLength = image.bytes.size();
        data.insert(data.end(), image.bytes.begin(), image.bytes.end());
        model.bufferViews.push_back(view);
        tinygltf::Image out;
        out.name = image.fileName;
        out.mimeType = image.mimeType;
        out.bufferView = static_cast<int>(model.bufferViews.size()) - 1;
        model.images.push_back(out);
    }
    return model;
}

// Writes every (path, bytes) under "path.part" then renames them all; on any failure removes
// what it wrote and says why.
std::string writeAll(const std::vector<std::pair<std::filesystem::path, std::string>>& files) {
    std::vector<std::filesystem::path> written;
    const auto undo = [&] {
        std::error_code ignored;
        for (const auto& p : written) std::filesystem::remove(p, ignored);
    };
    for (const auto& [path, bytes] : files) {
        std::filesystem::path part = path;
        part += ".part";
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        if (!out) {
            undo();
            return "cannot write " + path.string() + ": " + std::strerror(errno);
        }
        written.push_back(part);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            undo();
            return "cannot write " + path.string() + ": " + std::strerror(errno);
        }
    }
    for (size_t i = 0; i < files.size(); ++i) {
        std::error_code error;
        std::filesystem::rename(written[i], files[i].first, error);
        if (error) {
            undo();
            return "cannot write " + files[i].first.string() + ": " + error.message();
        }
    }
    return {};
}

}  // namespace

GltfAsset::GltfAsset() : model(std::make_unique<tinygltf::Model>()) {}
GltfAsset::~GltfAsset() = default;
GltfAsset::GltfAsset(GltfAsset&&) noexcept = default;
GltfAsset& GltfAsset::operator=(GltfAsset&&) noexcept = default;

GltfAsset convertToGltf(Scene& scene, const std::filesystem::path& mapDir, std::span<const uint8_t> sceneBytes,
                        const GltfOptions& options) {
    GltfAsset asset;
    GltfBuilder builder(scene, mapDir, sceneBytes, options, asset);
    builder.build();
    return asset;
}

std::vector<uint8_t> glbBytes(const GltfAsset& asset) {
    const std::string bytes = serialise(withEmbeddedImages(asset), true);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

std::string writeGltf(const GltfAsset& asset, const std::filesystem::path& path) {
    std::string ext = path.extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext != ".gltf") {
        const std::string bytes = serialise(withEmbeddedImages(asset), true);
        return writeAll({{path, bytes}});
    }
    // A .gltf: NAME.bin and the maps beside it, named in its JSON.
    tinygltf::Model model = *asset.model;
    std::vector<std::pair<std::filesystem::path, std::string>> files;
    const std::filesystem::path dir = path.parent_path();
    const std::string binName = path.stem().string() + ".bin";
    size_t binBytes = 0;
    if (!model.buffers.empty()) {
        const std::vector<unsigned char>& data = model.buffers[0].data;
        binBytes = data.size();
        files.emplace_back(dir / binName, std::string(data.begin(), data.end()));
        model.buffers[0].data.clear();
    }
    for (const GltfAsset::Image& image : asset.images) {
        // Named after the .gltf too: a map converted to PNG never replaces a picture of that
        // name beside the scene file, nor does another export's.
        const std::string fileName = path.stem().string() + "_" + image.fileName;
        tinygltf::Image out;
        out.name = image.fileName;
        out.uri = fileName;
        out.mimeType = image.mimeType;
        model.images.push_back(out);
        files.emplace_back(dir / fileName, std::string(image.bytes.begin(), image.bytes.end()));
    }
    // tinygltf's stream writer puts a buffer's bytes in the JSON: the buffer names its file instead.
    nlohmann::json json = nlohmann::json::parse(serialise(model, false));
    if (!model.buffers.empty()) json["buffers"][0] = {{"byteLength", binBytes}, {"uri", binName}};
    if (json.contains("images"))
        for (auto& image : json["images"]) image.erase("mimeType");
    files.insert(files.begin(), {path, json.dump(2) + "\n"});
    return writeAll(files);
}

}  // namespace player

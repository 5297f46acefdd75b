// The viewer's maps: every map file a material names, found beside the scene file the way the
// show finds its assets, decoded as JPEG by the show's decoder or as BMP, PNG, GIF or TGA by
// stb_image (which also takes the JPEGs above the show's 1024-pixel limit, scaled down), and
// uploaded as the show uploads its textures. A map file is read as the show reads its files (a
// regular file of a bounded size: a named pipe or a device in its place is refused, not waited
// on). A map that cannot be found, read or decoded leaves its materials untextured (their own
// colours) and is noted.
#include <GL/gl.h>

// Private to this file: the viewer's only use of stb_image.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_BMP
#define STBI_ONLY_GIF
#define STBI_ONLY_TGA
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#include <stb/stb_image.h>

#include <algorithm>
#include <memory>
#include <set>
#include <span>

#include "io/asset_path.h"
#include "io/error_code.h"
#include "io/whole_file.h"
#include "platform/codecs/jpeg_decoder.h"
#include "render/mipmap_upload.h"
#include "render/scene_textures.h"
#include "view/scene_view.h"

namespace player {

namespace {

// Largest side uploaded; larger pictures are scaled down first.
constexpr int kMaxMapSide = 1024;
// Larger map files are not read: a picture of several thousand pixels a side fits well within.
constexpr uint64_t kMaxMapFileBytes = uint64_t{64} << 20;

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
};

// Decodes `bytes` into `picture`; an empty string on success, otherwise why not.
std::string decodeMap(std::span<const uint8_t> bytes, Picture& picture) {
    if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8) {
        picture.rgb.resize(jpegBufferSize(JpegPixelFormat::Rgb));
        JpegSize size;
        const int32_t result = decodeJpegMemory(bytes, JpegPixelFormat::Rgb, picture.rgb, size);
        if (result == ErrorCode::Ok) {
            picture.width = size.width;
            picture.height = size.height;
            return {};
        }
        if (result != ErrorCode::JpegWrongSize) return errorMessage(result);
    }
    int width = 0, height = 0, channels = 0;
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
        stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels, 3),
        stbi_image_free);
    if (!pixels) return std::string("not a JPEG, BMP, PNG, GIF or TGA picture (") + stbi_failure_reason() + ")";
    picture.width = width;
    picture.height = height;
    if (width <= kMaxMapSide && height <= kMaxMapSide) {
        picture.rgb.assign(pixels.get(), pixels.get() + static_cast<size_t>(width) * height * 3);
        return {};
    }
    // Larger pictures are averaged down to the largest side uploaded.
    picture.width = std::min(width, kMaxMapSide);
    picture.height = std::min(height, kMaxMapSide);
    picture.rgb.resize(static_cast<size_t>(picture.width) * picture.height * 3);
    resampleBox(pixels.get(), width, height, 3, picture.rgb.data(), picture.width, picture.height);
    return {};
}

}  // namespace

void SceneView::loadMaps() {
    const std::filesystem::path dir = file_.parent_path();
    std::vector<uint8_t> scratch(kMipmapScratchBytes);
    std::set<const TextureEntry*> failed;
    Picture picture;
    for (TextureEntry* entry : scene_->textures) {
        // A material whose map has no name shows its own colour; there is nothing to report.
        if (entry->fileName.empty()) {
            failed.insert(entry);
            continue;
        }
        const std::filesystem::path path = resolveAsset(dir, entry->fileName);
        std::string error;
        ReadFault fault = ReadFault::CannotOpen;
        const std::optional<FileBytes> bytes =
            path.empty() ? std::nullopt : readWholeFile(path, kMaxMapFileBytes, "a map", error, &fault);
        if (!bytes) {
            notes_.push_back("map " + entry->fileName + ": " +
                             (fault == ReadFault::CannotOpen ? "not found beside the file" : path.string() + " " + error));
            failed.insert(entry);
            continue;
        }
        const std::string why = decodeMap(bytes->bytes(), picture);
        if (!why.empty()) {
            notes_.push_back("map " + entry->fileName + ": " + why);
            failed.insert(entry);
            continue;
        }
        GLuint name = entry->textureName;
        if (name == 0) glGenTextures(1, &name);
        entry->textureName = name;
        uploadMapTexture(name, 3, picture.width, picture.height, picture.rgb.data(), scratch);
    }
    for (Material* material : scene_->materials) {
        if (failed.count(material->textureMap) != 0) material->textureMap = nullptr;
        if (failed.count(material->reflectionMap) != 0) material->reflectionMap = nullptr;
        if (material->textureMap != nullptr) maps_.emplace_back(material, material->textureMap);
    }
}

void SceneView::releaseTextures() {
    for (TextureEntry* entry : scene_->textures) {
        if (entry->textureName == 0) continue;
        const GLuint name = entry->textureName;
        glDeleteTextures(1, &name);
        entry->textureName = 0;
    }
}

}  // namespace player

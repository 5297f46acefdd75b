// The glTF export's maps and the material settings the reader leaves aside: map files found
// beside the scene as the viewer finds them, kept as JPEG or PNG, other formats (BMP, GIF, TGA)
// decoded by stb_image and written as PNG by stb_image_write; and each material's two-sided
// flag and its map's tiling, read from the file's material blocks.
#include <cstring>

// Private to this file: the export's own stb_image and stb_image_write.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_BMP
#define STBI_ONLY_GIF
#define STBI_ONLY_TGA
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>

#include <memory>

#include "io/asset_path.h"
#include "io/whole_file.h"
#include "view/gltf_builder.h"

namespace player {

namespace {

// Larger map files are not read (as the viewer).
constexpr uint64_t kMaxMapFileBytes = uint64_t{64} << 20;

// The 3D Studio chunks read here.
constexpr uint16_t kMain = 0x4D4D, kEditor = 0x3D3D, kMaterialBlock = 0xAFFF, kMaterialName = 0xA000,
                   kTwoSided = 0xA081, kTextureMap = 0xA200, kUScale = 0xA354, kVScale = 0xA356,
                   kUOffset = 0xA358, kVOffset = 0xA35A, kRotation = 0xA35C;

struct ChunkView {
    uint16_t id = 0;
    std::span<const uint8_t> body;
};

// The chunks directly inside `bytes`, as far as their headers and lengths hold.
std::vector<ChunkView> chunksIn(std::span<const uint8_t> bytes) {
    std::vector<ChunkView> chunks;
    size_t at = 0;
    while (bytes.size() - at >= 6) {
        const uint16_t id = static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
        const uint32_t length = static_cast<uint32_t>(bytes[at + 2]) | (static_cast<uint32_t>(bytes[at + 3]) << 8) |
                                (static_cast<uint32_t>(bytes[at + 4]) << 16) | (static_cast<uint32_t>(bytes[at + 5]) << 24);
        if (length < 6) break;
        // A chunk cut short (a file cut short) keeps what is there.
        const size_t end = std::min<size_t>(bytes.size(), at + length);
        chunks.push_back(ChunkView{id, bytes.subspan(at + 6, end - at - 6)});
        at = end;
    }
    return chunks;
}

bool readFloat(std::span<const uint8_t> body, float& out) {
    if (body.size() < 4) return false;
    std::memcpy(&out, body.data(), 4);  // little-endian, as the machines the program runs on
    return true;
}

void writeToVector(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* p = static_cast<const uint8_t*>(data);
    out->insert(out->end(), p, p + size);
}

}  // namespace

std::map<std::string, MaterialExtras> readMaterialExtras(std::span<const uint8_t> sceneBytes) {
    std::map<std::string, MaterialExtras> found;
    for (const ChunkView& main : chunksIn(sceneBytes)) {
        if (main.id != kMain) continue;
        for (const ChunkView& editor : chunksIn(main.body)) {
            if (editor.id != kEditor) continue;
            for (const ChunkView& block : chunksIn(editor.body)) {
                if (block.id != kMaterialBlock) continue;
                std::string name;
                MaterialExtras extras;
                for (const ChunkView& c : chunksIn(block.body)) {
                    if (c.id == kMaterialName) {
                        const auto* text = reinterpret_cast<const char*>(c.body.data());
                        name.assign(text, strnlen(text, c.body.size()));
                    } else if (c.id == kTwoSided) {
                        extras.twoSided = true;
                    } else if (c.id == kTextureMap) {
                        for (const ChunkView& m : chunksIn(c.body)) {
                            float* field = m.id == kUScale    ? &extras.uScale
                                           : m.id == kVScale  ? &extras.vScale
                                           : m.id == kUOffset ? &extras.uOffset
                                           : m.id == kVOffset ? &extras.vOffset
                                           : m.id == kRotation ? &extras.rotation
                                                               : nullptr;
                            float value = 0.0f;
                            if (field != nullptr && readFloat(m.body, value) && std::isfinite(value)) {
                                *field = value;
                                extras.hasTiling = true;
                            }
                        }
                    }
                }
                // The first block of a name is the one the reader's material groups find.
                if (!name.empty()) found.emplace(name, extras);
            }
        }
    }
    return found;
}

GltfAsset::Image mapImage(const std::filesystem::path& mapDir, const std::string& fileName, std::string& why) {
    GltfAsset::Image image;
    const std::filesystem::path path = resolveAsset(mapDir, fileName);
    std::string error;
    ReadFault fault = ReadFault::CannotOpen;
    const std::optional<FileBytes> file = path.empty() ? std::nullopt : readWholeFile(path, kMaxMapFileBytes, "a map", error, &fault);
    if (!file) {
        why = fault == ReadFault::CannotOpen ? "not found beside the file" : path.string() + " " + error;
        return image;
    }
    const std::span<const uint8_t> bytes = file->bytes();
    std::string stem = std::filesystem::path(fileName).stem().string();
    if (stem.empty()) stem = "map";
    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels)) {
        why = std::string("not a JPEG, BMP, PNG, GIF or TGA picture (") + stbi_failure_reason() + ")";
        return image;
    }
    const bool jpeg = bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
    const bool png = bytes.size() >= 8 && std::memcmp(bytes.data(), "\x89PNG\r\n\x1a\n", 8) == 0;
    if (jpeg || png) {
        image.mimeType = jpeg ? "image/jpeg" : "image/png";
        image.fileName = utf8Name(stem) + (jpeg ? ".jpg" : ".png");
        image.bytes.assign(bytes.begin(), bytes.end());
        return image;
    }
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
        stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels, 0),
        stbi_image_free);
    if (!pixels) {
        why = std::string("not decoded (") + stbi_failure_reason() + ")";
        return image;
    }
    image.mimeType = "image/png";
    image.fileName = utf8Name(stem) + ".png";
    if (!stbi_write_png_to_func(writeToVector, &image.bytes, width, height, channels, pixels.get(), width * channels)) {
        why = "not converted to PNG";
        image.bytes.clear();
    }
    return image;
}

}  // namespace player

// The glTF export's shared state while one scene is converted: the model being filled, its
// one buffer, and the tables from the scene's materials and maps to the model's. Private to the
// export's files.
#pragma once

// The export neither reads nor decodes pictures through tinygltf, and writes no file through it.
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#include <tiny_gltf.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "scene/scene.h"
#include "view/gltf_export.h"
#include "view/gltf_space.h"
#include "view/scene_view.h"

namespace player {

// The material settings of the file that the reader does not keep, by material name.
struct MaterialExtras {
    bool twoSided = false;
    bool hasTiling = false;
    float uScale = 1.0f, vScale = 1.0f, uOffset = 0.0f, vOffset = 0.0f;
    float rotation = 0.0f;  // degrees
};
std::map<std::string, MaterialExtras> readMaterialExtras(std::span<const uint8_t> sceneBytes);

// A map file as the asset keeps it: JPEG and PNG as they are, other formats as PNG. Empty
// bytes with `why` set when it cannot be read or decoded.
GltfAsset::Image mapImage(const std::filesystem::path& mapDir, const std::string& fileName, std::string& why);

// Names as glTF's JSON needs them: UTF-8 (the file's bytes taken as Latin-1).
std::string utf8Name(const std::string& name);

class GltfBuilder {
public:
    GltfBuilder(Scene& scene, const std::filesystem::path& mapDir, std::span<const uint8_t> sceneBytes,
                const GltfOptions& options, GltfAsset& asset);

    void build();

    // Buffer data: a view of `bytes` (4-byte aligned) and an accessor over it.
    int addAccessor(const void* bytes, size_t byteCount, int componentType, int type, size_t count,
                    std::vector<double> min = {}, std::vector<double> max = {}, int target = 0);
    int addFloats(const std::vector<float>& values, int type, bool withBounds, int target = 0);

private:
    void convertMeshesModelled();
    void convertHierarchy();
    int convertNode(SceneObject& node, bool top);
    int meshFor(SceneObject& node, const Mesh& mesh, bool& mirrored);
    int materialFor(Material* material);
    int textureFor(TextureEntry* entry, const MaterialExtras& extras, tinygltf::TextureInfo& info);
    int buildMesh(const std::string& name, const std::vector<Vector>& positions, const std::vector<Vector>& normals,
                  const std::vector<TexCoord>* texCoords, const std::vector<Face>& faces, Material* meshMaterial,
                  bool reverseWinding);
    void convertCameras();
    void convertLights();
    void addViewerLights();
    void finishAnimation();

    // The animation: nodes' sampled values, written as channels when they change.
    struct Track {
        int node;
        std::string path;  // translation, rotation, scale
        std::vector<float> values;
        int width;           // 3 or 4
        bool step = false;
        std::vector<float> times = {};  // empty: the common key-frame times
    };
    void addTrack(Track track, tinygltf::Node& node);
    std::vector<int32_t> sampledFrames() const;

    Scene& scene_;
    std::filesystem::path mapDir_;
    GltfOptions options_;
    GltfAsset& asset_;
    tinygltf::Model& model_;
    GltfSpace space_;
    std::map<std::string, MaterialExtras> extras_;
    std::map<const Material*, int> materials_;
    std::map<const TextureEntry*, int> images_;  // -1: a map that could not be read
    std::vector<uint8_t>& buffer_;
    int32_t first_ = 0, last_ = 0;
    std::vector<Track> tracks_;
    int timesAccessor_ = -1;
    // Meshes already written, for nodes that share one (instances).
    struct WrittenMesh {
        std::string name;
        std::vector<Vector> stored;  // vertices in the mesh's own frame
        size_t faceCount;
        int index;
    };
    std::vector<WrittenMesh> written_;
    float modelSize_ = 1.0f;
};

}  // namespace player

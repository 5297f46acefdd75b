// Scene construction, owned storage, the name searches and the hierarchy links.
#include "scene/scene.h"

#include <cstdio>

#include "scene/chunk_id.h"

namespace player {

std::string LoadDiagnostic::text() const {
    if (message.empty()) return {};
    if (chunkId == 0) return message;
    char where[96];
    std::snprintf(where, sizeof where, "%s (0x%04X) at offset %llu: ", chunkName(chunkId), chunkId,
                  static_cast<unsigned long long>(offset));
    return where + message;
}

std::string FileCut::text() const {
    char where[160];
    std::snprintf(where, sizeof where, "the file is cut short at byte %llu: %s (0x%04X) at offset %llu claims to end at byte %llu",
                  static_cast<unsigned long long>(fileBytes), chunkName(chunkId), chunkId,
                  static_cast<unsigned long long>(chunkOffset), static_cast<unsigned long long>(chunkEnd));
    return leftOut.empty() ? std::string(where) : where + ("; left out: " + leftOut);
}

std::string loadFailureText(int32_t code, const LoadDiagnostic& diagnostic) {
    std::string what = diagnostic.text();
    if (what.empty() || what == errorMessage(code)) {
        switch (code) {
            case ErrorCode::FileNotFound: what = "the file cannot be read"; break;
            case ErrorCode::NoCameras: what = "the file has no camera"; break;
            case ErrorCode::NoObjects: what = "the file has no triangle mesh"; break;
            default: what = "the file cannot be read as a scene"; break;
        }
    }
    char codeText[64];
    // -1 stands for every fault in the file's data: its catch-all message would read as ours.
    if (code == ErrorCode::Malformed)
        std::snprintf(codeText, sizeof codeText, " (code %d)", code);
    else
        std::snprintf(codeText, sizeof codeText, " (%s, code 0x%04X)", errorMessage(code), static_cast<unsigned>(code));
    return what + codeText;
}

Scene::Scene() {
    ambientStore.push_back(std::make_unique<AmbientLight>());
    ambient = ambientStore.back().get();
}

Scene::~Scene() = default;

Material* Scene::createMaterial() {
    materialStore.push_back(std::make_unique<Material>());
    return materialStore.back().get();
}

TextureEntry* Scene::createTextureEntry() {
    textureStore.push_back(std::make_unique<TextureEntry>());
    return textureStore.back().get();
}

bool Scene::linkHierarchy(SceneObject& parent) {
    // The nodes that can be linked, by parent id, each list in file order: every node is looked
    // at once however many nodes the scene has.
    ChildLists candidates;
    candidates.reserve(nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i) {
        const SceneObject* node = nodes[i];
        if (node == nullptr) continue;
        const int32_t kind = static_cast<int32_t>(node->kind);
        if (kind >= 1 && kind <= 4) candidates[node->parentId].push_back(static_cast<uint32_t>(i));
    }
    std::vector<uint8_t> linked(nodes.size(), 0);
    return linkChildren(parent, 0, candidates, linked);
}

// Takes the candidates in file order so that children keep file order. A node already linked
// is never linked again, so repeated ids and parent cycles can neither make a node its own
// ancestor nor recurse without end.
bool Scene::linkChildren(SceneObject& parent, int depth, const ChildLists& candidates,
                         std::vector<uint8_t>& linked) {
    if (depth >= kMaxHierarchyDepth) return false;
    // A node whose id is the root's would otherwise adopt every later top-level node.
    if (&parent != &root && parent.id == root.id) return true;
    const auto found = candidates.find(parent.id);
    if (found == candidates.end()) return true;
    SceneObject* previous = nullptr;
    for (const uint32_t i : found->second) {
        SceneObject* node = nodes[i];
        if (linked[i] != 0 || node == &parent) continue;
        linked[i] = 1;
        if (previous == nullptr) {
            parent.firstChild = node;
        } else {
            previous->nextSibling = node;
            node->previousSibling = previous;
        }
        previous = node;
        if (!linkChildren(*node, depth + 1, candidates, linked)) return false;
    }
    return true;
}

namespace {

template <class Item>
int32_t findByName(const std::vector<Item*>& items, const std::string& text) {
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i] != nullptr && items[i]->name.find(text) != std::string::npos)
            return static_cast<int32_t>(i);
    return -1;
}

}  // namespace

int32_t findMeshByName(const Scene& scene, const std::string& text) {
    return findByName(scene.meshes, text);
}

int32_t findNodeByName(const Scene& scene, const std::string& text) {
    return findByName(scene.nodes, text);
}

}  // namespace player

// Scene: everything one 3D Studio file yields — records, materials, texture table and
// key-frame nodes linked under an embedded root — plus its loading and per-frame update.
//
// Records and nodes are two parallel structures that meet by name. The scene owns every
// record, material, texture entry and node (the `*Store` vectors, and the node block that also
// holds the nodes' track keys); the public pointer arrays (`meshes`, `nodes`, ...) are views in
// file order, so `scene.meshes[i]->vertices[j]` reads as it does in the format's terms.
//
// Each table's size is its count: `meshes.size()` meshes, `nodes.size()` nodes, and so on.
//
// What a scene that loaded (load returned 0) guarantees to its users:
// - no pointer array holds a null entry;
// - every face's vertex indices are below its mesh's vertexCount; texCoordCount is 0 or at
//   least vertexCount; a node whose record is a Mesh has vertexStates and eyeNormals exactly
//   vertexCount long, every other node has them empty;
// - a node's record may be none (its name matched no record: light target nodes of some
//   exporters, renamed objects) or of another kind than its node kind suggests; check with
//   recordAs<T>(node->record) before using it. The update passes such nodes over;
// - the tree under root has each node at most once and is at most kMaxHierarchyDepth deep.
// A scene whose load failed is left empty (no records, no nodes, every table empty, no camera).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "io/error_code.h"
#include "math/fcol.h"
#include "scene/material.h"
#include "scene/node_block.h"
#include "scene/scene_object.h"
#include "scene/scene_record.h"

namespace player {

// Why a load returned ErrorCode::Malformed: what was wrong, in which chunk, at which offset
// of the file. Empty after a successful load.
struct LoadDiagnostic {
    std::string message;    // e.g. "face 3 names vertex 9 of a mesh with 8 vertices"
    uint16_t chunkId = 0;   // the chunk being read, 0 when the fault is not tied to one
    uint64_t offset = 0;    // file offset of that chunk's header
    bool empty() const { return message.empty(); }
    // "face list (0x4120) at offset 1234: face 3 names vertex 9 of a mesh with 8 vertices"
    std::string text() const;
};

// How a load treats a file that the player would refuse or read only in part. The default is
// the player's: a file cut short loads as far as its chunks can be read, or is refused where a
// chunk the cut runs through cannot be; a file without a camera is refused.
struct ReadOptions {
    // A file cut short (it ends before its main chunk does) loads with what was read before the
    // cut. Of the object, material or node being read where the file ends, only a mesh whose
    // vertex and face lists are whole is kept (some of its material and smoothing groups may be
    // missing); the rest of it is left out. The scene's `cut` says where the file ends and what
    // was left out. Such a file is refused only when no mesh with a face lies before the cut
    // (ErrorCode::NoObjects, the diagnostic naming the cut). A whole file is read exactly as by
    // default, and a fault in the bytes before the cut still refuses the file with its diagnostic.
    bool partial = false;
    // A file without a camera loads with none (`cameras` empty), for a caller that brings its own,
    // instead of being refused with ErrorCode::NoCameras.
    bool withoutCamera = false;
    // An instance name chunk names its own node (and the Dummy record of a "$$$DUMMY" node)
    // instead of renaming the record read last, as modelling programs mean it: a mesh that
    // several nodes name, each with an instance name, keeps its name, and every one of those
    // nodes finds it. By default the record read last is renamed (a mesh or camera of the
    // editor data, or the last Dummy), and later nodes naming that record find nothing.
    bool instanceNamesNameNodes = false;
};

// Where a file ends before its chunks do: a download or a copy cut short.
struct FileCut {
    uint64_t fileBytes = 0;    // the file's length: the offset of the cut
    uint16_t chunkId = 0;      // the innermost chunk the cut runs through (the main chunk at least)
    uint64_t chunkOffset = 0;  // file offset of that chunk's header
    uint64_t chunkEnd = 0;     // where that chunk claims to end
    std::string leftOut;       // a partial read's loss: what was being read at the cut, and why it failed
    // "the file is cut short at byte 7000: face list (0x4120) at offset 5200 claims to end at
    // byte 9000" and, after a partial read that left something out, "; left out: ...".
    std::string text() const;
};

class Scene {
public:
    // Content part.
    float currentFrame = 0.0f;  // frame passed to the last update
    int32_t firstFrame = 0;     // key-frame segment (0xB008)
    int32_t lastFrame = 0;
    float nearDistance = 1.0f;     // given to every camera by scene preparation
    float farDistance = 10000.0f;  // given to every camera by scene preparation
    int32_t viewportWidth = 0;     // written by the renderer
    int32_t viewportHeight = 0;
    int32_t framesDrawn = 0;         // incremented by every draw
    Camera* activeCamera = nullptr;  // set to the first camera by scene preparation
    std::vector<Material*> materials;     // every material block, file order
    std::vector<TextureEntry*> textures;  // one per distinct map file name
    std::vector<SceneRecord*> records;    // every named record in file order, dummies among them
    std::vector<Camera*> cameras;         // the same records by kind, file order
    std::vector<Mesh*> meshes;
    std::vector<Light*> lights;
    AmbientLight* ambient;                // the scene's own ambient light; colour (0, 0, 0) until a 0x2100 chunk
    std::vector<SceneObject*> nodes;      // every key-frame node in file order
    std::vector<SceneObject*> objectNodes;
    std::vector<SceneObject*> cameraNodes;
    std::vector<SceneObject*> targetNodes;
    std::vector<SceneObject*> lightNodes;
    std::vector<SceneObject*> lightTargetNodes;
    std::vector<SceneObject*> spotlightNodes;
    std::vector<SceneObject*> ambientNodes;
    // Meshes that a second or later node names, copied once for each such node and placed in
    // its frame: that node's record. In node order; not in records or meshes.
    std::vector<Mesh*> meshInstances;
    SceneObject root;  // top of the hierarchy: id 0xFFFF, identity matrix, never changed

    // Outcome of the last load.
    std::string fileName;           // file given to load
    LoadDiagnostic loadDiagnostic;  // why load did not return 0
    std::optional<FileCut> cut;     // set whenever the file is cut short, loaded or not, whatever the options

    Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    Scene(Scene&&) = default;
    Scene& operator=(Scene&&) = default;
    ~Scene();

    // Reads a 3DS file: 0 on success, ErrorCode::FileNotFound, NoCameras or NoObjects, or
    // ErrorCode::Malformed (-1) when the two passes disagree or the data is malformed
    // (loadDiagnostic says why). A scene is loaded once; a scene whose load did not return 0
    // must not be prepared, updated or drawn.
    int32_t load(const std::string& path, const ReadOptions& options = {});
    // The same over bytes already in memory (tests, fuzzing); `name` becomes fileName.
    int32_t loadFromMemory(std::span<const uint8_t> bytes, const std::string& name = {},
                           const ReadOptions& options = {});

    // Places the scene for one frame: tracks evaluated, node matrices composed down the
    // hierarchy, cameras, targets and lights carried into world space. Allocates nothing.
    // Expects the tracks prepared (scene preparation). A camera, target, light or ambient
    // track without keys yields the value the file gave the record; a tree node that no
    // track places (no record, or a record its kind does not animate) passes its parent's
    // matrix on unchanged.
    void update(float frame);
    // World matrices of parent's subtree: child matrix = child local x parent world.
    void composeHierarchy(SceneObject& parent);
    // Links the nodes of kinds 1 to 4 whose parentId is parent's id under parent, in file
    // order, then each of them in turn. Each node is linked at most once. Returns false when
    // the tree would be deeper than kMaxHierarchyDepth (the links made so far stay).
    bool linkHierarchy(SceneObject& parent);

    // Records, materials and texture entries made after load (scene preparation's outline
    // mode): owned by the scene, not added to any table.
    Material* createMaterial();
    TextureEntry* createTextureEntry();

    static constexpr int kMaxHierarchyDepth = 256;

private:
    friend class SceneReader;

    // Indices in `nodes` of the nodes of kinds 1 to 4, by parent id, in file order.
    using ChildLists = std::unordered_map<int32_t, std::vector<uint32_t>>;
    bool linkChildren(SceneObject& parent, int depth, const ChildLists& candidates, std::vector<uint8_t>& linked);

    // Owning storage behind the pointer arrays; never shrinks, so pointers stay valid.
    std::vector<std::unique_ptr<Material>> materialStore;
    std::vector<std::unique_ptr<TextureEntry>> textureStore;
    std::vector<std::unique_ptr<Mesh>> meshStore;
    std::vector<std::unique_ptr<Camera>> cameraStore;
    std::vector<std::unique_ptr<Light>> lightStore;
    std::vector<std::unique_ptr<Dummy>> dummyStore;
    std::vector<std::unique_ptr<AmbientLight>> ambientStore;  // [0] is the scene's own `ambient`
    // The key-frame nodes and their keys, made by the reader; on the heap so that a moved scene
    // keeps them where they are.
    std::unique_ptr<NodeBlock> nodeBlock;
};

// What a person holding a file that did not load needs to read first: what is wrong with the
// file, then the code, e.g. "face list (0x4120) at offset 1234: face 3 names vertex 9 of a mesh
// with 8 vertices (code -1)" or "the file has no camera (QX3DS No Cameras defined!, code 0x0202)".
std::string loadFailureText(int32_t code, const LoadDiagnostic& diagnostic);

// Index in scene.meshes of the first mesh whose name contains text (case-sensitive), or -1.
int32_t findMeshByName(const Scene& scene, const std::string& text);
// Index in scene.nodes of the first node whose name contains text (case-sensitive), or -1.
int32_t findNodeByName(const Scene& scene, const std::string& text);

}  // namespace player
